#pragma once
// What the engine's registries and utilities ask of the pieces that are built
// on top of them: the status cache's path states, the task managers' queues,
// the program-change ignore list and the idle test of the queues. Each piece
// installs its entry when it is created and removes it when it ends; a call
// whose entry is missing does nothing (or answers 0 / false).
#include <functional>
#include <vector>

#include <juce_core/juce_core.h>

#include "client/core/db/SyncFileData.h"
#include "client/core/db/SyncFolderData.h"

struct SyncEngineLinks {
  // CStatusCache::SetPathStatus (1 normal, 2 in transfer, 3 error).
  std::function<void(const juce::String& path, int status)> setPathStatus;
  // CStatusCache::GetRootStatus.
  std::function<int()> getRootStatus;
  // The down manager's QueueServerFileAdd: op 1, priority 1, for a copy of the row.
  std::function<void(const SyncFileData& row)> queueServerFileAdd;
  // The up manager's QueueLocalFolderAdd and QueueLocalFileAdd.
  std::function<void(const juce::String& path)> queueLocalFolderAdd;
  std::function<void(const juce::String& path)> queueLocalFileAdd;
  // SyncUpTaskManager::RepathUnder: the up tasks queued below a folder the
  // down side renamed follow it. A removal of the folder of keptFolderID (when
  // not 0) queued at oldFolder itself stays there: it is of that folder, not
  // of the one taking its name.
  std::function<void(const juce::String& oldFolder, const juce::String& newFolder, juce::int64 keptFolderID)>
      repathUpTasks;
  // SyncUpTaskManager::IsFolderRemovalQueued: the up queue holds the removal
  // of the folder of the id at the path.
  std::function<bool(const juce::String& path, juce::int64 folderID)> isFolderRemovalQueued;
  // ProgramChangeIgnoreList::Add: a change the program makes itself.
  std::function<void(const juce::String& oldPath, const juce::String& newPath, int type)> ignoreProgramChange;
  // ProgramChangeIgnoreList::CheckAndRemove: the change announced did not happen.
  std::function<bool(const juce::String& oldPath, const juce::String& newPath, int type)> unignoreProgramChange;
  // ProgramChangeIgnoreList::PlaceAfterOwnMove: where the program itself
  // moved the item at the path, that move's report still to come (the path
  // when it did not).
  std::function<juce::String(const juce::String& path)> placeAfterOwnMove;
  // SyncLogic::PullFolderFromServer (version, folder id): the pull of one
  // folder, run on the calling thread.
  std::function<void(const juce::String& version, juce::int64 folderID)> pullFolderFromServer;
  // SyncDownTaskManager::DropTasksOfDeleted.
  std::function<void(bool isFile, juce::int64 id, const juce::String& version)> dropDownTasksOfDeleted;
  // SyncLogic::StartImmediatePull: a full pull from the service; true when
  // it listed the tree (false when the service or the network failed it).
  std::function<bool()> startImmediatePull;
  // True when the engine, its tracker and both task managers exist, every up
  // and down queue is empty and the server-update filter has no pending version.
  std::function<bool()> isEngineIdle;
  // The watcher or the filter still holds a removal of the path, or a rename
  // or move away from it.
  std::function<bool(const juce::String& path)> isLeavingPath;
  // The watcher or the filter still holds a change that names the path (one
  // not yet made an up task).
  std::function<bool(const juce::String& path)> isPathReported;
  // The watcher, the filter or the up queue still holds a change that names
  // the path (as itself, or as a rename's source or target).
  std::function<bool(const juce::String& path)> isPathPending;
  // The same, but for the up tasks a pump runs now: asked by a running up
  // operation about the paths it names itself.
  std::function<bool(const juce::String& path)> isPathPendingBesidesRunning;
  // SyncUpTaskManager::PathAfterFolderRenames: where a path the rows name is
  // on the disk while renames of folders above it, made here, are still to go
  // up (the rows keep the old names until then).
  std::function<juce::String(const juce::String& path)> pathAfterLocalFolderRenames;
  // SyncUpTaskManager::PathBeforeFolderRenames: the other way, where the rows
  // place a path on the disk while those renames are still to go up.
  std::function<juce::String(const juce::String& path)> pathBeforeLocalFolderRenames;
  // SyncUpTaskManager::IsFolderRenameTarget: a folder renamed or moved here
  // to the path is still to go up.
  std::function<bool(const juce::String& path)> isLocalFolderRenameTarget;
  // SyncUpTaskManager::FolderRenameTargetFrom: where a queued (or running)
  // rename or move of a folder made here takes the folder at the path; ""
  // when none does.
  std::function<juce::String(const juce::String& path)> localFolderRenameTargetFrom;
  // SyncUpTaskManager::IsFileLeavingAfter: a rename or move made here, queued
  // after the up task of the sequence number, takes a file away from the path.
  std::function<bool(const juce::String& path, juce::int64 sequence)> isFileLeavingAfter;
  // SyncUpTaskManager::IsFileArriving, or a report the filter holds: a rename
  // or move made here brings a file to the path, still to go up.
  std::function<bool(const juce::String& path)> isFileArriving;
  // SyncUpTaskManager::FileAddWithContent: the path of a new file queued (or
  // going) up whose content has the MD5; "" when none.
  std::function<juce::String(const juce::String& md5)> fileAddWithContent;
  // SyncDownTaskManager::QueuedFileRecords: the service's records of the
  // files queued to come down.
  std::function<std::vector<SyncFileData>()> queuedFileRecords;
  // SyncDownTaskManager::QueuedFolderRelocations: the service's records of
  // the folder moves and renames queued to come down.
  std::function<std::vector<SyncFolderData>()> queuedFolderRelocations;
  // SyncDownTaskManager::QueuesFolderRelocation: a move or rename of the
  // folder from the service is queued to come down.
  std::function<bool(juce::int64 folderID)> isFolderRelocationQueued;
  // SyncDownTaskManager::RunsFolderRelocation: a move or rename of the
  // folder from the service runs now.
  std::function<bool(juce::int64 folderID)> isFolderRelocationRunning;
  // SyncDownTaskManager::WaitsForChangeAtOrBelow: a pulled change waits for
  // a change of the user's at the path or below it, still to go up.
  std::function<bool(const juce::String& path)> isPullWaitingForChangeAt;
};

// Replaces the entries that are set in links; unset ones stay as they were.
void InstallSyncEngineLinks(const SyncEngineLinks& links);
// Removes every entry (the engine's end; tests).
void ClearSyncEngineLinks();
// A copy of the installed entries, safe to call without any lock held.
SyncEngineLinks GetSyncEngineLinks();
