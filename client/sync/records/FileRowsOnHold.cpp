#include "client/sync/records/FileRowsOnHold.h"

#include <mutex>
#include <set>

namespace {

// Up operations run on several threads: two may hold the same id.
std::mutex g_lock;
std::multiset<juce::int64> g_held;

}  // namespace

FileRowsOnHold::Scope::Scope(std::vector<juce::int64> ids) : m_ids(std::move(ids)) {
  const std::lock_guard hold(g_lock);
  g_held.insert(m_ids.begin(), m_ids.end());
}

FileRowsOnHold::Scope::~Scope() {
  const std::lock_guard hold(g_lock);
  for (juce::int64 id : m_ids) {
    auto at = g_held.find(id);
    if (at != g_held.end()) g_held.erase(at);
  }
}

bool FileRowsOnHold::IsHeld(juce::int64 id) {
  if (id <= 0) return false;
  const std::lock_guard hold(g_lock);
  return g_held.count(id) > 0;
}
