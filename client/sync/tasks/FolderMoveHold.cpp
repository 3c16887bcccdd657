#include "client/sync/tasks/FolderMoveHold.h"

#include "client/sync/SyncHelper.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/tasks/DownSyncTask.h"

bool FolderMoveHold::Holds(const DownSyncTask& task) {
  // A rename moves the folder in one step, but a change under it that runs
  // beside the rename's retry reads the old path first and writes its row
  // (and its note to the watcher) there after the rename rewrote the rows.
  const bool moves = task.m_nOp == DOWN_OP_FOLDER_MOVE || task.m_nOp == DOWN_OP_FOLDER_RENAME;
  // A creation that waits for another folder to leave its path has made
  // nothing yet: what the pull brings into it waits for it, and held at the
  // normal queue's head that would keep the other folder's move from running.
  const bool madeLater = task.m_nOp == DOWN_OP_FOLDER_ADD && task.m_nWaitState == DOWN_WAIT_NAME_TAKEN;
  return !task.m_bIsFile && (moves || madeLater) && task.m_pFolderData && task.m_nWaitState != DOWN_WAIT_OCCUPIED;
}

FolderMoveHold::FolderMoveHold(const DownSyncTask& move) : m_folderID(move.GetRecordID()) {
  m_folders.insert(m_folderID);
  m_folderPath = SyncFileDataManager::GetFolderPathByID(m_folderID);
}

bool FolderMoveHold::IsBelow(const juce::String& path) const {
  return m_folderPath.isNotEmpty() && (path == m_folderPath || SyncHelper::IsUnderFolder(m_folderPath, path));
}

bool FolderMoveHold::LandsOnFolder(const juce::String& parentPath, const juce::String& name) const {
  // An item new here that the service gave the folder's old name: run now,
  // it finds the moving folder standing there and takes its row, and the move
  // no longer knows what to carry. (An item known here that takes the name
  // may be one half of a swap of names, which the move itself waits for.)
  if (parentPath.isEmpty() || name.isEmpty()) return false;
  const juce::String separator = parentPath.endsWithChar('/') ? "" : "/";
  return IsBelow(parentPath + separator + name);
}

void FolderMoveHold::Take(DownSyncTask& task) {
  task.m_nHeldBehind = m_folderID;
  if (!task.m_bIsFile) m_folders.insert(task.GetRecordID());
}

bool FolderMoveHold::Takes(DownSyncTask& task) {
  if (!task.HasRecord()) return false;
  const juce::int64 id = task.GetRecordID();
  const juce::int64 parent = task.m_bIsFile ? task.m_pFileData->m_ParentID : task.m_pFolderData->m_ParentID;
  const juce::String parentPath = SyncFileDataManager::GetFolderPathByID(parent);
  const juce::String itemPath =
      task.m_bIsFile ? SyncFileDataManager::GetFilePathByID(id) : SyncFileDataManager::GetFolderPathByID(id);
  const juce::String name = task.m_bIsFile ? task.m_pFileData->m_FileName : task.m_pFolderData->m_FolderName;
  const bool under = task.m_nHeldBehind == m_folderID || m_folders.count(parent) != 0 || IsBelow(parentPath) ||
                     IsBelow(itemPath) || (itemPath.isEmpty() && LandsOnFolder(parentPath, name));
  if (under) Take(task);
  return under;
}

void FolderMoveHold::Follow(const DownSyncTask& task) {
  if (task.m_nHeldBehind == m_folderID && !task.m_bIsFile && task.HasRecord()) m_folders.insert(task.GetRecordID());
}
