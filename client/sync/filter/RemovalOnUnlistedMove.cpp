#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncFileDataManager.h"

juce::String FileWatchMessageFilter::RowPlaceBeforeUnlistedMove(const juce::String& path) const {
  // The folder was gone from its new place when its move was translated, so
  // its rows stayed at the old place, and an item removed while it stood
  // there has no row at the reported path. The reports that take the folder
  // on walk what stands, not what went: moved straight back home and
  // renamed there, nothing else sends this removal, and the service keeps
  // the file the device lost.
  const juce::ScopedLock guard(m_lock);
  juce::String found = path;
  const auto rowPlace = [&](const auto& moves) {
    for (const auto& [newPlace, oldPlace] : moves) {
      if (!SyncHelper::IsUnderFolder(newPlace, path)) continue;
      const juce::String there = oldPlace + path.substring(newPlace.length());
      if (!SyncFileDataManager::IsFileInDB(there) && !SyncFileDataManager::IsFolderInDB(there)) continue;
      found = there;
      return true;
    }
    return false;
  };
  if (!rowPlace(m_heldRemovals)) rowPlace(m_unlistedMoves);
  return found;
}
