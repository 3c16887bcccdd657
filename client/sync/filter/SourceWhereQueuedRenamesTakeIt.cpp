#include <algorithm>
#include <deque>

#include "client/core/LogWriter.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/NamesBeforeFolderRenames.h"
#include "client/sync/records/SyncFileDataManager.h"

namespace {

void TakeSource(FileWatchMessage& message, const juce::String& source) {
  WriteLog(KeyPoint, "FileWatchMessageFilter::TakeSourceWhereQueuedRenamesTakeIt",
           "Moved out between two renames of a folder above it that go up as one, the source is " + source);
  message.m_sSrcPath = source;
}

}  // namespace

void FileWatchMessageFilter::TakeSourceWhereQueuedRenamesTakeIt(FileWatchMessage& message) {
  // A folder renamed by case and then to another name before the first
  // rename's report was read goes up as one rename, from its stored name to
  // the last: the name between them is never where its rows are. A move out
  // of it made between the two names its source by that name, which neither
  // the rows nor the queued rename know: a folder's removal there found
  // nothing and the service kept it in the renamed folder, and its files went
  // up anew where the user put them. The rows know the item by the name
  // before those renames, and the queued renames take it on from there; that
  // is its place once they are up, before the move goes. Up already, they
  // took the rows where the renames after the move lead.
  if (!m_pUpManager) return;
  const juce::String source = message.m_sSrcPath;
  auto stored = [](const juce::String& path) {
    return SyncFileDataManager::IsFileInDB(path) || SyncFileDataManager::IsFolderInDB(path);
  };
  int queuedIsFile = 0;
  if (stored(source) || m_pUpManager->FindTaskByPath(source, queuedIsFile)) return;
  std::vector<juce::String> earlier;
  juce::String later = source;
  {
    // Only the renames made before the move lead to the names the rows may
    // know: a later one that took a name above the source is of another folder.
    const juce::ScopedLock guard(m_lock);
    const juce::uint64 first = m_folderRenamesRecorded - m_folderRenames.size();
    const auto split = m_folderRenames.begin() +
                       static_cast<std::ptrdiff_t>(std::min<juce::uint64>(
                           message.m_nFolderRenamesBeforeMove - std::min(first, message.m_nFolderRenamesBeforeMove),
                           m_folderRenames.size()));
    earlier = NamesBeforeFolderRenames(std::deque<std::pair<juce::String, juce::String>>(m_folderRenames.begin(), split),
                                       source);
    for (auto it = split; it != m_folderRenames.end(); ++it) {
      if (later == it->first || SyncHelper::IsUnderFolder(it->first, later))
        later = it->second + later.substring(it->first.length());
    }
  }
  for (const juce::String& before : earlier) {
    if (!stored(before)) continue;
    // Something stands at that name again: the row is that item's.
    if (juce::File(before).exists()) return;
    const juce::String now = m_pUpManager->PathAfterFolderRenames(before);
    // The queued renames bring the rows to the source (or nowhere): nothing was merged.
    if (now == source || now == before) return;
    TakeSource(message, now);
    return;
  }
  // The merged rename went up before the move was read.
  if (later != source && stored(later) && !juce::File(later).exists()) TakeSource(message, later);
}
