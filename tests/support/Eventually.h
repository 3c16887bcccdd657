#pragma once
#include <chrono>
#include <functional>

namespace dorvtest {

// Looks every 20 ms whether another thread or process has done what a test
// waits for; false when it has not within limit.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace dorvtest
