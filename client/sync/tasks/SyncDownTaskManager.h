#pragma once
// The server changes waiting for the local disk: a normal queue and a
// wait-and-retry queue of DownSyncTask. Producers (the server pull, the
// server-update filter, the down operations) queue from their threads; the
// two down pumps each run the head of one queue. The queue lock guards both
// arrays and is never held while an operation runs; a task that a removal
// meets while it runs is only taken out, and the pump that runs it frees it.
// The pending-version list decides when the root's stored version advances.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <juce_core/juce_core.h>

#include "client/core/db/SyncFileData.h"
#include "client/core/db/SyncFolderData.h"
#include "client/sync/pumps/SyncWakeList.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "client/sync/tasks/PendingVersionList.h"
#include "client/sync/tasks/TaskCrew.h"

class SyncTaskDispatcher;

class SyncDownTaskManager {
 public:
  explicit SyncDownTaskManager(SyncTaskDispatcher* dispatcher);
  ~SyncDownTaskManager();
  SyncDownTaskManager(const SyncDownTaskManager&) = delete;
  SyncDownTaskManager& operator=(const SyncDownTaskManager&) = delete;

  // Sets the task's queue: 2 when the wait-and-retry queue holds a task of
  // the same item or a folder move that waits with the task's item under its
  // folder, else 1.
  void ClassifyTask(DownSyncTask* task);
  // Takes the task; op 0 or queue 0 deletes it. A copy of a task waiting in
  // the normal queue (same item and version, not the head) replaces it,
  // unless the copy is a deletion.
  void AddTask(DownSyncTask* task);

  // Runs the head of the queue (1 normal, 2 wait-and-retry) and acts on the
  // result; 0 for an empty queue. With several downloads allowed in flight,
  // the normal queue runs a window: the downloads of distinct files that
  // stand together from the head run at once on the manager's own threads,
  // and each one that ends makes room for the next behind them. A call then
  // acts on the downloads that ended (waiting for one when none has), fills
  // the window again and returns the first result that is no success (the
  // pump's wait follows it; no download starts until the next call), else 0.
  // Downloads may still run when it returns: the next call takes them up.
  // Anything else at the head runs alone on the calling thread once the
  // window is empty.
  int RunDownTask(int queue);
  // Waits until no download of the window runs (at the pump's end).
  void WaitForWindow();
  // How many file downloads may run at once (1 at construction). Each mostly
  // waits: for the service's answers and for its file to reach the disk.
  void SetDownloadsInFlight(size_t count) { m_nDownloadsInFlight.store(count ? count : 1); }
  // Called after a task was queued (no lock held), e.g. to wake the pumps
  // from their waits; set before any task is queued.
  // The wait-and-retry head; a folder move that waits for occupied files is
  // finished by the moved-folder registry instead of being run again.
  int RunWaitAndRetryTask();

  void Enable();
  void Disable();
  bool IsEnabled() const { return m_bEnabled.load(); }
  void CancelHeads();
  // Sets the stop flag of the heads' operations and of the manager.
  void StopHeads();
  // Every task leaves both queues (a running one is freed by its pump).
  void DropQueued();
  // An item this computer deleted on the service, at the version its row had:
  // its waiting tasks listed at that version or before would make it again
  // here. Those of a later version (a change made elsewhere) stay.
  void DropTasksOfDeleted(bool isFile, juce::int64 id, const juce::String& version);
  // An item a full pull no longer finds anywhere on the service: each of its
  // waiting tasks was listed before it went, and would make it again here
  // (an empty file's download asks the service nothing).
  void DropTasksOfGone(bool isFile, juce::int64 id);
  // The items a full listing of the tree (whose newest version is listedUpTo)
  // does not hold, whether or not they have a row here: each waiting task that
  // makes or changes one at a version up to listedUpTo was listed before the
  // item left the service, and would make it again here after the listing
  // took the stored version past its deletion. A task of a later version may
  // be of an item made since; a deletion removes nothing that is listed.
  void DropTasksOfUnlisted(const std::function<bool(bool isFile, juce::int64 id)>& listed,
                           const juce::String& listedUpTo);
  void RemoveHead(int queue);
  bool AreQueuesEmpty();
  // Whether either queue holds a later version of the task's item.
  bool HoldsNewerVersion(const DownSyncTask& task);
  bool HasTasks(int queue);
  // Whether a task of a newer version of task's file, other than a delete,
  // is queued with its record in that folder under that name.
  bool HasNewerFileTaskAt(const DownSyncTask& task, juce::int64 parentID, const juce::String& name);
  // Whether a queued task that makes, moves or renames the folder folderID
  // runs before task or beside it (in the other queue, or ahead of it in its
  // own): task may wait for it without holding it up.
  // A maker that itself waits for a folder made only behind task does not
  // count.
  bool MakesFolderBefore(const DownSyncTask& task, juce::int64 folderID);
  // Whether either queue holds a move or rename of the folder: the service
  // keeps it elsewhere now, and that task takes it from its place here.
  bool QueuesFolderRelocation(juce::int64 folderID);
  // Whether a move or rename of the folder runs now (on either pump).
  bool RunsFolderRelocation(juce::int64 folderID);
  // Whether a queued task waits for a change of the user's at the path or
  // below it that is still to go up: the pull that listed it cannot end
  // before that change has gone.
  bool WaitsForChangeAtOrBelow(const juce::String& path);
  void ClearPendingVersions() { m_versions.Clear(); }
  // Around the queueing of a pull's listing: no version is stored until all
  // of the listing's versions are pending (see PendingVersionList::Hold).
  void HoldVersions() { m_versions.Hold(); }
  void ReleaseVersions(bool complete);
  PendingVersionList& GetPendingVersions() { return m_versions; }

  // A download of the server's file or a creation of its folder, behind the
  // normal queue's head, without classification.
  void QueueServerFileAdd(const SyncFileData& record, juce::int64 id, juce::int64 parentID);
  void QueueServerFolderAdd(const SyncFolderData& record, juce::int64 id, juce::int64 parentID);

  // The service's records of the files queued to come down, in either queue.
  std::vector<SyncFileData> QueuedFileRecords();
  // The service's records of the folder moves and renames queued, in either queue.
  std::vector<SyncFolderData> QueuedFolderRelocations();

  // (op, record id) of each queued task, head first; for tests and logs.
  std::vector<std::pair<int, juce::int64>> DescribeQueue(int queue);

  SyncTaskDispatcher* GetDispatcher() const { return m_pDispatcher; }

  // The events of the threads that wait for the queues (the pumps, the
  // server-update filter). AddTask and Enable set them; so do the pumps
  // after each run, as a run moves and ends tasks.
  SyncWakeList& GetWakeList() { return m_wakeList; }
  void WakePumps(HANDLE except = nullptr) { m_wakeList.SetAll(except); }

  std::atomic<bool> m_bStop{false};

 private:
  static constexpr int kFolderChainLimit = 64;
  bool MakesFolderBeforeLocked(const DownSyncTask& task, juce::int64 folderID, int depth,
                               std::map<juce::int64, bool>& known);
  bool QueuesFolderMakerLocked(juce::int64 folderID);
  // Under the queue lock: whether the task changes an item under a folder
  // whose move waits in the wait-and-retry queue (it then waits behind it).
  bool HeldByWaitingFolderMoveLocked(DownSyncTask& task);
  // The task creates, renames or moves the folder (anything but its removal).
  static bool MakesFolder(const DownSyncTask& task, juce::int64 folderID);
  std::vector<DownSyncTask*>* Queue(int queue);
  // Whether a task queued by QueueServerFileAdd or QueueServerFolderAdd at
  // the version takes part in the stored version.
  bool FollowUpTracksVersion(const juce::String& version);
  // Under the queue lock: out of its queue and freed (or only taken out when
  // it runs).
  void RemoveLocked(std::vector<DownSyncTask*>& queue, size_t index);
  // The item's tasks that do not run yet leave the queues, each with the line
  // why and the id; with a version, only those listed at it or before.
  void DropWaitingTasks(bool isFile, juce::int64 id, const juce::String* upToVersion, const char* why);
  // Every waiting (not running) task that drop picks leaves its queue, its version done.
  void DropWaitingIf(const std::function<bool(const DownSyncTask&)>& drop, const char* why);
  void ReleaseTask(DownSyncTask* task);
  static void StoreVersion(const juce::String& version);
  void VersionDone(DownSyncTask& task);
  void VersionDropped(DownSyncTask& task);
  // The item's identity for duplicate tests.
  static bool SameItem(const DownSyncTask& a, const DownSyncTask& b);
  // Runs the head alone on the calling thread.
  int RunHead(int queueNumber);
  // The normal queue's window of downloads.
  int RunWindow();
  // Under the queue lock: the downloads that may join the window, each
  // marked running.
  std::vector<DownSyncTask*> FillWindowLocked();
  // Under the queue lock: acts on the downloads of the window that ended;
  // returns the first result that is no success, else 0.
  int SettleWindowLocked();
  // Runs on a thread of the crew.
  void RunInWindow(DownSyncTask* task, std::thread::id pump);
  // Under the queue lock: each queue's head and the tasks running beside it.
  void ForEachHeadLocked(const std::function<void(DownSyncTask&)>& act);
  // Under the queue lock: acts on the result of a task that ran.
  void SettleLocked(int queueNumber, DownSyncTask* task, int result);
  // Under the queue lock: a task that ran is no longer running; one taken out
  // of its queue meanwhile goes, and unless the manager stops the result is
  // acted on. False when the task went or the manager stops.
  bool EndRunLocked(int queueNumber, DownSyncTask* task, int result);

  std::vector<DownSyncTask*> m_normal;
  std::vector<DownSyncTask*> m_waitAndRetry;
  SyncTaskDispatcher* m_pDispatcher;
  juce::CriticalSection m_queueLock;
  PendingVersionList m_versions;
  std::atomic<bool> m_bEnabled{true};
  std::atomic<size_t> m_nDownloadsInFlight{1};
  // A task used up its tries and went since the last run ended.
  std::atomic<bool> m_bGaveUp{false};
  SyncWakeList m_wakeList;
  // The window: downloads running on the crew, and those that ended with
  // their results, under the queue lock; the event says one ended.
  size_t m_nInWindow = 0;
  std::vector<std::pair<DownSyncTask*, int>> m_ended;
  juce::WaitableEvent m_windowEnded;
  std::unique_ptr<TaskCrew> m_crew;
};
