#include "client/sync/ops/down/DownOpSupport.h"

#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "client/core/LogWriter.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/sync/ops/ServiceRetry.h"
#include "client/sync/ops/SyncDownBaseOperation.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "common/PathText.h"
#include "win32/Clock.h"

namespace DownOps {

void Ignore(const juce::String& path, const juce::String& newPath, int type) {
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.ignoreProgramChange) links.ignoreProgramChange(path, newPath, type);
}

void Unignore(const juce::String& path, const juce::String& newPath, int type) {
  const SyncEngineLinks links = GetSyncEngineLinks();
  if (links.unignoreProgramChange) links.unignoreProgramChange(path, newPath, type);
}

juce::String WithSeparator(const juce::String& folder) {
  const juce::String separator = juce::File::getSeparatorString();
  return folder.endsWith(separator) ? folder : folder + separator;
}

juce::String ParentOf(const juce::String& path) { return Common::String_GetParentPath(path); }

bool FileHasMD5(const juce::String& path, const juce::String& md5) {
  if (path.isEmpty() || md5.isEmpty()) return false;
  return SyncHelper::GetFileMD5(path) == md5;
}

juce::String PlaceOnDisk(const juce::String& path) {
  if (path.isEmpty() || juce::File(path).exists()) return path;
  const auto follow = GetSyncEngineLinks().pathAfterLocalFolderRenames;
  return follow ? follow(path) : path;
}

bool WaitsForTheChangeThatTookIt(DownSyncTask* task, const juce::String& path) {
  if (!task || path.isEmpty() || juce::File(path).exists()) return false;
  // The highest item that left: the item itself, or the folder above it
  // that took it along.
  juce::File gone(path);
  for (juce::File up = gone.getParentDirectory(); up != gone && !up.exists(); up = up.getParentDirectory()) gone = up;
  const auto pending = GetSyncEngineLinks().isPathPending;
  if (task->m_nNameWaits > 0 && !(pending && pending(gone.getFullPathName()))) return false;
  SyncDownBaseOperation::WaitForQueuedChange(task, "the item has left ", gone.getFullPathName());
  return true;
}

bool SelectFileByID(juce::int64 id, SyncFileData& row) {
  GlobalContext* context = GetGlobalContext();
  return context && context->m_pFileDBManager && context->m_pFileDBManager->SelectFileByID(id, row) == 0 &&
         row.m_FileID != -1;
}

bool SelectFilesByParentID(juce::int64 id, std::vector<SyncFileData>& rows) {
  GlobalContext* context = GetGlobalContext();
  return context && context->m_pFileDBManager && context->m_pFileDBManager->SelectFilesByParentID(id, rows) == 0;
}

bool SelectFilesByPath(const juce::String& path, std::vector<SyncFileData>& rows) {
  GlobalContext* context = GetGlobalContext();
  return context && context->m_pFileDBManager && context->m_pFileDBManager->SelectFilesByPath(path, rows) == 0;
}

bool SelectFoldersByParentID(juce::int64 id, std::vector<SyncFolderData>& rows) {
  GlobalContext* context = GetGlobalContext();
  return context && context->m_pFolderDBManager &&
         context->m_pFolderDBManager->SelectFoldersByParentID(id, rows) == 0;
}

namespace {

// A full pull; true when it listed the tree and queued what differs. A
// failed one (the service or the network) leaves task waiting as for a
// service failure: it asks again when the wait is over, never dropped with
// the change it stands for.
bool PullWholeTree(DownSyncTask* task) {
  const auto pull = GetSyncEngineLinks().startImmediatePull;
  if (pull && pull()) return true;
  if (task) {
    const juce::uint64 delay = NextServiceRetryDelayMs(task->m_nServiceFailures);
    task->m_nRetryAfterMs = win32::CurrentClock().NowMs() + delay;
    task->m_nWaitState = DOWN_WAIT_SERVICE;
    WriteMessageLog(ErrorLog, "The full pull failed, it is asked again in " + juce::String(delay) + " ms");
  }
  return false;
}

// A change still to go up names the path the rows give an item, or the name
// the renames of folders above it, made here and still to go up, give it: a
// change made after such a rename names the item under the new name, while
// the rows keep the old one until the rename is up.
bool PendingUnderEitherName(const juce::String& path, const std::function<bool(const juce::String&)>& pending) {
  if (pending(path)) return true;
  const auto follow = GetSyncEngineLinks().pathAfterLocalFolderRenames;
  const juce::String after = follow ? follow(path) : path;
  return after != path && pending(after);
}

// A file of the folder, or of a folder in it, that a change still to go up
// names: moved out of it here (the start-up walk sends a folder moved while
// the program was not running as its files' moves into the new place), its
// row is what that move takes on the service.
bool HoldsPendingFile(juce::int64 folderID, const std::function<bool(const juce::String&)>& pending) {
  std::vector<juce::int64> folders{folderID};
  while (!folders.empty()) {
    const juce::int64 current = folders.back();
    folders.pop_back();
    std::vector<SyncFileData> files;
    SelectFilesByParentID(current, files);
    for (const SyncFileData& file : files)
      if (PendingUnderEitherName(file.m_FilePath, pending)) return true;
    std::vector<SyncFolderData> subs;
    SelectFoldersByParentID(current, subs);
    for (const SyncFolderData& sub : subs) folders.push_back(sub.m_FolderID);
  }
  return false;
}

bool WaitsForService(const DownSyncTask* task) {
  return task && task->m_nWaitState == DOWN_WAIT_SERVICE && win32::CurrentClock().NowMs() < task->m_nRetryAfterMs;
}

}  // namespace

int BringFolderFromService(DownSyncTask* task, juce::int64 folderID) {
  if (WaitsForService(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  SyncFolderData row;
  const bool stored = SyncFileDataManager::SelectSyncFolderDataByID(folderID, row);
  // The user removed, renamed or swapped the folder, or moved things out of
  // it, and the reports are on their way (the first wait gives the watcher
  // time to read them): they go up first. Its rows forgotten, they would name
  // nothing known, and the folder would come back whole, with what the user
  // moved out or deleted in it. So would a file the user moved out, its
  // move still to go up: sent as a new file, beside the one the pull brings.
  const auto pending = GetSyncEngineLinks().isPathPending;
  if (stored && task &&
      (task->m_nNameWaits == 0 ||
       (pending && (PendingUnderEitherName(row.m_FolderPath, pending) || HoldsPendingFile(folderID, pending))))) {
    SyncDownBaseOperation::WaitForQueuedChange(task, "the folder has left ", row.m_FolderPath);
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  WriteMessageLog(KeyPoint, "The folder's local source is gone, a full pull brings it, id is " + juce::String(folderID));
  if (stored) {
    SyncFileDataManager::DeleteFolderContents(folderID);
    SyncFileDataManager::DeleteFolderByID(folderID);
  }
  return PullWholeTree(task) ? SYNC_RESULT_CANCEL : SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
}

namespace {

// The changes whose folder a full pull was asked for, by item id and version.
struct AskedParents {
  std::mutex lock;
  std::set<std::pair<juce::int64, juce::String>> changes;
};
AskedParents g_askedParents;

}  // namespace

bool HasAskedParent(juce::int64 itemID, const juce::String& version) {
  std::lock_guard<std::mutex> hold(g_askedParents.lock);
  return g_askedParents.changes.count({itemID, version}) != 0;
}

void ForgetAskedParents() {
  std::lock_guard<std::mutex> hold(g_askedParents.lock);
  g_askedParents.changes.clear();
}

int BringParentFromService(DownSyncTask* task, juce::int64 parentID, juce::int64 itemID, const juce::String& version) {
  if (WaitsForService(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  std::mutex& lock = g_askedParents.lock;
  std::set<std::pair<juce::int64, juce::String>>& asked = g_askedParents.changes;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (asked.count({itemID, version})) return SYNC_RESULT_CANCEL;
  }
  WriteMessageLog(KeyPoint, "The folder of a change is not known here, a full pull brings it, id is " + juce::String(parentID));
  if (!PullWholeTree(task)) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  // Only a pull that listed the tree counts as asked: its tasks bring the
  // folder, or the folder cannot be made here.
  std::lock_guard<std::mutex> hold(lock);
  asked.emplace(itemID, version);
  return SYNC_RESULT_CANCEL;
}

}  // namespace DownOps
