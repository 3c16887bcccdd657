#pragma once
// A folder move or rename from the service that waits here (for a change of
// the user's in the folder to go up, or for its new name to come free) has
// not put the folder at its new place yet. The later changes under the
// folder wait behind it, in their order: run beside it, a file the same pull
// brings lands at the old place after the move read what stands there, and
// the move leaves it behind.
// Used under the down queue lock.
#include <set>

#include <juce_core/juce_core.h>

class DownSyncTask;

class FolderMoveHold {
 public:
  // Whether the task is a folder move or rename that waits with nothing
  // moved yet (a move that handed occupied files to the registry has moved
  // the folder), or a folder creation that waits for its path to come free.
  static bool Holds(const DownSyncTask& task);

  // The hold of such a move; reads the folder's row, which still names the
  // old place.
  explicit FolderMoveHold(const DownSyncTask& move);

  // Whether the task changes an item under the folder: it lands there, its
  // item stands there now, it is new here and lands at the folder's own
  // name, or the hold took it before. A task taken is marked as held behind
  // the move, and a folder taken counts as under the folder for the tasks
  // behind it.
  bool Takes(DownSyncTask& task);
  // A task queued behind the move: one the hold took before passes its
  // folder on, without asking the rows.
  void Follow(const DownSyncTask& task);

 private:
  bool IsBelow(const juce::String& path) const;
  // An item of that name in the folder at the parent path lands where the
  // waiting folder still stands.
  bool LandsOnFolder(const juce::String& parentPath, const juce::String& name) const;
  void Take(DownSyncTask& task);

  juce::int64 m_folderID;
  juce::String m_folderPath;  // the folder's path; empty without a row
  std::set<juce::int64> m_folders;
};
