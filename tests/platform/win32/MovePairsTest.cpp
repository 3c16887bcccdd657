// How the halves of renames pair up among queued inotify events, on crafted
// sequences: interleaved halves, halves split between reads, lone halves.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <sstream>
#include <string>
#include <vector>

#include "win32/MovePairs.h"

using win32::MovePlan;
using win32::QueuedEvent;

namespace {

// "F1" a "moved from" with cookie 1 that may still get its partner, "f1" one
// that waited long enough, "T1" a "moved to", "M" any other change, "O" an
// overflow.
std::vector<QueuedEvent> Events(const std::string& text) {
  std::vector<QueuedEvent> events;
  std::istringstream in(text);
  for (std::string token; in >> token;) {
    uint32_t cookie = token.size() > 1 ? static_cast<uint32_t>(std::stoul(token.substr(1))) : 0;
    switch (token[0]) {
      case 'F': events.push_back({IN_MOVED_FROM, cookie, false}); break;
      case 'f': events.push_back({IN_MOVED_FROM, cookie, true}); break;
      case 'T': events.push_back({IN_MOVED_TO, cookie, false}); break;
      case 'M': events.push_back({IN_MODIFY, 0, false}); break;
      case 'O': events.push_back({IN_Q_OVERFLOW, 0, false}); break;
    }
  }
  return events;
}

// "ready=N" and each pair "from>to" and each taken "moved to" past the ready part "~to".
std::string Describe(const MovePlan& plan) {
  std::ostringstream out;
  out << "ready=" << plan.ready;
  for (size_t i = 0; i < plan.partner.size(); ++i) {
    if (plan.partner[i] == MovePlan::kTaken) {
      if (i >= plan.ready) out << " ~" << i;
    } else if (plan.partner[i] != MovePlan::kAlone) {
      out << " " << i << ">" << plan.partner[i];
    }
  }
  return out.str();
}

TEST(MovePairs, EachMovedFromTakesTheMovedToOfItsCookieWhereverItFallsOrWaitsForIt) {
  struct Case {
    const char* events;
    const char* plan;
  };
  const Case cases[] = {
      {"F1 T1", "ready=2 0>1"},
      {"", "ready=0"},
      // Two threads' renames interleaved, with other changes between the halves.
      {"F1 F2 M T2 M T1", "ready=6 0>5 1>3"},
      // Two exchanges of a file with its part file (each two renames) at once.
      {"F1 F3 T1 F2 T3 F4 T2 T4", "ready=8 0>2 1>4 3>6 5>7"},
      // The read ended between the halves: the first half and all after it wait...
      {"M F1", "ready=1"},
      {"M F1 M M", "ready=1"},
      // ...and pair up when the rest comes with the next read.
      {"F1 M M T1", "ready=4 0>3"},
      // A rename found whole before a waiting half: its second half, past the
      // waiting part, is not handled again.
      {"F1 F2 T1 M", "ready=1 0>2 ~2"},
      // Waited long enough: moved out of the tree, a removal.
      {"f1 M", "ready=2"},
      {"M f1 F2 T2", "ready=4 2>3"},
      // Moved in from outside: an addition, nothing waits for it.
      {"T7 M", "ready=2"},
      // Events were dropped after the half: its partner may be lost with them.
      {"F1 O M", "ready=3"},
      {"O F1", "ready=1"},
      // A "moved to" never pairs with a later "moved from".
      {"T1 F1", "ready=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(win32::PairMoves(Events(c.events))), c.plan) << c.events;
  }
}

}  // namespace
