/*
 * Holds one process-wide SyncEngineLinks behind a mutex. Install merges entries: each entry set in
 * its argument replaces the held one, and an unset entry leaves the held one as it was. Several
 * pieces can therefore install their own entries one after another. Clear empties every entry, and
 * Get hands out a copy taken under the lock.
 */
#include "client/sync/SyncEngineLinks.h"

#include <mutex>

namespace {

// Guards every read and write of g_links.
std::mutex g_linksLock;
SyncEngineLinks g_links;

template <typename F>
void Take(F& target, const F& source) {
  // An empty std::function tests false, so an unset entry never erases one that another piece
  // installed.
  if (source) target = source;
}

}  // namespace

void InstallSyncEngineLinks(const SyncEngineLinks& links) {
  std::lock_guard<std::mutex> hold(g_linksLock);
  Take(g_links.setPathStatus, links.setPathStatus);
  Take(g_links.getRootStatus, links.getRootStatus);
  Take(g_links.queueServerFileAdd, links.queueServerFileAdd);
  Take(g_links.queueLocalFolderAdd, links.queueLocalFolderAdd);
  Take(g_links.queueLocalFileAdd, links.queueLocalFileAdd);
  Take(g_links.repathUpTasks, links.repathUpTasks);
  Take(g_links.isFolderRemovalQueued, links.isFolderRemovalQueued);
  Take(g_links.ignoreProgramChange, links.ignoreProgramChange);
  Take(g_links.unignoreProgramChange, links.unignoreProgramChange);
  Take(g_links.placeAfterOwnMove, links.placeAfterOwnMove);
  Take(g_links.pullFolderFromServer, links.pullFolderFromServer);
  Take(g_links.startImmediatePull, links.startImmediatePull);
  Take(g_links.isEngineIdle, links.isEngineIdle);
  Take(g_links.isLeavingPath, links.isLeavingPath);
  Take(g_links.isPathReported, links.isPathReported);
  Take(g_links.isPathPending, links.isPathPending);
  Take(g_links.dropDownTasksOfDeleted, links.dropDownTasksOfDeleted);
  Take(g_links.isPathPendingBesidesRunning, links.isPathPendingBesidesRunning);
  Take(g_links.pathAfterLocalFolderRenames, links.pathAfterLocalFolderRenames);
  Take(g_links.pathBeforeLocalFolderRenames, links.pathBeforeLocalFolderRenames);
  Take(g_links.isLocalFolderRenameTarget, links.isLocalFolderRenameTarget);
  Take(g_links.localFolderRenameTargetFrom, links.localFolderRenameTargetFrom);
  Take(g_links.isFileLeavingAfter, links.isFileLeavingAfter);
  Take(g_links.isFileArriving, links.isFileArriving);
  Take(g_links.fileAddWithContent, links.fileAddWithContent);
  Take(g_links.queuedFileRecords, links.queuedFileRecords);
  Take(g_links.queuedFolderRelocations, links.queuedFolderRelocations);
  Take(g_links.isFolderRelocationQueued, links.isFolderRelocationQueued);
  Take(g_links.isFolderRelocationRunning, links.isFolderRelocationRunning);
  Take(g_links.isPullWaitingForChangeAt, links.isPullWaitingForChangeAt);
}

void ClearSyncEngineLinks() {
  std::lock_guard<std::mutex> hold(g_linksLock);
  // Assigning a default-built struct empties every entry at once.
  g_links = SyncEngineLinks();
}

SyncEngineLinks GetSyncEngineLinks() {
  std::lock_guard<std::mutex> hold(g_linksLock);
  // Returned by value: callers run the entries after the lock is released, so an entry may itself
  // call these functions.
  return g_links;
}
