#include <vector>

#include "client/core/LogWriter.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "common/PathText.h"

juce::String FileWatchMessageFilter::RowOfRenameKeptOnTrip(const FileWatchMessage& removal) {
  // A file renamed in a folder that had gone on from there, the folder
  // brought back to the place its rows name (and maybe renamed there since),
  // and the file removed before any walk could find it: no walk sent
  // anything of it, and only the rename kept for one (come home with the
  // folder, and carried on by its later renames) knows the file by its new
  // name. Dropped, the removal left the file on the service while the device
  // no longer had it.
  const juce::String& path = removal.m_sPath;
  std::vector<juce::String> names;
  {
    const juce::ScopedLock guard(m_lock);
    // A removal the watcher delivered knows the folder renames before it (one
    // made up here does not).
    if (removal.m_sDeliveredPath.isNotEmpty()) {
      const juce::String later = PlaceAfterLaterRenamesLocked(path, removal.RenamesBefore());
      if (later != path) names.push_back(later);
    }
    names.push_back(path);
    for (const juce::String& before : EarlierPathsLocked(path)) names.push_back(before);
  }
  for (const juce::String& name : names) {
    const juce::String first = TakeFirstNameOfRenamesGoneOn(name, false);
    if (first.isEmpty()) continue;
    // The renames kept stay in their folder: the row is the first name's, in
    // the folder as the removal names it (and as it stands now).
    const juce::String row = Common::String_GetParentPath(path) + "/" + Common::String_GetFileName(first);
    const juce::String now = Common::String_GetParentPath(name) + "/" + Common::String_GetFileName(first);
    // Standing there again, or leaving by a change queued since, the row is
    // another item's, or that change's.
    if (KindInDatabase(row, 1) != SyncHelper::PATH_FILE || juce::File(now).exists() ||
        (m_pUpManager && (m_pUpManager->IsFileLeaving(row) || m_pUpManager->IsFileLeaving(now))))
      continue;
    TakeFirstNameOfRenamesGoneOn(name, true);
    WriteLog(KeyPoint, "FileWatchMessageFilter::RowOfRenameKeptOnTrip",
             "Renamed on its folder's trip and removed back home, from " + row + ", path is " + path);
    return row;
  }
  return {};
}
