#pragma once
// The local changes waiting for the service: three queues of UpSyncTask.
// No-depend holds folder changes, file-and-depend the file changes (run only
// while no folder change waits), wait-and-depend the tasks that wait for a
// name conflict and the later changes of their paths. A new change may
// prune older queued changes of the same path (ClassifyTask); the head of a
// queue is never pruned, as a pump may be running it.
//
// Producers (the file-event filter, the down side, the name-conflict code)
// queue from their threads; each of the three up pumps runs the head of one
// queue. The file pump takes the file changes at the head of its queue that
// name no common path (a few times the number set) and runs them that many
// at a time, each next one as one ends (their rows in one commit); the first
// that depends on one before it waits, with everything behind it, for the
// next run. No more of them start after a failure or while folder work, the
// filter's hold, a pause or the stop waits. Running tasks (and those taken to
// run) are never pruned or renamed by a new change.
// The queue lock guards the arrays and is never held while an operation runs;
// a task that a removal meets while it runs is only taken out, and the pump
// that runs it frees it.
#include <atomic>
#include <functional>
#include <vector>

#include <juce_core/juce_core.h>

#include "client/sync/pumps/SyncWakeList.h"
#include "client/sync/tasks/UpSyncTask.h"

class SyncTaskDispatcher;
class SyncStatusTracker;

class SyncUpTaskManager {
 public:
  // Busy states.
  static constexpr int BUSY_IDLE = 0, BUSY_HOLD = 1, BUSY_RUNNING = 2;

  explicit SyncUpTaskManager(SyncTaskDispatcher* dispatcher);
  ~SyncUpTaskManager();
  SyncUpTaskManager(const SyncUpTaskManager&) = delete;
  SyncUpTaskManager& operator=(const SyncUpTaskManager&) = delete;

  // Chooses the queue of a new change (0: not needed) and prunes the older
  // changes it makes unnecessary. Then AddTask.
  void ClassifyTask(UpSyncTask* task);
  // Takes the task; op 0 or a queue that is none of the three deletes it.
  void AddTask(UpSyncTask* task);

  // heldBack, when given, tells a 4 that ran nothing (the filter's hold, or
  // folder changes the file queue waits for) from an operation's: the end
  // of that hold or run wakes the pumps.
  int RunNotDepandUpTask(bool* heldBack = nullptr);
  int RunUpFileAndDepandUpTask(bool* heldBack = nullptr);
  int RunWaitAndDepandUpTask();

  void Enable();
  void Disable();
  bool IsEnabled() const { return m_bEnabled.load(); }
  void CancelHeads();
  // Sets the stop flag of the heads' operations and of the manager.
  void StopHeads();
  void RemoveAllButHeads();
  bool FindTaskByPath(const juce::String& path, int& isFile);
  // Whether a queued task that no pump runs now names the path.
  bool IsPathNamedByWaitingTask(const juce::String& path);
  // Whether any queued task names the path, one of the wait-and-depend queue
  // or one a pump runs now included.
  bool IsPathNamedByAnyTask(const juce::String& path);
  // Whether a queued rename or move takes a file away from the path: the
  // path's record is that file's, not the record of what is there now.
  bool IsFileLeaving(const juce::String& path);
  // Whether a queued rename or move, not up yet, takes a file to the path.
  bool IsFileArriving(const juce::String& path);
  // Where the first queued rename or move of the file at the path, not up
  // yet, takes it; the path itself when none.
  juce::String PathAfterFileRelocation(const juce::String& path);
  // Whether a rename or move queued before the task of the sequence number
  // (one waiting, say) takes a file away from the path.
  bool IsFileLeavingBefore(const juce::String& path, juce::int64 sequence);
  // The same for one queued after it (the file renamed on again, say).
  bool IsFileLeavingAfter(const juce::String& path, juce::int64 sequence);
  // Whether a folder's addition at the path is queued, waiting or running.
  bool IsFolderAddQueued(const juce::String& path);
  // Whether a folder's removal from the path is queued, waiting or running.
  bool IsFolderDeleteQueued(const juce::String& path);
  // Takes back a folder's removal at path that is queued and not running.
  void WithdrawFolderDelete(const juce::String& path);
  // Where path is on the disk after the queued (or running) renames of
  // folders at or above it, in their order: the rows keep the old names
  // until a rename has gone up.
  juce::String PathAfterFolderRenames(const juce::String& path);
  // The other way: where the rows place a path on the disk while those
  // renames are still to go up.
  juce::String PathBeforeFolderRenames(const juce::String& path);
  // Whether a queued (or running) rename or move of a folder takes it to path.
  bool IsFolderRenameTarget(const juce::String& path);
  // Where the first queued (or running) rename or move of a folder takes the
  // folder at path; "" when none does.
  juce::String FolderRenameTargetFrom(const juce::String& path);
  // The path of a new file queued or going up whose content has the MD5 (as
  // the task knows it); "" when none.
  juce::String FileAddWithContent(const juce::String& md5);
  bool AreQueuesEmpty();
  bool HasTasks(int queue);
  void UpdateFromServerWhenIdle();

  // A folder or file the down side or the moved-folder registry found to
  // upload, behind the head of its queue, without classification.
  void QueueLocalFolderAdd(const juce::String& path);
  void QueueLocalFileAdd(const juce::String& path);
  // The down side renamed oldFolder to newFolder on the disk: every queued
  // task below it (but one a pump runs) takes the new path, or it would find
  // its file gone.
  // A removal of the folder of keptFolderID queued at oldFolder itself stays.
  void RepathUnder(const juce::String& oldFolder, const juce::String& newFolder, juce::int64 keptFolderID = 0);
  // A removal of the folder of the id is queued (or going up) at the path.
  bool IsFolderRemovalQueued(const juce::String& path, juce::int64 folderID);

  // The file-event filter holds the pumps (1) while it translates a change.
  void SetBusyState(int state);
  // The filter's hold ends (state 0): the pumps it held back look again.
  void EndHold();
  int GetBusyState();
  // The filter's hold, taken only while no up operation runs (one step, so
  // that a pump can't start between the look and the hold). Refused, it
  // keeps the running uploads from starting more for a while.
  bool TryHold();

  // (op, path) of each queued task, head first; for tests and logs.
  std::vector<std::pair<int, juce::String>> DescribeQueue(int queue);

  // Uploads of the file queue that may run at once (at least one).
  void SetUploadsInFlight(size_t count) { m_nUploadsInFlight.store(count ? count : 1); }
  // Called after a task was queued (no lock held), e.g. to wake the pumps
  // from their waits; set before any task is queued.

  // The pumps' events: AddTask and Enable set them; so do the pumps after
  // each run, as a run moves and ends tasks.
  SyncWakeList& GetWakeList() { return m_wakeList; }
  void WakePumps(HANDLE except = nullptr) { m_wakeList.SetAll(except); }

  std::atomic<bool> m_bStop{false};

 private:
  // Whether a file rename or move away from the path is queued after (or
  // before) the task of the sequence number.
  bool IsFileLeavingBeside(const juce::String& path, juce::int64 sequence, bool after);
  // Whether a queued file rename or move has `end` (its source or its target) at path.
  bool IsFileRelocationQueued(const juce::String& path, juce::String UpSyncTask::*end);
  // Whether a task of folder operation op at path is queued, waiting or running.
  bool IsFolderOpQueued(const juce::String& path, int op);
  // The head of the queue and the uploads that may run beside it.
  std::vector<UpSyncTask*> TakeRunLocked(std::vector<UpSyncTask*>& queue, int queueNumber);
  // Whether a rename or move queued behind the new file at index (or the
  // incoming one, after them) takes its path before the file itself leaves
  // it: a new file that a rename then replaced is no longer there to upload.
  static bool ReplacedByLaterRelocation(const std::vector<UpSyncTask*>& queue, size_t index,
                                        const UpSyncTask* incoming = nullptr);
  // After a task ran: false when it was taken out meanwhile (then freed) or
  // the manager stops; its result is then not handled.
  bool SettleLocked(UpSyncTask* task);
  // Whether a run that gave up did so only because a folder of its paths
  // moved under it meanwhile: then it runs again at the new paths.
  static bool DroppedForAFolderMovedInItsRunLocked(const UpSyncTask& task, int result);
  // The task's paths at or below oldFolder move below newFolder.
  static void RepathLocked(UpSyncTask& task, const juce::String& oldFolder, const juce::String& newFolder,
                           SyncStatusTracker* tracker);
  // The task is the removal of the folder of the id at the path itself.
  static bool IsRemovalOfFolderAt(const UpSyncTask& task, const juce::String& path, juce::int64 folderID);
  // The task's run is over: it takes the folder moves that came meanwhile.
  static void EndRunLocked(UpSyncTask& task);
  // The queue's head and every task of it that runs.
  template <class Visit>
  void ForEachRunningLocked(std::vector<UpSyncTask*>& queue, Visit visit) {
    for (size_t i = 0; i < queue.size(); ++i)
      if (i == 0 || queue[i]->m_bRunning.load()) visit(*queue[i]);
  }
  std::vector<UpSyncTask*>* Queue(int queue);
  // Whether a queued task names the path; one a pump runs now only when running.
  bool NamedByTask(const juce::String& path, bool running);
  int RunQueue(int queue, bool* heldBack = nullptr);
  void HandleResult(int queueNumber, UpSyncTask* head, int result);
  void RemoveLocked(std::vector<UpSyncTask*>& queue, size_t index);
  void RemoveTask(UpSyncTask* task);
  // Later tasks of the queue that refer to the head's path take its new name.
  void ApplyRenameLocked(std::vector<UpSyncTask*>& queue, const UpSyncTask& head);
  void ProcessWaitingTask(UpSyncTask* task);
  void ProcessHaveNoParentID(UpSyncTask* task);
  // Moves the task behind a later folder rename or add of the queue that gives
  // one of its parents a row; false when there is none.
  bool WaitBehindParentsMakerLocked(std::vector<UpSyncTask*>& queue, UpSyncTask& task);
  void MoveToWaitQueue(UpSyncTask* task);
  void ProcessFailedTask(UpSyncTask* task);
  // A task of the wait-and-depend queue that names the new task's paths.
  bool WaitsForSamePathLocked(const UpSyncTask& task);
  void ClassifyFolderDeleteLocked(UpSyncTask& task);
  const UpSyncTask* OtherFolderRenamedToLocked(const UpSyncTask& removal) const;
  // Whether the folder rename takes another folder than the one removed.
  bool RenamesOtherFolderLocked(const UpSyncTask& rename, const UpSyncTask& removal) const;
  void HoldRenameToItsNameLocked(const UpSyncTask& removal);
  // Whether the folder's removal would take off the service only what an
  // addition of that very path, queued and not run yet, is to make there.
  bool UndoesOnlyQueuedAddLocked(const UpSyncTask& removal) const;
  // Whether a folder rename waiting in the file queue takes the path (or a
  // folder above it) as its new name: a folder change there goes behind it.
  bool WaitsBehindFolderRenameLocked(const juce::String& path);
  std::vector<const UpSyncTask*> FolderRenamesLocked() const;
  // Where the item a queued task names stands once the folder renames queued
  // behind it have gone up.
  juce::String PathAfterLaterFolderRenamesLocked(const UpSyncTask& task) const;
  void ClassifyFolderRenameLocked(UpSyncTask& task);
  // A move, rename or removal of an item: of the item at its paths when it was queued.
  static bool OfAnItemAtItsPlace(const UpSyncTask& task);
  // The folder rename to the path that runs now, should it have changes of
  // the folder that had the name before it queued; null otherwise.
  const UpSyncTask* RunningFolderRenameToLocked(const juce::String& path) const;
  // The task is one of those changes of the folder rename's.
  static bool IsOtherAtNameOf(const UpSyncTask& rename, const UpSyncTask& task);

  std::vector<UpSyncTask*> m_noDepend;
  std::vector<UpSyncTask*> m_fileAndDepend;
  std::vector<UpSyncTask*> m_waitAndDepend;
  SyncTaskDispatcher* m_pDispatcher;
  juce::CriticalSection m_queueLock;
  std::atomic<bool> m_bEnabled{true};
  std::atomic<size_t> m_nUploadsInFlight{1};
  // A pump's run, begun only while the filter does not hold (one step);
  // the state goes back to idle when the last running pump ends.
  bool TryBeginRun();
  void EndRun();
  // The filter asked for its hold lately and was refused.
  bool HoldAsked();
  static constexpr juce::uint64 kHoldAskedMs = 2000;
  // File changes taken for one run: this many times the uploads in flight.
  static constexpr size_t kWindowTurns = 4;

  int m_nBusyState = BUSY_IDLE;
  int m_nRunning = 0;
  juce::uint64 m_nHoldAskedMs = 0;  // process clock of the refused ask, plus 1; 0: none
  juce::CriticalSection m_busyLock;
  SyncWakeList m_wakeList;
};
