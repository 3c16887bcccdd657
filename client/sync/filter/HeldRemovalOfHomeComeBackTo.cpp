#include <algorithm>
#include <vector>

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"

bool FileWatchMessageFilter::DropHeldRemovalOfHomeComeBackTo(const FileWatchMessage& message) {
  // Standing at home as delivered, the move's walk ends where it left from
  // and the release of the hold knows the folder never left. Gone on from
  // home already by a report of its own the watcher still holds (a rename
  // there), it came home all the same, and that report takes it on from its
  // rows. Walked, it was found gone and home's removal held as well; the
  // rename kept for the trip's walk stayed at the place the folder left, the
  // walk of that report found the file under a name no row knows, and the
  // file kept its old name on the service.
  const juce::String& home = message.m_sDeliveredPath;
  if (home.isEmpty() || KindInDatabase(home, 0) != SyncHelper::PATH_FOLDER) return false;
  if (message.m_sPath == home && (KindStandingAt(home) == SyncHelper::PATH_FOLDER || !IsOwnDepartureToCome(home)))
    return false;
  const std::pair<juce::String, juce::String> trip{message.m_sDeliveredSrcPath, home};
  {
    const juce::ScopedLock guard(m_lock);
    if (std::find(m_heldRemovals.begin(), m_heldRemovals.end(), trip) == m_heldRemovals.end()) return false;
  }
  ForgetUnlistedMove(trip);
  // Renamed along since, the move's record names the places as the renames
  // left them; it leaves from where this report takes the folder.
  const juce::ScopedLock guard(m_lock);
  m_unlistedMoves.erase(std::remove_if(m_unlistedMoves.begin(), m_unlistedMoves.end(),
                                       [&](const auto& move) { return move.first == message.m_sSrcPath; }),
                        m_unlistedMoves.end());
  // A rename kept for the walk of the trip comes home with the folder, to
  // the name the renames since gave it: the walk of those renames finds the
  // file there under a name no row knows. Left at the place the folder
  // left, no walk took it up, and the file kept its old name on the service.
  for (auto& [renamed, source] : m_renamesGoneOn) {
    for (const juce::String& away : {message.m_sDeliveredSrcPath, message.m_sSrcPath}) {
      if (!SyncHelper::IsUnderFolder(away, renamed)) continue;
      renamed = SyncHelper::ReplacePrefix(renamed, away, message.m_sPath);
      source = SyncHelper::ReplacePrefix(source, away, message.m_sPath);
      break;
    }
  }
  return true;
}

bool FileWatchMessageFilter::IsWayBackHomeQueuedLocked(const std::pair<juce::String, juce::String>& held,
                                                       bool leftElsewhere) const {
  // Taken on from there elsewhere by the report translated now, the folder
  // comes back home that way only after some report brings it back there: a
  // way back queued before that is another folder's, brought in after it
  // left, and the removal of home stands.
  bool back = !leftElsewhere;
  for (const auto& queued : m_messages) {
    if (queued->m_nType != WATCHER_EVENT_MOVED && queued->m_nType != WATCHER_EVENT_RENAMED) continue;
    if (back && queued->m_nType == WATCHER_EVENT_MOVED && queued->m_sDeliveredSrcPath == held.first &&
        queued->m_sDeliveredPath == held.second)
      return true;
    if (queued->m_sPath == held.first || queued->m_sDeliveredPath == held.first) back = true;
  }
  return false;
}

bool FileWatchMessageFilter::WaitsForWayBackHome(const FileWatchMessage& message) {
  // Renamed by case and back while away, then straight home: read while the
  // watcher held the way back, the rename's walk found the folder gone and
  // sent home's removal, which took the folder off the service while it was
  // in fact home (another device's move of it lost, its files sent anew).
  // Standing at its new name, or with nothing held naming home, it is not on
  // its way home, and the hold goes as the walk decides.
  const juce::String& n = message.m_sPath;
  const juce::String& o = message.m_sSrcPath;
  if (!m_namingReportHeld || message.m_nPathType == SyncHelper::PATH_FILE) return false;
  std::vector<juce::String> homes;
  {
    // The holds the walk would release (ReleaseHeldRemovals), but for those
    // whose way back home is queued: that report drops them.
    const juce::ScopedLock guard(m_lock);
    for (const auto& held : m_heldRemovals) {
      if (!SyncHelper::IsAtOrUnderFolder(o, held.first) || n == held.second) continue;
      const bool leftElsewhere = o == held.first;
      if (IsWayBackHomeQueuedLocked(held, leftElsewhere) ||
          (leftElsewhere && IsWayBackHomeQueuedLocked({n, held.second}, false)))
        continue;
      homes.push_back(held.second);
    }
  }
  if (homes.empty() || KindStandingAt(n) != SyncHelper::PATH_UNKNOWN) return false;
  const auto home = std::find_if(homes.begin(), homes.end(), m_namingReportHeld);
  if (home == homes.end() || !WaitForWatcher()) return false;
  WriteLog(KeyPoint, "FileWatchMessageFilter::WaitsForWayBackHome",
           "A report naming its home " + *home + " is still to come, the rename waits, path is " + n);
  return true;
}
