#pragma once
// A fixed set of threads that run posted jobs in the order they came, each
// job on whichever thread is free. The threads live as long as the crew:
// a burst of short jobs starts no thread per job. The destructor lets the
// jobs already posted run, then joins the threads.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TaskCrew {
 public:
  explicit TaskCrew(size_t threads);
  ~TaskCrew();
  TaskCrew(const TaskCrew&) = delete;
  TaskCrew& operator=(const TaskCrew&) = delete;

  void Post(std::function<void()> job);
  size_t Size() const { return m_threads.size(); }

 private:
  void Work();

  std::mutex m_lock;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_jobs;
  bool m_bEnding = false;
  std::vector<std::thread> m_threads;
};
