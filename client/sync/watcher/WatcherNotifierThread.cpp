/*
 * Runs one shared thread that carries change records from every pipeline to its handler through
 * the thread's message queue. Constructors and destructors count shares under g_shareLock: the
 * first share starts the thread and the last posts WM_QUIT and waits for it. Post sends a record
 * tagged with its pipeline's serial, and the thread looks that serial up in g_live, which Register
 * fills and Unregister empties. It then calls the target's DeliverNow and frees the record whether
 * or not it was delivered. A target lists the changes passed to Sent until Unsent drops them, and
 * HasUndelivered answers from that list.
 */
#include "client/sync/watcher/WatcherNotifierThread.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "client/sync/watcher/AsyncOperation.h"
#include "client/sync/watcher/WatcherCoalescer.h"
#include "client/sync/watcher/WatcherChangeHandler.h"

namespace {

std::mutex g_shareLock;  // the three globals below
int g_shares = 0;
HANDLE g_thread = nullptr;
DWORD g_threadId = 0;

std::mutex g_registryLock;
// Keyed by each pipeline's serial; the shared_ptr lets a delivery already under way keep its
// target alive after Unregister erases the entry.
std::map<ULONG_PTR, std::shared_ptr<CWatcherDeliveryTarget>> g_live;

// Frees records left in the queue that the thread will never deliver.
void FreeRecord(LPARAM record) { delete reinterpret_cast<CFileSystemEventArgs*>(record); }

// The constructor waits up to 10 s for the thread's queue; the last destructor waits up to 60 s
// for the thread to end.
constexpr DWORD kStartWaitMs = 10000;
constexpr DWORD kEndWaitMs = 60000;

}  // namespace

CWatcherNotifierThread::CWatcherNotifierThread() {
  std::lock_guard guard(g_shareLock);
  // Every share is counted, but only the first one starts the thread, or a later one when an
  // earlier start failed and left g_thread null; this keeps the destructor's count balanced.
  if (g_shares++ > 0 && g_thread) return;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_thread = CreateThread(nullptr, 0, ThreadProc, ready, 0, &g_threadId);
  if (!g_thread) {
    g_threadId = 0;
  } else {
    WaitForSingleObject(ready, kStartWaitMs);  // its queue exists once this is set
  }
  CloseHandle(ready);
}

CWatcherNotifierThread::~CWatcherNotifierThread() {
  std::lock_guard guard(g_shareLock);
  // Only the last share ends the thread, and only if one was started.
  if (--g_shares > 0 || !g_thread) return;
  PostThreadMessageW(g_threadId, WM_QUIT, 0, 0);
  // It waits for nothing but its queue, unless a handler never returns: then
  // it is left to end by itself once the handler does.
  WaitForSingleObject(g_thread, kEndWaitMs);
  CloseHandle(g_thread);
  // Cleared so that a later constructor starts a fresh thread and Post sees a thread id of 0
  // meanwhile.
  g_thread = nullptr;
  g_threadId = 0;
}

DWORD CWatcherNotifierThread::ThreadId() {
  std::lock_guard guard(g_shareLock);
  return g_threadId;
}

void CWatcherNotifierThread::Register(CAsyncOperation* operation) {
  std::lock_guard guard(g_registryLock);
  g_live[operation->Serial()] = operation->Target();
}

void CWatcherNotifierThread::Unregister(CAsyncOperation* operation) {
  std::lock_guard guard(g_registryLock);
  g_live.erase(operation->Serial());
}

// A thread id of 0 means no thread runs; the record is then freed here and false is returned, as
// it is when the post itself fails.
bool CWatcherNotifierThread::Post(CAsyncOperation* operation, CFileSystemEventArgs* record) {
  DWORD thread = ThreadId();
  if (thread && operation && record &&
      PostThreadMessageW(thread, kDeliverMessage, static_cast<WPARAM>(operation->Serial()),
                         reinterpret_cast<LPARAM>(record))) {
    return true;
  }
  delete record;
  return false;
}

DWORD WINAPI CWatcherNotifierThread::ThreadProc(LPVOID readyEvent) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  // Set only after the queue exists, so a Post made right after the constructor returns can reach
  // it.
  SetEvent(static_cast<HANDLE>(readyEvent));
  // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != kDeliverMessage) continue;
    // From here the record is owned locally and freed at the end of the iteration, whether or not
    // a target took it.
    std::unique_ptr<CFileSystemEventArgs> record(reinterpret_cast<CFileSystemEventArgs*>(msg.lParam));
    if (!msg.wParam || !record) continue;
    std::shared_ptr<CWatcherDeliveryTarget> target;
    {
      std::lock_guard guard(g_registryLock);
      auto live = g_live.find(static_cast<ULONG_PTR>(msg.wParam));
      if (live != g_live.end()) target = live->second;
    }
    if (target) target->DeliverNow(record.get());
  }
  // Records still queued belong to nobody now.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == kDeliverMessage) FreeRecord(msg.lParam);
  }
  return 0;
}

CWatcherDeliveryTarget::CWatcherDeliveryTarget(IWatcherChangeHandler* h)
    : handler(h), delivered(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CWatcherDeliveryTarget::~CWatcherDeliveryTarget() {
  if (delivered) CloseHandle(delivered);
}

// m_sent and m_sentRecords grow together, so a change and its record share an index.
void CWatcherDeliveryTarget::Sent(const CFileSystemEventArgs* record, const WatcherEvent& change) {
  std::lock_guard guard(m_sentLock);
  m_sent.push_back(change);
  m_sentRecords.push_back(record);
}

// A record that is not listed is ignored, so a second Unsent for the same record does nothing.
void CWatcherDeliveryTarget::Unsent(const CFileSystemEventArgs* record) {
  std::lock_guard guard(m_sentLock);
  // Mostly the first: records are delivered in the order they were sent.
  auto at = std::find(m_sentRecords.begin(), m_sentRecords.end(), record);
  if (at == m_sentRecords.end()) return;
  m_sent.erase(m_sent.begin() + (at - m_sentRecords.begin()));
  m_sentRecords.erase(at);
}

bool CWatcherDeliveryTarget::HasUndelivered(const CString& path, PendingScope scope) const {
  std::lock_guard guard(m_sentLock);
  return !m_sent.empty() && CWatcherCoalescer::AnyChangeOf(m_sent, path, scope);
}

void CWatcherDeliveryTarget::DeliverNow(CFileSystemEventArgs* record) {
  // The handler may take the record off the undelivered list itself, as it
  // queues the change; the Unsent below is then a no-op.
  record->m_queued = [this, record] { Unsent(record); };
  if (handler) {
    try {
      switch (record->m_type) {
        case WATCHER_EVENT_ADDED: handler->OnFileAdded(record); break;
        case WATCHER_EVENT_REMOVED: handler->OnFileDeleted(record); break;
        case WATCHER_EVENT_MODIFIED: handler->OnFileChanged(record); break;
        case WATCHER_EVENT_RENAMED: handler->OnFileRenamed(record); break;
        case WATCHER_EVENT_MOVED: handler->OnFileMoved(record); break;
        case WATCHER_EVENT_READ_ERROR: handler->OnWatchError(record); break;
        case WATCHER_EVENT_STARTED: handler->OnWatchStarted(record); break;
        case WATCHER_EVENT_STOPPED: handler->OnWatchStopped(record); break;
        default: break;
      }
    } catch (...) {
      // A failing handler loses this record, not the watch.
    }
  }
  // Runs even when the handler threw, so a record never stays listed as undelivered.
  Unsent(record);
  // Signalled only after the stopped record has been handled and taken off the undelivered list.
  if (record->m_type == WATCHER_EVENT_STOPPED) SetEvent(delivered);
}
