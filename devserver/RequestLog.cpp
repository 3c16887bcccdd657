/*
 * Keeps answered requests in a bounded deque under one mutex. Add stamps each entry with the next
 * sequence number and a steady_clock time, and Since turns the entries newer than a given number
 * into a JSON array.
 */
#include "RequestLog.h"

#include <chrono>

namespace devserver {

namespace {
constexpr size_t kMaxEntries = 100000;
}

void RequestLog::Add(LogEntry entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Numbers are given under the lock, so they rise strictly along the deque. Clear does not reset
  // m_next, so a poller passing its last seen number keeps working.
  entry.seq = m_next++;
  entry.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  m_entries.push_back(std::move(entry));
  // Past 100000 entries the oldest is dropped.
  if (m_entries.size() > kMaxEntries) m_entries.pop_front();
}

Json::Value RequestLog::Since(int64_t after) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  Json::Value list(Json::arrayValue);
  for (const LogEntry& e : m_entries) {
    if (e.seq <= after) continue;
    Json::Value v(Json::objectValue);
    v["seq"] = Json::Int64(e.seq);
    v["method"] = e.method;
    v["path"] = e.path;
    v["op"] = e.op;
    v["query"] = e.query;
    v["status"] = e.status;
    v["code"] = e.code;
    v["at"] = Json::Int64(e.atMs);
    list.append(v);
  }
  return list;
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
}

}  // namespace devserver
