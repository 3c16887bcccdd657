#include "client/sync/dispatch/FolderChangeRejudge.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/tasks/DownSyncTask.h"

namespace FolderChangeRejudge {

bool AsMoveOrRename(DownSyncTask& task) {
  const bool rename = task.m_nOp == DOWN_OP_FOLDER_RENAME;
  if ((task.m_nOp != DOWN_OP_FOLDER_OTHER && !rename) || task.m_bIsFile || !task.m_pFolderData) return false;
  const SyncFolderData& record = *task.m_pFolderData;
  // The sync root keeps the name the user gave it.
  if (record.m_FolderID == SyncRootFolder::GetInstance()->GetRootFolderID()) return false;
  SyncFolderData row;
  if (!SyncFileDataManager::SelectSyncFolderDataByID(record.m_FolderID, row)) return false;
  // A row as new as the change, or newer, holds what this device did since.
  if (SyncHelper::CompareVersionValue(record.m_VersionValue, row.m_VersionValue) <= 0) return false;
  const bool moved = row.m_ParentID != record.m_ParentID;
  // A rename within the parent its row names stays what it is.
  if (rename && !moved) return false;
  if (!moved && row.m_FolderName == record.m_FolderName) return false;
  task.EditWhileRunning([&] {
    task.m_nOp = moved ? DOWN_OP_FOLDER_MOVE : DOWN_OP_FOLDER_RENAME;
    if (!moved) return;
    task.m_nServerID = record.m_FolderID;
    task.m_nParentID = row.m_ParentID;
  });
  WriteLog(KeyPoint, "FolderChangeRejudge::AsMoveOrRename",
           "The folder's row changed since its change was listed, the change runs as its " +
               juce::String(moved ? "move" : "rename") + ", path is " +
               row.m_FolderPath + ", name is " + record.m_FolderName);
  return true;
}

}  // namespace FolderChangeRejudge
