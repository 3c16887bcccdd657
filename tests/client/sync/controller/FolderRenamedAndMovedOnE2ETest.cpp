// The user renames a folder and moves it twice, all read in one go, while
// another device moved that folder elsewhere (this computer has not pulled it
// yet). The first move's listing finds the folder gone on already, and the
// rows still know the folder by its name before the rename. Its files must
// move with it, not go up anew: the service keeps the folder the other device
// moved, newer as it is, and would keep them beside the new copies.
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

class FolderRenamedAndMovedOnE2ETest : public SyncControllerE2ETest {};

TEST_F(FolderRenamedAndMovedOnE2ETest, AFolderRenamedAndMovedTwiceWhileMovedElsewhereKeepsItsFilesOnce) {
  struct Case {
    const char* what;
    const char* renamed;  // the user's new name for Q/f
  };
  const Case cases[] = {{"case rename", "F"}, {"rename", "g"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const juce::int64 q = MakeServiceFolder("Q");
    const juce::int64 f = MakeServiceFolderIn(q, "f");
    const juce::int64 sub = MakeServiceFolderIn(f, "sub");
    Admin("put?account=" + Account() + "&parentId=" + std::to_string(f) + "&name=inner.txt", "the file");
    Admin("put?account=" + Account() + "&parentId=" + std::to_string(sub) + "&name=deep.txt", "deep file");
    MakeServiceFolderIn(q, "x");
    MakeServiceFolderIn(q, "d");
    const juce::int64 w = MakeServiceFolderIn(q, "w");
    if (&c == &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    }
    ASSERT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() &&
             LocalTree(m_rootPath) == std::vector<std::string>{"Q/", "Q/d/", "Q/f/", "Q/f/inner.txt=the file", "Q/f/sub/",
                                                               "Q/f/sub/deep.txt=deep file", "Q/w/", "Q/x/"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath));

    // The other device's move is not pulled here until the end.
    Fault("op=syncDir&code=500&times=0");
    Admin("move?account=" + Account() + "&id=" + std::to_string(f) + "&parentId=" + std::to_string(w));

    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    const fs::path renamed = m_rootPath / "Q" / c.renamed;
    fs::rename(m_rootPath / "Q" / "f", renamed);
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, renamed); }));
    fs::rename(renamed, m_rootPath / "Q" / "x" / c.renamed);
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "Q" / "x" / c.renamed); }));
    fs::rename(m_rootPath / "Q" / "x" / c.renamed, m_rootPath / "Q" / "d" / c.renamed);
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "Q" / "d" / c.renamed); }));
    // The reports are taken up at once, before any of it goes up.
    ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
    SyncUpTaskManager* up = logic->GetUpTaskManager();
    ASSERT_TRUE(WaitUntil([&] { return up->AreQueuesEmpty(); })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
    const std::string moved = std::string("Q/d/") + c.renamed;
    const std::vector<std::string> expected = {"Q/",
                                               "Q/d/",
                                               moved + "/",
                                               moved + "/inner.txt=the file",
                                               moved + "/sub/",
                                               moved + "/sub/deep.txt=deep file",
                                               "Q/w/",
                                               "Q/x/",
                                               "nudge.txt=wakes the link"};
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && LocalTree(m_rootPath) == ServerTree() && LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());

    // The next round starts from an empty sync folder.
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); })) << ::testing::PrintToString(ServerTree());
  }
}

}  // namespace
