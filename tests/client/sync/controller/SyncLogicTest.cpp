// The controller without the service: its workers live and end with the
// global context, pause and continue, stop and clear, and the start-up walk
// of the sync folder against a real per-user database.
#include <gtest/gtest.h>

#include "../../core/db/DBTestFolder.h"
#include "ControllerSupport.h"
#include "TempDir.h"
#include "client/core/account/AccountData.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/LocalDatabases.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncNotify.h"
#include "client/sync/filter/FileWatchMessageFilter.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/status/CStatusCache.h"
#include "client/sync/status/SyncPathList.h"
#include "client/sync/status/SyncStatusTracker.h"
#include "client/sync/tasks/SyncDownTaskManager.h"
#include "client/sync/tasks/SyncUpTaskManager.h"

namespace {

using controllertest::UpQueue;

constexpr juce::int64 kRootID = 100;

class SyncLogicTest : public dorvtest::DBTest {
 protected:
  void SetUp() override {
    InstallSyncEngine();
    DBTest::SetUp();
    ASSERT_EQ(OpenUserDB("alice@example.com"), 0);
    GlobalContext* context = GetGlobalContext();
    ASSERT_EQ(context->m_pFileDBManager->CreateDBTable(), 0);
    ASSERT_EQ(context->m_pFolderDBManager->CreateDBTable(), 0);
    AccountSnapshot account;
    account.m_sAccount = "alice@example.com";
    GetAccountData()->SetSnapshot(account);
    m_rootPath = juce::String((m_dir.path() / "Dorv").string());
    juce::File(m_rootPath).createDirectory();
    SyncFolderData root = Folder(kRootID, m_rootPath, -1);
    SyncRootFolder::DeleteInstance();
    SyncRootFolder::GetInstance()->SetRootFolder(m_rootPath, "5|7", root);
    logic = GetSyncLogic();
    ASSERT_NE(logic, nullptr);
    logic->CreateSyncWorkers();
  }
  void TearDown() override {
    DeleteGlobalContext();
    SyncRootFolder::DeleteInstance();
    DBTest::TearDown();
  }

  juce::String Local(const std::string& relative) const { return m_rootPath + "/" + juce::String(relative); }
  static SyncFolderData Folder(juce::int64 id, const juce::String& path, juce::int64 parent) {
    SyncFolderData row;
    row.m_FolderID = id;
    row.m_ParentID = parent;
    row.m_FolderPath = path;
    row.m_FolderName = juce::File(path).getFileName();
    row.m_VersionValue = "1|1";
    return row;
  }
  static void AddFile(juce::int64 id, const juce::String& path, juce::int64 parent, const juce::String& md5) {
    SyncFileData row;
    row.m_FileID = id;
    row.m_ParentID = parent;
    row.m_FilePath = path;
    row.m_FileName = juce::File(path).getFileName();
    row.m_Md5 = md5;
    row.m_VersionValue = "1|1";
    ASSERT_EQ(GetGlobalContext()->m_pFileDBManager->ReplaceFile(row), 0);
  }
  static void AddFolder(juce::int64 id, const juce::String& path, juce::int64 parent) {
    ASSERT_EQ(GetGlobalContext()->m_pFolderDBManager->ReplaceFolder(Folder(id, path, parent)), 0);
  }
  static void Write(const juce::String& path, const char* text) {
    juce::File(path).getParentDirectory().createDirectory();
    ASSERT_TRUE(juce::File(path).replaceWithText(text));
  }
  // The walk's queue against the expected changes (op code, path below the
  // root), both in sorted order.
  void ExpectWalkQueues(std::vector<std::pair<int, std::string>> changes) {
    logic->ScanLocalTree();
    std::vector<std::string> queued = UpQueue(*logic), expected;
    for (const auto& [code, relative] : changes) expected.push_back(std::to_string(code) + " " + Local(relative).toStdString());
    std::sort(queued.begin(), queued.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(queued, expected);
  }

  dorvtest::TempDir m_dir{"dorv-controller"};
  juce::String m_rootPath;
  SyncLogic* logic = nullptr;
};

TEST_F(SyncLogicTest, TheEngineAndItsThreadsEndWithTheGlobalContext) {
  DeleteGlobalContext();
  // Threads are told apart by id: a thread of an earlier context may still be
  // on its way out, so a bare count would drift.
  const std::set<int> before = controllertest::ThreadIds();
  auto started = [&] {
    std::set<int> fresh;
    for (int id : controllertest::ThreadIds())
      if (!before.count(id)) fresh.insert(id);
    return fresh;
  };
  SyncLogic* engine = GetSyncLogic();
  ASSERT_NE(engine, nullptr);
  engine->CreateSyncWorkers();
  // Five pumps and the two filters run; the start-up thread only while it works.
  const std::set<int> workers = started();
  EXPECT_EQ(workers.size(), 7u);
  ASSERT_NE(engine->GetTaskManagers(), nullptr);
  EXPECT_EQ(engine->GetTaskManagers()->m_pUpManager, engine->GetUpTaskManager());
  engine->CreateSyncWorkers();  // made once
  EXPECT_EQ(started(), workers);

  // The engine answers the engine's links while it lives, and is gone with them.
  EXPECT_TRUE(GetSyncEngineLinks().isEngineIdle());
  DeleteGlobalContext();
  EXPECT_TRUE(controllertest::WaitUntil([&] { return controllertest::RunningOf(workers) == 0; }));
  EXPECT_FALSE(GetSyncEngineLinks().isEngineIdle());
  GetSyncEngineLinks().queueLocalFileAdd(Local("a.txt"));  // nothing to reach, nothing happens
  // The status cache's own entries outlive the engine.
  EXPECT_TRUE(static_cast<bool>(GetSyncEngineLinks().setPathStatus));
}

TEST_F(SyncLogicTest, AnEngineWhoseThreadsEndedIsReachedByNoLink) {
  // Every link answers as if there were no engine once its threads are gone:
  // the engine is freed next, and a link left to it would reach freed memory.
  Write(Local("queued.txt"), "q");
  logic->GetFileWatchMessageFilter()->AddMessage(Local("queued.txt"), {}, "md5", 1, 1);
  ASSERT_TRUE(GetSyncEngineLinks().isPathPending(Local("queued.txt")));
  logic->EndThreads();
  const SyncEngineLinks links = GetSyncEngineLinks();
  EXPECT_FALSE(links.isPathPending(Local("queued.txt")));
  EXPECT_FALSE(links.isLeavingPath(Local("queued.txt")));
  EXPECT_FALSE(links.isEngineIdle());
}

TEST_F(SyncLogicTest, PauseAndContinueSwitchTheTrayTheSharedRootAndTheManagers) {
  SyncStatusTracker* tracker = logic->GetStatusTracker();
  tracker->m_nEngineState = SyncStatusTracker::ENGINE_RUNNING;
  tracker->m_nSyncState = SyncStatusTracker::SYNC_SYNCED;
  CStatusCache::GetInstance()->PublishRoot(m_rootPath);
  Write(Local("queued.txt"), "q");
  logic->GetFileWatchMessageFilter()->AddMessage(Local("queued.txt"), {}, "md5", 1, 1);
  const auto queued = UpQueue(*logic);
  ASSERT_EQ(queued.size(), 1u);

  int state = 0;
  logic->PauseOrContinueSync();
  EXPECT_EQ(tracker->GetTrayCode(), TRAY_PAUSED);
  EXPECT_FALSE(CStatusCache::GetInstance()->GetRootStatus(state));  // the shell shows nothing while paused
  EXPECT_FALSE(logic->GetUpTaskManager()->IsEnabled());
  EXPECT_FALSE(logic->GetDownTaskManager()->IsEnabled());
  EXPECT_EQ(UpQueue(*logic), queued);  // pausing keeps what waits

  logic->PauseOrContinueSync();
  EXPECT_EQ(tracker->m_nEngineState.load(), SyncStatusTracker::ENGINE_RUNNING);
  EXPECT_NE(tracker->GetTrayCode(), TRAY_PAUSED);
  EXPECT_TRUE(CStatusCache::GetInstance()->GetRootStatus(state));
  EXPECT_TRUE(logic->GetUpTaskManager()->IsEnabled());
  EXPECT_TRUE(logic->GetDownTaskManager()->IsEnabled());

  // Any state but paused pauses.
  tracker->m_nEngineState = SyncStatusTracker::ENGINE_NONE;
  logic->PauseOrContinueSync();
  EXPECT_EQ(tracker->m_nEngineState.load(), SyncStatusTracker::ENGINE_PAUSED);
  CStatusCache::GetInstance()->ReleaseRoot();
}

TEST_F(SyncLogicTest, StopAndClearEmptiesTheQueuesTheTipsAndTheTracker) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    Write(Local(name), name);
    logic->GetFileWatchMessageFilter()->AddMessage(Local(name), {}, "md5", 1, 1);
  }
  SyncFileData server;
  server.m_FileID = 7;
  server.m_ParentID = kRootID;
  server.m_FileName = "s.txt";
  logic->GetDownTaskManager()->QueueServerFileAdd(server, 7, kRootID);
  GetSyncTipList()->AddUnique(Local("big.bin"), TIP_FILE_TOO_BIG);
  logic->GetStatusTracker()->AddUpFile(Local("a.txt"), 10);
  ASSERT_EQ(UpQueue(*logic).size(), 3u);
  ASSERT_TRUE(logic->HasDownTasks());
  ASSERT_TRUE(logic->IsPathQueued(Local("b.txt")));

  logic->AfterChangeBindRootPath();
  // The heads stay for a pump that may be running them (cancelled); nothing
  // else is left, and both managers take work again.
  EXPECT_LE(UpQueue(*logic).size(), 1u);
  EXPECT_FALSE(logic->IsPathQueued(Local("b.txt")));
  EXPECT_FALSE(logic->HasDownTasks());
  EXPECT_EQ(GetSyncTipList()->GetCount(), 0);
  EXPECT_EQ(logic->GetStatusTracker()->GetUpFigures().fileCount, 0);
  EXPECT_TRUE(logic->GetUpTaskManager()->IsEnabled());
  EXPECT_TRUE(logic->GetDownTaskManager()->IsEnabled());
}

// A file's move or rename waiting to go up (its target name was busy, say)
// still holds the name it leaves: a download of the item let through meanwhile
// would put the file back where the user took it from, and the move would then
// leave that copy behind with no row. Waiting or not, the old name is queued.
TEST_F(SyncLogicTest, AFileMoveOrRenameWaitingToGoUpHoldsTheNameItLeaves) {
  struct Case {
    const char* what;
    int op;
    int queue;
    const char* to;
  };
  const Case cases[] = {
      {"a move waiting", UP_OP_FILE_MOVE, UP_QUEUE_WAIT_AND_DEPEND, "Q/"},
      {"a rename waiting", UP_OP_FILE_RENAME, UP_QUEUE_WAIT_AND_DEPEND, "P/new "},
      {"a move queued", UP_OP_FILE_MOVE, UP_QUEUE_FILE_AND_DEPEND, "Q/"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "e" + std::to_string(n++) + ".txt";
    const juce::String from = Local("P/" + name);
    auto* task = new UpSyncTask();
    task->m_nOp = c.op;
    task->m_bIsFile = 1;
    task->m_sSrcPath = from;
    task->m_sPath = Local(c.to + name);
    task->m_nQueue = c.queue;
    logic->GetUpTaskManager()->AddTask(task);
    EXPECT_TRUE(logic->IsPathQueued(from));
  }
  EXPECT_FALSE(logic->IsPathQueued(Local("P/other.txt")));
}

TEST_F(SyncLogicTest, TheStartUpWalkQueuesWhatDiffersFromTheDatabase) {
  Write(Local("same.txt"), "same");
  Write(Local("changed.txt"), "new");
  Write(Local("new.txt"), "new file");
  Write(Local("~$lock.docx"), "office lock");
  juce::File(Local("newdir")).createDirectory();
  juce::File(Local("known")).createDirectory();
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("known"), kRootID);
  AddFolder(102, Local("gone"), kRootID);
  AddFile(201, Local("same.txt"), kRootID, SyncHelper::GetFileMD5(Local("same.txt")));
  AddFile(202, Local("changed.txt"), kRootID, "old digest");
  AddFile(203, Local("missing.txt"), kRootID, "x");

  logic->ScanLocalTree();
  std::vector<std::string> queued;
  for (const auto& message : UpQueue(*logic)) queued.push_back(message.substr(message.find(' ') + 1));
  auto has = [&](const std::string& relative) {
    return std::find(queued.begin(), queued.end(), Local(relative).toStdString()) != queued.end();
  };
  EXPECT_TRUE(has("changed.txt"));
  EXPECT_TRUE(has("new.txt"));
  EXPECT_TRUE(has("newdir"));
  EXPECT_TRUE(has("missing.txt"));  // deleted while the program did not run
  EXPECT_TRUE(has("gone"));
  EXPECT_FALSE(has("same.txt"));
  EXPECT_FALSE(has("known"));
  EXPECT_FALSE(has("~$lock.docx"));
  EXPECT_EQ(queued.size(), 5u) << testing::PrintToString(UpQueue(*logic));
}

// A folder renamed while the program did not run goes up as a rename, and what
// changed inside it is compared with the rows it had under the old name.
TEST_F(SyncLogicTest, TheStartUpWalkFindsAFolderRenamedMeanwhile) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("D"), kRootID);
  AddFolder(102, Local("D/S"), 101);
  AddFolder(103, Local("gone"), kRootID);
  AddFolder(104, Local("G"), kRootID);  // shares nothing with the new folder
  Write(Local("E/same.txt"), "same");
  Write(Local("E/changed.txt"), "new");
  Write(Local("E/S/deep.txt"), "deep");
  juce::File(Local("empty")).createDirectory();
  AddFile(201, Local("D/same.txt"), 101, SyncHelper::GetFileMD5(Local("E/same.txt")));
  AddFile(202, Local("D/changed.txt"), 101, "old digest");
  AddFile(203, Local("D/removed.txt"), 101, "x");
  AddFile(204, Local("D/S/deep.txt"), 102, SyncHelper::GetFileMD5(Local("E/S/deep.txt")));
  AddFile(205, Local("G/other.txt"), 104, "y");

  ExpectWalkQueues({{UP_OP_FILE_DELETE, "E/removed.txt"},
                    {UP_OP_FILE_MODIFY, "E/changed.txt"},
                    {UP_OP_FOLDER_ADD, "empty"},
                    {UP_OP_FOLDER_DELETE, "G"},
                    {UP_OP_FOLDER_DELETE, "gone"},
                    {UP_OP_FOLDER_RENAME, "E"}});
}

// A folder renamed while the program did not run, whose files were renamed in
// it too, is found by their content where no gone folder shares a name with
// it: the folder and its file go up as renames. A match by name wins over one
// by content alone, and an empty file tells nothing.
TEST_F(SyncLogicTest, TheStartUpWalkFindsAFolderRenamedMeanwhileWithItsFilesRenamed) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("D"), kRootID);
  AddFolder(102, Local("B"), kRootID);  // holds the content of N's file under another name
  AddFolder(103, Local("A"), kRootID);  // holds it under the same name
  AddFolder(104, Local("Z"), kRootID);
  Write(Local("E/c.txt"), "renamed in the renamed folder");
  Write(Local("N/n.txt"), "n");
  Write(Local("Y/f.txt"), "");
  AddFile(201, Local("D/inner.txt"), 101, SyncHelper::GetFileMD5(Local("E/c.txt")));
  AddFile(202, Local("B/m.txt"), 102, SyncHelper::GetFileMD5(Local("N/n.txt")));
  AddFile(203, Local("A/n.txt"), 103, SyncHelper::GetFileMD5(Local("N/n.txt")));
  AddFile(204, Local("Z/e.txt"), 104, SyncHelper::GetFileMD5(Local("Y/f.txt")));

  ExpectWalkQueues({{UP_OP_FOLDER_RENAME, "E"},
                    {UP_OP_FILE_RENAME, "E/c.txt"},
                    {UP_OP_FOLDER_RENAME, "N"},
                    {UP_OP_FOLDER_DELETE, "B"},
                    {UP_OP_FOLDER_DELETE, "Z"},
                    {UP_OP_FOLDER_ADD, "Y"},
                    {UP_OP_FILE_ADD, "Y/f.txt"}});
}

// A file moved into another folder while the program did not run goes up as
// a move when it keeps its name and content; one renamed on the way too, whose
// content no other file holds, as a move under its old name and its rename;
// a pair whose content a third file shares stays a deletion and a new file.
TEST_F(SyncLogicTest, TheStartUpWalkFindsAFileMovedMeanwhile) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("D"), kRootID);
  juce::File(Local("D")).createDirectory();
  Write(Local("f.txt"), "moved");
  Write(Local("E/h.txt"), "moved and renamed");
  AddFile(201, Local("D/f.txt"), 101, SyncHelper::GetFileMD5(Local("f.txt")));
  AddFile(202, Local("D/g.txt"), 101, SyncHelper::GetFileMD5(Local("E/h.txt")));
  Write(Local("F/j.txt"), "shared");
  Write(Local("F/k.txt"), "shared");
  AddFile(203, Local("D/i.txt"), 101, SyncHelper::GetFileMD5(Local("F/j.txt")));

  ExpectWalkQueues({{UP_OP_FILE_MOVE, "f.txt"},
                    {UP_OP_FILE_MOVE, "E/g.txt"},
                    {UP_OP_FILE_RENAME, "E/h.txt"},
                    {UP_OP_FOLDER_ADD, "E"},
                    {UP_OP_FILE_DELETE, "D/i.txt"},
                    {UP_OP_FOLDER_ADD, "F"},
                    {UP_OP_FILE_ADD, "F/j.txt"},
                    {UP_OP_FILE_ADD, "F/k.txt"}});
}

// A folder moved into another folder while the program did not run: its
// files (at any depth) go up as moves into the folder's new place and keep
// their ids, and the old folder's deletion comes after them, or the service
// would drop the files with it. A folder whose name an item took goes first;
// a known folder that stood beside it under that name in another case took
// nothing.
TEST_F(SyncLogicTest, TheStartUpWalkMovesTheFilesOfAFolderMovedMeanwhile) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("M"), kRootID);
  AddFolder(102, Local("M/S"), 101);
  AddFolder(103, Local("R"), kRootID);
  AddFolder(104, Local("swapped"), kRootID);
  AddFolder(105, Local("m"), kRootID);
  juce::File(Local("m")).createDirectory();
  Write(Local("R/M/x.txt"), "x");
  Write(Local("R/M/S/deep.txt"), "deep");
  Write(Local("swapped"), "a file now");
  AddFile(201, Local("M/x.txt"), 101, SyncHelper::GetFileMD5(Local("R/M/x.txt")));
  AddFile(202, Local("M/S/deep.txt"), 102, SyncHelper::GetFileMD5(Local("R/M/S/deep.txt")));
  AddFile(203, Local("M/left.txt"), 101, "z");

  logic->ScanLocalTree();
  const std::vector<std::string> queued = UpQueue(*logic);
  auto at = [&](int op, const std::string& relative) {
    const std::string entry = std::to_string(op) + " " + Local(relative).toStdString();
    return std::find(queued.begin(), queued.end(), entry) - queued.begin();
  };
  EXPECT_LT(at(UP_OP_FILE_MOVE, "R/M/x.txt"), at(UP_OP_FOLDER_DELETE, "M")) << testing::PrintToString(queued);
  EXPECT_LT(at(UP_OP_FILE_MOVE, "R/M/S/deep.txt"), at(UP_OP_FOLDER_DELETE, "M"));
  EXPECT_LT(at(UP_OP_FOLDER_DELETE, "swapped"), at(UP_OP_FILE_ADD, "swapped"));
  std::vector<std::string> sorted = queued, expected;
  for (const auto& [code, relative] : std::vector<std::pair<int, std::string>>{{UP_OP_FOLDER_ADD, "R/M"},
                                                                               {UP_OP_FOLDER_ADD, "R/M/S"},
                                                                               {UP_OP_FILE_MOVE, "R/M/x.txt"},
                                                                               {UP_OP_FILE_MOVE, "R/M/S/deep.txt"},
                                                                               {UP_OP_FOLDER_DELETE, "M"},
                                                                               {UP_OP_FOLDER_DELETE, "swapped"},
                                                                               {UP_OP_FILE_ADD, "swapped"}})
    expected.push_back(std::to_string(code) + " " + Local(relative).toStdString());
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
}

// A file renamed while the program did not run, onto a name another file of
// the folder had just left under a new name, goes up as two renames, the one
// that frees the name first. Taken for a change of the file at that name, the
// first one's id would be deleted on the service: another device's rename of
// it meanwhile would come back as a new file beside the changed one.
TEST_F(SyncLogicTest, TheStartUpWalkFindsARenameOntoANameLeftByAnotherRename) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("Q"), kRootID);
  Write(Local("Q/报告.docx"), "was x");
  Write(Local("Q/Report.TXT"), "was the report");
  AddFile(201, Local("Q/x"), 101, SyncHelper::GetFileMD5(Local("Q/报告.docx")));
  AddFile(202, Local("Q/报告.docx"), 101, SyncHelper::GetFileMD5(Local("Q/Report.TXT")));

  logic->ScanLocalTree();
  std::vector<std::string> expected;
  for (const char* relative : {"Q/Report.TXT", "Q/报告.docx"})
    expected.push_back(std::to_string(UP_OP_FILE_RENAME) + " " + Local(relative).toStdString());
  EXPECT_EQ(UpQueue(*logic), expected);
}

// A file renamed while the program did not run over another file of its
// folder (that one gone): the name's row holds the replaced file's content,
// the file there the renamed one's. Taken for a change of the file at the
// name and a deletion, the renamed item's id would be deleted on the
// service; another device's rename of it meanwhile would be lost.
TEST_F(SyncLogicTest, TheStartUpWalkFindsARenameOverAFileOfTheFolder) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("Q"), kRootID);
  Write(Local("Q/Notes.md"), "the renamed one");
  AddFile(201, Local("Q/draft.md"), 101, SyncHelper::GetFileMD5(Local("Q/Notes.md")));
  AddFile(202, Local("Q/Notes.md"), 101, "the replaced one's digest");

  logic->ScanLocalTree();
  EXPECT_EQ(UpQueue(*logic), std::vector<std::string>{std::to_string(UP_OP_FILE_RENAME) + " " +
                                                      Local("Q/Notes.md").toStdString()});
}

TEST_F(SyncLogicTest, AnEmptyOrMissingRootQueuesNoDeletion) {
  AddFolder(kRootID, m_rootPath, -1);
  AddFolder(101, Local("docs"), kRootID);
  AddFile(201, Local("a.txt"), kRootID, "x");

  Write(Local("desktop.ini"), "[.ShellClassInfo]");  // the shell's own file does not count
  logic->ScanLocalTree();  // empty on disk: an unmounted folder, not the user's deletion
  EXPECT_TRUE(UpQueue(*logic).empty());

  juce::File(m_rootPath).deleteRecursively();
  logic->ScanLocalTree();
  EXPECT_TRUE(UpQueue(*logic).empty());
}

TEST_F(SyncLogicTest, AFileAboveTheSizeLimitIsMarkedAndListedNotQueued) {
  GetAccountData()->UpdateUserConfig([](UserConfigInfo& config) { config.UC_FileSizeLimit = 4; });
  Write(Local("fits.txt"), "1234");
  Write(Local("big.txt"), "12345");
  logic->ScanLocalTree();
  const auto queued = UpQueue(*logic);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_NE(queued[0].find("fits.txt"), std::string::npos);
  EXPECT_EQ(GetSyncTipList()->GetCount(), 1);
}

TEST_F(SyncLogicTest, AnExploreRefreshMakesTheNextStartAFullPull) {
  EXPECT_EQ(logic->GetStartVersion(), "5|7");
  logic->SetForceFullPull();
  EXPECT_EQ(logic->GetStartVersion(), "0|0");
  EXPECT_EQ(logic->GetStartVersion(), "5|7") << "used once, the request is cleared";
}

}  // namespace
