/*
 * Hands out the indices one at a time, under a mutex, to the calling thread and up to width - 1
 * threads of its own. With more than one thread, every thread joins one commit group on the user
 * connection.
 */
#include "client/sync/tasks/SideBySide.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "client/core/db/DBConnection.h"
#include "client/core/db/LocalDatabases.h"

size_t RunInWindow(size_t count, size_t width, const std::function<void(size_t)>& run,
                   const std::function<bool(size_t)>& mayStart) {
  if (count == 0) return 0;
  width = std::clamp<size_t>(width, 1, count);
  std::mutex lock;
  size_t next = 0;
  bool closed = false;
  auto take = [&]() -> std::optional<size_t> {
    const std::lock_guard<std::mutex> hold(lock);
    if (closed || next >= count) return std::nullopt;
    // Once closed, no thread takes an index again, and next stays at the refused one.
    if (next > 0 && !mayStart(next)) {
      closed = true;
      return std::nullopt;
    }
    return next++;
  };
  auto work = [&] {
    while (std::optional<size_t> n = take()) run(*n);
  };
  std::optional<DBCommitGroup> rows;
  if (width > 1) rows.emplace(LocalDatabases::UserConnection());
  std::vector<std::thread> beside;
  for (size_t t = 1; t < width; ++t)
    beside.emplace_back([&rows, &work] {
      DBCommitGroup::Member member(*rows);
      work();
    });
  work();
  for (std::thread& thread : beside) thread.join();
  // next is how many started, since each call of take that succeeded raised it by one.
  return next;
}
