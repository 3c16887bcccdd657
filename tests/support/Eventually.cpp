/*
 * Polls done every 20 ms until it holds, or gives false once the steady clock passes the deadline.
 */
#include "Eventually.h"

#include <thread>

namespace dorvtest {

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace dorvtest
