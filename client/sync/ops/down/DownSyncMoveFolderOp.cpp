#include "client/sync/ops/down/DownSyncMoveFolderOp.h"

#include <functional>
#include <set>

#include "client/core/LogWriter.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/down/DownNameSwap.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/ops/down/FolderLeftItsPlace.h"
#include "client/sync/records/FolderRowAtPath.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/ops/down/DownSyncDeleteFolderOp.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/registry/MovedFolderRegistry.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "common/PathText.h"
#include "win32/Windows.h"

namespace {
const char* const kTag = "DownSyncMoveFolderOp::Execute_SyncOperation";

bool IsHeld(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

// Visits the stored files below the folder, by the paths their rows name,
// until the visit answers true; whether one did.
bool ForEachFileRow(const SyncFolderData& top,
                    const std::function<bool(const juce::String& path, const SyncFileData& row)>& visit) {
  std::deque<SyncFolderData> work{top};
  while (!work.empty()) {
    const SyncFolderData folder = work.front();
    work.pop_front();
    std::vector<SyncFolderData> children;
    DownOps::SelectFoldersByParentID(folder.m_FolderID, children);
    for (const SyncFolderData& child : children) work.push_back(child);
    std::vector<SyncFileData> files;
    DownOps::SelectFilesByParentID(folder.m_FolderID, files);
    const juce::String prefix = DownOps::WithSeparator(folder.m_FolderPath);
    for (const SyncFileData& row : files)
      if (visit(prefix + row.m_FileName, row)) return true;
  }
  return false;
}
}  // namespace

DownSyncMoveFolderOp::~DownSyncMoveFolderOp() {
  m_sourceFiles.clear();
  m_sourceFolders.clear();
}

int DownSyncMoveFolderOp::Execute_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || task->m_bCancelled.load()) {
    WriteMessageLog(ErrorLog, "DownSyncMoveFolderOp::Execute_SyncOperation DownSyncTask Cancel");
    return SYNC_RESULT_CANCEL;
  }
  if (IsWaitingForName(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (const int found = FindSourceAndTarget(task); found != SYNC_RESULT_SUCCESS) return found;
  return Move(task);
}

int DownSyncMoveFolderOp::FindSourceAndTarget(DownSyncTask* task) {
  if (!task->m_pFolderData) {
    WriteMessageLog(ErrorLog, "DownSyncMoveFolderOp pSyncFolderData is 0");
    task->m_bSaveOnCancel.store(true);
    return SYNC_RESULT_CANCEL;
  }
  const SyncFolderData& record = *task->m_pFolderData;
  const juce::String id(record.m_FolderID);
  auto cancel = [&] {
    task->m_bSaveOnCancel.store(true);
    return SYNC_RESULT_CANCEL;
  };
  if (SyncFileDataManager::SelectSyncFolderDataByID(record.m_FolderID, m_folderRow)) {
    WriteMessageLog(KeyPoint, "Mover Folder,Can find ID from DB,id is " + id);
    m_sSourcePath = m_folderRow.m_FolderPath;
  } else {
    WriteMessageLog(KeyPoint, "Mover Folder,Can not find ID from DB,id is " + id);
    const juce::String oldParent = SyncFileDataManager::GetFolderPathByID(task->m_nParentID);
    if (oldParent.isEmpty()) {
      WriteLog(ErrorLog, kTag, "Can not find folderID from DataBase, FolderId is " + id);
      return BringUnknownFolder(task);
    }
    m_sSourcePath = DownOps::WithSeparator(oldParent) + record.m_FolderName;
    SyncFolderData pathRow;
    if (!SyncFileDataManager::SelectSyncFolderData(m_sSourcePath, pathRow)) {
      if (juce::File(m_sSourcePath).exists()) WriteMessageLog(KeyPoint, "Folder exist but not data in db");
      return BringUnknownFolder(task);
    }
    if (pathRow.m_FolderID != record.m_FolderID) {
      WriteMessageLog(KeyPoint, "data.m_FolderID != folderID, DBFolderID is " + juce::String(pathRow.m_FolderID));
      return BringUnknownFolder(task);
    }
    WriteMessageLog(KeyPoint, "data.m_FolderID == folderID and folder id is " + id);
    m_folderRow = pathRow;
  }
  // The new parent may be on its way: made by a task queued before this one,
  // or moved or removed here with that change going up (the two moves
  // cross). The stored version stays before this move while it waits: the
  // service then keeps the folder it moved, whole, when this computer's
  // change takes the parent away.
  SyncFolderData parent;
  if (!SyncFileDataManager::SelectSyncFolderDataByID(record.m_ParentID, parent)) {
    if (WaitForName(task, "The new parent folder is not known, the move waits: ", juce::String(record.m_ParentID)))
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    WriteLog(ErrorLog, kTag,
             "Can not find parent folder id from DataBase and return Cancel, parent Folder Id is " +
                 juce::String(record.m_ParentID));
    return cancel();
  }
  if (!juce::File(parent.m_FolderPath).isDirectory()) {
    if (WaitForName(task, "The new parent folder is not here, the move waits: ", parent.m_FolderPath))
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    WriteLog(ErrorLog, kTag, "Parent folder path not exist, Path is " + parent.m_FolderPath);
    return cancel();
  }
  m_sDownloadFilePath = DownOps::WithSeparator(parent.m_FolderPath) + record.m_FolderName;
  // Another report of the same move took the folder there already.
  if (m_sDownloadFilePath == m_sSourcePath) {
    WriteMessageLog(KeyPoint, "The folder is at its new place already, path is " + m_sSourcePath);
    return cancel();
  }
  if (!IsSafePath(task, m_sSourcePath) || !IsSafePath(task, m_sDownloadFilePath)) return SYNC_RESULT_CANCEL;
  // A folder standing at the source is another one when the user moved or
  // renamed this one away here, that change still to go up: moved, the
  // user's new folder would leave its place and never go up.
  if (juce::File(m_sSourcePath).isDirectory() && DownOps::FolderLeftItsPlaceHere(m_sSourcePath)) {
    WaitForQueuedChange(task, "the folder left its place here, that change goes up first: ", m_sSourcePath);
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  if (WaitForChangeAtNewPlace(task, m_sDownloadFilePath)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (WaitForFolderThatLeftHere(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (WaitForFileMovedWithin(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (WaitForReportOfFileGone(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  if (WaitForFolderAtNewPlace(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  return SYNC_RESULT_SUCCESS;
}

bool DownSyncMoveFolderOp::WaitForFolderAtNewPlace(DownSyncTask* task) {
  // On the service the two are two folders: merged here, the other one's
  // change would carry this one's contents along. That change may still be
  // on its way in the listing that brought this one.
  SyncFolderData other;
  if (!juce::File(m_sDownloadFilePath).isDirectory() ||
      !SyncFileDataManager::SelectSyncFolderData(m_sDownloadFilePath, other) ||
      other.m_FolderID == m_folderRow.m_FolderID || other.m_FolderSysType == SyncFolderData::kRootSysType)
    return false;
  // The service passed places round among folders (a lost listing's answer
  // kept the steps from being heard one by one): no change of the ring can
  // run first, so this folder steps aside and frees its place.
  if (DownOps::StepFolderAsideFromRing(task, m_sSourcePath, m_sDownloadFilePath)) {
    WaitForQueuedChange(task, "the folder stepped aside for a ring of moves, its new place comes free: ",
                        m_sDownloadFilePath);
    return true;
  }
  const auto queued = GetSyncEngineLinks().isFolderRelocationQueued;
  if (task->m_nNameWaits > 0 && !(queued && queued(other.m_FolderID))) return false;
  return WaitForName(task, "another folder still stands at ", m_sDownloadFilePath);
}

int DownSyncMoveFolderOp::BringUnknownFolder(DownSyncTask* task) {
  // No row here names the moved folder: the user deleted a folder above it
  // here, and that deletion went up after the service had moved this one
  // out, so the service kept it. Dropped, the move would leave the folder
  // missing here for good; a full pull brings it, with what it holds, to
  // where the service has it.
  const SyncFolderData& record = *task->m_pFolderData;
  task->m_bSaveOnCancel.store(true);
  return DownOps::BringParentFromService(task, record.m_FolderID, record.m_FolderID, record.m_VersionValue);
}

bool DownSyncMoveFolderOp::WaitForFolderThatLeftHere(DownSyncTask* task) {
  // A folder inside the moved one that the user renamed, moved or deleted
  // here, that change still to go up: rebuilt now, its row would name the
  // new place and the change would find nothing to send, and the folder as
  // the user left it would go up anew at the old place beside the service's
  // moved one. Once the change is up, the row names where the folder is.
  // The watcher reads a change some time after it is made: a folder gone with
  // nothing pending for it yet gets one wait for its report to come in.
  const auto pending = GetSyncEngineLinks().isPathPending;
  if (!pending) return false;
  std::deque<juce::int64> work{m_folderRow.m_FolderID};
  while (!work.empty()) {
    std::vector<SyncFolderData> children;
    DownOps::SelectFoldersByParentID(work.front(), children);
    work.pop_front();
    for (const SyncFolderData& child : children) {
      if (juce::File(child.m_FolderPath).isDirectory()) {
        work.push_back(child.m_FolderID);
        continue;
      }
      if (task->m_nNameWaits > 0 && !pending(child.m_FolderPath)) continue;
      WaitForQueuedChange(task, "A folder in the moved folder left its place here, the move waits for that change: ",
                          child.m_FolderPath);
      return true;
    }
  }
  return false;
}

bool DownSyncMoveFolderOp::WaitForFileMovedWithin(DownSyncTask* task) {
  // A file the user moved or renamed to another place inside the moved
  // folder, that change still to go up: its row names the old place, so the
  // rebuild neither carries it nor knows it, and it stayed behind in the old
  // tree and went up as a new file beside the one the service moved with the
  // folder. Once the change is up, the row names where the file is and the
  // move carries it.
  const auto pending = GetSyncEngineLinks().isPathPending;
  if (!pending) return false;
  std::set<juce::String> leftContent;
  ForEachFileRow(m_folderRow, [&](const juce::String& path, const SyncFileData& row) {
    if (row.m_Md5.isNotEmpty() && !juce::File(path).existsAsFile() && pending(path)) leftContent.insert(row.m_Md5);
    return false;
  });
  if (leftContent.empty()) return false;
  std::deque<juce::String> folders{m_sSourcePath};
  while (!folders.empty()) {
    std::vector<juce::String> subfolders, files;
    LocalPathGuard::ListFolder(folders.front(), subfolders, files);
    folders.pop_front();
    for (const juce::String& path : subfolders) folders.push_back(path);
    for (const juce::String& path : files) {
      if (!pending(path) || leftContent.count(SyncHelper::GetFileMD5(path)) == 0) continue;
      WaitForQueuedChange(task, "A file in the moved folder was moved within it here, the move waits for that change: ",
                          path);
      return true;
    }
  }
  return false;
}

bool DownSyncMoveFolderOp::WaitForReportOfFileGone(DownSyncTask* task) {
  // A file the user removed (or took away) from the moved folder here, its
  // report still in the watcher: the move leaves the file's row to that
  // change, then removes the emptied old folder itself. The watcher folds a
  // removal inside a removed folder into the folder's, and the folder's
  // removal is the program's own, which the filter passes over: the file's
  // removal never went up, and the service kept the file in the moved folder.
  // Once the report is with the up queue, the folder's removal leaves it be.
  const auto reported = GetSyncEngineLinks().isPathReported;
  if (!reported) return false;
  return ForEachFileRow(m_folderRow, [&](const juce::String& path, const SyncFileData&) {
    if (juce::File(path).exists() || !reported(path)) return false;
    WaitForQueuedChange(task, "A file of the moved folder is gone here, the move waits for its report: ", path);
    return true;
  });
}

int DownSyncMoveFolderOp::Move(DownSyncTask* task) {
  if (task->m_bCancelled.load()) return SYNC_RESULT_CANCEL;
  if (!juce::File(m_sSourcePath).isDirectory()) {
    WriteMessageLog(ErrorLog, "Move Folder Source Folder is not exist");
    return DownOps::BringFolderFromService(task, task->m_pFolderData->m_FolderID);
  }
  CollectSource();
  if (!RebuildAtTarget(task)) {
    // The new parent went away after it was looked at (the user renamed or
    // moved it here): nothing moved, and what stands in the old place is the
    // folder's own still. Sent up as new items, it would stand twice, and
    // whatever the user moved in meanwhile would leave its own rows behind.
    if (WaitForName(task, "The new parent folder went away, the move waits: ", DownOps::ParentOf(m_sDownloadFilePath)))
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    WriteLog(ErrorLog, kTag, "The new parent folder went away, Path is " + DownOps::ParentOf(m_sDownloadFilePath));
    task->m_bSaveOnCancel.store(true);
    return SYNC_RESULT_CANCEL;
  }
  for (const juce::String& folder : m_sourceFolders)
    if (juce::File(folder).isDirectory() && SyncHelper::IsFolderEmpty(folder))
      DownSyncDeleteFolderOp::DeleteLocalItem(*this, task, folder, m_sSourcePath);

  // What is left in the old place is the user's: it goes up as new items.
  // Except a file the user moved or renamed in here, that change still to go
  // up: the change carries the file's item there (an edit follows it). Sent
  // ahead of it as new, the file stood twice on the service wherever the
  // change then could not take the old item away (another device changed it).
  if (juce::File(m_sSourcePath).isDirectory()) {
    const SyncEngineLinks links = GetSyncEngineLinks();
    std::deque<juce::String> queue{m_sSourcePath};
    while (!queue.empty()) {
      const juce::String folder = queue.front();
      queue.pop_front();
      if (links.queueLocalFolderAdd) links.queueLocalFolderAdd(folder);
      std::vector<juce::String> subfolders, files;
      LocalPathGuard::ListFolder(folder, subfolders, files);
      for (const juce::String& path : subfolders) queue.push_back(path);
      if (!links.queueLocalFileAdd) continue;
      for (const juce::String& path : files) {
        if (links.isFileArriving && links.isFileArriving(path)) {
          WriteMessageLog(KeyPoint, "A move or rename made here brings the file left in the old place: " + path);
          continue;
        }
        links.queueLocalFileAdd(path);
      }
    }
  }
  if (!m_bOccupied) return SYNC_RESULT_SUCCESS;
  if (ISyncNotifyUI* sink = GetSyncNotifyUI()) sink->NotifySyncEvent(SyncNotifyInfo{SNT_OCCUPIED, m_sSourcePath, "Folder"});
  task->m_sNote = m_sSourcePath;
  task->m_nWaitState = DOWN_WAIT_OCCUPIED;
  return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
}

void DownSyncMoveFolderOp::CollectSource() {
  std::deque<juce::String> queue{m_sSourcePath};
  while (!queue.empty()) {
    const juce::String folder = queue.front();
    queue.pop_front();
    m_sourceFolders.push_front(folder);
    std::vector<juce::String> subfolders, files;
    LocalPathGuard::ListFolder(folder, subfolders, files, &m_sourceLinks);
    for (const juce::String& path : subfolders) queue.push_back(path);
    for (const juce::String& path : files) {
      if (SyncHelper::IsIgnoredFileName(Common::String_GetFileName(path)))
        DeleteFileW(path.toWideCharPointer());
      else
        m_sourceFiles[path] = SyncHelper::GetFileMD5(path);
    }
  }
}

bool DownSyncMoveFolderOp::RebuildAtTarget(DownSyncTask* task) {
  const SyncFolderData& record = *task->m_pFolderData;
  std::deque<SyncFolderData> work{m_folderRow};
  bool first = true;
  while (!work.empty()) {
    SyncFolderData row = work.front();
    work.pop_front();
    std::vector<SyncFolderData> children;
    DownOps::SelectFoldersByParentID(row.m_FolderID, children);
    for (const SyncFolderData& child : children) work.push_back(child);

    const juce::int64 parentID = first ? record.m_ParentID : row.m_ParentID;
    const juce::String oldPath = row.m_FolderPath;
    SyncFolderData parent;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(parentID, parent)) {
      WriteMessageLog(ErrorLog, "Can not find parent data form db, parentID is " + juce::String(parentID));
      first = false;
      continue;
    }
    if (first) row.m_FolderName = record.m_FolderName;
    const juce::String newPath = DownOps::WithSeparator(parent.m_FolderPath) + row.m_FolderName;
    DownOps::Ignore(newPath, newPath, DownOps::IGNORE_ADD);
    if (!juce::File(newPath).isDirectory() && !CreateDirectoryW(newPath.toWideCharPointer(), nullptr)) {
      WriteMessageLog(ErrorLog, "Move Folder: Creat Folder failed, Path is  " + newPath);
      DownOps::Unignore(newPath, newPath, DownOps::IGNORE_ADD);
      if (first) return false;
      continue;
    }
    if (first) {
      row.m_ParentID = record.m_ParentID;
      row.m_VersionValue = record.m_VersionValue;
    }
    row.m_FolderPath = newPath;
    row.m_ParentPath = parent.m_ParentPath + juce::String(parent.m_FolderID) + "/";
    // A folder standing there already may be one the service deleted, kept
    // for what the user changed in it: this one takes the path over.
    FolderRowAtPath::DropOtherRow(newPath, row.m_FolderID);
    SaveSyncFolderData(row);
    MoveFolderFiles(row, oldPath);
    MoveFolderLinks(oldPath, newPath);
    first = false;
  }
  return true;
}

void DownSyncMoveFolderOp::MoveFolderFiles(const SyncFolderData& folder, const juce::String& oldFolderPath) {
  std::vector<SyncFileData> rows;
  DownOps::SelectFilesByParentID(folder.m_FolderID, rows);
  const juce::String oldFolder = DownOps::WithSeparator(oldFolderPath);
  const juce::String newFolder = DownOps::WithSeparator(folder.m_FolderPath);
  const auto pending = GetSyncEngineLinks().isPathPending;
  // Every row is settled: moved, copied, handed to the registry, downloaded
  // again, or left to the user's change of it on its way.
  for (SyncFileData row : rows) {
    const juce::String oldPath = oldFolder + row.m_FileName;
    const juce::String newPath = newFolder + row.m_FileName;
    auto own = m_sourceFiles.find(oldPath);
    // Brought in after the listing (a pull's move of the file, run beside
    // this one, its report still to come): it is one of the folder's files
    // too. Taken for the user's change on its way, it stayed in the old
    // place, where no row and no change put it.
    if (own == m_sourceFiles.end() && !LocalPathGuard::IsThroughLink(oldPath) && juce::File(oldPath).existsAsFile() &&
        SyncHelper::GetFileMD5(oldPath).equalsIgnoreCase(row.m_Md5))
      own = m_sourceFiles.emplace(oldPath, row.m_Md5).first;
    // The user moved, renamed or deleted the file out of the folder, and that
    // change still has to go up: it finds the file's row at the old path and
    // goes up for this file. Brought here again, the file would stand twice.
    if (own == m_sourceFiles.end() && pending && pending(oldPath)) {
      WriteMessageLog(KeyPoint, "A change of the file is on its way, it is not brought into the moved folder: " + oldPath);
      continue;
    }
    // The user's change of the file is on its way up: the file goes along
    // with its folder, and the change follows it there. Left behind, it went
    // up as a new file beside the moved one, which the service may already
    // hold with that very content (the change's answer lost on the way).
    if (own != m_sourceFiles.end() && own->second != row.m_Md5 && pending && pending(oldPath) &&
        CarryChangedFile(oldPath, newPath, row)) {
      m_sourceFiles.erase(own);
      continue;
    }
    if (own != m_sourceFiles.end() && own->second == row.m_Md5) {
      DownOps::Ignore(oldPath, newPath, DownOps::IGNORE_MOVE);
      if (SyncHelper::MoveWithoutReplace(oldPath, newPath)) {
        m_sourceFiles.erase(own);
        row.m_FilePath = newPath;
        SaveSyncFileData(row);
        continue;
      }
      const DWORD error = GetLastError();
      DownOps::Unignore(oldPath, newPath, DownOps::IGNORE_MOVE);
      WriteMessageLog(ErrorLog, "file Move false, GetLastErrorCode is " + juce::String(static_cast<juce::int64>(error)));
      if (IsHeld(error)) {
        row.m_FilePath = oldPath;
        HandOverOccupied(newPath, row);
        m_sourceFiles.erase(own);
      } else if (!juce::File(folder.m_FolderPath).isDirectory() && DropUnchangedLeftFile(oldPath, newPath, row)) {
        m_sourceFiles.erase(own);
      } else {
        QueueDownload(row, newPath);
      }
      continue;
    }
    auto copy = std::find_if(m_sourceFiles.begin(), m_sourceFiles.end(),
                             [&](const auto& entry) { return entry.second == row.m_Md5; });
    if (copy != m_sourceFiles.end()) {
      DownOps::Ignore(newPath, newPath, DownOps::IGNORE_ADD);
      if (CopyFileW(copy->first.toWideCharPointer(), newPath.toWideCharPointer(), TRUE)) {
        row.m_FilePath = newPath;
        SaveSyncFileData(row);
        continue;
      }
      const DWORD error = GetLastError();
      DownOps::Unignore(newPath, newPath, DownOps::IGNORE_ADD);
      WriteMessageLog(ErrorLog, "file Copy false, GetLastErrorCode is " + juce::String(static_cast<juce::int64>(error)));
    }
    QueueDownload(row, newPath);
  }
}

bool DownSyncMoveFolderOp::CarryChangedFile(const juce::String& oldPath, const juce::String& newPath, SyncFileData row) {
  DownOps::Ignore(oldPath, newPath, DownOps::IGNORE_MOVE);
  if (!SyncHelper::MoveWithoutReplace(oldPath, newPath)) {
    DownOps::Unignore(oldPath, newPath, DownOps::IGNORE_MOVE);
    return false;
  }
  WriteMessageLog(KeyPoint, "A change of the file is on its way, it goes along with the moved folder: " + newPath);
  // The row keeps the synced content and version: the change goes up
  // against them, from the new place.
  row.m_FilePath = newPath;
  SaveSyncFileData(row);
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.repathUpTasks) links.repathUpTasks(oldPath, newPath, 0);
  if (links.queueLocalFileAdd) links.queueLocalFileAdd(newPath);
  return true;
}

void DownSyncMoveFolderOp::MoveFolderLinks(const juce::String& oldFolderPath, const juce::String& newFolderPath) {
  const juce::String oldFolder = DownOps::WithSeparator(oldFolderPath);
  for (const juce::String& link : m_sourceLinks) {
    if (DownOps::WithSeparator(DownOps::ParentOf(link)) != oldFolder) continue;
    const juce::String target = DownOps::WithSeparator(newFolderPath) + Common::String_GetFileName(link);
    DownOps::Ignore(link, target, DownOps::IGNORE_MOVE);
    if (SyncHelper::MoveWithoutReplace(link, target)) continue;
    DownOps::Unignore(link, target, DownOps::IGNORE_MOVE);
    WriteMessageLog(ErrorLog, "A symbolic link stays in the moved folder's old place, path is " + link);
  }
}

void DownSyncMoveFolderOp::HandOverOccupied(const juce::String& newPath, const SyncFileData& row) {
  m_bOccupied = true;
  MovedFolderRegistry::GetInstance()->Add(newPath, row);
  if (SyncPathList* tips = GetSyncTipList()) tips->AddUnique(row.m_FilePath, TIP_OCCUPIED);
}

bool DownSyncMoveFolderOp::DropUnchangedLeftFile(const juce::String& oldPath, const juce::String& newPath,
                                                 SyncFileData row) {
  // The new folder went away while its files were moved in (the user renamed
  // or moved a folder above it here): the file stayed behind, as the service
  // holds it at the new place. Left there, it went up from the old place as a
  // new file beside that one, which the download brings wherever the folder
  // is now; the service keeps the content, so nothing of the user's is lost.
  // An edit made meanwhile is the user's and stays to go up.
  if (row.m_Md5.isEmpty() || SyncHelper::GetFileMD5(oldPath) != row.m_Md5) return false;
  // Until the download lands, the file is here only as a task in memory. A
  // row naming its new place, where nothing stands, would be read at the next
  // start as a file the user deleted while the program was off, and the
  // service would delete its content too. The row goes instead, and the full
  // pull owed in the database before it goes brings the file down again
  // should the program end first.
  OwedFullPull::Owe();
  if (!SyncFileDataManager::DeleteFileByID(row.m_FileID)) return false;
  DownOps::Ignore(oldPath, oldPath, DownOps::IGNORE_DELETE);
  if (!DeleteFileW(SyncHelper::WidePath(oldPath))) {
    DownOps::Unignore(oldPath, oldPath, DownOps::IGNORE_DELETE);
    return false;  // the caller stores the row again
  }
  WriteMessageLog(KeyPoint, "The moved folder's new place went away, the unchanged file it left comes down there: " + oldPath);
  row.m_FilePath = newPath;
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.queueServerFileAdd) links.queueServerFileAdd(row);
  return true;
}

void DownSyncMoveFolderOp::QueueDownload(SyncFileData row, const juce::String& newPath) {
  // The row names the file's new place, where nothing is yet: the download
  // is not taken for one whose file is already there.
  row.m_FilePath = newPath;
  SaveSyncFileData(row);
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.queueServerFileAdd) links.queueServerFileAdd(row);
}

int DownSyncMoveFolderOp::Success_SyncOperation() {
  DownSyncTask* task = m_pItem ? m_pItem->m_pTask : nullptr;
  if (!task || !task->m_pFolderData) return SYNC_RESULT_SUCCESS;
  const SyncFolderData& record = *task->m_pFolderData;
  LogSuccess("Down Move Folder", m_sDownloadFilePath, record.m_FolderID, record.m_VersionValue);
  ReportPathDone(m_sDownloadFilePath, 0, task->m_nOp);
  RemoveFromTips(m_sSourcePath);
  return SYNC_RESULT_SUCCESS;
}
