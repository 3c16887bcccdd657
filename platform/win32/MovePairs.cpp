#include "win32/MovePairs.h"

#include <sys/inotify.h>

#include <unordered_map>

namespace win32 {

MovePlan PairMoves(const std::vector<QueuedEvent>& events) {
  MovePlan plan;
  plan.partner.assign(events.size(), MovePlan::kAlone);
  plan.ready = events.size();
  std::unordered_map<uint32_t, size_t> movedTo;  // cookie -> its "moved to"
  // An overflow dropped events: a "moved from" before it may have lost its
  // partner, and waiting would not bring it.
  size_t lastOverflow = 0;
  bool overflowed = false;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].mask & IN_MOVED_TO) movedTo.emplace(events[i].cookie, i);
    if (events[i].mask & IN_Q_OVERFLOW) {
      overflowed = true;
      lastOverflow = i;
    }
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (!(events[i].mask & IN_MOVED_FROM)) continue;
    auto to = movedTo.find(events[i].cookie);
    if (to != movedTo.end() && to->second > i && plan.partner[to->second] == MovePlan::kAlone) {
      plan.partner[i] = to->second;
      plan.partner[to->second] = MovePlan::kTaken;
      continue;
    }
    if (!events[i].settled && !(overflowed && lastOverflow > i)) {
      plan.ready = i;
      break;
    }
  }
  return plan;
}

}  // namespace win32
