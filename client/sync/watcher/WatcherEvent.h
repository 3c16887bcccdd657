#pragma once
// One change waiting in a directory's coalescing timer. Types are those of
// WatcherEventType; for renames and moves `path` is the new path.
#include "mfc/Afx.h"

struct WatcherEvent {
  CString path;
  CString otherPath;
  int type = 0;
};

// Which waiting changes a question about a path counts: any that touches it
// (its own, or one of a folder above it other than that folder's arrival);
// only its departures (a removal of it, or a rename or move away from it);
// or only those that name the path itself, where an item is or went or where
// it left from.
enum class PendingScope { kAny, kDepartures, kNamed };
