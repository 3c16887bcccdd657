/*
 * Renames a local file after the server renamed it. Execute_SyncOperation finds the file's row by
 * id, builds the new path from the old folder and the listed name, and relocates the file there.
 * Success_SyncOperation passes the row and both paths to FinishRelocation. When the row is
 * missing, or the file is not at the row's path, or it belongs to another item, the task becomes a
 * download (DOWN_OP_FILE_ADD) and is retried.
 */
#include "client/sync/ops/down/DownSyncRenameFileOp.h"

#include "client/core/LogWriter.h"
#include "client/sync/ops/down/DownFileRelocation.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "win32/Windows.h"

int DownSyncRenameFileOp::Execute_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "DownSyncRenameFileOp::Execute_SyncOperation DownSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  if (IsWaitingForName(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (!task->m_pFileData) {
    WriteMessageLog(ErrorLog, "pData is 0 and return SYNC_RESULT_ERROR_REMOVE");
    return SYNC_RESULT_ERROR_REMOVE;
  }
  const SyncFileData& record = *task->m_pFileData;
  if (!DownOps::SelectFileByID(record.m_FileID, m_row)) {
    WriteMessageLog(ErrorLog, "Down Rename find DB Data Error, File ID is " + juce::String(record.m_FileID));
    // With no row for the id there is nothing to rename, so the retry downloads the file as an
    // addition instead.
    task->m_nOp = DOWN_OP_FILE_ADD;
    WriteMessageLog(ErrorLog, "Down rename file Not exist, change to down file, Path is " + m_sOldFilePath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  m_sOldFilePath = m_row.m_FilePath;
  if (m_sOldFilePath.isEmpty()) {
    WriteMessageLog(KeyPoint, "m_sOldFilePath is empty");
    return SYNC_RESULT_CANCEL;
  }
  if (!juce::File(m_sOldFilePath).existsAsFile()) {
    // While a folder change that may explain the missing file is awaited, the task stays a rename
    // and is retried.
    if (DownOps::WaitsForFolderChange(task, m_sOldFilePath)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    task->m_nOp = DOWN_OP_FILE_ADD;
    WriteMessageLog(ErrorLog, "Down rename file Not exist, change to down file, Path is " + m_sOldFilePath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  // Only the name changes, never the folder: for example, /a/b/x.txt listed as y.txt becomes
  // /a/b/y.txt.
  m_sDownloadFilePath = DownOps::WithSeparator(DownOps::ParentOf(m_sOldFilePath)) + record.m_FileName;
  if (!IsSafePath(task, m_sOldFilePath) || !IsSafePath(task, m_sDownloadFilePath)) return SYNC_RESULT_CANCEL;
  if (CheckPathLength(task, m_sDownloadFilePath, true)) return SYNC_RESULT_CANCEL;
  // The name already matches, so Success_SyncOperation only writes the row.
  if (m_sDownloadFilePath == m_sOldFilePath) return SYNC_RESULT_SUCCESS;
  if (WaitForChangeAtNewPlace(task, m_sDownloadFilePath)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (DownOps::FileIsAnotherItems(m_row)) {
    // Moved, it would leave that item and come back as a stray copy: this
    // item's content is fetched into its new place instead.
    task->m_nOp = DOWN_OP_FILE_ADD;
    WriteMessageLog(ErrorLog, "Down rename: the file is another item's, change to down file, Path is " + m_sOldFilePath);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  const int result = DownOps::RelocateFile(*this, task, m_sOldFilePath, m_sDownloadFilePath, DownOps::IGNORE_RENAME,
                                           "Rename File failed");
  // The shell is told of the rename only once the file has actually moved.
  if (result == SYNC_RESULT_SUCCESS)
    SHChangeNotify(SHCNE_RENAMEITEM, SHCNF_PATHW, m_sOldFilePath.toWideCharPointer(),
                   m_sDownloadFilePath.toWideCharPointer());
  return result;
}

int DownSyncRenameFileOp::Success_SyncOperation() {
  return DownOps::FinishRelocation(*this, m_pItem ? m_pItem->m_pTask : nullptr, m_row, m_sOldFilePath, m_sDownloadFilePath,
                                   "Down Rename File");
}
