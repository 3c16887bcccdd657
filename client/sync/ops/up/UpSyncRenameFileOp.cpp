#include "client/sync/ops/up/UpSyncRenameFileOp.h"

#include "client/core/LogWriter.h"
#include "client/core/tasks/FileTasks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/tasks/SyncUpTaskManager.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {
const char* const kTag = "UpSyncRenameFileOp::Execute_SyncOperation";
constexpr int kLongNameChars = 255;
constexpr int kFileVersionConflict = 610;
}  // namespace

int UpSyncRenameFileOp::Execute_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "UpSyncRenameFileOp::Execute_SyncOperation UpSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  const juce::String newName = juce::File(task->m_sPath).getFileName();
  SyncFileData source;
  if (!SyncFileDataManager::SelectSyncFileData(task->m_sSrcPath, source) && !SelectBeforeQueuedFolderRenames(source) &&
      !TakeOverLeftUpload(source)) {
    WriteLog(ErrorLog, kTag, "cannot select source file data from db, Change Op from RenameFile to AddFile");
    if (!juce::File(task->m_sPath).existsAsFile()) {
      WriteLog(ErrorLog, kTag, "File not exist and return Cancel");
      return SYNC_RESULT_CANCEL;
    }
    if (Common::String_GetFileName(task->m_sSrcPath).length() >= kLongNameChars) {
      if (SyncPathList* tips = GetSyncTipList()) tips->RemovePath(task->m_sSrcPath);
    }
    TurnIntoAdd(task);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  if (LeaveTargetToItsOwnItem(source, kTag)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  if (const int replaced = RemoveReplacedTarget(source); replaced != SYNC_RESULT_SUCCESS) return replaced;
  KeepRowAsSent(source, source.m_ParentID);
  RenameFileRequest request(*m_pRequestHeader, source.m_FileID, m_pRequestHeader->userId,
                            source.m_VersionValue.toStdString(), newName.toStdString(), 1, 1, 0);
  if (PostUpRequest(new RenameFileTask("RenameFileTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  m_nServerCode = m_reply.code;
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

int UpSyncRenameFileOp::RemoveReplacedTarget(const SyncFileData& source) {
  // The watcher reports only the rename: the replaced item has no report of
  // its own. Left on the service, it keeps the name, the rename lands beside
  // it under a free one, and this device, which took that name too, never
  // holds the replaced item again while its row says it does.
  UpSyncTask* task = Task();
  SyncFileData target;
  if (!SyncFileDataManager::SelectSyncFileData(task->m_sPath, target) || target.m_FileID <= 0 ||
      target.m_FileID == source.m_FileID)
    return SYNC_RESULT_SUCCESS;
  // Renamed or moved away itself before, with that still to go up (waiting
  // for its folder, say): the item was not replaced, and its own relocation
  // takes it from the row's place. (One queued after this rename carries the
  // renamed file on.)
  SyncLogic* logic = GetSyncLogic();
  if (logic && logic->GetUpTaskManager() &&
      logic->GetUpTaskManager()->IsFileLeavingBefore(task->m_sPath, task->m_nSequence))
    return SYNC_RESULT_SUCCESS;
  // Removed as last synced: an edit another device made to it meanwhile,
  // never seen here, is refused removal and stays; the rename then lands
  // beside it, and the pull brings that edit here. Its row goes all the same:
  // the file at the name is the renamed one, and a row left there beside the
  // renamed item's would be taken for the file by whatever looks the name up
  // next (a rename queued after this one would carry the wrong item on).
  DelFileRequest request(*m_pRequestHeader, target.m_FileID, target.m_VersionValue.toStdString());
  FileReply reply;
  if (!PostUpRequest(new DeleteFileTask("DeleteFileTask", request), reply) &&
      reply.code != FILE_SYNCOP_ERROR_FILE_NOT_FOUND) {
    if (reply.code == kFileVersionConflict) {
      WriteLog(KeyPoint, kTag, "The replaced file was changed on the service since, it stays: " + task->m_sPath);
      SyncFileDataManager::DeleteFileByID(target.m_FileID);
      return SYNC_RESULT_SUCCESS;
    }
    m_nServerCode = reply.code;
    WriteLog(ErrorLog, kTag, "The replaced file's removal failed, ErrorCode is " + juce::String(reply.code));
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  WriteLog(KeyPoint, kTag, "Renamed over another synced file, which left the service: " + task->m_sPath);
  SyncFileDataManager::DeleteFileByID(target.m_FileID);
  return SYNC_RESULT_SUCCESS;
}

bool UpSyncRenameFileOp::SelectBeforeQueuedFolderRenames(SyncFileData& source) const {
  // The folder was renamed (by case, say) before the file in it, and that
  // rename, queued behind this one, has not gone up: the file's row keeps the
  // folder's old name until it does. Taken for a new file, the renamed one
  // would go up a second time beside the item it is.
  const juce::String before = PathBeforeQueuedFolderRenames(Task()->m_sSrcPath);
  if (before == Task()->m_sSrcPath || !SyncFileDataManager::SelectSyncFileData(before, source)) return false;
  WriteLog(KeyPoint, kTag, "The folder's rename is still to go up, the file's row is at " + before);
  return true;
}

bool UpSyncRenameFileOp::TakeOverLeftUpload(SyncFileData& source) {
  UpSyncTask* task = Task();
  const juce::int64 id = ServiceFolderNames::Get().TakeLeftUpload(task->m_sSrcPath);
  SyncFileData held;
  if (id <= 0 || !SyncFileDataManager::SelectSyncFileData(SyncFileDataManager::GetFilePathByID(id), held)) return false;
  // Only the pull's copy, unchanged, of what the user renamed gives way.
  const juce::String md5 = SyncHelper::GetFileMD5(task->m_sPath);
  if (md5.isEmpty() || held.m_Md5 != md5 || SyncHelper::GetFileMD5(held.m_FilePath) != md5) return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(held.m_FilePath, held.m_FilePath, kIgnoreDelete);
  if (!juce::File(held.m_FilePath).deleteFile()) {
    if (links.unignoreProgramChange) links.unignoreProgramChange(held.m_FilePath, held.m_FilePath, kIgnoreDelete);
    return false;
  }
  WriteLog(KeyPoint, kTag, "The service completed the file's upload unanswered and the pull brought it as " +
                               held.m_FilePath + ", the rename takes that file over: " + task->m_sSrcPath);
  SyncFileDataManager::DeleteFileByID(id);
  held.m_FilePath = task->m_sSrcPath;
  SaveSyncFileData(held);
  source = held;
  return true;
}

int UpSyncRenameFileOp::Success_SyncOperation() {
  juce::String finalPath;
  const int r = FinishRelocation("UpSyncRenameFileOp::Success_SyncOperation", true, finalPath);
  if (r != SYNC_RESULT_SUCCESS) return r;
  LogSuccess("Up Rename File", finalPath, m_reply.file.id, juce::String(m_reply.file.versionValue));
  ReportPathDone(Task()->m_sPath, Task()->m_nOp, 0);
  RemoveFromTips(Task()->m_sPath);
  return SYNC_RESULT_SUCCESS;
}

int UpSyncRenameFileOp::Error_SyncOperation(int result) {
  WriteMessageLog(ErrorLog, "Up Rename File Error, ErrorCode is " + juce::String(m_nServerCode.load()));
  return result;
}
