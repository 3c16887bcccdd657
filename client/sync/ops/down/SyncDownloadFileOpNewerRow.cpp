#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/tasks/DownSyncTask.h"

bool SyncDownloadFileOp::RowNewerThanListed() {
  DownSyncTask* task = Task();
  const SyncFileData* record = Record();
  if (!task || !record || (task->m_nOp != DOWN_OP_FILE_ADD && task->m_nOp != DOWN_OP_FILE_MODIFY)) return false;
  // The dispatcher passed the task against the row as it was; a rename or
  // edit of this device that went up since gave the row a newer version and
  // name. Fetched now, the listed version would land under the name the file
  // left, as a second file, and its row would fall back to that version: the
  // service's later changes of the file would then find it where it no
  // longer is. Those changes come as tasks of their own.
  SyncFileData row;
  if (!DownOps::SelectFileByID(record->m_FileID, row) ||
      SyncHelper::CompareVersionValue(record->m_VersionValue, row.m_VersionValue) >= 0)
    return false;
  WriteLog(KeyPoint, "SyncDownloadFileOp::RowNewerThanListed",
           "the file's row holds version " + row.m_VersionValue + " since, the listed " + record->m_VersionValue +
               " is passed over, path is " + row.m_FilePath);
  return true;
}
