/*
 * Watches directories through one I/O completion port served by a single lazily started worker
 * thread. AddDirectory opens the directory and binds it to the port with its CWatcherDirInfo as
 * key. It then posts a start request and lists the directory only after the worker acknowledges.
 * Stop posts stop requests and waits for each acknowledgement while serving window messages, then
 * ends the worker with a zero-key packet. Directories or a worker that miss the time limit are
 * handed to the shared WorkerLink instead of being destroyed under the worker.
 */
#include "client/sync/watcher/FileSystemWatcher.h"

#include <algorithm>
#include <new>

#include "common/FileHelpers.h"
#include "common/PathText.h"

namespace {

constexpr DWORD kStartSliceMs = 10000;
constexpr DWORD kStopSliceMs = 5000;

// Waits for `object` while dispatching the calling thread's messages, so that a
// thread that owns windows stays responsive. A quit message that comes meanwhile
// is kept back and posted again afterwards, so the thread's message loop still
// ends. False when `limitMs` passed first.
bool WaitServingMessages(HANDLE object, DWORD sliceMs, DWORD limitMs) {
  // The deadline is fixed once, so time spent dispatching messages counts against the limit.
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  bool quit = false;
  int quitCode = 0;
  bool done = false;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    // A slice never passes the deadline: with sliceMs 5000 and 1200 ms left, it waits 1200. Once
    // the deadline has passed, the slice is 0 and the call only polls.
    const DWORD slice = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(sliceMs, deadline - now));
    DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, slice, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) {
      done = true;
      break;
    }
    // WAIT_OBJECT_0 + 1 means input arrived in the thread's queue; the queue is drained before
    // waiting again.
    if (result == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          quitCode = static_cast<int>(msg.wParam);
          // WM_QUIT is not dispatched; only its exit code is kept for the repost below.
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } else if (result == WAIT_FAILED) {
      // A failed wait ends the loop with done still false, as a timeout does.
      break;
    }
    if (GetTickCount64() >= deadline) break;
  }
  if (quit) PostQuitMessage(quitCode);
  return done;
}

// Waits for the acknowledgement in slices while the worker lives.
bool WaitForStart(HANDLE acknowledged, HANDLE worker) {
  HANDLE objects[2] = {acknowledged, worker};
  for (;;) {
    // This wait has no overall limit and lasts while the worker lives. The worker's handle is
    // signalled only when its thread ends, which returns false.
    DWORD result = WaitForMultipleObjects(2, objects, FALSE, kStartSliceMs);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_TIMEOUT) return false;  // the worker ended
  }
}

}  // namespace

CFileSystemWatcher::CFileSystemWatcher() : CFileSystemWatcher(kStopLimitMs) {}

CFileSystemWatcher::CFileSystemWatcher(DWORD stopLimitMs) : m_stopLimitMs(stopLimitMs) {}

CFileSystemWatcher::~CFileSystemWatcher() { Stop(); }

bool CFileSystemWatcher::HasPendingChange(const CString& path, PendingScope scope) {
  std::lock_guard guard(m_lock);
  return std::any_of(m_directories.begin(), m_directories.end(), [&](const std::unique_ptr<CWatcherDirInfo>& directory) {
    return directory->HasPendingChange(path, scope);
  });
}

int CFileSystemWatcher::AddDirectory(const CString& pathIn, IWatcherChangeHandler* handler) {
  CString path = pathIn;
  // Returns 0 on any failure and 1 when the directory is watched, including when it already was.
  if (path.IsEmpty() || !handler || !Common::IsDirectory(path)) return 0;
  // The trailing separator makes the path match the stored form in the duplicate check below.
  if (!Common::HasBackslash(path)) path += Common::kPathSeparator;

  // m_control serializes AddDirectory and Stop; m_lock guards only the list, which
  // HasPendingChange reads.
  std::lock_guard control(m_control);
  {
    // Paths name files as the file system does: with case.
    std::lock_guard guard(m_lock);
    for (const auto& directory : m_directories) {
      if (directory->Path() == path) return 1;
    }
  }

  EnablePrivileges();
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. FILE_FLAG_OVERLAPPED
  // lets its reads complete through the port.
  HANDLE handle = CreateFileW(path.GetString(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  std::unique_ptr<CWatcherDirInfo> directory;
  try {
    directory = std::make_unique<CWatcherDirInfo>(handle, path, handler);
  } catch (const std::bad_alloc&) {
    CloseHandle(handle);
    return 0;
  }
  if (!directory->AcknowledgeEvent()) return 0;
  // The first call creates the port, and later calls add the handle to the existing one. The key
  // is the directory object, which Run casts back.
  HANDLE port = CreateIoCompletionPort(handle, m_port, reinterpret_cast<ULONG_PTR>(directory.get()), 0);
  if (!port) return 0;
  m_port = port;
  // The worker is started on the first directory that gets this far.
  if (!m_thread && !m_threadId && !StartWorker()) return 0;

  if (!directory->PostRequest(m_port, CWatcherDirInfo::STATE_START)) return 0;
  if (!WaitForStart(directory->AcknowledgeEvent(), m_thread)) {
    LeaveBehind(std::move(directory));  // the worker has a packet of it
    return 0;
  }
  // Reset so the acknowledgement of the later stop request is not taken as already given.
  ResetEvent(directory->AcknowledgeEvent());
  {
    std::lock_guard guard(m_lock);
    // Listed only after the worker acknowledged the start, so HasPendingChange never asks a
    // directory that did not start.
    m_directories.push_back(std::move(directory));
  }
  if (m_publisher) m_publisher->PublishRoot(path);
  return 1;
}

void CFileSystemWatcher::Stop() {
  std::lock_guard control(m_control);
  // The published root is released before the directories are stopped.
  if (m_publisher) m_publisher->ReleaseRoot();
  std::vector<std::unique_ptr<CWatcherDirInfo>> directories;
  {
    // Taken out of the list: window messages served below must not find it locked.
    std::lock_guard guard(m_lock);
    directories.swap(m_directories);
  }
  for (auto& directory : directories) {
    // A directory with no port, or whose stop request could not be posted, is destroyed at once.
    if (m_port && directory->PostRequest(m_port, CWatcherDirInfo::STATE_STOP)) {
      if (!WaitServingMessages(directory->AcknowledgeEvent(), kStopSliceMs, m_stopLimitMs)) {
        LeaveBehind(std::move(directory));  // still in the worker's hands
        continue;
      }
      ResetEvent(directory->AcknowledgeEvent());
    }
    directory.reset();
  }
  if (m_thread) {
    // A zero key is the end packet that breaks the worker's loop in Run.
    PostQueuedCompletionStatus(m_port, 0, 0, nullptr);
    if (!WaitServingMessages(m_thread, kStopSliceMs, m_stopLimitMs)) {
      // A worker that outlived the limit is marked under its link's lock, so it skips OnThreadExit
      // on a watcher that may be gone.
      std::lock_guard guard(m_worker->lock);
      m_worker->abandoned = true;
    }
    CloseHandle(m_thread);
  }
  m_worker.reset();
  m_thread = nullptr;
  m_threadId = 0;
  if (m_port) CloseHandle(m_port);
  m_port = nullptr;
}

void CFileSystemWatcher::LeaveBehind(std::unique_ptr<CWatcherDirInfo> directory) {
  if (!m_worker) {
    // The directory is released without being destroyed, since no link exists to hold it.
    directory.release();  // no worker link to outlive it; never reached while a worker runs
    return;
  }
  std::lock_guard guard(m_worker->lock);
  m_worker->leftBehind.push_back(std::move(directory));
}

bool CFileSystemWatcher::StartWorker() {
  auto link = std::make_shared<WorkerLink>();
  link->watcher = this;
  link->port = m_port;
  // A heap copy of the link is the thread's start argument. It is deleted here if the thread was
  // not made, and otherwise WorkerThread takes ownership of it.
  auto* started = new std::shared_ptr<WorkerLink>(link);
  m_thread = CreateThread(nullptr, 0, &CFileSystemWatcher::WorkerThread, started, 0, &m_threadId);
  if (!m_thread) {
    delete started;
    m_threadId = 0;
    return false;
  }
  m_worker = std::move(link);
  return true;
}

DWORD CFileSystemWatcher::WorkerThread(LPVOID start) {
  std::unique_ptr<std::shared_ptr<WorkerLink>> link(static_cast<std::shared_ptr<WorkerLink>*>(start));
  Run(*link);
  return 0;
}

// The link is held by value, so it outlives m_worker's reset in Stop while this thread still runs.
void CFileSystemWatcher::Run(std::shared_ptr<WorkerLink> link) {
  link->watcher->OnThreadStart();
  for (;;) {
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    BOOL succeeded = GetQueuedCompletionStatus(link->port, &bytes, &key, &overlapped, INFINITE);
    // The error is read at once, before any other call can overwrite the thread's last error.
    DWORD error = succeeded ? ERROR_SUCCESS : GetLastError();
    if (!key) break;  // the end packet, or the port is gone
    reinterpret_cast<CWatcherDirInfo*>(key)->OnCompletion(succeeded, error, bytes);
  }
  // Under the same lock Stop takes to set abandoned, so the check and the exit call are not split
  // by it.
  std::lock_guard guard(link->lock);
  if (!link->abandoned) link->watcher->OnThreadExit();
}

void CFileSystemWatcher::EnablePrivileges() {
  static std::once_flag once;
  // The privileges are adjusted once per process, however many directories are added.
  std::call_once(once, [] {
    for (const wchar_t* name : {SE_BACKUP_NAME, SE_RESTORE_NAME, SE_CHANGE_NOTIFY_NAME}) {
      HANDLE token = nullptr;
      if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) continue;
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
        // Failures are of no consequence: the watch works without them where it can.
        AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
      }
      CloseHandle(token);
    }
  });
}
