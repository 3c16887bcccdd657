// The user moves a folder into another; before the moves of its files go up,
// the user moves it on, renames the folder above its new place and moves it
// on again, all read in one go, while another device moved one of its files
// elsewhere (this computer has not pulled that yet). The second move's
// listing finds the folder gone on already. The files must move with the
// folder, not go up anew: the old place's removal is refused for the file the
// other device moved, which the service then keeps beside the new copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"
#include "client/sync/records/SyncFileDataManager.h"

namespace {

using controllertest::Account;
using controllertest::Holding;
using controllertest::HoldsReport;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class FolderMovedOnBeforeItsFilesWentUpE2ETest : public SyncControllerE2ETest {};

TEST_F(FolderMovedOnBeforeItsFilesWentUpE2ETest, ItsFilesMoveWithItAndStandOnce) {
  const juce::int64 s = MakeServiceFolder("S");
  const juce::int64 f = MakeServiceFolderIn(s, "F");
  PutIn(f, "a.txt", "stays");
  PutIn(f, "b.txt", "moved elsewhere");
  MakeServiceFolderIn(MakeServiceFolder("T"), "docs");
  MakeServiceFolder("D");
  const juce::int64 e = MakeServiceFolder("E");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() &&
           LocalTree(m_rootPath) == std::vector<std::string>{"D/", "E/", "S/", "S/F/", "S/F/a.txt=stays",
                                                             "S/F/b.txt=moved elsewhere", "T/", "T/docs/"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath));
  SyncFileData b;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "S/F/b.txt").string()), b));

  // The first move is taken up: the folder is made at its new place, and the
  // moves of its files wait (the service fails them for now).
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  Fault("op=moveFile&code=500&times=0");
  filter->SetHold(true);
  fs::rename(m_rootPath / "S/F", m_rootPath / "T/docs/F");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "T/docs/F"); }));
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
  ASSERT_TRUE(WaitUntil([&] {
    return ServiceID("T/docs/F") != 0 && up->IsFileArriving(juce::String((m_rootPath / "T/docs/F/b.txt").string()));
  })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

  // The other device's move is not pulled here until the end.
  Fault("op=syncDir&code=500&times=0");
  Admin("move?account=" + Account() + "&id=" + std::to_string(b.m_FileID) + "&parentId=" + std::to_string(e));

  filter->SetHold(true);
  fs::rename(m_rootPath / "T/docs/F", m_rootPath / "T/F");
  fs::rename(m_rootPath / "T", m_rootPath / "R");
  fs::rename(m_rootPath / "R/F", m_rootPath / "D/F");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "D/F"); }));
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
  // The moves go up before the pull brings the other device's.
  Admin("faults/clear?op=moveFile");
  ASSERT_TRUE(WaitUntil([&] {
    for (const char* place : {"R/docs/F/b.txt", "D/F/b.txt"})
      if (up->IsFileArriving(juce::String((m_rootPath / place).string()))) return false;
    return true;
  })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

  Admin("faults/clear");
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && CaughtUp() && local == ServerTree() && Holding(local, "stays") == 1 &&
           Holding(local, "moved elsewhere") == 1;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(Holding(LocalTree(m_rootPath), "stays"), 1u) << ::testing::PrintToString(LocalTree(m_rootPath));
  EXPECT_EQ(Holding(LocalTree(m_rootPath), "moved elsewhere"), 1u) << ::testing::PrintToString(LocalTree(m_rootPath));
}

}  // namespace
