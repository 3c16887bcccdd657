// Occupied files: a lock held by another process makes the file functions
// refuse the file as Windows refuses one that another program holds open.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LockHolderProcess.h"
#include "TempDir.h"
#include "win32/Windows.h"

namespace {

using wintest::LockHolderProcess;

// Converts a path to the wide string that the W file functions take.
std::wstring W(const std::filesystem::path& path) { return path.wstring(); }

// Asks for read and write with a share mode of zero, so the open succeeds only when no other
// handle or lock holds the file; the tests use it as a probe for whether a file is occupied.
HANDLE OpenExclusive(const std::filesystem::path& path) {
  return CreateFileW(W(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

class FileLocksTest : public ::testing::Test {
 protected:
  // Declared before m_file so the folder exists by the time m_file is built from it.
  dorvtest::TempDir m_dir;
  std::filesystem::path m_file = m_dir / "held.txt";
  // Each test starts from a file with the known content "content", which the later read-backs
  // compare against.
  void SetUp() override { dorvtest::WriteFile(m_file, "content"); }
};

TEST_F(FileLocksTest, EveryKindOfLockMakesAnExclusiveOpenASharingViolation) {
  // A fresh holder runs for each of the four lock modes, and SCOPED_TRACE names the mode in any
  // failure.
  for (const char* mode : {"ofd-shared", "ofd-exclusive", "flock-shared", "flock-exclusive"}) {
    SCOPED_TRACE(mode);
    LockHolderProcess holder(m_file.string(), mode);
    // Cleared first, so the error check below can pass only on an error that this open set.
    SetLastError(0);
    EXPECT_EQ(OpenExclusive(m_file), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // After the release the same exclusive open must succeed, which shows the lock alone caused
    // the refusal; the handle is closed so the next mode starts with the file unopened.
    holder.Release();
    HANDLE handle = OpenExclusive(m_file);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
  }
}

TEST_F(FileLocksTest, ASharedLockStillLetsOthersReadWithSharing) {
  LockHolderProcess holder(m_file.string(), "ofd-shared");
  HANDLE reader = CreateFileW(W(m_file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  // A write open is refused under a shared lock even though it offers full sharing; only reading
  // gets through.
  HANDLE writer = CreateFileW(W(m_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(FileLocksTest, AnExclusiveLockRefusesEvenASharingReader) {
  // flock-exclusive refuses a reader that offers full sharing, which the ofd-shared lock above
  // lets through.
  LockHolderProcess holder(m_file.string(), "flock-exclusive");
  HANDLE reader = CreateFileW(W(m_file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_F(FileLocksTest, ALockedFileCanNotBeDeletedMovedOrCopiedOver) {
  std::filesystem::path other = m_dir / "other.txt";
  dorvtest::WriteFile(other, "other");
  {
    LockHolderProcess holder(m_file.string(), "ofd-exclusive");
    EXPECT_FALSE(DeleteFileW(W(m_file).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileW(W(m_file).c_str(), W(m_dir / "moved.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFileW(W(other).c_str(), W(m_file).c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Replacing a locked target by rename reports access denied, not the sharing violation of the
    // three calls above; both files keep their contents in every case.
    EXPECT_FALSE(MoveFileExW(W(other).c_str(), W(m_file).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(dorvtest::ReadFile(m_file), "content");
    EXPECT_EQ(dorvtest::ReadFile(other), "other");
  }
  // Released: everything goes through.
  EXPECT_TRUE(MoveFileW(W(m_file).c_str(), W(m_dir / "moved.txt").c_str()));
  EXPECT_TRUE(DeleteFileW(W(m_dir / "moved.txt").c_str()));
}

TEST_F(FileLocksTest, ASharedLockOnTheSourceStillLetsItBeCopied) {
  LockHolderProcess holder(m_file.string(), "flock-shared");
  EXPECT_TRUE(CopyFileW(W(m_file).c_str(), W(m_dir / "copy.txt").c_str(), TRUE));
  EXPECT_EQ(dorvtest::ReadFile(m_dir / "copy.txt"), "content");
}

TEST_F(FileLocksTest, AFolderWithALockedFileDeepBelowCanNotBeMoved) {
  std::filesystem::path deep = m_dir / "top" / "a" / "b" / "deep.txt";
  dorvtest::WriteFile(deep, "x");
  dorvtest::WriteFile(m_dir / "top" / "free.txt", "y");
  {
    // Even a shared lock three levels down blocks renaming the top folder, and the refusal is
    // reported as access denied.
    LockHolderProcess holder(deep.string(), "ofd-shared");
    EXPECT_FALSE(MoveFileW(W(m_dir / "top").c_str(), W(m_dir / "renamed").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::exists(deep));
    // A sibling folder without locked files moves.
    dorvtest::WriteFile(m_dir / "free" / "f.txt", "z");
    EXPECT_TRUE(MoveFileW(W(m_dir / "free").c_str(), W(m_dir / "free2").c_str()));
  }
  EXPECT_TRUE(MoveFileW(W(m_dir / "top").c_str(), W(m_dir / "renamed").c_str()));
  EXPECT_TRUE(std::filesystem::exists(m_dir / "renamed" / "a" / "b" / "deep.txt"));
}

TEST_F(FileLocksTest, AnUnlockedOpenFileIsNotOccupied) {
  // Our own plain handle takes no lock: deleting and moving go on as on Linux.
  HANDLE handle = CreateFileW(W(m_file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // A second exclusive open in this same process succeeds while the first handle is still open, so
  // only another process's lock makes a file occupied.
  HANDLE second = OpenExclusive(m_file);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  CloseHandle(second);
  EXPECT_TRUE(MoveFileW(W(m_file).c_str(), W(m_dir / "moved.txt").c_str()));
  CloseHandle(handle);
}

TEST_F(FileLocksTest, ThreadsThatOpenOneFileAtOnceNeverTakeEachOthersLookForAHolder) {
  // Each open asks whether a lock is held by trying one for a moment: two
  // such tries at once must not refuse each other.
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads times 2000 opens make 8000 probes racing on one file; a single refused open
      // makes the count below fail.
      for (int i = 0; i < 2000; ++i) {
        HANDLE handle = OpenExclusive(m_file);
        if (handle == INVALID_HANDLE_VALUE) ++refused;
        else CloseHandle(handle);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(refused.load(), 0);
}

}  // namespace
