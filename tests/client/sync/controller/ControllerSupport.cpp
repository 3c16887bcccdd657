/*
 * Helpers for controller tests: they count this process's live threads, wait on a condition within
 * a time limit, and flatten the engine's upload queues into searchable strings.
 */
#include "ControllerSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Eventually.h"
#include "client/sync/tasks/SyncUpTaskManager.h"

namespace controllertest {

// The error_code overload leaves the iterator at end when /proc/self/task can't be opened, so the
// set comes back empty instead of throwing.
std::set<int> ThreadIds() {
  std::set<int> ids;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       it != std::filesystem::directory_iterator(); ++it)
    ids.insert(std::atoi(it->path().filename().c_str()));
  return ids;
}

// Counts the given ids still alive now: {5, 7} with 7 exited gives 1.
int RunningOf(const std::set<int>& threads) {
  std::set<int> now = ThreadIds();
  int running = 0;
  for (int id : threads) running += now.count(id) ? 1 : 0;
  return running;
}

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
  return dorvtest::Eventually(cond, limit);
}

// Each task becomes "op path", with the queues walked in this fixed order.
std::vector<std::string> UpQueue(SyncLogic& logic) {
  std::vector<std::string> out;
  for (int queue : {UP_QUEUE_NO_DEPEND, UP_QUEUE_FILE_AND_DEPEND, UP_QUEUE_WAIT_AND_DEPEND})
    for (const auto& [op, path] : logic.GetUpTaskManager()->DescribeQueue(queue))
      out.push_back(std::to_string(op) + " " + path.toStdString());
  return out;
}

}  // namespace controllertest
