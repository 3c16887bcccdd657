#pragma once
// How far past the last pull a folder's deletion may reach on the service.
// The service deletes what changed there up to the version sent, and keeps a
// folder newer than that whole. A deletion that could not wait any longer
// for the pull of this computer's own changes (the folder made, moved or
// renamed here, files uploaded into it) would keep them all with the last
// pull's version. It may take them: every change below the folder after the
// last pull up to the bound is one this computer holds a row for at the
// service's version; another device's change stays out of reach. Nor does
// the last pull's version reach a change it passed over without this
// computer taking it in.
#include <juce_core/juce_core.h>

#include <vector>

#include "client/core/protocol/DirContent.h"
#include "client/core/protocol/DirRequests.h"
#include "client/core/protocol/RequestHeader.h"

class OwnChangesBound {
 public:
  // The bound for the folder folderID: the newest version among the changes
  // in it after pulled that come before any change unknown here; pulled
  // itself when there is none, or the folder can't be listed.
  static juce::String Find(const RequestHeader& header, juce::int64 folderID, const juce::String& pulled);
  // The same, from a listing of the folder's whole tree.
  static juce::String FromListing(const DirContent& folder, const juce::String& pulled);

  // A pulled change this computer never took in (its download dropped, the
  // file gone here meanwhile) lies behind the last pull all the same: the
  // bound goes back to just before the first such file below the folder, so
  // that the service keeps it and it comes back here. A file in ownFiles at
  // the service's version counts as taken in. The bound itself when there is
  // none, or the folder can't be listed.
  static juce::String BeforeUnseen(const RequestHeader& header, juce::int64 folderID, const juce::String& bound,
                                   const std::vector<OverwrittenFile>& ownFiles);
  // The same, from a listing of the folder's whole tree.
  static juce::String BeforeUnseenFromListing(const DirContent& folder, const juce::String& bound,
                                              const std::vector<OverwrittenFile>& ownFiles);
};
