// The down task manager and the dispatcher's down side: classification,
// placement, results, the pending-version list and the pre-run version check,
// with scripted operations registered in a real dispatcher.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "TaskTestSupport.h"
#include "client/core/context/GlobalContext.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/ops/SyncDownBaseOperation.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/tasks/PendingVersionList.h"
#include "client/sync/tasks/SyncDownTaskManager.h"
#include "win32/ManualClock.h"

namespace {

using enginetest::EngineTest;
using enginetest::MakeDownFile;
using enginetest::MakeDownFolder;
using enginetest::MakeUp;
using Tasks = std::vector<std::pair<int, juce::int64>>;

class DownTaskManagerTest : public enginetest::TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
  }
  void TearDown() override {
    TaskTest::TearDown();
  }
  void Classified(DownSyncTask* task) {
    m_manager.ClassifyTask(task);
    m_manager.AddTask(task);
  }
  juce::String StoredVersion() { return SyncRootFolder::GetInstance()->GetGlobalVersion(); }
  // Folder moves wait for a name twice (held in the wait-and-retry queue),
  // then succeed; each run is noted as "move".
  void MoveWaitsTwiceThenSucceeds() {
    enginetest::SetDownFolderEffect(m_dispatcher, DOWN_OP_FOLDER_MOVE, [this](DownSyncTask& task) {
      const std::lock_guard<std::mutex> hold(m_script.lock);
      m_script.ran.push_back("move");
      if (++m_moveRuns > 2) return SYNC_RESULT_SUCCESS;
      task.m_nWaitState = DOWN_WAIT_NAME_TAKEN;
      return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
    });
  }

  SyncDownTaskManager m_manager{&m_dispatcher};
  int m_moveRuns = 0;
};

TEST_F(DownTaskManagerTest, ACopyReplacesTheQueuedTaskChangesAreQueuedAndWaitingItemsAreFollowed) {
  Classified(MakeDownFile(10, DOWN_OP_FILE_ADD, "1|5"));      // head: never compared
  Classified(MakeDownFile(10, DOWN_OP_FILE_MODIFY, "1|5"));   // same version as the head: kept
  Classified(MakeDownFile(10, DOWN_OP_FILE_RENAME, "1|5"));   // copy of index 1: takes its place, at the end
  Classified(MakeDownFile(10, DOWN_OP_FILE_MODIFY, "1|6"));   // a changed version: queued again
  Classified(MakeDownFolder(10, DOWN_OP_FOLDER_RENAME, "1|5"));  // a folder is another item
  Classified(MakeDownFolder(10, DOWN_OP_FOLDER_ADD, "1|5"));  // folder adds are never checked
  Classified(MakeDownFile(11, DOWN_OP_FILE_DELETE, "1|7"));
  Classified(MakeDownFile(11, DOWN_OP_FILE_DELETE, "1|7"));   // deletions are not compared with the normal queue
  // A folder's listing names a folder moved out of it as deleted there, at
  // the move's version: the move stays, ahead of it.
  Classified(MakeDownFolder(12, DOWN_OP_FOLDER_MOVE, "1|8"));
  Classified(MakeDownFolder(12, DOWN_OP_FOLDER_DELETE, "1|8"));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL),
            (Tasks{{1, 10}, {4, 10}, {2, 10}, {9, 10}, {7, 10}, {3, 11}, {3, 11}, {10, 12}, {8, 12}}));

  auto* waiting = MakeDownFile(20, DOWN_OP_FILE_MODIFY, "1|8");
  waiting->m_nQueue = DOWN_QUEUE_WAIT_AND_RETRY;
  m_manager.AddTask(waiting);
  Classified(MakeDownFile(20, DOWN_OP_FILE_DELETE, "1|9"));     // the item waits: so does its delete
  auto* moved = MakeDownFile(21, DOWN_OP_FILE_MOVE, "1|9");
  moved->m_nServerID = 20;                                   // a move naming the waiting item
  Classified(moved);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{2, 20}, {3, 20}, {5, 21}}));
}

TEST_F(DownTaskManagerTest, PlacementPutsATaskInFrontBehindTheHeadOrAtTheEnd) {
  m_manager.AddTask(MakeDownFile(1, 1, "1|1"));
  m_manager.AddTask(MakeDownFile(2, 1, "1|2"));
  auto* behind = MakeDownFile(3, 1, "1|3");
  behind->m_nPriority = PLACE_BEHIND_HEAD;
  m_manager.AddTask(behind);
  auto* front = MakeDownFile(4, 1, "1|4");
  front->m_nPriority = PLACE_FRONT;
  m_manager.AddTask(front);
  auto* none = MakeDownFile(5, 0, "1|5");
  m_manager.AddTask(none);  // op 0: deleted
  auto* lost = MakeDownFile(6, 1, "1|6");
  lost->m_nQueue = 7;
  m_manager.AddTask(lost);  // no such queue: deleted
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 4}, {1, 1}, {1, 3}, {1, 2}}));
  EXPECT_EQ(m_manager.GetPendingVersions().GetVersions(), juce::StringArray({"1|1", "1|2", "1|3", "1|4"}));
}

TEST_F(DownTaskManagerTest, TheStoredVersionAdvancesOnlyWhenTheOldestPendingChangeIsApplied) {
  m_manager.AddTask(MakeDownFile(7, 1, "3|7"));
  m_manager.AddTask(MakeDownFile(5, 1, "3|5"));
  m_manager.AddTask(MakeDownFile(9, 1, "3|9"));
  EXPECT_EQ(m_manager.GetPendingVersions().GetVersions(), juce::StringArray({"3|5", "3|7", "3|9"}));
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), 0);  // 7 first
  EXPECT_EQ(StoredVersion(), "0|0");
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), 0);  // then 5: 7 is done too, 9 is not
  EXPECT_EQ(StoredVersion(), "3|7");
  SyncRootFolder::DeleteInstance();
  SyncRootFolder::GetInstance()->Reload();
  EXPECT_EQ(StoredVersion(), "3|7");  // written to the root's row
  EXPECT_EQ(m_script.Ran(), (std::vector<juce::String>{"down 1 #7", "down 1 #5"}));
}

// A pull's first tasks may be done before the rest of its listing is
// queued: nothing is stored until the listing is, and nothing done meanwhile
// when it was cut short.
TEST_F(DownTaskManagerTest, AHeldListingStoresNothingUntilAllItsVersionsArePending) {
  m_manager.HoldVersions();
  m_manager.AddTask(MakeDownFolder(1, DOWN_OP_FOLDER_RENAME, "2|33"));  // a folder, listed before what it holds
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  m_manager.AddTask(MakeDownFile(2, 1, "4|31"));
  m_manager.ReleaseVersions(true);
  EXPECT_EQ(StoredVersion(), "0|0");
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|33");

  m_manager.HoldVersions();
  m_manager.AddTask(MakeDownFile(3, 1, "1|40"));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  m_manager.ReleaseVersions(true);
  EXPECT_EQ(StoredVersion(), "1|40");  // all listed and done

  m_manager.HoldVersions();
  m_manager.AddTask(MakeDownFile(4, 1, "1|42"));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  m_manager.ReleaseVersions(false);
  EXPECT_EQ(StoredVersion(), "1|40");
  m_manager.AddTask(MakeDownFile(5, 1, "1|41"));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "1|41");
}

TEST_F(DownTaskManagerTest, VersionsThatAreNoNumberAreNeverStored) {
  // A folder that only the database knows is deleted with a version far out
  // of range; it must not become the root's version.
  m_manager.AddTask(MakeDownFolder(30, DOWN_OP_FOLDER_DELETE, "9999999999999999999|9999999999999999999"));
  m_manager.AddTask(MakeDownFile(31, 1, "1|abc"));
  m_manager.AddTask(MakeDownFile(32, 1, ""));
  EXPECT_EQ(m_manager.GetPendingVersions().GetVersions().size(), 0);
  while (!m_manager.AreQueuesEmpty()) m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "0|0");
  juce::int64 number = 0;
  EXPECT_TRUE(PendingVersionList::ParseVersionNumber("0|9223372036854775807", number));
  EXPECT_FALSE(PendingVersionList::ParseVersionNumber("0|9223372036854775808", number));
}

TEST_F(DownTaskManagerTest, AVersionSharedByTwoTasksIsStoredWhenBothAreDone) {
  m_manager.AddTask(MakeDownFile(1, 1, "2|4"));
  m_manager.AddTask(MakeDownFile(2, 1, "2|4"));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "0|0");
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|4");
}

// A full pull's copy (which carries no version of its own) replaces a
// listed task: the version that task held back is stored only once the copy
// is done.
TEST_F(DownTaskManagerTest, ACopyThatReplacesATaskHoldsItsVersionBackUntilItIsDone) {
  m_manager.AddTask(MakeDownFile(1, 1, "2|3"));
  m_manager.AddTask(MakeDownFile(2, 1, "2|4"));
  auto* copy = MakeDownFile(2, 1, "2|4");
  copy->m_bTracksVersion = false;
  Classified(copy);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 1}, {1, 2}}));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|3");
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|4");
}

// A full pull in the middle of a session lists items at the versions of
// their last change, most of them older than the version stored: applying
// them moves the stored version only forward. Set back, the next pulls list
// again what was applied long ago, and a folder deleted here goes up with
// the old version, so the service keeps what this computer saw and deleted.
TEST_F(DownTaskManagerTest, AppliedChangesOlderThanTheStoredVersionLeaveItWhereItIs) {
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  root->SetRootFolder(root->GetRootPath(), "2|57", root->GetFolderData());
  m_manager.AddTask(MakeDownFolder(3, DOWN_OP_FOLDER_ADD, "2|11"));
  m_manager.AddTask(MakeDownFile(4, 1, "1|46"));
  m_manager.AddTask(MakeDownFile(5, 1, "2|58"));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|57");
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|57");
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|58");
}

// So do the downloads and folder creations those tasks queue in turn (a
// rename that finds the content changed too): their versions are past
// changes elsewhere that no pull has listed yet. Queued by a task the root's
// pull listed, such a change holds that version back until it is done.
TEST_F(DownTaskManagerTest, TasksOfAFolderPullLeaveTheRootVersionAlone) {
  auto* folderPull = MakeDownFile(1, 1, "2|50");
  folderPull->m_bTracksVersion = false;
  m_manager.AddTask(folderPull);
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "0|0");
  auto file = [&](juce::int64 id, const juce::String& version) {
    SyncFileData row = FileRow(id, Local("f" + std::to_string(id)), 1);
    row.m_VersionValue = version;
    return row;
  };
  m_manager.QueueServerFileAdd(file(2, "2|51"), 2, 1);
  SyncFolderData folder = FolderRow(3, Local("d"), 1);
  folder.m_VersionValue = "2|52";
  m_manager.QueueServerFolderAdd(folder, 3, 1);
  while (!m_manager.AreQueuesEmpty()) m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "0|0");

  m_manager.AddTask(MakeDownFile(4, 1, "2|60"));
  m_manager.QueueServerFileAdd(file(4, "2|60"), 4, 1);
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "0|0");
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(StoredVersion(), "2|60");
}

TEST_F(DownTaskManagerTest, ResultsRemoveRetryOrMoveTheHead) {
  struct Row {
    const char* name;
    std::initializer_list<int> results;
    bool saveOnCancel;
    Tasks normalAfter;
    const char* stored;
  } rows[] = {
      {"cancelled: dropped, version forgotten", {1}, false, {{1, 2}}, "0|0"},
      {"cancelled with save-on-cancel: version advances", {1}, true, {{1, 2}}, "1|1"},
      {"failed: dropped, version stays pending", {2}, false, {{1, 2}}, "0|0"},
      {"three retries keep the head", {3, 3, 3}, false, {{1, 1}, {1, 2}}, "0|0"},
      {"the fourth retry drops it", {3, 3, 3, 3}, false, {{1, 2}}, "0|0"},
      {"a plain wait keeps the head", {4}, false, {{1, 1}, {1, 2}}, "0|0"},
  };
  for (const Row& row : rows) {
    m_manager.DropQueued();
    m_manager.ClearPendingVersions();
    SyncRootFolder::GetInstance()->SetRootFolder(m_rootPath, "0|0", SyncRootFolder::GetInstance()->GetFolderData());
    m_script.Push(row.results);
    auto* head = MakeDownFile(1, 1, "1|1");
    head->m_bSaveOnCancel = row.saveOnCancel;
    m_manager.AddTask(head);
    m_manager.AddTask(MakeDownFile(2, 1, "1|2"));
    for (size_t i = 0; i < row.results.size(); ++i) m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
    EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), row.normalAfter) << row.name;
    EXPECT_EQ(StoredVersion(), row.stored) << row.name;
  }
}

TEST_F(DownTaskManagerTest, AnOccupiedItemWaitsWithItsLaterChanges) {
  m_script.Push({4});
  m_manager.AddTask(MakeDownFile(1, 2, "1|1"));
  m_manager.AddTask(MakeDownFile(2, 2, "1|2"));
  m_manager.AddTask(MakeDownFile(1, 4, "1|3"));
  // The operation found the file held by another program.
  enginetest::SetDownFileEffect(m_dispatcher, 2, [](DownSyncTask& task) {
    task.m_nWaitState = DOWN_WAIT_OCCUPIED;
    return 4;
  });
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), 4);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{2, 2}}));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{2, 1}, {4, 1}}));
}

// Another device moved the files of a folder whose local copy is gone here
// (deleted with the old folder): each move becomes the download of its file.
// That is no failure to retry after a pause: with a pause per file, a folder
// of a few dozen files took minutes to arrive.
TEST_F(DownTaskManagerTest, ARelocationThatBecomesADownloadRunsAtOnceWithoutCountingARetry) {
  for (const int op : {DOWN_OP_FILE_MOVE, DOWN_OP_FILE_RENAME}) {
    SCOPED_TRACE(op);
    m_manager.DropQueued();
    enginetest::SetDownFileEffect(m_dispatcher, op, [](DownSyncTask& task) {
      task.m_nOp = DOWN_OP_FILE_ADD;
      return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    });
    int downloads = 0;
    enginetest::SetDownFileEffect(m_dispatcher, DOWN_OP_FILE_ADD, [&](DownSyncTask&) {
      return ++downloads < 4 ? SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK : SYNC_RESULT_SUCCESS;
    });
    m_manager.AddTask(MakeDownFile(1, op, "1|1"));
    EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_SUCCESS);  // the pump goes on at once
    EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{DOWN_OP_FILE_ADD, 1}}));
    // The download still has its three retries.
    for (int i = 0; i < 4; ++i) m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
    EXPECT_EQ(downloads, 4);
    EXPECT_TRUE(m_manager.AreQueuesEmpty());
  }
}

TEST_F(DownTaskManagerTest, DownloadsThatStandTogetherRunSideBySideUpToOneThatWouldTakeARunningOnesName) {
  m_manager.SetDownloadsInFlight(3);
  m_manager.AddTask(MakeDownFile(1, DOWN_OP_FILE_ADD, "1|1", "a.txt"));
  m_manager.AddTask(MakeDownFile(2, DOWN_OP_FILE_ADD, "1|2", "b.txt"));
  m_manager.AddTask(MakeDownFile(3, DOWN_OP_FILE_ADD, "1|3", "b.txt"));  // would take the same name: waits
  m_manager.AddTask(MakeDownFile(4, DOWN_OP_FILE_ADD, "1|4", "d.txt"));
  // Each of the first two waits until the other has begun: they only finish
  // when they run at the same time.
  std::mutex lock;
  std::condition_variable begun;
  std::set<juce::int64> running;
  bool together = true;
  enginetest::SetDownFileEffect(m_dispatcher, DOWN_OP_FILE_ADD, [&](DownSyncTask& task) {
    std::unique_lock<std::mutex> hold(lock);
    running.insert(task.m_nServerID);
    begun.notify_all();
    together &= begun.wait_for(hold, std::chrono::seconds(30), [&] { return running.size() == 2; });
    return task.m_nServerID == 2 ? SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK : SYNC_RESULT_SUCCESS;
  });
  int result = SYNC_RESULT_SUCCESS;
  for (int turn = 0; turn < 10 && result == SYNC_RESULT_SUCCESS; ++turn) result = m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_EQ(result, SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  // The failure may end before the download beside it: let that one end too.
  m_manager.WaitForWindow();
  EXPECT_TRUE(together);
  EXPECT_EQ(running, (std::set<juce::int64>{1, 2}));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 2}, {1, 3}, {1, 4}}));
  EXPECT_EQ(m_manager.GetPendingVersions().GetVersions(), juce::StringArray({"1|2", "1|3", "1|4"}));
}

TEST_F(DownTaskManagerTest, ADownloadThatEndsMakesRoomForTheNextWhileASlowOneRunsAndTheVersionWaitsForTheSlowOne) {
  // Two in flight: the first download ends only once the four behind it have
  // run, which they can only do one after another beside it.
  m_manager.SetDownloadsInFlight(2);
  for (juce::int64 id = 1; id <= 5; ++id)
    m_manager.AddTask(MakeDownFile(id, DOWN_OP_FILE_ADD, "1|" + juce::String(id), "f" + juce::String(id)));
  std::mutex lock;
  std::condition_variable ran;
  int others = 0;
  bool slowEnded = false;
  juce::String versionWhileSlow;
  enginetest::SetDownFileEffect(m_dispatcher, DOWN_OP_FILE_ADD, [&](DownSyncTask& task) {
    std::unique_lock<std::mutex> hold(lock);
    if (task.m_nServerID != 1) {
      ++others;
      ran.notify_all();
      return SYNC_RESULT_SUCCESS;
    }
    slowEnded = ran.wait_for(hold, std::chrono::seconds(30), [&] { return others == 4; });
    versionWhileSlow = StoredVersion();
    return SYNC_RESULT_SUCCESS;
  });
  for (int turn = 0; turn < 50 && !m_manager.AreQueuesEmpty(); ++turn)
    EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(slowEnded);
  EXPECT_EQ(versionWhileSlow, "0|0");  // the oldest change was not applied yet
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
  EXPECT_EQ(StoredVersion(), "1|5");
}

TEST_F(DownTaskManagerTest, ATaskDroppedWhileItRunsIsFreedByItsPumpAndCancelReachesItsOperation) {
  bool sawCancel = false;
  m_script.during = [&](SyncBaseOperation& op) {
    m_manager.CancelHeads();
    sawCancel = op.m_bCancel.load();
    m_manager.DropQueued();
  };
  m_manager.AddTask(MakeDownFile(1, 1, "1|1"));
  m_manager.AddTask(MakeDownFile(2, 1, "1|2"));
  m_manager.RunDownTask(DOWN_QUEUE_NORMAL);
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(m_manager.AreQueuesEmpty());
}

TEST_F(DownTaskManagerTest, AStopThatComesBeforeTheHeadsOperationIsMadeStillReachesIt) {
  // The stop can fall between the pump's look at the manager's flag and the
  // dispatcher's making of the operation: the operation made after it must
  // see it, or it runs (and waits) as if nothing had been said.
  DownSyncTask* head = MakeDownFile(1, 1, "1|1");
  m_manager.AddTask(head);
  m_manager.StopHeads();
  auto late = std::make_shared<enginetest::ScriptedOp>(m_script, "late");
  head->m_operation.Set(late);
  EXPECT_TRUE(late->m_bStop.load());
}

TEST_F(DownTaskManagerTest, TheVersionCheckFinishesStaleAndPresentItemsWithoutWork) {
  ASSERT_TRUE(juce::File(Local("a.txt")).replaceWithText("x"));
  SyncFileData row = FileRow(40, Local("a.txt"), 1);
  row.m_VersionValue = "1|100";
  ASSERT_TRUE(SaveSyncFileData(row));

  struct Case {
    const char* name;
    int op;
    const char* version;
    bool runs;
    juce::int64 parent = 1;
  } cases[] = {
      {"older server version: done", 2, "1|99", false},
      {"equal version, file present: done", 1, "7|100", false},
      {"equal version, deletion: runs", 3, "1|100", true},
      {"newer version: runs", 2, "1|101", true},
      // A folder's listing names a file moved out of it as deleted there.
      {"equal version, deletion in another folder: done", 3, "1|100", false, 7},
      {"newer version, deletion in another folder: runs", 3, "1|101", true, 7},
  };
  for (const Case& c : cases) {
    auto* task = MakeDownFile(40, c.op, c.version, "a.txt", c.parent);
    const size_t before = m_script.Ran().size();
    EXPECT_EQ(m_dispatcher.DispatchDownTask(*task), 0) << c.name;
    EXPECT_EQ(m_script.Ran().size() - before, c.runs ? 1u : 0u) << c.name;
    delete task;
  }
  EXPECT_EQ(SyncTaskDispatcher::CompareServerVersion("5|100", "7|100"), 0);
  EXPECT_EQ(SyncTaskDispatcher::CompareServerVersion("1|99", "1|100"), -1);
}

// File 40 stands at this version in the database as f27.txt, and a pull
// lists it so; the user changed its name to F27.txt here a moment before, and
// the watcher has not reported that yet. The file is not fetched again under
// its old name: beside the renamed one it would go up as a copy. A file of
// another case with a row of its own is another file. A file that is simply
// gone was removed, renamed or moved here, perhaps with the report still
// unread by the watcher: it waits for that once, and is brought back when no
// report came (as a file the engine moved aside itself is); the engine's own
// restore of the row's file does not wait.
TEST_F(DownTaskManagerTest, AFileGoneFromItsPlaceAtItsRowsVersionIsNotFetchedBeforeTheWatcherHadItsTime) {
  win32::ManualClock clock;
  win32::ScopedClock useClock(clock);
  SyncControllerHooks hooks;  // an engine whose watcher has reported nothing
  hooks.isPathQueued = [](const juce::String&) { return false; };
  m_dispatcher.SetControllerHooks(hooks);
  SyncFileData row = FileRow(40, Local("f27.txt"), 1);
  row.m_VersionValue = "1|100";
  ASSERT_TRUE(SaveSyncFileData(row));
  struct Case {
    const char* name;
    const char* sibling;  // made beside the missing f27.txt ("" for none)
    bool siblingHasRow;
    bool runs;
    bool waitsFirst;
    bool restores = false;
  } cases[] = {
      {"case-only rename here, not yet reported: done", "F27.txt", false, false, false},
      {"another case with a row of its own: runs", "F27.txt", true, true, true},
      {"another name: runs", "g27.txt", false, true, true},
      {"nothing beside it: runs", "", false, true, true},
      {"nothing beside it, the engine restores it: runs at once", "", false, true, false, true},
  };
  for (const Case& c : cases) {
    const juce::File sibling(Local(c.sibling));
    if (*c.sibling) {
      ASSERT_TRUE(sibling.replaceWithText("as synced")) << c.name;
    }
    SyncFileData siblingRow = FileRow(41, sibling.getFullPathName(), 1);
    if (c.siblingHasRow) {
      ASSERT_TRUE(SaveSyncFileData(siblingRow)) << c.name;
    }
    auto* task = MakeDownFile(40, DOWN_OP_FILE_ADD, "1|100", "f27.txt", 1);
    task->m_bRestores = c.restores;
    const size_t before = m_script.Ran().size();
    if (c.waitsFirst) {
      EXPECT_EQ(m_dispatcher.DispatchDownTask(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN) << c.name;
      clock.Advance(SyncTaskDispatcher::kGoneWaitMs - 1);
      EXPECT_EQ(m_dispatcher.DispatchDownTask(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN) << c.name;
      EXPECT_EQ(m_script.Ran().size(), before) << c.name;
      clock.Advance(1);
    }
    EXPECT_EQ(m_dispatcher.DispatchDownTask(*task), 0) << c.name;
    EXPECT_EQ(m_script.Ran().size() - before, c.runs ? 1u : 0u) << c.name;
    delete task;
    if (c.siblingHasRow) {
      ASSERT_TRUE(SyncFileDataManager::DeleteFileByID(41));
    }
    if (*c.sibling) {
      ASSERT_TRUE(sibling.deleteFile());
    }
  }
}

// A pull listed file 40 as a.txt; the user renamed it to b.txt here, and
// that rename went up (the row keeps its older version, since the service's
// content is newer). The listing's download is not made under the name the
// file left when a newer change of the service, queued behind it, places it
// at b.txt; it still is when the newer change places it elsewhere.
TEST_F(DownTaskManagerTest, AListedAdditionUnderANameTheFileLeftGivesWayToANewerChangeWhereItIs) {
  ASSERT_TRUE(juce::File(Local("b.txt")).replaceWithText("as synced"));
  SyncFileData row = FileRow(40, Local("b.txt"), 1);
  row.m_VersionValue = "1|19";
  ASSERT_TRUE(SaveSyncFileData(row));
  struct Case {
    const char* name;
    const char* newerName;
    const char* newerVersion;
    bool runs;
  } cases[] = {
      {"newer change at the name it has here: given way", "b.txt", "3|44", false},
      {"newer change elsewhere: runs", "c.txt", "3|44", true},
      {"an older change at its name: runs", "b.txt", "1|30", true},
  };
  for (const Case& c : cases) {
    auto* listed = MakeDownFile(40, DOWN_OP_FILE_ADD, "2|36", "a.txt", 1);
    m_manager.AddTask(listed);
    m_manager.AddTask(MakeDownFile(40, DOWN_OP_FILE_MODIFY, c.newerVersion, c.newerName, 1));
    const size_t before = m_script.Ran().size();
    EXPECT_EQ(m_dispatcher.DispatchDownTask(*listed), 0) << c.name;
    EXPECT_EQ(m_script.Ran().size() - before, c.runs ? 1u : 0u) << c.name;
    m_manager.DropQueued();
  }
}

// The service kept folder 38 (and 40 in it) from this device's deletion of
// it; the rows went and the full pull queued both to be made again. A rename
// of 40 waits in the other queue for 38, and the deletion of file 41 in 40
// stands at the head, ahead of the pull's tasks: waiting for the rename, it
// held up the folder the rename waits for, and the device looped for ever.
TEST_F(DownTaskManagerTest, AnItemWaitsForItsFolderOnlyWhenTheFolderCanBeMadeBeforeIt) {
  auto* deletion = MakeDownFile(41, DOWN_OP_FILE_DELETE, "3|91", "inner.txt", 40);
  m_manager.AddTask(deletion);
  m_manager.AddTask(MakeDownFolder(38, DOWN_OP_FOLDER_ADD, "1|82", "kept", 1));
  m_manager.AddTask(MakeDownFolder(40, DOWN_OP_FOLDER_ADD, "2|92", "d", 38));
  auto* rename = MakeDownFolder(40, DOWN_OP_FOLDER_RENAME, "2|92", "d", 38);
  rename->m_nQueue = DOWN_QUEUE_WAIT_AND_RETRY;
  m_manager.AddTask(rename);

  EXPECT_TRUE(m_manager.MakesFolderBefore(*rename, 38));  // the pull makes it, in the other queue
  EXPECT_FALSE(m_manager.MakesFolderBefore(*deletion, 40));
  const size_t before = m_script.Ran().size();
  EXPECT_EQ(m_dispatcher.DispatchDownTask(*deletion), 0);
  EXPECT_EQ(m_script.Ran().size() - before, 1u);

  // A folder whose maker lands in a folder that stands here already, or is
  // made before the item, is waited for.
  auto* file = MakeDownFile(42, DOWN_OP_FILE_ADD, "2|93", "g.txt", 38);
  m_manager.AddTask(file);
  EXPECT_TRUE(m_manager.MakesFolderBefore(*file, 38));
  EXPECT_TRUE(m_manager.MakesFolderBefore(*file, 40));
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(38, Local("kept"), 1))));
  EXPECT_TRUE(m_manager.MakesFolderBefore(*deletion, 40));
  m_manager.DropQueued();
}

// A pulled move of folder 60, gone from its place here, waits for the
// user's change there to go up: the pull cannot end before it. A deletion of
// the folder waiting for that pull asks the queues so; a place beside it is
// no concern of that pull, and a run of the task forgets the place it waited
// for (this one found its folder and ran on).
TEST_F(DownTaskManagerTest, AQueuedTaskThatWaitsForAChangeOfTheUsersTellsItsPlaceUntilItRunsAgain) {
  int runs = 0;
  enginetest::SetDownFolderEffect(m_dispatcher, DOWN_OP_FOLDER_MOVE, [&](DownSyncTask& task) {
    if (++runs > 1) return SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK;
    SyncDownBaseOperation::WaitForQueuedChange(&task, "the folder has left ", Local("box/inner"));
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  });
  m_manager.AddTask(MakeDownFolder(60, DOWN_OP_FOLDER_MOVE, "5|187", "inner", 1));
  EXPECT_FALSE(m_manager.WaitsForChangeAtOrBelow(Local("box")));
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  ASSERT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{DOWN_OP_FOLDER_MOVE, 60}}));
  EXPECT_TRUE(m_manager.WaitsForChangeAtOrBelow(Local("box/inner")));
  EXPECT_TRUE(m_manager.WaitsForChangeAtOrBelow(Local("box")));
  EXPECT_FALSE(m_manager.WaitsForChangeAtOrBelow(Local("box/inner/deeper")));
  EXPECT_FALSE(m_manager.WaitsForChangeAtOrBelow(Local("box/inn")));
  EXPECT_FALSE(m_manager.WaitsForChangeAtOrBelow(Local("bo")));

  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_WAIT_AND_RETRY), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_FALSE(m_manager.WaitsForChangeAtOrBelow(Local("box")));
  m_manager.DropQueued();
}

TEST_F(DownTaskManagerTest, ADownItemNamedLikeTheRunningUploadWaitsAndAFileTaskWithAFolderCodeDoesNothing) {
  int downResult = -1;
  m_script.during = [&](SyncBaseOperation&) {
    m_script.during = nullptr;
    // No row and no parent row: the name alone meets the running upload.
    auto* down = MakeDownFile(50, 1, "1|1", "up.txt", 999);
    downResult = m_dispatcher.DispatchDownTask(*down);
    delete down;
  };
  auto* task = MakeUp(UP_OP_FILE_ADD, Local("up.txt"));
  EXPECT_EQ(m_dispatcher.DispatchUpTask(*task), 0);
  EXPECT_EQ(downResult, 4);
  delete task;

  auto* wrong = MakeDownFile(51, DOWN_OP_FOLDER_ADD, "1|1", "x", 999);
  EXPECT_EQ(m_dispatcher.DispatchDownTask(*wrong), 0);
  delete wrong;
  EXPECT_EQ(m_script.Ran().size(), 1u);
}

TEST_F(DownTaskManagerTest, AFolderMoveOverTheRunningUploadWaitsAndHoldsBackLaterUploads) {
  ASSERT_TRUE(juce::File(Local("moving")).createDirectory());
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(60, Local("moving"), 1))));
  int moveResult = -1;
  m_script.during = [&](SyncBaseOperation&) {
    m_script.during = nullptr;
    auto* move = MakeDownFolder(60, DOWN_OP_FOLDER_MOVE, "1|99", "moving", 1);
    moveResult = m_dispatcher.DispatchDownTask(*move);
    delete move;
  };
  auto* task = MakeUp(UP_OP_FILE_ADD, Local("moving/in.txt"));
  EXPECT_EQ(m_dispatcher.DispatchUpTask(*task), 0);
  EXPECT_EQ(moveResult, 4);
  EXPECT_EQ(m_dispatcher.GetDownMoverFolderPath(), Local("moving"));

  task->m_nWaitReason = 6;
  EXPECT_EQ(m_dispatcher.DispatchUpTask(*task), 4);
  EXPECT_EQ(task->m_nWaitReason, 0);
  delete task;

  auto* move = MakeDownFolder(60, DOWN_OP_FOLDER_MOVE, "1|99", "moving", 1);
  EXPECT_EQ(m_dispatcher.DispatchDownTask(*move), 0);  // no upload runs now
  delete move;
  EXPECT_EQ(m_dispatcher.GetDownMoverFolderPath(), "");
}

// Another device moved folder 60 while files were being made in it; the move
// waits here for a change of the user's in the folder to go up. The same
// pull's later tasks under the folder ran meanwhile and landed at the old
// place, and the move, run beside them, left the new files behind there.
TEST_F(DownTaskManagerTest, AFolderMoveThatWaitsHoldsBackTheChangesUnderItsFolderInTheirOrder) {
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(60, Local("moving"), 1))));
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(61, Local("moving/sub"), 60))));
  ASSERT_TRUE(SaveSyncFileData(*std::make_unique<SyncFileData>(FileRow(70, Local("moving/old.txt"), 60))));
  MoveWaitsTwiceThenSucceeds();
  Classified(MakeDownFolder(60, DOWN_OP_FOLDER_MOVE, "2|90", "moving", 1));
  Classified(MakeDownFile(80, DOWN_OP_FILE_ADD, "2|91", "a.txt", 61));  // in a folder below it
  Classified(MakeDownFile(81, DOWN_OP_FILE_ADD, "2|92", "b.txt", 1));   // elsewhere
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 81}}));

  // Listed after the move began to wait: a folder made in it and a file in
  // that, a file leaving it; and items elsewhere.
  Classified(MakeDownFolder(62, DOWN_OP_FOLDER_ADD, "2|93", "new", 60));
  Classified(MakeDownFile(82, DOWN_OP_FILE_ADD, "2|94", "c.txt", 62));
  Classified(MakeDownFile(70, DOWN_OP_FILE_MOVE, "2|95", "old.txt", 1));
  Classified(MakeDownFile(83, DOWN_OP_FILE_ADD, "2|96", "d.txt", 1));
  Classified(MakeDownFolder(63, DOWN_OP_FOLDER_ADD, "2|97", "other", 1));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 81}, {1, 83}, {7, 63}}));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{10, 60}, {1, 80}, {7, 62}, {1, 82}, {5, 70}}));

  // Waiting again, the move goes behind another waiting item, and what it
  // holds back goes with it.
  auto* other = MakeDownFile(90, DOWN_OP_FILE_MODIFY, "2|98", "e.txt", 1);
  other->m_nQueue = DOWN_QUEUE_WAIT_AND_RETRY;
  m_manager.AddTask(other);
  EXPECT_EQ(m_manager.RunWaitAndRetryTask(), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY),
            (Tasks{{2, 90}, {10, 60}, {1, 80}, {7, 62}, {1, 82}, {5, 70}}));

  const size_t before = m_script.Ran().size();
  for (int turn = 0; turn < 10 && m_manager.HasTasks(DOWN_QUEUE_WAIT_AND_RETRY); ++turn)
    m_manager.RunWaitAndRetryTask();
  const std::vector<juce::String> ran = m_script.Ran();
  EXPECT_EQ(std::vector<juce::String>(ran.begin() + static_cast<std::ptrdiff_t>(before), ran.end()),
            (std::vector<juce::String>{"down 2 #90", "move", "down 1 #80", "down 7 #62", "down 1 #82", "down 5 #70"}));
  m_manager.DropQueued();
}

// Another device renamed folder 60 and then a file in it; the folder's
// rename waits here for its new name to come free. Run beside the rename's
// retry, the file's rename read the folder's old path, and wrote its row
// there after the rename had rewritten the folder's rows: the watcher's
// report of it, under the new name, then went up as a new file.
TEST_F(DownTaskManagerTest, AFolderRenameThatWaitsHoldsBackTheChangesUnderItsFolderToo) {
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(60, Local("burst"), 1))));
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(61, Local("burst/sub"), 60))));
  ASSERT_TRUE(SaveSyncFileData(*std::make_unique<SyncFileData>(FileRow(70, Local("burst/f19.txt"), 60))));
  int renameRuns = 0;
  enginetest::SetDownFolderEffect(m_dispatcher, DOWN_OP_FOLDER_RENAME, [&](DownSyncTask& task) {
    const std::lock_guard<std::mutex> hold(m_script.lock);
    m_script.ran.push_back("rename");
    if (++renameRuns > 2) return SYNC_RESULT_SUCCESS;
    task.m_nWaitState = DOWN_WAIT_NAME_TAKEN;
    return SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN;
  });
  Classified(MakeDownFolder(60, DOWN_OP_FOLDER_RENAME, "2|90", "Q", 1));
  Classified(MakeDownFile(70, DOWN_OP_FILE_RENAME, "2|91", "F19.txt", 60));
  Classified(MakeDownFile(81, DOWN_OP_FILE_ADD, "2|92", "b.txt", 1));  // elsewhere
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 81}}));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{9, 60}, {4, 70}}));

  // Listed while the rename waits: a file in a folder below it, and one
  // elsewhere.
  Classified(MakeDownFile(82, DOWN_OP_FILE_ADD, "2|93", "c.txt", 61));
  Classified(MakeDownFile(83, DOWN_OP_FILE_ADD, "2|94", "d.txt", 1));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 81}, {1, 83}}));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{9, 60}, {4, 70}, {1, 82}}));

  const size_t before = m_script.Ran().size();
  for (int turn = 0; turn < 10 && m_manager.HasTasks(DOWN_QUEUE_WAIT_AND_RETRY); ++turn)
    m_manager.RunWaitAndRetryTask();
  const std::vector<juce::String> ran = m_script.Ran();
  EXPECT_EQ(std::vector<juce::String>(ran.begin() + static_cast<std::ptrdiff_t>(before), ran.end()),
            (std::vector<juce::String>{"rename", "rename", "down 4 #70", "down 1 #82"}));
  m_manager.DropQueued();
}

// Another device moved folder 60 away, and then a new folder was made on the
// service under its old name, with a folder and a file in that. The move
// waits here for a change of the user's in the folder to go up. Run beside
// it, the new folder found the moving one standing at its name and took its
// row: the move no longer found its folder, and the folder's files stayed at
// the old place while the service brought the folder anew at the new one.
TEST_F(DownTaskManagerTest, AFolderMoveThatWaitsHoldsBackANewItemGivenItsFoldersName) {
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(60, Local("burst"), 1))));
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(61, Local("other"), 1))));
  ASSERT_TRUE(SaveSyncFileData(*std::make_unique<SyncFileData>(FileRow(70, Local("burst/f0.txt"), 60))));
  MoveWaitsTwiceThenSucceeds();
  Classified(MakeDownFolder(60, DOWN_OP_FOLDER_MOVE, "2|90", "burst", 61));
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);

  // Listed while the move waits: the new folder of the old name, what is
  // made in it, a file given that name too; a folder of another name, and a
  // folder known here renamed to the name (one half of a swap of names,
  // which the move may itself wait for).
  Classified(MakeDownFolder(64, DOWN_OP_FOLDER_ADD, "1|91", "burst", 1));
  Classified(MakeDownFolder(65, DOWN_OP_FOLDER_ADD, "1|92", "f15.txt", 64));
  Classified(MakeDownFile(84, DOWN_OP_FILE_ADD, "1|93", "c.txt", 65));
  Classified(MakeDownFile(85, DOWN_OP_FILE_ADD, "1|94", "burst", 1));
  Classified(MakeDownFolder(66, DOWN_OP_FOLDER_ADD, "1|95", "burst 2", 1));
  Classified(MakeDownFolder(61, DOWN_OP_FOLDER_RENAME, "2|96", "burst", 1));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{7, 66}, {9, 61}}));
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY), (Tasks{{10, 60}, {7, 64}, {7, 65}, {1, 84}, {1, 85}}));

  // Once the move has taken the folder away, the new items come in their order.
  const size_t before = m_script.Ran().size();
  for (int turn = 0; turn < 10 && m_manager.HasTasks(DOWN_QUEUE_WAIT_AND_RETRY); ++turn)
    m_manager.RunWaitAndRetryTask();
  const std::vector<juce::String> ran = m_script.Ran();
  EXPECT_EQ(std::vector<juce::String>(ran.begin() + static_cast<std::ptrdiff_t>(before), ran.end()),
            (std::vector<juce::String>{"move", "move", "down 7 #64", "down 7 #65", "down 1 #84", "down 1 #85"}));
  m_manager.DropQueued();
}

TEST_F(DownTaskManagerTest, AnItemWithoutKindOfChangeIsAddedAgainWhenItsFileIsGone) {
  SyncControllerHooks hooks;
  hooks.isPathQueued = [](const juce::String&) { return false; };
  m_dispatcher.SetControllerHooks(hooks);
  ASSERT_TRUE(SaveSyncFolderData(*std::make_unique<SyncFolderData>(FolderRow(70, Local("sub"), 1))));
  auto* other = MakeDownFile(71, DOWN_OP_FILE_OTHER, "1|3", "gone.txt", 70);
  m_manager.AddTask(other);
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), 3);  // the first run only retries
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{6, 71}}));
  EXPECT_EQ(m_manager.RunDownTask(DOWN_QUEUE_NORMAL), 0);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL), (Tasks{{1, 71}}));

  ASSERT_TRUE(juce::File(Local("sub")).createDirectory());
  ASSERT_TRUE(juce::File(Local("sub/here.txt")).replaceWithText("x"));
  auto* present = MakeDownFile(72, DOWN_OP_FILE_OTHER, "1|4", "here.txt", 70);
  EXPECT_EQ(m_dispatcher.DispatchDownTask(*present), 0);
  delete present;
  SyncFileData row;
  EXPECT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("sub/here.txt"), row));
  EXPECT_EQ(row.m_FileID, 72);

  auto* nowhere = MakeDownFile(73, DOWN_OP_FILE_OTHER, "1|5", "x.txt", 999);
  EXPECT_EQ(m_dispatcher.DispatchDownTask(*nowhere), 1);
  EXPECT_TRUE(nowhere->m_bSaveOnCancel.load());
  delete nowhere;
}

}  // namespace

namespace {

using enginetest::MakeDownFile;

class DownTransferListTest : public enginetest::TaskTest {
 protected:
  SyncDownTaskManager m_manager{&m_dispatcher};
};

TEST_F(DownTransferListTest, NewContentIsCountedInTransferUntilItsTaskLeaves) {
  SyncFileData row = FileRow(80, Local("same.txt"), 1);
  row.m_VersionValue = "1|80";
  ASSERT_TRUE(SaveSyncFileData(row));
  auto task = [](juce::int64 id, const juce::String& version, int size) {
    DownSyncTask* t = MakeDownFile(id, DOWN_OP_FILE_ADD, version);
    t->m_pFileData->m_FileSize = size;
    return t;
  };
  SyncStatusTracker* tracker = GetSyncStatusTracker();
  m_manager.AddTask(task(80, "1|80", 100));  // the row has this version: nothing to fetch
  m_manager.AddTask(task(81, "1|81", 0));    // empty: nothing to fetch
  EXPECT_EQ(tracker->GetDownFigures().fileCount, 0);
  m_manager.AddTask(task(82, "1|82", 100));
  EXPECT_EQ(tracker->GetDownFigures().fileCount, 1);
  m_manager.DropQueued();
  EXPECT_EQ(tracker->GetDownFigures().fileCount, 0);

  // Producers' entry points queue behind the head without classification.
  m_manager.AddTask(task(90, "1|90", 1));
  SyncFolderData folder = FolderRow(91, Local("new"), 1);
  m_manager.QueueServerFolderAdd(folder, 91, 1);
  m_manager.QueueServerFileAdd(*std::make_unique<SyncFileData>(FileRow(92, Local("new/f"), 91)), 92, 91);
  EXPECT_EQ(m_manager.DescribeQueue(DOWN_QUEUE_NORMAL),
            (std::vector<std::pair<int, juce::int64>>{{1, 90}, {1, 92}, {7, 91}}));
}

}  // namespace
