#include <utility>
#include <vector>

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncFileDataManager.h"

bool FileWatchMessageFilter::QueueMoveOutOfMovedFolder(const juce::String& path, const juce::String& source) {
  // The user moved a folder (on through other folders, maybe) and a file out
  // of it right after, before the folder's listing: the listing missed the
  // file, and its move names a source under the folder's new place, which no
  // row knows. The rows keep the folder's old place until its removal goes
  // behind the moves of its files. Sent as new, the file went up beside
  // itself, and the folder's removal took its row while the service kept it
  // wherever another device had moved it meanwhile.
  if (!m_pUpManager) return false;
  std::deque<std::pair<juce::String, juce::String>> moves;
  {
    const juce::ScopedLock guard(m_lock);
    moves = m_folderMovesTranslated;
  }
  std::vector<std::pair<juce::String, juce::String>> way;
  juce::String row = source;
  bool found = false;
  for (size_t i = moves.size(); i > 0 && !found; --i) {
    if (!SyncHelper::IsUnderFolder(moves[i - 1].first, row)) continue;
    way.push_back(moves[i - 1]);
    row = SyncHelper::ReplacePrefix(row, moves[i - 1].first, moves[i - 1].second);
    found = SyncFileDataManager::IsFileInDB(row);
  }
  if (!found) return false;
  // Only while the folder's move is under way (its old place's removal still
  // queued); a file standing at the row, or leaving it by a queued change, is
  // that row's item.
  const juce::String folder = way.back().second;
  if (!m_pUpManager->IsFolderDeleteQueued(folder) || juce::File(folder).isDirectory() || juce::File(row).exists() ||
      m_pUpManager->IsFileLeaving(row))
    return false;
  juce::String standing = folder;
  for (auto it = way.rbegin(); it != way.rend(); ++it)
    standing = SyncHelper::ReplacePrefix(standing, it->second, it->first);
  WriteLog(KeyPoint, "FileWatchMessageFilter::QueueMoveOutOfMovedFolder",
           "Moved out of a folder moved a moment before, from " + row + " to " + path);
  AddMessage(path, row, juce::String(), WATCHER_EVENT_MOVED, 1);
  QueueContentChangeAfterMove(path, row);
  // Queued again, the removal goes behind the move: the one queued before it
  // would take the file along with the folder.
  if (!IsRemovalAwaitingFolder(folder))
    AddMessage(folder, folder, juce::String(), WATCHER_EVENT_REMOVED, 0, nullptr, standing);
  return true;
}
