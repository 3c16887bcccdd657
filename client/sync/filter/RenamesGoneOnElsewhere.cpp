#include "client/sync/SyncHelper.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "common/PathText.h"

juce::String FileWatchMessageFilter::PlaceOfRenamesGoneOn(const juce::String& path) {
  if (TakeFirstNameOfRenamesGoneOn(path, false).isNotEmpty()) return path;
  // The rename's report, held behind a rename of its folder, came after the
  // folder went on from there: it names the place the folder left, the walk
  // of the folder's later relocation the place it came to. Not matched, the
  // file went up as new while its row stood on in the old folder wherever
  // the service kept it (moved by another device meanwhile): the file stood
  // under both names.
  const juce::String name = Common::String_GetFileName(path), folder = Common::String_GetParentPath(path);
  std::vector<juce::String> places;
  {
    const juce::ScopedLock guard(m_lock);
    for (auto it = m_renamesGoneOn.rbegin(); it != m_renamesGoneOn.rend(); ++it)
      if (Common::String_GetFileName(it->first) == name && Common::String_GetParentPath(it->first) != folder)
        places.push_back(it->first);
  }
  for (const juce::String& place : places) {
    const juce::String first = TakeFirstNameOfRenamesGoneOn(place, false);
    if (first.isEmpty()) continue;
    std::vector<std::pair<juce::String, juce::String>> trip;
    const juce::String row = RowOfUnlistedMove(first, trip);
    const juce::String here = SyncHelper::ReplacePrefix(first, Common::String_GetParentPath(place), folder);
    if (row.isNotEmpty() && RowOfUnlistedMove(here, trip) == row) return place;
  }
  return {};
}
