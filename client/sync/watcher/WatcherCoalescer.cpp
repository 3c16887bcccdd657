#include "client/sync/watcher/WatcherCoalescer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "client/sync/watcher/FileSystemEventArgs.h"
#include "client/sync/watcher/WatcherPendingIndex.h"
#include "common/FileHelpers.h"
#include "common/PathText.h"
#include "win32/FileLocks.h"
#include "win32/NativePath.h"
#include "win32/Windows.h"

namespace {

bool SamePath(const CString& a, const CString& b) { return a == b; }

bool SameName(const CString& a, const CString& b) {
  CString spareA, spareB;
  return FileNameView(a, spareA) == FileNameView(b, spareB);
}

}  // namespace

void CWatcherCoalescer::PutBack(std::vector<WatcherEvent> earlier) {
  earlier.insert(earlier.end(), std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
  m_pending = std::move(earlier);
}

CString CWatcherCoalescer::ParentFolder(const CString& path) { return Common::GetFileDirFromPath(path); }

namespace {

template <class Changes>
bool AnyChangeIn(const Changes& changes, const CString& path, PendingScope scope) {
  const std::wstring_view wanted = path.str();
  // 0: elsewhere, 1: the path itself, 2: a folder above it.
  auto place = [wanted](const CString& named) {
    const std::wstring_view item = named.str();
    if (item.empty() || wanted.size() < item.size() || wanted.substr(0, item.size()) != item) return 0;
    if (wanted.size() == item.size()) return 1;
    return wanted[item.size()] == Common::kPathSeparator ? 2 : 0;
  };
  if (scope == PendingScope::kNamed)
    return std::any_of(changes.begin(), changes.end(),
                       [&](const WatcherEvent& e) { return place(e.path) == 1 || place(e.otherPath) == 1; });
  if (scope == PendingScope::kDepartures)
    return std::any_of(changes.begin(), changes.end(), [&](const WatcherEvent& e) {
      return (e.type == WATCHER_EVENT_REMOVED && place(e.path) != 0) ||
             ((e.type == WATCHER_EVENT_RENAMED || e.type == WATCHER_EVENT_MOVED) && place(e.otherPath) != 0);
    });
  // A folder above that was only added (the engine's own new folder, most
  // often) has taken nothing away from below it.
  return std::any_of(changes.begin(), changes.end(), [&](const WatcherEvent& e) {
    const int at = place(e.path);
    return at == 1 || (at == 2 && e.type != WATCHER_EVENT_ADDED) || place(e.otherPath) != 0;
  });
}

}  // namespace

bool CWatcherCoalescer::AnyChangeOf(const std::vector<WatcherEvent>& changes, const CString& path,
                                    PendingScope scope) {
  return AnyChangeIn(changes, path, scope);
}

bool CWatcherCoalescer::AnyChangeOf(const std::deque<WatcherEvent>& changes, const CString& path, PendingScope scope) {
  return AnyChangeIn(changes, path, scope);
}

bool CWatcherCoalescer::MergePair(WatcherEvent& a, const WatcherEvent& b) {
  if (a.type == WATCHER_EVENT_REMOVED && b.type == WATCHER_EVENT_ADDED) {
    if (SamePath(a.path, b.path)) {
      a.type = WATCHER_EVENT_MODIFIED;
      return true;
    }
    if (SameName(a.path, b.path)) {
      a.type = WATCHER_EVENT_MOVED;
      a.otherPath = a.path;
      a.path = b.path;
      return true;
    }
    return false;
  }
  if (a.type == WATCHER_EVENT_ADDED && b.type == WATCHER_EVENT_REMOVED && SamePath(a.path, b.path)) {
    // Made and removed again: the removal still goes on. The item may be one
    // the program itself made a moment before (a folder the service sent),
    // which the engine knows; the filter drops the removal of a path it
    // doesn't know.
    a.type = WATCHER_EVENT_REMOVED;
    return true;
  }
  if (a.type == WATCHER_EVENT_MODIFIED && b.type == WATCHER_EVENT_REMOVED && SamePath(a.path, b.path)) {
    a.type = WATCHER_EVENT_REMOVED;
    return true;
  }
  return false;
}

// Each row holds only when the paths tie the three changes together; three
// unrelated changes of these types are left to the pair rules, so that no
// removal is lost and no unrelated rename becomes a change of another file.
bool CWatcherCoalescer::MergeTriple(WatcherEvent& a, WatcherEvent& b, WatcherEvent& c) {
  if (a.type == WATCHER_EVENT_REMOVED && b.type == WATCHER_EVENT_REMOVED && c.type == WATCHER_EVENT_ADDED) {
    // A file moved over another: the target removed, the source removed, the
    // target added again.
    if (!SamePath(a.path, c.path)) return false;
    if (!SameName(b.path, c.path)) return false;
    a.type = WATCHER_EVENT_MOVED;
    a.otherPath = b.path;
    a.path = c.path;
    b.type = c.type = WATCHER_EVENT_VOID;
    return true;
  }
  if (a.type == WATCHER_EVENT_RENAMED && b.type == WATCHER_EVENT_RENAMED && c.type == WATCHER_EVENT_REMOVED) {
    // Safe save: the document renamed to a backup, the new copy renamed to the
    // document's name, the backup removed.
    if (!SamePath(b.path, a.otherPath) || !SamePath(c.path, a.path)) return false;
    a.type = WATCHER_EVENT_MODIFIED;
    a.path = a.otherPath;
    a.otherPath.Empty();
    // The same three changes come from another file renamed onto the name of
    // one the program had just renamed away, and the user's removal of that
    // one: both names are gone, and the engine may know either (the renamed
    // file synced, the program's copy sent up). Their removals stay; of an
    // editor's copy and backup, which nothing knows, they are dropped later.
    b.type = WATCHER_EVENT_REMOVED;
    b.path = b.otherPath;
    b.otherPath.Empty();
    return true;
  }
  if (a.type == WATCHER_EVENT_ADDED && b.type == WATCHER_EVENT_REMOVED && c.type == WATCHER_EVENT_RENAMED) {
    // Safe save: a new file written, the document removed, the new file
    // renamed to the document's name.
    if (!SamePath(a.path, c.otherPath) || !SamePath(b.path, c.path)) return false;
    a.type = WATCHER_EVENT_MODIFIED;
    a.path = c.path;
    a.otherPath.Empty();
    b.type = c.type = WATCHER_EVENT_VOID;
    return true;
  }
  return false;
}

bool CWatcherCoalescer::IsDroppedWhenUnreadable(const CString& path) {
  int dot = path.ReverseFind(L'.');
  int sep = path.ReverseFind(Common::kPathSeparator);
  if (dot < 0 || dot < sep) return false;
  CString extension = path.Mid(dot + 1);
  return extension.CompareNoCase(L"tmp") == 0;
}

bool CWatcherCoalescer::CanOpenForReading(const CString& path) {
  HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

void CWatcherCoalescer::ExpandFolder(const CString& folder, std::vector<WatcherEvent>& ready,
                                     const std::function<bool(const CString&)>& reported) {
  CString pattern = folder;
  pattern += Common::kPathSeparator;
  pattern += L"*";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    CString name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    CString path = folder;
    path += Common::kPathSeparator;
    path += name;
    if (reported && reported(path)) continue;
    ready.push_back(WatcherEvent{path, CString(), WATCHER_EVENT_ADDED});
    // A link is reported as itself and never followed (it may even lead back up).
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      ExpandFolder(path, ready, reported);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

namespace {

// What the pass learns from the disk about one path: its attributes
// (INVALID_FILE_ATTRIBUTES when it is gone; of the others, the pass reads only
// the folder and link bits) and, for a file, whether it can be opened for reading.
struct DiskLook {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  bool readable = false;
};

DiskLook LookThroughPlatform(const CString& path) {
  DiskLook look;
  look.attributes = GetFileAttributesW(path.GetString());
  if (look.attributes != INVALID_FILE_ATTRIBUTES && !(look.attributes & FILE_ATTRIBUTE_DIRECTORY))
    look.readable = CWatcherCoalescer::CanOpenForReading(path);
  return look;
}

// Another program that holds a file open without sharing it holds an exclusive
// lock on it (win32/FileLocks.h); such a file can't be opened for reading, as
// CanOpenForReading finds through the platform. Opened here without following a link.
bool CanReadRegularFile(const std::string& native) {
  int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = win32::LockOnDescriptor(fd) == win32::FileLock::Exclusive;
  close(fd);
  return !held;
}

// A burst of changes makes this look once per file, so a folder or a regular
// file is looked at with the system's calls directly: one status, and for a
// file one open with its lock queries. Links and anything else go through the
// platform's calls.
DiskLook LookAt(const CString& path) {
  std::string native = NativePath(path.GetString());
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return DiskLook{};
  if (S_ISDIR(st.st_mode)) return DiskLook{FILE_ATTRIBUTE_DIRECTORY, false};
  if (!S_ISREG(st.st_mode)) return LookThroughPlatform(path);
  return DiskLook{FILE_ATTRIBUTE_NORMAL, CanReadRegularFile(native)};
}

// One look at the disk per path and pass. A burst of many changes has the
// looks taken before the walk, on several threads: they are system calls that
// wait for the file system, not for each other.
class DiskLooks {
 public:
  // Records that a removal may merge away (one of the same path, or for an
  // addition one of the same name: a move) are left to the walk, which looks
  // only if they survive.
  void Prefetch(const CWatcherPendingIndex& list) {
    using Index = CWatcherPendingIndex;
    m_looks.resize(list.TextCount());
    std::vector<std::pair<const CString*, DiskLook*>> wanted;
    for (size_t i = list.First(); i != Index::kNone; i = list.Next(i)) {
      const WatcherEvent& e = list.At(i);
      if ((e.type != WATCHER_EVENT_ADDED && e.type != WATCHER_EVENT_MODIFIED) || e.path.IsEmpty()) continue;
      Index::Term path = Index::One(list.PathOf(i));
      if (list.Has(Index::kRemovedByPath, path, i) ||
          (e.type == WATCHER_EVENT_ADDED && list.Has(Index::kRemovedByName, Index::One(list.NameOf(i)), i)))
        continue;
      std::optional<DiskLook>& look = m_looks[list.PathOf(i)];
      if (look) continue;
      look.emplace();
      wanted.emplace_back(&e.path, &*look);
    }
    // The table is not changed while the threads fill in the looks.
    const size_t threads = std::min<size_t>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
                                             wanted.size() / kPathsPerThread});
    auto fill = [&wanted](size_t from, size_t to) {
      for (size_t n = from; n < to; ++n) *wanted[n].second = LookAt(*wanted[n].first);
    };
    if (threads <= 1) {
      fill(0, wanted.size());
      return;
    }
    std::vector<std::thread> helpers;
    const size_t share = (wanted.size() + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t)
      helpers.emplace_back(fill, std::min(wanted.size(), t * share), std::min(wanted.size(), (t + 1) * share));
    fill(0, std::min(wanted.size(), share));
    for (std::thread& helper : helpers) helper.join();
  }

  // The look at the path of a record of the list.
  const DiskLook& Get(const CWatcherPendingIndex& list, size_t i) {
    CWatcherPendingIndex::TextId path = list.PathOf(i);
    if (path >= m_looks.size()) m_looks.resize(path + 1);
    std::optional<DiskLook>& look = m_looks[path];
    if (!look) look = LookAt(list.At(i).path);
    return *look;
  }

 private:
  static constexpr size_t kMaxThreads = 8;
  static constexpr size_t kPathsPerThread = 1000;
  // By the path's number in the pass's index.
  std::vector<std::optional<DiskLook>> m_looks;
};

using Index = CWatcherPendingIndex;

size_t Earlier(size_t a, size_t b) { return a < b ? a : b; }

bool IsFolder(const DiskLook& look) {
  return look.attributes != INVALID_FILE_ATTRIBUTES && (look.attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folders the pass has delivered as added, by their text's number.
using NewFolders = std::unordered_set<Index::TextId>;

// A folder made a moment ago is listed when the watch reaches it, and files
// moved into it before then are reported by that listing, ahead of their
// removals at the places they left (the removals were waiting behind the
// folder's creation). The file's addition in a new folder and a later removal
// of a file of the same name elsewhere are then one move, delivered where the
// addition stood, after its folder. Only a pairing nothing else claims is
// made: no later addition of the name in the pass (which would be the
// removal's own partner, or make the pairing a guess).
void MergeWithLaterDeparture(Index& list, DiskLooks& disk, size_t i, const NewFolders& newFolders) {
  const WatcherEvent& a = list.At(i);
  CString spare;
  std::wstring_view parent = FileDirView(a.path, spare);
  if (parent.empty() || parent.back() != Common::kPathSeparator) return;
  const Index::TextId folder = list.Find(parent.substr(0, parent.size() - 1));
  if (folder == Index::kUnknownText || !newFolders.count(folder)) return;
  const Index::Term name = Index::One(list.NameOf(i));
  const size_t removal = list.FirstAfter(Index::kRemovedByName, name, i);
  if (removal == Index::kNone || list.PathOf(removal) == list.PathOf(i) ||
      list.FirstAfter(Index::kAddedByName, name, i) != Index::kNone)
    return;
  const DiskLook& look = disk.Get(list, i);
  if (look.attributes == INVALID_FILE_ATTRIBUTES || IsFolder(look)) return;
  WatcherEvent moved = a;
  moved.type = WATCHER_EVENT_MOVED;
  moved.otherPath = list.At(removal).path;
  list.Replace(i, moved);
  list.Erase(removal);
}

// Whether the removal at i is the first half of a move: an item of its name
// arrives at another place later in the pass, with no other removal of the
// name in between (the rule by which the removal itself pairs).
bool DepartsForMove(const Index& list, size_t i) {
  const Index::Term name = Index::One(list.NameOf(i));
  const size_t arrival = list.FirstAfter(Index::kAddedByName, name, i);
  return arrival != Index::kNone && list.PathOf(arrival) != list.PathOf(i) &&
         !(list.FirstAfter(Index::kRemovedByName, name, i) < arrival);
}

// Whether a rename or move strictly between the records from and to left
// (key kLeftPath) or took (kTookPath) the path of a folder above the path.
bool FolderAboveRenamedBetween(const Index& list, Index::Key key, const CString& path, size_t from, size_t to) {
  const std::wstring_view text = path.str();
  for (size_t cut = text.find(Common::kPathSeparator, 1); cut != std::wstring_view::npos;
       cut = text.find(Common::kPathSeparator, cut + 1)) {
    const Index::TextId folder = list.Find(text.substr(0, cut));
    if (folder != Index::kUnknownText && list.FirstAfter(key, Index::One(folder), from) < to) return true;
  }
  return false;
}

// A removal paired with an arrival whose place a folder's rename between
// them named (a folder made in a folder renamed a moment before, after the
// program removed a folder of its name elsewhere) is delivered where the
// arrival stood. At the removal's place it would name a path that does not
// exist until that rename: the engine, which knows the folder by its old
// name still, would take the folders above the arrival for new ones and send
// them up, and the rename would then meet them and take another name. (A
// rename of a folder above the removal between the two leaves the move where
// it was: its source path is one from before that rename.)
bool DeliveredAtArrival(Index& list, size_t i, size_t j) {
  const WatcherEvent& arrival = list.At(j);
  if (arrival.type != WATCHER_EVENT_ADDED || list.PathOf(j) == list.PathOf(i) ||
      !FolderAboveRenamedBetween(list, Index::kTookPath, arrival.path, i, j) ||
      FolderAboveRenamedBetween(list, Index::kLeftPath, list.At(i).path, i, j))
    return false;
  WatcherEvent moved = list.At(i);
  if (!CWatcherCoalescer::MergePair(moved, arrival)) return false;
  list.Replace(j, moved);
  list.Replace(i, WatcherEvent{CString(), CString(), WATCHER_EVENT_VOID});
  return true;
}

// Step 1 of the pass for the record at i: the first later record that merges
// with it (alone or with the record after it), with the repeated additions
// and changes of i's path before that record erased on the way.
void MergeWithPartner(Index& list, DiskLooks& disk, size_t i, const NewFolders& newFolders) {
  const WatcherEvent& a = list.At(i);
  Index::Term path = Index::One(list.PathOf(i));
  size_t j = Index::kNone;
  // Renamed or moved away, the item is no longer at the path: what is added
  // or changed there later is another file, and a removal there is not its own.
  auto untilItLeaves = [&](size_t partner) { return Earlier(list.FirstAfter(Index::kLeftPath, path, i), partner); };
  switch (a.type) {
    case WATCHER_EVENT_ADDED: {
      j = Earlier(list.FirstAfter(Index::kRemovedByPath, path, i),
                  list.FirstAfter(Index::kRemovedThenRenamedOntoIt, path, i));
      const size_t end = untilItLeaves(j);
      list.EraseBetween(Index::kAddedByPath, path, i, end);
      list.EraseBetween(Index::kModifiedByPath, path, i, end);
      if (end != j) return;
      if (j == Index::kNone) {
        MergeWithLaterDeparture(list, disk, i, newFolders);
        return;
      }
      // Made and then moved away before either was delivered (a folder the
      // program made, moved by the user at once): the removal is the move's,
      // which carries what the item holds by then. Taken as this addition's
      // partner, the move would fall apart into a removal and a bare arrival.
      if (list.At(j).type == WATCHER_EVENT_REMOVED && list.PathOf(j) == list.PathOf(i) && DepartsForMove(list, j))
        return;
      break;
    }
    case WATCHER_EVENT_REMOVED: {
      const Index::Term name = Index::One(list.NameOf(i));
      size_t arrival = list.FirstAfter(Index::kAddedByName, name, i);
      // A move is reported as its removal followed at once by its arrival: an
      // item of this name removed in between is the one that arrived (a
      // folder moved after a file of its name inside it was deleted, say),
      // and this removal stays one.
      if (list.FirstAfter(Index::kRemovedByName, name, i) < arrival) arrival = Index::kNone;
      j = Earlier(arrival, list.FirstAfter(Index::kRemovedThenAddedSameName, path, i));
      // A folder made where something was removed is no change of what was
      // there (a folder has no content to change): the removal stays one, of
      // a file or of a folder with all it held, and the folder an addition.
      if (j != Index::kNone && list.At(j).type == WATCHER_EVENT_ADDED && list.PathOf(j) == list.PathOf(i) &&
          IsFolder(disk.Get(list, j)))
        return;
      if (j != Index::kNone && DeliveredAtArrival(list, i, j)) return;
      break;
    }
    case WATCHER_EVENT_MODIFIED: {
      j = list.FirstAfter(Index::kRemovedByPath, path, i);
      const size_t end = untilItLeaves(j);
      list.EraseBetween(Index::kModifiedByPath, path, i, end);
      if (end != j) return;
      break;
    }
    case WATCHER_EVENT_RENAMED:
      j = list.FirstAfter(Index::kRenamedThenRemoved, Index::Two(list.OtherPathOf(i), list.PathOf(i)), i);
      break;
    default:
      break;
  }
  if (j == Index::kNone) return;
  WatcherEvent merged = list.At(i);
  if (CWatcherCoalescer::MergePair(merged, list.At(j))) {
    list.Replace(i, merged);
    list.Erase(j);
    return;
  }
  size_t k = list.Next(j);
  if (k == Index::kNone) return;
  WatcherEvent second = list.At(j), third = list.At(k);
  if (!CWatcherCoalescer::MergeTriple(merged, second, third)) return;
  list.Replace(i, merged);
  for (auto [at, left] : {std::pair{k, &third}, std::pair{j, &second}}) {
    if (left->type == WATCHER_EVENT_VOID)
      list.Erase(at);
    else
      list.Replace(at, *left);
  }
}

// Whether a removal of the folder holding the record's path is pending too.
bool ParentRemovalPending(const Index& list, size_t i) {
  CString spare;
  std::wstring_view parent = FileDirView(list.At(i).path, spare);
  if (parent.empty() || parent.back() != Common::kPathSeparator) return false;
  const std::wstring_view folderPath = parent.substr(0, parent.size() - 1);
  Index::TextId folder = list.Find(folderPath);
  if (folder == Index::kUnknownText || !list.Has(Index::kRemovedByPath, Index::One(folder), i)) return false;
  // A folder of that name arriving elsewhere may be the folder moving there:
  // what was removed inside it before it left is then a removal of its own.
  const size_t cut = folderPath.rfind(Common::kPathSeparator);
  Index::TextId name = list.Find(cut == std::wstring_view::npos ? folderPath : folderPath.substr(cut + 1));
  return name == Index::kUnknownText || !list.Has(Index::kAddedByName, Index::One(name), i);
}

// Whether the record after i is a change inside the folder at i's path.
bool ContentsFollow(const Index& list, size_t i, size_t next) {
  if (next == Index::kNone) return false;
  CString spare;
  std::wstring_view parent = FileDirView(list.At(next).path, spare);
  std::wstring_view folder = list.At(i).path.str();
  return parent.size() == folder.size() + 1 && parent.back() == Common::kPathSeparator &&
         parent.substr(0, folder.size()) == folder;
}

}  // namespace

std::vector<WatcherEvent> CWatcherCoalescer::RunPass() {
  std::vector<WatcherEvent> ready;
  ready.reserve(m_pending.size());
  Index list(std::move(m_pending));
  m_pending.clear();
  DiskLooks disk;
  disk.Prefetch(list);
  NewFolders newFolders;
  size_t i = list.First();
  while (i != Index::kNone) {
    // 1. Pair search.
    MergeWithPartner(list, disk, i, newFolders);
    const WatcherEvent& e = list.At(i);
    size_t next = list.Next(i);
    // 2. Merged away.
    if (e.type == WATCHER_EVENT_VOID) {
      list.Erase(i);
      i = next;
      continue;
    }
    // 3. A removal inside a folder that is removed as well goes with the folder.
    if (e.type == WATCHER_EVENT_REMOVED && ParentRemovalPending(list, i)) {
      list.Erase(i);
      i = next;
      continue;
    }
    // 4. A folder that arrived whole (no change of its contents follows it) is
    //    delivered with everything inside it. One look at the disk serves
    //    this step and the next.
    bool contentChange = e.type == WATCHER_EVENT_ADDED || e.type == WATCHER_EVENT_MODIFIED;
    const DiskLook look = contentChange && !e.path.IsEmpty() ? disk.Get(list, i) : DiskLook{0, false};
    DWORD attributes = look.attributes;
    bool folder = IsFolder(look);
    // A link to a folder is never entered.
    if (e.type == WATCHER_EVENT_ADDED && folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      newFolders.insert(list.PathOf(i));
      if (!ContentsFollow(list, i, next)) {
        CString folderPath = e.path;
        ready.push_back(list.TakeOut(i));
        // An item moved in since the folder was made (its removal elsewhere
        // and its arrival here come later in the pass, and become its move)
        // is reported by that arrival. Listed here as well, it would reach
        // the engine as a new item ahead of its move, and go up as one.
        ExpandFolder(folderPath, ready, [&list](const CString& path) {
          const Index::TextId id = list.Find(path.str());
          return id != Index::kUnknownText && list.Has(Index::kAddedByPath, Index::One(id), Index::kNone);
        });
        i = next;
        continue;
      }
    }
    // 5. Ready unless an added or changed file can't be read yet.
    if (e.path.IsEmpty()) {
      list.Erase(i);
      i = next;
      continue;
    }
    // A file that is gone can't become readable: it is delivered and judged there.
    bool gone = attributes == INVALID_FILE_ATTRIBUTES;
    if (!contentChange || gone || folder || look.readable) {
      ready.push_back(list.TakeOut(i));
    } else if (IsDroppedWhenUnreadable(e.path)) {
      list.Erase(i);
    }
    i = next;
  }
  m_pending = list.TakeRemaining();
  return ready;
}
