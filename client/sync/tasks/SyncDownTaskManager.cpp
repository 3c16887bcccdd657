#include "client/sync/tasks/SyncDownTaskManager.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "client/core/LogWriter.h"
#include "client/core/db/DBConnection.h"
#include "client/core/db/LocalDatabases.h"
#include "client/core/context/GlobalContext.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/dispatch/SyncTaskDispatcher.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/DownSyncPathRegistry.h"
#include "client/sync/registry/MovedFolderRegistry.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/FolderMoveHold.h"

namespace {

bool IsFileTransfer(const DownSyncTask& task) {
  return task.m_bIsFile && (task.m_nOp == DOWN_OP_FILE_ADD || task.m_nOp == DOWN_OP_FILE_MODIFY);
}

}  // namespace

SyncDownTaskManager::SyncDownTaskManager(SyncTaskDispatcher* dispatcher) : m_pDispatcher(dispatcher) {
  if (m_pDispatcher) m_pDispatcher->SetDownTaskManager(this);
}

SyncDownTaskManager::~SyncDownTaskManager() {
  if (m_crew) {
    StopHeads();
    m_crew.reset();  // the window's downloads end first: they use the queues
    WaitForWindow();
  }
  if (m_pDispatcher && m_pDispatcher->GetDownTaskManager() == this) m_pDispatcher->SetDownTaskManager(nullptr);
  m_versions.Clear();
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_normal, &m_waitAndRetry}) {
    for (DownSyncTask* task : *queue) delete task;
    queue->clear();
  }
}

std::vector<DownSyncTask*>* SyncDownTaskManager::Queue(int queue) {
  if (queue == DOWN_QUEUE_NORMAL) return &m_normal;
  if (queue == DOWN_QUEUE_WAIT_AND_RETRY) return &m_waitAndRetry;
  return nullptr;
}

bool SyncDownTaskManager::SameItem(const DownSyncTask& a, const DownSyncTask& b) {
  return (a.m_bIsFile != 0) == (b.m_bIsFile != 0) && a.GetRecordID() == b.GetRecordID();
}

void SyncDownTaskManager::ClassifyTask(DownSyncTask* task) {
  if (!task) return;
  const int op = task->m_nOp;
  if (op < DOWN_OP_FILE_ADD || op > DOWN_OP_FOLDER_OTHER) return;

  const juce::ScopedLock hold(m_queueLock);
  if (HeldByWaitingFolderMoveLocked(*task)) {
    task->m_nQueue = DOWN_QUEUE_WAIT_AND_RETRY;
    return;
  }
  if (op == DOWN_OP_FOLDER_ADD) {
    task->m_nQueue = DOWN_QUEUE_NORMAL;
    return;
  }
  for (auto it = m_waitAndRetry.rbegin(); it != m_waitAndRetry.rend(); ++it) {
    const DownSyncTask& waiting = **it;
    const bool movedHere = op == DOWN_OP_FILE_MOVE && waiting.m_bIsFile && waiting.GetRecordID() == task->m_nServerID;
    if (SameItem(waiting, *task) || movedHere) {
      task->m_nQueue = DOWN_QUEUE_WAIT_AND_RETRY;
      return;
    }
  }
  task->m_nQueue = DOWN_QUEUE_NORMAL;
}

bool SyncDownTaskManager::HeldByWaitingFolderMoveLocked(DownSyncTask& task) {
  std::vector<FolderMoveHold> holds;
  for (const DownSyncTask* queued : m_waitAndRetry) {
    for (FolderMoveHold& hold : holds) hold.Follow(*queued);
    if (FolderMoveHold::Holds(*queued)) holds.emplace_back(*queued);
  }
  return std::any_of(holds.begin(), holds.end(), [&](FolderMoveHold& hold) { return hold.Takes(task); });
}

void SyncDownTaskManager::AddTask(DownSyncTask* task) {
  if (!task) return;
  if (task->m_nOp == DOWN_OP_NONE) {
    delete task;
    return;
  }
  {
    const juce::ScopedLock hold(m_queueLock);
    std::vector<DownSyncTask*>* queue = Queue(task->m_nQueue);
    if (!queue) {
      delete task;
      return;
    }
    // A copy of a queued task (same item, same version) takes the earlier
    // one's place: it stands behind what its listing queued before it (the
    // folder it lands in, which the earlier copy would not find), and carries
    // the version the earlier copy held back. The head and running tasks stay.
    // A deletion takes no place: one at the version of a queued move is the
    // listing of the folder the item left, and the move must still run.
    DownSyncTask* earlier = nullptr;
    const bool deletion = task->m_nOp == DOWN_OP_FILE_DELETE || task->m_nOp == DOWN_OP_FOLDER_DELETE;
    if (queue == &m_normal && !deletion && task->m_nOp != DOWN_OP_FOLDER_ADD)
      for (size_t i = m_normal.size(); i > 1 && !earlier; --i)
        if (!m_normal[i - 1]->m_bRunning.load() && SameItem(*m_normal[i - 1], *task) &&
            m_normal[i - 1]->GetVersion() == task->GetVersion())
          earlier = m_normal[i - 1];
    if (earlier) task->m_bTracksVersion = task->m_bTracksVersion || earlier->m_bTracksVersion;
    InsertByPlacement(*queue, task, task->m_nPriority);

    if (task->m_bTracksVersion) m_versions.Add(task->GetVersion());
    if (earlier) {
      VersionDropped(*earlier);
      RemoveLocked(*queue, static_cast<size_t>(std::find(queue->begin(), queue->end(), earlier) - queue->begin()));
    }

    if (IsFileTransfer(*task) && task->m_pFileData && task->m_pFileData->m_FileSize > 0) {
      SyncFileData row;
      GlobalContext* context = GetGlobalContext();
      const bool sameRow = context && context->m_pFileDBManager &&
                           context->m_pFileDBManager->SelectFileByID(task->m_pFileData->m_FileID, row) == 0 &&
                           row.m_FileID == task->m_pFileData->m_FileID &&
                           row.m_VersionValue == task->m_pFileData->m_VersionValue;
      if (!sameRow) {
        if (SyncStatusTracker* tracker = GetSyncStatusTracker()) {
          tracker->AddDownFile(task->m_pFileData->m_FileID, task->m_pFileData->m_FileSize);
          task->m_bInTransfer = true;
        }
      }
    }
  }
  WakePumps();
}

void SyncDownTaskManager::ReleaseTask(DownSyncTask* task) {
  if (task->m_bInTransfer && task->m_pFileData) {
    if (SyncStatusTracker* tracker = GetSyncStatusTracker()) tracker->RemoveDownFile(task->m_pFileData->m_FileID);
    task->m_bInTransfer = false;
  }
  if (task->m_bRunning.load())
    task->m_bDetached = true;
  else
    delete task;
}

void SyncDownTaskManager::RemoveLocked(std::vector<DownSyncTask*>& queue, size_t index) {
  DownSyncTask* task = queue[index];
  queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
  ReleaseTask(task);
}

void SyncDownTaskManager::StoreVersion(const juce::String& version) {
  // A full pull lists items at the versions of their last change, mostly
  // older than the one stored: the stored version only moves forward, or
  // the pulls after it would start from long ago.
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  if (SyncHelper::CompareVersionValue(version, root->GetGlobalVersion()) <= 0) return;
  WriteMessageLog(KeyPoint, "Save to DB Last GlobalVersion is " + version);
  root->SetRootFolder(root->GetRootPath(), version, root->GetFolderData());
}

void SyncDownTaskManager::VersionDone(DownSyncTask& task) {
  if (task.m_bTracksVersion) m_versions.Finish(task.GetVersion(), &StoreVersion);
}

void SyncDownTaskManager::ReleaseVersions(bool complete) { m_versions.Release(complete, &StoreVersion); }

void SyncDownTaskManager::VersionDropped(DownSyncTask& task) {
  if (task.m_bTracksVersion) m_versions.Drop(task.GetVersion());
}

int SyncDownTaskManager::RunDownTask(int queueNumber) {
  const int result =
      queueNumber == DOWN_QUEUE_NORMAL && m_nDownloadsInFlight.load() > 1 ? RunWindow() : RunHead(queueNumber);
  // The change a task gave up on is not asked for again by any later pull
  // that does not happen to list its item: a full pull is owed, which the
  // engine asks for once it is idle (and the next run, should this one end).
  if (m_bGaveUp.exchange(false)) OwedFullPull::Owe();
  return result;
}

int SyncDownTaskManager::RunHead(int queueNumber) {
  DownSyncTask* head = nullptr;
  {
    const juce::ScopedLock hold(m_queueLock);
    std::vector<DownSyncTask*>* queue = Queue(queueNumber);
    if (!queue || queue->empty()) return SYNC_RESULT_SUCCESS;
    head = queue->front();
    if (head->m_nOp == DOWN_OP_NONE || !head->HasRecord()) {
      RemoveLocked(*queue, 0);
      return SYNC_RESULT_SUCCESS;
    }
    if (m_bStop.load()) return SYNC_RESULT_SUCCESS;
    head->m_pQueueLock = &m_queueLock;
    head->m_bRunning.store(true);
    head->m_sWaitsForChangeAt.clear();  // a wait names its place anew
  }
  const int opBefore = head->m_nOp;
  const int result = m_pDispatcher ? m_pDispatcher->DispatchDownTask(*head) : SYNC_RESULT_SUCCESS;
  bool bothEmpty = false;
  {
    const juce::ScopedLock hold(m_queueLock);
    const bool detached = head->m_bDetached;
    // A rename or move whose file is gone here became the file's download:
    // a new task, run at once and with its own retries. A retry's pause per
    // file made a folder of files moved elsewhere take minutes.
    if (result == SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK && head->m_nOp != opBefore && head->m_nOp == DOWN_OP_FILE_ADD) {
      head->m_bRunning.store(false);
      if (detached) delete head;
      return SYNC_RESULT_SUCCESS;
    }
    if (!EndRunLocked(queueNumber, head, result)) return detached ? result : SYNC_RESULT_SUCCESS;
    bothEmpty = m_normal.empty() && m_waitAndRetry.empty();
  }
  if (bothEmpty) DownSyncPathRegistry::GetInstance()->Reset();
  return result;
}

std::vector<DownSyncTask*> SyncDownTaskManager::FillWindowLocked() {
  std::vector<DownSyncTask*> start;
  std::vector<DownSyncTask*> window;
  const size_t inFlight = m_nDownloadsInFlight.load();
  // Only downloads that stand together from the head: whatever comes between
  // them (a folder made, a file moved) keeps its place in the order and waits
  // for the window to empty. Two downloads of one file, or of two files that
  // would take one name, never run together.
  for (DownSyncTask* next : m_normal) {
    if (next->m_bRunning.load()) {
      window.push_back(next);
      continue;
    }
    if (window.size() >= inFlight || !IsFileTransfer(*next) || !next->HasRecord() || next->m_bCancelled.load()) break;
    const bool clash = std::any_of(window.begin(), window.end(), [next](const DownSyncTask* running) {
      return SameItem(*running, *next) || (running->m_pFileData->m_ParentID == next->m_pFileData->m_ParentID &&
                                           running->m_pFileData->m_FileName == next->m_pFileData->m_FileName);
    });
    if (clash) break;
    next->m_pQueueLock = &m_queueLock;
    next->m_bRunning.store(true);
    next->m_sWaitsForChangeAt.clear();
    window.push_back(next);
    start.push_back(next);
  }
  m_nInWindow += start.size();
  return start;
}

int SyncDownTaskManager::SettleWindowLocked() {
  int returned = SYNC_RESULT_SUCCESS;
  std::vector<std::pair<DownSyncTask*, int>> ended;
  ended.swap(m_ended);
  for (auto& [task, result] : ended) {
    EndRunLocked(DOWN_QUEUE_NORMAL, task, result);
    if (returned == SYNC_RESULT_SUCCESS) returned = result;
  }
  return m_bStop.load() ? SYNC_RESULT_SUCCESS : returned;
}

void SyncDownTaskManager::RunInWindow(DownSyncTask* task, std::thread::id pump) {
  int result = SYNC_RESULT_SUCCESS;
  {
    // The download's rows go with the pump's batch: the stored version,
    // written there as the download settles, never reaches the disk first.
    DBCommitGroup::Member rows(LocalDatabases::UserConnection(), pump);
    if (m_pDispatcher) result = m_pDispatcher->DispatchDownTask(*task);
  }
  {
    const juce::ScopedLock hold(m_queueLock);
    m_ended.emplace_back(task, result);
    --m_nInWindow;
  }
  m_windowEnded.signal();
}

int SyncDownTaskManager::RunWindow() {
  const std::thread::id pump = std::this_thread::get_id();
  for (;;) {
    std::vector<DownSyncTask*> start;
    bool settled = false;
    bool running = false;
    bool bothEmpty = false;
    int returned = SYNC_RESULT_SUCCESS;
    {
      const juce::ScopedLock hold(m_queueLock);
      settled = !m_ended.empty();
      returned = SettleWindowLocked();
      // After a failure nothing starts until the pump's wait is over.
      if (returned == SYNC_RESULT_SUCCESS && !m_bStop.load()) {
        while (m_nInWindow == 0 && !m_normal.empty() &&
               (m_normal.front()->m_nOp == DOWN_OP_NONE || !m_normal.front()->HasRecord()))
          RemoveLocked(m_normal, 0);
        start = FillWindowLocked();
      }
      running = m_nInWindow > 0;
      bothEmpty = settled && m_normal.empty() && m_waitAndRetry.empty();
    }
    // The window is empty and the head is no download that may join it: it
    // runs alone.
    if (!running && !settled) return RunHead(DOWN_QUEUE_NORMAL);
    if (!start.empty()) {
      if (!m_crew) m_crew = std::make_unique<TaskCrew>(m_nDownloadsInFlight.load());
      for (DownSyncTask* task : start) m_crew->Post([this, task, pump] { RunInWindow(task, pump); });
    }
    if (bothEmpty) DownSyncPathRegistry::GetInstance()->Reset();
    if (settled || !running) return returned;
    m_windowEnded.wait(-1);
  }
}

void SyncDownTaskManager::WaitForWindow() {
  for (;;) {
    {
      const juce::ScopedLock hold(m_queueLock);
      if (m_nInWindow == 0) {
        SettleWindowLocked();
        return;
      }
    }
    m_windowEnded.wait(-1);
  }
}

bool SyncDownTaskManager::EndRunLocked(int queueNumber, DownSyncTask* task, int result) {
  task->m_bRunning.store(false);
  if (task->m_bDetached) {  // taken out of its queue while it ran
    delete task;
    return false;
  }
  if (m_bStop.load()) return false;
  SettleLocked(queueNumber, task, result);
  return true;
}

void SyncDownTaskManager::SettleLocked(int queueNumber, DownSyncTask* head, int result) {
  std::vector<DownSyncTask*>& queue = *Queue(queueNumber);
  auto at = std::find(queue.begin(), queue.end(), head);
  if (at == queue.end()) return;
  const size_t index = static_cast<size_t>(at - queue.begin());
  switch (result) {
    case SYNC_RESULT_SUCCESS:
      VersionDone(*head);
      RemoveLocked(queue, index);
      break;
    case SYNC_RESULT_CANCEL:
      if (head->m_bSaveOnCancel.load())
        VersionDone(*head);
      else
        VersionDropped(*head);
      RemoveLocked(queue, index);
      break;
    case SYNC_RESULT_ERROR_REMOVE:
      RemoveLocked(queue, index);
      break;
    case SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK:
      if (++head->m_nRetryCount > 3) {
        WriteLog(ErrorLog, "SyncDownTaskManager::RunDownTask", "Download Task try three times");
        RemoveLocked(queue, index);
        m_bGaveUp.store(true);
      }
      break;
    case SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN:
      // Among the waiting tasks, one whose name another item still holds
      // goes behind them: the change that moves that item on may stand
      // there too, and held up behind the name's wait it would run only
      // once this one had spent its tries.
      if ((queueNumber == DOWN_QUEUE_NORMAL &&
           (head->m_nWaitState == DOWN_WAIT_OCCUPIED || head->m_nWaitState == DOWN_WAIT_SERVICE ||
            head->m_nWaitState == DOWN_WAIT_NAME_TAKEN)) ||
          (queueNumber == DOWN_QUEUE_WAIT_AND_RETRY && head->m_nWaitState == DOWN_WAIT_NAME_TAKEN)) {
        // The occupied item (or one the service failed for a while) and
        // the later changes of the same item wait together, in their
        // order; the other items go on meanwhile. A folder move that waits
        // takes the changes under its folder along.
        std::vector<DownSyncTask*> moving{head};
        std::optional<FolderMoveHold> folder;
        if (FolderMoveHold::Holds(*head)) folder.emplace(*head);
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
        for (size_t i = index; i < queue.size();) {
          if (SameItem(*queue[i], *head) || (folder && !queue[i]->m_bRunning.load() && folder->Takes(*queue[i]))) {
            moving.push_back(queue[i]);
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
          } else {
            ++i;
          }
        }
        for (DownSyncTask* task : moving) {
          task->m_nQueue = DOWN_QUEUE_WAIT_AND_RETRY;
          m_waitAndRetry.push_back(task);
        }
      }
      break;
    default:
      break;
  }
}

int SyncDownTaskManager::RunWaitAndRetryTask() {
  DownSyncTask* head = nullptr;
  juce::String sourceFolder;
  {
    const juce::ScopedLock hold(m_queueLock);
    if (m_waitAndRetry.empty()) return SYNC_RESULT_SUCCESS;
    if (m_waitAndRetry.front()->m_nOp == DOWN_OP_FOLDER_MOVE &&
        m_waitAndRetry.front()->m_nWaitState == DOWN_WAIT_OCCUPIED) {
      head = m_waitAndRetry.front();
      // The folder move left the old folder's path in the task's note when it
      // handed the occupied files to the registry.
      sourceFolder = head->m_sNote;
      head->m_pQueueLock = &m_queueLock;
      head->m_bRunning.store(true);
    }
  }
  if (!head) return RunDownTask(DOWN_QUEUE_WAIT_AND_RETRY);

  const bool finished = MovedFolderRegistry::GetInstance()->RunPending(sourceFolder);
  const juce::ScopedLock hold(m_queueLock);
  head->m_bRunning.store(false);
  if (head->m_bDetached) {
    delete head;
    return finished ? SYNC_RESULT_SUCCESS : SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  }
  if (!finished) return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  auto at = std::find(m_waitAndRetry.begin(), m_waitAndRetry.end(), head);
  if (at != m_waitAndRetry.end()) {
    VersionDone(*head);
    RemoveLocked(m_waitAndRetry, static_cast<size_t>(at - m_waitAndRetry.begin()));
  }
  return SYNC_RESULT_SUCCESS;
}

// The heads of the queues, and the downloads that run beside a head: what
// pause, continue, cancel and stop reach.
void SyncDownTaskManager::ForEachHeadLocked(const std::function<void(DownSyncTask&)>& act) {
  for (auto* queue : {&m_normal, &m_waitAndRetry})
    for (size_t i = 0; i < queue->size(); ++i)
      if (i == 0 || (*queue)[i]->m_bRunning.load()) act(*(*queue)[i]);
}

void SyncDownTaskManager::Enable() {
  m_bEnabled.store(true);
  const juce::ScopedLock hold(m_queueLock);
  ForEachHeadLocked([](DownSyncTask& task) {
    if (IsFileTransfer(task)) task.m_operation.Resume();
  });
  WakePumps();
}

void SyncDownTaskManager::Disable() {
  m_bEnabled.store(false);
  const juce::ScopedLock hold(m_queueLock);
  ForEachHeadLocked([](DownSyncTask& task) {
    if (IsFileTransfer(task)) task.m_operation.Pause();
  });
}

void SyncDownTaskManager::CancelHeads() {
  const juce::ScopedLock hold(m_queueLock);
  ForEachHeadLocked([](DownSyncTask& task) {
    task.m_bCancelled.store(true);
    task.m_operation.Cancel();
  });
}

void SyncDownTaskManager::StopHeads() {
  const juce::ScopedLock hold(m_queueLock);
  ForEachHeadLocked([](DownSyncTask& task) { task.m_operation.Stop(); });
  m_bStop.store(true);
}

void SyncDownTaskManager::DropQueued() {
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_normal, &m_waitAndRetry})
    while (!queue->empty()) RemoveLocked(*queue, queue->size() - 1);
}

void SyncDownTaskManager::DropTasksOfDeleted(bool isFile, juce::int64 id, const juce::String& version) {
  DropWaitingTasks(isFile, id, &version, "A change listed before this computer deleted the item is dropped, id is ");
}

void SyncDownTaskManager::DropTasksOfGone(bool isFile, juce::int64 id) {
  DropWaitingTasks(isFile, id, nullptr, "A change listed before the item left the service is dropped, id is ");
}

void SyncDownTaskManager::DropTasksOfUnlisted(const std::function<bool(bool isFile, juce::int64 id)>& listed,
                                              const juce::String& listedUpTo) {
  DropWaitingIf(
      [&](const DownSyncTask& task) {
        const juce::String version = task.GetVersion();
        return task.m_nOp != DOWN_OP_FILE_DELETE && task.m_nOp != DOWN_OP_FOLDER_DELETE && version.isNotEmpty() &&
               SyncHelper::CompareVersionValue(version, listedUpTo) <= 0 &&
               !listed(task.m_bIsFile != 0, task.GetRecordID());
      },
      "A change listed before the item left the service is dropped, id is ");
}

void SyncDownTaskManager::DropWaitingTasks(bool isFile, juce::int64 id, const juce::String* upToVersion, const char* why) {
  DropWaitingIf(
      [&](const DownSyncTask& task) {
        return (task.m_bIsFile != 0) == isFile && task.GetRecordID() == id &&
               !(upToVersion && SyncHelper::CompareVersionValue(task.GetVersion(), *upToVersion) > 0);
      },
      why);
}

void SyncDownTaskManager::DropWaitingIf(const std::function<bool(const DownSyncTask&)>& drop, const char* why) {
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_normal, &m_waitAndRetry})
    for (size_t i = queue->size(); i > 0; --i) {
      DownSyncTask* task = (*queue)[i - 1];
      if (task->m_bRunning.load() || !drop(*task)) continue;
      WriteMessageLog(KeyPoint, why + juce::String(task->GetRecordID()));
      VersionDone(*task);
      RemoveLocked(*queue, i - 1);
    }
}

void SyncDownTaskManager::RemoveHead(int queueNumber) {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<DownSyncTask*>* queue = Queue(queueNumber);
  if (queue && !queue->empty()) RemoveLocked(*queue, 0);
}

bool SyncDownTaskManager::AreQueuesEmpty() {
  const juce::ScopedLock hold(m_queueLock);
  return m_normal.empty() && m_waitAndRetry.empty();
}

bool SyncDownTaskManager::HoldsNewerVersion(const DownSyncTask& task) {
  const juce::String version = task.GetVersion();
  const juce::ScopedLock hold(m_queueLock);
  for (const std::vector<DownSyncTask*>* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* other : *queue)
      if (other != &task && SameItem(*other, task) && SyncHelper::CompareVersionValue(other->GetVersion(), version) > 0)
        return true;
  return false;
}

bool SyncDownTaskManager::HasNewerFileTaskAt(const DownSyncTask& task, juce::int64 parentID,
                                             const juce::String& name) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* queued : *queue)
      if (queued != &task && queued->m_bIsFile && SameItem(*queued, task) && queued->m_pFileData &&
          queued->m_nOp != DOWN_OP_FILE_DELETE && queued->m_pFileData->m_ParentID == parentID &&
          queued->m_pFileData->m_FileName == name &&
          SyncHelper::CompareVersionValue(queued->GetVersion(), task.GetVersion()) > 0)
        return true;
  return false;
}

bool SyncDownTaskManager::MakesFolderBefore(const DownSyncTask& task, juce::int64 folderID) {
  const juce::ScopedLock hold(m_queueLock);
  std::map<juce::int64, bool> known;
  return MakesFolderBeforeLocked(task, folderID, 0, known);
}

bool SyncDownTaskManager::MakesFolderBeforeLocked(const DownSyncTask& task, juce::int64 folderID, int depth,
                                                  std::map<juce::int64, bool>& known) {
  if (depth > kFolderChainLimit) return false;
  const auto seen = known.find(folderID);
  if (seen != known.end()) return seen->second;
  known[folderID] = false;  // a chain of folders that comes back to itself is made by none
  for (const auto* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* queued : *queue) {
      if (queued == &task) break;  // what stands behind it waits for it
      if (!MakesFolder(*queued, folderID)) continue;
      // The maker lands in a folder that is not here and that only a task
      // behind this one makes: each would wait for the other for ever.
      const juce::int64 parent = queued->m_pFolderData ? queued->m_pFolderData->m_ParentID : 0;
      SyncFolderData row;
      if (parent > 0 && QueuesFolderMakerLocked(parent) &&
          !(SyncFileDataManager::SelectSyncFolderDataByID(parent, row) && row.m_FolderPath.isNotEmpty()) &&
          !MakesFolderBeforeLocked(task, parent, depth + 1, known))
        continue;
      return known[folderID] = true;
    }
  return false;
}

bool SyncDownTaskManager::QueuesFolderRelocation(juce::int64 folderID) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* queued : *queue)
      if (!queued->m_bIsFile && queued->GetRecordID() == folderID &&
          (queued->m_nOp == DOWN_OP_FOLDER_MOVE || queued->m_nOp == DOWN_OP_FOLDER_RENAME))
        return true;
  return false;
}

bool SyncDownTaskManager::RunsFolderRelocation(juce::int64 folderID) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* queued : *queue)
      if (queued->m_bRunning.load() && !queued->m_bIsFile && queued->GetRecordID() == folderID &&
          (queued->m_nOp == DOWN_OP_FOLDER_MOVE || queued->m_nOp == DOWN_OP_FOLDER_RENAME))
        return true;
  return false;
}

bool SyncDownTaskManager::WaitsForChangeAtOrBelow(const juce::String& path) {
  if (path.isEmpty()) return false;
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* queued : *queue) {
      if (queued->m_bRunning.load() || queued->m_nWaitState != DOWN_WAIT_NAME_TAKEN) continue;
      const juce::String& at = queued->m_sWaitsForChangeAt;
      if (at == path || SyncHelper::IsUnderFolder(path, at)) return true;
    }
  return false;
}

bool SyncDownTaskManager::MakesFolder(const DownSyncTask& task, juce::int64 folderID) {
  return !task.m_bIsFile && task.GetRecordID() == folderID && task.m_nOp != DOWN_OP_FOLDER_DELETE;
}

bool SyncDownTaskManager::QueuesFolderMakerLocked(juce::int64 folderID) {
  for (const auto* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* queued : *queue)
      if (MakesFolder(*queued, folderID)) return true;
  return false;
}

bool SyncDownTaskManager::HasTasks(int queueNumber) {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<DownSyncTask*>* queue = Queue(queueNumber);
  return queue && !queue->empty();
}

void SyncDownTaskManager::QueueServerFileAdd(const SyncFileData& record, juce::int64 id, juce::int64 parentID) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 1;
  task->m_pFileData = std::make_unique<SyncFileData>(record);
  task->m_nServerID = id;
  task->m_nParentID = parentID;
  task->m_nOp = DOWN_OP_FILE_ADD;
  task->m_nQueue = DOWN_QUEUE_NORMAL;
  task->m_nPriority = PLACE_BEHIND_HEAD;
  task->m_bTracksVersion = FollowUpTracksVersion(record.m_VersionValue);
  AddTask(task);
}

void SyncDownTaskManager::QueueServerFolderAdd(const SyncFolderData& record, juce::int64 id,
                                               juce::int64 parentID) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 0;
  task->m_pFolderData = std::make_unique<SyncFolderData>(record);
  task->m_nServerID = id;
  task->m_nParentID = parentID;
  task->m_nOp = DOWN_OP_FOLDER_ADD;
  task->m_nQueue = DOWN_QUEUE_NORMAL;
  task->m_nPriority = PLACE_BEHIND_HEAD;
  task->m_bRestores = true;
  task->m_bTracksVersion = FollowUpTracksVersion(record.m_VersionValue);
  AddTask(task);
}

bool SyncDownTaskManager::FollowUpTracksVersion(const juce::String& version) {
  // A change that another change queued here holds the stored version back
  // until it is done, as the change that queued it does. But one that came
  // from a folder's pull (after an upload met another device's edit) carries
  // a version past changes elsewhere that no pull listed yet: stored, it
  // would skip those changes for good. Its version is neither listed by a
  // root pull nor behind the stored one.
  if (m_versions.GetCount(version) > 0) return true;
  return SyncHelper::CompareVersionValue(version, SyncRootFolder::GetInstance()->GetGlobalVersion()) <= 0;
}

std::vector<SyncFileData> SyncDownTaskManager::QueuedFileRecords() {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<SyncFileData> out;
  for (const std::vector<DownSyncTask*>* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* task : *queue)
      if (task->m_bIsFile && task->m_pFileData) out.push_back(*task->m_pFileData);
  return out;
}

std::vector<SyncFolderData> SyncDownTaskManager::QueuedFolderRelocations() {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<SyncFolderData> out;
  for (const std::vector<DownSyncTask*>* queue : {&m_normal, &m_waitAndRetry})
    for (const DownSyncTask* task : *queue)
      if (!task->m_bIsFile && task->m_pFolderData &&
          (task->m_nOp == DOWN_OP_FOLDER_MOVE || task->m_nOp == DOWN_OP_FOLDER_RENAME))
        out.push_back(*task->m_pFolderData);
  return out;
}

std::vector<std::pair<int, juce::int64>> SyncDownTaskManager::DescribeQueue(int queueNumber) {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<std::pair<int, juce::int64>> out;
  if (std::vector<DownSyncTask*>* queue = Queue(queueNumber))
    for (const DownSyncTask* task : *queue) out.emplace_back(task->m_nOp, task->GetRecordID());
  return out;
}
