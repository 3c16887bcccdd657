#include "client/sync/pull/ImmediateSyncFromServerOp.h"

#include "client/core/LogWriter.h"
#include "client/core/context/ThreadsPools.h"
#include "client/core/protocol/NetReachable.h"
#include "client/core/tasks/PullTasks.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/LocalNetErrorManager.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/pull/DownTaskQueueing.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "client/sync/tasks/PendingVersionList.h"
#include "client/sync/tasks/SyncDownTaskManager.h"
#include "common/PathText.h"
#include "win32/Windows.h"

namespace {

const char* const kTag = "ImmediateSyncFromServerOp::Execute_SyncOperation";

bool IsNamed(const std::string& name, juce::int64 id) {
  juce::String reason;
  if (LocalPathGuard::IsValidName(name, &reason)) return true;
  WriteLog(ErrorLog, kTag, "The server's item is skipped: its name is no file name (" + reason + "), id is " +
                               juce::String(id));
  return false;
}

// The newest version in the listing. The listing is one look at the tree, so
// every change after it has a newer version: pulling from this one later
// misses nothing.
juce::String NewestVersion(const DirContent& dir) {
  juce::String newest = juce::String(dir.versionValue);
  auto consider = [&](const std::string& version) {
    if (SyncHelper::CompareVersionValue(juce::String(version), newest) > 0) newest = juce::String(version);
  };
  for (const auto& file : dir.files)
    if (file) consider(file->versionValue);
  for (const auto& sub : dir.subdirs)
    if (sub) consider(NewestVersion(*sub).toStdString());
  return newest;
}

// Every folder id and every file id (with its content's digest) of a listing.
void ListItems(const DirContent& dir, std::set<juce::int64>& folders, std::map<juce::int64, juce::String>& files) {
  for (const auto& file : dir.files)
    if (file) files[file->id] = juce::String(file->doc.md5);
  for (const auto& sub : dir.subdirs) {
    if (!sub) continue;
    folders.insert(sub->id);
    ListItems(*sub, folders, files);
  }
}

// The newest version of any row below the root, or of the root's own stored
// version. The service gives every change a version newer than all it gave
// before, so a row newer than this one was written by a change made after
// this moment.
juce::String NewestKnownVersion(juce::int64 rootID, const juce::String& global) {
  juce::String newest = global;
  auto consider = [&](const juce::String& version) {
    if (version.isNotEmpty() && SyncHelper::CompareVersionValue(version, newest) > 0) newest = version;
  };
  std::set<juce::int64> seen{rootID};
  std::vector<juce::int64> pending{rootID};
  while (!pending.empty()) {
    const juce::int64 id = pending.back();
    pending.pop_back();
    std::vector<SyncFileData> files;
    std::vector<SyncFolderData> folders;
    DownOps::SelectFilesByParentID(id, files);
    DownOps::SelectFoldersByParentID(id, folders);
    for (const SyncFileData& file : files) consider(file.m_VersionValue);
    for (const SyncFolderData& folder : folders) {
      consider(folder.m_VersionValue);
      if (seen.insert(folder.m_FolderID).second) pending.push_back(folder.m_FolderID);
    }
  }
  return newest;
}

bool HasAnyRowBelow(juce::int64 rootID) {
  std::vector<SyncFileData> files;
  std::vector<SyncFolderData> folders;
  DownOps::SelectFilesByParentID(rootID, files);
  DownOps::SelectFoldersByParentID(rootID, folders);
  return !files.empty() || !folders.empty();
}

}  // namespace

int ImmediateSyncFromServerOp::Execute_SyncOperation() {
  if (m_bFullPull.load() == 0) return SYNC_RESULT_SUCCESS;
  m_bCompleted.store(1);
  m_bFullPull.store(0);
  const int result = Pull();
  m_bFullPull.store(1);
  return result;
}

int ImmediateSyncFromServerOp::Pull() {
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  const juce::int64 rootID = root->GetRootFolderID();
  const juce::String rootPath = root->GetRootPath();
  // An unmounted or vanished sync root is no reason to fetch (or delete) anything.
  if (rootID == 0 || rootPath.isEmpty() || !juce::File(rootPath).isDirectory()) {
    WriteLog(ErrorLog, kTag, "The sync root is missing, nothing pulled, path is " + rootPath);
    m_bCompleted.store(0);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  const juce::int64 mark = OwedFullPull::Begin();
  m_knownBefore = NewestKnownVersion(rootID, root->GetGlobalVersion());
  GetDirFilesRequest request;
  request.header = *m_pRequestHeader;
  request.id = rootID;
  request.owner = m_pRequestHeader->userId;
  request.recursive = true;
  request.getFiles = true;
  WriteMessageLog(KeyPoint, "ImmediateSyncFromServer Begin Post Request");
  std::unique_ptr<DirFilesReply> reply;
  const bool ok = DownOps::PostAndWait(GetDownThreadsPool(), new ImmediateSyncFromServerTask("ImmediateSyncFromServerTask", request),
                                       [&](ImmediateSyncFromServerTask& task) { reply = std::move(task.m_pReply); });
  WriteMessageLog(KeyPoint, "ImmediateSyncFromServer Post Request Get Return Result");
  if (!reply) {
    m_bCompleted.store(0);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  if (!ok) {
    WriteMessageLog(KeyPoint, "ImmediateSyncFromServer Error");
    m_bCompleted.store(0);
    LocalNetErrorManager* net = LocalNetErrorManager::GetInstance();
    if (CheckNetReachable()) {
      net->SetOnline(true);
      net->ResetLastReportTime();
      if (SyncStatusTracker* tracker = GetSyncStatusTracker()) {
        tracker->m_nNetState.store(0);
        tracker->PushTrayState();
      }
      WriteErrorCodeLog(kTag, juce::String(reply->code), "ImmediateSyncFromServer Error");
    } else {
      net->ResetLastReportTime();
      net->SetOnline(false);
      net->ProcessLocalNetError();
    }
    return SYNC_RESULT_ERROR_REMOVE;
  }
  if (reply->dir.id != rootID) {
    WriteLog(ErrorLog, kTag, "The listing is not of the sync root, id is " + juce::String(reply->dir.id));
    m_bCompleted.store(0);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  if (reply->dir.files.empty() && reply->dir.subdirs.empty() && HasAnyRowBelow(rootID)) {
    WriteLog(ErrorLog, kTag, "The server lists nothing below the sync root while the database does, nothing pulled");
    m_bCompleted.store(0);
    return SYNC_RESULT_ERROR_REMOVE;
  }
  WriteMessageLog(KeyPoint, "ImmediateSyncFromServer Begin Analysis");
  m_nVersionedTasks = 0;
  m_listedFolders.clear();
  m_listedFiles.clear();
  ListItems(reply->dir, m_listedFolders, m_listedFiles);
  m_pSharedListedFolders = std::make_shared<const std::set<juce::int64>>(m_listedFolders);
  {
    PullQueue::ListingHold hold(m_pDownManager);
    AnalyseDir(reply->dir, true);
    if (!ShouldEnd()) hold.Complete();
  }
  WriteMessageLog(KeyPoint, "ImmediateSyncFromServer End Analysis");
  if (!ShouldEnd()) OwedFullPull::Listed(mark);
  // Nothing to apply (an empty service folder, or both sides in step): no
  // task will move the stored version, so the listing's newest one is stored
  // now, or every start would pull everything again.
  const juce::String newest = NewestVersion(reply->dir);
  if (m_pDownManager && !ShouldEnd())
    m_pDownManager->DropTasksOfUnlisted(
        [&](bool isFile, juce::int64 id) {
          return isFile ? m_listedFiles.count(id) != 0 : id == rootID || m_listedFolders.count(id) != 0;
        },
        newest);
  if (m_nVersionedTasks == 0 && !ShouldEnd() && SyncHelper::CompareVersionValue(newest, root->GetGlobalVersion()) > 0) {
    juce::int64 number = 0;
    if (PendingVersionList::ParseVersionNumber(newest, number)) {
      WriteMessageLog(KeyPoint, "Save to DB Last GlobalVersion is " + newest);
      root->SetRootFolder(root->GetRootPath(), newest, root->GetFolderData());
    }
  }
  return SYNC_RESULT_SUCCESS;
}

void ImmediateSyncFromServerOp::AnalyseDir(const DirContent& dir, bool isRoot) {
  if (ShouldEnd()) return;
  SyncFolderData server;
  SyncHelper::ServerDirToSyncFolderData(dir, server);
  // The sync root keeps its local name and row: only its content is compared.
  if (!isRoot) {
    SyncFolderData row;
    if (!SyncFileDataManager::SelectSyncFolderDataByID(dir.id, row) || !juce::File(row.m_FolderPath).exists()) {
      DownSyncTask* task = PullQueue::MakeFolderTask(server);
      task->m_nOp = DOWN_OP_FOLDER_ADD;
      QueueTask(task, "Add Folder");
    } else if (server.m_ParentID != 0 && row.m_ParentID != server.m_ParentID) {
      // Moved into another folder on the service (that one made or moved
      // before it, as listed): it moves here with what it holds.
      DownSyncTask* task = PullQueue::MakeFolderTask(server);
      task->m_nOp = DOWN_OP_FOLDER_MOVE;
      task->m_nServerID = server.m_FolderID;
      task->m_nParentID = row.m_ParentID;
      QueueTask(task, "Move Folder");
    } else if (Common::String_GetFileName(row.m_FolderPath) != server.m_FolderName) {
      DownSyncTask* task = PullQueue::MakeFolderTask(server);
      task->m_nOp = DOWN_OP_FOLDER_RENAME;
      QueueTask(task, "Rename Folder");
    }
  }
  AnalyseFiles(dir);
  if (ShouldEnd() || dir.id == -1) return;

  std::vector<SyncFolderData> rows;
  DownOps::SelectFoldersByParentID(dir.id, rows);
  for (const auto& sub : dir.subdirs) {
    if (ShouldEnd()) return;
    if (!sub) continue;
    // A folder whose name is no file name is skipped with all it holds; its
    // local copy, if any, stays.
    if (IsNamed(sub->dirName, sub->id)) AnalyseDir(*sub, false);
    auto row = std::find_if(rows.begin(), rows.end(), [&](const SyncFolderData& r) { return r.m_FolderID == sub->id; });
    if (row != rows.end()) rows.erase(row);
  }
  for (SyncFolderData& row : rows) {
    if (m_listedFolders.count(row.m_FolderID)) continue;  // moved elsewhere, see above
    // The service holds no version of an item it no longer has: the deletion
    // carries none, and so can never be taken for the root's version.
    row.m_VersionValue = juce::String();
    DownSyncTask* task = PullQueue::MakeFolderTask(row);
    task->m_nOp = DOWN_OP_FOLDER_DELETE;
    task->m_bTracksVersion = false;
    QueueTask(task, "Delete Folder");
  }
}

void ImmediateSyncFromServerOp::AnalyseFiles(const DirContent& dir) {
  std::vector<SyncFileData> rows;
  DownOps::SelectFilesByParentID(dir.id, rows);
  const juce::String folderPath = SyncFileDataManager::GetFolderPathByID(dir.id);
  for (const auto& file : dir.files) {
    if (ShouldEnd()) return;
    if (!file) continue;
    SyncFileData server;
    SyncHelper::ServerFileToSyncFileData(*file, server);
    auto row = std::find_if(rows.begin(), rows.end(), [&](const SyncFileData& r) { return r.m_FileID == file->id; });
    if (!IsNamed(file->fileName, file->id)) {
      if (row != rows.end()) rows.erase(row);
      continue;
    }
    int op = DOWN_OP_FILE_ADD;
    juce::String opText = "Add File";
    if (row != rows.end()) {
      const SyncFileData matched = *row;
      rows.erase(row);
      if (juce::File(matched.m_FilePath).exists()) {
        const bool sameName = Common::String_GetFileName(matched.m_FilePath) == server.m_FileName;
        const bool sameMD5 = matched.m_Md5 == server.m_Md5;
        // A row whose place is in another folder than its folder's (left so
        // by an earlier fault) is never put right by a change: the file moves
        // to its folder.
        const bool inItsFolder = folderPath.isEmpty() || DownOps::WithSeparator(DownOps::ParentOf(matched.m_FilePath)) ==
                                                              DownOps::WithSeparator(folderPath);
        if (sameName && sameMD5 && inItsFolder) continue;
        if (sameMD5 && !inItsFolder) {
          op = DOWN_OP_FILE_MOVE;
          opText = "Move File";
        } else if (!sameName && sameMD5) {
          op = DOWN_OP_FILE_RENAME;
          opText = "Rename File";
        } else if (!sameName) {
          // Renamed and changed on the server: the old local copy goes only
          // when the user did not change it since the last sync.
          DeleteLocalIfUnchanged(matched.m_FilePath, matched.m_Md5,
                                 "bSameName = false, bSameMD5 = false,Delete File failed, path is ");
        }
      }
    }
    // Known here in another folder, with this content: another device moved
    // it. Moved here too (or left where this computer's own move of it puts
    // it), never fetched a second time.
    SyncFileData elsewhere;
    if (op == DOWN_OP_FILE_ADD && MovedFromAnotherFolder(*file, elsewhere)) {
      op = DOWN_OP_FILE_MOVE;
      opText = "Move File";
    }
    DownSyncTask* task = PullQueue::MakeFileTask(server);
    task->m_nOp = op;
    QueueTask(task, opText);
  }
  // Files the server no longer has in this folder.
  for (const SyncFileData& row : rows) {
    if (ShouldEnd()) return;
    // Listed in another folder: its move there is that folder's task.
    if (auto listed = m_listedFiles.find(row.m_FileID); listed != m_listedFiles.end() && listed->second == row.m_Md5)
      continue;
    // The row came from a change made after the service was asked (an
    // upload of this computer that ended meanwhile): the listing may be older
    // than the file and cannot tell that it is gone.
    if (row.m_VersionValue.isNotEmpty() && SyncHelper::CompareVersionValue(row.m_VersionValue, m_knownBefore) > 0)
      continue;
    // The row goes now: a file under a folder renamed here, whose rename is
    // still to go up, goes from the folder's new name, or nothing would
    // remove it there any more.
    DeleteLocalIfUnchanged(DownOps::PlaceOnDisk(row.m_FilePath), row.m_Md5,
                           "sFileMD5 ==dbFileIt->m_sMD5, Delete File failed, path is ");
    SyncFileDataManager::DeleteFileByID(row.m_FileID);
    // Gone from the whole service: a change of it listed before, still
    // queued, would make it again here with no row to stop it.
    if (!m_listedFiles.count(row.m_FileID) && m_pDownManager) m_pDownManager->DropTasksOfGone(true, row.m_FileID);
  }
}

bool ImmediateSyncFromServerOp::MovedFromAnotherFolder(const ServerFileInfo& file, SyncFileData& row) {
  return DownOps::SelectFileByID(file.id, row) && row.m_ParentID != file.parentId &&
         row.m_Md5 == juce::String(file.doc.md5);
}

void ImmediateSyncFromServerOp::QueueTask(DownSyncTask* task, const juce::String& opText) {
  if (task->m_bTracksVersion) ++m_nVersionedTasks;
  task->m_bFromWholeListing = true;
  if (!task->m_bIsFile && task->m_nOp == DOWN_OP_FOLDER_ADD) task->m_pListedFolders = m_pSharedListedFolders;
  PullQueue::Queue(m_pDownManager, task, opText);
}

void ImmediateSyncFromServerOp::DeleteLocalIfUnchanged(const juce::String& path, const juce::String& md5,
                                                       const char* failText) {
  if (!LocalPathGuard::IsInsideRoot(path, kTag) || !DownOps::FileHasMD5(path, md5)) return;
  DownOps::Ignore(path, path, DownOps::IGNORE_DELETE);
  if (DeleteFileW(SyncHelper::WidePath(path))) return;
  DownOps::Unignore(path, path, DownOps::IGNORE_DELETE);
  WriteMessageLog(ErrorLog, failText + path);
}
