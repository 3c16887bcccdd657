/*
 * Runs posted jobs on a fixed set of threads. Post appends a job under the lock and wakes one
 * thread. Each Work loop takes the oldest job and runs it outside the lock.
 */
#include "client/sync/tasks/TaskCrew.h"

TaskCrew::TaskCrew(size_t threads) {
  for (size_t n = 0; n < threads; ++n) m_threads.emplace_back([this] { Work(); });
}

TaskCrew::~TaskCrew() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_bEnding = true;
  }
  m_posted.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void TaskCrew::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_jobs.push_back(std::move(job));
  }
  m_posted.notify_one();
}

void TaskCrew::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_posted.wait(hold, [this] { return m_bEnding || !m_jobs.empty(); });
      // The queue can be empty here only once ending is set, so every posted job runs before a
      // thread returns.
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job();
  }
}
