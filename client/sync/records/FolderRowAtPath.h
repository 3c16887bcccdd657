#pragma once
// One folder row per local path. A pulled deletion that could not empty a
// folder (the user changed or added something in it) leaves the folder and its
// row; a folder of that name made again on the service is another folder
// there. Once the new one is written at the path, lookups by path must find
// it, never the deleted one: what goes up under the path would be sent into a
// folder the service no longer has.
#include <juce_core/juce_core.h>

class FolderRowAtPath {
 public:
  // Drops the row of any other folder that holds the path, before the folder
  // with this id is written there. The rows below the path stay as they are:
  // they name their own service items, and what the user kept there still
  // goes up (under the path's new row). The id of the row dropped, or -1.
  static juce::int64 DropOtherRow(const juce::String& path, juce::int64 id);
};
