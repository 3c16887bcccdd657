#pragma once
// How the two halves of renames pair up among queued inotify events. A rename
// is queued as IN_MOVED_FROM and then IN_MOVED_TO with the same cookie, but
// events of other threads' changes may fall between the two, and a read may
// end between them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32 {

struct QueuedEvent {
  uint32_t mask;
  uint32_t cookie;
  // Queued long enough ago (or with no room to wait) that a "moved from"
  // still without its "moved to" stands alone.
  bool settled;
};

struct MovePlan {
  static constexpr size_t kAlone = SIZE_MAX;     // handled by itself
  static constexpr size_t kTaken = SIZE_MAX - 1;  // a "moved to" that an earlier "moved from" took
  // Events [0, ready) can be handled now, in order; from the first "moved
  // from" that may still get its partner on, they wait for more events.
  size_t ready = 0;
  // For each event: the index of the "moved to" that a "moved from" is handled
  // with, or kAlone, or kTaken (also past `ready`: such an event is dropped
  // when the rest waits).
  std::vector<size_t> partner;
};

MovePlan PairMoves(const std::vector<QueuedEvent>& events);

}  // namespace win32
