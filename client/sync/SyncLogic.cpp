#include "client/sync/SyncLogic.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <set>

#include "base/MyThreadsPool.h"
#include "client/core/LogWriter.h"
#include "client/core/account/AccountData.h"
#include "client/core/account/ProductInfo.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/context/ThreadsPools.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/core/login/LogoutTask.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/RenamedFolderMatch.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/dispatch/SyncTaskDispatcher.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"
#include "client/sync/filter/ServerUpdateMessageFilter.h"
#include "client/sync/filter/UpTaskManagerQueue.h"
#include "client/sync/ops/LocalNetErrorManager.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/pull/ImmediateSyncFromServerOp.h"
#include "client/sync/pumps/DownTaskPumps.h"
#include "client/sync/pumps/UpTaskPumps.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/MovedFolderRegistry.h"
#include "client/sync/status/CStatusCache.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/SyncDownTaskManager.h"
#include "client/sync/tasks/SyncUpTaskManager.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "client/sync/watcher/PathFilter.h"
#include "client/sync/watcher/WatchedRootPublisher.h"
#include "common/PathText.h"
#include "common/StringConvert.h"

namespace {

constexpr int kFileAdded = 1, kFileDeleted = 2, kFileChanged = 3, kFileRenamed = 4, kFileMoved = 5;
// File downloads that run at once. Each spends most of its time waiting: for
// the service's answers (its requests take the request pools' threads only
// while they are exchanged) and for its file to reach the disk (on a thread
// of the down manager's own), so more of them than the pools have threads
// keep both the pools and the disk busy.
constexpr size_t kDownloadsInFlight = 8;
// Uploads that run at once, for the same reason: a file's four calls wait on
// the service's round trips, which several files in flight hide.
constexpr size_t kUploadsInFlight = 4;

// The watcher announces the root it watches through the status cache, so
// that the shell shows overlays below it.
class StatusCacheRootPublisher final : public IWatchedRootPublisher {
 public:
  void PublishRoot(const CString& root) override {
    CStatusCache::GetInstance()->PublishRoot(Common::CString_to_String(root));
  }
  void ReleaseRoot() override { CStatusCache::GetInstance()->ReleaseRoot(); }
};

StatusCacheRootPublisher g_rootPublisher;

void SetPathStatus(const juce::String& path, int status) {
  if (auto set = GetSyncEngineLinks().setPathStatus) set(path, status);
}

// A file that takes part in sync (the shell's own desktop.ini and the like
// do not).
bool HasSyncedFile(const std::vector<juce::String>& files) {
  CPathFilter* filter = CPathFilter::GetInstance();
  for (const auto& file : files) {
    const CString name = Common::String_To_CString(Common::String_GetFileName(file));
    if (!filter || (filter->IsIncluded(name) && !filter->IsExcluded(name))) return true;
  }
  return false;
}

void SetTrackerState(SyncStatusTracker* tracker, std::atomic<int>& word, int value) {
  word.store(value);
  tracker->PushTrayState();
}

// How many names two paths share at their ends: a file of a folder moved
// away keeps the names of its folders below the move.
size_t SharedTail(juce::String a, juce::String b) {
  size_t shared = 0;
  while (a != b && Common::String_GetFileName(a).isNotEmpty() &&
         Common::String_GetFileName(a) == Common::String_GetFileName(b)) {
    ++shared;
    const juce::String upA = Common::String_GetParentPath(a), upB = Common::String_GetParentPath(b);
    if (upA == a || upB == b) break;
    a = upA;
    b = upB;
  }
  return shared;
}

// The files a gone folder's rows hold, at any depth, at their last place on
// disk.
template <typename OnDisk>
void CollectFilesOfGoneFolder(const SyncFolderData& gone, const OnDisk& onDisk,
                              std::vector<SyncLogic::WalkLeftovers::File>& into) {
  GlobalContext* context = GetGlobalContext();
  if (!context || !context->m_pFileDBManager || !context->m_pFolderDBManager) return;
  std::deque<juce::int64> folders{gone.m_FolderID};
  std::set<juce::int64> seen{gone.m_FolderID};  // rows that loop are read once
  while (!folders.empty()) {
    const juce::int64 id = folders.front();
    folders.pop_front();
    std::vector<SyncFileData> files;
    if (context->m_pFileDBManager->SelectFilesByParentID(id, files) == 0)
      for (const SyncFileData& file : files) into.push_back({onDisk(file.m_FilePath), file.m_Md5});
    std::vector<SyncFolderData> subfolders;
    if (context->m_pFolderDBManager->SelectFoldersByParentID(id, subfolders) == 0)
      for (const SyncFolderData& sub : subfolders)
        if (seen.insert(sub.m_FolderID).second) folders.push_back(sub.m_FolderID);
  }
}

}  // namespace

SyncLogic::SyncLogic() : m_pStatusTracker(std::make_unique<SyncStatusTracker>()) {
  // The status cache serves the shell and answers the engine's path states
  // from the engine's start on.
  CStatusCache::GetInstance();
  DownOps::ForgetAskedParents();
}

SyncLogic::~SyncLogic() {
  EndThreads();
  m_pFileSystemWatcher.reset();
  m_pFileWatchMessageFilter.reset();
  m_pUpTaskQueue.reset();
  m_pServerUpdateMessageFilter.reset();
  m_pUpNoDepandTaskPump.reset();
  m_pUpFileAndDepandTaskPump.reset();
  m_pUpWaitAndDepandTaskPump.reset();
  m_pDownNormalTaskPump.reset();
  m_pDownWaitAndRetryTaskPump.reset();
  m_workflowTask.m_pTaskManagers.reset();
  m_pUpTaskManager.reset();
  m_pDownTaskManager.reset();
  m_pStatusTracker.reset();
  m_pTaskDispatcher.reset();
  m_pIgnoreList.reset();
  std::lock_guard guard(m_currentPullLock);
  m_pStartupPull.reset();
}

void SyncLogic::EndThreads() {
  m_pNotifyUI.store(nullptr);
  m_workflowTask.signalThreadShouldExit();
  if (m_pFileSystemWatcher) m_pFileSystemWatcher->Stop();
  SaveRecentFiles();
  SignalStopAll();
  // The pumps end their turn once their operation sees the stop flag. They are
  // joined without limit: a pump freed while it runs would use freed queues.
  for (SyncTaskPump* pump : Pumps())
    if (pump) pump->Stop(-1);
  // Likewise the workflow: it stops between its steps and its pulls were told
  // to stop.
  m_workflowTask.stopThread(-1);

  // Nothing of the engine is to be reached through the links any more; the
  // status cache's own entries stay, as it outlives the engine.
  SyncEngineLinks inert;
  inert.queueServerFileAdd = [](const SyncFileData&) {};
  inert.queueLocalFolderAdd = [](const juce::String&) {};
  inert.queueLocalFileAdd = [](const juce::String&) {};
  inert.repathUpTasks = [](const juce::String&, const juce::String&, juce::int64) {};
  inert.isFolderRemovalQueued = [](const juce::String&, juce::int64) { return false; };
  inert.ignoreProgramChange = [](const juce::String&, const juce::String&, int) {};
  inert.unignoreProgramChange = [](const juce::String&, const juce::String&, int) { return false; };
  inert.placeAfterOwnMove = [](const juce::String& path) { return path; };
  inert.pullFolderFromServer = [](const juce::String&, juce::int64) {};
  inert.startImmediatePull = [] { return false; };
  inert.dropDownTasksOfDeleted = [](bool, juce::int64, const juce::String&) {};
  inert.isEngineIdle = [] { return false; };
  inert.isPathPendingBesidesRunning = [](const juce::String&) { return true; };
  inert.isLeavingPath = [](const juce::String&) { return false; };
  inert.isPathReported = [](const juce::String&) { return false; };
  inert.isPathPending = [](const juce::String&) { return false; };
  inert.pathAfterLocalFolderRenames = [](const juce::String& path) { return path; };
  inert.pathBeforeLocalFolderRenames = [](const juce::String& path) { return path; };
  inert.isLocalFolderRenameTarget = [](const juce::String&) { return false; };
  inert.localFolderRenameTargetFrom = [](const juce::String&) { return juce::String(); };
  inert.isFileLeavingAfter = [](const juce::String&, juce::int64) { return false; };
  inert.isFileArriving = [](const juce::String&) { return false; };
  inert.fileAddWithContent = [](const juce::String&) { return juce::String(); };
  inert.queuedFileRecords = [] { return std::vector<SyncFileData>(); };
  inert.queuedFolderRelocations = [] { return std::vector<SyncFolderData>(); };
  inert.isFolderRelocationQueued = [](juce::int64) { return false; };
  inert.isFolderRelocationRunning = [](juce::int64) { return false; };
  inert.isPullWaitingForChangeAt = [](const juce::String&) { return false; };
  InstallSyncEngineLinks(inert);
  if (m_pTaskDispatcher) m_pTaskDispatcher->SetControllerHooks(SyncControllerHooks{});
  // The filters' threads (the link poll with its callbacks among them).
  if (m_pServerUpdateMessageFilter) m_pServerUpdateMessageFilter->EndThreads();
  if (m_pFileWatchMessageFilter) m_pFileWatchMessageFilter->waitForThreadToExit(-1);
}

void SyncLogic::CreateSyncWorkers() {
  if (!m_pFileSystemWatcher) {
    m_pFileSystemWatcher = std::make_unique<CFileSystemWatcher>();
    m_pFileSystemWatcher->SetRootPublisher(&g_rootPublisher);
  }
  if (!m_pTaskDispatcher) m_pTaskDispatcher = std::make_unique<SyncTaskDispatcher>();
  GetProgramChangeIgnoreList();
  if (!m_pUpTaskManager) {
    m_pUpTaskManager = std::make_unique<SyncUpTaskManager>(m_pTaskDispatcher.get());
    m_pUpTaskManager->SetUploadsInFlight(kUploadsInFlight);
  }
  if (!m_pDownTaskManager) {
    m_pDownTaskManager = std::make_unique<SyncDownTaskManager>(m_pTaskDispatcher.get());
    m_pDownTaskManager->SetDownloadsInFlight(kDownloadsInFlight);
  }

  // Each pump is made paused and started at once, named after its class.
  auto make = [](auto& pump, const char* name, auto* manager) {
    if (pump) return;
    pump = std::make_unique<typename std::remove_reference_t<decltype(pump)>::element_type>(name, manager);
    pump->m_bPaused.store(true);
    pump->startThread();
  };
  SyncUpTaskManager* up = m_pUpTaskManager.get();
  SyncDownTaskManager* down = m_pDownTaskManager.get();
  make(m_pUpNoDepandTaskPump, "UpNoDepandTaskPump", up);
  make(m_pUpFileAndDepandTaskPump, "UpFileAndDepandTaskPump", up);
  make(m_pUpWaitAndDepandTaskPump, "UpWaitAndDepandTaskPump", up);
  make(m_pDownNormalTaskPump, "DownNormalTaskPump", down);
  make(m_pDownWaitAndRetryTaskPump, "DownWaitAndRetryTaskPump", down);
  if (!m_pServerUpdateMessageFilter) {
    m_pServerUpdateMessageFilter = std::make_unique<ServerUpdateMessageFilter>("ServerUpdateMessageFilter", down);
    // News of the service waits for the start-up workflow: a sign-in in the
    // wizard starts the link while the sync root is still being chosen and bound.
    m_pServerUpdateMessageFilter->SetHold(true);
  }
  if (!m_pFileWatchMessageFilter) {
    m_pUpTaskQueue = std::make_unique<UpTaskManagerQueue>(up);
    m_pFileWatchMessageFilter = std::make_unique<FileWatchMessageFilter>("FileWatchMessageFilter",
                                                                         m_pUpTaskQueue.get(), m_pIgnoreList.get());
    m_pFileWatchMessageFilter->SetHold(true);
    m_pFileWatchMessageFilter->SetRescan([this] {
      WriteLog(KeyPoint, "SyncLogic::ScanLocalTree", "The watch lost changes: the root is walked as at start-up");
      ScanLocalTree();
    });
    m_pFileWatchMessageFilter->SetReportHeld([this](const juce::String& path) {
      return m_pFileSystemWatcher && m_pFileSystemWatcher->HasPendingChange(Common::String_To_CString(path));
    });
    m_pFileWatchMessageFilter->SetNamingReportHeld([this](const juce::String& path) {
      return m_pFileSystemWatcher &&
             m_pFileSystemWatcher->HasPendingChange(Common::String_To_CString(path), PendingScope::kNamed);
    });
  }
  InstallLinks();
}

void SyncLogic::InstallLinks() {
  SyncControllerHooks hooks;
  hooks.isPathQueued = [this](const juce::String& path) { return IsPathQueued(path); };
  hooks.hasDownTasks = [this] { return HasDownTasks(); };
  hooks.updateFromServerWhenUpIdle = [this] { UpdateFromServerWhenUpIdle(); };
  hooks.hasQueuedServerVersions = [this] {
    return m_pServerUpdateMessageFilter && m_pServerUpdateMessageFilter->HasQueuedVersions();
  };
  m_pTaskDispatcher->SetControllerHooks(hooks);

  SyncEngineLinks links;
  links.queueServerFileAdd = [this](const SyncFileData& row) {
    if (m_pDownTaskManager) m_pDownTaskManager->QueueServerFileAdd(row, row.m_FileID, row.m_ParentID);
  };
  links.queueLocalFolderAdd = [this](const juce::String& path) {
    if (m_pUpTaskManager) m_pUpTaskManager->QueueLocalFolderAdd(path);
  };
  links.queueLocalFileAdd = [this](const juce::String& path) {
    if (m_pUpTaskManager) m_pUpTaskManager->QueueLocalFileAdd(path);
  };
  links.repathUpTasks = [this](const juce::String& oldFolder, const juce::String& newFolder,
                                juce::int64 keptFolderID) {
    if (m_pUpTaskManager) m_pUpTaskManager->RepathUnder(oldFolder, newFolder, keptFolderID);
  };
  links.isFolderRemovalQueued = [this](const juce::String& path, juce::int64 folderID) {
    return m_pUpTaskManager && m_pUpTaskManager->IsFolderRemovalQueued(path, folderID);
  };
  links.pullFolderFromServer = [this](const juce::String& version, juce::int64 folderId) {
    PullFolderFromServer(version, folderId);
  };
  links.startImmediatePull = [this] { return StartImmediatePull() == SYNC_RESULT_SUCCESS; };
  links.dropDownTasksOfDeleted = [this](bool isFile, juce::int64 id, const juce::String& version) {
    if (m_pDownTaskManager) m_pDownTaskManager->DropTasksOfDeleted(isFile, id, version);
  };
  links.isEngineIdle = [this] { return IsIdle(); };
  links.isLeavingPath = [this](const juce::String& path) {
    return (m_pFileWatchMessageFilter && m_pFileWatchMessageFilter->IsPathLeaving(path)) ||
           (m_pFileSystemWatcher &&
            m_pFileSystemWatcher->HasPendingChange(Common::String_To_CString(path), PendingScope::kDepartures));
  };
  links.isPathReported = [this](const juce::String& path) { return IsPathReportPending(path); };
  links.isPathPending = [this](const juce::String& path) {
    return IsPathReportPending(path) || (m_pUpTaskManager && m_pUpTaskManager->IsPathNamedByAnyTask(path));
  };
  links.isPathPendingBesidesRunning = [this](const juce::String& path) {
    return IsPathReportPending(path) || (m_pUpTaskManager && m_pUpTaskManager->IsPathNamedByWaitingTask(path));
  };
  links.pathAfterLocalFolderRenames = [this](const juce::String& path) {
    return m_pUpTaskManager ? m_pUpTaskManager->PathAfterFolderRenames(path) : path;
  };
  links.pathBeforeLocalFolderRenames = [this](const juce::String& path) {
    return m_pUpTaskManager ? m_pUpTaskManager->PathBeforeFolderRenames(path) : path;
  };
  links.isLocalFolderRenameTarget = [this](const juce::String& path) {
    return m_pUpTaskManager && m_pUpTaskManager->IsFolderRenameTarget(path);
  };
  links.localFolderRenameTargetFrom = [this](const juce::String& path) {
    return m_pUpTaskManager ? m_pUpTaskManager->FolderRenameTargetFrom(path) : juce::String();
  };
  links.isFileLeavingAfter = [this](const juce::String& path, juce::int64 sequence) {
    return m_pUpTaskManager && m_pUpTaskManager->IsFileLeavingAfter(path, sequence);
  };
  links.isFileArriving = [this](const juce::String& path) {
    return (m_pFileWatchMessageFilter && m_pFileWatchMessageFilter->IsPathArriving(path)) ||
           (m_pUpTaskManager && m_pUpTaskManager->IsFileArriving(path));
  };
  links.fileAddWithContent = [this](const juce::String& md5) {
    return m_pUpTaskManager ? m_pUpTaskManager->FileAddWithContent(md5) : juce::String();
  };
  links.queuedFileRecords = [this] {
    return m_pDownTaskManager ? m_pDownTaskManager->QueuedFileRecords() : std::vector<SyncFileData>();
  };
  links.queuedFolderRelocations = [this] {
    return m_pDownTaskManager ? m_pDownTaskManager->QueuedFolderRelocations() : std::vector<SyncFolderData>();
  };
  links.isFolderRelocationQueued = [this](juce::int64 folderID) {
    return m_pDownTaskManager && m_pDownTaskManager->QueuesFolderRelocation(folderID);
  };
  links.isFolderRelocationRunning = [this](juce::int64 folderID) {
    return m_pDownTaskManager && m_pDownTaskManager->RunsFolderRelocation(folderID);
  };
  links.isPullWaitingForChangeAt = [this](const juce::String& path) {
    return m_pDownTaskManager && m_pDownTaskManager->WaitsForChangeAtOrBelow(path);
  };
  InstallSyncEngineLinks(links);
}

void SyncLogic::SignalStopAll() {
  m_bStopping.store(true);
  if (m_pUpTaskManager) m_pUpTaskManager->StopHeads();
  if (m_pDownTaskManager) m_pDownTaskManager->StopHeads();
  if (m_pFileWatchMessageFilter) m_pFileWatchMessageFilter->SignExit();
  if (m_pServerUpdateMessageFilter) m_pServerUpdateMessageFilter->SignExit();
  {
    std::lock_guard guard(m_currentPullLock);
    if (m_pStartupPull) m_pStartupPull->m_bStop.store(true);
  }
  for (SyncTaskPump* pump : Pumps()) {
    if (pump) pump->SignalStop();
  }
}

bool SyncLogic::StartWorkflow() {
  if (m_workflowTask.isThreadRunning()) return false;
  return m_workflowTask.startThread();
}

void SyncLogic::RunStartupWorkflow() {
  SyncStatusTracker* tracker = m_pStatusTracker.get();
  if (tracker) {
    SetTrackerState(tracker, tracker->m_nEngineState, SyncStatusTracker::ENGINE_RUNNING);
    SetTrackerState(tracker, tracker->m_nTransferState, SyncStatusTracker::TRANSFER_IDLE);
    SetTrackerState(tracker, tracker->m_nSyncState, SyncStatusTracker::SYNC_SYNCING);
  }
  LoadRecentFiles();
  // The files an earlier run that was killed left in the staging folder; its
  // hidden copies beside their targets go in the walk of the folder.
  const juce::String staging = SyncHelper::GetDownloadTempDirectory();
  if (staging.isNotEmpty())
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File(staging), false, "*", juce::File::findFiles))
      entry.getFile().deleteFile();
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  root->Reload();
  if (m_workflowTask.threadShouldExit()) return;

  if (m_pServerUpdateMessageFilter) m_pServerUpdateMessageFilter->SetHold(true);
  const juce::String version = GetStartVersion();
  bool folderPull = version != "0|0";
  if (!folderPull) {
    StartImmediatePull();
    std::shared_ptr<ImmediateSyncFromServerOp> pull;
    {
      std::lock_guard guard(m_currentPullLock);
      pull = m_pStartupPull;
    }
    folderPull = pull && pull->m_bCompleted.load() == 0 && !LocalNetErrorManager::GetInstance()->IsOnline();
  }
  if (folderPull && !m_workflowTask.threadShouldExit())
    PullFolderFromServer(version, root->GetRootFolderID());
  if (m_workflowTask.threadShouldExit()) return;

  if (m_pServerUpdateMessageFilter) {
    m_pServerUpdateMessageFilter->InitLinkService();
    m_pServerUpdateMessageFilter->SetHold(false);
    m_pServerUpdateMessageFilter->Wake();
  }

  if (m_pFileWatchMessageFilter) m_pFileWatchMessageFilter->SetHold(true);
  InitWatchFolderFromDB();
  ScanLocalTree(true);
  if (m_pFileWatchMessageFilter) {
    m_pFileWatchMessageFilter->SetHold(false);
    m_pFileWatchMessageFilter->Wake();
  }
  if (m_workflowTask.threadShouldExit()) return;

  SetPumpsPaused(false);
  ResumeWorkers();
  SyncHelper::RefreshTrayWhenIdle();
}

std::array<SyncTaskPump*, 5> SyncLogic::Pumps() const {
  return {m_pUpNoDepandTaskPump.get(), m_pUpFileAndDepandTaskPump.get(), m_pUpWaitAndDepandTaskPump.get(),
          m_pDownNormalTaskPump.get(), m_pDownWaitAndRetryTaskPump.get()};
}

void SyncLogic::SetPumpsPaused(bool paused) {
  for (SyncTaskPump* pump : Pumps()) {
    if (!pump) continue;
    pump->m_bPaused.store(paused);
    if (!paused) pump->Wake();
  }
}

void SyncLogic::ResumeWorkers() {
  if (m_pFileWatchMessageFilter) {
    m_pFileWatchMessageFilter->SetRun(true);
    m_pFileWatchMessageFilter->Wake();
  }
  if (m_pServerUpdateMessageFilter) {
    m_pServerUpdateMessageFilter->SetRun(true);
    m_pServerUpdateMessageFilter->Wake();
  }
  if (m_pDownTaskManager) m_pDownTaskManager->Enable();
  if (m_pUpTaskManager) m_pUpTaskManager->Enable();
}

juce::String SyncLogic::GetStartVersion() {
  // The request is used by this one workflow; later starts pull from the
  // stored version again.
  const bool forced = m_workflowTask.m_bForceFullPull.exchange(false);
  // A full pull an earlier run owed, and may have ended before it was made.
  if (OwedFullPull::IsOwed() || forced) return "0|0";
  return SyncRootFolder::GetInstance()->GetGlobalVersion();
}

int SyncLogic::StartImmediatePull() {
  // One full pull at a time; the one before stays alive as long as another
  // thread still flags it.
  std::lock_guard serial(m_immediatePullLock);
  auto pull = std::make_shared<ImmediateSyncFromServerOp>(m_pDownTaskManager.get());
  pull->m_bFullPull.store(1);
  pull->m_bCompleted.store(1);
  {
    std::lock_guard guard(m_currentPullLock);
    m_pStartupPull = pull;
  }
  // After the stop a pull ends before its first request, as the folder pulls do.
  if (m_bStopping.load() || m_workflowTask.threadShouldExit()) pull->m_bStop.store(true);
  return pull->Run();
}

void SyncLogic::PullFolderFromServer(const juce::String& version, juce::int64 folderId) {
  if (m_pServerUpdateMessageFilter) m_pServerUpdateMessageFilter->PullFromServer(version, folderId);
}

void SyncLogic::InitWatchFolderFromDB() {
  static const char* const kTag = "SyncLogic::InitWatchFolderFromDB";
  if (!m_pFileSystemWatcher) {
    WriteLog(ErrorLog, kTag, "m_pFileSystemWatcher is 0");
    return;
  }
  if (!m_pFileWatchMessageFilter) {
    WriteLog(ErrorLog, kTag, "m_pFileWatchMessageFilter is 0");
    return;
  }
  const juce::String rootPath = SyncRootFolder::GetInstance()->GetRootPath();
  if (rootPath.isEmpty()) {
    WriteLog(ErrorLog, kTag, "RootPath is empty");
    return;
  }
  m_pFileSystemWatcher->Stop();
  m_pFileSystemWatcher->AddDirectory(Common::String_To_CString(rootPath), m_pFileWatchMessageFilter.get());
}

void SyncLogic::ScanLocalTree(bool atStart) {
  const juce::String rootPath = SyncRootFolder::GetInstance()->GetRootPath();
  if (rootPath.isEmpty()) return;
  const juce::File root(rootPath);
  if (!root.isDirectory()) return;
  SetPathStatus(rootPath, 1);
  // Links are never followed: the walk lists neither them nor what they point at.
  std::deque<ScannedFolder> folders{{root.getFullPathName(), root.getFullPathName()}};
  WalkLeftovers left;
  if (atStart && m_pDownTaskManager)
    for (SyncFileData& record : m_pDownTaskManager->QueuedFileRecords()) {
      const juce::int64 parent = record.m_ParentID;
      left.downloads.emplace(parent, std::move(record));
    }
  while (!folders.empty() && !m_workflowTask.threadShouldExit()) {
    const ScannedFolder folder = folders.front();
    folders.pop_front();
    for (const ScannedFolder& sub : CompareLocalFolder(folder, left)) folders.push_back(sub);
  }
  if (atStart) RestoreRowsOfUnstoredDownloadsMovedAway(left);
  QueueWalkLeftovers(left);
}

void SyncLogic::QueueWalkLeftovers(const WalkLeftovers& left) {
  FileWatchMessageFilter* filter = m_pFileWatchMessageFilter.get();
  if (!filter) return;
  // Sent as a deletion and an addition, a file moved while the program was
  // not running would come back beside itself when another device moved or
  // changed it meanwhile: the same content in two places. A move that keeps
  // the name is taken for one where the name and the content both match; one
  // that renamed it too, further on, only where no other file holds its content.
  auto key = [](const WalkLeftovers::File& file) { return file.md5 + "/" + Common::String_GetFileName(file.path); };
  std::multimap<juce::String, size_t> byKey;
  for (size_t i = 0; i < left.added.size(); ++i)
    if (left.added[i].md5.isNotEmpty()) byKey.emplace(key(left.added[i]), i);
  std::vector<bool> moved(left.added.size(), false);
  // Where the files of a gone folder were found: the folder's new place.
  std::map<juce::String, juce::String> folderMoves;
  auto pair = [&](const WalkLeftovers::File& gone) {
    if (gone.md5.isEmpty()) return false;
    const auto [first, last] = byKey.equal_range(key(gone));
    if (first == last) return false;
    // Several new files of that name and content (empty ones, say): the one
    // whose folders' names match the gone file's furthest up. Taken in walk
    // order, two folders moved together could trade their files.
    auto match = first;
    for (auto it = std::next(first); it != last; ++it)
      if (SharedTail(gone.path, left.added[it->second].path) > SharedTail(gone.path, left.added[match->second].path))
        match = it;
    const WalkLeftovers::File& added = left.added[match->second];
    moved[match->second] = true;
    byKey.erase(match);
    folderMoves[Common::String_GetParentPath(gone.path)] = Common::String_GetParentPath(added.path);
    WriteLog(KeyPoint, "SyncLogic::QueueWalkLeftovers",
             "Moved while the program was not running: " + gone.path + " -> " + added.path);
    filter->AddMessage(added.path, gone.path, {}, kFileMoved, 1);
    return true;
  };
  // Moved and renamed: it goes up as a move under its old name, then its
  // rename; not while another file holds that name there.
  auto moveAndRename = [&](const WalkLeftovers::File& gone, size_t i) {
    const juce::String between = juce::File(Common::String_GetParentPath(left.added[i].path))
                                     .getChildFile(Common::String_GetFileName(gone.path))
                                     .getFullPathName();
    if (juce::File(between).exists()) return false;
    moved[i] = true;
    WriteLog(KeyPoint, "SyncLogic::QueueWalkLeftovers",
             "Moved and renamed while the program was not running: " + gone.path + " -> " + left.added[i].path);
    filter->AddMessage(between, gone.path, {}, kFileMoved, 1);
    filter->AddMessage(left.added[i].path, between, {}, kFileRenamed, 1);
    return true;
  };
  std::vector<const WalkLeftovers::File*> deleted;
  for (const auto& gone : left.gone)
    if (!pair(gone)) deleted.push_back(&gone);
  // A file moved to another folder and renamed there is found by its content
  // alone where no other file gone or new holds that content. Sent as a
  // deletion and a new file, another device's rename or move of it meanwhile
  // would keep it on the service, beside the new one.
  auto holding = [](const std::vector<WalkLeftovers::File>& files, const juce::String& md5) {
    return std::count_if(files.begin(), files.end(), [&](const WalkLeftovers::File& file) { return file.md5 == md5; });
  };
  std::vector<std::pair<const WalkLeftovers::File*, size_t>> relocated;
  for (auto it = deleted.begin(); it != deleted.end();) {
    const juce::String& md5 = (*it)->md5;
    size_t adds = 0, at = 0;
    for (size_t i = 0; i < left.added.size(); ++i)
      if (!moved[i] && left.added[i].md5 == md5) ++adds, at = i;
    if (md5.isEmpty() || adds != 1 || holding(left.gone, md5) != 1 || holding(left.inGoneFolders, md5) != 0) {
      ++it;
      continue;
    }
    moved[at] = true;  // taken; the move goes up after the deletions
    relocated.emplace_back(*it, at);
    it = deleted.erase(it);
  }
  for (const WalkLeftovers::File* gone : deleted) filter->AddMessage(gone->path, {}, {}, kFileDeleted, 1);
  for (const auto& [gone, at] : relocated) {
    moved[at] = false;
    if (!moveAndRename(*gone, at)) filter->AddMessage(gone->path, {}, {}, kFileDeleted, 1);
  }
  // The files of a folder moved away keep their ids on the service when they
  // go up as moves into the folder's new place; the rest go with the folder.
  std::vector<const WalkLeftovers::File*> unpaired;
  for (const auto& gone : left.inGoneFolders)
    if (!pair(gone)) unpaired.push_back(&gone);
  // One renamed in the folder after the move is found by its content alone,
  // in the place where the rest of its folder went: sent as a new file, its
  // content would stand in both places wherever the service keeps the old
  // folder.
  for (const WalkLeftovers::File* gone : unpaired) {
    const auto to = folderMoves.find(Common::String_GetParentPath(gone->path));
    if (to == folderMoves.end() || gone->md5.isEmpty()) continue;
    for (size_t i = 0; i < left.added.size(); ++i) {
      if (moved[i] || left.added[i].md5 != gone->md5 || Common::String_GetParentPath(left.added[i].path) != to->second)
        continue;
      moveAndRename(*gone, i);
      break;
    }
  }
  for (size_t i = 0; i < left.added.size(); ++i)
    if (!moved[i]) filter->AddMessage(left.added[i].path, {}, left.added[i].md5, kFileAdded, 1);
  // After the moves: deleted first, the folder would take its files along on
  // the service, and the moved ones would arrive as new files, beside the
  // old ones wherever another party kept the folder (renamed it, say).
  for (const juce::String& folder : left.goneFolders) filter->AddMessage(folder, folder, {}, kFileDeleted, 0);
}

void SyncLogic::RestoreRowsOfUnstoredDownloads(juce::int64 folderID, const ScannedFolder& folder,
                                               const std::vector<juce::String>& files, const WalkLeftovers& left) {
  // A crash can end the program after a download put its file in place and
  // before the file's row, committed together with the stored version, was
  // on the disk: the pull at the next start lists the file again. A file
  // here that no row knows and that holds just that content is the download,
  // under whatever name the user gave it while the program was off. Its row
  // comes back under the name it came with, so that the walk sees the rename
  // or the change made since as one. Sent as new files, they would put the
  // content beside the service's file a second time, or make a conflict copy
  // of a plain edit.
  if (folderID <= 0) return;
  std::vector<SyncFileData> lost;
  for (auto [at, end] = left.downloads.equal_range(folderID); at != end; ++at) {
    const SyncFileData& record = at->second;
    SyncFileData stored;
    if (record.m_Md5.isNotEmpty() && record.m_FileName.isNotEmpty() && !DownOps::SelectFileByID(record.m_FileID, stored))
      lost.push_back(record);
  }
  if (lost.empty()) return;
  auto recorded = [&](const juce::String& path) { return folder.recorded + path.substring(folder.path.length()); };
  std::map<juce::String, juce::String> unknown;  // on disk -> content's MD5, files no row knows
  for (const juce::String& path : files)
    if (!SyncDownloadFileOp::IsPartName(Common::String_GetFileName(path)) &&
        !SyncFileDataManager::IsFileInDB(recorded(path)) && !SyncFileDataManager::IsFolderInDB(recorded(path)))
      unknown[path] = SyncHelper::GetFileMD5(path);
  for (SyncFileData& record : lost) {
    const juce::File onDisk = juce::File(folder.path).getChildFile(record.m_FileName);
    const juce::String name = juce::File(folder.recorded).getChildFile(record.m_FileName).getFullPathName();
    // The name belongs to another item here.
    if (onDisk.isDirectory() || SyncFileDataManager::IsFileInDB(name) || SyncFileDataManager::IsFolderInDB(name))
      continue;
    auto holds = [&](const auto& entry) { return entry.second.equalsIgnoreCase(record.m_Md5); };
    auto match = unknown.find(onDisk.getFullPathName());
    if (match == unknown.end() || !holds(*match)) match = std::find_if(unknown.begin(), unknown.end(), holds);
    if (match == unknown.end()) continue;
    WriteLog(KeyPoint, "SyncLogic::RestoreRowsOfUnstoredDownloads",
             "A download the last run did not store is here: " + match->first + ", it came as " + name);
    unknown.erase(match);
    record.m_FilePath = name;
    record.m_ParentID = folderID;
    SaveSyncFileData(record);
  }
}

std::vector<SyncLogic::ScannedFolder> SyncLogic::CompareLocalFolder(const ScannedFolder& folder, WalkLeftovers& left) {
  const juce::String& folderPath = folder.path;
  // Below a folder renamed while the program was not running, the rows still
  // carry the old name until the rename has gone up; the changes queued here
  // carry the new one, and run after it.
  auto recorded = [&](const juce::String& path) { return folder.recorded + path.substring(folderPath.length()); };
  auto onDisk = [&](const juce::String& path) { return folderPath + path.substring(folder.recorded.length()); };
  FileWatchMessageFilter* filter = m_pFileWatchMessageFilter.get();
  GlobalContext* context = GetGlobalContext();
  std::vector<juce::String> subfolders, files;
  LocalPathGuard::ListFolder(folderPath, subfolders, files);
  std::vector<ScannedFolder> walk;
  for (const juce::String& path : subfolders) walk.push_back({path, recorded(path)});
  if (!filter || !context) return walk;
  const juce::int64 sizeLimit = GetAccountData()->GetUserConfig().UC_FileSizeLimit;

  std::vector<SyncFolderData> goneFolders;
  std::vector<SyncFileData> goneFiles;
  SyncFolderData row;
  if (SyncFileDataManager::SelectSyncFolderData(folder.recorded, row)) {
    if (!left.downloads.empty()) RestoreRowsOfUnstoredDownloads(row.m_FolderID, folder, files, left);
    std::vector<SyncFolderData> childFolders;
    std::vector<SyncFileData> childFiles;
    const bool foldersRead =
        context->m_pFolderDBManager && context->m_pFolderDBManager->SelectFoldersByParentID(row.m_FolderID, childFolders) == 0;
    const bool filesRead = row.m_FolderID != -1 && context->m_pFileDBManager &&
                           context->m_pFileDBManager->SelectFilesByParentID(row.m_FolderID, childFiles) == 0;
    // A sync root that is empty on disk while the database knows items in it
    // is an unmounted or replaced folder, not the user's deletion of
    // everything: nothing is deleted on the service for it.
    const bool emptyRoot = subfolders.empty() && !HasSyncedFile(files) &&
                           folderPath == SyncRootFolder::GetInstance()->GetRootPath() &&
                           (!childFolders.empty() || !childFiles.empty());
    if (emptyRoot) {
      WriteLog(ErrorLog, "SyncLogic::CompareLocalFolder", "Root folder is empty, no deletion sent: " + folderPath);
      // The service keeps what the rows know, at the versions they hold: no
      // pull from the stored version lists it again, only a full one does,
      // and the device would stay without it for good.
      OwedFullPull::Owe();
    } else {
      // An item replaced by one of the other kind under its name is gone too.
      if (foldersRead)
        for (const auto& child : childFolders)
          if (!juce::File(onDisk(child.m_FolderPath)).isDirectory()) goneFolders.push_back(child);
      if (filesRead)
        for (const auto& child : childFiles)
          if (!juce::File(onDisk(child.m_FilePath)).existsAsFile()) goneFiles.push_back(child);
    }
  }

  CPathFilter* pathFilter = CPathFilter::GetInstance();
  auto syncable = [&](const juce::String& path) {
    const juce::String name = Common::String_GetFileName(path);
    const CString wide = Common::String_To_CString(name);
    const bool included = !pathFilter || (pathFilter->IsIncluded(wide) && !pathFilter->IsExcluded(wide));
    return included && !SyncDownloadFileOp::IsPartName(name) && !(sizeLimit > 0 && SyncHelper::GetFileSize(path) > sizeLimit);
  };
  // A file gone from its name and a new one beside it with its content is the
  // same file renamed while the program was not running. Sent as a deletion
  // and an addition, a move another device made of it meanwhile would bring
  // it back beside the new one: the same content in two places. An item that
  // took the place of one of the other kind is no rename: the old one goes
  // first.
  std::map<juce::String, juce::String> renamedFiles;  // new path -> old path
  std::map<juce::String, juce::String> digests;       // path -> content's MD5, each file read once
  if (!goneFiles.empty()) {
    // Taken by a new file of its content; an item of the other kind at its
    // place takes none.
    std::vector<bool> renamed(goneFiles.size(), false), taken(goneFiles.size(), false);
    for (size_t i = 0; i < goneFiles.size(); ++i)
      taken[i] = juce::File(onDisk(goneFiles[i].m_FilePath)).exists();
    auto unknown = [&](const juce::String& path) {
      return !SyncFileDataManager::IsFileInDB(recorded(path)) && !SyncFileDataManager::IsFolderInDB(recorded(path)) &&
             syncable(path);
    };
    auto digest = [&](const juce::String& path) {
      const auto known = digests.find(path);
      return known != digests.end() ? known->second : digests[path] = SyncHelper::GetFileMD5(path);
    };
    // A file renamed onto a name that another file of the folder had left
    // under a new name, before that rename went up: the name's row still
    // holds the other file's content, now in a file no row knows. Both go up
    // as renames, the one that frees the name first. Taken for a change of
    // the file at the name, the renamed file's id would be deleted. Renamed
    // over that file instead, it goes up as the one rename.
    std::vector<std::pair<juce::String, juce::String>> chained;  // new path, old path, in their order
    for (const juce::String& path : files) {
      SyncFileData held;
      if (!syncable(path) || !SyncFileDataManager::SelectSyncFileData(recorded(path), held) || held.m_Md5.isEmpty())
        continue;
      const juce::String md5 = digest(path);  // read once: the walk's last loop asks again
      if (md5.isEmpty() || md5 == held.m_Md5) continue;
      size_t gone = 0;
      while (gone < goneFiles.size() && (taken[gone] || goneFiles[gone].m_Md5 != md5)) ++gone;
      if (gone == goneFiles.size()) continue;
      const auto freed = std::find_if(files.begin(), files.end(), [&](const juce::String& other) {
        return !renamedFiles.count(other) && unknown(other) && digest(other) == held.m_Md5;
      });
      taken[gone] = renamed[gone] = true;
      if (freed == files.end()) {
        // Renamed over the file at the name, whose content is nowhere now: a
        // rename that replaces it, as the watcher reports one.
        renamedFiles[path] = onDisk(goneFiles[gone].m_FilePath);
        continue;
      }
      chained.emplace_back(*freed, path);
      chained.emplace_back(path, onDisk(goneFiles[gone].m_FilePath));
      renamedFiles[*freed] = path;
      renamedFiles[path] = onDisk(goneFiles[gone].m_FilePath);
    }
    for (const juce::String& path : files) {
      if (renamedFiles.count(path) || !unknown(path)) continue;
      const juce::String md5 = digest(path);
      for (size_t i = 0; i < goneFiles.size() && md5.isNotEmpty(); ++i) {
        if (taken[i] || goneFiles[i].m_Md5 != md5) continue;
        taken[i] = renamed[i] = true;
        renamedFiles[path] = onDisk(goneFiles[i].m_FilePath);
        break;
      }
    }
    // One whose place an item of the other kind took goes at once, ahead of
    // that item; the others may have moved to another folder of the walk.
    for (size_t i = 0; i < goneFiles.size(); ++i) {
      const juce::String gone = onDisk(goneFiles[i].m_FilePath);
      if (renamed[i]) continue;
      if (juce::File(gone).exists())
        filter->AddMessage(gone, {}, {}, kFileDeleted, 1);
      else
        left.gone.push_back({gone, goneFiles[i].m_Md5});
    }
    auto chainedTo = [&](const juce::String& path) {
      return std::any_of(chained.begin(), chained.end(), [&](const auto& rename) { return rename.first == path; });
    };
    for (const auto& [path, old] : chained) {
      WriteLog(KeyPoint, "SyncLogic::CompareLocalFolder", "Renamed while the program was not running: " + old + " -> " + path);
      filter->AddMessage(path, old, {}, kFileRenamed, 1);
    }
    for (const auto& [path, old] : renamedFiles) {
      if (chainedTo(path)) continue;
      WriteLog(KeyPoint, "SyncLogic::CompareLocalFolder", "Renamed while the program was not running: " + old + " -> " + path);
      filter->AddMessage(path, old, {}, kFileRenamed, 1);
    }
  }

  std::vector<juce::String> added;
  for (const juce::String& path : subfolders) {
    if (SyncFileDataManager::IsFolderInDB(recorded(path))) {
      SetPathStatus(path, 1);
    } else {
      SetPathStatus(path, 2);
      added.push_back(path);
    }
  }
  std::vector<bool> renamedFrom(goneFolders.size(), false), renamedTo(added.size(), false);
  for (const RenamedFolder& pair : MatchRenamedFolders(goneFolders, added)) {
    const juce::String& path = added[pair.added];
    const juce::String& old = goneFolders[pair.gone].m_FolderPath;
    WriteLog(KeyPoint, "SyncLogic::CompareLocalFolder",
             "Renamed while the program was not running: " + onDisk(old) + " -> " + path);
    filter->AddMessage(path, onDisk(old), {}, kFileRenamed, 0);
    for (ScannedFolder& sub : walk)
      if (sub.path == path) sub.recorded = old;
    renamedFrom[pair.gone] = renamedTo[pair.added] = true;
  }
  for (size_t i = 0; i < goneFolders.size(); ++i) {
    if (renamedFrom[i]) continue;
    const juce::String gone = onDisk(goneFolders[i].m_FolderPath);
    // An item in its place, by any case of the name, takes over the name on
    // the service once the folder left it: the folder goes first. One the
    // rows know stood beside it under its own name and takes nothing: deleted
    // at once, the folder would take its moved files along on the service.
    const juce::String name = Common::String_GetFileName(gone);
    auto takes = [&](const juce::String& path) {
      return Common::String_GetFileName(path).equalsIgnoreCase(name) &&
             !SyncFileDataManager::IsFolderInDB(recorded(path)) && !SyncFileDataManager::IsFileInDB(recorded(path));
    };
    if (std::any_of(subfolders.begin(), subfolders.end(), takes) || std::any_of(files.begin(), files.end(), takes)) {
      filter->AddMessage(gone, {}, {}, kFileDeleted, 0);
      continue;
    }
    left.goneFolders.push_back(gone);
    CollectFilesOfGoneFolder(goneFolders[i], onDisk, left.inGoneFolders);
  }
  for (size_t i = 0; i < added.size(); ++i)
    if (!renamedTo[i]) filter->AddMessage(added[i], {}, {}, kFileAdded, 0);

  for (const juce::String& path : files) {
    const CString name = Common::String_To_CString(Common::String_GetFileName(path));
    if (SyncDownloadFileOp::IsPartName(Common::String_GetFileName(path))) {
      // A download the program did not finish before it ended.
      SyncDownloadFileOp::RemoveLeftoverPart(path);
      continue;
    }
    if (pathFilter && (!pathFilter->IsIncluded(name) || pathFilter->IsExcluded(name))) {
      SetPathStatus(path, 1);
      continue;
    }
    if (sizeLimit > 0 && SyncHelper::GetFileSize(path) > sizeLimit) {
      SetPathStatus(path, 3);
      if (SyncPathList* tips = GetSyncTipList()) tips->AddUnique(path, TIP_FILE_TOO_BIG);
      continue;
    }
    if (renamedFiles.count(path)) {
      SetPathStatus(path, 2);
      continue;
    }
    const auto digest = digests.find(path);
    const juce::String md5 = digest != digests.end() ? digest->second : SyncHelper::GetFileMD5(path);
    SyncFileData fileRow;
    if (SyncFileDataManager::SelectSyncFileData(recorded(path), fileRow)) {
      if (fileRow.m_Md5 == md5) {
        SetPathStatus(path, 1);
      } else {
        SetPathStatus(path, 2);
        filter->AddMessage(path, {}, md5, kFileChanged, 1);
      }
    } else {
      SetPathStatus(path, 2);
      left.added.push_back({path, md5});
    }
  }
  return walk;
}

void SyncLogic::PauseOrContinueSync() {
  SyncStatusTracker* tracker = m_pStatusTracker.get();
  if (!tracker) return;
  static const char* const kTag = "SyncLogic::PauseOrContinueSync";
  if (tracker->m_nEngineState.load() == SyncStatusTracker::ENGINE_PAUSED) {
    SetTrackerState(tracker, tracker->m_nEngineState, SyncStatusTracker::ENGINE_RUNNING);
    ResumeWorkers();
    CStatusCache::GetInstance()->PublishRoot(SyncRootFolder::GetInstance()->GetRootPath());
    tracker->UpdateSyncStateFromRoot();
    WriteLog(KeyPoint, kTag, "continue Sync");
    return;
  }
  SetTrackerState(tracker, tracker->m_nEngineState, SyncStatusTracker::ENGINE_PAUSED);
  if (m_pFileWatchMessageFilter) m_pFileWatchMessageFilter->SetRun(false);
  if (m_pServerUpdateMessageFilter) m_pServerUpdateMessageFilter->SetRun(false);
  if (m_pDownTaskManager) m_pDownTaskManager->Disable();
  if (m_pUpTaskManager) m_pUpTaskManager->Disable();
  SetTrackerState(tracker, tracker->m_nEngineState, SyncStatusTracker::ENGINE_PAUSED);
  SyncHelper::RefreshTrayWhenIdle();
  CStatusCache::GetInstance()->ReleaseRoot();
  WriteLog(KeyPoint, kTag, "Pause Sync");
}

void SyncLogic::AfterChangeBindRootPath() {
  WriteLog(KeyPoint, "", "Begin After Change Bind Root Path");
  // Nothing may go on working on the old root once the new one is stored: a
  // walk, a watch or an operation begun there would otherwise write rows of
  // the old root into the new tables, or touch the old folder for the new
  // root. The workflow is told to end (its pull is cancelled) and the pumps to
  // start nothing new; then the queues are emptied, and the caller re-binds
  // only after every operation still running has ended. The next workflow
  // lets the pumps go again.
  m_workflowTask.signalThreadShouldExit();
  {
    std::lock_guard guard(m_currentPullLock);
    if (m_pStartupPull) m_pStartupPull->m_bCancel.store(true);
  }
  SetPumpsPaused(true);
  std::array<juce::uint64, 5> waits{};
  const auto pumps = Pumps();
  for (size_t i = 0; i < pumps.size(); ++i)
    if (pumps[i]) waits[i] = pumps[i]->GetWaitCount();
  // One time limit for all of it.
  const juce::uint32 deadline = juce::Time::getMillisecondCounter() + kRebindQuietMs;
  auto left = [deadline] { return std::max(0, static_cast<int>(deadline - juce::Time::getMillisecondCounter())); };
  if (!m_workflowTask.waitForThreadToExit(left()))
    WriteLog(ErrorLog, "SyncLogic::AfterChangeBindRootPath", "The workflow did not end in time");
  StopAndClear(false);
  // A pump that begins a wait after the pause has ended the operation it ran.
  for (size_t i = 0; i < pumps.size(); ++i) {
    if (!pumps[i] || pumps[i]->m_bStop.load() || !pumps[i]->isThreadRunning()) continue;
    pumps[i]->Wake();
    pumps[i]->WaitForWaitNumber(waits[i] + 1, left());
    if (pumps[i]->GetWaitCount() <= waits[i])
      WriteLog(ErrorLog, "SyncLogic::AfterChangeBindRootPath", "A pump did not end its operation in time");
  }
  // What the stopped work may have queued meanwhile goes too.
  StopAndClear(false);
  WriteLog(KeyPoint, "", "End After Change Bind Root Path");
}

void SyncLogic::StopAndClear(bool restartLink) {
  if (m_pFileSystemWatcher) m_pFileSystemWatcher->Stop();
  if (m_pUpTaskManager) m_pUpTaskManager->Disable();
  if (m_pDownTaskManager) m_pDownTaskManager->Disable();
  if (m_pServerUpdateMessageFilter) {
    // Held until the next workflow: the root may be re-bound meanwhile.
    m_pServerUpdateMessageFilter->SetHold(true);
    if (restartLink) m_pServerUpdateMessageFilter->RestartLinkService();
    m_pServerUpdateMessageFilter->ClearQueue();
  }
  {
    std::lock_guard guard(m_currentPullLock);
    if (m_pStartupPull) m_pStartupPull->m_bCancel.store(true);
  }
  if (m_pFileWatchMessageFilter) m_pFileWatchMessageFilter->ClearFileWatchMessage();
  if (m_pDownTaskManager) {
    m_pDownTaskManager->ClearPendingVersions();
    m_pDownTaskManager->CancelHeads();
  }
  if (m_pUpTaskManager) {
    m_pUpTaskManager->CancelHeads();
    m_pUpTaskManager->RemoveAllButHeads();
  }
  if (m_pDownTaskManager) m_pDownTaskManager->DropQueued();
  if (m_pUpTaskManager) m_pUpTaskManager->Enable();
  if (m_pDownTaskManager) m_pDownTaskManager->Enable();
  if (m_pStatusTracker) m_pStatusTracker->Reset();
  if (SyncPathList* tips = GetSyncTipList()) tips->Clear();
  MovedFolderRegistry::GetInstance()->Clear();
  ServiceFolderNames::Get().Clear();
}

void SyncLogic::ChangeAccount() {
  WriteLog(KeyPoint, "", "Change Account");
  AccountData* account = GetAccountData();
  auto* logout = new LogoutTask("LogouTask", account->GetAccount().toStdString(), account->GetClientID().toStdString());
  GetUpThreadsPool()->PostWorkTask(logout, true);
  account->SetLoggedIn(false);
  ProductInfo product = GetProductInfo();
  product.CurrentUser = "";
  SaveProductInfo(product);
  SaveRecentFiles();
  StopAndClear(true);
  SyncRootFolder::GetInstance()->ClearRootPath();
  if (SyncStatusTracker* tracker = m_pStatusTracker.get()) {
    SetTrackerState(tracker, tracker->m_nEngineState, SyncStatusTracker::ENGINE_NONE);
    tracker->PushTrayState();
  }
}

void SyncLogic::UpdateFromServerWhenUpIdle() {
  if (!m_pFileWatchMessageFilter || !m_pServerUpdateMessageFilter) return;
  if (m_pFileWatchMessageFilter->GetMessageCount() != 0) return;
  WriteLog(KeyPoint, "", "Up No Task, Update from server");
  const juce::String version = SyncRootFolder::GetInstance()->GetGlobalVersion();
  WriteLog(KeyPoint, "", "Add Update GlobalVersion is " + version);
  m_pServerUpdateMessageFilter->AddVersion(version);
}

ProgramChangeIgnoreList* SyncLogic::GetProgramChangeIgnoreList() {
  std::lock_guard guard(m_ignoreListLock);
  if (!m_pIgnoreList) {
    m_pIgnoreList = std::make_unique<ProgramChangeIgnoreList>();
    m_pIgnoreList->InstallAsEngineLink();
  }
  return m_pIgnoreList.get();
}

SyncTaskManagers* SyncLogic::GetTaskManagers() {
  if (!m_workflowTask.m_pTaskManagers && m_pUpTaskManager && m_pDownTaskManager) {
    m_workflowTask.m_pTaskManagers = std::make_unique<SyncTaskManagers>();
    m_workflowTask.m_pTaskManagers->m_pUpManager = m_pUpTaskManager.get();
    m_workflowTask.m_pTaskManagers->m_pDownManager = m_pDownTaskManager.get();
  }
  return m_workflowTask.m_pTaskManagers.get();
}

bool SyncLogic::HasDownTasks() { return m_pDownTaskManager && !m_pDownTaskManager->AreQueuesEmpty(); }

bool SyncLogic::IsPathQueued(const juce::String& path) {
  if (!m_pUpTaskManager || !m_pFileWatchMessageFilter) return false;
  // An item gone from its place whose move or removal the watcher still
  // holds back: the down side waits for that change instead of putting the
  // item back where the user took it away. A change passes from the watcher
  // to the filter and on to the up tasks, and is known downstream before it
  // leaves a stage: asked in that order, a change on its way is met.
  if (m_pFileSystemWatcher && !juce::File(path).exists() &&
      m_pFileSystemWatcher->HasPendingChange(Common::String_To_CString(path)))
    return true;
  int isFile = 0;
  if (m_pFileWatchMessageFilter->IsPathQueued(path) || m_pUpTaskManager->FindTaskByPath(path, isFile)) return true;
  // A move or rename of a file away from the path that waits to go up (its
  // target name is busy, say) is still on its way: a download let through
  // now would put the file back at the name the user took it from, and the
  // move, sent after, would leave that copy behind with no row.
  return m_pUpTaskManager->IsFileLeaving(path);
}

bool SyncLogic::IsPathReportPending(const juce::String& path) {
  return (m_pFileSystemWatcher && m_pFileSystemWatcher->HasPendingChange(Common::String_To_CString(path))) ||
         (m_pFileWatchMessageFilter && m_pFileWatchMessageFilter->IsPathQueued(path));
}

bool SyncLogic::IsIdle() {
  if (!m_pStatusTracker || !m_pUpTaskManager || !m_pDownTaskManager) return false;
  if (!m_pUpTaskManager->AreQueuesEmpty() || !m_pDownTaskManager->AreQueuesEmpty()) return false;
  // A removal held back for a report still to come goes up later.
  if (m_pFileWatchMessageFilter && m_pFileWatchMessageFilter->HasRemovalsAwaitingFolders()) return false;
  return !m_pServerUpdateMessageFilter || !m_pServerUpdateMessageFilter->HasQueuedVersions();
}

void SyncLogic::LoadRecentFiles() {
  const juce::String account = GetAccountData()->GetAccount();
  if (account.isNotEmpty() && m_pStatusTracker) m_pStatusTracker->LoadRecentFiles(account);
}

void SyncLogic::SaveRecentFiles() {
  const juce::String account = GetAccountData()->GetAccount();
  if (account.isNotEmpty() && m_pStatusTracker) m_pStatusTracker->SaveRecentFiles(account);
}

SyncLogic* GetSyncLogic() {
  GlobalContext* context = GetGlobalContext();
  return context ? context->m_pSyncLogic.get() : nullptr;
}

ISyncNotifyUI* GetSyncNotifyUI() {
  SyncLogic* logic = GetSyncLogic();
  return logic ? logic->GetNotifyUI() : nullptr;
}

SyncStatusTracker* GetSyncStatusTracker() {
  SyncLogic* logic = GetSyncLogic();
  return logic ? logic->GetStatusTracker() : nullptr;
}

SyncPathList* GetSyncTipList() {
  GlobalContext* context = GetGlobalContext();
  return context ? context->GetTipList() : nullptr;
}

namespace {

SyncLogic* MakeSyncLogic() { return new SyncLogic(); }
void EndSyncLogic(SyncLogic* logic) { delete logic; }
void EndSyncLogicThreads(SyncLogic* logic) { logic->EndThreads(); }

SyncPathList* MakeTipList(int maxEntries, int shownEntries) {
  auto* list = new SyncPathList();
  list->m_nMax = maxEntries;
  list->m_nShown = shownEntries;
  return list;
}
void EndTipList(SyncPathList* list) { delete list; }

}  // namespace

void InstallSyncEngine() {
  SyncEngineParts parts;
  parts.createSyncLogic = MakeSyncLogic;
  parts.destroySyncLogic = EndSyncLogic;
  parts.endSyncLogicThreads = EndSyncLogicThreads;
  parts.createTipList = MakeTipList;
  parts.destroyTipList = EndTipList;
  InstallSyncEngineParts(parts);
}
