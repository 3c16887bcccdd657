#include "client/sync/ops/up/UpSyncRenameFolderOp.h"

#include "client/core/LogWriter.h"
#include "client/core/tasks/FolderTasks.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

namespace {
const char* const kTag = "UpSyncRenameFolderOp::Execute_SyncOperation";
constexpr int kLongNameChars = 255;
}  // namespace

int UpSyncRenameFolderOp::Execute_SyncOperation() {
  UpSyncTask* task = Task();
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "UpSyncRenameFolderOp::Execute_SyncOperation UpSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  const juce::String newName = Common::String_GetFileName(task->m_sPath);
  SyncFolderData source;
  if (!SyncFileDataManager::SelectSyncFolderData(task->m_sSrcPath, source)) {
    WriteLog(ErrorLog, kTag, "cannot select source folder data from db, change op from rename folder to add folder");
    if (!juce::File(task->m_sPath).exists()) {
      WriteLog(ErrorLog, kTag, "File not exist and Return Cancel, Path is " + task->m_sPath);
      return SYNC_RESULT_CANCEL;
    }
    if (Common::String_GetFileName(task->m_sSrcPath).length() >= kLongNameChars) {
      if (SyncPathList* tips = GetSyncTipList()) tips->RemovePath(task->m_sSrcPath);
    }
    task->EditWhileRunning([task] {
      task->m_nOp = UP_OP_FOLDER_ADD;
      task->m_sSrcPath = task->m_sPath;
      task->m_nSrcID = task->m_nID;
    });
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  m_nFolderID = source.m_FolderID;
  RenameDirRequest request(*m_pRequestHeader, source.m_FolderID, source.m_OwnerID, newName.toStdString(), 1, 0);
  if (PostUpRequest(new UpdateFolderTask("UpdateFolderTask", request), m_reply)) return SYNC_RESULT_SUCCESS;
  m_nServerCode = m_reply.code;
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

int UpSyncRenameFolderOp::Success_SyncOperation() {
  return FinishFolder("UpSyncRenameFolderOp::Success_SyncOperation", "Up Rename Folder", Task()->m_sSrcPath);
}

int UpSyncRenameFolderOp::Error_BeforeSyncOperation(int result) {
  UpSyncTask* task = Task();
  if (m_nServerCode.load() != FILE_SYNCOP_ERROR_DIR_NOT_EXIST || !task || m_nFolderID <= 0)
    return SyncUpFolderBaseOperation::Error_BeforeSyncOperation(result);
  // Gone from the new name here too, taken on by a later change (the folder
  // moved on, or a folder above it renamed; its report still to come or its
  // tasks queued behind this one): nothing stands there to send anew, so
  // nothing would be asked of the service, and every row would go. The
  // service may keep the folder's files elsewhere (another device sends a
  // folder's move as its files' moves and the folder's removal); that change
  // takes the folder on from its rows, which take the new name as the rename
  // would have given them, and the files move with their ids. Sent as new,
  // they would stand twice.
  if (!juce::File(task->m_sPath).exists() && KeepRowsUnderNewName(task->m_sSrcPath, task->m_sPath)) {
    WriteMessageLog(KeyPoint, "Up Rename Folder: the service lost the folder, which went on from " + task->m_sPath +
                                  "; its rows wait for the change that took it");
    return SYNC_RESULT_CANCEL;
  }
  // The folder itself is gone on the service: nothing there to rename, and
  // its rows speak of items the service no longer has. The folder goes up
  // anew under its new name, with everything in it.
  SendContentsAnew(m_nFolderID, task->m_sPath, task->m_sPath, task->m_sSrcPath);
  task->EditWhileRunning([task] {
    task->m_nOp = UP_OP_FOLDER_ADD;
    task->m_sSrcPath = task->m_sPath;
    task->m_nSrcID = task->m_nID;
  });
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

bool UpSyncRenameFolderOp::KeepRowsUnderNewName(const juce::String& oldPath, const juce::String& path) {
  SyncFolderData row;
  if (!SyncFileDataManager::SelectSyncFolderDataByID(m_nFolderID, row) || row.m_FolderPath != oldPath) return false;
  row.m_FolderPath = path;
  row.m_FolderName = Common::String_GetFileName(path);
  if (!SaveSyncFolderData(row)) return false;
  SyncFileDataManager::ReplacePathPrefix(oldPath + "/", path + "/");
  return true;
}

int UpSyncRenameFolderOp::Error_SyncOperation(int result) {
  WriteMessageLog(ErrorLog, "Up Rename Folder Error, ErrorCode is " + juce::String(m_nServerCode.load()));
  return result;
}
