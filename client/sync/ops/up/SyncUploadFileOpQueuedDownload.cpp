#include "client/core/LogWriter.h"
#include "client/core/tasks/FileTasks.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/ServiceRetry.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/ops/up/SyncUploadFileOp.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"

int SyncUploadFileOp::AdoptQueuedDownload() {
  // A download the last run did not store (it ended before the row), whose
  // pull at this start failed: the walk took the file for a new one, and the
  // download the next pull queued waits for this upload. Created anew, the
  // item would stand twice on the service once another device renamed or
  // moved it. Only a listing under this very name is taken: under another
  // name the file may be the user's own. The row keeps that listing's
  // version, so the item's later changes still come down.
  const auto queued = GetSyncEngineLinks().queuedFileRecords;
  UpSyncTask* task = Task();
  if (!queued || !task) return -1;
  const juce::String name = Common::String_GetFileName(task->m_sPath);
  const std::vector<SyncFileData> records = queued();
  const SyncFileData* listed = nullptr;
  for (const SyncFileData& record : records) {
    const bool deleted = record.m_FileStatus == 1 || record.m_VersionType == 2;
    if (deleted || record.m_FileID <= 0 || record.m_ParentID != m_nParentID || record.m_FileName != name ||
        static_cast<juce::int64>(record.m_FileSize) != task->m_nSize || !record.m_Md5.equalsIgnoreCase(task->m_sMd5))
      continue;
    // Two items listed under this name with this content: which one the file
    // is cannot be told.
    if (listed && listed->m_FileID != record.m_FileID) return -1;
    if (!listed || SyncHelper::CompareVersionValue(record.m_VersionValue, listed->m_VersionValue) > 0) listed = &record;
  }
  // An item with a row here is a file of its own place.
  if (!listed || SyncFileDataManager::GetFilePathByID(listed->m_FileID).isNotEmpty()) return -1;
  // Deleted since that listing (the deletion still to be pulled), the item
  // would take the file along with it: the file goes up as new.
  FileReply reply;
  if (!PostUpRequest(new UploadFileCompletedTask("UploadFileCompletedTask", MakeCompleteRequest(listed->m_FileID)),
                     reply)) {
    if (reply.code != SYNC_TRANSPORT_FAILURE && !IsTransientServiceFailure(reply.code)) return -1;
    m_nServerCode = reply.code;
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  if (reply.file.id != listed->m_FileID) return -1;
  WriteLog(KeyPoint, "SyncUploadPrepareOp::Execute_SyncOperation",
           "The file is a download the last run did not store, queued again, its row is written: " + task->m_sPath);
  SyncFileData row = *listed;
  row.m_FilePath = task->m_sPath;
  SaveSyncFileData(row);
  m_bNeedUpload = false;
  ReportPathDone(task->m_sPath, task->m_nOp, 0);
  RemoveFromTips(task->m_sPath);
  return SYNC_RESULT_SUCCESS;
}
