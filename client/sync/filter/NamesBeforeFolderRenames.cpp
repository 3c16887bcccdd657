#include "client/sync/filter/NamesBeforeFolderRenames.h"

#include <algorithm>

#include "client/sync/SyncHelper.h"

namespace {

using Rename = std::pair<juce::String, juce::String>;
using Renames = std::deque<Rename>;

// Renames looked at (and mapped through those left in place) at most: a
// folder renamed back and forth many times doubles the orders to try with
// each rename, and the names past the first few are no help.
constexpr size_t kStepsWalked = 4096;

using SyncHelper::ReplacePrefix;

bool AtOrUnder(const juce::String& folder, const juce::String& path) {
  return path == folder || SyncHelper::IsUnderFolder(folder, path);
}

struct Walk {
  const Renames& renames;
  const bool standsNow;
  std::vector<juce::String> names;
  size_t steps = 0;

  // Undoes the renames older than end at path. kept: the newer ones that
  // applied and stay in place (oldest first); an older rename made inside
  // their old names lives under their new names now.
  void From(juce::String path, size_t end, std::vector<size_t> kept) {
    for (size_t i = end; i-- > 0 && steps < kStepsWalked;) {
      ++steps;
      Rename rename = renames[i];
      for (auto k = kept.rbegin(); k != kept.rend(); ++k, ++steps) {
        rename.first = ReplacePrefix(rename.first, renames[*k].first, renames[*k].second);
        rename.second = ReplacePrefix(rename.second, renames[*k].first, renames[*k].second);
      }
      // The name left empty by this rename: the item at it came later.
      if (standsNow && AtOrUnder(rename.first, path) && !AtOrUnder(rename.second, path)) break;
      const juce::String before = ReplacePrefix(path, rename.second, rename.first);
      if (before == path) continue;
      // Undone, which the plain chain does at every step, walked first.
      if (std::find(names.begin(), names.end(), before) == names.end()) names.push_back(before);
      From(before, i, kept);
      // Or left in place.
      kept.push_back(i);
    }
  }
};

}  // namespace

std::vector<juce::String> NamesBeforeFolderRenames(const Renames& renames, const juce::String& path, bool standsNow) {
  Walk walk{renames, standsNow, {}, 0};
  walk.From(path, renames.size(), {});
  return walk.names;
}
