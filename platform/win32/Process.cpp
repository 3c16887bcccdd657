/*
 * Creates and tracks child processes behind handles. SpawnProcess starts a child with posix_spawn,
 * registers a ProcessObject for its pid, and starts a detached Reap thread. That thread waits for
 * the exit, records the exit code under KernelWaitLock, and wakes handle waiters. CreateProcessW
 * resolves the program, converts the arguments, environment and folder to native form, and adds a
 * thread handle that shares the process object. TerminateProcess and GetExitCodeProcess take the
 * same lock, and Reap keeps the pid unreleased until m_ended is set, so a kill never reaches a
 * reused pid. FindProgram does the PATH lookup used here and by the launcher.
 */
#include "win32/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "win32/CommandLine.h"
#include "win32/NativePath.h"
#include "win32/Wait.h"
#include "win32/WinError.h"

extern char** environ;

namespace {

// A waitable that becomes signalled once the child has been collected.
class ProcessObject final : public win32::Waitable {
 public:
  bool IsSignaled(DWORD) const override { return m_ended; }

  // Set once before the Reap thread starts and never changed afterwards; stays 0 for objects made
  // by MakeEndedProcess.
  pid_t m_pid = 0;
  // Under KernelWaitLock().
  bool m_ended = false;
  // Set by TerminateProcess so Reap keeps the code that TerminateProcess chose instead of the one
  // derived from the kill signal.
  bool m_terminated = false;
  DWORD m_exitCode = STILL_ACTIVE;
};

// The child's main thread: ends with the process.
class ProcessThreadObject final : public win32::Waitable {
 public:
  explicit ProcessThreadObject(std::shared_ptr<ProcessObject> process) : m_process(std::move(process)) {}
  // Delegates to the process, so the thread handle is signalled exactly when the process is.
  bool IsSignaled(DWORD thread) const override { return m_process->IsSignaled(thread); }

 private:
  std::shared_ptr<ProcessObject> m_process;
};

// A normal exit gives its exit status. A few signals map to fixed codes. Any other signal gives
// 128 plus its number, so SIGKILL (9) gives 137. A status that is neither gives 1.
DWORD ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    switch (WTERMSIG(status)) {
      case SIGSEGV:
      case SIGBUS: return 0xC0000005;
      case SIGILL: return 0xC000001D;
      case SIGFPE: return 0xC0000094;
      case SIGABRT: return 3;
      default: return 128 + static_cast<DWORD>(WTERMSIG(status));
    }
  }
  return 1;
}

void Reap(std::shared_ptr<ProcessObject> process) {
  // Wait for the end without collecting the child, then collect it under the
  // lock: until m_ended is set its pid cannot be reused, so TerminateProcess
  // (under the same lock) never signals a stranger.
  siginfo_t info{};
  // WNOWAIT leaves the child uncollected, so its pid stays reserved while waiting without the
  // lock; EINTR only restarts the wait.
  while (::waitid(P_PID, static_cast<id_t>(process->m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  std::lock_guard lock(win32::KernelWaitLock());
  int status = 0;
  while (::waitpid(process->m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Read under the lock, so GetExitCodeProcess sees either STILL_ACTIVE or the final code, never a
  // partly updated state.
  if (!process->m_terminated) process->m_exitCode = ExitCodeOf(status);
  process->m_ended = true;
  win32::WakeKernelWaiters();  // its main thread's handle is signalled too
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Only that the path exists as a regular file is checked, not its permission bits.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The block is a run of NUL-terminated strings ended by an empty one. Wide entries are converted
// through NativePath.
std::vector<std::string> EnvironmentFromBlock(const void* block, bool wide) {
  std::vector<std::string> entries;
  if (wide) {
    for (auto* p = static_cast<const wchar_t*>(block); *p; p += std::wcslen(p) + 1)
      entries.push_back(NativePath(p));
  } else {
    for (auto* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1) entries.emplace_back(p);
  }
  return entries;
}

std::shared_ptr<ProcessObject> ProcessOf(HANDLE handle) {
  auto process = win32::LookupHandleAs<ProcessObject>(handle);
  if (!process) SetLastError(ERROR_INVALID_HANDLE);
  return process;
}

}  // namespace

namespace win32 {

// Candidates are the name itself and, when its last component has no dot, the name plus ".exe". A
// name with a slash is checked directly; otherwise every PATH folder is tried for the first
// candidate before any is tried for the second. For example, "tool" searches all folders for
// "tool", then all folders for "tool.exe".
std::string FindProgram(const std::wstring& name) {
  std::string native = NativePath(name.c_str());
  if (native.empty()) return {};
  std::vector<std::string> candidates{native};
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so base is the whole name.
  std::string base = native.substr(native.rfind('/') + 1);
  if (base.find('.') == std::string::npos) candidates.push_back(native + ".exe");
  // A bare name is looked up on PATH alone, as a shell does: a program of that
  // name in the folder we were started from, or beside us, must never run in
  // place of the system's.
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  // Empty entries are skipped, so "a::b" yields "a" and "b". The <= bound lets the final entry,
  // which has no trailing colon, be read.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& candidate : candidates) {
    if (candidate.find('/') != std::string::npos) {
      if (IsExecutableFile(candidate)) return candidate;
      continue;
    }
    for (const std::string& folder : folders) {
      std::string full = folder + "/" + candidate;
      if (IsExecutableFile(full)) return full;
    }
  }
  return {};
}

HANDLE SpawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<std::string>* environment, const std::string* directory,
                    const std::wstring* commandLine, DWORD* processId) {
  std::vector<std::string> env;
  if (environment) {
    env = *environment;
  } else {
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  }
  // Any inherited command-line variable is removed first, so the child sees only the line passed
  // here, or none at all.
  const std::string prefix = std::string(kCommandLineVariable) + "=";
  std::erase_if(env, [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
  if (commandLine) env.push_back(prefix + NativePath(commandLine->c_str()));

  std::vector<char*> argv, envp;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with no blocked signals and with SIGPIPE at its default action, whatever the
  // parent has blocked or ignored.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int error = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (error != 0) {
    // ENOEXEC means the file exists but is not a runnable image, which is reported as a bad format
    // rather than through the general errno mapping.
    SetLastError(error == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrnoToWin32(error));
    return nullptr;
  }
  auto process = std::make_shared<ProcessObject>();
  process->m_pid = pid;
  // The reaper thread holds its own reference, so the object outlives every closed handle until
  // the child is collected.
  std::thread(Reap, process).detach();
  if (processId) *processId = static_cast<DWORD>(pid);
  return RegisterHandle(process);
}

// An already signalled process with pid 0, used where a launch is only recorded.
HANDLE MakeEndedProcess(DWORD exitCode) {
  auto process = std::make_shared<ProcessObject>();
  process->m_ended = true;
  process->m_exitCode = exitCode;
  return RegisterHandle(process);
}

}  // namespace win32

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD flags, LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION information) {
  // Fails when there is nowhere to return the handles, or when both the application and the
  // command line are null or empty.
  if (!information || ((!application || !*application) && (!commandLine || !*commandLine))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & (CREATE_SUSPENDED | DEBUG_PROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The command line, or the application name when there is none, becomes both the argument list
  // and the line the child sees.
  std::wstring line = commandLine && *commandLine ? std::wstring(commandLine) : std::wstring(application);
  std::vector<std::wstring> wideArgs = win32::SplitCommandLine(line);
  std::string path;
  // An explicit application is used as given and must be a regular file; otherwise the first
  // argument is looked up with FindProgram.
  if (application && *application) {
    path = NativePath(application);
    if (!IsExecutableFile(path)) {
      SetLastErrorForPath(ENOENT, path);
      return FALSE;
    }
  } else {
    path = win32::FindProgram(wideArgs[0]);
    if (path.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
  }
  std::vector<std::string> args;
  for (const auto& a : wideArgs) args.push_back(NativePath(a.c_str()));
  std::vector<std::string> env;
  // Without a block, the child inherits this process's environment inside SpawnProcess.
  if (environment) env = EnvironmentFromBlock(environment, flags & CREATE_UNICODE_ENVIRONMENT);
  std::string folder = directory ? NativePath(directory) : std::string();
  DWORD pid = 0;
  HANDLE process = win32::SpawnProcess(path, args, environment ? &env : nullptr, directory ? &folder : nullptr,
                                       &line, &pid);
  if (!process) return FALSE;
  auto object = win32::LookupHandleAs<ProcessObject>(process);
  information->hProcess = process;
  // The thread handle shares the process object, so waiting on either one ends at the same time.
  information->hThread = win32::RegisterHandle(std::make_shared<ProcessThreadObject>(object));
  information->dwProcessId = pid;
  information->dwThreadId = pid;  // a process's first thread has the process's id
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  // The current-process pseudo-handle always reports STILL_ACTIVE.
  if (handle == GetCurrentProcess() && exitCode) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto process = ProcessOf(handle);
  if (!process) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reap and TerminateProcess write the code under this lock.
  std::lock_guard lock(win32::KernelWaitLock());
  *exitCode = process->m_exitCode;
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  // The current process ends at once through _Exit, which skips atexit handlers and static
  // destructors.
  if (handle == GetCurrentProcess()) std::_Exit(static_cast<int>(exitCode));
  auto process = ProcessOf(handle);
  if (!process) return FALSE;
  std::lock_guard lock(win32::KernelWaitLock());
  // A child that was already collected counts as terminated, and its recorded exit code is kept.
  if (process->m_ended) return TRUE;
  // Not collected yet (see Reap), so the pid is still this child's.
  if (::kill(process->m_pid, SIGKILL) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return FALSE;
  }
  // The code is stored now, and Reap will not overwrite it because m_terminated is set.
  process->m_terminated = true;
  process->m_exitCode = exitCode;
  return TRUE;
}

DWORD GetProcessId(HANDLE handle) {
  if (handle == GetCurrentProcess()) return GetCurrentProcessId();
  auto process = ProcessOf(handle);
  return process ? static_cast<DWORD>(process->m_pid) : 0;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

// INVALID_HANDLE_VALUE serves as the current-process pseudo-handle, which the functions above test
// for before any handle lookup.
HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

DWORD WaitForInputIdle(HANDLE handle, DWORD) {
  // Any valid process handle returns 0 at once, without waiting for the child.
  return ProcessOf(handle) ? 0 : WAIT_FAILED;
}
