#include "win32/FolderWatch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "win32/DirectoryChanges.h"
#include "win32/MovePairs.h"
#include "win32/NativePath.h"
#include "win32/Thread.h"
#include "win32/WinError.h"

namespace win32 {
namespace {

// IN_MASK_ADD: a folder may be watched already when it is watched again (a new
// folder watched early and then when its creation is handled, every folder
// after an overflow). Replacing a watch's mask clears it for a moment in the
// kernel, and changes in the folder at that moment are dropped with no
// overflow to tell; adding the same mask leaves it as it is.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK | IN_MASK_ADD;
// The two halves of a rename may be queued apart (other changes between them,
// a read ending between them). This long after its first half came, the
// second may still come; then the first counts alone.
constexpr std::chrono::milliseconds kMovePairWait{20};
constexpr DWORD kHeaderBytes = offsetof(FILE_NOTIFY_INFORMATION, FileName);
constexpr size_t kBatchBytes = 1024 * 1024;
// How many more reads a batch that listed new folders takes in before its
// records go out: the one that brings what was queued while it was listed.
constexpr int kListingDrains = 1;
// The longest a listing's records wait for the events read before it, held for
// the second half of their renames: a move among them may report a listed file.
constexpr std::chrono::milliseconds kListingHold{100};
// The records a watch holds between reads: the kernel's queue is drained into
// this, so a burst is lost only when the kernel's own queue overflows (or,
// with no reader at all, this much has piled up).
constexpr DWORD kMaxHeldBytes = 64 * 1024 * 1024;

DWORD RecordBytes(const std::wstring& name) {
  DWORD bytes = kHeaderBytes + static_cast<DWORD>(name.size() * sizeof(WCHAR));
  return (bytes + 3) & ~3u;
}

std::string Join(const std::string& folder, const char* name) {
  return folder.empty() ? std::string(name) : folder + "/" + name;
}

bool IsUnder(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

// The inotify events read, parsed in place (from byte `at` on).
std::vector<const inotify_event*> Parse(const std::vector<char>& bytes, size_t at = 0) {
  std::vector<const inotify_event*> events;
  while (at + sizeof(inotify_event) <= bytes.size()) {
    auto* event = reinterpret_cast<const inotify_event*>(bytes.data() + at);
    size_t size = sizeof(inotify_event) + event->len;
    if (at + size > bytes.size()) break;
    events.push_back(event);
    at += size;
  }
  return events;
}

struct ChangeRecord {
  DWORD action;
  std::wstring name;
  bool joinedToNext;  // the old name of a rename: never delivered without its new name
};

class FolderWatch final : public OverlappedIoObject {
 public:
  explicit FolderWatch(std::string root) : m_root(std::move(root)) {}
  ~FolderWatch() override;

  DWORD Read(void* buffer, DWORD length, bool subtree, DWORD filter, OVERLAPPED* overlapped);
  bool CancelRequests(DWORD thread, OVERLAPPED* which) override;

 private:
  struct PendingRead {
    BYTE* buffer;
    DWORD length;
    OVERLAPPED* overlapped;
    DWORD thread;
  };
  using Clock = std::chrono::steady_clock;
  // When an inotify event was read, and in which of the reads that took any.
  struct Arrival {
    Clock::time_point at;
    uint64_t read;
  };

  // All below with m_lock held.
  DWORD StartLocked();
  // Handles the events read, in order, up to a "moved from" that may still
  // get its "moved to"; that one and the rest stay in `queued` for later.
  void HandleBatch(std::vector<char>& queued, std::vector<Arrival>& arrivals, bool full);
  void HandleEvent(const inotify_event& event);
  // The two halves of a folder's move handled after the one being handled,
  // where the second one stands in the batch, and the watch whose "moved
  // self" comes right after it (-1: none): the folder that move took.
  struct LaterMove {
    const inotify_event* from;
    const inotify_event* to;
    size_t toIndex;
    int movedSelf;
  };
  using LaterMoves = std::vector<LaterMove>;
  void HandleMove(const inotify_event& from, const inotify_event* to, const LaterMoves& later);
  // A folder whose move's first half came alone, found in a folder made a
  // moment ago that a later move in `later` renames, before any watch reached
  // that one: where the folder went (by the made folder's name then), where
  // it is now, and the move that carried it (its index in `later`). False
  // when it is not found there.
  bool FindCarried(const std::string& folder, const LaterMoves& later, std::string& went, std::string& now,
                   size_t& carrier);
  // A folder's move into a watched folder whose first half came alone, from a
  // folder no watch reached: when the folder moved is one still watched (the
  // inotify event right after names it), it is its move from where it was
  // reported last, else false.
  bool FollowReturn(const inotify_event& to, int movedWatch);
  // The watch of the folder at `folder`, or -1.
  int WatchOf(const std::string& folder) const;
  // Whether the "moved self" at `moveSelf` is the next move of the folder
  // with `watch` after the move being handled.
  bool IsNextMove(int watch, size_t moveSelf) const;
  // Whether the folder that has `watch` is `top` or under it, and its path
  // below `top` ("" for `top`), found by watching `top` and what is under it
  // (watches that were not there before are given up again).
  bool FindWatchIn(const std::string& top, int watch, std::string& below);
  void WatchFolder(const std::string& folder, bool reportContents);
  // Watches the folders made among the events that wait behind a rename's
  // first half, so that what is done in them meanwhile is seen as it happens.
  void ArmWaitingFolders(const std::vector<const inotify_event*>& events, size_t from);
  // Drops the early watches that no handled creation took up.
  void DisarmStrays();
  void WalkFolder(const std::string& folder, bool reportContents);
  // Whether `folder` has its watch already, under that very path: its arrival
  // there was handled (reported, and listed or brought whole by a move).
  bool WatchedAt(const std::string& folder);
  void ForgetTree(const std::string& folder);
  // A listed path (and, for a folder, what is under it) that left: made
  // again, it is reported again.
  void ForgetListed(const std::string& path, bool isFolder);
  void MoveTree(const std::string& from, const std::string& to);
  // Watches and lists, at their new place, the folders under a moved one that
  // could not be watched at their old place because the move came first.
  void WatchMissedFolders(const std::string& from, const std::string& to);
  // Drops the records a listing made of a folder that a move reports as a
  // whole, and of everything below it, while they are still held. False
  // when the folder's own record went out already.
  bool RetractListedTree(const std::string& folder);
  // The folders at or under `folder` that its listing reached and could not
  // list, moved on before their turn: a move that reports the folder as a
  // whole brings them with their watches, and they are not listed again as
  // new where that move, or one of a folder above it, takes them.
  void ForgetListedMisses(const std::string& folder);
  // A folder that a move between watched folders brings, with its own watch
  // given up: its move before into a folder not watched yet read as a move out
  // of the tree, and that folder's watch, set since, saw it leave again. No
  // watch follows it to its new place, and what changed in it meanwhile went
  // unseen: it is watched and listed there.
  void WatchIfForgotten(const std::string& folder);
  bool Wanted(DWORD action, bool isFolder) const;
  void Emit(DWORD action, const std::string& path, bool isFolder);
  // A rename within one folder: its two records, adjacent.
  void EmitRename(const std::string& from, const std::string& to, bool isFolder);
  void Push(std::vector<ChangeRecord> group);
  void Overflow();
  void Break(DWORD error);
  void DeliverLocked();
  void EndReadLocked(ULONG_PTR status, DWORD error, DWORD bytes);
  std::string Absolute(const std::string& path) const { return path.empty() ? m_root : m_root + "/" + path; }

  void Run();
  void ReadAvailable(std::vector<char>& queued, std::vector<Arrival>& arrivals);
  // A listed file that a move reports as well: the listing's record, while
  // still held, is dropped. A file the move put over the listed one is
  // another file: both reports stand.
  void RetractListed(const std::string& path);

  const std::string m_root;
  std::mutex m_lock;
  bool m_started = false;
  bool m_subtree = false;
  DWORD m_filter = 0;
  int m_inotify = -1;
  int m_wake = -1;
  int m_rootWatch = -1;
  std::thread m_thread;
  std::unordered_map<int, std::string> m_folders;  // watch -> folder relative to the root ("" the root)
  std::unordered_set<int> m_armed;  // early watches of new folders, not handled yet
  // An entry that a listing of a new folder reported: the last read before
  // the listing (its own creation, queued before the listing ended, comes by
  // the read after it and is not reported twice), and which file it was.
  struct Listed {
    uint64_t read;
    dev_t device;
    ino_t inode;
  };
  std::unordered_map<std::string, Listed> m_listed;
  // New folders that were gone when their creation was handled, with the last
  // read before that: a move of a folder above them, queued behind, tells
  // where they are now. Kept until that read's successor is handled.
  std::unordered_map<std::string, uint64_t> m_missed;
  // Folders a new folder's listing found already watched at another path:
  // moved there before the watch reached the new folder, so that the move's
  // first half may come alone. By the path they left: where they are now,
  // and the last read before the listing. Kept as m_missed is.
  struct MovedAhead {
    std::string now;
    uint64_t read;
  };
  std::unordered_map<std::string, MovedAhead> m_movedAhead;
  // Folders reported moved into a folder whose watch was missed (see
  // FindCarried), by their path then: that folder's listing, when a later
  // move of it in the same batch finds it, finds them too, and its reports
  // of them give way to the move's.
  std::vector<std::string> m_carried;
  // Folders found where they went that a listing there reached and could not
  // watch (see FindCarried), by their path then: their own watch comes with
  // the move that takes them on, and they are not listed again as new.
  std::vector<std::string> m_foundThere;
  // Set by FindCarried when it found the folder itself where it went (a
  // later move takes it from there, or it is still there): no folder carried it.
  bool m_foundItself = false;
  // A carried folder renamed only after the move that carried it (its watch
  // saw itself move after that move): the rename waits for that move, so that
  // it is reported under the name the folder then stands in. By the folder's
  // watch: that move's cookie, the rename's names before that move, and the
  // last read then (kept as m_movedAhead is).
  struct CarriedRename {
    uint32_t by;
    std::string from;
    std::string to;
    uint64_t read;
  };
  std::unordered_map<int, CarriedRename> m_carriedRenames;
  // Where each watch's last "moved self" stands in the batch being handled,
  // and the watch of the folder whose "moved to" comes just before it (-1:
  // none): a rename seen there, reported by its own events.
  struct MoveSelf {
    size_t index;
    int seenIn;
  };
  std::unordered_map<int, MoveSelf> m_lastMoveSelf;
  std::unordered_map<int, std::vector<size_t>> m_moveSelves;  // all of each watch's, in order
  // Folders that came back from a folder no watch reached (see FollowReturn),
  // by where they came to: their watch and the place they came from, where
  // they may go again. Kept as m_movedAhead is.
  struct Returned {
    int watch;
    std::string from;
    uint64_t read;
  };
  std::unordered_map<std::string, Returned> m_returned;
  // Watches whose folder comes back in the batch being handled: where the
  // "moved to" of each return stands (no "moved from" for it, its "moved
  // self" right after).
  std::unordered_map<int, std::vector<size_t>> m_returns;
  size_t m_eventIndex = 0;  // where the event being handled stands in its batch
  // Folders that left for a place no watch reached and come back (see
  // m_returns): nothing is reported of them until they do.
  std::unordered_set<int> m_away;
  uint64_t m_reads = 0;      // reads that took events
  // The last read before a new folder's watch was set (0: none yet): a folder
  // moved out of it before that came with no "moved from" (see HandleEvent).
  uint64_t m_newFolderWatchedRead = 0;
  uint64_t m_eventRead = 0;  // the read of the event being handled
  bool m_listedNow = false;  // the batch being handled listed a new folder
  bool m_holdRecords = false;  // a listing waits for the moves read before it
  Clock::time_point m_holdSince;
  std::deque<ChangeRecord> m_records;              // collected, not yet delivered
  DWORD m_recordBytes = 0;
  bool m_overflowed = false;
  DWORD m_broken = ERROR_SUCCESS;
  std::optional<PendingRead> m_read;
};

FolderWatch::~FolderWatch() {
  {
    std::lock_guard guard(m_lock);
    if (m_read) EndReadLocked(STATUS_CANCELLED, ERROR_OPERATION_ABORTED, 0);
  }
  if (m_thread.joinable()) {
    uint64_t one = 1;
    ssize_t written = write(m_wake, &one, sizeof one);
    (void)written;
    m_thread.join();
  }
  if (m_inotify >= 0) close(m_inotify);
  if (m_wake >= 0) close(m_wake);
}

DWORD FolderWatch::Read(void* buffer, DWORD length, bool subtree, DWORD filter, OVERLAPPED* overlapped) {
  if (!overlapped || !filter || (length && !buffer) || (reinterpret_cast<uintptr_t>(buffer) & 3)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::lock_guard guard(m_lock);
  if (m_read) return ERROR_INVALID_PARAMETER;
  if (m_broken && m_records.empty()) return m_broken;
  if (!m_started) {
    m_subtree = subtree;
    m_filter = filter;
    if (DWORD error = StartLocked()) return error;
  }
  overlapped->Internal = STATUS_PENDING;
  overlapped->InternalHigh = 0;
  m_read = PendingRead{static_cast<BYTE*>(buffer), length, overlapped, GetCurrentThreadId()};
  DeliverLocked();
  return ERROR_SUCCESS;
}

bool FolderWatch::CancelRequests(DWORD thread, OVERLAPPED* which) {
  std::lock_guard guard(m_lock);
  if (!m_read || (thread && m_read->thread != thread) || (which && m_read->overlapped != which)) return false;
  EndReadLocked(STATUS_CANCELLED, ERROR_OPERATION_ABORTED, 0);
  return true;
}

DWORD FolderWatch::StartLocked() {
  // What a failed start left behind.
  if (m_inotify >= 0) close(m_inotify);
  if (m_wake >= 0) close(m_wake);
  m_wake = -1;
  m_folders.clear();
  m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_inotify < 0) return ErrnoToWin32(errno);
  m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wake < 0) return ErrnoToWin32(errno);
  m_rootWatch = inotify_add_watch(m_inotify, m_root.c_str(), kWatchMask);
  if (m_rootWatch < 0) return errno == ENOSPC ? ERROR_NOT_ENOUGH_QUOTA : ErrnoToWin32(errno);
  m_folders[m_rootWatch] = "";
  if (m_subtree) WalkFolder("", false);
  if (m_broken) return m_broken;
  try {
    m_thread = std::thread(&FolderWatch::Run, this);
  } catch (const std::system_error&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  m_started = true;
  return ERROR_SUCCESS;
}

void FolderWatch::Run() {
  std::vector<char> queued;      // events read, not handled yet
  std::vector<Arrival> arrivals;  // one for each of them
  for (;;) {
    int timeout = -1;
    if (!arrivals.empty()) {  // the first waits for the second half of its rename
      auto left = std::chrono::ceil<std::chrono::milliseconds>(arrivals.front().at + kMovePairWait - Clock::now());
      timeout = static_cast<int>(std::max<int64_t>(left.count(), 0));
    }
    pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (poll(fds, 2, timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (fds[0].revents) ReadAvailable(queued, arrivals);
    std::lock_guard guard(m_lock);
    m_listedNow = false;
    // With the batch full no more can be read to wait for.
    HandleBatch(queued, arrivals, queued.size() >= kBatchBytes);
    // A new folder was listed: what was moved into it meanwhile is queued
    // already, and is handled before the listing goes out, so that a file
    // reported by both goes out once, as its move (see HandleMove).
    bool listed = m_listedNow;
    for (int drains = 0; m_listedNow && drains < kListingDrains; ++drains) {
      m_listedNow = false;
      const size_t before = arrivals.size();
      ReadAvailable(queued, arrivals);
      if (arrivals.size() == before) break;
      HandleBatch(queued, arrivals, queued.size() >= kBatchBytes);
      listed = listed || m_listedNow;
    }
    if (listed && !m_holdRecords) {
      m_holdRecords = true;
      m_holdSince = Clock::now();
    }
    // Moves still held for their pairs may report a listed file again: the
    // listing goes out once they are handled, or after a bounded wait.
    if (m_holdRecords && (arrivals.empty() || Clock::now() - m_holdSince >= kListingHold)) m_holdRecords = false;
    DeliverLocked();
  }
}

void FolderWatch::ReadAvailable(std::vector<char>& queued, std::vector<Arrival>& arrivals) {
  alignas(inotify_event) char chunk[64 * 1024];
  const size_t from = queued.size();
  // A flood that never pauses is taken in batches of bounded size.
  while (queued.size() < kBatchBytes) {
    ssize_t n = read(m_inotify, chunk, sizeof chunk);
    if (n > 0) {
      queued.insert(queued.end(), chunk, chunk + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all taken
  }
  if (queued.size() == from) return;
  const Arrival arrival{Clock::now(), ++m_reads};
  arrivals.resize(arrivals.size() + Parse(queued, from).size(), arrival);
}

void FolderWatch::RetractListed(const std::string& path) {
  auto listed = m_listed.find(path);
  if (listed == m_listed.end()) return;
  const Listed seen = listed->second;
  m_listed.erase(listed);
  // Whether the listing found the moved file or one that the move then
  // replaced (a save through a temporary file just after the folder was
  // made) only the file tells: the name holds the moved one now.
  struct stat st;
  if (lstat(Absolute(path).c_str(), &st) != 0 || st.st_dev != seen.device || st.st_ino != seen.inode) return;
  const std::wstring name = WidePath(path.c_str());
  for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
    if (it->action == FILE_ACTION_ADDED && it->name == name) {
      m_recordBytes -= RecordBytes(it->name);
      m_records.erase(std::next(it).base());
      return;
    }
  }
}

bool FolderWatch::RetractListedTree(const std::string& folder) {
  const std::wstring top = WidePath(folder.c_str());
  auto listed = [&](const ChangeRecord& record) { return record.action == FILE_ACTION_ADDED && record.name == top; };
  // Gone out already, the folder was reported with what it holds: that stands.
  if (std::none_of(m_records.begin(), m_records.end(), listed)) return false;
  for (auto it = m_records.begin(); it != m_records.end();) {
    const std::wstring& name = it->name;
    const bool below = name.size() > top.size() && name.compare(0, top.size(), top) == 0 && name[top.size()] == L'/';
    if (it->action != FILE_ACTION_ADDED || (name != top && !below)) {
      ++it;
      continue;
    }
    m_recordBytes -= RecordBytes(name);
    it = m_records.erase(it);
  }
  ForgetListedMisses(folder);
  // Its reports gone, a creation queued for what it found is reported after all.
  ForgetListed(folder, true);
  return true;
}

void FolderWatch::ForgetListedMisses(const std::string& folder) {
  // Only a listing's misses: one of a creation handled is a new folder still
  // to be listed where it went.
  for (auto it = m_missed.begin(); it != m_missed.end();) {
    if (IsUnder(it->first, folder) && m_listed.count(it->first)) it = m_missed.erase(it);
    else ++it;
  }
}

void FolderWatch::HandleBatch(std::vector<char>& queued, std::vector<Arrival>& arrivals, bool full) {
  // The events are copied out of the byte stream before anything may move it.
  std::vector<const inotify_event*> events = Parse(queued);
  const Clock::time_point now = Clock::now();
  std::vector<QueuedEvent> kinds;
  kinds.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    kinds.push_back({events[i]->mask, events[i]->cookie, full || now - arrivals[i].at >= kMovePairWait});
  }
  const MovePlan plan = PairMoves(kinds);
  // Listings whose creations were all handled by now.
  const uint64_t oldest = events.empty() ? m_reads + 1 : arrivals.front().read;
  for (auto it = m_listed.begin(); it != m_listed.end();) {
    if (it->second.read + 1 < oldest) it = m_listed.erase(it);
    else ++it;
  }
  for (auto it = m_missed.begin(); it != m_missed.end();) {
    if (it->second + 1 < oldest) it = m_missed.erase(it);
    else ++it;
  }
  for (auto it = m_movedAhead.begin(); it != m_movedAhead.end();) {
    if (it->second.read + 1 < oldest) it = m_movedAhead.erase(it);
    else ++it;
  }
  for (auto it = m_returned.begin(); it != m_returned.end();) {
    if (it->second.read + 1 < oldest) it = m_returned.erase(it);
    else ++it;
  }
  for (auto it = m_carriedRenames.begin(); it != m_carriedRenames.end();) {
    if (it->second.read + 1 < oldest) it = m_carriedRenames.erase(it);
    else ++it;
  }
  m_lastMoveSelf.clear();
  m_moveSelves.clear();
  for (size_t i = 0; i < events.size(); ++i) {
    if (!(events[i]->mask & IN_MOVE_SELF)) continue;
    m_moveSelves[events[i]->wd].push_back(i);
    const bool afterMovedTo = i > 0 && (events[i - 1]->mask & IN_MOVED_TO);
    m_lastMoveSelf[events[i]->wd] = MoveSelf{i, afterMovedTo ? events[i - 1]->wd : -1};
  }
  m_returns.clear();
  std::unordered_set<uint32_t> movedFrom;
  for (const inotify_event* event : events) {
    if (event->mask & IN_MOVED_FROM) movedFrom.insert(event->cookie);
  }
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    if ((events[i]->mask & (IN_MOVED_TO | IN_ISDIR)) == (IN_MOVED_TO | IN_ISDIR) &&
        (events[i + 1]->mask & IN_MOVE_SELF) && !movedFrom.count(events[i]->cookie))
      m_returns[events[i + 1]->wd].push_back(i);
  }
  std::optional<MovePlan> ahead;  // every move read, paired as if none waited
  for (size_t i = 0; i < plan.ready; ++i) {
    if (plan.partner[i] == MovePlan::kTaken) continue;
    m_eventRead = arrivals[i].read;
    m_eventIndex = i;
    if (events[i]->mask & IN_MOVED_FROM) {
      const bool alone = plan.partner[i] == MovePlan::kAlone;
      LaterMoves later;
      if (alone && (events[i]->mask & IN_ISDIR) && m_subtree) {
        // Also the moves read already behind one that still waits for its
        // second half: they are handled in a later batch, as paired here.
        if (!ahead) {
          std::vector<QueuedEvent> settled = kinds;
          for (QueuedEvent& kind : settled) kind.settled = true;
          ahead = PairMoves(settled);
        }
        for (size_t j = i + 1; j < events.size(); ++j) {
          if ((events[j]->mask & (IN_MOVED_FROM | IN_ISDIR)) == (IN_MOVED_FROM | IN_ISDIR) &&
              ahead->partner[j] < events.size()) {
            const size_t to = ahead->partner[j];
            const bool self = to + 1 < events.size() && (events[to + 1]->mask & IN_MOVE_SELF);
            later.push_back({events[j], events[to], to, self ? events[to + 1]->wd : -1});
          }
        }
      }
      HandleMove(*events[i], alone ? nullptr : events[plan.partner[i]], later);
    } else if ((events[i]->mask & (IN_MOVED_TO | IN_ISDIR)) == (IN_MOVED_TO | IN_ISDIR) && i + 1 < events.size() &&
               (events[i + 1]->mask & IN_MOVE_SELF) && FollowReturn(*events[i], events[i + 1]->wd)) {
      // Its watch's "moved self" that follows is passed over as ever.
    } else {
      HandleEvent(*events[i]);
    }
  }
  m_carried.clear();  // the moves that would list them were handled with the rest
  m_foundThere.clear();
  std::vector<char> rest;
  std::vector<Arrival> restArrivals;
  for (size_t i = plan.ready; i < events.size(); ++i) {
    if (plan.partner[i] == MovePlan::kTaken) continue;
    const char* at = reinterpret_cast<const char*>(events[i]);
    rest.insert(rest.end(), at, at + sizeof(inotify_event) + events[i]->len);
    restArrivals.push_back(arrivals[i]);
  }
  ArmWaitingFolders(events, plan.ready);
  queued.swap(rest);
  arrivals.swap(restArrivals);
  if (queued.empty()) DisarmStrays();
}

void FolderWatch::ArmWaitingFolders(const std::vector<const inotify_event*>& events, size_t from) {
  if (!m_subtree) return;
  for (size_t i = from; i < events.size(); ++i) {
    const inotify_event& event = *events[i];
    if ((event.mask & (IN_CREATE | IN_ISDIR)) != (IN_CREATE | IN_ISDIR) || !event.len) continue;
    auto parent = m_folders.find(event.wd);
    if (parent == m_folders.end()) continue;  // its parent is new too: listed with it
    // The name may hold another folder by now (renames wait as well): a
    // watch that its creation does not take up when handled is dropped.
    const int watch = inotify_add_watch(m_inotify, Absolute(Join(parent->second, event.name)).c_str(),
                                        kWatchMask | IN_DONT_FOLLOW);
    if (watch >= 0 && !m_folders.count(watch)) m_armed.insert(watch);
  }
}

void FolderWatch::DisarmStrays() {
  for (int watch : m_armed) {
    if (!m_folders.count(watch)) inotify_rm_watch(m_inotify, watch);
  }
  m_armed.clear();
}

void FolderWatch::HandleEvent(const inotify_event& event) {
  if (event.mask & IN_Q_OVERFLOW) {
    Overflow();
    if (m_subtree) WalkFolder("", false);  // folders made meanwhile need their watches
    return;
  }
  auto it = m_folders.find(event.wd);
  if (it == m_folders.end()) return;  // a watch given up already
  if (event.mask & IN_IGNORED) {
    m_folders.erase(it);
    if (event.wd == m_rootWatch) Break(ERROR_ACCESS_DENIED);
    return;
  }
  if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
    if (event.wd == m_rootWatch) Break(ERROR_ACCESS_DENIED);
    return;  // any other folder is reported by its parent
  }
  if (!event.len) return;
  const std::string path = Join(it->second, event.name);
  const bool isFolder = event.mask & IN_ISDIR;
  if (event.mask & IN_CREATE) {
    auto listed = m_listed.find(path);
    if (listed != m_listed.end() && m_eventRead <= listed->second.read + 1) {
      m_listed.erase(listed);
      return;
    }
    Emit(FILE_ACTION_ADDED, path, isFolder);
    if (isFolder && m_subtree) {
      m_newFolderWatchedRead = m_reads;
      WatchFolder(path, true);
    }
  } else if (event.mask & IN_DELETE) {
    ForgetListed(path, isFolder);
    Emit(FILE_ACTION_REMOVED, path, isFolder);
  } else if (event.mask & IN_MOVED_TO) {  // moved in from outside the tree
    Emit(FILE_ACTION_ADDED, path, isFolder);
    // Its contents are the caller's to list; but one moved out of a folder
    // made a moment ago, before the watch reached that one, came from inside
    // the tree with no report of what it holds: it is listed as new. The
    // move was made before that watch when read by the read after it.
    const bool fromNewFolder = m_newFolderWatchedRead && m_eventRead <= m_newFolderWatchedRead + 1;
    if (isFolder && m_subtree) WatchFolder(path, fromNewFolder);
  } else if (!isFolder && (event.mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB))) {
    DWORD wanted = (event.mask & IN_ATTRIB) ? FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                  FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_CREATION
                                            : FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
    if (!(m_filter & wanted)) return;
    std::wstring name = WidePath(path.c_str());
    // A write is many events; one record stands for all until it is delivered.
    if (!m_records.empty() && m_records.back().action == FILE_ACTION_MODIFIED && m_records.back().name == name) return;
    Push({{FILE_ACTION_MODIFIED, std::move(name), false}});
  }
}

void FolderWatch::HandleMove(const inotify_event& from, const inotify_event* to, const LaterMoves& later) {
  auto source = m_folders.find(from.wd);
  if (source == m_folders.end()) {
    if (to) HandleEvent(*to);
    return;
  }
  const std::string oldPath = Join(source->second, from.name);
  const bool isFolder = from.mask & IN_ISDIR;
  // What is made under the name from now on is new, not what the listing saw.
  ForgetListed(oldPath, isFolder);
  // A folder that the listing of a folder made a moment ago found there,
  // under the watch it had here: this is its move to that place.
  std::string movedAhead;
  if (isFolder) {
    auto ahead = m_movedAhead.find(oldPath);
    if (ahead != m_movedAhead.end()) {
      movedAhead = ahead->second.now;
      m_movedAhead.erase(ahead);
    }
  }
  auto target = to ? m_folders.find(to->wd) : m_folders.end();
  if (target == m_folders.end()) {
    // Moved out of the tree; or a folder moved into one made a moment ago,
    // before the watch reached that one, so that the move's second half never
    // came. Then it is reported as a move between folders, and the listing's
    // reports of it and of what it holds give way: read as its removal and a
    // new folder, it would lose what it is.
    const bool watchedThere = !movedAhead.empty() &&
                              std::any_of(m_folders.begin(), m_folders.end(),
                                          [&](const auto& watched) { return watched.second == movedAhead; });
    // Or moved into a new folder that then moved on at once, before any watch
    // reached it (so that no listing found the folder yet): it went into the
    // new folder under that one's name then, and the new folder's move,
    // handled later, carries it on. Read as its removal, the listing at the
    // new folder's last place would report the same files again as new.
    std::string went = watchedThere ? movedAhead : std::string();
    std::string now = went;
    size_t carrier = 0;
    const bool carried = isFolder && movedAhead.empty() && FindCarried(oldPath, later, went, now, carrier);
    // Renamed there before the listing found it, the folder's removal and its
    // addition would carry two names, and nothing reads such a pair as one
    // move. It is reported as a watch set in time would have seen it: moved
    // there under the name it left with, then renamed. Only while nothing
    // stands under that name; else the listing's reports stand and it goes
    // as new (never a bare new folder: what it holds would be lost).
    const size_t slash = went.rfind('/');
    const bool sameName = went.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, from.name) == 0;
    const std::string arrived =
        sameName ? went : Join(slash == std::string::npos ? std::string() : went.substr(0, slash), from.name);
    const size_t nowSlash = now.rfind('/');
    struct stat st{};
    const bool nameFree =
        sameName || went.empty() ||
        lstat(Absolute(Join(nowSlash == std::string::npos ? std::string() : now.substr(0, nowSlash), from.name)).c_str(),
              &st) != 0;
    // A listing reported the folder where it went, before it went on: that
    // report gives way as well, while it is still held.
    const bool listedThere = carried && m_missed.count(went);
    const bool moved = (watchedThere || carried) && nameFree &&
                       ((carried && !listedThere) || RetractListedTree(went));
    // Carried on, and renamed only after that (its watch saw itself move
    // after the carrying move's second half): the rename follows that move.
    // Seen renamed there (the folder it went into was watched by then), the
    // rename is reported by its own events.
    const int watch = carried && !sameName ? WatchOf(oldPath) : -1;
    auto moveSelf = m_lastMoveSelf.find(watch);
    const bool movedAfter = carrier < later.size() && moveSelf != m_lastMoveSelf.end() &&
                            moveSelf->second.index > later[carrier].toIndex;
    const size_t arrivedSlash = arrived.rfind('/');
    const bool renameSeen = movedAfter && arrivedSlash != std::string::npos &&
                            moveSelf->second.seenIn == WatchOf(arrived.substr(0, arrivedSlash));
    const bool renamedAfter = movedAfter && !renameSeen;
    // Not followed, but seen coming back: it went to a folder no watch
    // reached, and its watch stays. Its return tells where it ends.
    if (isFolder && !moved) {
      const int own = WatchOf(oldPath);
      auto back = m_returns.find(own);
      if (own >= 0 && back != m_returns.end() &&
          std::any_of(back->second.begin(), back->second.end(), [&](size_t at) { return at > m_eventIndex; })) {
        m_away.insert(own);
        return;
      }
    }
    Emit(FILE_ACTION_REMOVED, oldPath, isFolder);
    if (moved) Emit(FILE_ACTION_ADDED, arrived, true);
    if (moved && !sameName && !movedAfter) EmitRename(arrived, went, true);
    if (moved && renamedAfter) {
      m_carriedRenames[watch] = CarriedRename{later[carrier].from->cookie, arrived, went, m_reads};
    } else if (watch >= 0) {
      m_carriedRenames.erase(watch);
    }
    if (moved) {
      // Its watches go with it: the listing that found it there took on only
      // those it reached before the folder moved on; a new folder's move
      // takes them on.
      MoveTree(oldPath, movedAfter ? arrived : went);
      if (carried) (m_foundItself ? m_foundThere : m_carried).push_back(went);
    } else if (isFolder) {
      ForgetTree(oldPath);
    }
    return;
  }
  const std::string newPath = Join(target->second, to->name);
  // Moved into a folder made a moment ago while it was listed: the listing
  // found it too, and its report (not yet delivered) gives way to the move's.
  // A folder the listing found could not be watched there when it moved
  // on at once: that was this folder, whose watches come with the move, and
  // no later move is to list it again as new.
  if (!isFolder) {
    RetractListed(newPath);
  } else if (movedAhead == newPath || (m_listed.count(newPath) && m_missed.count(newPath))) {
    // Reported as a whole even when the listing's report went out already.
    ForgetListedMisses(newPath);
    RetractListedTree(newPath);
  }
  if (from.wd == to->wd) {
    EmitRename(oldPath, newPath, isFolder);
  } else {
    Emit(FILE_ACTION_REMOVED, oldPath, isFolder);
    Emit(FILE_ACTION_ADDED, newPath, isFolder);
  }
  if (isFolder) {
    MoveTree(oldPath, newPath);
    // The renames of folders it carried, before its listing would find them
    // under names they had not when it moved.
    for (auto it = m_carriedRenames.begin(); it != m_carriedRenames.end();) {
      const CarriedRename& rename = it->second;
      if (rename.by != from.cookie) {
        ++it;
        continue;
      }
      const std::string renamedFrom = newPath + rename.from.substr(oldPath.size());
      const std::string renamedTo = newPath + rename.to.substr(oldPath.size());
      auto folder = m_folders.find(it->first);
      if (IsUnder(rename.from, oldPath) && IsUnder(rename.to, oldPath) && folder != m_folders.end() &&
          folder->second == renamedFrom) {
        EmitRename(renamedFrom, renamedTo, true);
        MoveTree(renamedFrom, renamedTo);
      }
      it = m_carriedRenames.erase(it);
    }
    WatchMissedFolders(oldPath, newPath);
    // The listing of the missed folders found what was reported moved into
    // them: those reports stand for it and what it holds.
    for (auto it = m_carried.begin(); it != m_carried.end();) {
      if (IsUnder(*it, oldPath)) {
        RetractListedTree(newPath + it->substr(oldPath.size()));
        it = m_carried.erase(it);
      } else {
        ++it;
      }
    }
    WatchIfForgotten(newPath);
  }
}

void FolderWatch::WatchFolder(const std::string& folder, bool reportContents) {
  int watch = inotify_add_watch(m_inotify, Absolute(folder).c_str(), kWatchMask | IN_DONT_FOLLOW);
  if (watch < 0) {
    if (errno == ENOSPC) {
      Break(ERROR_NOT_ENOUGH_QUOTA);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      // Gone already: removed (its removal is reported), or moved with a
      // folder above it (that move finds it again, see WatchMissedFolders).
      m_missed[folder] = m_reads;
    }
    return;
  }
  // The watch it has already, at another path: the folder moved here since,
  // and its move was not handled yet.
  auto known = m_folders.find(watch);
  if (known != m_folders.end() && known->second != folder && watch != m_rootWatch)
    m_movedAhead[known->second] = MovedAhead{folder, m_reads};
  m_folders[watch] = folder;
  // Listed after its watch exists, so nothing made in it slips between the two.
  WalkFolder(folder, reportContents);
}

void FolderWatch::WalkFolder(const std::string& folder, bool reportContents) {
  DIR* dir = opendir(Absolute(folder).c_str());
  if (!dir) {
    // Moved on (or removed) between its watch and its listing: as when it
    // is gone before its watch, a move of a folder above it, queued behind,
    // tells where it is to be listed (see WatchMissedFolders).
    if (!folder.empty() && (errno == ENOENT || errno == ENOTDIR)) m_missed[folder] = m_reads;
    return;
  }
  while (dirent* entry = readdir(dir)) {
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    std::string path = Join(folder, entry->d_name);
    bool isFolder = entry->d_type == DT_DIR;
    struct stat st{};
    const bool stated = (reportContents || entry->d_type == DT_UNKNOWN) && lstat(Absolute(path).c_str(), &st) == 0;
    if (entry->d_type == DT_UNKNOWN) isFolder = stated && S_ISDIR(st.st_mode);
    // A listing that comes late (its folder moved on before its first one)
    // finds what events in the folder reported meanwhile: a folder moved in
    // is not new, nor is what it holds.
    if (reportContents && isFolder && WatchedAt(path)) continue;
    if (reportContents) {
      Emit(FILE_ACTION_ADDED, path, isFolder);
      m_listed[path] = Listed{m_reads, st.st_dev, st.st_ino};
      m_listedNow = true;
    }
    if (isFolder) WatchFolder(path, reportContents);
    if (m_broken) break;
  }
  closedir(dir);
}

bool FolderWatch::WatchedAt(const std::string& folder) {
  // Adding the mask it has changes nothing on a watched folder; a new watch
  // is the one its listing sets next.
  const int watch = inotify_add_watch(m_inotify, Absolute(folder).c_str(), kWatchMask | IN_DONT_FOLLOW);
  auto known = watch >= 0 ? m_folders.find(watch) : m_folders.end();
  return known != m_folders.end() && known->second == folder;
}

void FolderWatch::ForgetListed(const std::string& path, bool isFolder) {
  m_listed.erase(path);
  if (!isFolder) return;
  for (auto it = m_listed.begin(); it != m_listed.end();) {
    if (IsUnder(it->first, path)) it = m_listed.erase(it);
    else ++it;
  }
}

void FolderWatch::ForgetTree(const std::string& folder) {
  for (auto it = m_folders.begin(); it != m_folders.end();) {
    if (it->first != m_rootWatch && IsUnder(it->second, folder)) {
      inotify_rm_watch(m_inotify, it->first);
      it = m_folders.erase(it);
    } else {
      ++it;
    }
  }
}

void FolderWatch::MoveTree(const std::string& from, const std::string& to) {
  for (auto& [watch, path] : m_folders) {
    if (watch != m_rootWatch && IsUnder(path, from)) path = to + path.substr(from.size());
  }
}

void FolderWatch::WatchMissedFolders(const std::string& from, const std::string& to) {
  std::vector<std::string> missed;
  for (auto it = m_missed.begin(); it != m_missed.end();) {
    if (IsUnder(it->first, from)) {
      missed.push_back(it->first);
      it = m_missed.erase(it);
    } else {
      ++it;
    }
  }
  // A folder before what is under it.
  std::sort(missed.begin(), missed.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  std::vector<std::string> watched;
  for (const std::string& old : missed) {
    const std::string now = to + old.substr(from.size());
    // One under a folder watched here was listed with it; not one that had
    // its watch there already, passed over by that listing (see WalkFolder).
    if (std::any_of(watched.begin(), watched.end(), [&](const std::string& w) { return IsUnder(old, w); }) &&
        !WatchedAt(now))
      continue;
    // The moved folder itself, with its watch brought here by the move (see
    // FindCarried): what it holds is known.
    if (old == from && std::find(m_foundThere.begin(), m_foundThere.end(), from) != m_foundThere.end()) continue;
    struct stat st;
    if (lstat(Absolute(now).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      m_missed[now] = m_reads;  // moved on again, by a move still to come
      continue;
    }
    // Its creation was reported at a place it had left; the moved folder
    // itself has the move's own report.
    if (old != from) Emit(FILE_ACTION_ADDED, now, true);
    WatchFolder(now, true);
    watched.push_back(old);
  }
}

bool FolderWatch::FindCarried(const std::string& folder, const LaterMoves& later, std::string& went,
                              std::string& now, size_t& carrier) {
  m_foundItself = false;
  if (!m_subtree) return false;
  const int watch = WatchOf(folder);
  if (watch < 0) return false;
  // The new folders no watch reached; and the one it came back from, when it
  // came back to where it leaves now.
  std::vector<std::string> places;
  for (const auto& [missed, read] : m_missed) places.push_back(missed);
  auto returned = m_returned.find(folder);
  if (returned != m_returned.end() && returned->second.watch == watch) {
    // Gone back there, and still there.
    std::string below;
    if (FindWatchIn(returned->second.from, watch, below) && below.empty()) {
      went = returned->second.from;
      now = went;
      carrier = later.size();
      m_foundItself = true;
      return true;
    }
    const size_t slash = returned->second.from.rfind('/');
    if (slash != std::string::npos) places.push_back(returned->second.from.substr(0, slash));
  }
  for (carrier = 0; carrier < later.size(); ++carrier) {
    const inotify_event* from = later[carrier].from;
    const inotify_event* to = later[carrier].to;
    auto source = m_folders.find(from->wd);
    auto target = m_folders.find(to->wd);
    if (source == m_folders.end() || target == m_folders.end()) continue;
    const std::string oldPath = Join(source->second, from->name);
    const std::string newPath = Join(target->second, to->name);
    // The folder itself (its watch saw itself move right after), gone where
    // a watch reached only after it came: this move takes it on from there.
    // Not when this move took a new folder no watch reached (it has no
    // "moved self" of its own): the folder's own, after it, is of a later
    // move inside that one.
    if (later[carrier].movedSelf == watch && IsNextMove(watch, later[carrier].toIndex + 1) &&
        !(m_missed.count(oldPath) && !m_listed.count(oldPath))) {
      went = oldPath;
      now = oldPath;
      m_foundItself = true;
      return true;
    }
    for (const std::string& missed : places) {
      if (!IsUnder(missed, oldPath)) continue;
      const std::string missedNow = newPath + missed.substr(oldPath.size());
      std::string below;
      if (!FindWatchIn(missedNow, watch, below)) continue;
      went = below.empty() ? missed : missed + "/" + below;
      now = below.empty() ? missedNow : missedNow + "/" + below;
      return true;
    }
  }
  return false;
}

bool FolderWatch::FindWatchIn(const std::string& top, int watch, std::string& below) {
  std::vector<std::string> folders;  // below `top`, to be looked in
  std::vector<int> added;
  bool found = false;
  // Adding the mask it has changes nothing on a watched folder.
  const int topWatch = inotify_add_watch(m_inotify, Absolute(top).c_str(), kWatchMask | IN_DONT_FOLLOW);
  if (topWatch == watch) {
    below.clear();
    return true;
  }
  if (topWatch >= 0) {
    // Its watch may have been set before it moved on, its listing failing.
    if (!m_folders.count(topWatch) && !m_armed.count(topWatch)) added.push_back(topWatch);
    folders.emplace_back();
  }
  for (size_t next = 0; next < folders.size() && !found; ++next) {
    DIR* dir = opendir(Absolute(folders[next].empty() ? top : top + "/" + folders[next]).c_str());
    if (!dir) continue;
    while (dirent* entry = readdir(dir)) {
      if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
      if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
      const std::string path = Join(folders[next], entry->d_name);
      const int seen = inotify_add_watch(m_inotify, Absolute(top + "/" + path).c_str(), kWatchMask | IN_DONT_FOLLOW);
      if (seen < 0) continue;
      if (seen == watch) {
        below = path;
        found = true;
        break;
      }
      if (m_folders.count(seen)) continue;  // another folder watched already: not in there
      if (!m_armed.count(seen)) added.push_back(seen);
      folders.push_back(path);
    }
    closedir(dir);
  }
  for (int stray : added) inotify_rm_watch(m_inotify, stray);
  return found;
}

void FolderWatch::WatchIfForgotten(const std::string& folder) {
  if (m_subtree && WatchOf(folder) < 0) WatchFolder(folder, true);
}

bool FolderWatch::IsNextMove(int watch, size_t moveSelf) const {
  auto selves = m_moveSelves.find(watch);
  if (selves == m_moveSelves.end()) return false;
  // The first after the event being handled is that move's own.
  auto own = std::upper_bound(selves->second.begin(), selves->second.end(), m_eventIndex);
  return own != selves->second.end() && std::next(own) != selves->second.end() && *std::next(own) == moveSelf;
}

int FolderWatch::WatchOf(const std::string& folder) const {
  for (const auto& [watch, path] : m_folders) {
    if (watch != m_rootWatch && path == folder) return watch;
  }
  return -1;
}

bool FolderWatch::FollowReturn(const inotify_event& to, int movedWatch) {
  if (!m_subtree || movedWatch == m_rootWatch || !to.len) return false;
  auto target = m_folders.find(to.wd);
  auto known = m_folders.find(movedWatch);
  if (target == m_folders.end() || known == m_folders.end()) return false;
  const std::string newPath = Join(target->second, to.name);
  const std::string oldPath = known->second;
  // Back where it left from, after a trip no watch saw: nothing changed.
  const bool away = m_away.erase(movedWatch) > 0;
  if (away && newPath == oldPath) return true;
  // No folder moves into itself or onto one that holds it: the event is not
  // this folder's.
  if (IsUnder(newPath, oldPath) || IsUnder(oldPath, newPath)) return false;
  const size_t oldSlash = oldPath.rfind('/');
  const size_t newSlash = newPath.rfind('/');
  const std::string oldParent = oldSlash == std::string::npos ? std::string() : oldPath.substr(0, oldSlash);
  const std::string newParent = newSlash == std::string::npos ? std::string() : newPath.substr(0, newSlash);
  if (oldParent == newParent) {
    EmitRename(oldPath, newPath, true);
  } else {
    Emit(FILE_ACTION_REMOVED, oldPath, true);
    Emit(FILE_ACTION_ADDED, newPath, true);
  }
  MoveTree(oldPath, newPath);
  m_carriedRenames.erase(movedWatch);
  m_returned[newPath] = Returned{movedWatch, oldPath, m_reads};
  return true;
}

bool FolderWatch::Wanted(DWORD action, bool isFolder) const {
  if (action == FILE_ACTION_MODIFIED) return true;  // filtered where it is made
  return m_filter & (isFolder ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME);
}

void FolderWatch::Emit(DWORD action, const std::string& path, bool isFolder) {
  if (Wanted(action, isFolder)) Push({{action, WidePath(path.c_str()), false}});
}

void FolderWatch::EmitRename(const std::string& from, const std::string& to, bool isFolder) {
  if (!Wanted(FILE_ACTION_RENAMED_OLD_NAME, isFolder)) return;
  Push({{FILE_ACTION_RENAMED_OLD_NAME, WidePath(from.c_str()), true},
        {FILE_ACTION_RENAMED_NEW_NAME, WidePath(to.c_str()), false}});
}

void FolderWatch::Push(std::vector<ChangeRecord> group) {
  if (m_overflowed || m_broken) return;
  DWORD bytes = 0;
  for (const ChangeRecord& record : group) bytes += RecordBytes(record.name);
  if (m_recordBytes + bytes > kMaxHeldBytes) {
    Overflow();
    return;
  }
  for (ChangeRecord& record : group) m_records.push_back(std::move(record));
  m_recordBytes += bytes;
}

void FolderWatch::Overflow() {
  m_records.clear();
  m_recordBytes = 0;
  m_overflowed = true;
}

void FolderWatch::Break(DWORD error) {
  if (!m_broken) m_broken = error;  // what was collected before still goes out
}

void FolderWatch::DeliverLocked() {
  if (!m_read || (m_holdRecords && !m_overflowed && !m_broken)) return;
  if (m_overflowed) {
    m_overflowed = false;
    EndReadLocked(STATUS_NOTIFY_ENUM_DIR, ERROR_SUCCESS, 0);
    return;
  }
  if (m_records.empty()) {
    if (m_broken) EndReadLocked(STATUS_UNSUCCESSFUL, m_broken, 0);
    return;
  }
  DWORD offset = 0;
  FILE_NOTIFY_INFORMATION* last = nullptr;
  while (!m_records.empty()) {
    size_t count = m_records.front().joinedToNext && m_records.size() > 1 ? 2 : 1;
    DWORD bytes = 0;
    for (size_t i = 0; i < count; ++i) bytes += RecordBytes(m_records[i].name);
    if (offset + bytes > m_read->length) break;
    for (size_t i = 0; i < count; ++i) {
      ChangeRecord record = std::move(m_records.front());
      m_records.pop_front();
      DWORD size = RecordBytes(record.name);
      auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(m_read->buffer + offset);
      info->NextEntryOffset = size;
      info->Action = record.action;
      info->FileNameLength = static_cast<DWORD>(record.name.size() * sizeof(WCHAR));
      std::memcpy(m_read->buffer + offset + kHeaderBytes, record.name.data(), info->FileNameLength);
      m_recordBytes -= size;
      offset += size;
      last = info;
    }
  }
  if (!last) {  // not even the first change fits this read: it is lost like an overflow
    Overflow();
    m_overflowed = false;
    EndReadLocked(STATUS_NOTIFY_ENUM_DIR, ERROR_SUCCESS, 0);
    return;
  }
  last->NextEntryOffset = 0;
  EndReadLocked(STATUS_SUCCESS, ERROR_SUCCESS, offset);
}

void FolderWatch::EndReadLocked(ULONG_PTR status, DWORD error, DWORD bytes) {
  PendingRead read = *m_read;
  m_read.reset();
  CompleteRequest(read.overlapped, status, error, bytes);
}

}  // namespace

std::shared_ptr<OverlappedIoObject> MakeFolderWatch(int fd, const std::string& nativePath) {
  // An open descriptor would keep a removed folder alive, and inotify tells of
  // its removal only once nothing holds it: the watch goes by the name.
  close(fd);
  return std::make_shared<FolderWatch>(nativePath);
}

}  // namespace win32

BOOL ReadDirectoryChangesW(HANDLE directory, LPVOID buffer, DWORD bufferLength, BOOL watchSubtree,
                           DWORD notifyFilter, LPDWORD bytesReturned, LPOVERLAPPED overlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE completionRoutine) {
  if (bytesReturned) *bytesReturned = 0;
  if (completionRoutine) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto watch = win32::LookupHandleAs<win32::FolderWatch>(directory);
  if (!watch) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (DWORD error = watch->Read(buffer, bufferLength, watchSubtree != FALSE, notifyFilter, overlapped)) {
    SetLastError(error);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
