// The up task manager: classification and pruning as tables, placement,
// results, parent-folder creation, waiting and failure, with scripted
// operations registered in a real dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <unistd.h>

#include "TaskTestSupport.h"
#include "client/core/account/AccountData.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/NameConflictRegistry.h"
#include "client/sync/tasks/SyncUpTaskManager.h"

namespace {

using enginetest::EngineTest;
using enginetest::MakeUp;
using Tasks = std::vector<std::pair<int, juce::String>>;

class UpTaskManagerTest : public enginetest::TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
  }
  void TearDown() override {
    TaskTest::TearDown();
  }
  using Changes = std::vector<std::tuple<int, std::string, std::string>>;
  // A change as the file-event filter queues it.
  void Change(int op, const std::string& path, const std::string& src = {}) { Queue(m_manager, op, path, src); }
  void Queue(SyncUpTaskManager& manager, int op, const std::string& path, const std::string& src) {
    UpSyncTask* task = MakeUp(op, P(path), src.empty() ? juce::String() : P(src));
    manager.ClassifyTask(task);
    manager.AddTask(task);
  }
  // The file queue a fresh manager holds after the changes (op, path, source).
  Tasks FileQueueAfter(const Changes& changes) {
    SyncUpTaskManager manager(&m_dispatcher);
    for (const auto& [op, path, src] : changes) Queue(manager, op, path, src);
    return manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND);
  }
  juce::String P(const std::string& relative) { return m_rootPath + "/" + juce::String(relative); }
  Tasks Files() { return m_manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND); }
  Tasks Folders() { return m_manager.DescribeQueue(UP_QUEUE_NO_DEPEND); }
  Tasks Waiting() { return m_manager.DescribeQueue(UP_QUEUE_WAIT_AND_DEPEND); }

  SyncUpTaskManager m_manager{&m_dispatcher};
};

TEST_F(UpTaskManagerTest, FileChangesPruneOlderChangesOfTheSamePathButNeverTheHead) {
  struct Row {
    const char* name;
    Changes changes;
    Tasks expected;
  };
  const std::vector<Row> rows = {
      {"a new add of a queued add or modify leaves the newest",
       {{1, "h", ""}, {1, "a", ""}, {5, "a", ""}, {1, "a", ""}},
       {{1, P("h")}, {1, P("a")}}},
      {"the head is never pruned",
       {{1, "a", ""}, {5, "a", ""}},
       {{1, P("a")}, {5, P("a")}}},
      {"a modify that replaces a pending add stays an add",
       {{1, "h", ""}, {1, "a", ""}, {5, "a", ""}},
       {{1, P("h")}, {1, P("a")}}},
      {"a delete drops the queued uploads and deletes of the path",
       {{1, "h", ""}, {1, "a", ""}, {3, "a", ""}, {5, "b", ""}, {3, "a", ""}},
       {{1, P("h")}, {5, P("b")}, {3, P("a")}}},
      {"a rename of a queued add renames the add",
       {{1, "h", ""}, {1, "a", ""}, {4, "b", "a"}},
       {{1, P("h")}, {1, P("b")}}},
      {"two renames become one from the first name",
       {{1, "h", ""}, {4, "b", "a"}, {4, "c", "b"}},
       {{1, P("h")}, {4, P("c")}}},
      {"a move of a queued add moves the add",
       {{1, "h", ""}, {1, "x/a", ""}, {2, "y/a", "x/a"}},
       {{1, P("h")}, {1, P("y/a")}}},
      {"a move drops a queued delete of its target",
       {{1, "h", ""}, {3, "y/a", ""}, {2, "y/a", "x/a"}},
       {{1, P("h")}, {2, P("y/a")}}},
      {"a rename over a new file drops the file's add",
       {{1, "h", ""}, {1, "a", ""}, {4, "a", "s"}},
       {{1, P("h")}, {4, P("a")}}},
      {"so does a move",
       {{1, "h", ""}, {1, "y/a", ""}, {2, "y/a", "x/a"}},
       {{1, P("h")}, {2, P("y/a")}}},
      {"a new file that left its name before is kept",
       {{1, "h", ""}, {1, "a", ""}, {4, "b", "a"}, {4, "a", "s"}},
       {{1, P("h")}, {1, P("b")}, {4, P("a")}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FileQueueAfter(row.changes), row.expected) << row.name;
  }
}

// A stored file saved anew (an add or a change queued) and renamed or moved
// before the upload ran: the rename or move itself goes up (it brings the
// new content after it), never an upload of a new file under the new name.
TEST_F(UpTaskManagerTest, ARelocationOfAStoredFileWithAQueuedUploadStaysARelocation) {
  const std::vector<std::tuple<int, int, std::string>> cases = {
      {UP_OP_FILE_ADD, UP_OP_FILE_RENAME, "b"},
      {UP_OP_FILE_MODIFY, UP_OP_FILE_RENAME, "b"},
      {UP_OP_FILE_ADD, UP_OP_FILE_MOVE, "d/a"},
  };
  for (const auto& [transfer, relocation, target] : cases) {
    SyncUpTaskManager manager(&m_dispatcher);
    for (UpSyncTask* task : {MakeUp(UP_OP_FILE_ADD, P("h")), MakeUp(transfer, P("a")), MakeUp(relocation, P(target), P("a"))}) {
      if (task->m_sSrcPath == P("a")) task->m_nID = task->m_nSrcID = 9;  // stored
      manager.ClassifyTask(task);
      manager.AddTask(task);
    }
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), (Tasks{{1, P("h")}, {relocation, P(target)}}))
        << transfer << " then " << relocation;
  }
}

// A stored file moved with new content, then renamed in its new folder before
// anything went up: the rename follows the move (and brings the content after
// it); folded into the content's upload, the file would go up a second time.
TEST_F(UpTaskManagerTest, ARenameRightAfterAMoveOfAStoredFileStaysARename) {
  Change(1, "h");
  UpSyncTask* move = MakeUp(UP_OP_FILE_MOVE, P("d/a"), P("a"));
  move->m_nSrcID = 9;  // stored
  m_manager.ClassifyTask(move);
  m_manager.AddTask(move);
  Change(5, "d/a");
  Change(4, "d/b", "d/a");
  EXPECT_EQ(Files(), (Tasks{{1, P("h")}, {2, P("d/a")}, {4, P("d/b")}}));
}

TEST_F(UpTaskManagerTest, TheSecondRenameKeepsTheFirstSourcePath) {
  Change(1, "h");
  Change(4, "b", "a");
  Change(4, "c", "b");
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("a"), isFile));  // the merged rename's source
  EXPECT_FALSE(m_manager.FindTaskByPath(P("b"), isFile));
  EXPECT_EQ(isFile, 0);
}

// A renamed file renamed on, and another file renamed onto the first name:
// only for the first rename does a later change take a file away from that
// name (the one that finishes it must not take what stands there for its file).
TEST_F(UpTaskManagerTest, AFileLeavingANameAfterATaskIsToldFromOneLeavingBefore) {
  std::vector<UpSyncTask*> renames;
  for (const auto& [to, from] : {std::pair{"r", "a"}, {"b", "r"}, {"r", "c"}}) {
    renames.push_back(MakeUp(UP_OP_FILE_RENAME, P(to), P(from)));
    m_manager.ClassifyTask(renames.back());
    m_manager.AddTask(renames.back());
  }
  ASSERT_EQ(Files().size(), 3u);
  EXPECT_TRUE(m_manager.IsFileLeavingAfter(P("r"), renames[0]->m_nSequence));
  EXPECT_FALSE(m_manager.IsFileLeavingAfter(P("r"), renames[1]->m_nSequence));
  EXPECT_FALSE(m_manager.IsFileLeavingAfter(P("r"), renames[2]->m_nSequence));
  EXPECT_TRUE(m_manager.IsFileLeavingBefore(P("r"), renames[2]->m_nSequence));
}

TEST_F(UpTaskManagerTest, AFolderDeleteDropsTheQueuedChangesBelowIt) {
  Change(6, "keep");           // head of no-depend
  Change(6, "d/sub");
  Change(8, "d/new", "d/old");
  Change(6, "other");
  Change(1, "h");              // head of file-and-depend
  Change(1, "d/f1");
  Change(5, "dx/f2");          // a look-alike sibling stays
  Change(2, "e/f3", "d/f3");   // a move out of the folder stays, and goes first
  Change(7, "d");
  EXPECT_EQ(Folders(), (Tasks{{6, P("keep")}, {6, P("other")}}));
  EXPECT_EQ(Files(), (Tasks{{1, P("h")}, {5, P("dx/f2")}, {2, P("e/f3")}, {7, P("d")}}));

  // Without moves out, the deletion is folder work.
  Change(7, "x");
  EXPECT_EQ(Folders(), (Tasks{{6, P("keep")}, {6, P("other")}, {7, P("x")}}));
}

TEST_F(UpTaskManagerTest, AFolderDeleteBehindMovesOutOfItRunsAloneAfterThem) {
  m_manager.SetUploadsInFlight(3);
  Change(2, "e/f1", "d/f1");
  Change(2, "e/f2", "d/f2");
  Change(7, "d");
  Change(1, "later");
  m_script.Push({0, 0, 0, 0});
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(Files(), (Tasks{{7, P("d")}, {1, P("later")}}));
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(Files(), (Tasks{{1, P("later")}}));
}

// A folder's removal queued as folder work, then moves out of it found
// later (the folder moved into a folder renamed right after, say) and the
// removal queued again: only the removal behind the moves stays, whether the
// earlier one waited behind other folder work or at the head between tries.
TEST_F(UpTaskManagerTest, AFolderDeleteQueuedAgainBehindLaterMovesOutOfItReplacesTheEarlierOne) {
  Change(6, "keep");
  Change(7, "d");
  Change(2, "e/f1", "d/f1");
  Change(7, "d");
  EXPECT_EQ(Folders(), (Tasks{{6, P("keep")}}));
  EXPECT_EQ(Files(), (Tasks{{2, P("e/f1")}, {7, P("d")}}));

  Change(7, "x");
  EXPECT_EQ(Folders(), (Tasks{{6, P("keep")}, {7, P("x")}}));
  m_script.Push({0, 0, 0, 0});
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 0);
  ASSERT_EQ(Folders(), (Tasks{{7, P("x")}}));
  Change(2, "e/f2", "x/f2");
  Change(7, "x");
  EXPECT_EQ(Files(), (Tasks{{2, P("e/f1")}, {7, P("d")}, {2, P("e/f2")}, {7, P("x")}}));
  // The head is cancelled: its run ends it without a request.
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), SYNC_RESULT_CANCEL);
  EXPECT_EQ(Folders(), Tasks{});
}

TEST_F(UpTaskManagerTest, AFileMovedIntoAFolderThatGoesIsRemovedFromItsOldPlace) {
  // The move itself has nowhere to go; the file must still leave its old
  // place on the service, head or not.
  for (const bool atHead : {false, true}) {
    SCOPED_TRACE(atHead);
    SyncUpTaskManager manager{&m_dispatcher};
    auto change = [&](int op, const std::string& path, const std::string& src = {}) {
      UpSyncTask* task = MakeUp(op, P(path), src.empty() ? juce::String() : P(src));
      manager.ClassifyTask(task);
      manager.AddTask(task);
    };
    Tasks expected;
    if (!atHead) {
      change(1, "h");
      expected.push_back({1, P("h")});
    }
    change(2, "d/in.txt", "in.txt");
    change(2, "d/sub/x.txt", "d/x.txt");  // moved within: goes with the folder
    change(7, "d");
    expected.push_back({3, P("in.txt")});
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), expected);
  }
}

// A folder moved on from the place a move took it to, before the moves of
// files into it went up: the walk of its later place takes those moves on
// from there, so its removal at that place keeps them as moves and waits
// behind them; queued again behind the moves out found since, it replaces
// the earlier one. A folder that stands where it was moved, or back at the
// place removed (moved away and straight back), or was not moved, takes its
// files' old places away.
TEST_F(UpTaskManagerTest, AFolderMovedOnKeepsTheMovesIntoItForItsLaterWalk) {
  juce::File(P("x")).createDirectory();
  struct Case {
    const char* movedTo;
    bool standsAgain;
  };
  for (const Case c : {Case{"gone", false}, Case{"gone", true}, Case{"x", false}, Case{"", false}}) {
    SCOPED_TRACE(std::string(c.movedTo) + (c.standsAgain ? ", back again" : ""));
    const bool movedOn = std::string(c.movedTo) == "gone" && !c.standsAgain;
    juce::File(P("d")).deleteRecursively();
    if (c.standsAgain) juce::File(P("d")).createDirectory();
    SyncUpTaskManager manager{&m_dispatcher};
    auto removal = [&] {
      UpSyncTask* task = MakeUp(7, P("d"));
      if (*c.movedTo) task->m_sMovedTo = P(c.movedTo);
      manager.ClassifyTask(task);
      manager.AddTask(task);
    };
    Queue(manager, 1, "h", "");
    Queue(manager, 2, "d/in.txt", "in.txt");
    removal();
    if (!movedOn) {
      EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), (Tasks{{1, P("h")}, {3, P("in.txt")}}));
      EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_NO_DEPEND), (Tasks{{7, P("d")}}));
      continue;
    }
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), (Tasks{{1, P("h")}, {2, P("d/in.txt")}, {7, P("d")}}));
    Queue(manager, 2, "gone/in.txt", "d/in.txt");
    removal();
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND),
              (Tasks{{1, P("h")}, {2, P("d/in.txt")}, {2, P("gone/in.txt")}, {7, P("d")}}));
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_NO_DEPEND), Tasks{});
  }
}

// A new folder moved to d, away and straight back, its files moved in from
// a synced folder: its arrival, leaving and return are queued as addition,
// removal and addition. The service never had it at d, so the removal goes
// and the moves stay moves, for the item each names. Turned into removals
// of their old places, with the files sent anew inside the folder, a file
// another device had moved elsewhere meanwhile stood on the service twice.
// A removal with a folder of the service to take (a row, or a rename queued
// to the path) still takes the moved-in files' old places away.
TEST_F(UpTaskManagerTest, AFolderBackAtAPlaceTheServiceNeverHadKeepsTheMovesIntoIt) {
  juce::File(P("d")).createDirectory();
  for (const bool renamedThere : {false, true}) {
    SCOPED_TRACE(renamedThere ? "renamed there" : "added there");
    SyncUpTaskManager manager{&m_dispatcher};
    Queue(manager, 1, "h", "");
    if (renamedThere)
      Queue(manager, 8, "d", "old");
    else
      Queue(manager, 6, "d", "");
    Queue(manager, 2, "d/in.txt", "in.txt");
    UpSyncTask* removal = MakeUp(7, P("d"));
    removal->m_sMovedTo = P("gone");
    manager.ClassifyTask(removal);
    manager.AddTask(removal);
    Queue(manager, 6, "d", "");
    if (renamedThere) {
      EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), (Tasks{{1, P("h")}, {3, P("in.txt")}}));
      continue;
    }
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), (Tasks{{1, P("h")}, {2, P("d/in.txt")}}));
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_NO_DEPEND), (Tasks{{6, P("d")}, {6, P("d")}}));
  }
}

// So with a file renamed (or moved) inside such a folder, head or not: the
// walk of the later place moves the file out from the name that change
// gives, so the change stays ahead of the removal, which replaces itself
// behind that move out when queued again. Not moved on, the folder takes
// the change along.
TEST_F(UpTaskManagerTest, AFolderMovedOnKeepsTheRenamesInsideItForItsLaterWalk) {
  for (const bool movedOn : {true, false}) {
    for (const bool atHead : {false, true}) {
      SCOPED_TRACE(std::string(movedOn ? "moved on" : "not moved") + (atHead ? ", at head" : ""));
      juce::File(P("d")).deleteRecursively();
      SyncUpTaskManager manager{&m_dispatcher};
      auto removal = [&] {
        UpSyncTask* task = MakeUp(7, P("d"));
        if (movedOn) task->m_sMovedTo = P("gone");
        manager.ClassifyTask(task);
        manager.AddTask(task);
      };
      Tasks expected;
      auto then = [&](const Tasks& more) {
        Tasks all = expected;
        all.insert(all.end(), more.begin(), more.end());
        return all;
      };
      if (!atHead) {
        Queue(manager, 1, "h", "");
        expected.push_back({1, P("h")});
      }
      Queue(manager, 4, "d/c.txt", "d/x");
      Queue(manager, 2, "d/sub/m", "d/m");
      removal();
      int isFile = 0;
      if (!movedOn) {
        EXPECT_FALSE(manager.FindTaskByPath(P("d/c.txt"), isFile)) << "the rename goes with the folder";
        continue;
      }
      EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND),
                then({{4, P("d/c.txt")}, {2, P("d/sub/m")}, {7, P("d")}}));
      Queue(manager, 2, "gone/c.txt", "d/c.txt");
      removal();
      EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND),
                then({{4, P("d/c.txt")}, {2, P("d/sub/m")}, {2, P("gone/c.txt")}, {7, P("d")}}));
      EXPECT_TRUE(manager.FindTaskByPath(P("d/x"), isFile)) << "the rename is not cancelled";
    }
  }
}

// Renamed or moved inside the folder, or moved into it, and then carried out
// with it: the moves out start from the names those changes give, so they
// stay, in order, head or not; a change inside that nothing carries out goes
// with the folder.
TEST_F(UpTaskManagerTest, AFolderDeleteKeepsTheChangesInsideItThatItsMovesOutStartFrom) {
  for (const bool atHead : {false, true}) {
    SCOPED_TRACE(atHead);
    Changes changes = {{2, "d/m", "m"},   {4, "d/b", "d/a"},         {2, "d/sub/c", "d/c"}, {4, "d/y", "d/x"},
                       {2, "e/b", "d/b"}, {2, "e/sub/c", "d/sub/c"}, {2, "e/m", "d/m"},     {7, "d", ""}};
    Tasks expected = {{2, P("d/m")},     {4, P("d/b")}, {2, P("d/sub/c")}, {2, P("e/b")},
                      {2, P("e/sub/c")}, {2, P("e/m")}, {7, P("d")}};
    if (!atHead) {
      changes.insert(changes.begin(), {1, "h", ""});
      expected.insert(expected.begin(), {1, P("h")});
    }
    SyncUpTaskManager manager{&m_dispatcher};
    for (const auto& [op, path, src] : changes) Queue(manager, op, path, src);
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND), expected);
    int isFile = 0;
    EXPECT_TRUE(manager.FindTaskByPath(P("d/a"), isFile)) << "the rename is not cancelled";
  }
}

// A folder inside renamed (once or twice) and then carried out with the
// folder, whose files move out item by item from under the new name: the
// renames stay ahead of the moves, in order; a folder rename inside that
// nothing carries out goes with the folder.
TEST_F(UpTaskManagerTest, AFolderDeleteKeepsTheFolderRenamesInsideItThatItsMovesOutStartFrom) {
  Change(6, "keep");  // head of no-depend
  Change(8, "d/T", "d/S");
  Change(8, "d/U", "d/T");
  Change(8, "d/Y", "d/X");
  Change(6, "e/d");
  Change(6, "e/d/U");
  Change(2, "e/d/U/a", "d/U/a");
  Change(7, "d");
  EXPECT_EQ(Folders(), (Tasks{{6, P("keep")}, {8, P("d/T")}, {8, P("d/U")}, {6, P("e/d")}, {6, P("e/d/U")}}));
  EXPECT_EQ(Files(), (Tasks{{2, P("e/d/U/a")}, {7, P("d")}}));
}

TEST_F(UpTaskManagerTest, AFolderDeleteCancelsTheFileHeadBelowIt) {
  Change(1, "d/running");
  Change(7, "d");
  // Still queued, but no change of the path any more.
  ASSERT_TRUE(m_manager.IsPathNamedByAnyTask(P("d/running")));
  int isFile = 0;
  EXPECT_FALSE(m_manager.FindTaskByPath(P("d/running"), isFile));
  m_script.Push({0});
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 4);  // folder work first
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 0);
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 1);  // the cancelled head ends without running
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

TEST_F(UpTaskManagerTest, AFolderRenameRewritesTheQueuedFilePaths) {
  Change(1, "h");
  Change(1, "old/a");
  Change(3, "old/b");
  Change(4, "old/d", "old/c");
  Change(2, "elsewhere/e", "old/e");
  Change(1, "older/f");  // a look-alike sibling
  Change(8, "new", "old");
  EXPECT_EQ(Files(), (Tasks{{1, P("h")}, {1, P("new/a")}, {3, P("new/b")}, {4, P("new/d")}, {2, P("elsewhere/e")},
                            {1, P("older/f")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("new/c"), isFile));
  EXPECT_TRUE(m_manager.FindTaskByPath(P("new/e"), isFile));
}

// A folder's removal waiting behind the moves out of it, and then its parent
// renamed: it removes the folder under the parent's new name, where its row
// is once the rename is up.
TEST_F(UpTaskManagerTest, AFolderRenameRewritesAFolderRemovalWaitingBehindMovesOutOfIt) {
  Change(2, "e/f1", "p/d/f1");
  Change(7, "p/d");
  Change(8, "P", "p");
  EXPECT_EQ(Files(), (Tasks{{2, P("e/f1")}, {7, P("P/d")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("P/d/f1"), isFile));
}

// A folder moved away from its name waits to be removed behind the moves out
// of it, and another folder is renamed to that name: the service holds the
// name until the removal is up, so the rename waits behind it, and so do the
// folder changes in the renamed folder. The rows keep the folder's old name
// until then, and the paths map back and forth through that rename too.
TEST_F(UpTaskManagerTest, AFolderRenamedToTheNameOfAFolderStillToBeRemovedWaitsBehindTheRemoval) {
  Change(2, "S/x/C/f", "C/f");
  Change(7, "C");
  Change(8, "C", "S");
  Change(6, "C/new");
  Change(7, "C/x/old");
  Change(8, "D", "T");
  EXPECT_EQ(Folders(), (Tasks{{8, P("D")}}));
  EXPECT_EQ(Files(), (Tasks{{2, P("C/x/C/f")}, {7, P("C")}, {8, P("C")}, {6, P("C/new")}, {7, P("C/x/old")}}));
  EXPECT_EQ(m_manager.PathBeforeFolderRenames(P("C/x/C")), P("S/x/C"));
  EXPECT_EQ(m_manager.PathAfterFolderRenames(P("S/x/C")), P("C/x/C"));
}

// Another folder (S) renamed to the name of a folder moved away (C) before
// the removal of C is queued, behind a file's move out of C into the renamed
// folder: the move's new place lies under the name, yet outside the folder
// removed. The removal waits behind the move, the rename behind the removal,
// and the renamed folder's own changes since behind the rename; the folder
// made there stays with the folder changes.
TEST_F(UpTaskManagerTest, AFolderRemovalTellsAFolderRenamedToItsNameFromItself) {
  SyncFolderData removed = FolderRow(10, P("C"), 1), renamed = FolderRow(20, P("S"), 1);
  ASSERT_TRUE(SaveSyncFolderData(removed));
  ASSERT_TRUE(SaveSyncFolderData(renamed));
  std::filesystem::create_directories((P("C/x/y/C")).toStdString());
  Change(6, "S/C");  // the first move, read as a new folder and the removal
  Change(7, "C");
  Change(8, "C", "S");
  Change(6, "C/x/y/C");
  Change(5, "C/b.txt");
  Change(2, "C/x/y/C/a.txt", "C/a.txt");
  Change(7, "C");
  EXPECT_EQ(Folders(), (Tasks{{6, P("S/C")}, {6, P("C/x/y/C")}}));
  EXPECT_EQ(Files(), (Tasks{{2, P("C/x/y/C/a.txt")}, {7, P("C")}, {8, P("C")}, {5, P("C/b.txt")}}));
}

// The same with a new folder (S, its addition queued, no row yet) renamed to
// the name, and the moved folder renamed inside it: the removal of the
// stored folder C, queued again behind the file's move out of it, keeps the
// renamed folder's changes (the move, the inner rename) as theirs, and the
// rename goes behind the removal.
TEST_F(UpTaskManagerTest, AFolderRemovalTellsANewFolderRenamedToItsNameFromItself) {
  SyncFolderData removed = FolderRow(10, P("C"), 1);
  ASSERT_TRUE(SaveSyncFolderData(removed));
  std::filesystem::create_directories((P("C/R")).toStdString());
  auto removeC = [&] {
    UpSyncTask* task = MakeUp(7, P("C"));
    task->m_nID = 10;
    m_manager.ClassifyTask(task);
    m_manager.AddTask(task);
  };
  Change(6, "S/C");  // the move, read as its new place (named before the rename) and the removal
  removeC();
  Change(6, "S");
  Change(8, "C", "S");
  Change(8, "C/R", "C/C");
  Change(2, "C/R/a.txt", "C/a.txt");  // the walk of the renamed folder
  removeC();
  EXPECT_EQ(Folders(), (Tasks{{6, P("S/C")}, {6, P("S")}}));
  EXPECT_EQ(Files(), (Tasks{{2, P("C/R/a.txt")}, {7, P("C")}, {8, P("C")}, {8, P("C/R")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("C/R/a.txt"), isFile));  // not cancelled
}

// A folder made at the name a queued rename or move takes a file from, or in
// such a folder, waits behind it among the file changes: sent first, it would
// meet the file on the service and be given another name. A rename of its
// parent takes it along. Elsewhere a new folder goes with the folder changes.
TEST_F(UpTaskManagerTest, AFolderMadeAtTheNameAFileLeavesWaitsBehindThatFile) {
  Change(4, "p/S", "p/R");
  Change(2, "d/N", "p/N");
  Change(6, "p/R");
  Change(6, "p/R/sub");
  Change(6, "p/N");
  Change(6, "p/Q");
  Change(6, "p/R2");  // a look-alike
  EXPECT_EQ(Folders(), (Tasks{{6, P("p/Q")}, {6, P("p/R2")}}));
  EXPECT_EQ(Files(), (Tasks{{4, P("p/S")}, {2, P("d/N")}, {6, P("p/R")}, {6, P("p/R/sub")}, {6, P("p/N")}}));
  Change(8, "P", "p");
  EXPECT_EQ(Files(), (Tasks{{4, P("P/S")}, {2, P("d/N")}, {6, P("P/R")}, {6, P("P/R/sub")}, {6, P("P/N")}}));
}

// Queued folder renames map a path on the disk back to where the rows keep
// it, through each rename, last first; other paths stay as they are.
TEST_F(UpTaskManagerTest, APathGoesBackThroughTheQueuedFolderRenamesToItsRowsPlace) {
  Change(8, "B", "A");
  Change(8, "B/y", "B/x");
  EXPECT_EQ(m_manager.PathBeforeFolderRenames(P("B/y/f.txt")), P("A/x/f.txt"));
  EXPECT_EQ(m_manager.PathBeforeFolderRenames(P("B/z.txt")), P("A/z.txt"));
  EXPECT_EQ(m_manager.PathBeforeFolderRenames(P("By/f.txt")), P("By/f.txt"));
  EXPECT_EQ(m_manager.PathAfterFolderRenames(P("A/x/f.txt")), P("B/y/f.txt"));
}

// The service renamed a folder here while a rename below it stood in a run
// (held back by that very folder's move, to run again): run again, it looks
// for the file at the folder's new name, not where nothing is any more.
TEST_F(UpTaskManagerTest, ADownFolderRenameDuringARunRepathsTheTaskThatRunsAgain) {
  Change(4, "box/A.txt", "box/a.txt");
  bool repathed = false;
  m_script.during = [&](SyncBaseOperation&) {
    if (repathed) return;
    repathed = true;
    m_manager.RepathUnder(P("box"), P("Box"));
  };
  m_script.Push({4, 0});
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 4);
  EXPECT_EQ(Files(), (Tasks{{4, P("Box/A.txt")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("Box/a.txt"), isFile)) << "the source kept the old folder's name";
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(m_script.Ran().back(), "up 4 " + P("Box/A.txt"));
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

// The same, but the run found the source gone from the rows (they follow the
// folder first) and gave up: the rename the user made offline is not dropped,
// it runs again at the folder's new name. A run that gives up with no folder
// moved under it is still dropped.
TEST_F(UpTaskManagerTest, ARunThatGaveUpWhileItsFolderWasRenamedRunsAgainThere) {
  Change(4, "box/b.png", "box/a.txt");
  bool repathed = false;
  m_script.during = [&](SyncBaseOperation&) {
    if (repathed) return;
    repathed = true;
    m_manager.RepathUnder(P("box"), P("docs"));
  };
  m_script.Push({SYNC_RESULT_CANCEL, SYNC_RESULT_SUCCESS});
  m_manager.RunUpFileAndDepandUpTask();
  EXPECT_EQ(Files(), (Tasks{{4, P("docs/b.png")}})) << "the rename was dropped";
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(m_script.Ran().back(), "up 4 " + P("docs/b.png"));
  EXPECT_TRUE(m_manager.AreQueuesEmpty());

  Change(4, "docs/c.png", "docs/b.png");
  m_script.Push({SYNC_RESULT_CANCEL});
  m_manager.RunUpFileAndDepandUpTask();
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

// A folder renamed to the name a file left (case only) was given another
// name by the service, which still held the file there: the changes below the
// folder and the folder's own follow it; the file's rename from that very
// path is a change of another item and keeps its paths.
TEST_F(UpTaskManagerTest, AFolderGivenAFreeNameLeavesAFileChangeAtItsOldPathAlone) {
  Change(4, "Box", "box");
  Change(8, "box", "R");
  Change(1, "box/a.txt");
  Change(6, "box/sub");
  m_manager.RepathUnder(P("box"), P("box (1)"));
  EXPECT_EQ(Files(), (Tasks{{4, P("Box")}, {1, P("box (1)/a.txt")}, {6, P("box (1)/sub")}}));
  EXPECT_EQ(Folders(), (Tasks{{8, P("box (1)")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("box"), isFile));
  EXPECT_EQ(isFile, 1) << "the file's rename no longer leaves its name";
  EXPECT_EQ(m_manager.PathBeforeFolderRenames(P("box (1)/b.txt")), P("R/b.txt"));
}

// The user removed folder box (its removal waits) and renamed R to box,
// which the service named "box (1)": the changes below the name follow the
// renamed folder, but box's own removal stays at box, where its rows are.
TEST_F(UpTaskManagerTest, AFolderGivenAFreeNameLeavesTheRemovalOfTheFolderThatHadTheNameAlone) {
  UpSyncTask* removal = MakeUp(UP_OP_FOLDER_DELETE, P("box"));
  removal->m_nID = removal->m_nSrcID = 9;  // stored
  m_manager.ClassifyTask(removal);
  m_manager.AddTask(removal);
  Change(8, "box", "R");
  Change(1, "box/a.txt");
  EXPECT_TRUE(m_manager.IsFolderRemovalQueued(P("box"), 9));
  EXPECT_FALSE(m_manager.IsFolderRemovalQueued(P("box"), 8));
  m_manager.RepathUnder(P("box"), P("box (1)"), 9);
  EXPECT_EQ(Folders(), (Tasks{{7, P("box")}, {8, P("box (1)")}}));
  EXPECT_EQ(Files(), (Tasks{{1, P("box (1)/a.txt")}}));
  EXPECT_TRUE(m_manager.IsFolderRemovalQueued(P("box"), 9));
}

// The same, with box's removal queued behind the rename: once the rename is
// done under "box (1)", the tasks queued at box take that name, but box's
// removal stays at box. Carried along, it took the renamed folder off the
// service and left box there with what it held.
TEST_F(UpTaskManagerTest, ARenameGivenAFreeNameLeavesTheRemovalQueuedBehindItOfTheFolderThatHadTheName) {
  Change(8, "box", "R");
  UpSyncTask* removal = MakeUp(UP_OP_FOLDER_DELETE, P("box"));
  removal->m_nID = removal->m_nSrcID = 9;  // stored
  m_manager.ClassifyTask(removal);
  m_manager.AddTask(removal);
  ASSERT_EQ(Folders(), (Tasks{{8, P("box")}, {7, P("box")}}));
  m_dispatcher.GetOperationTable().SetUpFolderOp(8, [this](UpSyncFolder& item) {
    struct Renamed : SyncBaseOperation {
      UpSyncTask* task;
      juce::String newName;
      Renamed(UpSyncTask* t, juce::String n) : task(t), newName(std::move(n)) {}
      int Execute_SyncOperation() override { return 0; }
      int Success_SyncOperation() override {
        task->m_bRenamePending = 1;
        task->m_sNewName = newName;
        task->m_nRemovalKeptID = 9;
        return 0;
      }
    };
    return std::make_shared<Renamed>(item.m_pTask, P("box (1)"));
  });
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 0);
  EXPECT_EQ(Folders(), (Tasks{{7, P("box")}}));
  EXPECT_TRUE(m_manager.IsFolderRemovalQueued(P("box"), 9));
}

// The user renamed a file in folder P, moved it out, and renamed folder R to
// P; the service gave R the name "P (1)". The rename and the move queued
// before R took the name are of the other P's file, whose row is at P: they
// keep their paths. A change made in the renamed folder after follows it.
TEST_F(UpTaskManagerTest, AFolderGivenAFreeNameLeavesTheChangesOfTheFolderThatHadTheNameBeforeIt) {
  Change(4, "P/a.txt", "P/b.png");
  Change(2, "d/a.txt", "P/a.txt");
  Change(8, "P", "R");
  Change(1, "P/c.txt");
  m_dispatcher.GetOperationTable().SetUpFolderOp(8, [this](UpSyncFolder& item) {
    struct Renamed : SyncBaseOperation {
      UpSyncTask* task;
      std::function<void()> answer;
      Renamed(UpSyncTask* t, std::function<void()> a) : task(t), answer(std::move(a)) {}
      int Execute_SyncOperation() override { return 0; }
      int Success_SyncOperation() override {
        answer();
        return 0;
      }
    };
    UpSyncTask* task = item.m_pTask;
    // As the rename's answer with the free name does.
    return std::make_shared<Renamed>(task, [this, task] {
      m_manager.RepathUnder(P("P"), P("P (1)"));
      task->m_bRenamePending = 1;
      task->m_sNewName = P("P (1)");
    });
  });
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 0);
  EXPECT_EQ(Files(), (Tasks{{4, P("P/a.txt")}, {2, P("d/a.txt")}, {1, P("P (1)/c.txt")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("P/b.png"), isFile)) << "the rename left the other P's file";
}

TEST_F(UpTaskManagerTest, AChangeOfAWaitingPathWaitsToo) {
  auto* waiting0 = MakeUp(1, P("w0"));
  waiting0->m_nQueue = UP_QUEUE_WAIT_AND_DEPEND;
  m_manager.AddTask(waiting0);
  auto* waiting = MakeUp(1, P("w"));
  waiting->m_nQueue = UP_QUEUE_WAIT_AND_DEPEND;
  m_manager.AddTask(waiting);
  Change(5, "w");
  Change(4, "v", "w");
  Change(6, "w");  // a folder add never waits
  Change(5, "w0");  // the wait queue's head is not compared
  EXPECT_EQ(Waiting(), (Tasks{{1, P("w0")}, {1, P("w")}, {5, P("w")}, {4, P("v")}}));
  EXPECT_EQ(Folders(), (Tasks{{6, P("w")}}));
  EXPECT_EQ(Files(), (Tasks{{5, P("w0")}}));
}

TEST_F(UpTaskManagerTest, PlacementBehindTheHeadAndAtTheFront) {
  Change(1, "a");
  Change(1, "b");
  auto* behind = MakeUp(1, P("c"));
  behind->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
  behind->m_nPlacement = PLACE_BEHIND_HEAD;
  m_manager.AddTask(behind);
  auto* front = MakeUp(3, P("d"));
  front->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
  front->m_nPlacement = PLACE_FRONT;
  m_manager.AddTask(front);
  m_manager.AddTask(MakeUp(0, P("none")));
  EXPECT_EQ(Files(), (Tasks{{3, P("d")}, {1, P("a")}, {1, P("c")}, {1, P("b")}}));
}

TEST_F(UpTaskManagerTest, RetriesKeepTheHeadThreeTimesThenItFailsAndIsReported) {
  Change(1, "a");
  Change(1, "b");
  m_script.Push({3, 3, 3, 3});
  for (int run = 0; run < 3; ++run) EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 3);
  EXPECT_EQ(Files().front().second, P("a"));
  EXPECT_TRUE(m_sink.PathStates().empty());
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 3);
  EXPECT_EQ(Files(), (Tasks{{1, P("b")}}));
  EXPECT_EQ(m_sink.PathStates(), (std::vector<std::pair<juce::String, int>>{{P("a"), SYNC_PATH_FAILED}}));

  m_script.Push({2});
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 2);
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
  EXPECT_EQ(m_sink.PathStates().size(), 2u);
}

TEST_F(UpTaskManagerTest, FilesWaitForFolderWorkAndForTheFiltersHold) {
  Change(6, "d");
  Change(1, "d/a");
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 4);
  m_manager.SetBusyState(SyncUpTaskManager::BUSY_HOLD);
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 4);
  m_manager.SetBusyState(SyncUpTaskManager::BUSY_IDLE);
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 0);
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(m_script.Ran(), (std::vector<juce::String>{"up 6 " + P("d"), "up 1 " + P("d/a")}));
}

TEST_F(UpTaskManagerTest, AFileWhoseParentsHaveNoIdGetsFolderAddsOutermostFirst) {
  ASSERT_TRUE(juce::File(P("x/y/z")).createDirectory());
  Change(1, "x/y/z/f.txt");
  enginetest::SetUpFileEffect(m_dispatcher, 1, [](UpSyncTask& task) {
    task.m_nWaitReason = UP_WAIT_NO_PARENT_ID;
    return 4;
  });
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 4);
  EXPECT_EQ(Files(), (Tasks{{6, P("x")}, {6, P("x/y")}, {6, P("x/y/z")}, {1, P("x/y/z/f.txt")}}));

  // A parent that is gone drops the task.
  Change(1, "gone/f.txt");
  SyncUpTaskManager other(&m_dispatcher);
  UpSyncTask* task = MakeUp(1, P("gone/f.txt"));
  task->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
  other.AddTask(task);
  EXPECT_EQ(other.RunUpFileAndDepandUpTask(), 4);
  EXPECT_TRUE(other.AreQueuesEmpty());
}

// The service lost the file's folder (another party deleted it) while the
// folder above it still stands there under this computer's row: only the
// lost folder is made again. Made again too, the folder above would become a
// second folder of its name where another party renamed it meanwhile.
TEST_F(UpTaskManagerTest, OnlyTheParentsWithoutARowAreMadeAgain) {
  ASSERT_TRUE(juce::File(P("x/y/z")).createDirectory());
  SyncFolderData row = FolderRow(40, P("x"), 1);
  ASSERT_TRUE(SaveSyncFolderData(row));
  Change(1, "x/y/z/f.txt");
  enginetest::SetUpFileEffect(m_dispatcher, 1, [](UpSyncTask& task) {
    task.m_nWaitReason = UP_WAIT_NO_PARENT_ID;
    return 4;
  });
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 4);
  EXPECT_EQ(Files(), (Tasks{{6, P("x/y")}, {6, P("x/y/z")}, {1, P("x/y/z/f.txt")}}));
}

// A folder made in a folder and the folder's rename, reported in that order:
// the new folder's parent has a row only once the rename is up. Made anew
// instead, it would be a second folder of that name on the service.
TEST_F(UpTaskManagerTest, AFolderWhoseParentsRenameIsQueuedWaitsBehindTheRename) {
  ASSERT_TRUE(juce::File(P("new/R")).createDirectory());
  Change(6, "new/R");
  Change(8, "new", "old");
  Change(6, "other");
  m_dispatcher.GetOperationTable().SetUpFolderOp(6, [](UpSyncFolder& item) {
    return std::make_shared<enginetest::EffectOp<UpSyncTask>>(item.m_pTask, [](UpSyncTask& task) {
      task.m_nWaitReason = UP_WAIT_NO_PARENT_ID;
      return 4;
    });
  });
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 4);
  EXPECT_EQ(Folders(), (Tasks{{8, P("new")}, {6, P("new/R")}, {6, P("other")}}));
}

// The other way round: the parent's rename takes its row away, and the new
// folder stands in a new folder of the old name whose own addition is not
// queued yet. It waits behind the rename: the parent still has the leaving
// folder's row, so no addition of the parent is queued in front of it, and
// left at the head it would keep the rename from ever running.
TEST_F(UpTaskManagerTest, AFolderWhoseParentsRowARenameTakesAwayWaitsBehindTheRename) {
  ASSERT_TRUE(juce::File(P("new/R")).createDirectory());
  ASSERT_TRUE(juce::File(P("d")).createDirectory());
  SyncFolderData leaving = FolderRow(40, P("new"), 1);
  ASSERT_TRUE(SaveSyncFolderData(leaving));
  Change(6, "new/R");
  Change(8, "d", "new");
  m_dispatcher.GetOperationTable().SetUpFolderOp(6, [](UpSyncFolder& item) {
    return std::make_shared<enginetest::EffectOp<UpSyncTask>>(item.m_pTask, [](UpSyncTask& task) {
      task.m_nWaitReason = UP_WAIT_NO_PARENT_ID;
      return 4;
    });
  });
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 4);
  EXPECT_EQ(Folders(), (Tasks{{8, P("d")}, {6, P("new/R")}}));
}

// A tree queued innermost first (what a walk at start or a folder moved from
// under it leaves to go up) is made in as many passes as it has folders and
// waits: each folder waits once, behind all of its parents' additions. Put
// behind the nearest one only, it came back in front of its parent each time
// that parent waited for its own, and the waits doubled with every level.
TEST_F(UpTaskManagerTest, ATreeQueuedInnermostFirstIsMadeOutermostFirstWithOneWaitPerFolder) {
  const std::vector<std::string> tree = {"t", "t/a", "t/a/b", "t/a/b/c", "t/a/b/c/d", "t/a/b/c/d/e"};
  ASSERT_TRUE(juce::File(P(tree.back())).createDirectory());
  for (auto folder = tree.rbegin(); folder != tree.rend(); ++folder) Change(6, *folder);
  const juce::String root = m_rootPath;
  std::vector<juce::String> made;
  juce::int64 nextID = 40;
  m_dispatcher.GetOperationTable().SetUpFolderOp(6, [&](UpSyncFolder& item) {
    return std::make_shared<enginetest::EffectOp<UpSyncTask>>(item.m_pTask, [&](UpSyncTask& task) {
      const juce::String parent = task.m_sPath.upToLastOccurrenceOf("/", false, false);
      SyncFolderData parentRow;
      if (parent != root && !SyncFileDataManager::SelectSyncFolderData(parent, parentRow)) {
        task.m_nWaitReason = UP_WAIT_NO_PARENT_ID;
        return 4;
      }
      SyncFolderData row = FolderRow(nextID++, task.m_sPath, parent == root ? 1 : parentRow.m_FolderID);
      EXPECT_TRUE(SaveSyncFolderData(row));
      made.push_back(task.m_sPath);
      return 0;
    });
  });
  size_t passes = 0;
  while (!Folders().empty() && passes < 200) {
    m_manager.RunNotDepandUpTask();
    ++passes;
  }
  std::vector<juce::String> outermostFirst;
  for (const std::string& folder : tree) outermostFirst.push_back(P(folder));
  EXPECT_EQ(made, outermostFirst);
  EXPECT_LE(passes, 2 * tree.size() - 1);
}

TEST_F(UpTaskManagerTest, ANameConflictMovesTheTaskAndItsLaterChangesToTheWaitQueue) {
  Change(1, "h");
  Change(1, "c");
  Change(5, "other");
  auto* later = MakeUp(5, P("c"));
  later->m_nQueue = UP_QUEUE_FILE_AND_DEPEND;
  m_manager.AddTask(later);  // behind the head, unpruned
  m_manager.RunUpFileAndDepandUpTask();  // "h" done
  enginetest::SetUpFileEffect(m_dispatcher, 1, [](UpSyncTask& task) {
    task.m_nWaitReason = UP_WAIT_NAME_CONFLICT;
    return 4;
  });
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 4);
  EXPECT_EQ(Waiting(), (Tasks{{1, P("c")}, {5, P("c")}}));
  EXPECT_EQ(Files(), (Tasks{{5, P("other")}}));
  // The registry finds the file gone: the wait ends as cancelled instead of
  // coming back to the head at once, for ever.
  NameConflictEntry entry;
  entry.m_sOldPath = P("c");
  entry.m_sNewPath = P("c (1)");
  entry.m_nOp = 1;
  entry.m_nNotified = 1;
  NameConflictRegistry::GetInstance()->Record(P("c"), entry);
  EXPECT_EQ(m_manager.RunWaitAndDepandUpTask(), 1);
  EXPECT_EQ(Waiting(), (Tasks{{5, P("c")}}));
}

TEST_F(UpTaskManagerTest, ASuccessfulRenameGivesLaterTasksTheNewName) {
  Change(6, "d");
  Change(6, "d");
  m_dispatcher.GetOperationTable().SetUpFolderOp(6, [this](UpSyncFolder& item) {
    m_dispatcher.GetOperationTable().SetUpFolderOp(6, {});
    struct Renamed : SyncBaseOperation {
      UpSyncTask* task;
      juce::String newName;
      Renamed(UpSyncTask* t, juce::String n) : task(t), newName(std::move(n)) {}
      int Execute_SyncOperation() override { return 0; }
      int Success_SyncOperation() override {
        task->m_bRenamePending = 1;
        task->m_sNewName = newName;
        return 0;
      }
    };
    return std::make_shared<Renamed>(item.m_pTask, P("d (1)"));
  });
  EXPECT_EQ(m_manager.RunNotDepandUpTask(), 0);
  EXPECT_EQ(Folders(), (Tasks{{6, P("d (1)")}}));
}

// A new file renamed away and back while its upload ran, which the service
// took under a free name the program then moved the file to: the queued
// rename ends at that name too, where the file stands, instead of taking it
// back to the name another file holds on the service.
TEST_F(UpTaskManagerTest, ARenameAwayAndBackDuringAnUploadEndsAtTheServicesName) {
  Change(UP_OP_FILE_ADD, "b.txt");
  enginetest::SetUpFileEffect(m_dispatcher, UP_OP_FILE_ADD, [this](UpSyncTask& task) {
    Change(UP_OP_FILE_RENAME, "n.txt", "b.txt");
    Change(UP_OP_FILE_RENAME, "b.txt", "n.txt");
    task.m_bRenamePending = 1;
    task.m_sNewName = P("b (1).txt");
    return SYNC_RESULT_SUCCESS;
  });
  juce::String source, target;
  enginetest::SetUpFileEffect(m_dispatcher, UP_OP_FILE_RENAME, [&](UpSyncTask& task) {
    source = task.m_sSrcPath;
    target = task.m_sPath;
    return SYNC_RESULT_SUCCESS;
  });
  for (int run = 0; run < 3 && !m_manager.AreQueuesEmpty(); ++run) m_manager.RunUpFileAndDepandUpTask();
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
  EXPECT_EQ(source, P("b (1).txt"));
  EXPECT_EQ(target, P("b (1).txt"));
}

// A file renamed on (a -> b, then b -> c) while another file took its first
// name in between (s -> a): the renames are not folded into one from "a"
// queued behind the other file's rename. Run first, that rename met the
// file still at "a" on the service, went to "a (1)", and the folded rename
// then followed it there and took the other file to "c" (whose upload then
// wrote this file's content over it).
TEST_F(UpTaskManagerTest, RenamesOfAFileWhoseFirstNameAnotherFileTookSinceGoUpInTheirOrder) {
  Change(UP_OP_FILE_ADD, "h");
  Change(UP_OP_FILE_RENAME, "b", "a");
  Change(UP_OP_FILE_RENAME, "a", "s");
  Change(UP_OP_FILE_RENAME, "c", "b");
  using Renames = std::vector<std::pair<juce::String, juce::String>>;
  Renames renames;
  enginetest::SetUpFileEffect(m_dispatcher, UP_OP_FILE_RENAME, [&](UpSyncTask& task) {
    renames.emplace_back(task.m_sSrcPath, task.m_sPath);
    if (task.m_sPath == P("a") && task.m_sSrcPath == P("s")) {  // the service still has the first file at "a"
      task.m_bRenamePending = 1;
      task.m_sNewName = P("a (1)");
    }
    return SYNC_RESULT_SUCCESS;
  });
  for (int run = 0; run < 6 && !m_manager.AreQueuesEmpty(); ++run) m_manager.RunUpFileAndDepandUpTask();
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
  EXPECT_EQ(renames, (Renames{{P("a"), P("b")}, {P("s"), P("a")}, {P("b"), P("c")}}));
}

TEST_F(UpTaskManagerTest, AFailureTooDeepDropsTheQueuedTasksAtThatDepth) {
  UserConfigInfo config;
  config.UC_DirDepthLimit = 3;
  GetAccountData()->SetUserConfig(config);
  Change(1, "a/b/deep.txt");
  Change(1, "a/b/c/deeper.txt");
  Change(1, "a/shallow.txt");
  enginetest::SetUpFileEffect(m_dispatcher, 1, [](UpSyncTask& task) {
    task.m_nDepthFlag = 1;
    return 2;
  });
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 2);
  EXPECT_EQ(Files(), (Tasks{{1, P("a/shallow.txt")}}));
  EXPECT_EQ(m_sink.PathStates().size(), 2u);
}

TEST_F(UpTaskManagerTest, CancelAndPauseReachTheRunningHeadsOperation) {
  Change(1, "a");
  bool cancelled = false, paused = false;
  m_script.during = [&](SyncBaseOperation& op) {
    m_manager.Disable();
    paused = !op.m_bRunning.load();
    m_manager.Enable();
    m_manager.CancelHeads();
    cancelled = op.m_bCancel.load();
    m_manager.RemoveAllButHeads();
  };
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 1);  // the template sees the cancel
  EXPECT_TRUE(paused);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

// File changes at the head run side by side; one that names a path of a
// change before it waits for it, and so does everything behind it; a change
// of a running upload's path is queued behind it, never folded into it.
TEST_F(UpTaskManagerTest, ChangesAtTheHeadRunTogetherUntilOneDependsOnAnother) {
  m_manager.SetUploadsInFlight(3);
  Change(1, "a");
  Change(5, "x");
  Change(4, "b", "a");  // the head's add is never folded: the rename stays
  Change(1, "d");
  std::mutex lock;
  std::condition_variable begun;
  int running = 0;
  bool changedWhileRunning = false;
  m_script.during = [&](SyncBaseOperation&) {
    std::unique_lock<std::mutex> hold(lock);
    ++running;
    begun.notify_all();
    // The first two wait for each other: run one after the other, neither
    // would ever see the other begin.
    const bool together = begun.wait_for(hold, std::chrono::seconds(20), [&] { return running >= 2; });
    EXPECT_TRUE(together) << "the changes at the head ran one after the other";
    if (!changedWhileRunning) {
      changedWhileRunning = true;
      hold.unlock();
      Change(5, "a");
    }
  };
  auto ranSorted = [&](size_t from) {
    std::vector<juce::String> ran = m_script.Ran();
    std::vector<juce::String> part(ran.begin() + static_cast<long>(std::min(from, ran.size())), ran.end());
    std::sort(part.begin(), part.end());
    return part;
  };
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(ranSorted(0), (std::vector<juce::String>{"up 1 " + P("a"), "up 5 " + P("x")}));
  EXPECT_EQ(Files(), (Tasks{{4, P("b")}, {1, P("d")}, {5, P("a")}})) << "the change of a running upload was kept";

  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(ranSorted(2), (std::vector<juce::String>{"up 1 " + P("d"), "up 4 " + P("b")}))
      << "the modify of the rename's source waits for the rename";
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(m_script.Ran().back(), "up 5 " + P("a"));
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

// Uploads that stand together run the number in flight at a time, each next
// one starting as one ends: a slow one holds up no slot but its own.
TEST_F(UpTaskManagerTest, UploadsRunInAWindowThatRefillsAsEachEnds) {
  m_manager.SetUploadsInFlight(2);
  for (const char* name : {"slow", "b", "c", "d", "e"}) Change(1, name);
  std::mutex lock;
  std::condition_variable seen;
  std::vector<juce::String> begun;
  enginetest::SetUpFileEffect(m_dispatcher, 1, [&](UpSyncTask& task) {
    std::unique_lock<std::mutex> hold(lock);
    begun.push_back(task.m_sPath);
    seen.notify_all();
    if (task.m_sPath == P("slow")) {
      EXPECT_TRUE(seen.wait_for(hold, std::chrono::seconds(20), [&] { return begun.size() == 5; }))
          << "the others waited for the slow one";
    }
    return SYNC_RESULT_SUCCESS;
  });
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(begun.size(), 5u);
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

// Once uploads fail, or folder work, the filter's hold or a pause comes up, no
// more of the window start: those stay queued as they were, for a later run.
TEST_F(UpTaskManagerTest, NoMoreUploadsStartAfterAFailureOrWhatTheyWaitFor) {
  struct Case {
    const char* name;
    std::function<int(SyncUpTaskManager&)> whileBothRun;  // the two running ones' result
  };
  const Case cases[] = {
      {"failures", [](SyncUpTaskManager&) { return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK; }},
      {"folder work",
       [this](SyncUpTaskManager& manager) {
         UpSyncTask* folder = MakeUp(UP_OP_FOLDER_ADD, P("dir"));
         manager.ClassifyTask(folder);
         manager.AddTask(folder);
         return SYNC_RESULT_SUCCESS;
       }},
      {"the filter's hold",
       [](SyncUpTaskManager& manager) {
         EXPECT_FALSE(manager.TryHold());
         return SYNC_RESULT_SUCCESS;
       }},
      {"a pause",
       [](SyncUpTaskManager& manager) {
         manager.Disable();
         return SYNC_RESULT_SUCCESS;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncUpTaskManager manager(&m_dispatcher);
    manager.SetUploadsInFlight(2);
    auto change = [&](const char* name) {
      UpSyncTask* task = MakeUp(UP_OP_FILE_ADD, P(name));
      manager.ClassifyTask(task);
      manager.AddTask(task);
    };
    for (const char* name : {"one", "two", "three", "four"}) change(name);
    // Both slots are taken before either ends, and each does the case's
    // thing before it ends: whichever ends first, nothing starts after it.
    std::mutex lock;
    std::condition_variable seen;
    int begun = 0;
    enginetest::SetUpFileEffect(m_dispatcher, 1, [&](UpSyncTask&) {
      {
        std::unique_lock<std::mutex> hold(lock);
        ++begun;
        seen.notify_all();
        EXPECT_TRUE(seen.wait_for(hold, std::chrono::seconds(20), [&] { return begun >= 2; }));
      }
      return c.whileBothRun(manager);
    });
    manager.RunUpFileAndDepandUpTask();
    EXPECT_EQ(begun, 2);
    const Tasks files = manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND);
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(Tasks(files.end() - 2, files.end()), (Tasks{{1, P("three")}, {1, P("four")}}));
    // They went back to the queue as they were: a newer change of one replaces it.
    change("four");
    EXPECT_EQ(manager.DescribeQueue(UP_QUEUE_FILE_AND_DEPEND).size(), files.size());
    manager.Enable();
  }
}

// The start-up walk's new files come without a source path: an empty path is
// no path two changes share, so they go up side by side.
TEST_F(UpTaskManagerTest, NewFilesWithoutASourceRunTogether) {
  m_manager.SetUploadsInFlight(3);
  for (const char* name : {"a", "b", "c"}) {
    UpSyncTask* task = MakeUp(1, P(name));
    task->m_sSrcPath.clear();
    m_manager.ClassifyTask(task);
    m_manager.AddTask(task);
  }
  EXPECT_EQ(Files(), (Tasks{{1, P("a")}, {1, P("b")}, {1, P("c")}}));
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(m_script.Ran().size(), 3u) << "the new files went up one batch each";
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

// A folder's listing reported a file the user had just renamed there, ahead of
// the rename itself: the head's add of it is dropped when the rename stands
// behind it, unless the file left the name first.
TEST_F(UpTaskManagerTest, AHeadAddThatARenameReplacedNeverRuns) {
  Change(1, "a");
  Change(4, "a", "s");
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(m_script.Ran(), (std::vector<juce::String>{"up 4 " + P("a")}));
  EXPECT_TRUE(m_manager.AreQueuesEmpty());

  Change(1, "c");
  Change(4, "d", "c");
  Change(4, "c", "t");
  EXPECT_EQ(m_manager.RunUpFileAndDepandUpTask(), 0);
  EXPECT_EQ(m_script.Ran().back(), "up 1 " + P("c"));
}

TEST_F(UpTaskManagerTest, AnUpTaskOutsideTheRootIsCancelled) {
  UpSyncTask* task = MakeUp(1, "/elsewhere/a", "/elsewhere/a");
  EXPECT_EQ(m_dispatcher.DispatchUpTask(*task), 1);
  delete task;
  EXPECT_TRUE(m_script.Ran().empty());
}

}  // namespace

namespace {

TEST_F(UpTaskManagerTest, TheDownSideQueuesLocalAdditionsBehindTheHeads) {
  ASSERT_TRUE(juce::File(P("got/f.txt")).create());
  ASSERT_TRUE(juce::File(P("got/f.txt")).replaceWithText("abc"));
  Change(1, "h");
  m_manager.QueueLocalFileAdd(P("got/f.txt"));
  m_manager.QueueLocalFolderAdd(P("got"));
  EXPECT_EQ(Files(), (Tasks{{1, P("h")}, {1, P("got/f.txt")}}));
  EXPECT_EQ(Folders(), (Tasks{{6, P("got")}}));
  int isFile = 0;
  EXPECT_TRUE(m_manager.FindTaskByPath(P("got/f.txt"), isFile));
  EXPECT_EQ(isFile, 1);
  EXPECT_TRUE(m_manager.FindTaskByPath(P("got"), isFile));
  EXPECT_EQ(isFile, 0);
}

}  // namespace

namespace {

// A new file renamed or moved before it went up, and another new file made at
// its old name: the watcher's reports of both additions there were folded into
// one, which the relocation must not carry away with the first file. Both go
// up, each where it stands; only a regular file counts as standing there.
TEST_F(UpTaskManagerTest, ANewFileAtTheNameANewFileLeftGoesUpToo) {
  struct Row {
    const char* name;
    std::vector<std::string> files, folders;
    Changes changes;
    Tasks expected;
  };
  const std::vector<Row> rows = {
      {"moved into a new folder",
       {"m/b.txt", "m/P/b.txt"},
       {},
       {{1, "h", ""}, {1, "m/b.txt", ""}, {1, "m/b.txt", ""}, {1, "m/P/b.txt", ""}, {2, "m/P/b.txt", "m/b.txt"}},
       {{1, P("h")}, {1, P("m/b.txt")}, {1, P("m/P/b.txt")}}},
      {"renamed",
       {"n/a", "n/c"},
       {},
       {{1, "h", ""}, {1, "n/a", ""}, {1, "n/a", ""}, {4, "n/c", "n/a"}},
       {{1, P("h")}, {1, P("n/a")}, {1, P("n/c")}}},
      {"a folder at the old name goes up on its own",
       {"f/P/b.txt"},
       {"f/b.txt"},
       {{1, "h", ""}, {1, "f/b.txt", ""}, {2, "f/P/b.txt", "f/b.txt"}},
       {{1, P("h")}, {1, P("f/P/b.txt")}}},
      {"nothing at the old name",
       {"e/P/b.txt"},
       {},
       {{1, "h", ""}, {1, "e/b.txt", ""}, {2, "e/P/b.txt", "e/b.txt"}},
       {{1, P("h")}, {1, P("e/P/b.txt")}}},
  };
  for (const Row& row : rows) {
    for (const std::string& folder : row.folders) ASSERT_TRUE(juce::File(P(folder)).createDirectory());
    for (const std::string& file : row.files) {
      ASSERT_TRUE(juce::File(P(file)).create());
      ASSERT_TRUE(juce::File(P(file)).replaceWithText(juce::String(file)));
    }
    EXPECT_EQ(FileQueueAfter(row.changes), row.expected) << row.name;
  }

  // A link at the old name is never followed, nor uploaded.
  ASSERT_TRUE(juce::File(P("l/P/b.txt")).create());
  ASSERT_TRUE(juce::File(P("l/target")).replaceWithText("elsewhere"));
  ASSERT_EQ(symlink(P("l/target").toRawUTF8(), P("l/b.txt").toRawUTF8()), 0);
  Change(1, "h");
  Change(1, "l/b.txt");
  Change(2, "l/P/b.txt", "l/b.txt");
  EXPECT_EQ(Files(), (Tasks{{1, P("h")}, {1, P("l/P/b.txt")}}));
}

}  // namespace
