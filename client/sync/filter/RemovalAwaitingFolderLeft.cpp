#include <algorithm>
#include <vector>

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "common/PathText.h"

namespace {

void Note(const char* where, const juce::String& message) {
  WriteLog(KeyPoint, juce::String("FileWatchMessageFilter::") + where, message);
}

}  // namespace

juce::String FileWatchMessageFilter::StartOfUnlistedTrip(const juce::String& from) const {
  // A hop whose held removal went already, when the folder went on from it,
  // is a hop of the trip as well.
  const auto moves = UnlistedMoves();
  std::deque<std::pair<juce::String, juce::String>> released;
  {
    const juce::ScopedLock guard(m_lock);
    released = m_releasedHops;
  }
  juce::String at = from;
  size_t steps = moves.size() + released.size();
  for (bool stepped = true; stepped && steps > 0; --steps) {
    stepped = false;
    using Hops = std::deque<std::pair<juce::String, juce::String>>;
    for (const Hops* hops : {&moves, static_cast<const Hops*>(&released)}) {
      auto hop = std::find_if(hops->rbegin(), hops->rend(), [&](const auto& move) { return move.first == at; });
      if (hop == hops->rend() || hop->second == from) continue;
      at = hop->second;
      stepped = true;
      break;
    }
  }
  return at;
}

bool FileWatchMessageFilter::HoldRemovalForFolderLeft(const juce::String& removal, const juce::String& wentTo) {
  if (removal.isEmpty() || wentTo.isEmpty() || removal == wentTo || KindStandingAt(wentTo) != SyncHelper::PATH_FOLDER)
    return false;
  // The rows know the old place under the name before a folder rename not
  // up yet (the folder renamed, then moved): asked under the new name, they
  // held nothing, and the removal went at once. A folder the rows still know
  // at the name is the one removed, though: the queued rename to that name
  // is another folder's (C moved away, S renamed to C), whose files are not
  // this removal's to wait for.
  const juce::String rowsAt = m_pUpManager && !SyncFileDataManager::IsFolderInDB(removal)
                                  ? m_pUpManager->PathBeforeFolderRenames(removal)
                                  : removal;
  std::vector<SyncFileData> rows;
  if (!SyncFileDataManager::SelectFilesBelow(rowsAt, rows)) return false;
  auto queuedToLeave = [this](const juce::String& path) {
    int isFile = 0;
    return m_pUpManager && (m_pUpManager->IsFileLeaving(path) || m_pUpManager->FindTaskByPath(path, isFile));
  };
  std::vector<juce::String> left;
  for (const SyncFileData& row : rows) {
    // The topmost folder between the new place and the file that is not
    // there: the folder of it that left before the walk.
    const juce::String named = SyncHelper::ReplacePrefix(row.m_FilePath, rowsAt, removal);
    const juce::String at = SyncHelper::ReplacePrefix(named, removal, wentTo);
    juce::String top;
    for (juce::String folder = Common::String_GetParentPath(at);
         folder != wentTo && SyncHelper::IsUnderFolder(wentTo, folder); folder = Common::String_GetParentPath(folder))
      if (KindStandingAt(folder) != SyncHelper::PATH_FOLDER) top = folder;
    if (top.isEmpty() || std::find(left.begin(), left.end(), top) != left.end()) continue;
    // A change queued for upload takes the row away already (a move out
    // of the folder found before, its removal). Otherwise the report that
    // takes the folder from there is still to come: the watcher may not
    // even have read it yet.
    if (queuedToLeave(row.m_FilePath) || (named != row.m_FilePath && queuedToLeave(named))) continue;
    left.push_back(top);
  }
  if (left.empty()) return false;
  {
    const juce::ScopedLock guard(m_lock);
    for (const juce::String& place : left) {
      const bool known = std::any_of(m_removalsAwaitingFolders.begin(), m_removalsAwaitingFolders.end(),
                                     [&](const RemovalAwaitingFolder& held) { return held.place == place; });
      if (known) continue;
      Note("HoldRemovalForFolderLeft", "Left the folder's new place before its walk, from " + place +
                                           ", the old place's removal waits for it, path is " + removal);
      m_removalsAwaitingFolders.push_back(
          {place, SyncHelper::ReplacePrefix(place, wentTo, removal), removal, wentTo, juce::Time::getMillisecondCounter()});
    }
  }
  if (m_pUpManager) m_pUpManager->WithdrawFolderDelete(removal);
  return true;
}

bool FileWatchMessageFilter::IsRemovalAwaitingFolder(const juce::String& removal) const {
  const juce::ScopedLock guard(m_lock);
  return std::any_of(m_removalsAwaitingFolders.begin(), m_removalsAwaitingFolders.end(),
                     [&](const RemovalAwaitingFolder& held) { return held.removal == removal; });
}

bool FileWatchMessageFilter::TakeOnFolderLeft(const juce::String& path, const juce::String& source,
                                              const juce::String& named) {
  RemovalAwaitingFolder held;
  {
    const juce::ScopedLock guard(m_lock);
    // A folder above it renamed or moved: the folder went along.
    for (RemovalAwaitingFolder& entry : m_removalsAwaitingFolders)
      if (SyncHelper::IsUnderFolder(source, entry.place)) entry.place = SyncHelper::ReplacePrefix(entry.place, source, path);
    auto it = std::find_if(m_removalsAwaitingFolders.begin(), m_removalsAwaitingFolders.end(),
                           [&](const RemovalAwaitingFolder& entry) { return entry.place == source; });
    if (it == m_removalsAwaitingFolders.end()) return false;
    // Gone from here again: the report after this one takes it on.
    if (KindStandingAt(path) != SyncHelper::PATH_FOLDER) {
      it->place = path;
      Note("TakeOnFolderLeft", "The folder that left went on, now " + path);
      return true;
    }
    held = *it;
    m_removalsAwaitingFolders.erase(it);
  }
  Note("TakeOnFolderLeft", "The folder that left is at " + path + ", its files move from " + held.row);
  QueueTreeMove(path, held.row, named);
  ReleaseRemovalAwaitingFolder(held);
  return true;
}

void FileWatchMessageFilter::ReleaseRemovalsAwaitingFolder(const juce::String& removed) {
  std::vector<RemovalAwaitingFolder> released;
  {
    const juce::ScopedLock guard(m_lock);
    for (auto it = m_removalsAwaitingFolders.begin(); it != m_removalsAwaitingFolders.end();) {
      if (!SyncHelper::IsAtOrUnderFolder(removed, it->place)) {
        ++it;
        continue;
      }
      released.push_back(*it);
      it = m_removalsAwaitingFolders.erase(it);
    }
  }
  for (const RemovalAwaitingFolder& held : released) ReleaseRemovalAwaitingFolder(held);
}

void FileWatchMessageFilter::ReleaseRemovalAwaitingFolder(const RemovalAwaitingFolder& held) {
  // Another folder of the same old place still to come keeps it waiting.
  if (IsRemovalAwaitingFolder(held.removal)) return;
  Note("ReleaseRemovalAwaitingFolder", "The folders that left are taken on, the old place goes, path is " + held.removal);
  AddMessage(held.removal, held.removal, juce::String(), WATCHER_EVENT_REMOVED, 0, nullptr, held.wentTo);
}

void FileWatchMessageFilter::ReleaseRemovalsAwaitingTooLong() {
  std::vector<RemovalAwaitingFolder> released;
  {
    const juce::ScopedLock guard(m_lock);
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    for (auto it = m_removalsAwaitingFolders.begin(); it != m_removalsAwaitingFolders.end();) {
      if (now - it->since < kFolderLeftReportWindowMs) {
        ++it;
        continue;
      }
      released.push_back(*it);
      it = m_removalsAwaitingFolders.erase(it);
    }
  }
  for (const RemovalAwaitingFolder& held : released) {
    Note("ReleaseRemovalsAwaitingTooLong", "No report took on the folder that left, path is " + held.place);
    ReleaseRemovalAwaitingFolder(held);
  }
}

bool FileWatchMessageFilter::HasRemovalsAwaitingFolders() const {
  const juce::ScopedLock guard(m_lock);
  return !m_removalsAwaitingFolders.empty();
}
