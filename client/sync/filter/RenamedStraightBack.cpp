#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"

bool FileWatchMessageFilter::DropWayOutOfRenameStraightBackLocked(const FileWatchMessage& back) {
  // Both reports read together, the way out finds its new name gone and
  // follows the way back to where it started: it goes up as a rename of the
  // folder to its own name, and the way back went up as a rename from a name
  // the rows never had. The queued folder renames then led no path back to
  // the rows: a move into the folder, named by the rename of a folder above
  // that waited for the removal of the folder holding its new name, found no
  // folder there, and its files went up anew. The folder never left its
  // name. The way back still goes, as a rename to its own name: its walk
  // finds what changed in the folder, which the walks before it left to
  // this report while the watcher held it.
  const juce::String& name = back.m_sPath;
  const juce::String& away = back.m_sSrcPath;
  if (name == away || !m_pIgnoreList || m_pIgnoreList->PlaceAfterOwnMove(name) != name ||
      m_pIgnoreList->PlaceAfterOwnMove(away) != away)
    return false;
  for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
    const FileWatchMessage& queued = **it;
    if (queued.m_nType == WATCHER_EVENT_RENAMED && queued.m_sSrcPath == name && queued.m_sPath == away) {
      WriteLog(KeyPoint, "FileWatchMessageFilter::DropWayOutOfRenameStraightBackLocked",
               "The folder was renamed to " + away + " and straight back, path is " + name);
      m_messages.erase(std::next(it).base());
      return true;
    }
    // Reported since the way out: a change at either name, or one the
    // watcher saw in the folder under its new name, makes the two renames
    // more than a way out and back (a removal there would find no row at the
    // name the rows never had). Changes reported before the way out went
    // behind it under the new name, and the way back takes them home.
    const auto atName = [&](const juce::String& path) { return path == name || path == away; };
    const auto seenAway = [&](const juce::String& path) { return path == away || SyncHelper::IsUnderFolder(away, path); };
    if (atName(queued.m_sPath) || atName(queued.m_sSrcPath) || atName(queued.m_sDeliveredPath) ||
        seenAway(queued.m_sDeliveredPath) || seenAway(queued.m_sDeliveredSrcPath))
      return false;
  }
  return false;
}
