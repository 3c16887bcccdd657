#include "client/sync/ops/up/SyncUpBaseOperation.h"

#include <deque>
#include <set>

#include "client/sync/LocalPathGuard.h"

#include "client/core/LogWriter.h"
#include "client/core/context/SyncCancelToken.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/ServiceRetry.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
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
  if (folder ? RemoveDirectoryW(path.toWideCharPointer()) : DeleteFileW(path.toWideCharPointer())) return true;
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
    for (const juce::String& sub : subfolders) {
      SyncFolderData row;
      queue.push_back({sub, SyncFileDataManager::SelectSyncFolderData(sub, row) ? row.m_FolderID : 0});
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
  const juce::int64 tried = task->m_nParentID;
  task->m_nWaitReason = UP_WAIT_NO_PARENT_ID;
  task->m_nParentID = 0;
  const juce::String parent = Common::String_GetParentPath(task->m_sPath);
  SyncFolderData row;
  const bool stored = SyncFileDataManager::SelectSyncFolderData(parent, row) && row.m_FolderID > 0;
  // The task was made for a folder that a pull has replaced here since (the
  // service dropped it, and another device made one of its name again): the
  // folder the row names now is live, and the task goes there on its retry.
  // Taken for the dropped one, the pulled folder's content was removed here
  // and its rows with it, and never came back.
  if (stored && tried > 0 && row.m_FolderID != tried) {
    WriteLog(KeyPoint, "SyncUpBaseOperation::ProcessDirNotExist",
             "The folder the task was made for was replaced here since, tried again in it: " + parent);
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  // The folder is made again by name before the task is tried again; what
  // it holds here was on the service inside it and is gone there with it:
  // what changed here goes up again, the rest follows the service.
  if (stored && row.m_FolderID != SyncRootFolder::GetInstance()->GetRootFolderID()) {
    RemoveUnchangedContents(parent, row.m_FolderID, task->m_sPath);
    SendContentsAnew(row.m_FolderID, parent, task->m_sPath);
  }
  else
    SyncFileDataManager::DeleteFolderByPath(parent);
  return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
}

void SyncUpBaseOperation::SendContentsAnew(juce::int64 folderID, const juce::String& folder,
                                           const juce::String& except) {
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
  std::vector<SyncFileData> known;
  for (const juce::String& file : allFiles) {
    SyncFileData row;
    if (SyncFileDataManager::SelectSyncFileData(file, row) && row.m_FileID > 0) known.push_back(row);
  }
  std::set<juce::int64> live;
  if (!known.empty() && m_pRequestHeader)
    ServiceFolderNames::Get().ListLiveFiles(*m_pRequestHeader, SyncRootFolder::GetInstance()->GetRootFolderID(), live);
  SyncFileDataManager::DeleteFolderContents(folderID);
  SyncFileDataManager::DeleteFolderByID(folderID);
  std::set<juce::String> elsewhere;
  for (SyncFileData& row : known)
    if (live.count(row.m_FileID)) {
      WriteLog(KeyPoint, kTag, "The file is on the service elsewhere, it is not sent again: " + row.m_FilePath);
      SaveSyncFileData(row);
      elsewhere.insert(row.m_FilePath);
    }
  const SyncEngineLinks links = GetSyncEngineLinks();
  for (const juce::String& sub : allFolders)
    if (links.queueLocalFolderAdd) links.queueLocalFolderAdd(sub);
  for (const juce::String& file : allFiles)
    if (!elsewhere.count(file) && links.queueLocalFileAdd) links.queueLocalFileAdd(file);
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
