// The indexed coalescing pass against a straightforward one (every record
// compared with every later record) on random change sequences over a small
// set of paths on disk, so that merges, repeats, folders, removed parents and
// files that wait all meet: both must deliver the same changes and keep the
// same ones pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LockHolderProcess.h"
#include "TempDir.h"
#include "client/sync/watcher/FileSystemEventArgs.h"
#include "client/sync/watcher/WatcherCoalescer.h"
#include "client/sync/watcher/WatcherPendingIndex.h"
#include "common/FileHelpers.h"
#include "common/PathText.h"
#include "win32/CodePage.h"
#include "win32/NativePath.h"
#include "win32/Windows.h"

namespace fs = std::filesystem;

namespace {

// The pass written as plainly as it reads: for every record, a walk over all later ones.
class ReferenceCoalescer {
 public:
  void Add(const WatcherEvent& e) { m_pending.push_back(e); }
  size_t PendingCount() const { return m_pending.size(); }

  std::vector<WatcherEvent> RunPass() {
    using C = CWatcherCoalescer;
    std::vector<WatcherEvent> ready;
    auto i = m_pending.begin();
    std::set<CString> newFolders;  // with the separator at the end
    while (i != m_pending.end()) {
      // Whether the walk below reached the end: no partner, and the item stayed at its path.
      bool unpaired = false;
      // A removal of the same name came between: an arrival of that name is that item's.
      bool otherLeft = false;
      for (auto j = std::next(i);;) {
        if (j == m_pending.end()) {
          unpaired = true;
          break;
        }
        if (i->type == WATCHER_EVENT_REMOVED && j->type == WATCHER_EVENT_REMOVED && SameName(*i, *j)) otherLeft = true;
        if (otherLeft && j->type == WATCHER_EVENT_ADDED) {
          ++j;
          continue;
        }
        // An added or changed item that is renamed away merges with nothing after that.
        const bool content = i->type == WATCHER_EVENT_ADDED || i->type == WATCHER_EVENT_MODIFIED;
        if (content && (j->type == WATCHER_EVENT_RENAMED || j->type == WATCHER_EVENT_MOVED) && j->otherPath == i->path)
          break;
        // A folder made where something was removed leaves the removal as it is.
        if (i->type == WATCHER_EVENT_REMOVED && j->type == WATCHER_EVENT_ADDED && j->path == i->path &&
            Common::IsDirectory(j->path))
          break;
        // An addition's removal that leaves for another place is the move's.
        if (i->type == WATCHER_EVENT_ADDED && j->type == WATCHER_EVENT_REMOVED && j->path == i->path &&
            DepartsForMove(j))
          break;
        // A move into a folder a rename between them named goes where its arrival is.
        WatcherEvent moved = *i;
        if (i->type == WATCHER_EVENT_REMOVED && j->type == WATCHER_EVENT_ADDED && j->path != i->path &&
            C::MergePair(moved, *j) && FolderAboveRenamedBetween(i, j, j->path, true) &&
            !FolderAboveRenamedBetween(i, j, i->path, false)) {
          *j = moved;
          i->type = WATCHER_EVENT_VOID;
          break;
        }
        if (C::MergePair(*i, *j)) {
          m_pending.erase(j);
          break;
        }
        auto k = std::next(j);
        if (k != m_pending.end() && C::MergeTriple(*i, *j, *k)) {
          if (k->type == WATCHER_EVENT_VOID) m_pending.erase(k);
          if (j->type == WATCHER_EVENT_VOID) m_pending.erase(j);
          break;
        }
        bool repeat = (i->type == WATCHER_EVENT_ADDED && j->type == WATCHER_EVENT_MODIFIED) ||
                      (i->type == WATCHER_EVENT_MODIFIED && j->type == WATCHER_EVENT_MODIFIED) ||
                      (i->type == WATCHER_EVENT_ADDED && j->type == WATCHER_EVENT_ADDED);
        if (repeat && i->path == j->path) {
          j = m_pending.erase(j);
          continue;
        }
        bool contentChange = i->type == WATCHER_EVENT_ADDED || i->type == WATCHER_EVENT_MODIFIED;
        bool leaves = j->type == WATCHER_EVENT_RENAMED || j->type == WATCHER_EVENT_MOVED;
        if (contentChange && leaves && j->otherPath == i->path) break;
        ++j;
      }
      if (unpaired && i->type == WATCHER_EVENT_ADDED && newFolders.count(C::ParentFolder(i->path)))
        MergeWithLaterDeparture(i);
      if (i->type == WATCHER_EVENT_VOID) {
        i = m_pending.erase(i);
        continue;
      }
      if (i->type == WATCHER_EVENT_REMOVED && ParentRemovalPending(i)) {
        i = m_pending.erase(i);
        continue;
      }
      if (i->type == WATCHER_EVENT_ADDED && !i->path.IsEmpty() && Common::IsDirectory(i->path)) {
        auto next = std::next(i);
        CString folder = i->path;
        folder += Common::kPathSeparator;
        newFolders.insert(folder);
        if (next == m_pending.end() || C::ParentFolder(next->path) != folder) {
          ready.push_back(*i);
          // What a later addition in the pass reports is left to it.
          const auto self = i;
          C::ExpandFolder(i->path, ready, [&](const CString& path) {
            return std::any_of(m_pending.begin(), m_pending.end(), [&](const WatcherEvent& e) {
              return &e != &*self && e.type == WATCHER_EVENT_ADDED && e.path == path;
            });
          });
          i = m_pending.erase(i);
          continue;
        }
      }
      if (i->path.IsEmpty()) {
        i = m_pending.erase(i);
        continue;
      }
      bool contentChange = i->type == WATCHER_EVENT_ADDED || i->type == WATCHER_EVENT_MODIFIED;
      bool gone = GetFileAttributesW(i->path.GetString()) == INVALID_FILE_ATTRIBUTES;
      if (!contentChange || gone || Common::IsDirectory(i->path) || C::CanOpenForReading(i->path)) {
        ready.push_back(*i);
        i = m_pending.erase(i);
      } else if (C::IsDroppedWhenUnreadable(i->path)) {
        i = m_pending.erase(i);
      } else {
        ++i;
      }
    }
    return ready;
  }

 private:
  // A file in a folder added in this pass, and the first later removal of its
  // name elsewhere, when no later addition has that name: one move.
  void MergeWithLaterDeparture(std::list<WatcherEvent>::iterator added) {
    const CString name = Common::GetFileNameFromPath(added->path);
    auto removal = m_pending.end();
    for (auto j = std::next(added); j != m_pending.end(); ++j) {
      if (Common::GetFileNameFromPath(j->path) != name) continue;
      if (j->type == WATCHER_EVENT_ADDED) return;
      if (j->type == WATCHER_EVENT_REMOVED && removal == m_pending.end()) removal = j;
    }
    const DWORD attributes = GetFileAttributesW(added->path.GetString());
    if (removal == m_pending.end() || attributes == INVALID_FILE_ATTRIBUTES || Common::IsDirectory(added->path))
      return;
    added->type = WATCHER_EVENT_MOVED;
    added->otherPath = removal->path;
    m_pending.erase(removal);
  }

  // Whether a rename or move between the two records took (or left) the path
  // of a folder above the path.
  bool FolderAboveRenamedBetween(std::list<WatcherEvent>::iterator from, std::list<WatcherEvent>::iterator to,
                                 const CString& path, bool took) {
    const std::wstring_view below = path.str();
    for (auto k = std::next(from); k != to; ++k) {
      if (k->type != WATCHER_EVENT_RENAMED && k->type != WATCHER_EVENT_MOVED) continue;
      const std::wstring_view folder = (took ? k->path : k->otherPath).str();
      if (!folder.empty() && below.size() > folder.size() && below.substr(0, folder.size()) == folder &&
          below[folder.size()] == Common::kPathSeparator)
        return true;
    }
    return false;
  }

  // Whether the first later record of the removal's name, of an addition or
  // a removal, is an addition at another place.
  bool DepartsForMove(std::list<WatcherEvent>::iterator removal) {
    for (auto k = std::next(removal); k != m_pending.end(); ++k) {
      if (!SameName(*k, *removal)) continue;
      if (k->type == WATCHER_EVENT_ADDED) return k->path != removal->path;
      if (k->type == WATCHER_EVENT_REMOVED) return false;
    }
    return false;
  }

  bool ParentRemovalPending(std::list<WatcherEvent>::iterator self) {
    CString parent = CWatcherCoalescer::ParentFolder(self->path);
    if (parent.IsEmpty()) return false;
    for (auto p = m_pending.begin(); p != m_pending.end(); ++p) {
      if (p == self || p->type != WATCHER_EVENT_REMOVED) continue;
      CString folder = p->path;
      folder += Common::kPathSeparator;
      if (folder != parent) continue;
      // Unless a folder of its name arrives elsewhere: it may have moved there.
      for (const WatcherEvent& e : m_pending)
        if (&e != &*self && e.type == WATCHER_EVENT_ADDED && SameName(e, *p)) return false;
      return true;
    }
    return false;
  }
  static bool SameName(const WatcherEvent& a, const WatcherEvent& b) {
    return Common::GetFileNameFromPath(a.path) == Common::GetFileNameFromPath(b.path);
  }

  std::list<WatcherEvent> m_pending;
};

std::string Show(const std::vector<WatcherEvent>& events) {
  std::string out;
  for (const WatcherEvent& e : events) {
    out += std::to_string(e.type) + " " + WideToUtf8(e.path.GetString());
    if (!e.otherPath.IsEmpty()) out += " <- " + WideToUtf8(e.otherPath.GetString());
    out += "\n";
  }
  return out;
}

TEST(WatcherCoalescerIndexTest, IndexedPassDeliversWhatAPlainPassDelivers) {
  dorvtest::TempDir dir{"dorv-coalesce-index"};
  const std::vector<std::string> folders = {"", "a/", "b/", "a/c/"};
  const std::vector<std::string> names = {"x.txt", "y.txt", "c", "doc", "x.tmp", "held.doc", "held"};
  std::vector<std::string> paths;
  for (const std::string& f : folders)
    for (const std::string& n : names) paths.push_back(f + n);
  paths.push_back("a");
  paths.push_back("b");

  // Files that stay locked, so that changes of them wait (or a temporary one is dropped).
  fs::create_directories(dir.path() / "a/c");
  fs::create_directories(dir.path() / "b");
  std::vector<std::unique_ptr<wintest::LockHolderProcess>> holders;
  for (const char* held : {"held.doc", "a/held", "b/x.tmp"}) {
    std::ofstream(dir.path() / held) << "x";
    holders.push_back(std::make_unique<wintest::LockHolderProcess>((dir.path() / held).string(), "ofd-exclusive"));
  }

  auto full = [&](const std::string& relative) { return CString(WidePath((dir.path() / relative).c_str()).c_str()); };
  std::mt19937 random(20261210);
  for (int round = 0; round < 600; ++round) {
    // A fresh disk state: some plain files present, some absent.
    for (const std::string& p : paths) {
      bool held = p == "held.doc" || p == "a/held" || p == "b/x.tmp";
      if (held || p == "a" || p == "b" || p == "a/c") continue;
      fs::path file = dir.path() / p;
      std::error_code ignored;
      if (random() % 2) std::ofstream(file) << "x";
      else fs::remove_all(file, ignored);
    }
    CWatcherCoalescer indexed;
    ReferenceCoalescer reference;
    int count = 1 + static_cast<int>(random() % (round % 10 == 0 ? 200 : 24));
    for (int n = 0; n < count; ++n) {
      int type = 1 + static_cast<int>(random() % 5);
      WatcherEvent e{full(paths[random() % paths.size()]), CString(), type};
      if (type == WATCHER_EVENT_RENAMED || type == WATCHER_EVENT_MOVED) e.otherPath = full(paths[random() % paths.size()]);
      indexed.Add(e);
      reference.Add(e);
    }
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE("round " + std::to_string(round) + " pass " + std::to_string(pass));
      ASSERT_EQ(Show(indexed.RunPass()), Show(reference.RunPass()));
      ASSERT_EQ(indexed.PendingCount(), reference.PendingCount());
      if (pass == 0) {
        // More changes arrive behind those still waiting.
        WatcherEvent e{full(paths[random() % paths.size()]), CString(), 1 + static_cast<int>(random() % 3)};
        indexed.Add(e);
        reference.Add(e);
      }
    }
  }
}

// A burst big enough for the disk to be looked at on several threads before the
// walk: the same merges and the same files left waiting as the plain pass.
TEST(WatcherCoalescerIndexTest, ABurstLookedAtOnSeveralThreadsDeliversWhatAPlainPassDelivers) {
  dorvtest::TempDir dir{"dorv-coalesce-burst"};
  fs::create_directories(dir.path() / "in");
  std::mt19937 random(20261211);
  std::vector<CString> files;
  for (int n = 0; n < 6000; ++n) {
    fs::path file = dir.path() / "in" / ("f" + std::to_string(n) + (n % 7 ? ".txt" : ".tmp"));
    if (n % 5) std::ofstream(file) << "x";  // every fifth is gone again
    files.emplace_back(WidePath(file.c_str()).c_str());
  }
  std::ofstream(dir.path() / "in" / "held.txt") << "x";
  wintest::LockHolderProcess holder((dir.path() / "in" / "held.txt").string(), "ofd-exclusive");
  files.emplace_back(WidePath((dir.path() / "in" / "held.txt").c_str()).c_str());

  CWatcherCoalescer indexed;
  ReferenceCoalescer reference;
  for (const CString& file : files) {
    int type = random() % 10 == 0 ? WATCHER_EVENT_REMOVED : WATCHER_EVENT_ADDED;
    for (int again = 0; again < 2; ++again) {
      WatcherEvent e{file, CString(), type};
      indexed.Add(e);
      reference.Add(e);
      type = WATCHER_EVENT_MODIFIED;
    }
  }
  ASSERT_EQ(Show(indexed.RunPass()), Show(reference.RunPass()));
  ASSERT_EQ(indexed.PendingCount(), reference.PendingCount());
  EXPECT_GT(indexed.PendingCount(), 0u) << "the held file waits";
}

// Paths in unusual forms meet the index's own reading of names and folders:
// foreign, doubled and trailing separators, names that differ only in case, a
// path beside its prefix, no folder at all. None is on disk, so every change
// that survives is delivered; the merges must be those of the plain pass.
TEST(WatcherCoalescerIndexTest, PathsInUnusualFormsMergeAsInAPlainPass) {
  const std::vector<std::wstring> paths = {
      L"/dorv-absent/a/x.txt", L"/dorv-absent/a/X.txt",  L"/dorv-absent/a/x.txt/", L"/dorv-absent/a\\x.txt",
      L"/dorv-absent//a/x.txt", L"/dorv-absent/b/x.txt", L"/dorv-absent/a/x.txt2", L"/dorv-absent/a/x.tx",
      L"/dorv-absent/a",       L"/dorv-absent/A",       L"/dorv-absent/a/",      L"/dorv-absent\\a",
      L"dorv-absent-x.txt",    L"c:dorv-absent-x.txt",  L"/x.txt",               L""};
  for (const std::wstring& p : paths) {
    CString path(p.c_str()), spare;
    EXPECT_EQ(std::wstring(FileNameView(path, spare)), Common::GetFileNameFromPath(path).str()) << WideToUtf8(p);
    EXPECT_EQ(std::wstring(FileDirView(path, spare)), Common::GetFileDirFromPath(path).str()) << WideToUtf8(p);
  }

  std::mt19937 random(20261212);
  auto any = [&] { return CString(paths[random() % paths.size()].c_str()); };
  for (int round = 0; round < 4000; ++round) {
    CWatcherCoalescer indexed;
    ReferenceCoalescer reference;
    int count = 2 + static_cast<int>(random() % 7);
    for (int n = 0; n < count; ++n) {
      int type = 1 + static_cast<int>(random() % 5);
      WatcherEvent e{any(), CString(), type};
      if (type == WATCHER_EVENT_RENAMED || type == WATCHER_EVENT_MOVED) e.otherPath = any();
      indexed.Add(e);
      reference.Add(e);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(Show(indexed.RunPass()), Show(reference.RunPass()));
    ASSERT_EQ(indexed.PendingCount(), reference.PendingCount());
  }
}

}  // namespace
