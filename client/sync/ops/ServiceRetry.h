#pragma once
// Failures the service gets over, and how long a task waits before it tries
// again. A connection that broke or never came is the network's: the engine
// goes offline and every task waits for it alike.
#include <algorithm>

#include <juce_core/juce_core.h>

// The service's 5xx answers that say "not now" rather than "not this".
inline bool IsTransientServiceFailure(int code) { return code == 500 || code == 502 || code == 503 || code == 504; }

// The wait before the next try: 5 s after the first failure in a row,
// doubling with each one after it, up to 2 min. Counts the failure.
inline juce::uint64 NextServiceRetryDelayMs(int& failuresInARow) {
  constexpr juce::uint64 kFirstMs = 5000, kLastMs = 120000;
  const int shift = std::min(failuresInARow++, 5);
  return std::min(kFirstMs << shift, kLastMs);
}
