#pragma once

#include <deque>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

// The names path had before the folder renames (old, new; oldest first).
// First the plain chain: each rename that applies undone, newest first. The
// rows hold one of those names while the later renames have not gone up.
// Then the names with a rename that applies left in place and older ones
// undone under it: the program's rename of a folder moves its rows at once,
// while the user's rename of a folder inside, delivered before it or after
// it, has not gone up yet. Each name once.
// standsNow: path names what stands there now (not a name of another time,
// such as a move's source). A rename that took that name, or a folder above
// it, away and did not give it back left the name empty: what stands there
// came after it, and the renames older than that one tell nothing of it.
std::vector<juce::String> NamesBeforeFolderRenames(const std::deque<std::pair<juce::String, juce::String>>& renames,
                                                   const juce::String& path, bool standsNow = false);
