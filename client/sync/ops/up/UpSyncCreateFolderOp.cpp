#include "client/sync/ops/up/UpSyncCreateFolderOp.h"

#include "client/core/LogWriter.h"
#include "client/core/tasks/FolderTasks.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {

// The parent's row is the folder a rename queued behind this creation takes
// elsewhere, and the folder is not at its place after that rename: it stands
// in a new folder of the old name (a late listing of the renamed folder
// reported it there). Made under the row, it would go with the rename.
bool IsLeftBehindByParentsRename(const juce::String& path, const juce::String& parent) {
  const auto after = GetSyncEngineLinks().pathAfterLocalFolderRenames;
  if (!after || after(parent) == parent) return false;
  return !juce::File(after(path)).isDirectory();
}

// A rename of a folder above waits behind the removal of the folder that
// held its new name (which waits for a file's move out of it into this very
// folder): the rows know the parent by its old name until the rename goes
// up, and the rows at the new name are the removed folder's. Made there,
// the folder would go with it.
bool SelectParentBeforeQueuedRenames(const juce::String& parent, SyncFolderData& row) {
  const auto before = GetSyncEngineLinks().pathBeforeLocalFolderRenames;
  const juce::String was = before ? before(parent) : parent;
  return was != parent && SyncFileDataManager::SelectSyncFolderData(was, row) && row.m_FolderID > 0;
}

}  // namespace

int UpSyncCreateFolderOp::Execute_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "UpSyncCreateFolderOp::Execute_SyncOperation UpSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  SyncFolderData rec = *m_pItem->m_pFolderData;
  const juce::String& path = task->m_sPath;
  // Gone, or a file by now (the file's own change follows): no folder to make.
  // Made under the name a folder above it had before a rename queued behind
  // it (that rename waits for the name it takes to be freed), the folder
  // stands where that rename took it.
  const auto afterRenames = GetSyncEngineLinks().pathAfterLocalFolderRenames;
  if (!juce::File(path).isDirectory() && !(afterRenames && juce::File(afterRenames(path)).isDirectory())) {
    // Taken away by a change the watcher still holds (a folder above renamed
    // or moved): that change takes the creation on to where the folder is.
    // Dropped, the files moved into it would lose their place.
    if (IsFolderAboveLeaving(path)) {
      WriteMessageLog(KeyPoint, "Up Add Folder: the folder left with a change still to come, it waits, Path is " + path);
      task->m_nWaitReason = UP_WAIT_NONE;
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    }
    WriteMessageLog(KeyPoint, "Up Add Folder: the path holds no folder any more, Path is " + path);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  // Reported again (its own report and a listing of its parent, say): the
  // first creation wrote its row. The service may have renamed the folder
  // since, and a second creation would make another beside it.
  SyncFolderData stored;
  if (SyncFileDataManager::SelectSyncFolderData(path, stored) && stored.m_FolderID > 0) {
    WriteMessageLog(KeyPoint, "Up Add Folder: the folder is on the service already, Path is " + path);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  if (rec.m_FolderName.isEmpty()) rec.m_FolderName = juce::File(path).getFileName();
  const juce::String parent = juce::File(path).getParentDirectory().getFullPathName();
  if (IsLeftBehindByParentsRename(path, parent)) {
    WriteMessageLog(KeyPoint, "Up Add Folder: a queued rename takes its parent's row away without it, it waits, Path is " +
                                  path);
    task->m_nWaitReason = UP_WAIT_NO_PARENT_ID;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  SyncFolderData parentRow;
  if (!SelectParentBeforeQueuedRenames(parent, parentRow) &&
      !SyncFileDataManager::SelectSyncFolderData(parent, parentRow)) {
    WriteLog(ErrorLog, "UpSyncCreateFolderOp::Execute_SyncOperation",
             parent + " have no data in database, so return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN");
    task->m_nWaitReason = UP_WAIT_NO_PARENT_ID;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  CreateDirRequest request(*m_pRequestHeader, rec.m_FolderID, m_pRequestHeader->userId, parentRow.m_FolderID,
                           rec.m_FolderName.toStdString(), rec.m_FolderMeno.toStdString(), rec.m_FolderType, 2);
  request.sysType = 0;
  request.renamePolicy = 0;
  if (PostUpRequest(new CreateFolderTask("CreateFolderTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  m_nServerCode = m_reply.code;
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

int UpSyncCreateFolderOp::Success_SyncOperation() {
  return FinishFolder("UpSyncCreateFolderOp::Success_SyncOperation", "Up Create Folder", juce::String());
}

int UpSyncCreateFolderOp::Error_SyncOperation(int result) {
  WriteMessageLog(ErrorLog, "Up Create Folder Error, ErrorCode is " + juce::String(m_nServerCode.load()));
  return result;
}
