#include "client/sync/ops/up/SyncUpFolderBaseOperation.h"

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncNotify.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "client/sync/watcher/FileSystemEventArgs.h"
#include "common/PathText.h"
#include "win32/Windows.h"

namespace {

constexpr int kIgnoreMove = 5;
// Turns a new folder waits for the report of the folder whose row the
// service's answer names (a few seconds each): should no report come, the row
// is taken.
constexpr int kMaxLeftFolderWaits = 5;

juce::String Child(const juce::String& folder, const juce::String& item) {
  return folder + juce::String::charToString(Common::kPathSeparator) + Common::String_GetFileName(item);
}

// Asked without following a link.
bool Stands(const juce::String& path) { return GetFileAttributesW(SyncHelper::WidePath(path)) != INVALID_FILE_ATTRIBUTES; }
bool IsRealFolder(const juce::String& path) {
  const DWORD attributes = GetFileAttributesW(SyncHelper::WidePath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Moves one item as the program's own change (the watcher's report of it is
// not sent up). The rows of a folder and what is below it follow.
bool MoveKnownItem(const juce::String& from, const juce::String& to, bool folder) {
  const auto& links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(from, to, kIgnoreMove);
  if (!SyncHelper::MoveWithoutReplace(from, to)) {
    if (links.unignoreProgramChange) links.unignoreProgramChange(from, to, kIgnoreMove);
    return false;
  }
  if (folder) {
    SyncFolderData row;
    if (SyncFileDataManager::SelectSyncFolderData(from, row)) {
      row.m_FolderPath = to;
      row.m_ParentPath = Common::String_GetParentPath(to);
      SaveSyncFolderData(row);
    }
    SyncFileDataManager::ReplacePathPrefix(from + "/", to + "/");
  } else {
    SyncFileData row;
    if (SyncFileDataManager::SelectSyncFileData(from, row)) {
      row.m_FilePath = to;
      SaveSyncFileData(row);
    }
  }
  return true;
}

// The item at a name that the service's folder gives one of its own items:
// it moves under a free copy name, not as the program's change, so that the
// watcher's report carries it up as the user's own rename (or as a new item,
// when it has no row), as the service does with a new item whose name is
// taken. False when it could not move.
bool MoveAside(const juce::String& item) {
  const juce::String copy = SyncHelper::FreeCopyPath(item);
  if (copy.isNotEmpty() && SyncHelper::MoveWithoutReplace(item, copy)) return true;
  WriteMessageLog(ErrorLog, "An item holds a name the service's folder gives another, path is " + item);
  return false;
}

// Where the item at path stands while renames of folders above it, made here,
// are still to go up; path when there are none.
juce::String PlaceAfterParentsRenames(const juce::String& path) {
  const auto after = GetSyncEngineLinks().pathAfterLocalFolderRenames;
  const juce::String parent = Common::String_GetParentPath(path);
  if (!after || parent.isEmpty()) return path;
  const juce::String folder = after(parent);
  return folder != parent && IsRealFolder(folder) ? Child(folder, path) : path;
}

void RemoveEmptyFolder(const juce::String& folder) {
  if (!SyncHelper::IsFolderEmpty(folder)) return;
  const auto& links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(folder, folder, kIgnoreDelete);
  if (RemoveDirectoryW(SyncHelper::WidePath(folder))) return;
  if (links.unignoreProgramChange) links.unignoreProgramChange(folder, folder, kIgnoreDelete);
}

// The rows of the items of from that are gone from it and whose change (a
// removal, a rename or move away) waits in the up queue: the queue follows
// the merge to the new folder, so these rows go there too. Left behind, the
// change finds no row at its new path: a file's is dropped, and the service
// keeps what the user removed here; a folder's rename goes up as a new folder
// beside the service's one. An item whose report is still on its way keeps
// its row where that report will look for it.
void MoveRowsOfQueuedChanges(const juce::String& from, const juce::String& to) {
  GlobalContext* context = GetGlobalContext();
  SyncFolderData folder;
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager ||
      !SyncFileDataManager::SelectSyncFolderData(from, folder) || folder.m_FolderID <= 0)
    return;
  const SyncEngineLinks& links = GetSyncEngineLinks();
  // Where the row at path goes; empty when it stays.
  auto follows = [&](const juce::String& path) {
    const juce::String target = Child(to, path);
    const bool onlyQueued = !Stands(path) && links.isPathPending && links.isPathPending(path) &&
                            !(links.isPathReported && links.isPathReported(path));
    if (!onlyQueued || Stands(target) || SyncFileDataManager::IsFileInDB(target) ||
        SyncFileDataManager::IsFolderInDB(target))
      return juce::String();
    return target;
  };
  std::vector<SyncFileData> files;
  context->m_pFileDBManager->SelectFilesByParentID(folder.m_FolderID, files);
  for (SyncFileData& row : files) {
    const juce::String target = follows(row.m_FilePath);
    if (target.isEmpty()) continue;
    row.m_FilePath = target;
    SaveSyncFileData(row);
  }
  std::vector<SyncFolderData> folders;
  context->m_pFolderDBManager->SelectFoldersByParentID(folder.m_FolderID, folders);
  for (SyncFolderData& row : folders) {
    const juce::String at = row.m_FolderPath, target = follows(at);
    if (target.isEmpty()) continue;
    WriteMessageLog(KeyPoint, "The rows of a folder whose change waits follow it from " + at + " to " + target);
    row.m_FolderPath = target;
    row.m_ParentPath = to;
    SaveSyncFolderData(row);
    SyncFileDataManager::ReplacePathPrefix(at + "/", target + "/");
  }
}

void MergeInto(const juce::String& from, const juce::String& to) {
  MoveRowsOfQueuedChanges(from, to);
  std::vector<juce::String> folders, files, links;
  LocalPathGuard::ListFolder(from, folders, files, &links);
  for (const juce::String& folder : folders) {
    const juce::String target = Child(to, folder);
    if (IsRealFolder(target) && !SyncFileDataManager::IsFolderInDB(target)) {
      // A new folder of the same name: the two are one, under this one's row.
      MergeInto(folder, target);
      SyncFolderData row;
      if (SyncFileDataManager::SelectSyncFolderData(folder, row)) {
        row.m_FolderPath = target;
        row.m_ParentPath = to;
        SaveSyncFolderData(row);
      }
      RemoveEmptyFolder(folder);
    } else if ((!Stands(target) || MoveAside(target)) && !MoveKnownItem(folder, target, true)) {
      WriteMessageLog(ErrorLog, "A folder stays where it was, path is " + folder);
    }
  }
  files.insert(files.end(), links.begin(), links.end());
  for (const juce::String& file : files) {
    const juce::String target = Child(to, file);
    if ((!Stands(target) || MoveAside(target)) && !MoveKnownItem(file, target, false))
      WriteMessageLog(ErrorLog, "A file stays where it was, path is " + file);
  }
}

}  // namespace

int SyncUpFolderBaseOperation::Error_SyncOperation(int result) {
  MarkCancelTokenPath(Task());
  return result;
}

int SyncUpFolderBaseOperation::Error_BeforeSyncOperation(int result) {
  UpSyncTask* task = Task();
  const int code = m_nServerCode.load();
  int handled = result;
  if (HandleCommonCode(code, result, task, handled)) return handled;
  switch (code) {
    case FILE_SYNCOP_ERROR_USER_DIRS_NUM_EXCEED: return ProcessUserDirsNumExceed(result, task);
    default: return result;
  }
}

int SyncUpFolderBaseOperation::ProcessFileVerNotFound(int result, UpSyncTask* task) {
  if (!task) return result;
  SyncFileDataManager::DeleteFileByPath(task->m_sPath);
  task->EditWhileRunning([task] { task->m_nOp = UP_OP_FOLDER_ADD; });
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

int SyncUpFolderBaseOperation::ProcessFileNotFound(int result, UpSyncTask* task) {
  if (!task) return result;
  SyncFileDataManager::DeleteFileByPath(task->m_nOp == UP_OP_FOLDER_RENAME ? task->m_sSrcPath : task->m_sPath);
  task->EditWhileRunning([task] { task->m_nOp = UP_OP_FOLDER_ADD; });
  return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
}

int SyncUpFolderBaseOperation::ProcessUserDirsNumExceed(int result, UpSyncTask* task) {
  return ReportAccountLimit(result, task, UP_WAIT_DIRS_NUM, SNT_FOLDER_COUNT_LIMIT, TIP_FOLDER_COUNT_LIMIT);
}

int SyncUpFolderBaseOperation::ProcessNameConflict(juce::String& newPath, const juce::String& localPath,
                                                   const juce::String& serverName, juce::int64 parentID) {
  // A folder above was renamed here after this change, and that rename is
  // still to go up: the rows and this task keep the old names until it does,
  // while the folder stands under the new ones. It takes the service's name
  // where it stands; its rows take it under the old names, and that rename
  // carries them along.
  const juce::String here = PlaceAfterParentsRenames(localPath);
  juce::String placed;
  if (!ConflictTargetPath(here, serverName, parentID, placed)) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  newPath = here == localPath ? placed : Child(Common::String_GetParentPath(localPath), placed);
  // A pull may have taken this folder for the service's other folder of the
  // name while the user's rename to it was still on its way here.
  SyncFolderData other;
  const bool otherHere = SyncFileDataManager::SelectSyncFolderData(localPath, other) && other.m_FolderID > 0 &&
                         other.m_FolderID != m_reply.dir.id;
  // Or the user removed that folder (or moved it away) before this folder
  // took its name, and the removal waits in the queue: the rows at the path
  // are that folder's, and they and the removal stay, so that the removal
  // goes up for that folder. Carried along, the removal would take this
  // folder off the service instead, and the other would stand there for good
  // with what it holds, which this device no longer has.
  const SyncEngineLinks links = GetSyncEngineLinks();
  const bool otherLeaving =
      otherHere && links.isFolderRemovalQueued && links.isFolderRemovalQueued(localPath, other.m_FolderID);
  AnnounceChange(here, placed);
  // The folder itself takes the service's name, so that what it holds stays
  // with it; a folder that is already gone leaves an empty one of that name.
  const bool done = juce::File(here).isDirectory() ? SyncHelper::MoveWithoutReplace(here, placed)
                                                   : juce::File(placed).createDirectory().wasOk();
  if (!done) {
    ForgetChange(here, placed);
    return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
  }
  if (!otherLeaving) SyncFileDataManager::ReplacePathPrefix(localPath + "/", newPath + "/");
  // Changes queued below the folder follow it: under the old name they would
  // find no folder, and a move into it would fail until it is dropped.
  if (links.repathUpTasks) {
    const juce::int64 kept = otherLeaving ? other.m_FolderID : 0;
    links.repathUpTasks(localPath, newPath, kept);
    if (here != localPath) links.repathUpTasks(here, placed, kept);
  }
  if (otherHere && !otherLeaving) RestoreOtherFolder(other, here, placed);
  if (UpSyncTask* task = Task()) {
    task->m_bRenamePending = 1;
    task->m_sNewName = newPath;
    task->m_nRemovalKeptID = otherLeaving ? other.m_FolderID : 0;
  }
  return SYNC_RESULT_SUCCESS;
}

void SyncUpFolderBaseOperation::RestoreOtherFolder(const SyncFolderData& other, const juce::String& path,
                                                   const juce::String& movedTo) {
  // The service's other folder keeps its name: it stands here again, and
  // what the pull brought into it goes back. Left out, this device never
  // held that folder again, as its rows and version were in step already.
  WriteLog(KeyPoint, "SyncUpFolderBaseOperation::RestoreOtherFolder",
           "The service's other folder of this name stands here again: " + path);
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(path, path, WATCHER_EVENT_ADDED);
  if (!juce::File(path).createDirectory().wasOk()) return;
  GlobalContext* context = GetGlobalContext();
  std::vector<SyncFileData> files;
  std::vector<SyncFolderData> folders;
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return;
  context->m_pFileDBManager->SelectFilesByParentID(other.m_FolderID, files);
  context->m_pFolderDBManager->SelectFoldersByParentID(other.m_FolderID, folders);
  // Where the item at is taken back to; empty when it stays.
  auto takeBack = [&](const juce::String& at) {
    if (!SyncHelper::IsUnderFolder(movedTo, at)) return juce::String();
    const juce::String back = path + at.substring(movedTo.length());
    AnnounceChange(at, back);
    if (SyncHelper::MoveWithoutReplace(at, back)) return back;
    ForgetChange(at, back);
    return juce::String();
  };
  for (SyncFileData& row : files) {
    const juce::String back = takeBack(row.m_FilePath);
    if (back.isEmpty()) continue;
    row.m_FilePath = back;
    SaveSyncFileData(row);
  }
  for (SyncFolderData& row : folders) {
    const juce::String at = row.m_FolderPath, back = takeBack(at);
    if (back.isEmpty()) continue;
    row.m_FolderPath = back;
    SaveSyncFolderData(row);
    SyncFileDataManager::ReplacePathPrefix(at + "/", back + "/");
  }
}

int SyncUpFolderBaseOperation::FinishFolder(const char* tag, const juce::String& opName, const juce::String& oldPath) {
  UpSyncTask* task = Task();
  juce::String path = task->m_sPath;
  SyncFolderData before;
  const bool synced = oldPath.isNotEmpty() && SyncFileDataManager::SelectSyncFolderData(oldPath, before);
  const juce::String localName = Common::String_GetFileName(path);
  const juce::String serverName = juce::String::fromUTF8(m_reply.dir.dirName.c_str());
  if (serverName != localName) {
    WriteLog(KeyPoint, tag, "Rename Conflict, older name: " + localName + " ,new Name: " + serverName);
    juce::String newPath;
    // Only a folder that now carries the service's name is reported in step.
    const int r = ProcessNameConflict(newPath, path, serverName, m_reply.dir.parentId);
    if (r != SYNC_RESULT_SUCCESS) return r;
    path = newPath;
  }
  SyncFolderData rec;
  SyncHelper::ServerDirToSyncFolderData(m_reply.dir, rec);
  rec.m_FolderPath = path;
  // Another device moved the folder into another folder before this change
  // went up, and the answer names its place there. The row keeps the local
  // folder and the version last synced, so that the pull's report of that
  // place (this very version) moves the folder there too.
  SyncFolderData here;
  if (synced && SyncFileDataManager::SelectSyncFolderData(Common::String_GetParentPath(path), here) &&
      here.m_FolderID > 0 && here.m_FolderID != rec.m_ParentID) {
    WriteLog(KeyPoint, tag, "The service holds the folder in another folder, the pull moves it: " + path);
    rec.m_ParentID = here.m_FolderID;
    rec.m_VersionValue = before.m_VersionValue;
  }
  // Rows are keyed by the folder's id: written over another local folder's
  // row, that folder would be left with none, for good.
  const juce::String other = SyncFileDataManager::GetFolderPathByID(rec.m_FolderID);
  bool listAgain = false;
  if (other.isNotEmpty() && other != path && other != oldPath) {
    // The folder of that row has just left its place here (the user renamed,
    // moved or removed it) and its report is still on its way. Taking the
    // row now would leave that report without its folder: a rename would go
    // up as a new folder beside this one, with copies of what it holds. The
    // report goes first; then the name is asked for again.
    if (!IsRealFolder(other) && ++task->m_nPullWaits <= kMaxLeftFolderWaits) {
      WriteLog(KeyPoint, tag, "The service's folder of this name left " + other + " here a moment ago, " + path +
                                  " waits for that change to go up");
      task->m_nWaitReason = UP_WAIT_FOR_PULL;
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    }
    if (IsRealFolder(other)) {
      TakeInSameFolder(other, path);
    } else {
      // What the folder held left with it: rows kept at its old place would
      // send every pulled item of the folder there, where no folder stands,
      // for good. Without them the pull brings those items into this folder.
      // A file whose own change is still to go up (its move with the folder,
      // a rename) keeps its row where that change looks for it: without it,
      // the change would send the file up as new beside the service's own.
      WriteLog(KeyPoint, tag, "The service's folder left " + other + " with what it held, its rows there go");
      const auto pending = GetSyncEngineLinks().isPathPending;
      SyncFileDataManager::DeleteFolderContents(
          rec.m_FolderID, [&](const SyncFileData& file) { return pending && pending(file.m_FilePath); });
      listAgain = true;
    }
  }
  SaveSyncFolderData(rec);
  if (oldPath.isNotEmpty()) SyncFileDataManager::ReplacePathPrefix(oldPath + "/", path + "/");
  // The pull has long reported what the service's folder holds, at versions
  // this device has in step: without its rows, nothing would ever bring those
  // items here, and the service would keep folders this device never holds.
  // The folder's whole listing, asked for again now that its row is here,
  // brings them into this folder; what kept its row is in step and stays.
  if (listAgain) {
    WriteLog(KeyPoint, tag, "What the service's folder holds is listed again for " + path);
    if (auto pull = GetSyncEngineLinks().pullFolderFromServer) pull("0|0", rec.m_FolderID);
  }
  LogSuccess(opName, path, rec.m_FolderID, rec.m_VersionValue);
  ReportPathDone(path, task->m_nOp, 0);
  RemoveFromTips(path);
  return SYNC_RESULT_SUCCESS;
}

void SyncUpFolderBaseOperation::TakeInSameFolder(const juce::String& otherPath, const juce::String& path) {
  // The folder may stand elsewhere than path: under a folder above renamed
  // here, that rename still to go up. What stands at the other place may be
  // that renamed folder (this one moved into a folder that then took its
  // name): not the service's folder but one holding this one.
  const juce::String here = PlaceAfterParentsRenames(path);
  if (!IsRealFolder(otherPath) || SyncHelper::IsUnderFolder(otherPath, path) ||
      SyncHelper::IsUnderFolder(path, otherPath) || SyncHelper::IsUnderFolder(otherPath, here))
    return;
  WriteMessageLog(KeyPoint, "The service's folder stands at " + otherPath + " too, its contents join " + path);
  MergeInto(otherPath, path);
  // Changes still queued below the old place find their items in the new one.
  if (auto repath = GetSyncEngineLinks().repathUpTasks) repath(otherPath, path, 0);
  RemoveEmptyFolder(otherPath);
}
