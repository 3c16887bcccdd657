#pragma once
// One local change that must reach the service. Owned by the up task manager
// while queued; the pump that runs it and the manager's other callers meet
// under the manager's queue lock, except for the flags other threads set on
// a running task (cancelled, running), its operation (SyncOperationSlot) and
// the fields its operation writes while it runs (source id, wait reason,
// retry time), which are atomic.
#include <atomic>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

#include "client/sync/tasks/RunningTaskEdits.h"
#include "client/sync/tasks/SyncOperationSlot.h"
#include "client/sync/tasks/SyncTaskPlacement.h"

// Operation codes of up tasks.
enum UpSyncOp {
  UP_OP_NONE = 0,
  UP_OP_FILE_ADD = 1,
  UP_OP_FILE_MOVE = 2,
  UP_OP_FILE_DELETE = 3,
  UP_OP_FILE_RENAME = 4,
  UP_OP_FILE_MODIFY = 5,
  UP_OP_FOLDER_ADD = 6,
  UP_OP_FOLDER_DELETE = 7,
  UP_OP_FOLDER_RENAME = 8,
};

// Queues of the up task manager.
enum UpSyncQueue { UP_QUEUE_NO_DEPEND = 1, UP_QUEUE_FILE_AND_DEPEND = 2, UP_QUEUE_WAIT_AND_DEPEND = 3 };

// Why an operation asked to wait (result 4).
enum UpWaitReason {
  UP_WAIT_NONE = 0,
  UP_WAIT_NO_PARENT_ID = 1,
  UP_WAIT_NAME_CONFLICT = 3,
  UP_WAIT_DIRS_NUM = 5,
  UP_WAIT_FILES_NUM = 6,
  UP_WAIT_CAPACITY = 7,
  // Waits for the pull to catch up with a version this computer made, or for
  // a local change still on its way; the changes behind it go on meanwhile,
  // since what it waits for may wait for them.
  UP_WAIT_FOR_PULL = 8,
  // The service failed in a way it gets over (a 5xx answer): the task stays
  // where it is and is tried again once its time has come.
  UP_WAIT_SERVICE = 9,
};

class UpSyncTask : public RunningTaskEdits {
 public:
  // Takes the next number of the process-wide sequence (the first task gets 1).
  UpSyncTask();
  UpSyncTask(const UpSyncTask&) = delete;
  UpSyncTask& operator=(const UpSyncTask&) = delete;

  // A file move or rename with nothing left to carry: its new place is gone
  // before it went up (wherever the file is now is reported on its own), or
  // holds the file as an item of its own already. What is left to send is
  // the removal of the old place.
  void TurnMoveIntoRemovalOfSource();
  juce::int64 m_nSequence = 0;
  int m_nReserved1 = 0;
  int m_nReserved2 = 0;
  int m_bIsFile = 1;
  juce::String m_sPath;
  juce::String m_sSrcPath;
  juce::String m_sMd5;
  juce::int64 m_nSize = 0;
  // The file's modification time (ns) when m_sMd5 and m_nSize were taken from
  // one read of it; 0 when the digest was taken apart from them.
  juce::int64 m_nModifiedNs = 0;
  juce::int64 m_nID = 0;
  // Written by the running operation while other threads look at the task
  // under the queue lock (the operation does not take it): atomic, as are the
  // wait reason and the retry time.
  std::atomic<juce::int64> m_nSrcID{0};
  juce::int64 m_nParentID = 0;
  juce::int64 m_nSrcParentID = 0;
  SyncOperationSlot m_operation;
  int m_nOp = UP_OP_NONE;
  int m_nQueue = UP_QUEUE_NO_DEPEND;
  std::atomic<int> m_nWaitReason{UP_WAIT_NONE};
  int m_nDepthFlag = 0;
  int m_nRetryCount = 0;
  // Transient service failures in a row, and the process-clock time before
  // which the task is not tried again (UP_WAIT_SERVICE).
  int m_nServiceFailures = 0;
  std::atomic<juce::uint64> m_nRetryAfterMs{0};
  // The service's id of the new file whose completion this task sent without
  // an answer: the service may hold the file complete, and another device may
  // have renamed or moved it since, so the next run asks for it by its id.
  juce::int64 m_nUnansweredID = 0;
  // The content that completion declared: the file may be written again
  // here before the retry.
  juce::String m_sUnansweredMd5;
  // Turns a folder's task has waited: a delete for the pull of its own newer
  // version, a new folder for the report of another that left its place.
  int m_nPullWaits = 0;
  // A folder's deletion that waited: the folder's id and the newest version
  // known below it when it first waited. What the service holds there newer
  // than that was put in since (by this computer too), and is not taken.
  juce::int64 m_nRemovalSawID = 0;
  juce::String m_sRemovalSaw;
  int m_bRenamePending = 0;
  juce::String m_sNewName;
  // A folder's rename that took the service's free name while the removal of
  // the folder that had its name here waits in the queue: that folder's id.
  // Its removal stays at the name, as it is of that folder, not this one.
  juce::int64 m_nRemovalKeptID = 0;
  // A folder's rename: the changes of items moved or removed below the name
  // it takes that were queued before it (by their sequence). They are of the
  // folder that had the name then, and stay there should the service give
  // this folder another name.
  std::vector<juce::int64> m_othersAtName;
  // A folder's deletion that is the old side of a move made here (the move
  // goes up as a new folder, its files moved into it, and this deletion):
  // the folder's new place here.
  juce::String m_sMovedTo;
  // A folder's deletion: the new files below it whose uploads it dropped
  // after their completions went unanswered. The service may hold them,
  // this computer's own, and they go with the folder.
  struct UnansweredUpload {
    juce::String path;
    juce::int64 id = 0;
    juce::String md5;
  };
  std::vector<UnansweredUpload> m_unansweredBelow;
  std::atomic<bool> m_bCancelled{false};
  int m_nPlacement = PLACE_APPEND;
  std::atomic<bool> m_bRunning{false};
  // Guarded by the manager's queue lock: taken out of its queue while it ran
  // (its pump frees it).
  bool m_bDetached = false;
  // Guarded by the manager's queue lock: folders the down side renamed or
  // moved on the disk (old, new) while the task ran; its paths follow them
  // once its run is over, for the run that may come again.
  std::vector<std::pair<juce::String, juce::String>> m_repathsAfterRun;
};
