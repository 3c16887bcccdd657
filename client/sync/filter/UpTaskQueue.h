#pragma once
// What the file-watch message filter needs of the up task manager: its busy
// state (held while a change is translated, so that no up operation starts
// meanwhile), the classification and queueing of a new task, and the look-up
// of a queued task by path or of a file leaving a path. The up task manager
// implements it.
#include <juce_core/juce_core.h>

#include "win32/WinDef.h"

class UpSyncTask;

class IUpTaskQueue {
 public:
  virtual ~IUpTaskQueue() = default;

  // Under the busy lock: false when an operation runs (state 2); otherwise the
  // state becomes 1 (hold) and true is returned.
  virtual bool HoldForTranslation() = 0;
  // Under the busy lock: the state becomes 0.
  virtual void EndTranslation() = 0;
  // Chooses the task's queue and prunes the tasks it makes unnecessary.
  virtual void ClassifyTask(UpSyncTask* task) = 0;
  // Takes the task (one with op 0 or no queue is deleted).
  virtual void AddTask(UpSyncTask* task) = 0;
  // A queued task whose path or source path is `path`; its is-file flag in isFile.
  virtual bool FindTaskByPath(const juce::String& path, int& isFile) = 0;
  // Whether a queued rename or move takes a file away from `path`.
  virtual bool IsFileLeaving(const juce::String& path) = 0;
  // Whether a queued rename or move, not up yet, takes a file to `path`.
  virtual bool IsFileArriving(const juce::String&) { return false; }
  // Where the first queued rename or move of the file at `path`, not up yet,
  // takes it; path itself when none.
  virtual juce::String PathAfterFileRelocation(const juce::String& path) { return path; }
  // Whether a folder's addition at `path` is queued (or runs).
  virtual bool IsFolderAddQueued(const juce::String&) { return false; }
  // Whether a folder's removal at `path` is queued (or runs).
  virtual bool IsFolderDeleteQueued(const juce::String&) { return false; }
  // Takes back a folder's removal at `path` that is queued and not running.
  virtual void WithdrawFolderDelete(const juce::String&) {}
  // Where the rows place `path` while renames of folders at or above it,
  // made here, are still to go up (their old names); path itself when none.
  virtual juce::String PathBeforeFolderRenames(const juce::String& path) { return path; }
  // Where those renames take the rows' `path` once they are up; path itself when none.
  virtual juce::String PathAfterFolderRenames(const juce::String& path) { return path; }
  // An event set whenever an up run ends or a task is queued, until removed.
  virtual void AddWaiter(HANDLE) {}
  virtual void RemoveWaiter(HANDLE) {}
};
