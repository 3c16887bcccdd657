// The user makes a folder and moves a synced folder into it at once, mostly
// before the watch has reached the new folder: the folder's files must go up
// as moves, keeping their ids. Sent anew, they would stand twice wherever
// another device's changes keep the old ones on the service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class FolderMovedIntoANewFolderE2ETest : public SyncControllerE2ETest {};

TEST_F(FolderMovedIntoANewFolderE2ETest, TheMovedFoldersFilesKeepTheirIds) {
  const juce::int64 folder = MakeServiceFolder("F");
  const juce::int64 sub = MakeServiceFolderIn(folder, "sub");
  const juce::int64 a = PutIn(folder, "a.txt", "first file");
  const juce::int64 b = PutIn(sub, "b.txt", "second file");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && !HeldByWatcher({"F", "F/a.txt", "F/sub", "F/sub/b.txt"}) &&
           LocalTree(m_rootPath) == std::vector<std::string>{"F/", "F/a.txt=first file", "F/sub/", "F/sub/b.txt=second file"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  fs::create_directory(m_rootPath / "N");
  fs::rename(m_rootPath / "F", m_rootPath / "N" / "F");

  const std::vector<std::string> expected = {"N/", "N/F/", "N/F/a.txt=first file", "N/F/sub/", "N/F/sub/b.txt=second file"};
  EXPECT_TRUE(WaitUntil([&] {
    return !HeldByWatcher({"N", "F"}) && Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("N/F/a.txt"), a);
  EXPECT_EQ(ServiceID("N/F/sub/b.txt"), b);
}

// The same, with the new folder then taking the moved folder's name, all done
// before the watch reaches the new folder: the new folder's addition is read
// once its name is gone, and the move goes up under the names before the
// rename, even when it is read before the rename's report came (it waits for
// that report). As for any move between folders, the folder is made at its
// new place and its files move into it.
TEST_F(FolderMovedIntoANewFolderE2ETest, TheMovedFoldersFilesKeepTheirIdsWhenTheNewFolderTakesItsName) {
  const juce::int64 folder = MakeServiceFolder("F");
  const juce::int64 a = PutIn(folder, "a.txt", "first file");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && !HeldByWatcher({"F", "F/a.txt"}) &&
           LocalTree(m_rootPath) == std::vector<std::string>{"F/", "F/a.txt=first file"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  fs::create_directory(m_rootPath / "N");
  fs::rename(m_rootPath / "F", m_rootPath / "N" / "F");
  fs::rename(m_rootPath / "N", m_rootPath / "F");

  const std::vector<std::string> expected = {"F/", "F/F/", "F/F/a.txt=first file"};
  EXPECT_TRUE(WaitUntil([&] {
    return !HeldByWatcher({"N", "F"}) && Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("F/F/a.txt"), a);
}

// Another device has made the same two changes first (F moved into N, N
// renamed to F), and this computer hears of them only once its own are up:
// the service answers the folder's addition in N with F's own folder, whose
// old place here the renamed N now holds. That folder is not merged into
// itself, the removal of its old place does not take it off the service, and
// a file renamed in it right after goes up as a rename.
TEST_F(FolderMovedIntoANewFolderE2ETest, TheSameMoveMadeElsewhereFirstLeavesTheFolderWhole) {
  const juce::int64 folder = MakeServiceFolder("F");
  const juce::int64 n = MakeServiceFolder("N");
  const juce::int64 a = PutIn(folder, "a.txt", "first file");
  const juce::int64 b = PutIn(folder, "b.txt", "second file");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && !HeldByWatcher({"F", "N", "F/a.txt", "F/b.txt"}) &&
           LocalTree(m_rootPath) == std::vector<std::string>{"F/", "F/a.txt=first file", "F/b.txt=second file", "N/"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  HoldPulls();
  Admin("move?account=" + Account() + "&id=" + std::to_string(folder) + "&parentId=" + std::to_string(n));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(n) + "&name=F");
  fs::rename(m_rootPath / "F", m_rootPath / "N" / "F");
  fs::rename(m_rootPath / "N", m_rootPath / "F");
  fs::rename(m_rootPath / "F" / "F" / "a.txt", m_rootPath / "F" / "F" / "c.txt");
  ASSERT_TRUE(WaitUntil([&] { return !HeldByWatcher({"N", "F", "F/F", "F/F/c.txt"}); }));
  ASSERT_NO_FATAL_FAILURE(ReleasePulls());

  const std::vector<std::string> expected = {"F/", "F/F/", "F/F/b.txt=second file", "F/F/c.txt=first file",
                                             "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("F"), n);
  EXPECT_EQ(ServiceID("F/F"), folder);
  EXPECT_EQ(ServiceID("F/F/c.txt"), a);
  EXPECT_EQ(ServiceID("F/F/b.txt"), b);
}

}  // namespace
