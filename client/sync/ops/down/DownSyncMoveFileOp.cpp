/*
 * Moves a stored file to the place a move on the server names. Execute finds the file's row, takes
 * the old path from that row and the new path from the new parent folder's path plus the record's
 * name, then relocates the file. Success finishes the relocation with the same row and paths. When
 * the row or the file on disk is missing, or the file is another item's, the task is turned into a
 * file download before it returns.
 */
#include "client/sync/ops/down/DownSyncMoveFileOp.h"

#include "client/core/LogWriter.h"
#include "client/sync/ops/down/DownFileRelocation.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/DownSyncTask.h"

namespace {
const char* const kTag = "DownSyncMoveFileOp::Execute_SyncOperation";
}

int DownSyncMoveFileOp::Execute_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "DownSyncMoveFileOp::Execute_SyncOperation DownSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  if (IsWaitingForName(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (!task->m_pFileData) return SYNC_RESULT_CANCEL;
  const SyncFileData& record = *task->m_pFileData;
  // The task's server ID wins when it is positive; otherwise the record's own ID is used. For
  // example, m_nServerID 0 and m_FileID 42 look up row 42.
  const juce::int64 id = task->m_nServerID > 0 ? task->m_nServerID : record.m_FileID;
  if (!DownOps::SelectFileByID(id, m_row)) {
    WriteLog(ErrorLog, kTag, "Get SyncFileData error id is " + juce::String(id));
    // From now on the task is a download of the file, not a move of a row that is not there.
    task->m_nOp = DOWN_OP_FILE_ADD;
    WriteMessageLog(ErrorLog, "Down Remove file Not exist, change to down file, Path is " + m_sSourcePath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  // The old place comes from the stored row, not from the task, because the row names where the
  // file stands here.
  m_sSourcePath = m_row.m_FilePath;
  if (m_sSourcePath.isEmpty()) {
    WriteLog(ErrorLog, kTag, "move file sSrcPath is empty");
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  SyncFolderData parent;
  if (!SyncFileDataManager::SelectSyncFolderDataByID(record.m_ParentID, parent)) {
    WriteLog(ErrorLog, kTag, "Get Parent Folder data  error id is " + juce::String(record.m_ParentID));
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  if (parent.m_FolderPath.isEmpty()) {
    WriteLog(ErrorLog, kTag, "move file sTargetParentPath is empty");
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  m_sDownloadFilePath = DownOps::WithSeparator(parent.m_FolderPath) + record.m_FileName;
  if (!IsSafePath(task, m_sSourcePath) || !IsSafePath(task, m_sDownloadFilePath)) return SYNC_RESULT_CANCEL;
  if (CheckPathLength(task, m_sDownloadFilePath, true)) return SYNC_RESULT_CANCEL;
  // If a folder change is pending for the source, the move stays a move; otherwise the content is
  // fetched again.
  if (!juce::File(m_sSourcePath).existsAsFile()) {
    if (DownOps::WaitsForFolderChange(task, m_sSourcePath)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    task->m_nOp = DOWN_OP_FILE_ADD;
    WriteMessageLog(ErrorLog, "Down Remove file Not exist, change to down file, Path is " + m_sSourcePath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  // The file already stands at its new place, so it counts as done and Success still runs.
  if (m_sSourcePath == m_sDownloadFilePath) return SYNC_RESULT_SUCCESS;
  if (WaitForChangeAtNewPlace(task, m_sDownloadFilePath)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (DownOps::FileIsAnotherItems(m_row)) {
    // Moved, it would leave that item and come back as a stray copy: this
    // item's content is fetched into its new place instead.
    task->m_nOp = DOWN_OP_FILE_ADD;
    WriteMessageLog(ErrorLog, "Down move: the file is another item's, change to down file, Path is " + m_sSourcePath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  const int result = DownOps::RelocateFile(*this, task, m_sSourcePath, m_sDownloadFilePath, DownOps::IGNORE_MOVE,
                                           "Remove File Failed");
  if (result == SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK)
    WriteLog(ErrorLog, kTag, "move file Error source path is" + m_sSourcePath + " ,targetPath is " + m_sDownloadFilePath);
  return result;
}

// This depends on Execute having filled m_row and both paths.
int DownSyncMoveFileOp::Success_SyncOperation() {
  return DownOps::FinishRelocation(*this, m_pItem ? m_pItem->m_pTask : nullptr, m_row, m_sSourcePath, m_sDownloadFilePath,
                                   "Down Move File");
}
