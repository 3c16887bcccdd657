// The user renames a folder and moves it twice, or takes it through two
// folders and back home or on into a third, all read in one go, while another
// device moved that folder elsewhere (this computer has not pulled it yet).
// The first move's listing finds the folder gone on already, and the rows
// still know the folder by its place (and name) before. Its files must move
// with it, not go up anew: the service keeps the folder the other device
// moved, newer as it is, and would keep them beside the new copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::HoldsReport;
using controllertest::HoldsReportsInOrder;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class FolderRenamedAndMovedOnE2ETest : public SyncControllerE2ETest {
 protected:
  // Q holding f (inner.txt, sub/deep.txt and the more files given), the
  // empty folders named and w, where the other device moves f: the ids of f
  // and of w.
  std::pair<juce::int64, juce::int64> MakeQ(std::initializer_list<const char*> folders,
                                            std::initializer_list<std::pair<const char*, const char*>> more = {}) {
    const juce::int64 q = MakeServiceFolder("Q");
    const juce::int64 f = MakeServiceFolderIn(q, "f");
    const juce::int64 sub = MakeServiceFolderIn(f, "sub");
    auto put = [&](juce::int64 parent, const std::string& name, const std::string& content) {
      PutIn(parent, name, content);
    };
    put(f, "inner.txt", "the file");
    for (const auto& [name, content] : more) put(f, name, content);
    put(sub, "deep.txt", "deep file");
    for (const char* name : folders) MakeServiceFolderIn(q, name);
    return {f, MakeServiceFolderIn(q, "w")};
  }
  // The other device moves f into w; it is not pulled here until the end.
  void MoveElsewhereUnseen(juce::int64 f, juce::int64 w) {
    Fault("op=syncDir&code=500&times=0");
    Admin("move?account=" + Account() + "&id=" + std::to_string(f) + "&parentId=" + std::to_string(w));
  }
  // The other device's changes come down now (a new file wakes the link):
  // the sync folder and the service end alike, as expected.
  void PullAndExpect(const std::vector<std::string>& expected) {
    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && LocalTree(m_rootPath) == ServerTree() && LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
};

TEST_F(FolderRenamedAndMovedOnE2ETest, AFolderRenamedAndMovedTwiceWhileMovedElsewhereKeepsItsFilesOnce) {
  struct Case {
    const char* what;
    const char* renamed;  // the user's new name for Q/f
  };
  const Case cases[] = {{"case rename", "F"}, {"rename", "g"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [f, w] = MakeQ({"x", "d"});
    if (&c == &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    }
    ASSERT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() &&
             LocalTree(m_rootPath) == std::vector<std::string>{"Q/", "Q/d/", "Q/f/", "Q/f/inner.txt=the file", "Q/f/sub/",
                                                               "Q/f/sub/deep.txt=deep file", "Q/w/", "Q/x/"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath));

    MoveElsewhereUnseen(f, w);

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
    PullAndExpect(expected);

    // The next round starts from an empty sync folder.
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); })) << ::testing::PrintToString(ServerTree());
  }
}

// The trip home, the folder renamed there, goes up as that rename alone: the
// folder keeps its id and lands at the other device's place under the user's
// name, and a file removed on the way leaves the service. The trip on, or
// back to where it first went, goes up as moves of its files.
TEST_F(FolderRenamedAndMovedOnE2ETest, AFolderTakenThroughTwoFoldersWhileMovedElsewhereKeepsItsFilesOnce) {
  struct Case {
    const char* what;
    const char* last;     // where the user takes Q/d/f
    const char* renamed;  // and renames it to there, if at all
    bool removeOnTheWay;  // Q/x/f/gone.txt
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"back and renamed",
       "Q/f",
       "g",
       true,
       {"Q/", "Q/d/", "Q/w/", "Q/w/g/", "Q/w/g/inner.txt=the file", "Q/w/g/sub/", "Q/w/g/sub/deep.txt=deep file", "Q/x/",
        "Q/y/", "nudge.txt=wakes the link"}},
      {"on into a third folder",
       "Q/y/f",
       nullptr,
       false,
       {"Q/", "Q/d/", "Q/w/", "Q/x/", "Q/y/", "Q/y/f/", "Q/y/f/gone.txt=removed on the way", "Q/y/f/inner.txt=the file",
        "Q/y/f/sub/", "Q/y/f/sub/deep.txt=deep file", "nudge.txt=wakes the link"}},
      // Its first stop stands taken when that move is read, and a queued
      // report takes it away again: the folder itself, back there.
      {"back to its first stop",
       "Q/x/f",
       nullptr,
       false,
       {"Q/", "Q/d/", "Q/w/", "Q/x/", "Q/x/f/", "Q/x/f/gone.txt=removed on the way", "Q/x/f/inner.txt=the file",
        "Q/x/f/sub/", "Q/x/f/sub/deep.txt=deep file", "Q/y/", "nudge.txt=wakes the link"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [f, w] = MakeQ({"x", "d", "y"}, {{"gone.txt", "removed on the way"}});
    if (&c == &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    }
    ASSERT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && LocalTree(m_rootPath).size() == 10 && !HeldByWatcher({"Q/f", "Q/f/gone.txt"});
    })) << ::testing::PrintToString(LocalTree(m_rootPath));

    MoveElsewhereUnseen(f, w);

    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    const fs::path x = m_rootPath / "Q" / "x" / "f", d = m_rootPath / "Q" / "d" / "f", last = m_rootPath / c.last;
    fs::rename(m_rootPath / "Q" / "f", x);
    if (c.removeOnTheWay) fs::remove(x / "gone.txt");
    fs::rename(x, d);
    fs::rename(d, last);
    ASSERT_TRUE(WaitUntil([&] {
      return HoldsReportsInOrder(*filter, {{WATCHER_EVENT_MOVED, d}, {WATCHER_EVENT_MOVED, last}});
    }));
    if (c.renamed) {
      const fs::path renamed = last.parent_path() / c.renamed;
      fs::rename(last, renamed);
      ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, renamed); }));
    }
    // The reports are taken up at once, before any of it goes up.
    ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
    SyncUpTaskManager* up = logic->GetUpTaskManager();
    ASSERT_TRUE(WaitUntil([&] { return up->AreQueuesEmpty(); })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

    PullAndExpect(c.expected);
    if (c.renamed) {
      EXPECT_EQ(ServiceID("Q/w/g"), f);
    }

    // The next round starts from an empty sync folder.
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); })) << ::testing::PrintToString(ServerTree());
  }
}

// The user moves a folder into another and renames it by case, renaming a
// file in a folder inside before and after; the move is read on its own, when
// the folder is gone from its new name already, and the rest after it. The
// files move from their rows and their renames follow: another device that
// renamed and moved the folder meanwhile keeps no copy of them.
TEST_F(FolderRenamedAndMovedOnE2ETest, FilesRenamedInAFolderMovedAndRenamedRightAfterStandOnce) {
  const auto [f, w] = MakeQ({"n"}, {{"c.txt", "renamed first"}});
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && LocalTree(m_rootPath).size() == 8 && !HeldByWatcher({"Q/f", "Q/f/c.txt"});
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  // The other device renames the folder and the second file, and moves the
  // folder; none of it is pulled here until the end.
  Fault("op=syncDir&code=500&times=0");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(f) + "&name=d");
  Admin("move?account=" + Account() + "&id=" + std::to_string(f) + "&parentId=" + std::to_string(w));

  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  filter->SetHold(true);
  const fs::path moved = m_rootPath / "Q" / "n" / "f", renamed = m_rootPath / "Q" / "n" / "F";
  fs::rename(m_rootPath / "Q" / "f", moved);
  fs::rename(moved / "c.txt", moved / "p.png");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, moved / "p.png"); }));
  fs::rename(moved, renamed);
  // The move is read before the watcher lets go of what followed it, and
  // the rest is read once it has; nothing goes up in between.
  ASSERT_TRUE(WaitUntil([&] { return up->TryHold(); }));
  ASSERT_TRUE(HoldsReport(*filter, WATCHER_EVENT_MOVED, moved));
  ASSERT_TRUE(filter->TranslateFrontMessage());
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, renamed); }));
  fs::rename(renamed / "inner.txt", renamed / "a.txt");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, renamed / "a.txt"); }));
  while (filter->TranslateFrontMessage()) {
  }
  up->EndHold();
  filter->SetHold(false);
  filter->Wake();
  ASSERT_TRUE(WaitUntil([&] { return up->AreQueuesEmpty(); })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

  // The user's moves win: the other device's folder, emptied, goes.
  PullAndExpect({"Q/", "Q/n/", "Q/n/F/", "Q/n/F/a.txt=the file", "Q/n/F/p.png=renamed first", "Q/n/F/sub/",
                 "Q/n/F/sub/deep.txt=deep file", "Q/w/", "nudge.txt=wakes the link"});
}

}  // namespace

// The user takes the folder through two folders, renames it in the second and
// moves it on into a third, all read in one go while another device moved it
// elsewhere. The listings of the first two places find it gone on, the
// rename's finds it gone too: only the last move's walk finds the tree. The
// first place's removal must not go up before that walk takes the files on,
// or the service keeps the other device's folder beside a new copy.
TEST_F(FolderRenamedAndMovedOnE2ETest, AFolderRenamedOnATripAndMovedOnKeepsItsFilesOnce) {
  const auto [f, w] = MakeQ({"x", "d", "y"});
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && LocalTree(m_rootPath).size() == 9 && !HeldByWatcher({"Q/f", "Q/f/inner.txt"});
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  MoveElsewhereUnseen(f, w);

  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  const fs::path x = m_rootPath / "Q" / "x" / "f", d = m_rootPath / "Q" / "d" / "f", g = m_rootPath / "Q" / "d" / "g",
                 last = m_rootPath / "Q" / "y" / "g";
  fs::rename(m_rootPath / "Q" / "f", x);
  fs::rename(x, d);
  fs::rename(d, g);
  fs::rename(g, last);
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, last); }));
  // The reports are taken up at once, before any of it goes up.
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  ASSERT_TRUE(WaitUntil([&] { return up->AreQueuesEmpty(); })) << ::testing::PrintToString(controllertest::UpQueue(*logic));

  PullAndExpect({"Q/", "Q/d/", "Q/w/", "Q/x/", "Q/y/", "Q/y/g/", "Q/y/g/inner.txt=the file", "Q/y/g/sub/",
                 "Q/y/g/sub/deep.txt=deep file", "nudge.txt=wakes the link"});
}

// The user takes the folder through two folders on into a third, then renames
// a folder inside it and moves that out into the first folder the trip passed.
// The trip is read and goes up before the rename and the move out are read:
// the third place's walk finds the inner folder gone already. The first
// place's removal must wait for the move out, whose walk takes the inner
// files from their rows; gone up first, it would take those rows, and the
// service would keep the other device's folder beside new copies of them.
TEST_F(FolderRenamedAndMovedOnE2ETest, AFolderInAFolderOnATripRenamedAndMovedOutKeepsItsFilesOnce) {
  const auto [f, w] = MakeQ({"x", "d", "y"});
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && LocalTree(m_rootPath).size() == 9 && !HeldByWatcher({"Q/f", "Q/f/inner.txt"});
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  MoveElsewhereUnseen(f, w);

  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  filter->SetHold(true);
  const fs::path x = m_rootPath / "Q" / "x" / "f", d = m_rootPath / "Q" / "d" / "f", y = m_rootPath / "Q" / "y" / "f";
  fs::rename(m_rootPath / "Q" / "f", x);
  fs::rename(x, d);
  fs::rename(d, y);
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, y); }));
  fs::rename(y / "sub", y / "s");
  fs::rename(y / "s", m_rootPath / "Q" / "x" / "s");
  // The trip is read alone and goes up; the rest is read after it.
  ASSERT_TRUE(WaitUntil([&] { return up->TryHold(); }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(filter->TranslateFrontMessage());
  up->EndHold();
  ASSERT_TRUE(WaitUntil([&] { return up->AreQueuesEmpty(); })) << ::testing::PrintToString(controllertest::UpQueue(*logic));
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "Q" / "x" / "s"); }));
  filter->SetHold(false);
  filter->Wake();
  ASSERT_TRUE(WaitUntil([&] { return filter->GetMessageCount() == 0 && up->AreQueuesEmpty(); }))
      << ::testing::PrintToString(controllertest::UpQueue(*logic));

  PullAndExpect({"Q/", "Q/d/", "Q/w/", "Q/x/", "Q/x/s/", "Q/x/s/deep.txt=deep file", "Q/y/", "Q/y/f/",
                 "Q/y/f/inner.txt=the file", "nudge.txt=wakes the link"});
}
