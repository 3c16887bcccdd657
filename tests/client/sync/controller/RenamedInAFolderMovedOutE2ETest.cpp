// The user renames a file in a folder and moves the folder into another one,
// both read in one go, while another device renamed that folder in place
// (this computer has not pulled it yet). The service keeps the folder from
// the removal of its old place here, newer as it is: the file must still end
// up as one file, at its new name in the moved folder, and nowhere else.
// So, too, when the folder moves into another and on into a third before
// either move's listing is read: the file moves with it, keeping its item.
#include <gtest/gtest.h>

#include <algorithm>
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

class RenamedInAFolderMovedOutE2ETest : public SyncControllerE2ETest {};

TEST_F(RenamedInAFolderMovedOutE2ETest, AFileRenamedInAFolderMovedOutWhileItIsRenamedElsewhereStandsOnce) {
  struct Case {
    const char* what;
    const char* elsewhere;  // the other device's new name for P/S
  };
  const Case cases[] = {{"case rename elsewhere", "s"}, {"rename elsewhere", "T"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const juce::int64 p = MakeServiceFolder("P");
    const juce::int64 s = MakeServiceFolderIn(p, "S");
    PutIn(s, "a.txt", "the file");
    MakeServiceFolder("Z");
    if (&c == &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    }
    ASSERT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && LocalTree(m_rootPath) == std::vector<std::string>{"P/", "P/S/", "P/S/a.txt=the file", "Z/"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath));

    // The other device's rename is not pulled here until the end.
    Fault("op=syncDir&code=500&times=0");
    Admin("rename?account=" + Account() + "&id=" + std::to_string(s) + "&name=" + c.elsewhere);

    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    fs::rename(m_rootPath / "P" / "S" / "a.txt", m_rootPath / "P" / "S" / "b.txt");
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "P" / "S" / "b.txt"); }));
    fs::rename(m_rootPath / "P" / "S", m_rootPath / "Z" / "S");
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "Z" / "S"); }));
    // Both reports are taken up at once, before any of it goes up.
    ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
    SyncUpTaskManager* up = logic->GetUpTaskManager();
    ASSERT_TRUE(WaitUntil([&] { return up->AreQueuesEmpty(); })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
    const std::vector<std::string> expected = {"P/", "Z/", "Z/S/", "Z/S/b.txt=the file", "nudge.txt=wakes the link"};
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && LocalTree(m_rootPath) == expected && ServerTree() == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());

    // The next round starts from an empty sync folder.
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); })) << ::testing::PrintToString(ServerTree());
  }
}

// The rename waits on the service; the folder is moved on from its first new
// place before either move is read, so the first move's listing finds it
// gone and its old place's removal is queued ahead of the walk that moves the
// file out from the name the rename gives.
TEST_F(RenamedInAFolderMovedOutE2ETest, AFileRenamedInAFolderMovedOnMovesWithItAsTheSameItem) {
  MakeServiceFolderIn(MakeServiceFolder("B"), "b");
  PutIn(MakeServiceFolder("r"), "x", "renamed inside");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() &&
           LocalTree(m_rootPath) == std::vector<std::string>{"B/", "B/b/", "r/", "r/x=renamed inside"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath));
  const juce::int64 id = ServiceID("r/x");
  ASSERT_GT(id, 0);

  SyncUpTaskManager* up = logic->GetUpTaskManager();
  Fault("op=renameFile&code=500&times=0");
  fs::rename(m_rootPath / "r" / "x", m_rootPath / "r" / "c.txt");
  ASSERT_TRUE(WaitUntil([&] { return up->IsFileArriving(juce::String((m_rootPath / "r" / "c.txt").string())); }));

  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "r", m_rootPath / "B" / "r");
  fs::rename(m_rootPath / "B" / "r", m_rootPath / "B" / "b" / "r");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "B" / "b" / "r"); }));
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());

  Admin("faults/clear");
  const std::vector<std::string> expected = {"B/", "B/b/", "B/b/r/", "B/b/r/c.txt=renamed inside"};
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && LocalTree(m_rootPath) == expected && ServerTree() == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("B/b/r/c.txt"), id) << "moved, not sent up anew";
}

}  // namespace
