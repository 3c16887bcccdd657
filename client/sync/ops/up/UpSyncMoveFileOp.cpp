#include "client/sync/ops/up/UpSyncMoveFileOp.h"

#include <memory>

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/tasks/FileTasks.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/SyncUpTaskManager.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {
const char* const kTag = "UpSyncMoveFileOp::Execute_SyncOperation";
const char* const kSuccessTag = "UpSyncMoveFileOp::Success_SyncOperation";
}

int UpSyncMoveFileOp::Execute_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "UpSyncMoveFileOp::Execute_SyncOperation UpSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  if (task->m_nSrcID <= 0) {
    PartlySyncFileData data;
    if (!SyncFileDataManager::SelectPartlySyncFileData(task->m_sSrcPath, data)) return FallBackToAdd();
    task->m_nSrcID = data.m_FileID;
    task->m_nSrcParentID = data.m_ParentID;
  }
  SyncFileData source;
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager ||
      context->m_pFileDBManager->SelectFileByID(task->m_nSrcID, source) != 0 || source.m_FileID == -1) {
    WriteLog(ErrorLog, kTag, "Find SyncFileData false id is " + juce::String(task->m_nSrcID));
    return FallBackToAdd();
  }
  if (StillAtItsPlace(source)) {
    // A removal and a new file of its name elsewhere, paired as a move, while
    // a download put the item back at its place: it never left. Moved on the
    // service, the device would keep it there with no row.
    WriteLog(KeyPoint, kTag, "The file still stands at its place, the target goes up as new: " + source.m_FilePath);
    TurnIntoAdd(task);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  const juce::String parent = Common::String_GetParentPath(task->m_sPath);
  PartlySyncFileData parentIDs;
  if (!SelectFolderBeforeQueuedRenames(parent, parentIDs) && !SyncFileDataManager::SelectFolderIDs(parent, parentIDs)) {
    // The folder was moved or removed again before this move went up (the
    // watcher may report the folder's change first): the file is not at the
    // move's target, and its place now, if any, goes up on its own.
    if (!juce::File(parent).isDirectory()) {
      // Taken away by a rename or move of a folder above that the watcher
      // still holds: that change takes the move on to where the file is now.
      // Turned into the file's removal, it would take the item off the
      // service, and the file's new place would go up from the rows of
      // whatever stood there before (another file's content replaced).
      if (IsFolderAboveLeaving(parent)) {
        WriteLog(KeyPoint, kTag, "The target folder left with a change still to come, the move waits: " + task->m_sPath);
        task->m_nWaitReason = UP_WAIT_NONE;
        return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
      }
      if (HandOnToLaterMove(source)) {
        WriteLog(KeyPoint, kTag, "The target folder moved on, a later move takes the file from there: " + task->m_sPath);
        return SYNC_RESULT_CANCEL;
      }
      WriteLog(KeyPoint, kTag, "The target folder is gone, the file leaves its old place: " + task->m_sSrcPath);
      task->TurnMoveIntoRemovalOfSource();
      return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    }
    // The folder is made (or waits for its own rename or creation) first:
    // tried again three times and dropped, the move would leave the file in
    // its old place on the service.
    WriteLog(ErrorLog, kTag, "Find PartlySyncFolderData false Path is " + parent);
    task->m_nWaitReason = UP_WAIT_NO_PARENT_ID;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  if (LeaveTargetToItsOwnItem(source, kTag)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  task->m_nParentID = parentIDs.m_FileID;
  KeepRowAsSent(source, parentIDs.m_FileID);
  MoveFileInfo info(source.m_VersionValue.toStdString(), source.m_FileID, source.m_OwnerID, parentIDs.m_FileID);
  std::unique_ptr<OverwrittenFile> overwritten;
  SyncFileData target;
  m_replaced = SyncFileData();
  if (SyncFileDataManager::SelectSyncFileData(PathBeforeQueuedFolderRenames(task->m_sPath), target)) {
    if (target.m_FileID > 0 && target.m_FileID != source.m_FileID) m_replaced = target;
    overwritten = std::make_unique<OverwrittenFile>();
    overwritten->id = target.m_FileID;
    overwritten->ownerId = target.m_OwnerID;
    overwritten->versionValue = target.m_VersionValue.toStdString();
  }
  MoveFileRequest request(*m_pRequestHeader, info, overwritten.get());
  if (PostUpRequest(new MoveFileTask("MoveFileTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  m_nServerCode = m_reply.code;
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

bool UpSyncMoveFileOp::StillAtItsPlace(const SyncFileData& source) const {
  if (source.m_FilePath.isEmpty() || source.m_FilePath.equalsIgnoreCase(Task()->m_sPath) || source.m_Md5.isEmpty() ||
      !juce::File(source.m_FilePath).existsAsFile())
    return false;
  return SyncHelper::GetFileMD5(source.m_FilePath).equalsIgnoreCase(source.m_Md5);
}

bool UpSyncMoveFileOp::HandOnToLaterMove(SyncFileData& source) {
  // The folder moved on with the file in it, and that move's walk queued the
  // file's move from this target to where it stands now. Its row takes the
  // target's path, as if this move had gone, and that move carries the item
  // by its id from wherever the service keeps it. Turned into a removal, it
  // would take the item off the service (or fail on another device's change
  // to it), and that move, finding no row, would send the file up as new: a
  // second copy beside the item another device moved meanwhile.
  UpSyncTask* task = Task();
  const auto movesOn = GetSyncEngineLinks().isFileLeavingAfter;
  if (!movesOn || !movesOn(task->m_sPath, task->m_nSequence)) return false;
  SyncFileData there;
  if (SyncFileDataManager::SelectSyncFileData(task->m_sPath, there) && there.m_FileID != source.m_FileID) return false;
  source.m_FilePath = task->m_sPath;
  return SaveSyncFileData(source);
}

int UpSyncMoveFileOp::FallBackToAdd() {
  UpSyncTask* task = Task();
  WriteLog(ErrorLog, kTag, "Find PartlySyncFileData false FilePath is " + task->m_sSrcPath);
  if (!juce::File(task->m_sPath).existsAsFile()) {
    WriteLog(ErrorLog, kTag, "File not exist and Return Cancel, Path is " + task->m_sPath);
    return SYNC_RESULT_CANCEL;
  }
  TurnIntoAdd(task);
  if (GetSyncLogic()) {
    if (auto pull = GetSyncEngineLinks().startImmediatePull) pull();
  }
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

void UpSyncMoveFileOp::RemoveReplacedLeftOnService() {
  // The service replaces the file named as overwritten only when the moved
  // item has that file's name there. Renamed by another device, unheard here,
  // the item lands beside it under a free name, and the replaced file stays
  // on the service while its row here says it is in step: the device never
  // holds it again, and the user's removal of it is lost. It goes as last
  // synced; an edit another device made to it meanwhile is refused removal
  // and stays, and the pull brings that edit here.
  if (m_replaced.m_FileID <= 0) return;
  const juce::String serverName = juce::String::fromUTF8(m_reply.file.fileName.c_str());
  if (serverName == m_replaced.m_FileName) return;
  DelFileRequest request(*m_pRequestHeader, m_replaced.m_FileID, m_replaced.m_VersionValue.toStdString());
  FileReply reply;
  if (!PostUpRequest(new DeleteFileTask("DeleteFileTask", request), reply) &&
      reply.code != FILE_SYNCOP_ERROR_FILE_NOT_FOUND) {
    WriteLog(KeyPoint, kSuccessTag,
             "The replaced file stays on the service, ErrorCode is " + juce::String(reply.code) + ": " +
                 m_replaced.m_FilePath);
    return;
  }
  WriteLog(KeyPoint, kSuccessTag,
           "Moved over a synced file under another name on the service, the replaced file left it: " +
               m_replaced.m_FilePath);
  SyncFileDataManager::DeleteFileByID(m_replaced.m_FileID);
}

int UpSyncMoveFileOp::Success_SyncOperation() {
  RemoveReplacedLeftOnService();
  juce::String finalPath;
  const int r = FinishRelocation("UpSyncMoveFileOp::Success_SyncOperation", true, finalPath);
  if (r != SYNC_RESULT_SUCCESS) return r;
  ReportPathDone(Task()->m_sPath, Task()->m_nOp, 0);
  RemoveFromTips(Task()->m_sPath);
  return SYNC_RESULT_SUCCESS;
}

int UpSyncMoveFileOp::Error_SyncOperation(int result) {
  WriteMessageLog(ErrorLog, "Up Move File Error, ErrorCode is " + juce::String(m_nServerCode.load()));
  return result;
}
