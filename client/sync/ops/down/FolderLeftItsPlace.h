#pragma once
// Whether the folder the rows place at a path left that place here (the user
// renamed, moved or deleted it) with that change still to go up: a folder
// standing there now is another one, most often made anew by the user under
// the old name, or brought there by a rename of a folder above it.
#include <juce_core/juce_core.h>

namespace DownOps {

bool FolderLeftItsPlaceHere(const juce::String& path);

}  // namespace DownOps
