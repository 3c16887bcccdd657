/*
 * Turns the worker's raw change records into filtered, status-marked events for the coalescing
 * timer. It then turns the timer's merged output into heap records, posted to the notifier with
 * the delivery target tracking them as pending. Registration with the notifier thread comes before
 * the timer exists, and teardown undoes it in reverse. Directory-level records are posted
 * directly, and NotifyStopped blocks until the target's delivered event fires or the limit passes.
 */
#include "client/sync/watcher/AsyncOperation.h"

#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/watcher/PathFilter.h"
#include "client/sync/watcher/WatcherStatusMarks.h"
#include "common/FileHelpers.h"
#include "common/PathText.h"
#include "common/StringConvert.h"

namespace {

// Starts at 1 and is taken with a post-increment, so each pipeline of the process gets a distinct
// nonzero serial.
std::atomic<ULONG_PTR> g_nextSerial{1};

constexpr int kStatusNormal = 1;
constexpr int kStatusInTransfer = 2;
constexpr DWORD kStopSliceMs = 5000;

constexpr int kStatusError = 3;

bool Allowed(const CString& path) { return CPathFilter::GetInstance()->IsPathAllowed(path); }

// A name that is ignored on purpose is in step; one that can't be synced for
// its characters is shown as failed, not as synced.
int StatusOfRefused(const CString& path) {
  return CPathFilter::HasForeignName(path) ? kStatusError : kStatusNormal;
}

juce::String J(const CString& path) { return Common::CString_to_String(path); }

}  // namespace

CAsyncOperation::CAsyncOperation(IWatcherChangeHandler* handler, std::unique_ptr<IWatcherNotifier> notifier)
    : m_notifier(notifier ? std::move(notifier) : std::make_unique<CWatcherNotifierThread>()),
      m_target(std::make_shared<CWatcherDeliveryTarget>(handler)),
      m_serial(g_nextSerial++) {
  // Registered before the timer is made, so a pass the timer runs can already be delivered for
  // this pipeline.
  CWatcherNotifierThread::Register(this);
  m_timer = std::make_unique<CWatcherTimer>(this);
}

CAsyncOperation::~CAsyncOperation() {
  m_timer.reset();  // no pass runs after this
  CWatcherNotifierThread::Unregister(this);  // records still queued for it are dropped
  m_notifier.reset();
}

void CAsyncOperation::OnAdded(const CString& path) {
  if (Allowed(path)) {
    WatcherStatus::SetPathStatus(J(path), kStatusInTransfer);
    m_timer->AddEvent(WatcherEvent{path, CString(), WATCHER_EVENT_ADDED});
  } else {
    WatcherStatus::SetPathStatus(J(path), StatusOfRefused(path));
  }
}

void CAsyncOperation::OnModified(const CString& path) {
  // Changes to a folder itself are not reported; only files produce modification events.
  if (Common::IsDirectory(path)) return;
  // A running download's hidden part file grows every few seconds: the
  // program's own writes, which nothing in sync acts on.
  if (SyncDownloadFileOp::IsPartName(Common::String_GetFileName(J(path)))) return;
  if (Allowed(path)) {
    WatcherStatus::SetPathStatus(J(path), kStatusInTransfer);
    m_timer->AddEvent(WatcherEvent{path, CString(), WATCHER_EVENT_MODIFIED});
  } else {
    WatcherStatus::SetPathStatus(J(path), StatusOfRefused(path));
  }
}

void CAsyncOperation::OnRemoved(const CString& path) {
  // The status entry goes away even for a refused name, and only allowed names reach the timer.
  WatcherStatus::RemovePath(J(path));
  if (Allowed(path)) m_timer->AddEvent(WatcherEvent{path, CString(), WATCHER_EVENT_REMOVED});
}

void CAsyncOperation::OnRenamed(const CString& newPath, const CString& oldPath) {
  bool newAllowed = Allowed(newPath);
  bool oldAllowed = Allowed(oldPath);
  // A refused new name means the item left the synced set, so an allowed old name is reported as a
  // removal. A refused old name means it entered the set, so it is reported as an addition.
  if (!newAllowed) {
    WatcherStatus::SetPathStatus(J(newPath), StatusOfRefused(newPath));
    if (oldAllowed) OnRemoved(oldPath);
  } else if (!oldAllowed) {
    OnAdded(newPath);
  } else {
    // Both sides are allowed: the status entry moves with the item, and the timer gets one rename
    // event.
    WatcherStatus::RenamePath(J(oldPath), J(newPath));
    m_timer->AddEvent(WatcherEvent{newPath, oldPath, WATCHER_EVENT_RENAMED});
  }
}

CFileSystemEventArgs* CAsyncOperation::RecordOf(const WatcherEvent& change) {
  switch (change.type) {
    case WATCHER_EVENT_ADDED:
    case WATCHER_EVENT_MODIFIED:
      // The filter is consulted again when the record is made, so an addition or modification
      // refused by then is dropped. Removals, renames and moves pass unchecked.
      return Allowed(change.path) ? new CFileSystemEventArgs(change.type, change.path) : nullptr;
    case WATCHER_EVENT_REMOVED: return new CFileSystemEventArgs(WATCHER_EVENT_REMOVED, change.path);
    case WATCHER_EVENT_RENAMED: return new CRenamedEventArgs(WATCHER_EVENT_RENAMED, change.path, change.otherPath);
    case WATCHER_EVENT_MOVED: return new CMovedEventArgs(change.path, change.otherPath);
    default: return nullptr;
  }
}

void CAsyncOperation::Deliver(const std::vector<WatcherEvent>& events, const std::function<void()>& sent) {
  // Known as sent before the thread can have them, so that each is pending
  // at every moment until the handler has it; the caller lets go of them in
  // between, before the handler can have queued the first.
  std::vector<CFileSystemEventArgs*> records;
  for (const WatcherEvent& change : events) {
    CFileSystemEventArgs* record = RecordOf(change);
    if (!record) continue;
    // Marked as sent before being posted, so HasPendingChange never misses it between the timer
    // and the handler.
    m_target->Sent(record, change);
    records.push_back(record);
  }
  if (sent) sent();
  for (CFileSystemEventArgs* record : records)
    if (!m_notifier->Post(this, record)) m_target->Unsent(record);
}

// The result of Post is ignored here, since directory-level records are never marked as sent.
void CAsyncOperation::Post(CFileSystemEventArgs* record) { m_notifier->Post(this, record); }

void CAsyncOperation::NotifyAdded(const CString& path) {
  Deliver({WatcherEvent{path, CString(), WATCHER_EVENT_ADDED}}, {});
}

void CAsyncOperation::NotifyModified(const CString& path) {
  Deliver({WatcherEvent{path, CString(), WATCHER_EVENT_MODIFIED}}, {});
}

void CAsyncOperation::NotifyRemoved(const CString& path) {
  Deliver({WatcherEvent{path, CString(), WATCHER_EVENT_REMOVED}}, {});
}

void CAsyncOperation::NotifyRenamed(const CString& newPath, const CString& oldPath) {
  Deliver({WatcherEvent{newPath, oldPath, WATCHER_EVENT_RENAMED}}, {});
}

void CAsyncOperation::NotifyMoved(const CString& newPath, const CString& oldPath) {
  Deliver({WatcherEvent{newPath, oldPath, WATCHER_EVENT_MOVED}}, {});
}

void CAsyncOperation::NotifyReadError(const CString& directory) {
  Post(new CFileSystemEventArgs(WATCHER_EVENT_READ_ERROR, directory));
}

void CAsyncOperation::NotifyStarted(const CString& directory) {
  Post(new CFileSystemEventArgs(WATCHER_EVENT_STARTED, directory));
}

void CAsyncOperation::NotifyStopped(const CString& directory) {
  // Reset before posting, so a signal left from an earlier delivery does not end the wait.
  ResetEvent(m_target->delivered);
  // If the notifier refuses the record, nothing will signal delivery, so the method returns at
  // once.
  if (!m_notifier->Post(this, new CFileSystemEventArgs(WATCHER_EVENT_STOPPED, directory))) return;
  // With a 60000 ms limit and 5000 ms slices, waited takes the values 0, 5000, … 55000: twelve
  // waits at most.
  for (DWORD waited = 0; waited < kStopDeliveryLimitMs; waited += kStopSliceMs) {
    if (WaitForSingleObject(m_target->delivered, kStopSliceMs) == WAIT_OBJECT_0) return;
  }
}
