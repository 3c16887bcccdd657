#include "client/sync/ops/up/SyncUpFileBaseOperation.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/SyncNotify.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/NameConflictRegistry.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

int SyncUpFileBaseOperation::Error_SyncOperation(int result) {
  MarkCancelTokenPath(Task());
  return result;
}

int SyncUpFileBaseOperation::Error_BeforeSyncOperation(int result) {
  UpSyncTask* task = Task();
  const int code = m_nServerCode.load();
  int handled = result;
  if (HandleCommonCode(code, result, task, handled)) return handled;
  switch (code) {
    case FILE_SYNCOP_ERROR_USER_FILES_NUM_EXCEED: return ProcessUserFilesNumExceed(result, task);
    case FILE_SYNCOP_ERROR_USER_CAPACITY_EXCEED: return ProcessUserCapacityExceed(result, task);
    default: return result;
  }
}

void SyncUpFileBaseOperation::TurnIntoAdd(UpSyncTask* task) {
  const juce::String md5 = SyncHelper::GetFileMD5(task->m_sPath);
  task->EditWhileRunning([task, &md5] {
    task->m_sSrcPath = task->m_sPath;
    task->m_nSrcID = task->m_nID;
    task->m_sMd5 = md5;
    task->m_nModifiedNs = 0;  // the upload takes digest and size again, together
    task->m_nOp = UP_OP_FILE_ADD;
  });
}

bool SyncUpFileBaseOperation::LeaveTargetToItsOwnItem(const SyncFileData& source, const char* tag) {
  UpSyncTask* task = Task();
  SyncFileData target;
  if (!task || !SyncFileDataManager::SelectSyncFileData(task->m_sPath, target) || target.m_FileID == source.m_FileID ||
      target.m_Md5.isEmpty() || SyncHelper::GetFileMD5(task->m_sPath) != target.m_Md5)
    return false;
  // The removal names the version last synced, so an edit another device
  // made to the source meanwhile is refused removal and comes back.
  WriteLog(KeyPoint, tag, "The file is on the service at its new name already, its old item goes: " + task->m_sSrcPath);
  task->m_nSrcID = source.m_FileID;
  task->m_nSrcParentID = source.m_ParentID;
  task->TurnMoveIntoRemovalOfSource();
  return true;
}

void SyncUpFileBaseOperation::KeepRowAsSent(const SyncFileData& row, juce::int64 folderID) {
  m_rowAsSent = row;
  m_nFolderAsSent = folderID;
}

namespace {

// The row stored for path goes, found by its path: its parent may name a
// folder row that was made again since (the folder came back on the service
// under a new id), where a look-up through the folder finds nothing.
void ForgetFileRow(const juce::String& path) {
  SyncFileData row;
  if (SyncFileDataManager::SelectSyncFileData(path, row)) SyncFileDataManager::DeleteFileByID(row.m_FileID);
}

// The item the service no longer has (or not in the version sent) is the one
// the change was about: a rename's or move's source. A row at its target
// belongs to another item. The change goes up again as a new file.
int UploadAnew(UpSyncTask* task) {
  ForgetFileRow(task->m_nOp == UP_OP_FILE_MOVE || task->m_nOp == UP_OP_FILE_RENAME ? task->m_sSrcPath : task->m_sPath);
  SyncUpFileBaseOperation::TurnIntoAdd(task);
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

}  // namespace

int SyncUpFileBaseOperation::ProcessFileNotFound(int result, UpSyncTask* task) {
  if (!task) return result;
  return UploadAnew(task);
}

int SyncUpFileBaseOperation::ProcessFileVerNotFound(int result, UpSyncTask* task) {
  if (!task) return result;
  if (task->m_nOp == UP_OP_FILE_MOVE && GetSyncLogic()) {
    SyncFileData row;
    juce::String version;
    if (SyncFileDataManager::SelectSyncFileData(task->m_sSrcPath, row)) version = row.m_VersionValue;
    SyncRootFolder* root = SyncRootFolder::GetInstance();
    const juce::String global = root->GetGlobalVersion();
    if (SyncHelper::CompareVersionValue(version, global) > 0) version = global;
    WriteMessageLog(KeyPoint, "MoveFile ErrorCode is 556,Update Min VersionValue is " + version);
    if (auto pull = GetSyncEngineLinks().pullFolderFromServer) pull(version, root->GetRootFolderID());
  }
  return UploadAnew(task);
}

int SyncUpFileBaseOperation::ProcessUserFilesNumExceed(int result, UpSyncTask* task) {
  return ReportAccountLimit(result, task, UP_WAIT_FILES_NUM, SNT_FILE_COUNT_LIMIT, TIP_FILE_COUNT_LIMIT);
}

int SyncUpFileBaseOperation::ProcessUserCapacityExceed(int result, UpSyncTask* task) {
  return ReportAccountLimit(result, task, UP_WAIT_CAPACITY, SNT_SERVER_SPACE_FULL, TIP_SPACE_EXHAUSTED);
}

int SyncUpFileBaseOperation::ProcessNameConflict(juce::String& newPath, const juce::String& localPath,
                                                 const juce::String& serverName, juce::int64 parentID) {
  if (!ConflictTargetPath(localPath, serverName, parentID, newPath)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  if (!juce::File(localPath).existsAsFile()) {
    WriteMessageLog(ErrorLog, "Conflict Source File Not Exist");
    return SYNC_RESULT_ERROR_REMOVE;
  }
  UpSyncTask* task = Task();
  AnnounceChange(localPath, newPath);
  if (task) task->m_sNewName = newPath;
  // Never over another file: a local file that already has the service's
  // name is the user's and stays.
  if (SyncHelper::MoveWithoutReplace(localPath, newPath)) {
    if (task) task->m_bRenamePending = 1;
    return SYNC_RESULT_SUCCESS;
  }
  if (SyncHelper::IsFileOccupied(localPath)) {
    WriteMessageLog(KeyPoint, "ProcessNameConflict File Occupy, Path is " + localPath);
    NameConflictEntry entry;
    entry.m_sOldPath = localPath;
    entry.m_sNewPath = newPath;
    SyncHelper::ServerFileToSyncFileData(m_reply.file, entry.m_fileData);
    entry.m_nOp = task ? task->m_nOp : 0;
    entry.m_nNotified = 0;
    NameConflictRegistry::GetInstance()->Record(localPath, entry);
    if (SyncStatusTracker* tracker = GetSyncStatusTracker()) tracker->AddOccupiedPath(localPath);
    if (task) task->m_nWaitReason = UP_WAIT_NAME_CONFLICT;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  ForgetChange(localPath, newPath);
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

bool SyncUpFileBaseOperation::NameHeldHere(int conflictResult, const juce::String& newPath, const juce::String& path) {
  // Not taken: the name is another file's here (a new one, say, not sent up
  // yet), or was at the try.
  return conflictResult == SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK && newPath.isNotEmpty() && newPath != path &&
         juce::File(path).existsAsFile();
}

void SyncUpFileBaseOperation::WriteFileRecord(const juce::String& path) {
  SyncFileData row;
  SyncHelper::ServerFileToSyncFileData(m_reply.file, row);
  row.m_FilePath = path;
  SaveSyncFileData(row);
}

int SyncUpFileBaseOperation::FinishRelocation(const char* tag, bool rowAtFinal, juce::String& finalPath) {
  UpSyncTask* task = Task();
  const juce::String path = task->m_sPath;
  finalPath = path;
  const juce::String localName = juce::File(path).getFileName();
  const juce::String serverName = juce::String::fromUTF8(m_reply.file.fileName.c_str());
  // Another device renamed the file meanwhile, and this device renamed it
  // too after the move (the file left the name, and a queued rename takes it
  // on from there): that rename carries the file, and the row waits for it
  // under the name it starts from. Taken to the service's name here, the
  // rename would find no file to rename and send the file up a second time.
  const SyncEngineLinks links = GetSyncEngineLinks();
  // The file left its name at this engine's own hand: an edit made while the
  // relocation was queued found no row at the name, went up as a new item and
  // was taken to that item's free name. The file is the other item's now and
  // this item has none here: its row goes, and the pull brings the item down
  // under the service's name. Kept at the name, the row would stand for
  // whatever file lands there next, and the item would never come down.
  if (!juce::File(path).exists() && links.placeAfterOwnMove) {
    const juce::String place = links.placeAfterOwnMove(path);
    SyncFileData there;
    if (place != path && SyncFileDataManager::SelectSyncFileData(place, there) &&
        there.m_FileID != m_reply.file.id) {
      WriteLog(KeyPoint, tag, "The file went up as another item, " + place + ", the pull brings this one: " + path);
      SyncFileDataManager::DeleteFileByID(m_reply.file.id);
      return SYNC_RESULT_SUCCESS;
    }
    // That other item has moved on since and left the file at the place
    // without a row, and the service answered with a free name. The report
    // still to come names the old name, but it is this engine's own move, not
    // a rename that takes the file on: kept at the name, the row would stand
    // for whatever comes there next (the service's folder of that name, whose
    // arrival here then deletes this item on the service). A file there with
    // this item's content under the service's name is this item; any other
    // leaves the item to the pull.
    if (place != path && serverName != localName && !SyncFileDataManager::SelectSyncFileData(place, there)) {
      if (juce::File(place).getFileName() == serverName && juce::File(place).existsAsFile() &&
          SyncHelper::GetFileMD5(place) == juce::String(m_reply.file.doc.md5)) {
        WriteLog(KeyPoint, tag, "The file went to the service's name at this engine's hand, the row follows: " + place);
        finalPath = place;
        WriteFileRecord(place);
      } else {
        WriteLog(KeyPoint, tag, "The file left its name at this engine's hand, the pull brings this one: " + path);
        SyncFileDataManager::DeleteFileByID(m_reply.file.id);
      }
      return SYNC_RESULT_SUCCESS;
    }
  }
  // A rename or move queued after this one takes the file on from the name:
  // whatever stands there now came after it (another file renamed onto the
  // name, say). Taken for this file, that one would be moved aside to the
  // service's name and sent up as this file's edit.
  const bool movesOn = links.isFileLeavingAfter && links.isFileLeavingAfter(path, task->m_nSequence);
  const bool renamedOnward =
      serverName != localName &&
      (movesOn || (!juce::File(path).exists() && links.isPathPendingBesidesRunning &&
                   links.isPathPendingBesidesRunning(path)));
  if (renamedOnward)
    WriteLog(KeyPoint, tag, "Renamed on the service and here, the rename here follows: " + path);
  bool nameTaken = false;
  if (serverName != localName && !renamedOnward) {
    WriteLog(KeyPoint, tag, "Rename Conflict, older name: " + localName + " ,new Name: " + serverName);
    const int r = ProcessNameConflict(finalPath, path, serverName, m_reply.file.parentId);
    nameTaken = NameHeldHere(r, finalPath, path);
    if (nameTaken) {
      // The service holds the relocation already: tried again and dropped,
      // the row would stay at the old place, and the file would go up a
      // second time once that place is gone. It stays under its name here
      // until the pull brings the service's name.
      WriteLog(KeyPoint, tag, "The service's name of the file is another file's here, the pull renames it: " + path);
      finalPath = path;
    } else {
      if (r != SYNC_RESULT_SUCCESS) return r;
      ProcessUploadConflict(path);
    }
  }
  // The row as last synced, before the relocation is written over it; the
  // one read before the request when the rows went meanwhile.
  SyncFileData synced;
  bool known = SyncFileDataManager::SelectSyncFileData(task->m_sSrcPath, synced) ||
               SyncFileDataManager::SelectSyncFileData(path, synced);
  if (!known && m_rowAsSent.m_FileID > 0 && m_rowAsSent.m_FileID == m_reply.file.id) {
    synced = m_rowAsSent;
    known = true;
  }
  const juce::String service(m_reply.file.doc.md5);
  const juce::String local = movesOn ? juce::String() : SyncHelper::GetFileMD5(finalPath);
  SyncFileData row;
  SyncHelper::ServerFileToSyncFileData(m_reply.file, row);
  row.m_FilePath = rowAtFinal ? finalPath : path;
  if (renamedOnward || nameTaken) row.m_FileName = localName;
  if (nameTaken) row.m_VersionValue = known ? synced.m_VersionValue : SyncRootFolder::GetInstance()->GetGlobalVersion();
  // The service holds content this device never saw (another device's
  // edit): the row keeps the content and version last synced, so that an
  // unchanged local file is brought down by the pull and a changed one goes
  // up against the old version and meets the conflict that keeps both.
  const bool unseen = known && synced.m_Md5.isNotEmpty() && synced.m_Md5 != service && local != service;
  if (unseen) {
    WriteLog(KeyPoint, tag, "The service holds a newer content of " + finalPath + ", the row keeps the synced one");
    row.m_Md5 = synced.m_Md5;
    row.m_FileSize = synced.m_FileSize;
    row.m_VersionValue = synced.m_VersionValue;
  }
  // Another device moved the file to another folder before this change went
  // up: the row keeps the local folder and the version last synced, so that
  // the pull's report of that move brings the file there. The local folder's
  // row may have gone meanwhile (the service lost that folder): the folder
  // the request was sent for stands in. Written with the service's folder
  // and version, the row would say the file is in step where it is not, and
  // the pull would drop that move as older.
  SyncFolderData here;
  juce::int64 folderHere = m_nFolderAsSent;
  if (SyncFileDataManager::SelectSyncFolderData(
          PathBeforeQueuedFolderRenames(Common::String_GetParentPath(row.m_FilePath)), here) &&
      here.m_FolderID > 0)
    folderHere = here.m_FolderID;
  if (known && folderHere > 0 && folderHere != row.m_ParentID) {
    WriteLog(KeyPoint, tag, "The service holds the file in another folder, the pull moves it: " + row.m_FilePath);
    row.m_ParentID = folderHere;
    row.m_VersionValue = synced.m_VersionValue;
  }
  SaveSyncFileData(row);
  // A file replaced under the same name can reach here as a move: its new
  // content still has to go up.
  if (local.isNotEmpty() && local != row.m_Md5) {
    if (auto queue = GetSyncEngineLinks().queueLocalFileAdd) queue(finalPath);
  } else if (unseen) {
    ProcessUploadConflict(finalPath);
  }
  // A file that stands at the old name again is another one, made after the
  // item left: its own report may have been taken for the item it replaced.
  // Unless a report or a queued change still names that name: the item
  // renamed back, say, whose rename then carries it (sent up now as a new
  // file, it would become a second file beside the item).
  const juce::String source = task->m_sSrcPath;
  SyncFileData left;
  if (source.isNotEmpty() && source != finalPath && juce::File(source).existsAsFile() &&
      !SyncFileDataManager::SelectSyncFileData(source, left)) {
    const bool reported = links.isPathPendingBesidesRunning && links.isPathPendingBesidesRunning(source);
    if (!reported && links.queueLocalFileAdd) links.queueLocalFileAdd(source);
  }
  return SYNC_RESULT_SUCCESS;
}
