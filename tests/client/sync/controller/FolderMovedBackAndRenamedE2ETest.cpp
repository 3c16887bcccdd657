// The user moves a folder away and straight back, renames it and moves a
// folder in it out, all read by the engine in one go: the folder is the same
// item on the service at its last place, never a removal and a new tree. The
// same while another device renames the folder moved out, and a folder moved
// out of one another device renames at the same time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::HoldsReport;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class FolderMovedBackAndRenamedE2ETest : public SyncControllerE2ETest {
 protected:
  // P/S/a.txt, Q and Z in step.
  void StartInStep() {
    m_p = MakeServiceFolder("P");
    m_s = Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(m_p) + "&name=S")["dir"]["id"].asInt64();
    PutIn(m_s, "a.txt", "in S");
    MakeServiceFolder("Q");
    MakeServiceFolder("Z");
    RunWorkflow();
    // The watcher has let go of the reports of what the engine made here:
    // read after the user's changes, they would name places gone by then.
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("P/S/a.txt") == "in S" && fs::is_directory(m_rootPath / "Q") && fs::is_directory(m_rootPath / "Z") &&
             !HeldByWatcher({"P", "P/S", "P/S/a.txt", "Q", "Z"}) && Settled() && CaughtUp();
    }));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "P/S/a.txt").string()), row));
    m_file = row.m_FileID;
  }
  // The user's chain, its reports read together once the last is in.
  void MoveBackRenameAndMoveOut() {
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    fs::rename(m_rootPath / "P", m_rootPath / "Q" / "P");
    fs::rename(m_rootPath / "Q" / "P", m_rootPath / "P");
    fs::rename(m_rootPath / "P", m_rootPath / "deep");
    fs::rename(m_rootPath / "deep" / "S", m_rootPath / "Z" / "S");
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "Z" / "S"); }));
    filter->SetHold(false);
    filter->Wake();
  }
  // P renamed to p, an item moved out of it, p renamed to R. renameUpFirst:
  // the first rename's report is read and goes up before the others are read.
  void RenameByCaseMoveOutAndRenameAgain(const std::string& from, const std::string& to, bool renameUpFirst = false) {
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    fs::rename(m_rootPath / "P", m_rootPath / "p");
    fs::rename(m_rootPath / from, m_rootPath / to);
    fs::rename(m_rootPath / "p", m_rootPath / "R");
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "R"); }));
    if (renameUpFirst) {
      ASSERT_TRUE(filter->TranslateFrontMessage());
      SyncFolderData row;
      ASSERT_TRUE(WaitUntil([&] {
        return logic->GetUpTaskManager()->AreQueuesEmpty() &&
               SyncFileDataManager::SelectSyncFolderData(juce::String((m_rootPath / "R").string()), row);
      }));
    }
    filter->SetHold(false);
    filter->Wake();
  }
  bool BothSidesAre(const std::vector<std::string>& expected) {
    return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  }
  juce::int64 m_p = 0;
  juce::int64 m_s = 0;
  juce::int64 m_file = 0;
};

TEST_F(FolderMovedBackAndRenamedE2ETest, AFolderMovedAwayAndBackThenRenamedStaysTheSameFolder) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(MoveBackRenameAndMoveOut());
  const std::vector<std::string> expected = {"Q/", "Z/", "Z/S/", "Z/S/a.txt=in S", "deep/"};
  EXPECT_TRUE(WaitUntil([&] { return BothSidesAre(expected); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("deep"), m_p);
  EXPECT_EQ(ServiceID("Z/S/a.txt"), m_file);
}

// The same while another device renames the folder moved out (by case): the
// service keeps that folder, newer than this computer's last pull, when its
// old place is removed. Nothing is left in it: it goes, and one a.txt stands
// where the user put it.
TEST_F(FolderMovedBackAndRenamedE2ETest, AFolderMovedBackAndRenamedWhileAFolderInItIsRenamedElsewhereStaysTheSameFolder) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(m_s) + "&name=s");
  ASSERT_NO_FATAL_FAILURE(MoveBackRenameAndMoveOut());
  ASSERT_NO_FATAL_FAILURE(ReleasePulls());
  const std::vector<std::string> expected = {"Q/", "Z/", "Z/S/", "Z/S/a.txt=in S", "deep/", "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return BothSidesAre(expected); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("deep"), m_p);
  EXPECT_EQ(ServiceID("Z/S/a.txt"), m_file);
}

// A folder moved out of its parent here while another device renames it,
// with a folder in it: neither is left behind empty.
TEST_F(FolderMovedBackAndRenamedE2ETest, AFolderMovedOutHereWhileRenamedElsewhereLeavesNoEmptyCopy) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  fs::create_directory(m_rootPath / "P" / "S" / "inner");
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == LocalTree(m_rootPath) && ServiceID("P/S/inner") != 0;
  }));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(m_s) + "&name=s");
  fs::rename(m_rootPath / "P" / "S", m_rootPath / "Z" / "S");
  ASSERT_NO_FATAL_FAILURE(ReleasePulls());
  const std::vector<std::string> expected = {"P/", "Q/", "Z/", "Z/S/", "Z/S/a.txt=in S", "Z/S/inner/",
                                             "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return BothSidesAre(expected); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("Z/S/a.txt"), m_file);
}

// The user renames a folder by case, moves an item out of it and renames it
// again, all read in one go: the two renames go up as one, and the move
// named the item's old place by the name between them. It ends where the
// user put it, once, the same item; nothing of it stays in the renamed
// folder.
TEST_F(FolderMovedBackAndRenamedE2ETest, AFolderMovedOutBetweenTwoRenamesOfItsParentEndsOnlyWhereItWent) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(RenameByCaseMoveOutAndRenameAgain("p/S", "S"));
  const std::vector<std::string> expected = {"Q/", "R/", "S/", "S/a.txt=in S", "Z/"};
  EXPECT_TRUE(WaitUntil([&] { return BothSidesAre(expected); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("R"), m_p);
  EXPECT_EQ(ServiceID("S/a.txt"), m_file);
}

// The same when the two renames went up before the move was read.
TEST_F(FolderMovedBackAndRenamedE2ETest, AFolderMovedOutBetweenTwoRenamesThatWentUpFirstEndsOnlyWhereItWent) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(RenameByCaseMoveOutAndRenameAgain("p/S", "S", true));
  const std::vector<std::string> expected = {"Q/", "R/", "S/", "S/a.txt=in S", "Z/"};
  EXPECT_TRUE(WaitUntil([&] { return BothSidesAre(expected); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("R"), m_p);
  EXPECT_EQ(ServiceID("S/a.txt"), m_file);
}

TEST_F(FolderMovedBackAndRenamedE2ETest, AFileMovedOutBetweenTwoRenamesOfAFolderAboveEndsOnlyWhereItWent) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(RenameByCaseMoveOutAndRenameAgain("p/S/a.txt", "Z/a.txt"));
  const std::vector<std::string> expected = {"Q/", "R/", "R/S/", "Z/", "Z/a.txt=in S"};
  EXPECT_TRUE(WaitUntil([&] { return BothSidesAre(expected); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("Z/a.txt"), m_file);
}

}  // namespace
