/*
 * Implements completion ports on top of a shared CompletionQueue that each port handle owns.
 * Binding an overlapped I/O object stores the port's queue and a key on that object.
 * CompleteRequest then writes the request's status and either pushes a packet into the queue or
 * sets the OVERLAPPED's event. GetQueuedCompletionStatus pops packets with a deadline. The queue
 * is held by shared_ptr, so it stays alive for bound objects and blocked waiters after the handle
 * goes. When the last port handle is destroyed, the queue closes, and waiters wake with Closed.
 */
#include "win32/IoCompletion.h"

#include <condition_variable>
#include <deque>

#include "win32/Clock.h"
#include "win32/Event.h"
#include "win32/Thread.h"
#include "win32/WinError.h"

namespace win32 {

// One completion as a waiter receives it. The error field is ERROR_SUCCESS for posted packets; for
// a failed request, GetQueuedCompletionStatus turns it into a FALSE return while still filling in
// the outputs.
struct CompletionPacket {
  DWORD bytes;
  ULONG_PTR key;
  OVERLAPPED* overlapped;
  DWORD error;
};

// The packets of one port. It outlives the port's handle while a thread still
// waits on it or a bound handle still completes into it.
class CompletionQueue {
 public:
  void Push(const CompletionPacket& packet) {
    std::lock_guard guard(m_lock);
    if (m_closed) return;  // nobody can take it any more
    m_packets.push_back(packet);
    // All waiters are woken: one takes the packet, and the others find the predicate false again
    // and keep waiting.
    m_changed.notify_all();
  }

  enum class Taken { Packet, TimedOut, Closed };

  // deadlineMs is an absolute time on CurrentClock, as produced by DeadlineAfter, not a duration.
  Taken Pop(ULONGLONG deadlineMs, CompletionPacket& out) {
    std::unique_lock lock(m_lock);
    bool ready = CurrentClock().WaitUntil(lock, m_changed, deadlineMs,
                                          [&] { return m_closed || !m_packets.empty(); });
    // False only when the deadline passed with the queue neither closed nor holding a packet.
    if (!ready) return Taken::TimedOut;
    // Closed is checked before the packets, and Close has already emptied them, so a closed queue
    // never hands out a packet.
    if (m_closed) return Taken::Closed;
    out = m_packets.front();
    m_packets.pop_front();
    return Taken::Packet;
  }

  void Close() {
    std::lock_guard guard(m_lock);
    m_closed = true;
    // Dropped packets still leave their OVERLAPPED status and byte count as CompleteRequest wrote
    // them.
    m_packets.clear();
    m_changed.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<CompletionPacket> m_packets;
  bool m_closed = false;
};

namespace {

// The kernel object behind a port handle; it holds only one of the references to the queue.
class CompletionPort final : public KernelObject {
 public:
  CompletionPort() : m_queue(std::make_shared<CompletionQueue>()) {}
  ~CompletionPort() override { m_queue->Close(); }  // the last handle is gone
  const std::shared_ptr<CompletionQueue>& Queue() const { return m_queue; }

 private:
  std::shared_ptr<CompletionQueue> m_queue;
};

// Returns the queue itself so the caller keeps it alive through a wait even if the handle is
// closed meanwhile. A handle that is not a port gives null with ERROR_INVALID_HANDLE.
std::shared_ptr<CompletionQueue> QueueOf(HANDLE port) {
  auto object = LookupHandleAs<CompletionPort>(port);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object->Queue();
}

}  // namespace

// A handle binds to one port at most: a second bind returns false and leaves the first port and
// key in place.
bool OverlappedIoObject::BindToPort(std::shared_ptr<CompletionQueue> port, ULONG_PTR key) {
  std::lock_guard guard(m_bindLock);
  if (m_port) return false;
  m_port = std::move(port);
  m_key = key;
  return true;
}

// Bytes are stored before the status, and the status with release order, so a poller that sees a
// completed status also sees the byte count. The port is copied under the bind lock and pushed
// after the lock is released, so Push's lock is never taken inside m_bindLock.
void OverlappedIoObject::CompleteRequest(OVERLAPPED* overlapped, ULONG_PTR status, DWORD error, DWORD bytes) {
  overlapped->InternalHigh = bytes;
  __atomic_store_n(&overlapped->Internal, status, __ATOMIC_RELEASE);
  std::shared_ptr<CompletionQueue> port;
  ULONG_PTR key = 0;
  {
    std::lock_guard guard(m_bindLock);
    port = m_port;
    key = m_key;
  }
  if (port) {
    port->Push({bytes, key, overlapped, error});
  } else if (overlapped->hEvent) {
    SetEvent(overlapped->hEvent);
  }
}

}  // namespace win32

// INVALID_HANDLE_VALUE asks for a new, unbound port and must come with no existing port. Any other
// handle must be an overlapped I/O object, which is bound to the existing port or to a newly made
// one.
HANDLE CreateIoCompletionPort(HANDLE fileHandle, HANDLE existingPort, ULONG_PTR key, DWORD) {
  if (fileHandle == INVALID_HANDLE_VALUE) {
    if (existingPort) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return win32::RegisterHandle(std::make_shared<win32::CompletionPort>());
  }
  std::shared_ptr<win32::KernelObject> object = win32::LookupHandle(fileHandle);
  if (!object) return nullptr;
  auto io = std::dynamic_pointer_cast<win32::OverlappedIoObject>(object);
  if (!io) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A new port gets a handle only after the bind succeeds. If the bind fails, the port is released
  // without ever having a handle, and its destructor closes the queue.
  std::shared_ptr<win32::CompletionPort> created;
  std::shared_ptr<win32::CompletionQueue> queue;
  if (existingPort) {
    queue = win32::QueueOf(existingPort);
    if (!queue) return nullptr;
  } else {
    created = std::make_shared<win32::CompletionPort>();
    queue = created->Queue();
  }
  if (!io->BindToPort(queue, key)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  // Binding to an existing port returns that same handle rather than a new one.
  return created ? win32::RegisterHandle(created) : existingPort;
}

// *overlapped is cleared first, so a FALSE return with a null OVERLAPPED means the wait itself
// failed or timed out, not an I/O request.
BOOL GetQueuedCompletionStatus(HANDLE port, LPDWORD bytes, PULONG_PTR key, LPOVERLAPPED* overlapped,
                               DWORD timeoutMs) {
  if (!bytes || !key || !overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *overlapped = nullptr;
  std::shared_ptr<win32::CompletionQueue> queue = win32::QueueOf(port);
  if (!queue) return FALSE;
  win32::CompletionPacket packet{};
  switch (queue->Pop(win32::CurrentClock().DeadlineAfter(timeoutMs), packet)) {
    case win32::CompletionQueue::Taken::TimedOut: SetLastError(WAIT_TIMEOUT); return FALSE;
    case win32::CompletionQueue::Taken::Closed: SetLastError(ERROR_ABANDONED_WAIT_0); return FALSE;
    case win32::CompletionQueue::Taken::Packet: break;
  }
  *bytes = packet.bytes;
  *key = packet.key;
  *overlapped = packet.overlapped;
  // A failed request returns FALSE with its own error, but the outputs are already set so the
  // caller can tell which request failed.
  if (packet.error != ERROR_SUCCESS && packet.overlapped) {
    SetLastError(packet.error);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key, LPOVERLAPPED overlapped) {
  std::shared_ptr<win32::CompletionQueue> queue = win32::QueueOf(port);
  if (!queue) return FALSE;
  // The values are queued as given, and the OVERLAPPED is not written, so a post can carry any
  // pointer or key the caller chooses.
  queue->Push({bytes, key, overlapped, ERROR_SUCCESS});
  return TRUE;
}

namespace {

// A handle that is not an overlapped I/O object counts as having nothing to cancel. noneIsError
// decides whether that case gives ERROR_NOT_FOUND or success.
BOOL Cancel(HANDLE file, DWORD thread, LPOVERLAPPED overlapped, bool noneIsError) {
  std::shared_ptr<win32::KernelObject> object = win32::LookupHandle(file);
  if (!object) return FALSE;
  auto io = std::dynamic_pointer_cast<win32::OverlappedIoObject>(object);
  if (io && io->CancelRequests(thread, overlapped)) return TRUE;
  if (noneIsError) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Restricted to the calling thread's requests, and succeeds even when none were found.
BOOL CancelIo(HANDLE file) { return Cancel(file, GetCurrentThreadId(), nullptr, false); }

// Thread 0 and the given OVERLAPPED go to CancelRequests; finding nothing fails with
// ERROR_NOT_FOUND.
BOOL CancelIoEx(HANDLE file, LPOVERLAPPED overlapped) { return Cancel(file, 0, overlapped, true); }
