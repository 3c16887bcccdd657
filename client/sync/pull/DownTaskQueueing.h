#pragma once
// How the two server pulls hand a server record to the down task manager: a
// down task with a copy of the record, the log line of the change, then the
// manager's classification and queue.
#include <juce_core/juce_core.h>

#include "client/core/db/SyncFileData.h"
#include "client/core/db/SyncFolderData.h"

class SyncDownTaskManager;
class DownSyncTask;

namespace PullQueue {

DownSyncTask* MakeFileTask(const SyncFileData& record);
DownSyncTask* MakeFolderTask(const SyncFolderData& record);
// Logs the change and queues the task (a task left with op 0 is dropped).
void Queue(SyncDownTaskManager* manager, DownSyncTask* task, const juce::String& opText);

// Holds the stored version back while it lives: the tasks queued first may
// be done before the rest of the listing is queued. Complete() once the whole
// listing was queued; a listing cut short stores nothing of what was done.
class ListingHold {
 public:
  explicit ListingHold(SyncDownTaskManager* manager);
  ~ListingHold();
  ListingHold(const ListingHold&) = delete;
  ListingHold& operator=(const ListingHold&) = delete;
  void Complete() { m_complete = true; }

 private:
  SyncDownTaskManager* m_manager;
  bool m_complete = false;
};

}  // namespace PullQueue
