#include "client/sync/ops/down/DownSyncCreateFolderOp.h"

#include "client/core/LogWriter.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/ops/down/DownNameSwap.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/records/FolderRowAtPath.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/registry/DownSyncPathRegistry.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "win32/Windows.h"

int DownSyncCreateFolderOp::BuildDownloadFolderPath() {
  static const char* kTag = "DownSyncCreateFolderOp::BuildDownloadFolderPath";
  if (m_sDownloadFilePath.isNotEmpty()) return SYNC_RESULT_SUCCESS;
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || !task->m_pFolderData) {
    WriteLog(ErrorLog, kTag, "pDownSyncTask is null and return cancel");
    return SYNC_RESULT_CANCEL;
  }
  const SyncFolderData& record = *task->m_pFolderData;
  const juce::String stored = SyncFileDataManager::GetFolderPathByID(record.m_FolderID);
  if (stored.isNotEmpty()) {
    // Made here by an earlier report of the folder (its creation, listed in
    // the same pull as its move): this later one may place it elsewhere.
    SyncFolderData row;
    if (record.m_ParentID > 0 && SyncFileDataManager::SelectSyncFolderDataByID(record.m_FolderID, row) &&
        row.m_ParentID != record.m_ParentID) {
      WriteMessageLog(KeyPoint, "The folder is in another folder on the service, it moves there, path is " + stored);
      task->m_nOp = DOWN_OP_FOLDER_MOVE;
      task->m_nServerID = record.m_FolderID;
      task->m_nParentID = row.m_ParentID;
      return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    }
    m_sParentFolderPath = DownOps::WithSeparator(DownOps::ParentOf(stored));
    const juce::String serverPath = m_sParentFolderPath + record.m_FolderName;
    if (serverPath != stored) {
      WriteMessageLog(KeyPoint, "BuildDownloadFolderPath DBPath != ServerPath" + juce::String("DBPath is ") + stored +
                                    "ServerPath is " + serverPath);
      task->m_nOp = DOWN_OP_FOLDER_RENAME;
      return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    }
    m_sDownloadFilePath = serverPath;
    return SYNC_RESULT_SUCCESS;
  }
  if (record.m_ParentID <= 0) {
    WriteLog(ErrorLog, kTag, "parentID <= 0 and return cancel");
    return SYNC_RESULT_CANCEL;
  }
  juce::String parent = SyncFileDataManager::GetFolderPathByID(record.m_ParentID);
  // The parent's row keeps its old name until a rename of it made here has
  // gone up, and a new folder may have taken that name since.
  if (parent.isNotEmpty())
    if (const auto follow = GetSyncEngineLinks().pathAfterLocalFolderRenames) parent = follow(parent);
  if (parent.isEmpty()) {
    WriteLog(ErrorLog, kTag, "parentPath  is empty and return cancel, id is " + juce::String(record.m_ParentID));
    return DownOps::BringParentFromService(task, record.m_ParentID, record.m_FolderID, record.m_VersionValue);
  }
  m_sParentFolderPath = DownOps::WithSeparator(parent);
  m_sDownloadFilePath = m_sParentFolderPath + record.m_FolderName;
  return SYNC_RESULT_SUCCESS;
}

int DownSyncCreateFolderOp::Execute_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "DownSyncCreateFolderOp::Execute_SyncOperation DownSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  if (IsWaitingForName(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (m_sDownloadFilePath.isEmpty())
    if (const int built = BuildDownloadFolderPath(); built != SYNC_RESULT_SUCCESS) return built;
  if (!IsSafePath(task, m_sDownloadFilePath)) return SYNC_RESULT_CANCEL;
  if (CheckPathLength(task, m_sDownloadFilePath, false)) return SYNC_RESULT_CANCEL;
  const juce::File folder(m_sDownloadFilePath);
  if (folder.isDirectory() && HeldByAnotherFolder(*task)) return BringFromService(*task);
  if (folder.isDirectory() && HeldByAFolderLeaving(*task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (folder.isDirectory() && HeldByAFolderListedElsewhere(*task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (folder.isDirectory() && HeldByAFolderOfUnknownPlace(*task)) return BringFromService(*task);
  if (folder.existsAsFile() && FileTookTheNameSince(*task)) {
    WriteMessageLog(KeyPoint, "A synced file took the folder's name on the service since, path is " + m_sDownloadFilePath);
    return BringFromService(*task);
  }
  DownSyncPathRegistry::GetInstance()->Acquire(m_sParentFolderPath);
  m_bHeld = true;
  if (folder.isDirectory()) return SYNC_RESULT_SUCCESS;
  if (folder.existsAsFile()) MoveSyncedFileAside(*task);
  DownOps::Ignore(m_sDownloadFilePath, m_sDownloadFilePath, DownOps::IGNORE_ADD);
  if (CreateDirectoryW(m_sDownloadFilePath.toWideCharPointer(), nullptr)) return SYNC_RESULT_SUCCESS;
  const DWORD error = GetLastError();
  WriteMessageLog(ErrorLog, "Create Folder error, path is " + m_sDownloadFilePath + ", ErrorCode is " +
                                juce::String(static_cast<juce::int64>(error)));
  DownOps::Unignore(m_sDownloadFilePath, m_sDownloadFilePath, DownOps::IGNORE_ADD);
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

bool DownSyncCreateFolderOp::HeldByAnotherFolder(const DownSyncTask& task) const {
  // The folder here went up as another folder of the service after the
  // version this listing tells of: the service has given this folder another
  // name or place since (that is why the other one was made anew). Taken for
  // this one, the folder's next rename or move would carry the other off.
  const SyncFolderData& record = *task.m_pFolderData;
  SyncFolderData here;
  return SyncFileDataManager::SelectSyncFolderData(m_sDownloadFilePath, here) && here.m_FolderID != record.m_FolderID &&
         SyncHelper::CompareVersionValue(here.m_VersionValue, record.m_VersionValue) > 0;
}

bool DownSyncCreateFolderOp::HeldByAFolderLeaving(DownSyncTask& task) {
  // The folder here is another one of the service that a queued move or
  // rename takes elsewhere (a full pull lists the new folder before the
  // place the other one moved to). Taken for this one, it would keep what
  // the other holds here, and that move would find no folder to move. This
  // one waits for as long as the move is queued: the move may wait longer
  // itself (behind an upload in the folder, say), and a fixed count of
  // waits would run out first.
  SyncFolderData here;
  if (!SyncFileDataManager::SelectSyncFolderData(m_sDownloadFilePath, here) ||
      here.m_FolderID == task.m_pFolderData->m_FolderID)
    return false;
  const auto queued = GetSyncEngineLinks().isFolderRelocationQueued;
  if (!queued || !queued(here.m_FolderID)) return false;
  // Moved into this very folder, the other one would wait for it in turn.
  if (DownOps::StepFolderAsideForItsNewParent(&task, m_sDownloadFilePath)) return false;
  WaitForQueuedChange(&task, "another folder that the service moved on still stands at ", m_sDownloadFilePath);
  return true;
}

bool DownSyncCreateFolderOp::HeldByAFolderListedElsewhere(DownSyncTask& task) {
  // The whole listing places this folder here and lists the other one too,
  // so the service holds that one elsewhere: its move or rename is read
  // later in the listing (into this very folder, say) and may not be queued
  // yet. Taken for this one, it would keep what the other holds here, with
  // no rows, and the other would be made anew, empty. A folder the listing
  // leaves out is gone from the service: this one takes its place over.
  SyncFolderData here;
  if (!task.m_pListedFolders || !SyncFileDataManager::SelectSyncFolderData(m_sDownloadFilePath, here) ||
      here.m_FolderID == task.m_pFolderData->m_FolderID || !task.m_pListedFolders->count(here.m_FolderID))
    return false;
  if (DownOps::StepListedFolderAside(&task, m_sDownloadFilePath)) return false;
  WaitForQueuedChange(&task, "another folder that the listing places elsewhere still stands at ", m_sDownloadFilePath);
  return true;
}

bool DownSyncCreateFolderOp::HeldByAFolderOfUnknownPlace(const DownSyncTask& task) const {
  // The folder here is another one of the service's, and this change comes
  // from a listing of one folder (a pull after an upload conflict there),
  // which does not tell where the other one went: only the whole tree does.
  // Taken for this one, it would keep what the other holds, with rows of a
  // folder gone from the database, and the other's move, once pulled, would
  // find no row to move it by.
  if (task.m_bTracksVersion || task.m_bFromWholeListing) return false;
  SyncFolderData here;
  return SyncFileDataManager::SelectSyncFolderData(m_sDownloadFilePath, here) &&
         here.m_FolderID != task.m_pFolderData->m_FolderID;
}

bool DownSyncCreateFolderOp::FileTookTheNameSince(const DownSyncTask& task) const {
  // The file's row at the path is of a version after the one this listing
  // tells of the folder: the service gave the file this name after the folder
  // had it (a rename made here went up once the folder had left the name), so
  // the folder is elsewhere or gone by now, and no change of the file will
  // take it from here. Moved aside, the file would keep the free name. (A
  // newer row may also be an edit pulled here before another device moved the
  // file into the folder: the full pull's listing tells the two apart. Only
  // its own task does: another copy of the old change, listed twice by the
  // change lists, tells nothing of where the folder is now.)
  const SyncFolderData& record = *task.m_pFolderData;
  SyncFileData row;
  return SyncFileDataManager::SelectSyncFileData(m_sDownloadFilePath, row) && row.m_FileID > 0 &&
         row.m_ParentID == record.m_ParentID &&
         SyncHelper::CompareVersionValue(row.m_VersionValue, record.m_VersionValue) > 0 &&
         !(task.m_bFromWholeListing && DownOps::HasAskedParent(record.m_FolderID, record.m_VersionValue));
}

bool DownSyncCreateFolderOp::MoveSyncedFileAside(const DownSyncTask& task) {
  // The file was synced at this name in this folder, and the service now
  // holds the folder here: it holds the file elsewhere (renamed here while
  // another device moved it, say), and its move, which waits for this very
  // folder, takes it from wherever its row says. A file changed here, or not
  // synced, or named by a change still to go up stays: the folder waits.
  const juce::String path = m_sDownloadFilePath;
  SyncFileData row;
  if (!task.m_pFolderData || !SyncFileDataManager::SelectSyncFileData(path, row) || row.m_FileID <= 0 ||
      row.m_ParentID != task.m_pFolderData->m_ParentID || !DownOps::FileHasMD5(path, row.m_Md5))
    return false;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.isPathPending && links.isPathPending(path)) return false;
  const juce::String aside = SyncHelper::FreeCopyPath(path);
  if (aside.isEmpty()) return false;
  DownOps::Ignore(path, aside, DownOps::IGNORE_RENAME);
  if (!SyncHelper::MoveWithoutReplace(path, aside)) {
    DownOps::Unignore(path, aside, DownOps::IGNORE_RENAME);
    return false;
  }
  row.m_FilePath = aside;
  row.m_FileName = juce::File(aside).getFileName();
  SaveSyncFileData(row);
  WriteMessageLog(KeyPoint, "A synced file stood where the folder comes, it waits for its move at " + aside +
                                ", id is " + juce::String(row.m_FileID));
  return true;
}

int DownSyncCreateFolderOp::BringFromService(DownSyncTask& task) {
  WriteMessageLog(KeyPoint, "Another folder of the service stands at " + m_sDownloadFilePath +
                                ", a full pull brings this one where it is now, id is " +
                                juce::String(task.m_pFolderData->m_FolderID));
  const SyncFolderData& record = *task.m_pFolderData;
  return DownOps::BringParentFromService(&task, record.m_FolderID, record.m_FolderID, record.m_VersionValue);
}

int DownSyncCreateFolderOp::Success_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || !task->m_pFolderData) return SYNC_RESULT_SUCCESS;
  SyncFolderData& record = *task->m_pFolderData;
  record.m_FolderPath = m_sDownloadFilePath;
  // The ancestors' ids, as every folder row keeps them.
  SyncFolderData parent;
  if (record.m_ParentPath.isEmpty() && SyncFileDataManager::SelectSyncFolderDataByID(record.m_ParentID, parent))
    record.m_ParentPath = parent.m_ParentPath + juce::String(parent.m_FolderID) + "/";
  // A folder the service deleted may still hold the path here, kept for what
  // the user changed in it: this one takes the path over.
  FolderRowAtPath::DropOtherRow(m_sDownloadFilePath, record.m_FolderID);
  SaveSyncFolderData(record);
  LogSuccess("Down Create Folder", m_sDownloadFilePath, record.m_FolderID, record.m_VersionValue);
  if (m_bHeld) DownSyncPathRegistry::GetInstance()->Release(m_sParentFolderPath);
  m_bHeld = false;
  ReportPathDone(m_sDownloadFilePath, 0, task->m_nOp);
  RemoveFromTips(m_sDownloadFilePath);
  return SYNC_RESULT_SUCCESS;
}

int DownSyncCreateFolderOp::Error_BeforeSyncOperation(int result) {
  if (m_bHeld) DownSyncPathRegistry::GetInstance()->Release(m_sParentFolderPath);
  m_bHeld = false;
  return result;
}
