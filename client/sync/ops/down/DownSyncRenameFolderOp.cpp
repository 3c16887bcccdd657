#include "client/sync/ops/down/DownSyncRenameFolderOp.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/down/DownNameSwap.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/ops/down/FolderLeftItsPlace.h"
#include "client/sync/records/FolderRowAtPath.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "win32/Windows.h"

int DownSyncRenameFolderOp::Execute_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "DownSyncRenameFolderOp::Execute_SyncOperation DownSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  if (!task->m_pFolderData) return SYNC_RESULT_CANCEL;
  if (IsWaitingForName(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  const SyncFolderData& record = *task->m_pFolderData;
  // The sync root keeps the name the user gave it, whatever the service
  // calls that folder.
  if (record.m_FolderID == SyncRootFolder::GetInstance()->GetRootFolderID()) {
    WriteMessageLog(KeyPoint, "The sync root is not renamed, id is " + juce::String(record.m_FolderID));
    return SYNC_RESULT_CANCEL;
  }
  m_sOldPath = SyncFileDataManager::GetFolderPathByID(record.m_FolderID);
  if (m_sOldPath.isEmpty() || !juce::File(m_sOldPath).isDirectory())
    return DownOps::BringFolderFromService(task, record.m_FolderID);
  // The user renamed the folder away here and made another of its old name,
  // the rename still to go up: renamed now, the user's new folder would take
  // the service's name, the rename would go up from there and carry the new
  // folder's addition along, and that folder would stay here only. The
  // rename goes up first; the service then has the folder's newer name.
  if (DownOps::FolderLeftItsPlaceHere(m_sOldPath)) {
    WaitForQueuedChange(task, "the folder left its place here, that change goes up first: ", m_sOldPath);
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  m_sDownloadFilePath = DownOps::WithSeparator(DownOps::ParentOf(m_sOldPath)) + record.m_FolderName;
  if (!IsSafePath(task, m_sOldPath) || !IsSafePath(task, m_sDownloadFilePath)) return SYNC_RESULT_CANCEL;
  if (CheckPathLength(task, m_sDownloadFilePath, false)) return SYNC_RESULT_CANCEL;
  if (m_sDownloadFilePath == m_sOldPath) return SYNC_RESULT_SUCCESS;
  if (WaitForChangeAtNewPlace(task, m_sDownloadFilePath)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  DWORD error = 0;
  if (RenameOnDisk(error)) return SYNC_RESULT_SUCCESS;
  if (error == ERROR_ACCESS_DENIED) {
    WriteMessageLog(KeyPoint, "Rename Folder Failed, File be Occupy, SrcPath is  " + m_sOldPath);
    return ReportOccupied(task, m_sOldPath);
  }
  // The service passed names round among folders that a lost listing's
  // answer kept from being heard one by one: each holds the next one's name,
  // and waiting would not free any.
  if (DownOps::StepFolderAsideFromRing(task, m_sOldPath, m_sDownloadFilePath)) {
    WaitForQueuedChange(task, "the folder stepped aside for a ring of renames, its new name comes free: ",
                        m_sDownloadFilePath);
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  // The folder at the new name moves into this very one, and that move runs
  // now: it frees the name. The rename waits for it where it stands: sent
  // behind the waiting changes, it would stand behind those that wait for
  // the folders it takes along.
  if (DownOps::FolderMovingInRunsNow(task, m_sDownloadFilePath)) {
    WriteMessageLog(KeyPoint, "The folder at the new name moves into this one now, the rename waits for it: " +
                                  m_sDownloadFilePath);
    task->m_nWaitState = DOWN_WAIT_NONE;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  // The folder at the new name moves into this very one: it would wait for
  // this rename as this rename waits for it. It steps aside, and its move
  // takes it on from there.
  if (DownOps::StepFolderAsideForItsNewParent(task, m_sDownloadFilePath) && RenameOnDisk(error))
    return SYNC_RESULT_SUCCESS;
  if (NewNameHeldByAnother(*task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (TakeFolderOfNewName()) return SYNC_RESULT_SUCCESS;
  if (NewNameTakenByAChangeOnItsWay(*task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  // The new name came free since the move failed: the change that held it
  // (another folder's rename, run meanwhile by the other pump) took its
  // folder away. Dropped now, this rename would not come again.
  if (!juce::File(m_sDownloadFilePath).exists() && RenameOnDisk(error)) {
    WriteMessageLog(KeyPoint, "The new name came free meanwhile, the folder took it: " + m_sDownloadFilePath);
    return SYNC_RESULT_SUCCESS;
  }
  WriteMessageLog(ErrorLog, "Down Rename Failed, SrcPath is " + m_sOldPath + ", TagertPath is " + m_sDownloadFilePath);
  return SYNC_RESULT_CANCEL;
}

bool DownSyncRenameFolderOp::RenameOnDisk(DWORD& error) {
  DownOps::Ignore(m_sOldPath, m_sDownloadFilePath, DownOps::IGNORE_RENAME);
  if (SyncHelper::MoveWithoutReplace(m_sOldPath, m_sDownloadFilePath)) {
    SHChangeNotify(SHCNE_RENAMEFOLDER, SHCNF_PATHW, m_sOldPath.toWideCharPointer(),
                   m_sDownloadFilePath.toWideCharPointer());
    return true;
  }
  error = GetLastError();
  // An occupied folder may still move: the announcement stays.
  if (error != ERROR_ACCESS_DENIED) DownOps::Unignore(m_sOldPath, m_sDownloadFilePath, DownOps::IGNORE_RENAME);
  return false;
}

bool DownSyncRenameFolderOp::NewNameHeldByAnother(DownSyncTask& task) {
  // Another synced folder stands at the new name, or one with contents whose
  // change is still on its way here (another folder renamed to it, most
  // often). On the service they are two folders: taken for this one, the
  // other folder's rename would leave it under another name there and nowhere
  // here. This one waits for that change to go up first. A new empty folder
  // is the user's own of that name: the service merges it with this one.
  PartlySyncFileData row;
  const bool anotherRow = SyncFileDataManager::SelectFolderIDs(m_sDownloadFilePath, row) &&
                          row.m_FileID != task.m_pFolderData->m_FolderID;
  const auto pending = GetSyncEngineLinks().isPathPending;
  const bool holdsItems =
      juce::File(m_sDownloadFilePath).getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*") != 0;
  if (!anotherRow && !(holdsItems && pending && pending(m_sDownloadFilePath))) return false;
  return WaitForName(&task, "another folder still stands at ", m_sDownloadFilePath);
}

bool DownSyncRenameFolderOp::NewNameTakenByAChangeOnItsWay(DownSyncTask& task) {
  // An item of the user's stands at the new name, and this folder holds
  // items, so the two cannot become one here: most often another folder the
  // user renamed to that name, whose report or upload is still on its way.
  // That change goes up first (the service gives the other folder another
  // name, or takes a new one into this folder) and frees the name here.
  // Dropped, this rename would not come again: the folder would keep its old
  // name here for good. The first wait gives the watcher time to read the
  // report; then the rename waits as long as the change is queued.
  if (!juce::File(m_sDownloadFilePath).exists()) return false;
  const auto pending = GetSyncEngineLinks().isPathPending;
  if (task.m_nNameWaits > 0 && !(pending && pending(m_sDownloadFilePath))) return false;
  WaitForQueuedChange(&task, "a change of the item at the new name is on its way: ", m_sDownloadFilePath);
  return true;
}

bool DownSyncRenameFolderOp::TakeFolderOfNewName() {
  // The user made a folder of the new name meanwhile; on the service the two
  // are one folder now (a new folder merges with one of its name). An empty
  // old folder goes, and the row follows the new name; the new folder's own
  // creation then meets this folder on the service. One that holds anything
  // stays as it is.
  const juce::File target(m_sDownloadFilePath), old(m_sOldPath);
  if (!target.isDirectory() || old.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*") != 0) return false;
  DownOps::Ignore(m_sOldPath, m_sOldPath, DownOps::IGNORE_DELETE);
  if (old.deleteFile()) {
    WriteMessageLog(KeyPoint, "The folder of the new name is there already, the empty old one went: " + m_sOldPath);
    return true;
  }
  DownOps::Unignore(m_sOldPath, m_sOldPath, DownOps::IGNORE_DELETE);
  return false;
}

int DownSyncRenameFolderOp::Success_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || !task->m_pFolderData) return SYNC_RESULT_ERROR_REMOVE;
  SyncFolderData row(*task->m_pFolderData);
  SyncFolderData old;
  if (SyncFileDataManager::SelectSyncFolderDataByID(row.m_FolderID, old) && row.m_ParentPath.isEmpty())
    row.m_ParentPath = old.m_ParentPath;
  row.m_FolderPath = m_sDownloadFilePath;
  // The folder it took the name from may be one the service deleted, kept
  // here for what the user changed in it: this one takes the path over.
  FolderRowAtPath::DropOtherRow(m_sDownloadFilePath, row.m_FolderID);
  SaveSyncFolderData(row);
  if (m_sOldPath != m_sDownloadFilePath) {
    SyncFileDataManager::ReplacePathPrefix(DownOps::WithSeparator(m_sOldPath), DownOps::WithSeparator(m_sDownloadFilePath));
    if (auto repath = GetSyncEngineLinks().repathUpTasks) repath(m_sOldPath, m_sDownloadFilePath, 0);
  }
  LogSuccess("Down Rename Folder", m_sDownloadFilePath, row.m_FolderID, row.m_VersionValue);
  ReportPathDone(m_sDownloadFilePath, 0, task->m_nOp);
  RemoveFromTips(m_sOldPath);
  if (m_sOldPath != m_sDownloadFilePath)
    if (SyncStatusTracker* tracker = GetSyncStatusTracker())
      tracker->AddChangeNote(m_sDownloadFilePath, m_sDownloadFilePath, m_sOldPath, task->m_nOp);
  return SYNC_RESULT_SUCCESS;
}
