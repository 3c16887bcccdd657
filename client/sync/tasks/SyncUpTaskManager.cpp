#include "client/sync/tasks/SyncUpTaskManager.h"

#include <algorithm>
#include <cstdint>

#include <sys/stat.h>

#include "client/core/LogWriter.h"
#include "client/core/account/AccountData.h"
#include "client/sync/LocalPathGuard.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/dispatch/SyncTaskDispatcher.h"
#include "client/sync/ops/SyncBaseOperation.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/NameConflictRegistry.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/SideBySide.h"
#include "common/PathText.h"
#include "win32/Clock.h"

namespace {

bool IsTransfer(int op) { return op == UP_OP_FILE_ADD || op == UP_OP_FILE_MODIFY; }

// A file's rename or move that takes it somewhere else.
bool IsFileRelocation(const UpSyncTask& task) {
  return (task.m_nOp == UP_OP_FILE_RENAME || task.m_nOp == UP_OP_FILE_MOVE) && task.m_sSrcPath != task.m_sPath;
}

// A task the service failed for a moment, whose time to try again has not
// come. A cancelled one has nothing to try: it ends at its next run.
bool WaitsForService(const UpSyncTask& task) {
  return task.m_nWaitReason == UP_WAIT_SERVICE && !task.m_bCancelled.load() &&
         win32::CurrentClock().NowMs() < task.m_nRetryAfterMs;
}

// An empty path names nothing: a new file found by the start-up walk has no
// source, and two of them are not one path.
bool Names(const UpSyncTask& task, const juce::String& path) {
  return path.isNotEmpty() && (task.m_sPath == path || task.m_sSrcPath == path);
}

bool Under(const juce::String& folder, const juce::String& path) { return SyncHelper::IsUnderFolder(folder, path); }

juce::String Rebase(const juce::String& path, const juce::String& oldFolder, const juce::String& newFolder) {
  return newFolder + path.substring(oldFolder.length());
}

// Levels of the path below the root: an item in the root is at 1, one in a
// folder of the root at 2, and so on.
int DepthBelowRoot(const juce::String& root, const juce::String& path) {
  if (!Under(root, path)) return 0;
  const juce::String relative = path.substring(root.length()).trimCharactersAtStart(juce::File::getSeparatorString());
  int depth = 1;
  for (auto p = relative.getCharPointer(); !p.isEmpty(); ++p)
    if (*p == juce::File::getSeparatorChar()) ++depth;
  return depth;
}

void ReportFailed(const juce::String& path) {
  if (ISyncNotifyUI* sink = GetSyncNotifyUI()) sink->NotifyPathStatus(path, SYNC_PATH_FAILED);
}

UpSyncTask* MakeFolderAdd(const juce::String& path, int queue) {
  auto* task = new UpSyncTask();
  task->m_bIsFile = 0;
  task->m_sPath = path;
  task->m_sSrcPath = path;
  task->m_nOp = UP_OP_FOLDER_ADD;
  task->m_nQueue = queue;
  return task;
}

}  // namespace

SyncUpTaskManager::SyncUpTaskManager(SyncTaskDispatcher* dispatcher) : m_pDispatcher(dispatcher) {}

SyncUpTaskManager::~SyncUpTaskManager() {
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend}) {
    for (UpSyncTask* task : *queue) delete task;
    queue->clear();
  }
}

std::vector<UpSyncTask*>* SyncUpTaskManager::Queue(int queue) {
  switch (queue) {
    case UP_QUEUE_NO_DEPEND: return &m_noDepend;
    case UP_QUEUE_FILE_AND_DEPEND: return &m_fileAndDepend;
    case UP_QUEUE_WAIT_AND_DEPEND: return &m_waitAndDepend;
    default: return nullptr;
  }
}

void SyncUpTaskManager::RemoveLocked(std::vector<UpSyncTask*>& queue, size_t index) {
  UpSyncTask* task = queue[index];
  if (&queue == &m_waitAndDepend)
    WriteMessageLog(KeyPoint, "Up Wait And Depand Task Size is " + juce::String(static_cast<int>(queue.size())));
  queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
  if (IsTransfer(task->m_nOp))
    if (SyncStatusTracker* tracker = GetSyncStatusTracker()) tracker->RemoveUpFile(task->m_sPath);
  if (task->m_bRunning.load())
    task->m_bDetached = true;
  else
    delete task;
}

void SyncUpTaskManager::RemoveTask(UpSyncTask* task) {
  std::vector<UpSyncTask*>* queue = Queue(task->m_nQueue);
  if (!queue) return;
  auto at = std::find(queue->begin(), queue->end(), task);
  if (at != queue->end()) RemoveLocked(*queue, static_cast<size_t>(at - queue->begin()));
}

bool SyncUpTaskManager::WaitsForSamePathLocked(const UpSyncTask& task) {
  for (size_t i = m_waitAndDepend.size(); i > 1; --i) {
    const UpSyncTask* waiting = m_waitAndDepend[i - 1];
    if (!waiting) {
      WriteMessageLog(ErrorLog, "pCheckUpSyncTask is null In CheckUpSyncTaskInWaitAndDepanedArray");
      continue;
    }
    if (Names(*waiting, task.m_sPath) || Names(*waiting, task.m_sSrcPath)) return true;
  }
  return false;
}

namespace {

// Something queued after the change at index arrives at the name that change
// takes its file from (a rename or move of another file, a new file): the
// file left that name before the other one came.
bool NameTakenAfter(const std::vector<UpSyncTask*>& queue, size_t index) {
  const juce::String& left = queue[index]->m_sSrcPath;
  return std::any_of(queue.begin() + static_cast<std::ptrdiff_t>(index) + 1, queue.end(), [&left](const UpSyncTask* later) {
    return later->m_nOp != UP_OP_FILE_DELETE && later->m_sPath == left;
  });
}

// A regular file stands at the path, reached through no link.
bool RegularFileAt(const juce::String& path) {
  struct stat info {};
  return !LocalPathGuard::IsThroughLink(path) && lstat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void SyncUpTaskManager::ClassifyTask(UpSyncTask* task) {
  if (!task) return;
  const juce::ScopedLock hold(m_queueLock);
  if (task->m_nOp != UP_OP_FOLDER_ADD && WaitsForSamePathLocked(*task)) {
    task->m_nQueue = UP_QUEUE_WAIT_AND_DEPEND;
    return;
  }
  SyncStatusTracker* tracker = GetSyncStatusTracker();
  std::vector<UpSyncTask*>& files = m_fileAndDepend;
  // Walks the file-and-depend queue from its end down to index 1 (the head
  // may be running, and uploads beside it are passed over), dropping tasks
  // without op code on the way.
  auto scan = [&](auto&& visit) {
    for (size_t i = files.size(); i > 1; --i) {
      if (i - 1 >= files.size()) continue;
      UpSyncTask* queued = files[i - 1];
      if (queued->m_bRunning.load()) continue;  // an upload beside the head: left as the head is
      if (queued->m_nOp == UP_OP_NONE) {
        RemoveLocked(files, i - 1);
        continue;
      }
      if (!visit(queued, i - 1)) break;
    }
  };

  // A new file queued at the name a rename or move now takes was replaced by
  // it: what stands there is the relocated file.
  auto DropAddsReplacedBy = [&](const UpSyncTask& relocation) {
    scan([&](UpSyncTask* queued, size_t index) {
      if (queued->m_sPath == relocation.m_sPath && ReplacedByLaterRelocation(files, index, &relocation))
        RemoveLocked(files, index);
      return true;
    });
  };

  // The service holds the file at the task's source already, or will once a
  // queued move or rename of a stored file has taken it there. Asked by
  // relocations only: a burst of new files never walks the queue for it.
  // So it does, too, once an upload of the source that the scan passes over
  // (the head, or one running beside it) is through: carried by a later
  // upload queued at the source, the relocation would leave that one at a
  // name with no file, and the service would keep both.
  auto storedSource = [&] {
    return task->m_nSrcID != 0 || std::any_of(files.begin(), files.end(), [&](const UpSyncTask* queued) {
             if (queued->m_sPath != task->m_sSrcPath) return false;
             const bool passedOver = queued == files.front() || queued->m_bRunning.load();
             return IsFileRelocation(*queued) || (passedOver && IsTransfer(queued->m_nOp));
           });
  };
  // A new file, not up yet, leaves its name and another file stands there
  // now: the reports of both additions were folded into the queued one,
  // which is the other file's now. Carried along, it would leave that file
  // never sent; it stays, and the relocation becomes the first file's own
  // addition at its new place.
  auto addedAnewAtSource = [&] {
    if (task->m_sSrcPath.equalsIgnoreCase(task->m_sPath) || !RegularFileAt(task->m_sSrcPath)) return false;
    task->m_nOp = UP_OP_FILE_ADD;
    task->m_sSrcPath = task->m_sPath;
    task->m_nParentID = 0;    // asked by its path
    task->m_nModifiedNs = 0;  // the upload takes digest and size together
    return true;
  };
  // A folder stands where a file was: the file's uploads have nothing left
  // to send. Kept, they would say a file stands at the name, and the folder's
  // rename would be taken for that file's removal: the service would keep the
  // folder under its old name. The head (between tries, say) and those
  // running are cancelled; the others go. Each one's unanswered completion
  // is handed to `taken`.
  auto DropUploadsOfReplacedFile = [&](auto&& taken) {
    for (size_t i = files.size(); i > 0; --i) {
      UpSyncTask* queued = files[i - 1];
      if (queued->m_sPath != task->m_sPath || !IsTransfer(queued->m_nOp)) continue;
      taken(*queued);
      if (i > 1 && !queued->m_bRunning.load()) {
        RemoveLocked(files, i - 1);
        continue;
      }
      SyncBaseOperation::RemoveFromTips(queued->m_sPath);
      queued->m_bCancelled.store(true);
    }
  };
  switch (task->m_nOp) {
    case UP_OP_FILE_ADD:
    case UP_OP_FILE_MODIFY: {
      bool replacedAdd = false;
      scan([&](UpSyncTask* queued, size_t index) {
        if (queued->m_sPath == task->m_sPath && IsTransfer(queued->m_nOp)) {
          replacedAdd = replacedAdd || queued->m_nOp == UP_OP_FILE_ADD;
          // Its completion went unanswered: the service may hold the file
          // already, which the new content then replaces.
          if (queued->m_nUnansweredID > 0 && task->m_nUnansweredID == 0) {
            task->m_nUnansweredID = queued->m_nUnansweredID;
            task->m_sUnansweredMd5 = queued->m_sUnansweredMd5;
          }
          RemoveLocked(files, index);
        }
        return true;
      });
      // The service has not seen the file yet: it stays an addition.
      if (replacedAdd) task->m_nOp = UP_OP_FILE_ADD;
      task->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
      break;
    }
    case UP_OP_FILE_DELETE: {
      // An upload whose completion went unanswered may have put the file on
      // the service with no row here: the removal takes it along.
      auto takeUnanswered = [&](const UpSyncTask& queued) {
        if (queued.m_nUnansweredID <= 0) return;
        task->m_nUnansweredID = queued.m_nUnansweredID;
        task->m_sUnansweredMd5 = queued.m_sUnansweredMd5;
      };
      // A file replaced by a folder of its name: its delete runs among the
      // folder tasks, before the folder's creation, which would otherwise
      // meet the old file on the service.
      if (juce::File(task->m_sPath).isDirectory()) {
        DropUploadsOfReplacedFile(takeUnanswered);
        task->m_nQueue = UP_QUEUE_NO_DEPEND;
        break;
      }
      scan([&](UpSyncTask* queued, size_t index) {
        if (queued->m_nWaitReason == UP_WAIT_FILES_NUM || queued->m_nWaitReason == UP_WAIT_CAPACITY)
          task->m_nPlacement = PLACE_FRONT;
        if (queued->m_sPath == task->m_sPath &&
            (IsTransfer(queued->m_nOp) || queued->m_nOp == UP_OP_FILE_DELETE)) {
          takeUnanswered(*queued);
          RemoveLocked(files, index);
        }
        return true;
      });
      if (!files.empty()) {
        UpSyncTask* head = files.front();
        if (head->m_nWaitReason == UP_WAIT_FILES_NUM || head->m_nWaitReason == UP_WAIT_CAPACITY) {
          task->m_nPlacement = PLACE_FRONT;
          if (IsTransfer(head->m_nOp) && head->m_sPath == task->m_sPath) {
            SyncBaseOperation::RemoveFromTips(head->m_sPath);
            head->m_bCancelled.store(true);
          }
        }
      }
      task->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
      break;
    }
    case UP_OP_FILE_MOVE: {
      bool dropped = false;
      DropAddsReplacedBy(*task);
      scan([&](UpSyncTask* queued, size_t index) {
        if (queued->m_sPath == task->m_sPath && queued->m_nOp == UP_OP_FILE_DELETE) {
          RemoveLocked(files, index);
        } else if (queued->m_sPath == task->m_sSrcPath && queued->m_nOp == UP_OP_FILE_ADD) {
          if (storedSource()) {
            RemoveLocked(files, index);  // a stored file: see the rename below
            return false;
          }
          if (addedAnewAtSource()) return false;
          if (tracker) tracker->RenameUpFile(queued->m_sPath, task->m_sPath);
          queued->m_sPath = task->m_sPath;
          queued->m_sSrcPath = task->m_sPath;
          dropped = true;
          return false;
        }
        return true;
      });
      task->m_nQueue = dropped ? 0 : UP_QUEUE_FILE_AND_DEPEND;
      break;
    }
    case UP_OP_FILE_RENAME: {
      bool dropped = false;
      DropAddsReplacedBy(*task);
      scan([&](UpSyncTask* queued, size_t index) {
        if (queued->m_sPath != task->m_sSrcPath) return true;
        if (IsTransfer(queued->m_nOp) && storedSource()) {
          // The service holds the file under its old name: sent as an upload
          // of the new name, it would become a second file beside it. The
          // rename goes up, and takes the new content up after it.
          RemoveLocked(files, index);
          return false;
        }
        if (IsTransfer(queued->m_nOp) && addedAnewAtSource()) return false;
        if (IsTransfer(queued->m_nOp)) {
          if (tracker) tracker->RenameUpFile(queued->m_sPath, task->m_sPath);
          queued->m_sPath = task->m_sPath;
          queued->m_sSrcPath = task->m_sPath;
          dropped = true;
          return false;
        }
        if (queued->m_nOp == UP_OP_FILE_RENAME) {
          // Folded into one from the first name, the renames would go up
          // behind the change that brought another file to that name: that
          // one would meet this file still there on the service, and a
          // rename of the name to a free one would take this chain along to
          // the other file. The earlier rename keeps its place, this one follows it.
          if (NameTakenAfter(files, index)) return false;
          task->m_sSrcPath = queued->m_sSrcPath;
          RemoveLocked(files, index);
          return false;
        }
        return true;
      });
      task->m_nQueue = dropped ? 0 : UP_QUEUE_FILE_AND_DEPEND;
      break;
    }
    case UP_OP_FOLDER_ADD: {
      // The file's removal may come as no report of its own (the watcher
      // folds it into the folder's arrival).
      if (juce::File(task->m_sPath).isDirectory()) DropUploadsOfReplacedFile([](const UpSyncTask&) {});
      // Made at the name a queued rename or move takes a file from (or in
      // such a folder): sent ahead of it, the folder would meet the file on
      // the service and be given another name. It waits behind it.
      const bool fileLeaves = std::any_of(files.begin(), files.end(), [task](const UpSyncTask* queued) {
        return IsFileRelocation(*queued) &&
               (queued->m_sSrcPath == task->m_sPath || Under(queued->m_sSrcPath, task->m_sPath));
      });
      task->m_nQueue = fileLeaves || WaitsBehindFolderRenameLocked(task->m_sPath) ? UP_QUEUE_FILE_AND_DEPEND
                                                                                   : UP_QUEUE_NO_DEPEND;
      break;
    }
    case UP_OP_FOLDER_DELETE:
      ClassifyFolderDeleteLocked(*task);
      break;
    case UP_OP_FOLDER_RENAME:
      ClassifyFolderRenameLocked(*task);
      break;
    default:
      break;
  }
}

// A folder moved away and straight back (or on and back again) before it
// ever went up at that place: its arrival there was queued as an addition,
// its leaving as this removal, and its return as another addition. The
// service never had it there and no row names it, so the removal could only
// take off the folder the queued addition makes: with the files moved into
// it meanwhile (they stand there at the end), whose moves it would turn into
// removals of their old places. Sent anew, a file another device moved
// elsewhere meanwhile would then stand on the service twice.
bool SyncUpTaskManager::UndoesOnlyQueuedAddLocked(const UpSyncTask& removal) const {
  const juce::String& folder = removal.m_sPath;
  if (removal.m_nID > 0 || !juce::File(folder).isDirectory()) return false;
  SyncFolderData row;
  if (SyncFileDataManager::SelectSyncFolderData(folder, row) && row.m_FolderID > 0) return false;
  bool added = false;
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    for (const UpSyncTask* queued : *queue) {
      if (queued->m_sPath != folder) continue;
      // A rename (or a removal) naming the path brings or takes a folder the
      // service has: the removal stays for that one.
      if (queued->m_nOp == UP_OP_FOLDER_RENAME || queued->m_nOp == UP_OP_FOLDER_DELETE) return false;
      if (queued->m_nOp == UP_OP_FOLDER_ADD && !queued->m_bRunning.load()) added = true;
    }
  return added;
}

// The latest queued (or running) rename that brings another folder than
// the removed one to the removal's path, or above it, while a folder stands
// there. The rows know the renamed folder by its old name until the rename
// goes up.
const UpSyncTask* SyncUpTaskManager::OtherFolderRenamedToLocked(const UpSyncTask& removal) const {
  const juce::String& folder = removal.m_sPath;
  if (!juce::File(folder).isDirectory()) return nullptr;
  const UpSyncTask* latest = nullptr;
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    for (const UpSyncTask* queued : *queue) {
      if (queued->m_nOp != UP_OP_FOLDER_RENAME || queued->m_bCancelled.load() || queued->m_sSrcPath.isEmpty() ||
          queued->m_sSrcPath == queued->m_sPath || queued->m_nSequence > removal.m_nSequence ||
          (queued->m_sPath != folder && !Under(queued->m_sPath, folder)))
        continue;
      if (!RenamesOtherFolderLocked(*queued, removal)) continue;
      if (!latest || queued->m_nSequence > latest->m_nSequence) latest = queued;
    }
  return latest;
}

// The source's row is another folder's; or the source has no row yet, being
// a folder made here whose addition is queued ahead of the rename, while the
// removed folder is a stored one. Not told apart, the removal would take the
// renamed folder's changes for its own and drop them.
bool SyncUpTaskManager::RenamesOtherFolderLocked(const UpSyncTask& rename, const UpSyncTask& removal) const {
  SyncFolderData row;
  if (SyncFileDataManager::SelectSyncFolderData(rename.m_sSrcPath, row) && row.m_FolderID > 0)
    return row.m_FolderID != removal.m_nID;
  if (removal.m_nID <= 0) return false;
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    for (const UpSyncTask* queued : *queue)
      if (queued->m_nOp == UP_OP_FOLDER_ADD && queued->m_sPath == rename.m_sSrcPath &&
          queued->m_nSequence < rename.m_nSequence)
        return true;
  return false;
}

void SyncUpTaskManager::ClassifyFolderDeleteLocked(UpSyncTask& task) {
  const juce::String& folder = task.m_sPath;
  if (UndoesOnlyQueuedAddLocked(task)) {
    WriteLog(KeyPoint, "SyncUpTaskManager::ClassifyFolderDeleteLocked",
             "The folder is back at a place the service never had it, its removal goes: " + folder);
    task.m_nQueue = 0;
    return;
  }
  // Another folder renamed to the removed one's name stands at its path (C
  // moved away, S renamed to C): a change queued since that rename names its
  // place by what stands here now, in the renamed folder. A file moved from
  // the removed folder to such a place leaves it; dropped, the removal would
  // go up first and take the file with it, and the file would go up anew.
  const UpSyncTask* renamedHere = OtherFolderRenamedToLocked(task);
  auto under = [&](const UpSyncTask& queued) {
    return Under(folder, queued.m_sPath) && !(renamedHere && queued.m_nSequence > renamedHere->m_nSequence);
  };
  auto movedOut = [&](const UpSyncTask& queued) {
    return queued.m_nOp == UP_OP_FILE_MOVE && Under(task.m_sSrcPath, queued.m_sSrcPath);
  };
  // The folder's removal queued again, after moves out of it that were
  // found since: the earlier one, still ahead of them, would take their
  // files away with the folder. At the head (waiting between tries) it is
  // cancelled, not dropped: a pump may still hand it its result. The earlier
  // one may name the folder as it was before a rename of a folder above,
  // queued behind it, that the later one's name already follows.
  auto again = [&](const UpSyncTask& queued) {
    return queued.m_nOp == UP_OP_FOLDER_DELETE && !queued.m_bRunning.load() &&
           (queued.m_sPath == folder || PathAfterLaterFolderRenamesLocked(queued) == folder);
  };
  // An upload dropped (or cancelled) here whose completion went unanswered
  // may have put its file in the folder on the service, unknown to the rows:
  // the deletion takes it along rather than leave it to be pulled back.
  auto noteUnanswered = [&](const UpSyncTask& queued) {
    if (queued.m_nUnansweredID > 0)
      task.m_unansweredBelow.push_back({queued.m_sPath, queued.m_nUnansweredID, queued.m_sUnansweredMd5});
    if (&queued != &task && queued.m_nOp == UP_OP_FOLDER_DELETE)
      task.m_unansweredBelow.insert(task.m_unansweredBelow.end(), queued.m_unansweredBelow.begin(),
                                    queued.m_unansweredBelow.end());
  };
  // A file renamed (or moved) inside the folder, or moved into it, and then
  // carried out with it: the move out starts from the name that change gives,
  // so the change goes up first. Dropped, or turned into the removal of a
  // moved-in file's old place, it would leave the move out no row at its
  // source and send the file up anew, while the service kept the old one
  // wherever it keeps the folder (renamed by another device meanwhile, say).
  // So with a folder inside renamed before the folder moved, whose files go
  // out from under the new name; the source of each rename kept names the
  // places the renames before it give. A queue is walked from its end, so
  // each move out is met before the changes that feed it; `carried` gathers
  // their sources.
  auto feedsMoveOut = [&](const UpSyncTask& queued, std::vector<juce::String>& carried) {
    if (queued.m_nOp == UP_OP_FOLDER_RENAME && queued.m_sSrcPath != queued.m_sPath) {
      bool feeds = false;
      for (size_t k = 0, count = carried.size(); k < count; ++k) {
        if (!Under(queued.m_sPath, carried[k])) continue;
        carried.push_back(Rebase(carried[k], queued.m_sPath, queued.m_sSrcPath));
        feeds = true;
      }
      return feeds;
    }
    if (!IsFileRelocation(queued) || std::find(carried.begin(), carried.end(), queued.m_sPath) == carried.end())
      return false;
    carried.push_back(queued.m_sSrcPath);
    return true;
  };
  auto noteMoveOut = [&](const UpSyncTask& queued, std::vector<juce::String>& carried) {
    if (movedOut(queued) && !under(queued)) carried.push_back(queued.m_sSrcPath);
  };
  // Folder work runs before any file change: every move out queued comes
  // after the folder renames there.
  std::vector<juce::String> carriedAfterFolderWork;
  for (size_t i = m_fileAndDepend.size(); i > 0; --i) {
    noteMoveOut(*m_fileAndDepend[i - 1], carriedAfterFolderWork);
    feedsMoveOut(*m_fileAndDepend[i - 1], carriedAfterFolderWork);
  }
  for (size_t i = m_noDepend.size(); i > 1; --i) {
    UpSyncTask* queued = m_noDepend[i - 1];
    if (queued->m_nWaitReason == UP_WAIT_DIRS_NUM) task.m_nPlacement = PLACE_FRONT;
    if (!again(*queued) && !under(*queued)) continue;
    if (feedsMoveOut(*queued, carriedAfterFolderWork)) continue;
    const int op = queued->m_nOp;
    if (again(*queued) || op == 3 || op == 4 || op == 6 || op == 7 || op == 8 || movedOut(*queued)) {
      if (again(*queued)) noteUnanswered(*queued);
      RemoveLocked(m_noDepend, i - 1);
    }
  }
  if (!m_noDepend.empty() && again(*m_noDepend.front())) {
    noteUnanswered(*m_noDepend.front());
    m_noDepend.front()->m_bCancelled.store(true);
  }
  if (!m_noDepend.empty() && m_noDepend.front()->m_nWaitReason == UP_WAIT_DIRS_NUM) task.m_nPlacement = PLACE_FRONT;

  // A file moved in a moment before the folder went, and not carried out
  // with it: the service still holds it at its old place, and only its
  // removal from there takes it away (the folder's new place, when it was
  // moved, goes up with the file in it). But a folder that has left its new
  // place already, and not for this place again, moved on: the walk of its
  // later place finds the file and takes this move on from there. The move
  // stays, and the removal waits behind it (the move turns into the removal
  // of the old place when it runs, should the folder be gone from the
  // service by then).
  const bool movedOn = task.m_sMovedTo.isNotEmpty() && !juce::File(task.m_sMovedTo).isDirectory() &&
                       !juce::File(folder).isDirectory();
  bool keptMovesIn = false;
  auto movedIn = [&](UpSyncTask& queued) {
    if (queued.m_nOp != UP_OP_FILE_MOVE || queued.m_bRunning.load() || Under(folder, queued.m_sSrcPath)) return false;
    if (movedOn)
      keptMovesIn = true;
    else
      queued.TurnMoveIntoRemovalOfSource();
    return true;
  };
  // So with a file renamed (or moved) inside such a folder: the walk of the
  // later place finds it under the name that change gives and moves it out
  // from there. Dropped here, the move out would find no row at its source,
  // and the file would go up anew beside its old self on the service.
  auto relocatedInside = [&](const UpSyncTask& queued) {
    if (!movedOn || !IsFileRelocation(queued) || !Under(folder, queued.m_sSrcPath)) return false;
    keptMovesIn = true;
    return true;
  };
  std::vector<juce::String> carriedOut;
  for (size_t i = m_fileAndDepend.size(); i > 1; --i) {
    UpSyncTask* queued = m_fileAndDepend[i - 1];
    if (again(*queued)) {
      noteUnanswered(*queued);
      RemoveLocked(m_fileAndDepend, i - 1);
      continue;
    }
    noteMoveOut(*queued, carriedOut);
    if (!under(*queued) || feedsMoveOut(*queued, carriedOut) || movedIn(*queued) ||
        relocatedInside(*queued))
      continue;
    const int op = queued->m_nOp;
    if (op == 1 || (op >= 3 && op <= 8) || movedOut(*queued)) {
      if (!movedOut(*queued)) noteUnanswered(*queued);
      RemoveLocked(m_fileAndDepend, i - 1);
    }
  }
  if (!m_fileAndDepend.empty()) {
    UpSyncTask* head = m_fileAndDepend.front();
    if (head->m_nWaitReason == UP_WAIT_FILES_NUM || head->m_nWaitReason == UP_WAIT_CAPACITY)
      task.m_nPlacement = PLACE_FRONT;
    if (again(*head)) {
      noteUnanswered(*head);
      head->m_bCancelled.store(true);
    } else if (under(*head) && !feedsMoveOut(*head, carriedOut) && !movedIn(*head) &&
               !relocatedInside(*head)) {
      noteUnanswered(*head);
      head->m_bCancelled.store(true);
      SyncBaseOperation::RemoveFromTips(head->m_sPath);
    }
  }
  // Files moved out of the folder leave it first: deleted before, they would
  // go with it, and their moves would send them up anew.
  const bool movesOut = std::any_of(m_fileAndDepend.begin(), m_fileAndDepend.end(), [&](const UpSyncTask* queued) {
    return movedOut(*queued) && !under(*queued);
  });
  task.m_nQueue =
      movesOut || keptMovesIn || WaitsBehindFolderRenameLocked(folder) ? UP_QUEUE_FILE_AND_DEPEND : UP_QUEUE_NO_DEPEND;
}

void SyncUpTaskManager::RepathUnder(const juce::String& oldFolder, const juce::String& newFolder,
                                    juce::int64 keptFolderID) {
  std::vector<juce::String> again;
  {
    const juce::ScopedLock hold(m_queueLock);
    SyncStatusTracker* tracker = GetSyncStatusTracker();
    // A rename here given another name by the service, in its run: the
    // changes of the folder that had the name before it stay at that name.
    const UpSyncTask* renamed = RunningFolderRenameToLocked(oldFolder);
    for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend}) {
      for (UpSyncTask* task : *queue) {
        if (keptFolderID > 0 && IsRemovalOfFolderAt(*task, oldFolder, keptFolderID)) continue;
        if (renamed && IsOtherAtNameOf(*renamed, *task)) continue;
        if (task->m_bRunning.load()) {
          // Its path can't change under the pump: the upload it runs finds
          // the file gone, so the file goes up once more from its new place.
          // Any other change takes the new paths once its run is over: run
          // again (held back by this very folder's move, say), it would look
          // for its item where nothing is any more and be dropped.
          if (IsTransfer(task->m_nOp)) {
            if (Under(oldFolder, task->m_sPath)) again.push_back(Rebase(task->m_sPath, oldFolder, newFolder));
          } else if (Under(oldFolder, task->m_sPath) || Under(oldFolder, task->m_sSrcPath)) {
            // (A folder's own operation that renames it moves its queue
            // itself; its task keeps the paths the operation reports by.)
            task->m_repathsAfterRun.emplace_back(oldFolder, newFolder);
          }
          continue;
        }
        RepathLocked(*task, oldFolder, newFolder, tracker);
      }
    }
  }
  for (const juce::String& path : again) QueueLocalFileAdd(path);
}

bool SyncUpTaskManager::OfAnItemAtItsPlace(const UpSyncTask& task) {
  // Adds and modifies go by what stands at the path when they run.
  switch (task.m_nOp) {
    case UP_OP_FILE_MOVE:
    case UP_OP_FILE_RENAME:
    case UP_OP_FILE_DELETE:
    case UP_OP_FOLDER_DELETE:
    case UP_OP_FOLDER_RENAME:
      return true;
    default:
      return false;
  }
}

const UpSyncTask* SyncUpTaskManager::RunningFolderRenameToLocked(const juce::String& path) const {
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_nOp == UP_OP_FOLDER_RENAME && task->m_bRunning.load() && task->m_sPath == path &&
          task->m_sSrcPath != path && !task->m_othersAtName.empty())
        return task;
  return nullptr;
}

bool SyncUpTaskManager::IsOtherAtNameOf(const UpSyncTask& rename, const UpSyncTask& task) {
  return &task != &rename && std::find(rename.m_othersAtName.begin(), rename.m_othersAtName.end(),
                                       task.m_nSequence) != rename.m_othersAtName.end();
}

bool SyncUpTaskManager::IsFolderRemovalQueued(const juce::String& path, juce::int64 folderID) {
  if (folderID <= 0) return false;
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (IsRemovalOfFolderAt(*task, path, folderID)) return true;
  return false;
}

bool SyncUpTaskManager::IsRemovalOfFolderAt(const UpSyncTask& task, const juce::String& path, juce::int64 folderID) {
  return !task.m_bIsFile && task.m_nOp == UP_OP_FOLDER_DELETE && task.m_nID == folderID && task.m_sPath == path;
}

void SyncUpTaskManager::RepathLocked(UpSyncTask& task, const juce::String& oldFolder, const juce::String& newFolder,
                                     SyncStatusTracker* tracker) {
  // At the folder's very path only the folder's own changes follow it: a file
  // change there is of another item, which kept that name.
  auto follows = [&](const juce::String& path) {
    return Under(oldFolder, path) || (!task.m_bIsFile && path == oldFolder);
  };
  if (follows(task.m_sPath)) {
    const juce::String moved = Rebase(task.m_sPath, oldFolder, newFolder);
    if (tracker && IsTransfer(task.m_nOp)) tracker->RenameUpFile(task.m_sPath, moved);
    task.m_sPath = moved;
  }
  if (follows(task.m_sSrcPath)) task.m_sSrcPath = Rebase(task.m_sSrcPath, oldFolder, newFolder);
  // A name the service gave the item meanwhile lies in the same folder.
  if (Under(oldFolder, task.m_sNewName)) task.m_sNewName = Rebase(task.m_sNewName, oldFolder, newFolder);
}

void SyncUpTaskManager::EndRunLocked(UpSyncTask& task) {
  task.m_bRunning.store(false);
  if (task.m_repathsAfterRun.empty()) return;
  SyncStatusTracker* tracker = GetSyncStatusTracker();
  for (const auto& [oldFolder, newFolder] : task.m_repathsAfterRun) RepathLocked(task, oldFolder, newFolder, tracker);
  task.m_repathsAfterRun.clear();
}

void SyncUpTaskManager::ClassifyFolderRenameLocked(UpSyncTask& task) {
  const juce::String oldFolder = task.m_sSrcPath, newFolder = task.m_sPath;
  SyncStatusTracker* tracker = GetSyncStatusTracker();
  // Items moved or removed below the new name before the rename are of the
  // folder that stood there (the rename's own are below its old name yet).
  task.m_othersAtName.clear();
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    for (const UpSyncTask* queued : *queue)
      if (OfAnItemAtItsPlace(*queued) && (Under(newFolder, queued->m_sSrcPath) || Under(newFolder, queued->m_sPath)))
        task.m_othersAtName.push_back(queued->m_nSequence);
  // The head too, unless a pump runs it: a change queued just before the
  // rename would otherwise look for its file under the old name.
  for (size_t i = m_fileAndDepend.size(); i > 0; --i) {
    UpSyncTask* queued = m_fileAndDepend[i - 1];
    if (queued->m_bRunning.load()) continue;
    const bool pathUnder = Under(oldFolder, queued->m_sPath);
    const bool srcUnder = Under(oldFolder, queued->m_sSrcPath);
    switch (queued->m_nOp) {
      case UP_OP_FILE_ADD:
      case UP_OP_FILE_MODIFY:
      case UP_OP_FILE_DELETE:
        if (pathUnder) {
          const juce::String moved = Rebase(queued->m_sPath, oldFolder, newFolder);
          if (tracker && IsTransfer(queued->m_nOp)) tracker->RenameUpFile(queued->m_sPath, moved);
          queued->m_sPath = moved;
          queued->m_sSrcPath = moved;
        }
        break;
      case UP_OP_FILE_RENAME:
        if (pathUnder) queued->m_sPath = Rebase(queued->m_sPath, oldFolder, newFolder);
        if (srcUnder) queued->m_sSrcPath = Rebase(queued->m_sSrcPath, oldFolder, newFolder);
        break;
      case UP_OP_FILE_MOVE:
        if (srcUnder) queued->m_sSrcPath = Rebase(queued->m_sSrcPath, oldFolder, newFolder);
        if (pathUnder) queued->m_sPath = Rebase(queued->m_sPath, oldFolder, newFolder);
        break;
      case UP_OP_FOLDER_DELETE:
      case UP_OP_FOLDER_ADD:
        // A folder's removal waiting here for the moves out of it: under its
        // old place it would find no row, and the service would keep it. So
        // with a new folder waiting for a file to leave its name: it would
        // find no folder to make.
        if (pathUnder) {
          queued->m_sPath = Rebase(queued->m_sPath, oldFolder, newFolder);
          queued->m_sSrcPath = queued->m_sPath;
        }
        break;
      default:
        break;
    }
  }
  // The folder that held the new name was removed (moved away, say) and its
  // removal waits here for the moves out of it: the service holds that name
  // until it goes, and would give this folder another. The rename goes up
  // behind it; so does a rename inside a folder whose own rename waits so.
  const bool nameHeld = std::any_of(m_fileAndDepend.begin(), m_fileAndDepend.end(), [&](const UpSyncTask* queued) {
    return queued->m_nOp == UP_OP_FOLDER_DELETE && queued->m_sPath == newFolder && newFolder != oldFolder;
  });
  task.m_nQueue = nameHeld || WaitsBehindFolderRenameLocked(oldFolder) ? UP_QUEUE_FILE_AND_DEPEND : UP_QUEUE_NO_DEPEND;
}

bool SyncUpTaskManager::WaitsBehindFolderRenameLocked(const juce::String& path) {
  return std::any_of(m_fileAndDepend.begin(), m_fileAndDepend.end(), [&](const UpSyncTask* queued) {
    return queued->m_nOp == UP_OP_FOLDER_RENAME && (queued->m_sPath == path || Under(queued->m_sPath, path));
  });
}

// The removal waits for moves out of the folder, and another folder's rename
// to its name waits in the folder queue: sent first, the service, still
// holding the removed folder there, would give the renamed one another name.
// The rename goes behind the removal (as it does when queued after it), and
// the renamed folder's changes queued since go along behind it: ahead of it,
// they would find the removed folder's rows at their paths. The moves out of
// the removed folder stay ahead, and so do the folders made in the renamed
// one (they find their parent by the name the rows know until the rename).
void SyncUpTaskManager::HoldRenameToItsNameLocked(const UpSyncTask& removal) {
  const UpSyncTask* rename = OtherFolderRenamedToLocked(removal);
  if (!rename || rename->m_sPath != removal.m_sPath || rename->m_bRunning.load()) return;
  const auto at = std::find(m_noDepend.begin(), m_noDepend.end(), rename);
  if (at == m_noDepend.end()) return;
  const juce::String& name = rename->m_sPath;
  const juce::int64 since = rename->m_nSequence;
  std::vector<UpSyncTask*> along{*at};
  m_noDepend.erase(at);
  auto goesAlong = [&](const UpSyncTask& queued) {
    return &queued != &removal && !queued.m_bRunning.load() && queued.m_nSequence > since &&
           Under(name, queued.m_sPath) && queued.m_nOp != UP_OP_FOLDER_ADD &&
           !(queued.m_nOp == UP_OP_FILE_MOVE && Under(removal.m_sSrcPath, queued.m_sSrcPath));
  };
  for (auto* queue : {&m_noDepend, &m_fileAndDepend})
    for (size_t i = 0; i < queue->size();) {
      if (!goesAlong(*(*queue)[i])) {
        ++i;
        continue;
      }
      along.push_back((*queue)[i]);
      queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(i));
    }
  std::sort(along.begin() + 1, along.end(),
            [](const UpSyncTask* a, const UpSyncTask* b) { return a->m_nSequence < b->m_nSequence; });
  for (UpSyncTask* held : along) held->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
  const auto behind = std::find(m_fileAndDepend.begin(), m_fileAndDepend.end(), &removal);
  m_fileAndDepend.insert(behind == m_fileAndDepend.end() ? behind : behind + 1, along.begin(), along.end());
}

void SyncUpTaskManager::AddTask(UpSyncTask* task) {
  if (!task) return;
  if (task->m_nOp == UP_OP_NONE) {
    delete task;
    return;
  }
  {
    const juce::ScopedLock hold(m_queueLock);
    std::vector<UpSyncTask*>* queue = Queue(task->m_nQueue);
    if (!queue) {
      delete task;
      return;
    }
    InsertByPlacement(*queue, task, task->m_nPlacement);
    if (task->m_nOp == UP_OP_FOLDER_DELETE && queue == &m_fileAndDepend) HoldRenameToItsNameLocked(*task);
    if (IsTransfer(task->m_nOp))
      if (SyncStatusTracker* tracker = GetSyncStatusTracker())
        tracker->AddUpFile(task->m_sPath, static_cast<int>(std::clamp<juce::int64>(task->m_nSize, 0, INT32_MAX)));
  }
  WakePumps();
}

void SyncUpTaskManager::SetBusyState(int state) {
  const juce::ScopedLock hold(m_busyLock);
  m_nBusyState = state;
}

void SyncUpTaskManager::EndHold() {
  SetBusyState(BUSY_IDLE);
  WakePumps();
}

int SyncUpTaskManager::GetBusyState() {
  const juce::ScopedLock hold(m_busyLock);
  return m_nBusyState;
}

bool SyncUpTaskManager::TryHold() {
  const juce::ScopedLock hold(m_busyLock);
  if (m_nBusyState == BUSY_RUNNING) {
    // The running uploads start no more, so that the filter's next try finds them done.
    m_nHoldAskedMs = win32::CurrentClock().NowMs() + 1;
    return false;
  }
  m_nHoldAskedMs = 0;
  m_nBusyState = BUSY_HOLD;
  return true;
}

bool SyncUpTaskManager::HoldAsked() {
  const juce::ScopedLock hold(m_busyLock);
  // A filter that stopped asking (paused, ended) holds nothing up for long.
  const juce::uint64 now = win32::CurrentClock().NowMs() + 1;
  return m_nHoldAskedMs != 0 && now >= m_nHoldAskedMs && now - m_nHoldAskedMs < kHoldAskedMs;
}

bool SyncUpTaskManager::TryBeginRun() {
  const juce::ScopedLock hold(m_busyLock);
  if (m_nBusyState == BUSY_HOLD) return false;
  m_nBusyState = BUSY_RUNNING;
  ++m_nRunning;
  return true;
}

void SyncUpTaskManager::EndRun() {
  const juce::ScopedLock hold(m_busyLock);
  if (m_nRunning > 0) --m_nRunning;
  if (m_nRunning == 0 && m_nBusyState == BUSY_RUNNING) m_nBusyState = BUSY_IDLE;
}

int SyncUpTaskManager::RunNotDepandUpTask(bool* heldBack) { return RunQueue(UP_QUEUE_NO_DEPEND, heldBack); }

int SyncUpTaskManager::RunUpFileAndDepandUpTask(bool* heldBack) {
  {
    const juce::ScopedLock hold(m_queueLock);
    if (m_fileAndDepend.empty() || !m_noDepend.empty()) {
      if (heldBack) *heldBack = !m_noDepend.empty();
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    }
  }
  return RunQueue(UP_QUEUE_FILE_AND_DEPEND, heldBack);
}

int SyncUpTaskManager::RunWaitAndDepandUpTask() { return RunQueue(UP_QUEUE_WAIT_AND_DEPEND); }

std::vector<UpSyncTask*> SyncUpTaskManager::TakeRunLocked(std::vector<UpSyncTask*>& queue, int queueNumber) {
  std::vector<UpSyncTask*> run{queue.front()};
  const size_t inFlight = m_nUploadsInFlight.load();
  if (queueNumber == UP_QUEUE_FILE_AND_DEPEND && inFlight > 1) {
    // The file changes that stand together behind it, as long as none names
    // a path that one before it names: a change that depends on another (a
    // rename of an upload, the new file under a moved file's old name) waits
    // for it, and so does everything behind it. They run `inFlight` at a
    // time, each next one as one ends.
    const size_t most = inFlight * kWindowTurns;
    for (size_t i = 1; i < queue.size() && run.size() < most && queue.front()->m_bIsFile; ++i) {
      UpSyncTask* next = queue[i];
      // A folder's task (a deletion waiting for the moves out of it) runs alone.
      if (next->m_nOp == UP_OP_NONE || next->m_bCancelled.load() || next->m_bRunning.load() || !next->m_bIsFile ||
          WaitsForService(*next))
        break;
      const bool clash = std::any_of(run.begin(), run.end(), [next](const UpSyncTask* running) {
        return Names(*running, next->m_sPath) || Names(*running, next->m_sSrcPath);
      });
      if (clash) break;
      run.push_back(next);
    }
  }
  for (UpSyncTask* task : run) {
    task->m_pQueueLock = &m_queueLock;
    task->m_bRunning.store(true);
  }
  return run;
}

bool SyncUpTaskManager::ReplacedByLaterRelocation(const std::vector<UpSyncTask*>& queue, size_t index,
                                                  const UpSyncTask* incoming) {
  const UpSyncTask& added = *queue[index];
  if (added.m_nOp != UP_OP_FILE_ADD || added.m_bRunning.load()) return false;
  for (size_t i = index + 1; i <= queue.size(); ++i) {
    const UpSyncTask* later = i < queue.size() ? queue[i] : incoming;
    if (!later || !IsFileRelocation(*later)) continue;
    if (later->m_sSrcPath == added.m_sPath) return false;  // the new file left first
    if (later->m_sPath == added.m_sPath) return true;
  }
  return false;
}

bool SyncUpTaskManager::SettleLocked(UpSyncTask* task) {
  EndRunLocked(*task);
  if (task->m_bDetached) {
    delete task;
    return false;
  }
  return !m_bStop.load();
}

int SyncUpTaskManager::RunQueue(int queueNumber, bool* heldBack) {
  const bool waitQueue = queueNumber == UP_QUEUE_WAIT_AND_DEPEND;
  const char* name = queueNumber == UP_QUEUE_NO_DEPEND ? "RunNotDepandUpTask" : "RunUpFileAndDepandUpTask";
  std::vector<UpSyncTask*> run;
  {
    const juce::ScopedLock hold(m_queueLock);
    std::vector<UpSyncTask*>& queue = *Queue(queueNumber);
    if (queue.empty()) return SYNC_RESULT_SUCCESS;
    if (!waitQueue && !TryBeginRun()) {
      if (heldBack) *heldBack = true;
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    }
    // A new file that a rename then replaced (or a folder listing's report
    // of the renamed file, ahead of the rename): sent up, it would meet the
    // rename at its name and leave a second copy.
    while (queueNumber == UP_QUEUE_FILE_AND_DEPEND && queue.size() > 1 && queue.front()->m_nRetryCount == 0 &&
           ReplacedByLaterRelocation(queue, 0))
      RemoveLocked(queue, 0);
    UpSyncTask* head = queue.front();
    if (head->m_nOp == UP_OP_NONE || m_bStop.load()) {
      if (head->m_nOp == UP_OP_NONE) RemoveLocked(queue, 0);
      if (!waitQueue) EndRun();
      return SYNC_RESULT_SUCCESS;
    }
    // It keeps its place: the changes behind it may depend on it.
    if (WaitsForService(*head)) {
      if (!waitQueue) EndRun();
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    }
    run = TakeRunLocked(queue, queueNumber);
  }
  UpSyncTask* head = run.front();

  if (waitQueue && head->m_nWaitReason == UP_WAIT_NAME_CONFLICT) {
    // The name-conflict registry retries the rename instead of the operation.
    int registryResult = SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    const bool resolved = NameConflictRegistry::GetInstance()->Retry(head->m_sPath, registryResult);
    const juce::ScopedLock hold(m_queueLock);
    EndRunLocked(*head);
    if (head->m_bDetached) {
      delete head;
      return resolved ? SYNC_RESULT_SUCCESS : registryResult;
    }
    if (resolved) {
      ApplyRenameLocked(m_waitAndDepend, *head);
      RemoveTask(head);
      return SYNC_RESULT_SUCCESS;
    }
    // A conflict that can't be resolved any more ends the task; leaving it
    // at the head would run it again at once, for ever.
    if (registryResult == SYNC_RESULT_CANCEL) RemoveTask(head);
    return registryResult;
  }

  if (!waitQueue) WriteMessageLog(KeyPoint, juce::String("Begin Do Op in ") + name);
  std::vector<int> results(run.size(), SYNC_RESULT_SUCCESS);
  std::atomic<bool> failed{false};
  auto dispatch = [this, &run, &results, &failed](size_t n) {
    results[n] = m_pDispatcher ? m_pDispatcher->DispatchUpTask(*run[n]) : SYNC_RESULT_SUCCESS;
    if (results[n] != SYNC_RESULT_SUCCESS) failed.store(true);
  };
  // No more start once one failed, or what the uploads wait for comes up:
  // folder work, the filter's hold, a pause or the stop.
  auto mayStart = [this, &failed](size_t) {
    if (failed.load() || m_bStop.load() || !m_bEnabled.load() || HoldAsked()) return false;
    const juce::ScopedLock hold(m_queueLock);
    return m_noDepend.empty();
  };
  // Their rows are committed before their results are handled.
  const size_t started = RunInWindow(run.size(), m_nUploadsInFlight.load(), dispatch, mayStart);
  if (started < run.size()) {
    // The ones that did not start stay queued, as they were.
    const juce::ScopedLock hold(m_queueLock);
    for (size_t n = started; n < run.size(); ++n) SettleLocked(run[n]);
    run.resize(started);
  }
  if (!waitQueue) {
    WriteMessageLog(KeyPoint, queueNumber == UP_QUEUE_NO_DEPEND ? "end Do Op in RunNotDepandUpTask"
                                                                : "End Do Op in RunUpFileAndDepandUpTask");
    EndRun();
  }

  // Results are handled in the queue's order.
  int returned = SYNC_RESULT_SUCCESS;
  for (size_t n = 0; n < run.size(); ++n) {
    bool handle, again;
    {
      const juce::ScopedLock hold(m_queueLock);
      again = DroppedForAFolderMovedInItsRunLocked(*run[n], results[n]);
      handle = SettleLocked(run[n]);
    }
    if (handle && again) {
      WriteMessageLog(KeyPoint, "The folder moved while the change ran, it runs again at " + run[n]->m_sPath);
      continue;
    }
    if (handle) HandleResult(queueNumber, run[n], results[n]);
    if (returned == SYNC_RESULT_SUCCESS && (handle || !m_bStop.load())) returned = results[n];
  }
  return returned;
}

bool SyncUpTaskManager::DroppedForAFolderMovedInItsRunLocked(const UpSyncTask& task, int result) {
  // The down side renamed or moved a folder of the task's paths while it ran
  // (a rename the user made offline, run beside the pull that renames its
  // folder): the run looked for its item at the old paths, where the rows no
  // longer have it, and gave up. Dropped, the change would never reach the
  // service; it takes the folder's new paths and runs again.
  return result == SYNC_RESULT_CANCEL && !task.m_repathsAfterRun.empty() && !task.m_bCancelled.load() &&
         !task.m_bDetached;
}

void SyncUpTaskManager::HandleResult(int queueNumber, UpSyncTask* head, int result) {
  const char* retryTag = queueNumber == UP_QUEUE_NO_DEPEND        ? "SyncUpTaskManager::RunNotDepandUpTask"
                         : queueNumber == UP_QUEUE_FILE_AND_DEPEND ? "SyncUpTaskManager::RunUpFileAndDepandUpTask"
                                                                   : "SyncUpTaskManager::RunWaitAndDepandUpTask";
  switch (result) {
    case SYNC_RESULT_SUCCESS: {
      const juce::ScopedLock hold(m_queueLock);
      if (head->m_bRenamePending) ApplyRenameLocked(*Queue(head->m_nQueue), *head);
      RemoveTask(head);
      break;
    }
    case SYNC_RESULT_CANCEL: {
      const juce::ScopedLock hold(m_queueLock);
      RemoveTask(head);
      break;
    }
    case SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN:
      ProcessWaitingTask(head);
      break;
    case SYNC_RESULT_ERROR_REMOVE:
      ProcessFailedTask(head);
      break;
    case SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK:
      if (++head->m_nRetryCount > 3) {
        WriteLog(ErrorLog, retryTag,
                 queueNumber == UP_QUEUE_NO_DEPEND ? "up task try three times" : "Retry three time");
        ProcessFailedTask(head);
      }
      break;
    default:
      break;
  }
}

void SyncUpTaskManager::ApplyRenameLocked(std::vector<UpSyncTask*>& queue, const UpSyncTask& head) {
  const juce::String oldPath = head.m_sPath, newPath = head.m_sNewName;
  if (newPath.isEmpty()) return;
  // (A folder's rename may wait in the file queue too.)
  const bool folders = &queue == &m_noDepend || !head.m_bIsFile;
  for (UpSyncTask* task : queue) {
    if (task == &head || IsOtherAtNameOf(head, *task)) continue;
    // The removal of the folder that had the name here is of that folder:
    // carried to the service's free name, it would take the renamed one off.
    if (head.m_nRemovalKeptID > 0 && IsRemovalOfFolderAt(*task, oldPath, head.m_nRemovalKeptID)) continue;
    const bool bySource = folders ? task->m_nOp == UP_OP_FOLDER_RENAME
                                  : task->m_nOp == UP_OP_FILE_RENAME || head.m_nOp == UP_OP_FILE_MOVE;
    if (bySource) {
      if (task->m_sSrcPath != oldPath) continue;
      // A rename away and back while the head ran ends at the name the head
      // moved the file from: it ends where the file now stands. Left to end
      // at the old name, it would ask the service for a name another file
      // holds there, and its row would follow to a name the file is not at.
      if (task->m_sPath == oldPath) task->m_sPath = newPath;
      task->m_sSrcPath = newPath;
    } else if (task->m_sPath == oldPath) {
      if (task->m_sSrcPath == oldPath) task->m_sSrcPath = newPath;
      task->m_sPath = newPath;
    }
  }
}

void SyncUpTaskManager::ProcessWaitingTask(UpSyncTask* task) {
  if (task->m_nWaitReason == UP_WAIT_NO_PARENT_ID)
    ProcessHaveNoParentID(task);
  else if (task->m_nWaitReason == UP_WAIT_NAME_CONFLICT || task->m_nWaitReason == UP_WAIT_FOR_PULL)
    MoveToWaitQueue(task);
}

void SyncUpTaskManager::ProcessHaveNoParentID(UpSyncTask* task) {
  const juce::String root = SyncRootFolder::GetInstance()->GetRootPath();
  if (root.isEmpty()) return;
  const juce::ScopedLock hold(m_queueLock);
  if (!Under(root, task->m_sPath)) {
    RemoveTask(task);
    return;
  }
  std::vector<UpSyncTask*>* queue = Queue(task->m_nQueue);
  if (!queue) return;
  if (WaitBehindParentsMakerLocked(*queue, *task)) return;
  juce::String folder = Common::String_GetParentPath(task->m_sPath);
  while (Under(root, folder)) {
    if (!juce::File(folder).isDirectory()) {
      WriteLog(ErrorLog, "SyncUpTaskManager::ProcessHaveNoParentID", "Parent Path is not exist, Path is " + folder);
      RemoveTask(task);
      return;
    }
    // A folder with its row is on the service under its id; made again by
    // name, it would become a second folder wherever another party renamed
    // it meanwhile. Should the service have lost it too, the first add below
    // it says so and drops its row.
    SyncFolderData row;
    if (SyncFileDataManager::SelectSyncFolderData(folder, row) && row.m_FolderID > 0) break;
    queue->insert(queue->begin(), MakeFolderAdd(folder, task->m_nQueue));
    const juce::String parent = Common::String_GetParentPath(folder);
    if (parent == folder) break;
    folder = parent;
  }
}

// A folder renamed (or made) here whose own task is queued behind this one has
// no row under its new name yet: a folder made for that name now would become
// a second folder on the service, and the rename would then meet it. The task
// waits behind the one that gives the folder its row. A rename that takes a
// parent's row away counts too: the row found before it is the leaving
// folder's, not that of the folder the task stands in.
// The task goes behind the last such task, not the nearest: in a tree queued
// innermost first (the folders a walk or a folder's move left behind) each
// folder would step behind its parent, the parent then behind the grandparent,
// past the child again, and so on: the waits, one pass of the queue each,
// double with every level, and the device never settles.
bool SyncUpTaskManager::WaitBehindParentsMakerLocked(std::vector<UpSyncTask*>& queue, UpSyncTask& task) {
  const auto at = std::find(queue.begin(), queue.end(), &task);
  if (at == queue.end()) return false;
  const auto last = std::find_if(queue.rbegin(), std::make_reverse_iterator(at + 1), [&task](const UpSyncTask* later) {
    const bool makesFolder = later->m_nOp == UP_OP_FOLDER_RENAME || later->m_nOp == UP_OP_FOLDER_ADD;
    const bool takesRow = later->m_nOp == UP_OP_FOLDER_RENAME && Under(later->m_sSrcPath, task.m_sPath);
    return (makesFolder && Under(later->m_sPath, task.m_sPath)) || takesRow;
  });
  if (last == std::make_reverse_iterator(at + 1)) return false;
  WriteLog(KeyPoint, "SyncUpTaskManager::ProcessHaveNoParentID",
           "The parent's own task is queued, the task waits behind it, Path is " + task.m_sPath);
  std::rotate(at, at + 1, last.base());
  return true;
}

void SyncUpTaskManager::MoveToWaitQueue(UpSyncTask* task) {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<UpSyncTask*>* queue = Queue(task->m_nQueue);
  if (!queue || queue == &m_waitAndDepend) return;
  auto at = std::find(queue->begin(), queue->end(), task);
  if (at == queue->end()) return;
  const bool folders = queue == &m_noDepend;
  const juce::String path = task->m_sPath;
  std::vector<UpSyncTask*> moving{task};
  size_t i = static_cast<size_t>(at - queue->begin());
  queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(i));
  while (i < queue->size()) {
    UpSyncTask* later = (*queue)[i];
    const bool bySource = folders ? later->m_nOp == UP_OP_FOLDER_RENAME
                                  : later->m_nOp == UP_OP_FILE_RENAME || task->m_nOp == UP_OP_FILE_MOVE;
    // Behind a folder's removal, a change inside its name is of the folder
    // that took the name since (renamed to it, its rename waiting here too):
    // run now, it would land in the removed folder, which the service still
    // holds under that name.
    const bool inTakenName = task->m_nOp == UP_OP_FOLDER_DELETE && !bySource && Under(path, later->m_sPath);
    if ((bySource ? later->m_sSrcPath : later->m_sPath) == path || inTakenName) {
      moving.push_back(later);
      queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // A removal among the folder tasks that waits keeps its name taken on the
  // service: the file changes at that name (a file that replaced the folder)
  // wait behind it. Sent first, the file would meet the old item there and
  // be given another name.
  if (folders && (task->m_nOp == UP_OP_FOLDER_DELETE || task->m_nOp == UP_OP_FILE_DELETE)) {
    for (size_t j = m_fileAndDepend.size(); j > 0; --j) {
      UpSyncTask* later = m_fileAndDepend[j - 1];
      if (later->m_sPath != path || later->m_bRunning.load() || later->m_nOp == UP_OP_NONE) continue;
      moving.insert(moving.begin() + 1, later);
      m_fileAndDepend.erase(m_fileAndDepend.begin() + static_cast<std::ptrdiff_t>(j - 1));
    }
  }
  for (UpSyncTask* moved : moving) {
    moved->m_nQueue = UP_QUEUE_WAIT_AND_DEPEND;
    m_waitAndDepend.push_back(moved);
  }
}

void SyncUpTaskManager::ProcessFailedTask(UpSyncTask* task) {
  const juce::String path = task->m_sPath;
  {
    const juce::ScopedLock hold(m_queueLock);
    if (task->m_nDepthFlag == 1) {
      const juce::String root = SyncRootFolder::GetInstance()->GetRootPath();
      const int limit = GetAccountData()->GetUserConfig().UC_DirDepthLimit;
      for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend}) {
        for (size_t i = queue->size(); i > 0; --i) {
          UpSyncTask* other = (*queue)[i - 1];
          if (other == task || limit <= 0 || DepthBelowRoot(root, other->m_sPath) < limit) continue;
          ReportFailed(other->m_sPath);
          RemoveLocked(*queue, i - 1);
        }
      }
    }
    RemoveTask(task);
  }
  ReportFailed(path);
}

void SyncUpTaskManager::Enable() {
  m_bEnabled.store(true);
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    if (!queue->empty() && IsTransfer(queue->front()->m_nOp)) queue->front()->m_operation.Resume();
  WakePumps();
}

void SyncUpTaskManager::Disable() {
  m_bEnabled.store(false);
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    ForEachRunningLocked(*queue, [](UpSyncTask& task) {
      if (IsTransfer(task.m_nOp)) task.m_operation.Pause();
    });
}

void SyncUpTaskManager::CancelHeads() {
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    ForEachRunningLocked(*queue, [](UpSyncTask& task) {
      task.m_bCancelled.store(true);
      task.m_operation.Cancel();
    });
}

void SyncUpTaskManager::StopHeads() {
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    ForEachRunningLocked(*queue, [](UpSyncTask& task) { task.m_operation.Stop(); });
  m_bStop.store(true);
}

void SyncUpTaskManager::RemoveAllButHeads() {
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_noDepend, &m_fileAndDepend, &m_waitAndDepend})
    while (queue->size() > 1) RemoveLocked(*queue, queue->size() - 1);
}

bool SyncUpTaskManager::FindTaskByPath(const juce::String& path, int& isFile) {
  const juce::ScopedLock hold(m_queueLock);
  isFile = 0;
  for (auto* queue : {&m_fileAndDepend, &m_noDepend}) {
    for (size_t i = queue->size(); i > 0; --i) {
      UpSyncTask* task = (*queue)[i - 1];
      if (task->m_nOp == UP_OP_NONE) {
        RemoveLocked(*queue, i - 1);
        continue;
      }
      if (task->m_bCancelled.load()) continue;  // no change of the path any more
      if (Names(*task, path)) {
        isFile = task->m_bIsFile;
        return true;
      }
    }
  }
  return false;
}

bool SyncUpTaskManager::IsPathNamedByWaitingTask(const juce::String& path) { return NamedByTask(path, false); }

bool SyncUpTaskManager::IsPathNamedByAnyTask(const juce::String& path) { return NamedByTask(path, true); }

bool SyncUpTaskManager::NamedByTask(const juce::String& path, bool running) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_nOp != UP_OP_NONE && (running || !task->m_bRunning.load()) && Names(*task, path)) return true;
  return false;
}

// The folder renames in the order they go up: those of the folder queue,
// then those waiting in the file queue.
std::vector<const UpSyncTask*> SyncUpTaskManager::FolderRenamesLocked() const {
  std::vector<const UpSyncTask*> renames;
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_nOp == UP_OP_FOLDER_RENAME && task->m_sSrcPath.isNotEmpty()) renames.push_back(task);
  return renames;
}

juce::String SyncUpTaskManager::PathAfterFolderRenames(const juce::String& path) {
  const juce::ScopedLock hold(m_queueLock);
  juce::String now = path;
  for (const UpSyncTask* task : FolderRenamesLocked())
    if (now == task->m_sSrcPath || Under(task->m_sSrcPath, now)) now = Rebase(now, task->m_sSrcPath, task->m_sPath);
  return now;
}

juce::String SyncUpTaskManager::PathAfterLaterFolderRenamesLocked(const UpSyncTask& task) const {
  juce::String now = task.m_sPath;
  bool behind = false;
  // Folder work runs before any file change: the folder queue, then the file queue.
  for (const auto* queue : {&m_noDepend, &m_fileAndDepend})
    for (const UpSyncTask* queued : *queue) {
      if (queued == &task) {
        behind = true;
      } else if (behind && queued->m_nOp == UP_OP_FOLDER_RENAME && queued->m_sSrcPath.isNotEmpty() &&
                 (now == queued->m_sSrcPath || Under(queued->m_sSrcPath, now))) {
        now = Rebase(now, queued->m_sSrcPath, queued->m_sPath);
      }
    }
  return now;
}

juce::String SyncUpTaskManager::PathBeforeFolderRenames(const juce::String& path) {
  const juce::ScopedLock hold(m_queueLock);
  juce::String before = path;
  const std::vector<const UpSyncTask*> renames = FolderRenamesLocked();
  for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
    const UpSyncTask* task = *it;
    if (before == task->m_sPath || Under(task->m_sPath, before)) before = Rebase(before, task->m_sPath, task->m_sSrcPath);
  }
  return before;
}

bool SyncUpTaskManager::IsFolderRenameTarget(const juce::String& path) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_nOp == UP_OP_FOLDER_RENAME && task->m_sPath == path && task->m_sSrcPath != path) return true;
  return false;
}

juce::String SyncUpTaskManager::FolderRenameTargetFrom(const juce::String& path) {
  const juce::ScopedLock hold(m_queueLock);
  const UpSyncTask* first = nullptr;
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_nOp == UP_OP_FOLDER_RENAME && !task->m_bCancelled.load() && task->m_sSrcPath == path &&
          task->m_sPath != path && (!first || task->m_nSequence < first->m_nSequence))
        first = task;
  return first ? first->m_sPath : juce::String();
}

juce::String SyncUpTaskManager::FileAddWithContent(const juce::String& md5) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_bIsFile && task->m_nOp == UP_OP_FILE_ADD && task->m_sMd5.equalsIgnoreCase(md5)) return task->m_sPath;
  return {};
}

bool SyncUpTaskManager::IsFileRelocationQueued(const juce::String& path, juce::String UpSyncTask::*end) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (IsFileRelocation(*task) && task->*end == path) return true;
  return false;
}

bool SyncUpTaskManager::IsFileLeaving(const juce::String& path) {
  return IsFileRelocationQueued(path, &UpSyncTask::m_sSrcPath);
}

bool SyncUpTaskManager::IsFileArriving(const juce::String& path) {
  return IsFileRelocationQueued(path, &UpSyncTask::m_sPath);
}

juce::String SyncUpTaskManager::PathAfterFileRelocation(const juce::String& path) {
  const juce::ScopedLock hold(m_queueLock);
  const UpSyncTask* first = nullptr;
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (IsFileRelocation(*task) && task->m_sSrcPath == path && (!first || task->m_nSequence < first->m_nSequence))
        first = task;
  return first ? first->m_sPath : path;
}

bool SyncUpTaskManager::IsFileLeavingBeside(const juce::String& path, juce::int64 sequence, bool after) {
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (IsFileRelocation(*task) && task->m_sSrcPath == path &&
          (after ? task->m_nSequence > sequence : task->m_nSequence < sequence))
        return true;
  return false;
}

bool SyncUpTaskManager::IsFileLeavingBefore(const juce::String& path, juce::int64 sequence) {
  return IsFileLeavingBeside(path, sequence, false);
}

bool SyncUpTaskManager::IsFileLeavingAfter(const juce::String& path, juce::int64 sequence) {
  return IsFileLeavingBeside(path, sequence, true);
}

bool SyncUpTaskManager::IsFolderAddQueued(const juce::String& path) { return IsFolderOpQueued(path, UP_OP_FOLDER_ADD); }

bool SyncUpTaskManager::IsFolderDeleteQueued(const juce::String& path) {
  return IsFolderOpQueued(path, UP_OP_FOLDER_DELETE);
}

void SyncUpTaskManager::WithdrawFolderDelete(const juce::String& path) {
  if (path.isEmpty()) return;
  const juce::ScopedLock hold(m_queueLock);
  for (auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend}) {
    for (size_t i = queue->size(); i > 0; --i) {
      UpSyncTask* task = (*queue)[i - 1];
      if (task->m_nOp != UP_OP_FOLDER_DELETE || task->m_sPath != path || task->m_bRunning.load()) continue;
      WriteMessageLog(KeyPoint, "A folder's removal is taken back, path is " + path);
      // At the head (waiting between tries) it is cancelled, not dropped: a
      // pump may still hand it its result.
      if (i == 1)
        task->m_bCancelled.store(true);
      else
        RemoveLocked(*queue, i - 1);
    }
  }
}

bool SyncUpTaskManager::IsFolderOpQueued(const juce::String& path, int op) {
  if (path.isEmpty()) return false;
  const juce::ScopedLock hold(m_queueLock);
  for (const auto* queue : {&m_fileAndDepend, &m_noDepend, &m_waitAndDepend})
    for (const UpSyncTask* task : *queue)
      if (task->m_nOp == op && task->m_sPath == path) return true;
  return false;
}

bool SyncUpTaskManager::AreQueuesEmpty() {
  const juce::ScopedLock hold(m_queueLock);
  return m_noDepend.empty() && m_fileAndDepend.empty() && m_waitAndDepend.empty();
}

bool SyncUpTaskManager::HasTasks(int queueNumber) {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<UpSyncTask*>* queue = Queue(queueNumber);
  return queue && !queue->empty();
}

void SyncUpTaskManager::UpdateFromServerWhenIdle() {
  if (!AreQueuesEmpty() || !m_pDispatcher) return;
  const SyncControllerHooks hooks = m_pDispatcher->GetControllerHooks();
  if (hooks.updateFromServerWhenUpIdle) hooks.updateFromServerWhenUpIdle();
}

void SyncUpTaskManager::QueueLocalFolderAdd(const juce::String& path) {
  UpSyncTask* task = MakeFolderAdd(path, UP_QUEUE_NO_DEPEND);
  task->m_nPlacement = PLACE_BEHIND_HEAD;
  AddTask(task);
}

void SyncUpTaskManager::QueueLocalFileAdd(const juce::String& path) {
  auto* task = new UpSyncTask();
  task->m_bIsFile = 1;
  task->m_sPath = path;
  task->m_sSrcPath = path;
  SyncHelper::FileSnapshot snapshot;
  if (SyncHelper::TakeFileSnapshot(path, snapshot)) {
    task->m_sMd5 = snapshot.md5;
    task->m_nSize = snapshot.size;
    task->m_nModifiedNs = snapshot.modifiedNs;
  }
  task->m_nOp = UP_OP_FILE_ADD;
  task->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
  task->m_nPlacement = PLACE_BEHIND_HEAD;
  AddTask(task);
}

std::vector<std::pair<int, juce::String>> SyncUpTaskManager::DescribeQueue(int queueNumber) {
  const juce::ScopedLock hold(m_queueLock);
  std::vector<std::pair<int, juce::String>> out;
  if (std::vector<UpSyncTask*>* queue = Queue(queueNumber))
    for (const UpSyncTask* task : *queue) out.emplace_back(task->m_nOp, task->m_sPath);
  return out;
}
