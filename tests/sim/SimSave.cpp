#include "SimSave.h"

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cerrno>

#include "SimTree.h"

namespace simtest {

namespace {

// A child process stopped while this lives: every thread of it is stopped
// once the constructor returns. The stop, and an end meanwhile, are left for
// the child's own waiter to collect.
class Stopped {
 public:
  explicit Stopped(pid_t pid) : m_pid(pid > 0 && ::kill(pid, SIGSTOP) == 0 ? pid : -1) {
    siginfo_t info {};
    while (m_pid > 0 && ::waitid(P_PID, m_pid, &info, WSTOPPED | WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  ~Stopped() {
    if (m_pid > 0) ::kill(m_pid, SIGCONT);
  }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;

 private:
  const pid_t m_pid;
};

}  // namespace

bool SaveOver(const std::filesystem::path& temp, const std::filesystem::path& full, pid_t program,
              std::string& replaced, const std::function<void()>& meanwhile) {
  const Stopped still(program);
  const std::string old = ReadWhole(full);
  if (meanwhile) meanwhile();
  if (::rename(temp.c_str(), full.c_str()) != 0) return false;
  replaced = old;
  return true;
}

}  // namespace simtest
