#include <vector>

#include "client/core/LogWriter.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncFileDataManager.h"

bool FileWatchMessageFilter::IsRenameCarriedByQueuedRenames(const juce::String& path, const juce::String& oldPath) {
  // A folder renamed on and on (box to docs to P, say), the renames read
  // together: the first, its name gone, followed them to the last name and
  // went as box to there. This one's source is a name between, known only
  // through those renames. Sent too, it would stand in the queue as a rename
  // to the same place from a name the service never had, and undoing the
  // queued renames from there (the listing of a folder moved inside, looking
  // for its files' rows) would lead to that name instead of box: the files
  // went up as new beside their old selves.
  if (!m_pUpManager || SyncFileDataManager::IsFolderInDB(oldPath)) return false;
  int isFile = 0;
  if (m_pUpManager->FindTaskByPath(oldPath, isFile)) return false;
  const juce::String carried = m_pUpManager->PathBeforeFolderRenames(path);
  if (carried == path || !SyncFileDataManager::IsFolderInDB(carried)) return false;
  std::vector<juce::String> earlier;
  {
    const juce::ScopedLock guard(m_lock);
    earlier = EarlierPathsLocked(oldPath);
  }
  // The newest name stored is the folder's: the same folder the queued
  // rename takes there.
  for (const juce::String& before : earlier) {
    if (!SyncFileDataManager::IsFolderInDB(before)) continue;
    if (before != carried) return false;
    WriteLog(KeyPoint, "FileWatchMessageFilter::IsRenameCarriedByQueuedRenames",
             "The renames read before it took the folder to its new name already, from " + carried + ", path is " +
                 path);
    return true;
  }
  return false;
}
