#include "client/sync/ops/up/SyncUpBaseOperation.h"

#include <deque>
#include <map>
#include <set>

#include "client/sync/LocalPathGuard.h"

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/context/SyncCancelToken.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/ServiceRetry.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/records/FileRowsOnHold.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/ops/up/UpErrorCodes.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "common/PathText.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

namespace {
const char* const kConflictTag = "SyncBaseOperation::ProcessNameConflict";

// Removes here an item the service dropped; false (and announced no more)
// when it stays.
bool RemoveDropped(const juce::String& path, bool folder) {
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(path, path, kIgnoreDelete);
  if (folder ? RemoveDirectoryW(SyncHelper::WidePath(path)) : DeleteFileW(SyncHelper::WidePath(path))) return true;
  if (links.unignoreProgramChange) links.unignoreProgramChange(path, path, kIgnoreDelete);
  return false;
}

// The service dropped the folder with what it held: what is unchanged here
// since its last sync goes with it, as a pulled deletion of the folder takes
// it (another device deleted it, or moved it elsewhere first, and then it
// arrives there). Sent again, it would come back, or stand at both places.
// What changed here, or is new, stays to go up, and so does what a row
// places in another service folder (a pull brought it into a folder made
// again there under the same name).
void RemoveUnchangedContents(const juce::String& folder, juce::int64 folderID, const juce::String& except) {
  std::deque<std::pair<juce::String, juce::int64>> queue{{folder, folderID}};
  std::vector<juce::String> walked;
  while (!queue.empty()) {
    const auto [current, currentID] = queue.front();
    queue.pop_front();
    walked.push_back(current);
    std::vector<juce::String> subfolders, files;
    LocalPathGuard::ListFolder(current, subfolders, files);
    for (const juce::String& file : files) {
      SyncFileData row;
      if (file == except || !SyncFileDataManager::SelectSyncFileData(file, row) || row.m_ParentID != currentID ||
          row.m_Md5.isEmpty() || SyncHelper::GetFileMD5(file) != row.m_Md5)
        continue;
      if (RemoveDropped(file, false))
        WriteLog(KeyPoint, "SyncUpBaseOperation::RemoveUnchangedContents", "Unchanged, it went with its folder: " + file);
    }
    // A folder whose row places it in another service folder (a pull brought
    // it into a folder made again there under the same name) did not go
    // with this one: neither it nor what it holds is taken.
    for (const juce::String& sub : subfolders) {
      SyncFolderData row;
      if (SyncFileDataManager::SelectSyncFolderData(sub, row) && row.m_FolderID > 0 && row.m_ParentID == currentID)
        queue.push_back({sub, row.m_FolderID});
    }
  }
  // Deepest first: a synced folder left empty went too; one new here stays.
  for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
    SyncFolderData row;
    if (*it != folder && *it != except && SyncHelper::IsFolderEmpty(*it) &&
        SyncFileDataManager::SelectSyncFolderData(*it, row) && row.m_FolderID > 0)
      RemoveDropped(*it, true);
  }
}

// The file's row found by its id.
bool SelectFileRowByID(juce::int64 id, SyncFileData& row) {
  GlobalContext* context = GetGlobalContext();
  return context && context->m_pFileDBManager && context->m_pFileDBManager->SelectFileByID(id, row) == 0 &&
         row.m_FileID == id;
}

// The file rows of the folder with this id and of every folder below it.
void CollectFileRowsBelow(juce::int64 folderID, std::vector<SyncFileData>& rows) {
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return;
  std::vector<SyncFileData> files;
  context->m_pFileDBManager->SelectFilesByParentID(folderID, files);
  rows.insert(rows.end(), files.begin(), files.end());
  std::vector<SyncFolderData> folders;
  context->m_pFolderDBManager->SelectFoldersByParentID(folderID, folders);
  for (const SyncFolderData& sub : folders) CollectFileRowsBelow(sub.m_FolderID, rows);
}
}  // namespace

int SyncUpBaseOperation::ProcessUploadConflict(const juce::String& path) {
  SyncFileData row;
  juce::String version;
  juce::int64 folderID = 0;
  if (SyncFileDataManager::SelectSyncFileData(path, row)) {
    WriteMessageLog(KeyPoint, "Upload Conflict, Client Auto to Update from Server, Version is " + row.m_VersionValue);
    version = row.m_VersionValue;
    folderID = row.m_ParentID;
  } else {
    WriteMessageLog(KeyPoint, "Upload Conflict, Can not find Data From DB, Using Global Version");
    version = SyncRootFolder::GetInstance()->GetGlobalVersion();
    folderID = SyncRootFolder::GetInstance()->GetRootFolderID();
  }
  if (GetSyncLogic()) {
    if (auto pull = GetSyncEngineLinks().pullFolderFromServer) pull(version, folderID);
  }
  return SYNC_RESULT_SUCCESS;
}

int SyncUpBaseOperation::ProcessDirNotExist(int result, UpSyncTask* task) {
  if (!task) return result;
  task->m_nWaitReason = UP_WAIT_NO_PARENT_ID;
  task->m_nParentID = 0;
  const juce::String parent = Common::String_GetParentPath(task->m_sPath);
  SyncFolderData row;
  const bool known = SyncFileDataManager::SelectSyncFolderData(parent, row) && row.m_FolderID > 0;
  // The request named the folder the item's own row remembered; another
  // party replaced that folder since by one of the same name, and the
  // folder's row here names the new one: that one was not refused, and
  // neither it nor what it holds goes. The retry asks the folder's row.
  const juce::int64 named = RequestedParentID();
  if (known && named > 0 && named != row.m_FolderID) {
    WriteLog(KeyPoint, "SyncUpBaseOperation::ProcessDirNotExist",
             "The folder the item's row named is gone, the one here is asked next: " + task->m_sPath);
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  // The folder is made again by name before the task is tried again; what
  // it holds here was on the service inside it and is gone there with it:
  // what changed here goes up again, the rest follows the service.
  // Renamed or moved here since, that change still to go up, the folder
  // holds its items where it stands now, under the names its rows give them.
  // Listed at the old path, it would hold nothing: the rows would go, and a
  // file the service moved elsewhere would later go up as a second copy.
  const auto afterRenames = GetSyncEngineLinks().pathAfterLocalFolderRenames;
  const juce::String now = known && afterRenames ? afterRenames(parent) : parent;
  if (known && now != parent && !juce::File(parent).isDirectory() && juce::File(now).isDirectory()) {
    WriteLog(KeyPoint, "SyncUpBaseOperation::ProcessDirNotExist",
             "The folder the service lost was renamed here, what it holds goes up from where it stands: " + now);
    SendContentsAnew(row.m_FolderID, now, task->m_sPath, parent);
  } else if (known && row.m_FolderID != SyncRootFolder::GetInstance()->GetRootFolderID()) {
    RemoveUnchangedContents(parent, row.m_FolderID, task->m_sPath);
    SendContentsAnew(row.m_FolderID, parent, task->m_sPath);
  }
  else
    SyncFileDataManager::DeleteFolderByPath(parent);
  return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
}

void SyncUpBaseOperation::SendContentsAnew(juce::int64 folderID, const juce::String& folder,
                                           const juce::String& except, const juce::String& rowsFolder,
                                           bool withFolder) {
  static const char* kTag = "SyncUpBaseOperation::SendContentsAnew";
  WriteLog(KeyPoint, kTag, "The service no longer has the folder, what it holds goes up anew: " + folder);
  std::vector<juce::String> allFolders, allFiles;
  std::deque<juce::String> pending{folder};
  while (!pending.empty()) {
    std::vector<juce::String> subfolders, files;
    LocalPathGuard::ListFolder(pending.front(), subfolders, files);
    pending.pop_front();
    for (const juce::String& file : files)
      if (file != except && !SyncHelper::IsIgnoredFileName(Common::String_GetFileName(file))) allFiles.push_back(file);
    for (const juce::String& sub : subfolders) {
      if (sub != except) allFolders.push_back(sub);
      pending.push_back(sub);
    }
  }
  // Another device sends a folder's move as a new folder, its files moved
  // into it, and the old folder's deletion: the files are still on the
  // service, elsewhere. Sent again from here they would be second copies;
  // their rows stay instead, and the pull moves them to their new place.
  // The rows name the folder as it was before a rename here that the service
  // could not apply: they take the name it has now, as the rename would have
  // given them.
  const juce::String rows = rowsFolder.isEmpty() ? folder : rowsFolder;
  const auto here = [&](const juce::String& rowPath) { return folder + rowPath.substring(rows.length()); };
  std::map<juce::int64, SyncFileData> known;
  for (const juce::String& file : allFiles) {
    SyncFileData row;
    if (SyncFileDataManager::SelectSyncFileData(rows + file.substring(folder.length()), row) && row.m_FileID > 0) {
      row.m_FilePath = file;
      known[row.m_FileID] = row;
      continue;
    }
    // A row kept at the file's place now when a folder it was in was sent
    // anew before (its folder's row went then): it still names the file.
    SyncFolderData itsFolder;
    if (rows != folder && SyncFileDataManager::SelectSyncFileData(file, row) && row.m_FileID > 0 &&
        row.m_ParentID != SyncRootFolder::GetInstance()->GetRootFolderID() &&
        !SyncFileDataManager::SelectSyncFolderDataByID(row.m_ParentID, itsFolder))
      known[row.m_FileID] = row;
  }
  // A file renamed or moved within the folder here, with that change still
  // to go up, is found by its row's place: the change goes up for the item
  // the row names, wherever the service now keeps it.
  const SyncEngineLinks links = GetSyncEngineLinks();
  std::vector<SyncFileData> below;
  CollectFileRowsBelow(folderID, below);
  // A row kept the last time a folder below was sent anew has lost its
  // folder's row: only its path still places it here, and the rows below
  // the path go with this folder's.
  SyncFileDataManager::SelectFilesBelow(rows, below);
  for (SyncFileData& row : below) {
    if (row.m_FileID <= 0 || known.count(row.m_FileID) || !SyncHelper::IsUnderFolder(rows, row.m_FilePath)) continue;
    const juce::String path = here(row.m_FilePath);
    if (path == except || juce::File(path).exists() || !links.isPathPendingBesidesRunning ||
        !links.isPathPendingBesidesRunning(path))
      continue;
    row.m_FilePath = path;
    known[row.m_FileID] = row;
  }
  // The rows go before the service is asked: a pull in that time would take
  // the folder and the files at their paths for the ones the service lost,
  // and delete them here with the change that took those. A pulled change of
  // a file whose row may come back waits for the answer.
  std::vector<juce::int64> asked;
  for (const auto& entry : known) asked.push_back(entry.first);
  const FileRowsOnHold::Scope onHold(std::move(asked));
  SyncFileDataManager::DeleteFolderContents(folderID);
  SyncFileDataManager::DeleteFolderByID(folderID);
  std::set<juce::int64> live;
  if (!known.empty() && m_pRequestHeader)
    ServiceFolderNames::Get().ListLiveFiles(*m_pRequestHeader, SyncRootFolder::GetInstance()->GetRootFolderID(), live);
  std::set<juce::String> elsewhere;
  for (auto& [id, row] : known)
    if (live.count(id)) {
      WriteLog(KeyPoint, kTag, "The file is on the service elsewhere, it is not sent again: " + row.m_FilePath);
      // A row of the file written while the service was asked (its edit's
      // upload ended meanwhile) is newer than the one read before: written
      // over, the content that went up would look changed here again.
      SyncFileData since;
      if (!SelectFileRowByID(id, since)) SaveSyncFileData(row);
      elsewhere.insert(row.m_FilePath);
    }
  if (withFolder && links.queueLocalFolderAdd) links.queueLocalFolderAdd(folder);
  for (const juce::String& sub : allFolders)
    if (links.queueLocalFolderAdd) links.queueLocalFolderAdd(sub);
  for (const juce::String& file : allFiles) {
    if (elsewhere.count(file) || !links.queueLocalFileAdd) continue;
    // A change still to go up names it (a rename's target, say, or a move
    // into the folder while the program was not running): that change sends
    // it, for the item its row names or as a new one. Sent here as well, a
    // moved file would stand on the service twice: the move keeps its id.
    if (links.isPathPendingBesidesRunning && links.isPathPendingBesidesRunning(file)) continue;
    links.queueLocalFileAdd(file);
  }
}

int SyncUpBaseOperation::ProcessDirLayersExceed(int result, UpSyncTask* task) {
  if (!task) return result;
  task->m_nDepthFlag = 1;
  if (SyncPathList* tips = GetSyncTipList()) tips->AddUnique(task->m_sPath, TIP_FOLDER_DEPTH_LIMIT);
  return SYNC_RESULT_ERROR_REMOVE;
}

int SyncUpBaseOperation::ProcessFileNameTooLong(int result, UpSyncTask* task) {
  if (!task) return result;
  if (ISyncNotifyUI* sink = GetSyncNotifyUI())
    sink->NotifySyncEvent(
        SyncNotifyInfo{SNT_NAME_TOO_LONG, task->m_sPath, juce::File(task->m_sPath).isDirectory() ? "Folder" : "File"});
  if (SyncPathList* tips = GetSyncTipList()) tips->AddUnique(task->m_sPath, TIP_NAME_TOO_LONG);
  return SYNC_RESULT_ERROR_REMOVE;
}

int SyncUpBaseOperation::ReportAccountLimit(int result, UpSyncTask* task, int waitReason, int notifyType,
                                            int tipKind) {
  if (!task) return result;
  if (task->m_nWaitReason != waitReason) {
    if (ISyncNotifyUI* sink = GetSyncNotifyUI()) {
      sink->NotifySyncEvent(SyncNotifyInfo{notifyType, Common::String_GetFileName(task->m_sPath), juce::String()});
      sink->NotifyPathStatus(task->m_sPath, SYNC_PATH_FAILED);
    }
    if (SyncPathList* tips = GetSyncTipList()) tips->AddUnique(task->m_sPath, tipKind);
  }
  task->m_nWaitReason = waitReason;
  return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
}

bool SyncUpBaseOperation::IsFolderAboveLeaving(const juce::String& path) {
  const auto leaving = GetSyncEngineLinks().isLeavingPath;
  if (!leaving) return false;
  const juce::String root = SyncRootFolder::GetInstance()->GetRootPath();
  for (juce::String at = path, above; at.isNotEmpty() && at != root; at = above) {
    if (leaving(at)) return true;
    above = Common::String_GetParentPath(at);
    if (above == at) break;
  }
  return false;
}

juce::String SyncUpBaseOperation::PathBeforeQueuedFolderRenames(const juce::String& path) {
  const auto before = GetSyncEngineLinks().pathBeforeLocalFolderRenames;
  return before ? before(path) : path;
}

bool SyncUpBaseOperation::SelectFolderBeforeQueuedRenames(const juce::String& folder, PartlySyncFileData& ids) {
  const juce::String before = PathBeforeQueuedFolderRenames(folder);
  return before != folder && SyncFileDataManager::SelectFolderIDs(before, ids);
}

int SyncUpBaseOperation::WaitForService(UpSyncTask* task, int code) {
  const juce::uint64 delay = NextServiceRetryDelayMs(task->m_nServiceFailures);
  task->m_nRetryAfterMs = win32::CurrentClock().NowMs() + delay;
  task->m_nWaitReason = UP_WAIT_SERVICE;
  WriteLog(ErrorLog, "SyncUpBaseOperation::WaitForService",
           "Service error " + juce::String(code) + ", " + task->m_sPath + " tried again in " + juce::String(delay) + " ms");
  return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
}

bool SyncUpBaseOperation::ConflictTargetPath(const juce::String& localPath, const juce::String& serverName,
                                             juce::int64 parentID, juce::String& newPath) {
  newPath = juce::String();
  juce::String reason;
  if (!LocalPathGuard::IsValidName(serverName, &reason)) {
    WriteLog(ErrorLog, kConflictTag, "The server's name is no file name (" + reason + "), skipped: " + serverName);
    return false;
  }
  juce::String parent = Common::String_GetParentPath(localPath);
  if (!juce::File(parent).isDirectory()) parent = SyncFileDataManager::GetFolderPathByID(parentID);
  if (parent.isEmpty() || !juce::File(parent).isDirectory()) {
    WriteLog(ErrorLog, kConflictTag, "ParentPath is not exist: " + parent);
    return false;
  }
  if (!parent.endsWith("/")) parent += "/";
  newPath = parent + serverName;
  return LocalPathGuard::IsInsideRoot(newPath, kConflictTag);
}

void SyncUpBaseOperation::AnnounceChange(const juce::String& from, const juce::String& to) {
  if (auto add = GetSyncEngineLinks().ignoreProgramChange) add(from, to, kIgnoreRename);
}

void SyncUpBaseOperation::ForgetChange(const juce::String& from, const juce::String& to) {
  if (auto forget = GetSyncEngineLinks().unignoreProgramChange) forget(from, to, kIgnoreRename);
  WriteLog(ErrorLog, kConflictTag, "Rename conflicted Failed: OldPath is " + from + ", new path is " + to);
}

void SyncUpBaseOperation::MarkCancelTokenPath(UpSyncTask* task) {
  if (task && m_pCancelToken) m_pCancelToken->m_sText = task->m_sPath;
}

bool SyncUpBaseOperation::HandleCommonCode(int code, int result, UpSyncTask* task, int& handled) {
  if (task && IsTransientServiceFailure(code)) {
    handled = WaitForService(task, code);
    return true;
  }
  switch (code) {
    case FILE_SYNCOP_ERROR_DIR_NOT_EXIST: handled = ProcessDirNotExist(result, task); return true;
    case FILE_SYNCOP_ERROR_DIR_LAYERS_EXCEED: handled = ProcessDirLayersExceed(result, task); return true;
    case FILE_SYNCOP_ERROR_FILE_NAME_TOOLONG: handled = ProcessFileNameTooLong(result, task); return true;
    case FILE_SYNCOP_ERROR_FILE_VER_NOT_FOUND: handled = ProcessFileVerNotFound(result, task); return true;
    case FILE_SYNCOP_ERROR_FILE_NOT_FOUND: handled = ProcessFileNotFound(result, task); return true;
    default: return false;
  }
}
