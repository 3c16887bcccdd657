// ReadDirectoryChangesW over real folders: records, moves, new and moved-in
// folders, overflow, cancelling. Every wait is on the completion port.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "win32/NativePath.h"
#include "win32/Windows.h"

namespace fs = std::filesystem;
using dorvtest::TempDir;

namespace {

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kWaitMs = 10000;

struct Change {
  DWORD action;
  std::wstring name;
  bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c) {
  return out << "{" << c.action << ", " << WideToUtf8(c.name) << "}";
}

void Touch(const fs::path& file, const std::string& text = "") { std::ofstream(file) << text; }

// Folders f0, f1, ... each holding a.txt and sub/b.txt.
void MakeFolderPerRound(const fs::path& dir, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const fs::path folder = dir / ("f" + std::to_string(round));
    fs::create_directories(folder / "sub");
    Touch(folder / "a.txt", "a");
    Touch(folder / "sub" / "b.txt", "b");
  }
}

// A watched folder bound to its own port, read the way a watcher reads it.
class Watch {
 public:
  explicit Watch(const fs::path& folder, DWORD bufferBytes = 8192, BOOL subtree = TRUE, DWORD filter = kFilter)
      : m_buffer(bufferBytes / sizeof(DWORD) + 1), m_bytes(bufferBytes), m_subtree(subtree), m_filter(filter) {
    m_folder = CreateFileW(WidePath(folder.c_str()).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    EXPECT_NE(m_folder, INVALID_HANDLE_VALUE);
    m_port = CreateIoCompletionPort(m_folder, nullptr, kKey, 0);
    EXPECT_NE(m_port, nullptr);
  }
  ~Watch() {
    if (m_folder != INVALID_HANDLE_VALUE) CloseHandle(m_folder);
    CloseHandle(m_port);
  }

  BOOL Issue() {
    DWORD returned = 0;
    return ReadDirectoryChangesW(m_folder, m_buffer.data(), m_bytes, m_subtree, m_filter, &returned, &m_overlapped,
                                 nullptr);
  }

  // One completion: its result, error and byte count.
  struct Completion {
    BOOL ok;
    DWORD error;
    DWORD bytes;
    std::vector<Change> changes;
  };
  Completion Next() {
    Completion c{};
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    c.ok = GetQueuedCompletionStatus(m_port, &c.bytes, &key, &overlapped, kWaitMs);
    c.error = c.ok ? ERROR_SUCCESS : GetLastError();
    EXPECT_NE(overlapped, nullptr) << "no completion within " << kWaitMs << " ms";
    if (!overlapped) return c;
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(overlapped, &m_overlapped);
    EXPECT_TRUE(HasOverlappedIoCompleted(overlapped));
    EXPECT_EQ(overlapped->InternalHigh, c.bytes);
    const BYTE* at = reinterpret_cast<const BYTE*>(m_buffer.data());
    for (DWORD offset = 0; c.ok && c.bytes;) {
      auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at + offset);
      EXPECT_EQ(info->NextEntryOffset % 4, 0u);
      std::wstring name(info->FileNameLength / sizeof(WCHAR), L'\0');
      std::memcpy(name.data(), at + offset + offsetof(FILE_NOTIFY_INFORMATION, FileName), info->FileNameLength);
      c.changes.push_back({info->Action, name});
      if (!info->NextEntryOffset) break;
      offset += info->NextEntryOffset;
      EXPECT_LT(offset, c.bytes);
    }
    return c;
  }

  // Reads on until a record with `name` came (the read stays issued); returns all
  // records, a write reported twice in a row (as reads fall) counted once.
  std::vector<Change> Until(const std::wstring& name) {
    std::vector<Change> all;
    for (;;) {
      Completion c = Next();
      if (!c.ok || !c.bytes) {
        ADD_FAILURE() << "read ended: ok " << c.ok << " error " << c.error << " bytes " << c.bytes;
        return all;
      }
      all.insert(all.end(), c.changes.begin(), c.changes.end());
      EXPECT_TRUE(Issue());
      for (const Change& change : c.changes) {
        if (change.name == name) {
          all.erase(std::unique(all.begin(), all.end()), all.end());
          return all;
        }
      }
    }
  }

  HANDLE folder() const { return m_folder; }
  bool Pending() const { return !HasOverlappedIoCompleted(&m_overlapped); }
  void ForgetFolder() { m_folder = INVALID_HANDLE_VALUE; }

 private:
  static constexpr ULONG_PTR kKey = 0x5150;
  std::vector<DWORD> m_buffer;
  DWORD m_bytes;
  BOOL m_subtree;
  DWORD m_filter;
  OVERLAPPED m_overlapped{};
  HANDLE m_folder = INVALID_HANDLE_VALUE;
  HANDLE m_port = nullptr;
};

bool Has(const std::vector<Change>& all, DWORD action, const std::wstring& name) {
  for (const Change& c : all) {
    if (c.action == action && c.name == name) return true;
  }
  return false;
}

size_t IndexOf(const std::vector<Change>& all, DWORD action, const std::wstring& name) {
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].action == action && all[i].name == name) return i;
  }
  return all.size();
}

// Whether this process has an inotify watch on the folder's inode.
bool HasWatchOn(const fs::path& folder) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) return false;
  char ino[32];
  snprintf(ino, sizeof ino, " ino:%lx ", static_cast<unsigned long>(st.st_ino));
  for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
    std::ifstream info(fd.path());
    for (std::string line; std::getline(info, line);) {
      if (line.rfind("inotify ", 0) == 0 && line.find(ino) != std::string::npos) return true;
    }
  }
  return false;
}

// Waits until the watch has put an inotify watch on the folder.
void WaitForWatchOn(const fs::path& folder) {
  for (int polls = 0; !HasWatchOn(folder); ++polls) {
    ASSERT_LT(polls, 10000) << "no watch on " << folder;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Waits until the watch has taken in a new folder: its watch exists, and the
// listing that follows it in the same step is done once a call on the handle
// gets in (a cancel with no read pending changes nothing).
void WaitUntilListed(const Watch& watch, const fs::path& folder) {
  ASSERT_NO_FATAL_FAILURE(WaitForWatchOn(folder));
  EXPECT_FALSE(CancelIoEx(watch.folder(), nullptr));
}

}  // namespace

TEST(DirectoryChanges, CreateWriteDeleteOfAFileInAnyFolder) {
  TempDir dir;
  fs::create_directories(dir / "sub");
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  Touch(dir / "sub" / "a.txt", "hello");
  fs::remove(dir / "sub" / "a.txt");
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  std::vector<Change> expected = {{FILE_ACTION_ADDED, L"sub/a.txt"},
                                  {FILE_ACTION_MODIFIED, L"sub/a.txt"},
                                  {FILE_ACTION_REMOVED, L"sub/a.txt"},
                                  {FILE_ACTION_ADDED, L"end"}};
  all.resize(std::min(all.size(), size_t{4}));
  EXPECT_EQ(all, expected);
}

TEST(DirectoryChanges, ARenameInOneFolderIsAnAdjacentPairAMoveBetweenFoldersIsRemoveThenAdd) {
  TempDir dir;
  fs::create_directories(dir / "x");
  fs::create_directories(dir / "y");
  Touch(dir / "x" / "old");
  Touch(dir / "x" / "moving");
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  fs::rename(dir / "x" / "old", dir / "x" / "new");
  fs::rename(dir / "x" / "moving", dir / "y" / "moving");
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  size_t old = IndexOf(all, FILE_ACTION_RENAMED_OLD_NAME, L"x/old");
  ASSERT_LT(old + 1, all.size());
  EXPECT_EQ(all[old + 1], (Change{FILE_ACTION_RENAMED_NEW_NAME, L"x/new"}));
  size_t removed = IndexOf(all, FILE_ACTION_REMOVED, L"x/moving");
  ASSERT_LT(removed + 1, all.size());
  EXPECT_EQ(all[removed + 1], (Change{FILE_ACTION_ADDED, L"y/moving"}));
}

// Renames in two folders at once (a download exchanging its part file with the
// file, while the user renames elsewhere): the kernel queues their halves
// interleaved, and may end a read between them; each still comes as one rename.
TEST(DirectoryChanges, RenamesOfTwoThreadsAtOnceEachComeAsAnAdjacentPair) {
  TempDir dir;
  fs::create_directories(dir / "x");
  fs::create_directories(dir / "y");
  Touch(dir / "x" / "a", "file");
  Touch(dir / "x" / "a.part", "download");
  Touch(dir / "y" / "b0");
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  constexpr int kRounds = 2000;
  std::thread exchanger([&] {
    const std::string a = (dir / "x" / "a").string(), part = (dir / "x" / "a.part").string();
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_EQ(renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, a.c_str(), RENAME_EXCHANGE), 0) << errno;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    fs::rename(dir / "y" / (i % 2 ? "b1" : "b0"), dir / "y" / (i % 2 ? "b0" : "b1"));
  }
  exchanger.join();
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  int pairs[2] = {0, 0};
  for (size_t i = 0; i < all.size(); ++i) {
    const std::wstring folder = all[i].name.substr(0, 2);
    if (folder != L"x/" && folder != L"y/") continue;
    ASSERT_EQ(all[i].action, FILE_ACTION_RENAMED_OLD_NAME) << i << " " << testing::PrintToString(all[i]);
    ASSERT_LT(i + 1, all.size());
    ASSERT_EQ(all[i + 1].action, FILE_ACTION_RENAMED_NEW_NAME) << i << " " << testing::PrintToString(all[i + 1]);
    ASSERT_EQ(all[i + 1].name.substr(0, 2), folder);
    ASSERT_NE(all[i + 1].name, all[i].name);
    ++pairs[folder == L"y/"];
    ++i;
  }
  EXPECT_EQ(pairs[0], 2 * kRounds);  // an exchange is two renames
  EXPECT_EQ(pairs[1], kRounds);
}

// A rename's half whose other half is outside the tree stands alone, in its
// place among the other changes, and holds nothing back for long.
TEST(DirectoryChanges, AFileMovedOutOrInIsARemovalOrAnAdditionInItsPlace) {
  TempDir outside;
  Touch(outside / "in");
  TempDir dir;
  Touch(dir / "out");
  Watch watch(dir.path(), 8192, TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
  ASSERT_TRUE(watch.Issue());
  Touch(dir / "before");
  fs::rename(dir / "out", outside / "out");
  Touch(dir / "between");
  fs::rename(outside / "in", dir / "in");
  fs::rename(dir / "in", outside / "in");
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  std::vector<Change> expected = {{FILE_ACTION_ADDED, L"before"},  {FILE_ACTION_REMOVED, L"out"},
                                  {FILE_ACTION_ADDED, L"between"}, {FILE_ACTION_ADDED, L"in"},
                                  {FILE_ACTION_REMOVED, L"in"},    {FILE_ACTION_ADDED, L"end"}};
  EXPECT_EQ(all, expected);
}

TEST(DirectoryChanges, ANewFolderFilledAtOnceReportsEveryEntryAfterTheFolder) {
  TempDir dir;
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  // Made faster than a watch can be set on each new folder.
  fs::create_directories(dir / "n" / "deep" / "er");
  Touch(dir / "n" / "one");
  Touch(dir / "n" / "deep" / "two");
  Touch(dir / "n" / "deep" / "er" / "three");
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  size_t folder = IndexOf(all, FILE_ACTION_ADDED, L"n");
  ASSERT_LT(folder, all.size());
  for (const wchar_t* name : {L"n/deep", L"n/deep/er", L"n/one", L"n/deep/two", L"n/deep/er/three"}) {
    size_t at = IndexOf(all, FILE_ACTION_ADDED, name);
    EXPECT_LT(at, all.size()) << WideToUtf8(name);
    EXPECT_GT(at, folder) << WideToUtf8(name);
  }
  // The new folders are watched from now on.
  Touch(dir / "n" / "deep" / "er" / "later");
  all = watch.Until(L"n/deep/er/later");
  EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, L"n/deep/er/later"));
}

// Files moved into a folder made a moment before: the listing of the new
// folder may find a file whose move is reported as well. Each file is
// reported added once (else its removal at the old place has no partner and
// the move reads as a new file and a deletion). How the moves fall around the
// listing varies from run to run, so several folders are filled.
TEST(DirectoryChanges, FilesMovedIntoANewFolderAreReportedAddedOnceEach) {
  TempDir dir;
  constexpr int kFiles = 300;
  fs::create_directories(dir / "src");
  for (int round = 0; round < 6; ++round)
    for (int i = 0; i < kFiles; ++i) Touch(dir / "src" / (std::to_string(round) + "-" + std::to_string(i)));
  Watch watch(dir.path(), 1 << 20);
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const std::string folder = "new" + std::to_string(round);
    fs::create_directory(dir / folder);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::to_string(round) + "-" + std::to_string(i);
      fs::rename(dir / "src" / name, dir / folder / name);
    }
    const std::string end = "end" + std::to_string(round);
    Touch(dir / end);
    std::vector<Change> all = watch.Until(WidePath(end.c_str()));
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::to_string(round) + "-" + std::to_string(i);
      const std::wstring added = WidePath((folder + "/" + name).c_str());
      EXPECT_EQ(std::count(all.begin(), all.end(), Change{FILE_ACTION_ADDED, added}), 1) << name;
      EXPECT_TRUE(Has(all, FILE_ACTION_REMOVED, WidePath(("src/" + name).c_str()))) << name;
    }
  }
}

// A file that the listing of a new folder found, then replaced by a rename
// over it (a program puts a file in a folder it just made, then an editor
// saves over it through a temporary file): the listing's report stands, and
// the rename comes after it. Dropping the listing's report would tell that the
// rename put the first file there, and the save would read as the placement.
// The changes wait unread until the rename is handled, as they do whenever
// the reader is slow to ask again.
TEST(DirectoryChanges, AListedFileReplacedByARenameIsReportedThenTheRename) {
  constexpr int kRounds = 10;
  TempDir dir;
  TempDir outside;
  for (int round = 0; round < kRounds; ++round) Touch(dir / ("out" + std::to_string(round)));
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  int listed = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring n = L"n" + std::to_wstring(round) + L"/sub";
    const fs::path folder = dir / ("n" + r) / "sub";
    fs::create_directory(dir / ("start" + r));  // one record; the read is taken and not asked again
    ASSERT_EQ(watch.Next().changes, (std::vector<Change>{{FILE_ACTION_ADDED, L"start" + std::to_wstring(round)}}));
    // A file moved out first holds back what comes after it for a moment
    // (its other half might still come); a folder made in a new folder is
    // listed with it once that is handled, after the file took its name.
    // Under load it may be listed before: then the round tells nothing.
    fs::rename(dir / ("out" + r), outside / ("out" + r));
    fs::create_directories(folder);
    Touch(folder / ".part", "first");
    fs::rename(folder / ".part", folder / "f");
    WaitUntilListed(watch, folder);
    Touch(folder / "~f.tmp", "saved");
    fs::rename(folder / "~f.tmp", folder / "f");
    fs::create_directory(dir / ("end" + r));
    WaitUntilListed(watch, dir / ("end" + r));  // the rename was handled before it
    ASSERT_TRUE(watch.Issue());
    std::vector<Change> all = watch.Until(L"end" + std::to_wstring(round));
    if (Has(all, FILE_ACTION_ADDED, n + L"/.part")) continue;
    ++listed;
    const size_t added = IndexOf(all, FILE_ACTION_ADDED, n + L"/f");
    const size_t renamed = IndexOf(all, FILE_ACTION_RENAMED_OLD_NAME, n + L"/~f.tmp");
    ASSERT_LT(renamed + 1, all.size()) << testing::PrintToString(all);
    EXPECT_EQ(all[renamed + 1], (Change{FILE_ACTION_RENAMED_NEW_NAME, n + L"/f"}));
    EXPECT_LT(added, renamed) << testing::PrintToString(all);
  }
  EXPECT_GT(listed, 0) << "no round listed the new folder after its file came";
}

// A folder made while a file moved out of the tree waits for the other half
// of its move: what is done in the folder meanwhile is seen as it happens (a
// download's hidden copy taking the file's name comes as that rename, not as
// a file that was simply there), and reported after the folder.
TEST(DirectoryChanges, AFolderMadeWhileAMoveOutWaitsIsWatchedAtOnce) {
  constexpr int kRounds = 5;
  TempDir dir;
  TempDir outside;
  for (int round = 0; round < kRounds; ++round) Touch(dir / ("out" + std::to_string(round)));
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  int watchedWhileWaiting = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring w = std::to_wstring(round);
    fs::rename(dir / ("out" + r), outside / ("out" + r));
    fs::create_directory(dir / ("n" + r));
    ASSERT_NO_FATAL_FAILURE(WaitForWatchOn(dir / ("n" + r)));
    // The read still pending means the move-out still waits: the folder was
    // watched before it, not once its turn came. Under load the wait may have
    // run out first; then the round tells nothing.
    if (watch.Pending()) ++watchedWhileWaiting;
    Touch(dir / ("n" + r) / ".part", "first");
    fs::rename(dir / ("n" + r) / ".part", dir / ("n" + r) / "f");
    Touch(dir / ("end" + r));
    std::vector<Change> all = watch.Until(L"end" + w);
    const size_t out = IndexOf(all, FILE_ACTION_REMOVED, L"out" + w);
    const size_t folder = IndexOf(all, FILE_ACTION_ADDED, L"n" + w);
    const size_t renamed = IndexOf(all, FILE_ACTION_RENAMED_OLD_NAME, L"n" + w + L"/.part");
    ASSERT_LT(renamed + 1, all.size()) << testing::PrintToString(all);
    EXPECT_EQ(all[renamed + 1], (Change{FILE_ACTION_RENAMED_NEW_NAME, L"n" + w + L"/f"}));
    EXPECT_LT(out, folder);
    EXPECT_LT(folder, renamed);
    EXPECT_FALSE(Has(all, FILE_ACTION_ADDED, L"n" + w + L"/f")) << testing::PrintToString(all);
  }
  EXPECT_GT(watchedWhileWaiting, 0) << "no new folder was watched while the move-out before it waited";
}

// While a move-out waits for its other half, the folders made behind it are
// looked at again on every read; renames done in such a folder all the while
// (a download swapping its part file in, over and over) each come whole. A
// half lost on the way reads as a file removed, or as a new file.
TEST(DirectoryChanges, RenamesInAFolderMadeWhileAMoveOutWaitsEachComeWhole) {
  constexpr int kRounds = 10;
  constexpr int kMostRenames = 5000;
  TempDir dir;
  TempDir outside;
  for (int round = 0; round < kRounds; ++round) Touch(dir / ("out" + std::to_string(round)));
  Watch watch(dir.path(), 1 << 20);
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring n = L"n" + std::to_wstring(round) + L"/";
    const fs::path folder = dir / ("n" + r);
    fs::rename(dir / ("out" + r), outside / ("out" + r));
    fs::create_directory(folder);
    ASSERT_NO_FATAL_FAILURE(WaitForWatchOn(folder));
    Touch(folder / "a");
    int renames = 0;
    while (renames < kMostRenames && (watch.Pending() || renames < 100)) {
      fs::rename(folder / (renames % 2 ? "b" : "a"), folder / (renames % 2 ? "a" : "b"));
      ++renames;
    }
    Touch(dir / ("end" + r));
    const std::vector<Change> all = watch.Until(L"end" + std::to_wstring(round));
    int pairs = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].name.rfind(n, 0) != 0) continue;
      ASSERT_NE(all[i].action, FILE_ACTION_REMOVED) << i << " " << testing::PrintToString(all[i]);
      if (all[i].action != FILE_ACTION_RENAMED_OLD_NAME) continue;
      ASSERT_LT(i + 1, all.size());
      ASSERT_EQ(all[i + 1].action, FILE_ACTION_RENAMED_NEW_NAME) << i;
      ++pairs;
    }
    EXPECT_EQ(pairs, renames);
  }
}

// A folder made in a folder that is moved before the watch takes in the new
// one (a file swapped for a folder of its name, then its parent moved into a
// folder made a moment ago): the new folder is watched at its new place and
// reported there with what it holds, and a file taken out of it later is
// reported gone. A move-out first holds the changes back, so that the move
// is done before the new folder's creation is handled (and the folder moved
// into, when it is new too, is watched early and listed with the move).
TEST(DirectoryChanges, AFolderMadeJustBeforeItsParentMovedIsWatchedWhereItWent) {
  struct Case {
    const char* movedTo;  // where "x/t" goes
    const char* fileTo;   // where its new folder's file goes then ("" out of the tree)
    bool newTarget;       // "w" made just before the move
  };
  const Case cases[] = {{"w/t", "", false},     {"w/t", "d/f.txt", false}, {"x/t2", "", false},
                        {"x/t2", "d/f.txt", false}, {"w/t", "", true},       {"w/t", "d/f.txt", true}};
  TempDir dir;
  TempDir outside;
  Watch watch(dir.path(), 1 << 16);
  ASSERT_TRUE(watch.Issue());
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const fs::path root = dir / ("r" + r);
    fs::create_directories(root / "x" / "t");
    if (!c.newTarget) fs::create_directories(root / "w");
    fs::create_directories(root / "d");
    Touch(root / "out");
    Touch(dir / ("ready" + r));
    watch.Until(L"ready" + std::to_wstring(round));
    fs::rename(root / "out", outside / ("out" + r));
    if (c.newTarget) fs::create_directory(root / "w");
    fs::create_directory(root / "x" / "t" / "sub");
    Touch(root / "x" / "t" / "sub" / "f.txt", "inner");
    fs::rename(root / "x" / "t", root / c.movedTo);
    Touch(dir / ("moved" + r));
    std::vector<Change> all = watch.Until(L"moved" + std::to_wstring(round));
    const std::wstring moved = WidePath(("r" + r + "/" + c.movedTo).c_str());
    EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, moved + L"/sub/f.txt") ||
                Has(all, FILE_ACTION_ADDED, moved))  // moved between folders: its contents are the caller's to list
        << testing::PrintToString(all);
    if (IndexOf(all, FILE_ACTION_RENAMED_NEW_NAME, moved) < all.size()) {
      EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, moved + L"/sub")) << testing::PrintToString(all);
    }
    const fs::path to = *c.fileTo ? root / c.fileTo : outside / ("f" + r);
    fs::rename(root / c.movedTo / "sub" / "f.txt", to);
    Touch(dir / ("end" + r));
    all = watch.Until(L"end" + std::to_wstring(round));
    EXPECT_TRUE(Has(all, FILE_ACTION_REMOVED, moved + L"/sub/f.txt") ||
                Has(all, FILE_ACTION_RENAMED_OLD_NAME, moved + L"/sub/f.txt"))
        << testing::PrintToString(all);
    ++round;
  }
}

// A folder moved into a folder made a moment ago, before the watch took in the
// new one, and straight back once the new one was watched but not yet listed
// (a move-out first holds the changes back, and the new folder is watched
// early): its move in has no second half, its move back is a move between
// watched folders. Its own watch, seeing itself move on, tells where it went:
// its move in is reported as well. It is watched where it came back, and
// what is written in it from then on is reported.
TEST(DirectoryChanges, AFolderMovedIntoANewFolderAndStraightBackStaysWatched) {
  // Whether a round reaches the unseen move in is up to the machine's timing:
  // rounds go on until it was reached a few times, within a bound.
  constexpr int kReached = 3;
  constexpr int kMaxRounds = 100;
  TempDir dir;
  TempDir outside;
  for (int round = 0; round < kMaxRounds; ++round) {
    const std::string r = std::to_string(round);
    fs::create_directories(dir / ("d" + r));
    Touch(dir / ("d" + r) / "f", "first");
    Touch(dir / ("out" + r));
  }
  Watch watch(dir.path(), 1 << 16);
  ASSERT_TRUE(watch.Issue());
  int unseenMoveIn = 0;
  for (int round = 0; round < kMaxRounds && unseenMoveIn < kReached; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring w = std::to_wstring(round);
    const fs::path folder = dir / ("d" + r), made = dir / ("n" + r);
    fs::rename(dir / ("out" + r), outside / ("out" + r));
    fs::create_directory(made);
    fs::rename(folder, made / ("d" + r));
    const bool unseen = !HasWatchOn(made);  // none after the move: none before it
    ASSERT_NO_FATAL_FAILURE(WaitForWatchOn(made));
    fs::rename(made / ("d" + r), folder);
    const bool held = watch.Pending();
    Touch(dir / ("moved" + r));
    std::vector<Change> all = watch.Until(L"moved" + w);
    // The move in seen (the new folder watched first), or the new folder
    // listed before the move back (the wait ran out): the round tells nothing
    // of the case, though what follows must hold all the same.
    if (held && unseen) {
      ++unseenMoveIn;
      EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, L"n" + w + L"/d" + w)) << testing::PrintToString(all);
    }
    Touch(folder / "f", "second");
    Touch(folder / "g");
    Touch(dir / ("end" + r));
    all = watch.Until(L"end" + w);
    EXPECT_TRUE(Has(all, FILE_ACTION_MODIFIED, L"d" + w + L"/f")) << testing::PrintToString(all);
    EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, L"d" + w + L"/g")) << testing::PrintToString(all);
  }
  EXPECT_GT(unseenMoveIn, 0) << "no folder's move into a new folder went unseen in " << kMaxRounds << " rounds";
}

// An entry listed with its new folder, taken out of the tree and made again
// under its name (a file become a folder) is reported again, with its contents.
TEST(DirectoryChanges, AListedEntryMovedOutAndMadeAgainIsReportedAgain) {
  TempDir dir;
  TempDir outside;
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const std::wstring n = L"n" + std::to_wstring(round);
    const fs::path folder = dir.path() / ("n" + std::to_string(round));
    fs::create_directories(folder);
    Touch(folder / "f", "file");
    std::vector<Change> all = watch.Until(n + L"/f");
    fs::rename(folder / "f", outside / std::to_string(round));
    fs::create_directories(folder / "f");
    Touch(folder / "f" / "inner", "inner");
    Touch(dir / ("end" + std::to_string(round)));
    all = watch.Until(L"end" + std::to_wstring(round));
    const size_t removed = IndexOf(all, FILE_ACTION_REMOVED, n + L"/f");
    ASSERT_LT(removed, all.size()) << testing::PrintToString(all);
    const size_t added = IndexOf(all, FILE_ACTION_ADDED, n + L"/f");
    EXPECT_GT(added, removed);
    EXPECT_LT(added, all.size()) << testing::PrintToString(all);
    EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, n + L"/f/inner")) << testing::PrintToString(all);
  }
}

TEST(DirectoryChanges, AFolderMovedInIsOneAdditionThenWatchedRenamedFoldersKeepTheirNewPath) {
  TempDir outside;
  fs::create_directories(outside / "m" / "inner");
  Touch(outside / "m" / "inner" / "file");
  TempDir dir;
  fs::create_directories(dir / "r" / "s");
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  fs::rename(outside / "m", dir / "m");
  fs::rename(dir / "r", dir / "q");
  std::vector<Change> all = watch.Until(L"q");
  // What is made in the folder from here on is reported under its new place.
  Touch(dir / "m" / "inner" / "later");
  Touch(dir / "q" / "s" / "after-rename");
  std::vector<Change> rest = watch.Until(L"q/s/after-rename");
  all.insert(all.end(), rest.begin(), rest.end());
  std::vector<Change> expected = {{FILE_ACTION_ADDED, L"m"},
                                  {FILE_ACTION_RENAMED_OLD_NAME, L"r"},
                                  {FILE_ACTION_RENAMED_NEW_NAME, L"q"},
                                  {FILE_ACTION_ADDED, L"m/inner/later"},
                                  {FILE_ACTION_MODIFIED, L"m/inner/later"},
                                  {FILE_ACTION_ADDED, L"q/s/after-rename"}};
  all.resize(std::min(all.size(), expected.size()));  // its write may follow
  EXPECT_EQ(all, expected);
}

TEST(DirectoryChanges, AFolderMovedOutIsARemovalAndThenSilent) {
  TempDir outside;
  TempDir dir;
  fs::create_directories(dir / "gone" / "sub");
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  fs::rename(dir / "gone", outside / "gone");
  Touch(outside / "gone" / "sub" / "unseen");
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  std::vector<Change> expected = {
      {FILE_ACTION_REMOVED, L"gone"}, {FILE_ACTION_ADDED, L"end"}, {FILE_ACTION_MODIFIED, L"end"}};
  if (all.size() == 2) expected.pop_back();  // the last write may come with the next read
  EXPECT_EQ(all, expected);
}

TEST(DirectoryChanges, FilterAndSubtreeFlagDecideWhatIsReported) {
  TempDir dir;
  fs::create_directories(dir / "sub");
  Watch watch(dir.path(), 8192, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  ASSERT_TRUE(watch.Issue());
  Touch(dir / "sub" / "below", "not in a watched folder");
  fs::create_directories(dir / "folder");  // not a file name
  Touch(dir / "written", "no write records asked for");
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  std::vector<Change> expected = {{FILE_ACTION_ADDED, L"written"}, {FILE_ACTION_ADDED, L"end"}};
  EXPECT_EQ(all, expected);
}

TEST(DirectoryChanges, ChangesThatOutgrowTheBufferCompleteWithZeroBytesAndWatchingGoesOn) {
  TempDir dir;
  // Collects 64 bytes between reads: the two records of a one-character name, not one of a long name.
  Watch watch(dir.path(), 32);
  ASSERT_TRUE(watch.Issue());
  Touch(dir / "a-much-longer-name");
  Watch::Completion c = watch.Next();
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.bytes, 0u);
  // Changes that come along with an overflow are lost with it; then short names
  // come whole again.
  for (char name = 'a';; ++name) {
    ASSERT_LE(name, 'j');
    ASSERT_TRUE(watch.Issue());
    Touch(dir / std::string(1, name));
    c = watch.Next();
    ASSERT_TRUE(c.ok);
    if (c.bytes == 0) continue;
    ASSERT_FALSE(c.changes.empty());
    for (const Change& change : c.changes) EXPECT_EQ(change.name.size(), 1u);
    // The write of a name whose creation went with an overflow may come first.
    if (std::none_of(c.changes.begin(), c.changes.end(),
                     [](const Change& change) { return change.action == FILE_ACTION_ADDED; })) {
      continue;
    }
    break;
  }
}

TEST(DirectoryChanges, ABurstFarLargerThanTheReadsBufferIsDeliveredInFullOverLaterReads) {
  TempDir dir;
  Watch watch(dir.path(), 4096);
  ASSERT_TRUE(watch.Issue());
  Touch(dir / "first");
  ASSERT_FALSE(watch.Until(L"first").empty());  // the watch runs; its read is issued again
  // Made while nobody reads: thousands of records, far past what one read holds.
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) Touch(dir / ("f" + std::to_string(i)));
  Touch(dir / "end");
  std::vector<Change> all = watch.Until(L"end");
  int added = 0;
  for (const Change& c : all) added += c.action == FILE_ACTION_ADDED && c.name[0] == L'f';
  EXPECT_EQ(added, kFiles);
}

TEST(DirectoryChanges, ClosingOrCancellingEndsAPendingReadAsAborted) {
  TempDir dir;
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  EXPECT_FALSE(watch.Issue());  // one read at a time
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // CancelIo cancels only what the calling thread issued; CancelIoEx anything.
  std::thread([&] { EXPECT_TRUE(CancelIo(watch.folder())); }).join();
  EXPECT_TRUE(watch.Pending());
  OVERLAPPED other{};
  EXPECT_FALSE(CancelIoEx(watch.folder(), &other));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
  EXPECT_TRUE(watch.Pending());
  ASSERT_TRUE(CancelIo(watch.folder()));
  Watch::Completion c = watch.Next();
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, ERROR_OPERATION_ABORTED);
  EXPECT_FALSE(CancelIoEx(watch.folder(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);

  // Changes made meanwhile wait for the next read (a folder: one record, nothing after it).
  fs::create_directory(dir / "kept");
  ASSERT_TRUE(watch.Issue());
  EXPECT_TRUE(watch.Until(L"kept").size() >= 1);

  ASSERT_TRUE(CloseHandle(watch.folder()));
  watch.ForgetFolder();
  c = watch.Next();
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, ERROR_OPERATION_ABORTED);
}

TEST(DirectoryChanges, TheWatchedFolderGoingAwayFailsTheReadAndRefusesTheNext) {
  TempDir dir;
  fs::create_directories(dir / "root");
  Watch watch(dir / "root");
  ASSERT_TRUE(watch.Issue());
  fs::remove_all(dir / "root");
  Watch::Completion c = watch.Next();
  EXPECT_FALSE(c.ok) << c.bytes << testing::PrintToString(c.changes);
  EXPECT_EQ(c.error, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(watch.Issue());
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(DirectoryChanges, BadArgumentsAreRefused) {
  TempDir dir;
  Watch watch(dir.path());
  DWORD buffer[64];
  OVERLAPPED overlapped{};
  DWORD returned;
  EXPECT_FALSE(
      ReadDirectoryChangesW(watch.folder(), buffer, sizeof buffer, TRUE, kFilter, &returned, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(ReadDirectoryChangesW(watch.folder(), buffer, sizeof buffer, TRUE, 0, &returned, &overlapped, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(ReadDirectoryChangesW(watch.folder(), reinterpret_cast<BYTE*>(buffer) + 2, 32, TRUE, kFilter,
                                     &returned, &overlapped, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE plain = CreateFileW(WidePath(dir.path().c_str()).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_FALSE(ReadDirectoryChangesW(plain, buffer, sizeof buffer, TRUE, kFilter, &returned, &overlapped, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(plain);
}

// A folder made and renamed (twice here) before its creation is handled has no
// name left to be watched by then: it is watched under the name it ends with,
// and what was made in it meanwhile is reported under the name the folder had
// when the watch listed it.
TEST(DirectoryChanges, ANewFolderRenamedAtOnceIsWatchedUnderItsLastName) {
  TempDir dir;
  fs::create_directories(dir / "p");
  Watch watch(dir.path());
  ASSERT_TRUE(watch.Issue());
  fs::create_directory(dir / "p" / "n");
  Touch(dir / "p" / "n" / "early");
  fs::rename(dir / "p" / "n", dir / "p" / "docs");
  fs::rename(dir / "p" / "docs", dir / "docs");
  std::vector<Change> all = watch.Until(L"docs");
  Touch(dir / "docs" / "later");
  Touch(dir / "end");
  std::vector<Change> rest = watch.Until(L"end");
  all.insert(all.end(), rest.begin(), rest.end());
  // Reported under the name the folder had where the watch found the file, in
  // its place among the folder's renames: seen while it was still "p/n", or
  // listed late under the name it had by then ("p/docs" when the listing came
  // between the two renames).
  struct Place {
    std::wstring file;
    Change after;
    Change before;  // action 0: nothing after it
  };
  const std::vector<Place> places = {
      {L"p/n/early", {FILE_ACTION_ADDED, L"p/n"}, {FILE_ACTION_RENAMED_OLD_NAME, L"p/n"}},
      {L"p/docs/early", {FILE_ACTION_RENAMED_NEW_NAME, L"p/docs"}, {FILE_ACTION_REMOVED, L"p/docs"}},
      {L"docs/early", {FILE_ACTION_ADDED, L"docs"}, {0, L""}},
  };
  int found = 0;
  for (const Place& place : places) {
    const size_t at = IndexOf(all, FILE_ACTION_ADDED, place.file);
    if (at == all.size()) continue;
    ++found;
    EXPECT_LT(IndexOf(all, place.after.action, place.after.name), at) << testing::PrintToString(all);
    if (place.before.action) {
      EXPECT_LT(at, IndexOf(all, place.before.action, place.before.name)) << testing::PrintToString(all);
    }
  }
  EXPECT_EQ(found, 1) << testing::PrintToString(all);
  EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, L"docs/later")) << testing::PrintToString(all);
  EXPECT_LT(IndexOf(all, FILE_ACTION_ADDED, L"docs/later"), IndexOf(all, FILE_ACTION_ADDED, L"end"));
}

// A folder moved into a folder made a moment before, often before the watch
// has reached the new folder (its listing then finds the moved folder, and
// the move's first half comes alone): either way the move is the folder's
// removal at the old place and its addition at the new one, and nothing of
// what it holds is reported as new. It is watched where it went.
TEST(DirectoryChanges, AFolderMovedIntoANewFolderIsARemovalAndOneAddition) {
  constexpr int kRounds = 10;
  TempDir dir;
  MakeFolderPerRound(dir.path(), kRounds);
  Watch watch(dir.path(), 1 << 16);
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring w = std::to_wstring(round);
    fs::create_directory(dir / ("n" + r));
    fs::rename(dir / ("f" + r), dir / ("n" + r) / ("f" + r));
    Touch(dir / ("end" + r));
    std::vector<Change> all = watch.Until(L"end" + w);
    const std::wstring moved = L"n" + w + L"/f" + w;
    const size_t removed = IndexOf(all, FILE_ACTION_REMOVED, L"f" + w);
    ASSERT_LT(removed, all.size()) << testing::PrintToString(all);
    EXPECT_LT(removed, IndexOf(all, FILE_ACTION_ADDED, moved)) << testing::PrintToString(all);
    EXPECT_FALSE(Has(all, FILE_ACTION_ADDED, moved + L"/a.txt")) << testing::PrintToString(all);
    EXPECT_FALSE(Has(all, FILE_ACTION_ADDED, moved + L"/sub")) << testing::PrintToString(all);
    EXPECT_FALSE(Has(all, FILE_ACTION_ADDED, moved + L"/sub/b.txt")) << testing::PrintToString(all);
    // Watched where it went: a removal there is reported under its new path.
    fs::remove(dir / ("n" + r) / ("f" + r) / "sub" / "b.txt");
    Touch(dir / ("gone" + r));
    all = watch.Until(L"gone" + w);
    EXPECT_TRUE(Has(all, FILE_ACTION_REMOVED, moved + L"/sub/b.txt")) << testing::PrintToString(all);
  }
}

// The same, with the folder renamed in the new folder at once, often before
// the watch's listing of that folder found it: its removal and its addition
// would carry two names, which no one reads as a move. The move is reported
// under the name it left with, and the rename follows: never only as a new
// folder or a new tree.
TEST(DirectoryChanges, AFolderMovedIntoANewFolderAndRenamedThereKeepsWhatItHolds) {
  constexpr int kRounds = 20;
  TempDir dir;
  MakeFolderPerRound(dir.path(), kRounds);
  Watch watch(dir.path(), 1 << 16);
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring w = std::to_wstring(round);
    fs::create_directory(dir / ("n" + r));
    fs::rename(dir / ("f" + r), dir / ("n" + r) / ("f" + r));
    fs::rename(dir / ("n" + r) / ("f" + r), dir / ("n" + r) / ("F" + r));
    Touch(dir / ("end" + r));
    const std::vector<Change> all = watch.Until(L"end" + w);
    const std::wstring renamed = L"n" + w + L"/F" + w;
    const bool asMove = Has(all, FILE_ACTION_ADDED, L"n" + w + L"/f" + w) &&
                        Has(all, FILE_ACTION_RENAMED_NEW_NAME, renamed);
    EXPECT_TRUE(asMove) << testing::PrintToString(all);
  }
}

// A folder moved into a folder made a moment before, back out and in again,
// then the new folder renamed to the folder's name and the folder inside it
// renamed, all before the watch has read any of it: the new folder is gone
// from its name when its creation is handled, and none of the folder's moves
// into or out of it has a second half. Read as a removal, the folder would be
// found again by the listing of the renamed folder as a new tree: the engine
// deletes it on the service and sends its files up anew, and another device's
// move of it meanwhile ends as a second copy. Its own watch, which saw itself
// move each time, tells where it went. Reported as a watch set in time would
// see it: its moves in, out and in again, the new folder's rename, then the
// rename inside it; its files are no new items. So too with the new folder
// reached by the watch part way: after the folder went in (the listing finds
// it there, and it moves on), after its trip out and back (no watch saw the
// trip), or after it went in again.
TEST(DirectoryChanges, AFolderTakenInAndOutOfANewFolderThatTakesItsNameKeepsWhatItHolds) {
  for (int reachedAfter : {0, 1, 2, 3}) {  // moves made before the watch reaches the new folder (0: all)
    SCOPED_TRACE(reachedAfter);
    TempDir dir;
    fs::create_directories(dir / "X");
    Touch(dir / "X" / "r.docx", "r");
    Watch watch(dir.path(), 1 << 16);
    ASSERT_TRUE(watch.Issue());
    fs::create_directory(dir / "docs");
    const std::pair<fs::path, fs::path> trip[] = {
        {dir / "X", dir / "docs" / "X"}, {dir / "docs" / "X", dir / "X"}, {dir / "X", dir / "docs" / "X"}};
    for (int move = 0; move < 3; ++move) {
      fs::rename(trip[move].first, trip[move].second);
      if (move + 1 == reachedAfter) {
        ASSERT_NO_FATAL_FAILURE(WaitForWatchOn(dir / "docs"));
      }
    }
    fs::rename(dir / "docs", dir / "X");
    fs::rename(dir / "X" / "X", dir / "X" / "R");
    Touch(dir / "end");
    const std::vector<Change> all = watch.Until(L"end");
    EXPECT_FALSE(Has(all, FILE_ACTION_ADDED, L"X/R/r.docx")) << testing::PrintToString(all);
    const size_t renamed = IndexOf(all, FILE_ACTION_RENAMED_OLD_NAME, L"X/X");
    ASSERT_LT(renamed + 1, all.size()) << testing::PrintToString(all);
    EXPECT_EQ(all[renamed + 1], (Change{FILE_ACTION_RENAMED_NEW_NAME, L"X/R"}));
  }
}

// A folder moved into a folder made a moment before, which then takes the
// moved folder's old name: mostly all before the watch reaches the new folder,
// so that the move's first half comes alone and the new folder is first listed
// under its last name. The move is still reported as a watch set in time saw
// it: the folder's removal and its addition in the new folder, then the new
// folder's rename; never as a removal and a new tree of the same files.
TEST(DirectoryChanges, AFolderMovedIntoANewFolderThatTakesItsNameIsItsMoveThenARename) {
  constexpr int kRounds = 20;
  TempDir dir;
  MakeFolderPerRound(dir.path(), kRounds);
  Watch watch(dir.path(), 1 << 16);
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring w = std::to_wstring(round);
    fs::create_directory(dir / ("n" + r));
    fs::rename(dir / ("f" + r), dir / ("n" + r) / ("f" + r));
    fs::rename(dir / ("n" + r), dir / ("f" + r));
    Touch(dir / ("end" + r));
    std::vector<Change> all = watch.Until(L"end" + w);
    const std::wstring now = L"f" + w + L"/f" + w;
    const size_t removed = IndexOf(all, FILE_ACTION_REMOVED, L"f" + w);
    const size_t added = IndexOf(all, FILE_ACTION_ADDED, L"n" + w + L"/f" + w);
    const size_t renamed = IndexOf(all, FILE_ACTION_RENAMED_OLD_NAME, L"n" + w);
    ASSERT_LT(renamed + 1, all.size()) << testing::PrintToString(all);
    EXPECT_EQ(all[renamed + 1], (Change{FILE_ACTION_RENAMED_NEW_NAME, L"f" + w}));
    EXPECT_LT(removed, added) << testing::PrintToString(all);
    EXPECT_LT(added, renamed) << testing::PrintToString(all);
    for (const std::wstring& inside : {now, now + L"/a.txt", now + L"/sub", now + L"/sub/b.txt"})
      EXPECT_FALSE(Has(all, FILE_ACTION_ADDED, inside)) << WideToUtf8(inside) << " " << testing::PrintToString(all);
    // Watched where it went: a removal there is reported under its new path.
    fs::remove(dir / ("f" + r) / ("f" + r) / "sub" / "b.txt");
    Touch(dir / ("gone" + r));
    all = watch.Until(L"gone" + w);
    EXPECT_TRUE(Has(all, FILE_ACTION_REMOVED, now + L"/sub/b.txt")) << testing::PrintToString(all);
  }
}

// A folder made in a new folder and moved out of it into a watched one, mostly
// before the watch reaches the new folder: the move's second half comes alone,
// as for a folder moved in from outside the tree. It came from inside the tree
// with nothing reported of what it holds, so that is reported where it went
// (once), unless it was reported there and the move seen whole (a removal
// there, an addition here).
TEST(DirectoryChanges, AFolderMovedOutOfANewFolderBeforeItsWatchReportsWhatItHolds) {
  constexpr int kRounds = 40;
  TempDir dir;
  fs::create_directories(dir / "my");
  Watch watch(dir.path(), 1 << 16);
  ASSERT_TRUE(watch.Issue());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string r = std::to_string(round);
    const std::wstring w = std::to_wstring(round);
    fs::create_directories(dir / ("box" + r) / "b");
    Touch(dir / ("box" + r) / "b" / "a.txt", "a");
    fs::rename(dir / ("box" + r) / "b", dir / "my" / ("b" + r));
    Touch(dir / "my" / ("b" + r) / "p.png", "p");
    Touch(dir / ("end" + r));
    const std::vector<Change> all = watch.Until(L"end" + w);
    const std::wstring now = L"my/b" + w;
    ASSERT_TRUE(Has(all, FILE_ACTION_ADDED, now)) << testing::PrintToString(all);
    EXPECT_TRUE(Has(all, FILE_ACTION_ADDED, now + L"/p.png")) << testing::PrintToString(all);
    const bool movedWhole =
        Has(all, FILE_ACTION_ADDED, L"box" + w + L"/b/a.txt") && Has(all, FILE_ACTION_REMOVED, L"box" + w + L"/b");
    EXPECT_EQ(std::count(all.begin(), all.end(), Change{FILE_ACTION_ADDED, now + L"/a.txt"}), movedWhole ? 0 : 1)
        << testing::PrintToString(all);
  }
}
