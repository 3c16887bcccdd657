// The up operations against the local cloud service: a real sync folder, a
// real per-user database, the service's tree and request log, and a real
// process that holds a file open.
#include <gtest/gtest.h>
#include <json/value.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../core/login/ServiceFixture.h"
#include "EngineTestSupport.h"
#include "Eventually.h"
#include "LockHolderProcess.h"
#include "client/core/account/AccountData.h"
#include "client/core/account/ProductInfo.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/context/ThreadsPools.h"
#include "client/core/db/FileDBManager.h"
#include "client/core/db/FolderDBManager.h"
#include "client/core/db/LocalDatabases.h"
#include "client/core/tasks/FileTasks.h"
#include "client/core/tasks/FolderTasks.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncLogic.h"
#include "client/sync/dispatch/SyncOperationTable.h"
#include "client/sync/dispatch/SyncTaskDispatcher.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"
#include "client/sync/items/UpSyncFile.h"
#include "client/sync/items/UpSyncFolder.h"
#include "client/sync/ops/LocalNetErrorManager.h"
#include "client/sync/ops/SyncBaseOperation.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/ops/up/SyncUploadFileOp.h"
#include "client/sync/ops/up/UpSyncRenameFileOp.h"
#include "client/sync/ops/up/UpRequest.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "client/sync/registry/NameConflictRegistry.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "net/ProxySocket.h"

namespace {

namespace fs = std::filesystem;
using signintest::kAccount;

class UpOpsTest : public signintest::ServiceTest {
 protected:
  void SetUp() override {
    InstallSyncEngine();
    ServiceTest::SetUp();
    LoginManager manager;
    ASSERT_EQ(SignIn(manager), LoginManager::kOk);
    ASSERT_EQ(OpenUserDB(kAccount), 0);
    GlobalContext* context = GetGlobalContext();
    ASSERT_EQ(context->m_pFileDBManager->CreateDBTable(), 0);
    ASSERT_EQ(context->m_pFolderDBManager->CreateDBTable(), 0);
    GetSyncLogic()->SetNotifyUI(&m_sink);
    LocalNetErrorManager::GetInstance()->SetOnline(true);

    // The sync root, made on the service as the wizard makes it.
    const std::string rootName = m_root.path().filename().string();
    CreateDirRequest request(RequestHeader(), -1, GetAccountData()->GetSnapshot().UserID, -1, rootName, "", 0, 2);
    request.header = Header();
    DirReply reply;
    ASSERT_TRUE(PostUpRequest(new CreateFolderTask("CreateFolderTask", request), reply)) << reply.code;
    SyncFolderData rootRow;
    SyncHelper::ServerDirToSyncFolderData(reply.dir, rootRow);
    rootRow.m_FolderPath = RootPath();
    SyncRootFolder::GetInstance()->SetRootFolder(RootPath(), "0|0", rootRow);
    m_rootID = reply.dir.id;

    ClearSyncEngineLinks();
    SyncEngineLinks links;
    links.ignoreProgramChange = [this](const juce::String& a, const juce::String& b, int type) {
      Record("ignore " + a + " -> " + b + " " + juce::String(type));
    };
    links.unignoreProgramChange = [this](const juce::String& a, const juce::String& b, int type) {
      Record("forget " + a + " -> " + b + " " + juce::String(type));
      return true;
    };
    links.pullFolderFromServer = [this](const juce::String& version, juce::int64 id) {
      Record("pull " + juce::String(id) + " " + version);
    };
    links.startImmediatePull = [this] {
      Record("full pull");
      return true;
    };
    links.queueLocalFileAdd = [this](const juce::String& path) { Record("queue " + path); };
    links.queueLocalFolderAdd = [this](const juce::String& path) { Record("queue folder " + path); };
    links.repathUpTasks = [this](const juce::String& from, const juce::String& to, juce::int64) {
      Record("repath " + from + " -> " + to);
    };
    InstallSyncEngineLinks(links);
    RegisterSyncOperations(m_table);
    Admin("log/clear");
  }

  void TearDown() override {
    if (SyncLogic* logic = GetSyncLogic()) logic->SetNotifyUI(nullptr);
    ClearSyncEngineLinks();
    SyncRootFolder::DeleteInstance();
    NameConflictRegistry::DeleteInstance();
    ServiceTest::TearDown();
  }

  static RequestHeader Header() {
    const AccountSnapshot account = GetAccountData()->GetSnapshot();
    return RequestHeader(GetProductInfo().ProductName.toStdString(), account.UserID, account.m_sSessionID.toStdString());
  }

  // The root's stored version becomes the service's current one, as after a pull.
  void CatchUp() {
    const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
    SyncRootFolder* root = SyncRootFolder::GetInstance();
    root->SetRootFolder(RootPath(), "0|" + juce::String(tree["g"].asInt64()), root->GetFolderData());
  }

  juce::String RootPath() const { return juce::String(m_root.path().string()); }
  juce::String Local(const std::string& relative) const { return juce::String((m_root.path() / relative).string()); }
  void Write(const std::string& relative, const std::string& bytes) { dorvtest::WriteFile(m_root / relative, bytes); }

  void Record(const juce::String& what) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_links.push_back(what.toStdString());
  }
  std::vector<std::string> Links() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_links;
  }

  // A task as the file-event filter makes it.
  std::unique_ptr<UpSyncTask> Task(int op, const std::string& path, const std::string& src = {}) {
    auto task = std::make_unique<UpSyncTask>();
    task->m_nOp = op;
    task->m_bIsFile = op <= UP_OP_FILE_MODIFY ? 1 : 0;
    task->m_sPath = Local(path);
    task->m_sSrcPath = src.empty() ? task->m_sPath : Local(src);
    if (task->m_bIsFile && juce::File(task->m_sPath).existsAsFile()) {
      task->m_sMd5 = SyncHelper::GetFileMD5(task->m_sPath);
      task->m_nSize = SyncHelper::GetFileSize(task->m_sPath);
    }
    return task;
  }

  // Builds the task's operation through the dispatcher's table and runs it.
  int Run(UpSyncTask& task) {
    std::shared_ptr<SyncBaseOperation> op;
    std::unique_ptr<UpSyncFile> file;
    std::unique_ptr<UpSyncFolder> folder;
    if (task.m_bIsFile) {
      file = std::make_unique<UpSyncFile>(&task);
      op = m_table.MakeUpFileOp(task.m_nOp, *file);
    } else {
      folder = std::make_unique<UpSyncFolder>(&task);
      op = m_table.MakeUpFolderOp(task.m_nOp, *folder);
    }
    EXPECT_NE(op, nullptr) << task.m_nOp;
    return op ? op->Run() : -1;
  }
  int Run(int op, const std::string& path, const std::string& src = {}) { return Run(*Task(op, path, src)); }

  // The service's live item at the path below the root, null Json when none.
  Json::Value Item(const std::string& relative) {
    const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
    const std::string suffix = "/" + relative;
    for (const Json::Value& item : tree["items"]) {
      const std::string path = item["path"].asString();
      if (item["status"].asInt() == 0 && path.size() >= suffix.size() &&
          path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return item;
    }
    return Json::Value();
  }
  SyncFileData FileRow(const std::string& relative) {
    SyncFileData row;
    SyncFileDataManager::SelectSyncFileData(Local(relative), row);
    return row;
  }
  // A file a pull brought into the folder: on the service, on the disk and
  // in a row (the other fields copied from like, a synced file's row).
  SyncFileData SavePulledFile(juce::int64 folderID, const std::string& relative, const SyncFileData& like) {
    Write(relative, "pulled");
    SyncFileData pulled = like;
    const std::string name = fs::path(relative).filename().string();
    pulled.m_FileID = Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(folderID) +
                                "&name=" + name,
                            "pulled")["file"]["id"].asInt64();
    pulled.m_ParentID = folderID;
    pulled.m_FilePath = Local(relative);
    pulled.m_FileName = juce::String(name);
    pulled.m_Md5 = SyncHelper::GetFileMD5(Local(relative));
    EXPECT_TRUE(SaveSyncFileData(pulled));
    return pulled;
  }
  SyncFolderData FolderRow(const std::string& relative) {
    SyncFolderData row;
    SyncFileDataManager::SelectSyncFolderData(Local(relative), row);
    return row;
  }

  // An upload of the file stopped by the exit while its second block is on
  // its way: the service holds the first block.
  void StopAfterTheFirstBlock(UpSyncTask& task) {
    Fault("op=uploadFile&skip=1&delayMs=3000&code=503");
    UpSyncFile item(&task);
    std::shared_ptr<SyncBaseOperation> op = m_table.MakeUpFileOp(task.m_nOp, item);
    std::future<int> run = std::async(std::launch::async, [op] { return op->Run(); });
    // The second block has reached the service, which holds it back.
    ASSERT_TRUE(dorvtest::Eventually([] { return Admin("faults")["faults"].empty(); }));
    op->m_bStop.store(true);
    EXPECT_EQ(run.get(), SYNC_RESULT_CANCEL);
  }

  dorvtest::TempDir m_root{"dorv-upops"};
  enginetest::RecordingSink m_sink;
  SyncOperationTable m_table;
  juce::int64 m_rootID = 0;
  std::mutex m_lock;
  std::vector<std::string> m_links;
};

std::string Bytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return bytes;
}

TEST_F(UpOpsTest, AddedFilesOfEverySizeReachTheServiceAndTheirRows) {
  for (size_t size : {size_t(0), size_t(1), size_t(2 * 2097152 + 3)}) {
    SCOPED_TRACE(size);
    const std::string name = "f" + std::to_string(size) + ".bin";
    Write(name, Bytes(size));
    ASSERT_EQ(Run(UP_OP_FILE_ADD, name), SYNC_RESULT_SUCCESS);
    const Json::Value item = Item(name);
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(item["size"].asInt64(), static_cast<juce::int64>(size));
    EXPECT_EQ(item["md5"].asString(), SyncHelper::GetFileMD5(Local(name)).toStdString());
    const SyncFileData row = FileRow(name);
    EXPECT_EQ(row.m_FileID, item["id"].asInt64());
    EXPECT_EQ(row.m_ParentID, m_rootID);
    EXPECT_EQ(row.m_Md5.toStdString(), item["md5"].asString());
  }
  EXPECT_EQ(Requests("uploadFile"), 4) << "nothing for the empty file, one block for 1 byte, three for 4 MiB + 3";
  // Content the database already holds is not sent again.
  Admin("log/clear");
  EXPECT_EQ(Run(UP_OP_FILE_MODIFY, "f1.bin"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Requests("updateFileContent"), 0);
}

// The file changes in the same second after its digest was taken (by the
// watcher, or with its size and time by the engine's own look at it): the
// service gets what the file holds now, under that content's digest.
TEST_F(UpOpsTest, AnEditInTheSameSecondAfterTheDigestGoesUpWithItsOwnDigest) {
  struct Case {
    const char* name;
    const char* now;
    bool snapshot;  // digest, size and time taken together
  };
  for (const Case& c : {Case{"appended.txt", "v1 and more", false}, Case{"rewritten.txt", "v2", false},
                        Case{"rewritten-known.txt", "v2", true}}) {
    SCOPED_TRACE(c.name);
    const auto at = [&](long nanoseconds) {
      const timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
      ASSERT_EQ(utimensat(AT_FDCWD, Local(c.name).toRawUTF8(), times, 0), 0);
    };
    Write(c.name, "v1");
    at(100);
    auto task = Task(UP_OP_FILE_ADD, c.name);
    if (c.snapshot) {
      SyncHelper::FileSnapshot taken;
      ASSERT_TRUE(SyncHelper::TakeFileSnapshot(task->m_sPath, taken));
      task->m_sMd5 = taken.md5;
      task->m_nSize = taken.size;
      task->m_nModifiedNs = taken.modifiedNs;
    }
    Write(c.name, c.now);
    at(500000000);
    EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
    const Json::Value item = Item(c.name);
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + item["id"].asString()), c.now);
    EXPECT_EQ(item["md5"].asString(), SyncHelper::GetFileMD5(Local(c.name)).toStdString());
    EXPECT_EQ(FileRow(c.name).m_Md5.toStdString(), item["md5"].asString());
  }
}

TEST_F(UpOpsTest, ModifyRenameMoveAndDeleteAFile) {
  Write("a.txt", "one");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "a.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("a.txt").m_FileID;

  Write("a.txt", "two, longer");
  ASSERT_EQ(Run(UP_OP_FILE_MODIFY, "a.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Requests("updateFileContent"), 1);
  EXPECT_EQ(Item("a.txt")["md5"].asString(), SyncHelper::GetFileMD5(Local("a.txt")).toStdString());
  EXPECT_EQ(FileRow("a.txt").m_FileID, id);

  fs::rename(m_root / "a.txt", m_root / "b.txt");
  ASSERT_EQ(Run(UP_OP_FILE_RENAME, "b.txt", "a.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("a.txt").isNull());
  EXPECT_EQ(Item("b.txt")["id"].asInt64(), id);
  EXPECT_EQ(FileRow("a.txt").m_FileID, -1);
  EXPECT_EQ(FileRow("b.txt").m_FileID, id);

  fs::create_directory(m_root / "sub");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "sub"), SYNC_RESULT_SUCCESS);
  const juce::int64 sub = FolderRow("sub").m_FolderID;
  ASSERT_EQ(sub, Item("sub")["id"].asInt64());
  fs::rename(m_root / "b.txt", m_root / "sub" / "b.txt");
  ASSERT_EQ(Run(UP_OP_FILE_MOVE, "sub/b.txt", "b.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("sub/b.txt")["parentId"].asInt64(), sub);
  EXPECT_EQ(FileRow("sub/b.txt").m_ParentID, sub);
  EXPECT_TRUE(Links().empty()) << "same content: nothing queued";

  fs::remove(m_root / "sub" / "b.txt");
  ASSERT_EQ(Run(UP_OP_FILE_DELETE, "sub/b.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("sub/b.txt").isNull());
  EXPECT_EQ(FileRow("sub/b.txt").m_FileID, -1);
  // A delete of a path the database doesn't know sends nothing.
  Admin("log/clear");
  EXPECT_EQ(Run(UP_OP_FILE_DELETE, "never.txt"), SYNC_RESULT_CANCEL);
  EXPECT_EQ(Requests("delFile"), 0);
}

TEST_F(UpOpsTest, AMoveThatReplacedTheContentQueuesItsUpload) {
  Write("m.txt", "old");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "m.txt"), SYNC_RESULT_SUCCESS);
  fs::create_directory(m_root / "d");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  fs::remove(m_root / "m.txt");
  Write("d/m.txt", "new content");
  ASSERT_EQ(Run(UP_OP_FILE_MOVE, "d/m.txt", "m.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Links(), std::vector<std::string>{"queue " + Local("d/m.txt").toStdString()});

  // Into a folder the service does not know yet: the move waits for it.
  fs::create_directory(m_root / "new");
  fs::rename(m_root / "d" / "m.txt", m_root / "new" / "m.txt");
  auto move = Task(UP_OP_FILE_MOVE, "new/m.txt", "d/m.txt");
  EXPECT_EQ(Run(*move), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(move->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
}

// The service deleted the moved file meanwhile, and the file at the move's
// target went up on its own already: the move carries nothing, the target
// keeps its row and its item, and no second one is made under a free name.
TEST_F(UpOpsTest, AMoveOfAFileTheServiceDeletedKeepsTheTargetsOwnRow) {
  Write("m.txt", "content");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "m.txt"), SYNC_RESULT_SUCCESS);
  fs::create_directory(m_root / "d");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "m.txt", m_root / "d" / "m.txt");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "d/m.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 target = FileRow("d/m.txt").m_FileID;
  Admin(std::string("delete?account=") + kAccount + "&id=" + std::to_string(FileRow("m.txt").m_FileID));

  auto move = Task(UP_OP_FILE_MOVE, "d/m.txt", "m.txt");
  EXPECT_EQ(Run(*move), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_EQ(move->m_nOp, UP_OP_FILE_DELETE);
  EXPECT_EQ(FileRow("d/m.txt").m_FileID, target);
  Run(*move);
  EXPECT_EQ(FileRow("m.txt").m_FileID, -1);
  EXPECT_EQ(Item("d/m.txt")["id"].asInt64(), target);
  EXPECT_TRUE(Item("d/m (1).txt").isNull());
}

// A file deleted here and another of its name made in a new folder, reported
// together, read as a move; the new folder's listing sent the new file up on
// its own first. The move then carries nothing: sent, it replaced the new
// file on the service with the deleted one's older content, and the pull of
// that replacement deleted the new file here. It sends the removal instead.
TEST_F(UpOpsTest, AMoveWhoseTargetWentUpOnItsOwnRemovesTheSourceAndKeepsTheTarget) {
  Write("f6.txt", "deleted here");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f6.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 source = FileRow("f6.txt").m_FileID;
  fs::create_directory(m_root / "R");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "R"), SYNC_RESULT_SUCCESS);
  fs::remove(m_root / "f6.txt");
  Write("R/f6.txt", "new in R");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "R/f6.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 target = FileRow("R/f6.txt").m_FileID;

  auto move = Task(UP_OP_FILE_MOVE, "R/f6.txt", "f6.txt");
  EXPECT_EQ(Run(*move), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_EQ(move->m_nOp, UP_OP_FILE_DELETE);
  EXPECT_EQ(Run(*move), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("R/f6.txt")["id"].asInt64(), target);
  EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + std::to_string(target)), "new in R");
  const Json::Value tree = Admin(std::string("tree?account=") + kAccount);  // held: the loop reads into it
  for (const Json::Value& item : tree["items"])
    EXPECT_FALSE(item["id"].asInt64() == source && item["status"].asInt() == 0) << "the deleted file is gone";
  EXPECT_EQ(FileRow("R/f6.txt").m_FileID, target);
}

// The same move while another device renamed the source on the service (its
// version is newer than the row's): only renamed, the item holds the moved
// content and goes, or it would come back beside the new place; edited, the
// other device's content stays; with no file here holding the content, the
// removal is not a move's and the renamed item stays.
TEST_F(UpOpsTest, AMoveWhoseTargetWentUpOnItsOwnRemovesTheSourceTheServiceOnlyRenamed) {
  fs::create_directory(m_root / "R");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "R"), SYNC_RESULT_SUCCESS);
  struct Case {
    const char* name;
    const char* renamed;
    bool theirEdit;
    bool movedHere;
    bool gone;
  };
  for (const Case& c : {Case{"s.md", "S.md", false, true, true}, Case{"e.md", "E.md", true, true, false},
                        Case{"d.md", "D.md", false, false, false}}) {
    SCOPED_TRACE(c.name);
    const std::string content = std::string("moved ") + c.name;
    Write(c.name, content);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, c.name), SYNC_RESULT_SUCCESS);
    const juce::int64 source = FileRow(c.name).m_FileID;
    const std::string id = std::to_string(source);
    Admin(std::string("rename?account=") + kAccount + "&id=" + id + "&name=" + c.renamed);
    if (c.theirEdit)
      Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=" + c.renamed,
            "theirs");
    fs::remove(m_root / c.name);
    const std::string target = std::string("R/") + c.name;
    if (c.movedHere) {
      Write(target, content);
      ASSERT_EQ(Run(UP_OP_FILE_ADD, target), SYNC_RESULT_SUCCESS);
    }
    ServiceFolderNames::Get().Clear();

    auto removal = Task(UP_OP_FILE_DELETE, c.name);
    EXPECT_EQ(Run(*removal), c.gone ? SYNC_RESULT_SUCCESS : SYNC_RESULT_ERROR_REMOVE);
    EXPECT_EQ(Item(c.renamed).isNull(), c.gone);
    if (!c.gone) {
      EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + id), c.theirEdit ? "theirs" : content);
    }
    if (c.movedHere) {
      const std::string kept = Item(target)["id"].asString();
      EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + kept), content);
    }
  }
}

// The same removal (the file renamed and moved here while the program was
// down, its new place gone up as new) while another device moved the folder
// that held it: that move went up as the file's move into a new folder and the
// old folder's removal, so the row's folder is gone from the service. The old
// item still goes when it holds the content the row knows, and stays when it
// was edited there.
TEST_F(UpOpsTest, ARemovedFilesItemAnotherDeviceMovedOutOfItsRemovedFolderGoesUnlessEditedThere) {
  fs::create_directory(m_root / "box");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box"), SYNC_RESULT_SUCCESS);
  for (const bool theirEdit : {false, true}) {
    SCOPED_TRACE(theirEdit ? "moved and edited elsewhere" : "moved elsewhere");
    const std::string folder = theirEdit ? "E" : "D", name = theirEdit ? "e.bin" : "d.bin";
    fs::create_directory(m_root / folder);
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
    Write(folder + "/" + name, "as synced " + name);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, folder + "/" + name), SYNC_RESULT_SUCCESS);
    const juce::int64 old = FileRow(folder + "/" + name).m_FileID;
    const std::string item = "&id=" + std::to_string(old);
    const juce::int64 moved = Admin(std::string("mkdir?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) +
                                    "&name=moved " + folder)["dir"]["id"].asInt64();
    Admin(std::string("move?account=") + kAccount + item + "&parentId=" + std::to_string(moved));
    Admin(std::string("delete?account=") + kAccount + "&id=" + std::to_string(FolderRow(folder).m_FolderID));
    if (theirEdit)
      Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(moved) + "&name=" + name, "theirs");
    fs::rename(m_root / folder / name, m_root / "box" / ("🎉 " + name));
    ASSERT_EQ(Run(UP_OP_FILE_ADD, "box/🎉 " + name), SYNC_RESULT_SUCCESS);
    ServiceFolderNames::Get().Clear();

    EXPECT_EQ(Run(UP_OP_FILE_DELETE, folder + "/" + name), theirEdit ? SYNC_RESULT_ERROR_REMOVE : SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Item("moved " + folder + "/" + name).isNull(), !theirEdit);
    if (theirEdit) {
      EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + item), "theirs");
    }
    EXPECT_NE(Item("box/🎉 " + name)["id"].asInt64(), old);
  }
}

// A file moved here into a folder whose listing sent it up as an item of its
// own, while another device renamed the old item (a case-only rename too).
// The old item's removal is refused for the rename's newer version; the
// rename changed no content, so the item goes at that version: brought back
// under the other device's name, the content would stand twice. An edit made
// there meanwhile still keeps the old item on the service.
TEST_F(UpOpsTest, AMovedFilesOldItemAnotherDeviceRenamedGoesUnlessEditedThere) {
  fs::create_directory(m_root / "R");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "R"), SYNC_RESULT_SUCCESS);
  for (const bool theirEdit : {false, true}) {
    SCOPED_TRACE(theirEdit ? "renamed and edited elsewhere" : "renamed elsewhere");
    const std::string from = theirEdit ? "e.md" : "s.md", renamed = theirEdit ? "E.md" : "S.md";
    Write(from, "as synced");
    ASSERT_EQ(Run(UP_OP_FILE_ADD, from), SYNC_RESULT_SUCCESS);
    const juce::int64 old = FileRow(from).m_FileID;
    const std::string item = "&id=" + std::to_string(old);
    Admin(std::string("rename?account=") + kAccount + item + "&name=" + renamed);
    if (theirEdit)
      Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=" + renamed, "theirs");
    fs::rename(m_root / from, m_root / "R" / from);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, "R/" + from), SYNC_RESULT_SUCCESS);
    const juce::int64 target = FileRow("R/" + from).m_FileID;

    auto move = Task(UP_OP_FILE_MOVE, "R/" + from, from);
    EXPECT_EQ(Run(*move), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
    ASSERT_EQ(move->m_nOp, UP_OP_FILE_DELETE);
    EXPECT_EQ(Run(*move), theirEdit ? SYNC_RESULT_ERROR_REMOVE : SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Item("R/" + from)["id"].asInt64(), target);
    EXPECT_EQ(FileRow("R/" + from).m_FileID, target);
    if (theirEdit) {
      EXPECT_EQ(Item(renamed)["id"].asInt64(), old);
      EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + item), "theirs");
    } else {
      EXPECT_TRUE(Item(renamed).isNull());
      EXPECT_EQ(FileRow(from).m_FileID, -1);
    }
  }
}

// A removal and a new file of its name elsewhere, read as a move, while a
// download put the item back at its stored place since: the item never left.
// Moved on the service, it would leave the device's copy behind with no row;
// the new file goes up as an item of its own and the item stays.
TEST_F(UpOpsTest, AMoveWhoseItemStillStandsAtItsPlaceSendsTheTargetAsNew) {
  Write("r.txt", "synced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "r.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 source = FileRow("r.txt").m_FileID;
  fs::create_directory(m_root / "d");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  Write("d/r.txt", "a new file");

  auto move = Task(UP_OP_FILE_MOVE, "d/r.txt", "r.txt");
  EXPECT_EQ(Run(*move), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_EQ(move->m_nOp, UP_OP_FILE_ADD);
  EXPECT_EQ(Run(*move), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("r.txt")["id"].asInt64(), source);
  EXPECT_EQ(FileRow("r.txt").m_FileID, source);
  EXPECT_NE(FileRow("d/r.txt").m_FileID, source);
  EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + std::to_string(FileRow("d/r.txt").m_FileID)),
            "a new file");
}

// A file's move into a folder that moved on before the move went up (Q/a.txt
// to Docs/Q, then Docs to P/Docs), the folder's walk having queued the file's
// move on from there, while another device moved the item elsewhere. The
// first move has no folder to go to: the row takes its target's path, the
// service is not asked, and the later move carries the item by its id. Turned
// into a removal, it would fail on the other device's move, and the later
// move, finding no row, would send the file up as a second copy.
TEST_F(UpOpsTest, AMoveIntoAFolderThatMovedOnLeavesTheFileToTheMoveQueuedAfterIt) {
  for (const char* folder : {"Q", "P", "box"}) fs::create_directory(m_root / folder);
  for (const char* folder : {"Q", "P", "box"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  Write("Q/a.txt", "synced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "Q/a.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("Q/a.txt").m_FileID;
  Admin(std::string("move?account=") + kAccount + "&id=" + std::to_string(id) +
        "&parentId=" + std::to_string(FolderRow("box").m_FolderID));
  fs::create_directories(m_root / "P" / "Docs" / "Q");
  fs::rename(m_root / "Q" / "a.txt", m_root / "P" / "Docs" / "Q" / "a.txt");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "P/Docs"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "P/Docs/Q"), SYNC_RESULT_SUCCESS);
  SyncEngineLinks links = GetSyncEngineLinks();
  links.isFileLeavingAfter = [this](const juce::String& path, juce::int64) { return path == Local("Docs/Q/a.txt"); };
  InstallSyncEngineLinks(links);
  Admin("log/clear");

  EXPECT_EQ(Run(UP_OP_FILE_MOVE, "Docs/Q/a.txt", "Q/a.txt"), SYNC_RESULT_CANCEL);
  EXPECT_EQ(FileRow("Docs/Q/a.txt").m_FileID, id);
  EXPECT_EQ(Item("box/a.txt")["id"].asInt64(), id);
  links.isFileLeavingAfter = [](const juce::String&, juce::int64) { return false; };
  InstallSyncEngineLinks(links);
  ASSERT_EQ(Run(UP_OP_FILE_MOVE, "P/Docs/Q/a.txt", "Docs/Q/a.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("P/Docs/Q/a.txt")["id"].asInt64(), id);
  EXPECT_TRUE(Item("box/a.txt").isNull());
  EXPECT_EQ(FileRow("P/Docs/Q/a.txt").m_FileID, id);
  EXPECT_EQ(Requests("uploadFile"), 0);
  EXPECT_EQ(Requests("delFile"), 0);
}

// A file edited and renamed over a name whose own item went away: the file
// goes up at its new name as an item of its own before the rename runs. The
// rename then sends the old item's removal, and a removal refused because
// another device edited the old item meanwhile keeps that edit on the
// service; the renamed file is never sent up a second time as a copy.
TEST_F(UpOpsTest, ARenameWhoseEditedFileWentUpAtItsNewNameMakesNoCopy) {
  for (const bool theirEdit : {false, true}) {
    SCOPED_TRACE(theirEdit ? "the old item was edited elsewhere" : "the old item is as synced");
    const std::string from = theirEdit ? "s2.md" : "s1.md", to = theirEdit ? "c2.txt" : "c1.txt";
    Write(from, "as synced");
    ASSERT_EQ(Run(UP_OP_FILE_ADD, from), SYNC_RESULT_SUCCESS);
    const juce::int64 old = FileRow(from).m_FileID;
    CatchUp();
    if (theirEdit) Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=" + from, "theirs");
    Write(from, "mine, longer");
    fs::rename(m_root / from, m_root / to);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, to), SYNC_RESULT_SUCCESS);
    const juce::int64 added = FileRow(to).m_FileID;

    auto rename = Task(UP_OP_FILE_RENAME, to, from);
    int result = Run(*rename);
    for (int tries = 0; result == SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK && tries < 3; ++tries) result = Run(*rename);
    EXPECT_EQ(dorvtest::ReadFile(m_root / to), "mine, longer");
    EXPECT_EQ(FileRow(to).m_FileID, added);
    EXPECT_EQ(Item(to)["id"].asInt64(), added);
    const std::string stem = to.substr(0, to.size() - 4);
    EXPECT_FALSE(fs::exists(m_root / (stem + " (1).txt")));
    EXPECT_TRUE(Item(stem + " (1).txt").isNull());
    if (theirEdit) {
      EXPECT_EQ(Item(from)["id"].asInt64(), old);
      EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + std::to_string(old)), "theirs");
    } else {
      EXPECT_TRUE(Item(from).isNull());
    }
  }
}

// A folder is renamed by case and a file in it renamed then, the folder's
// rename queued behind the file's (it waits there, say, for a removal): the
// file's row keeps the folder's old name until that rename goes up. The
// file's rename finds it there and renames the item; taken for a new file,
// it would go up a second time beside it. The folder's rename carries it on.
TEST_F(UpOpsTest, AFileRenamedInAFolderWhoseRenameIsStillQueuedRenamesItsItem) {
  fs::create_directory(m_root / "burst");
  Write("burst/f.txt", "synced");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "burst"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "burst/f.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("burst/f.txt").m_FileID;
  fs::rename(m_root / "burst", m_root / "Burst");
  fs::rename(m_root / "Burst" / "f.txt", m_root / "Burst" / "g.md");
  SyncEngineLinks links = GetSyncEngineLinks();
  links.pathBeforeLocalFolderRenames = [this](const juce::String& path) {
    return path.replace(Local("Burst"), Local("burst"));
  };
  InstallSyncEngineLinks(links);
  Admin("log/clear");

  ASSERT_EQ(Run(UP_OP_FILE_RENAME, "Burst/g.md", "Burst/f.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Requests("uploadFile"), 0);
  EXPECT_EQ(Item("burst/g.md")["id"].asInt64(), id);
  EXPECT_TRUE(Item("burst/f.txt").isNull());
  links.pathBeforeLocalFolderRenames = [](const juce::String& path) { return path; };
  InstallSyncEngineLinks(links);
  ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, "Burst", "burst"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("Burst/g.md")["id"].asInt64(), id);
  EXPECT_EQ(FileRow("Burst/g.md").m_FileID, id);
  EXPECT_EQ(FileRow("burst/f.txt").m_FileID, -1);
}

TEST_F(UpOpsTest, FoldersAreCreatedRenamedWithWhatTheyHoldAndDeleted) {
  fs::create_directories(m_root / "f" / "inner");
  Write("f/x.txt", "x");
  // A folder made and replaced by a file of its name before its creation
  // went up: no folder goes up (the file's own changes send the file).
  Write("swapped", "a file now");
  EXPECT_EQ(Run(UP_OP_FOLDER_ADD, "swapped"), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_TRUE(Item("swapped").isNull());
  // A folder whose parent has no row waits for it.
  auto early = Task(UP_OP_FOLDER_ADD, "f/inner");
  EXPECT_EQ(Run(*early), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(early->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
  // A folder replaced by a file before its creation went up: the file's own
  // change goes up, no folder is made.
  Write("was-folder", "a file now");
  EXPECT_EQ(Run(UP_OP_FOLDER_ADD, "was-folder"), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_TRUE(Item("was-folder").isNull());
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f/inner"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f/x.txt"), SYNC_RESULT_SUCCESS);

  fs::rename(m_root / "f", m_root / "g");
  ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, "g", "f"), SYNC_RESULT_SUCCESS);
  EXPECT_FALSE(Item("g/x.txt").isNull());
  EXPECT_NE(FolderRow("g").m_FolderID, -1);
  EXPECT_NE(FolderRow("g/inner").m_FolderID, -1);
  EXPECT_NE(FileRow("g/x.txt").m_FileID, -1);
  EXPECT_EQ(FolderRow("f").m_FolderID, -1);

  // The pull after the uploads has brought the root's version up to date.
  CatchUp();
  fs::remove_all(m_root / "g");
  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "g"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("g").isNull());
  EXPECT_TRUE(Item("g/x.txt").isNull());
  EXPECT_EQ(FolderRow("g").m_FolderID, -1);
  EXPECT_EQ(FileRow("g/x.txt").m_FileID, -1);
}

// A folder made, renamed to d, and a new folder of its old name made with a
// sub-folder: a late listing reported the sub-folder ahead of the rename, so
// its creation runs while the rename still waits in the queue. Standing only
// in the new folder, it waits instead of going up under the renamed folder's
// row (the rename would take it to d); one that went along to d is made
// under the row, for the rename to carry.
TEST_F(UpOpsTest, AFolderInANewNamesakeOfAFolderWhoseRenameIsQueuedWaits) {
  for (const bool wentAlong : {false, true}) {
    SCOPED_TRACE(wentAlong ? "the sub-folder went along to d" : "the sub-folder is in the new folder");
    const std::string old = wentAlong ? "n2" : "n1", renamed = wentAlong ? "d2" : "d1";
    fs::create_directories(m_root / old);
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, old), SYNC_RESULT_SUCCESS);
    const juce::int64 first = FolderRow(old).m_FolderID;
    fs::rename(m_root / old, m_root / renamed);
    fs::create_directories(m_root / old / "sub");
    if (wentAlong) fs::create_directories(m_root / renamed / "sub");
    SyncEngineLinks links = GetSyncEngineLinks();
    links.pathAfterLocalFolderRenames = [this, old, renamed](const juce::String& path) {
      return path.replace(Local(old), Local(renamed));
    };
    InstallSyncEngineLinks(links);

    auto sub = Task(UP_OP_FOLDER_ADD, old + "/sub");
    if (wentAlong) {
      ASSERT_EQ(Run(*sub), SYNC_RESULT_SUCCESS);
      EXPECT_EQ(FolderRow(old + "/sub").m_ParentID, first);
      continue;
    }
    EXPECT_EQ(Run(*sub), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
    EXPECT_EQ(sub->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
    EXPECT_TRUE(Item(old + "/sub").isNull());
    EXPECT_EQ(FolderRow(old + "/sub").m_FolderID, -1);
  }
}

// docs is deleted here and its parent p then renamed to q. The deletion waits
// for the pull of the folders' own newer versions, and the rename goes up
// meanwhile, taking docs' rows to q/docs. The deletion follows them there and
// the service loses docs too; where a folder stands at q/docs again, the
// deletion leaves it alone.
TEST_F(UpOpsTest, AFolderDeletionOvertakenByItsParentsRenameFollowsItsRows) {
  for (const bool standsAgain : {false, true}) {
    SCOPED_TRACE(standsAgain ? "a folder stands at the new path" : "the folder is gone");
    const std::string p = standsAgain ? "p2" : "p1", q = standsAgain ? "q2" : "q1";
    fs::create_directories(m_root / p / "docs");
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, p), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, p + "/docs"), SYNC_RESULT_SUCCESS);
    const juce::int64 docs = FolderRow(p + "/docs").m_FolderID;

    fs::remove(m_root / p / "docs");
    auto gone = Task(UP_OP_FOLDER_DELETE, p + "/docs");
    gone->m_nID = docs;  // as the file-event filter takes it from the row
    ASSERT_EQ(Run(*gone), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
    fs::rename(m_root / p, m_root / q);
    ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, q, p), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(FolderRow(q + "/docs").m_FolderID, docs);
    if (standsAgain) fs::create_directories(m_root / q / "docs");
    CatchUp();

    EXPECT_EQ(Run(*gone), standsAgain ? SYNC_RESULT_CANCEL : SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Item(q + "/docs").isNull(), !standsAgain);
    EXPECT_EQ(FolderRow(q + "/docs").m_FolderID, standsAgain ? docs : -1);
    EXPECT_FALSE(Item(q).isNull());
  }
}

// A folder's removal goes up while a folder stands at its path again (moved
// away and back, or made anew): the service deletes the folder with all it
// held there, so what stands here goes up anew, the folder first. Its rows
// would say the service had it all, and nothing would send it again.
TEST_F(UpOpsTest, AFolderRemovedWhileOneStandsAtItsPathAgainGoesUpAnew) {
  fs::create_directories(m_root / "box" / "Q");
  Write("box/a.txt", "a");
  Write("box/Q/b.txt", "b");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box/Q"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "box/a.txt"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "box/Q/b.txt"), SYNC_RESULT_SUCCESS);
  CatchUp();

  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "box"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("box").isNull());
  EXPECT_EQ(FolderRow("box").m_FolderID, -1);
  EXPECT_EQ(FileRow("box/Q/b.txt").m_FileID, -1);
  EXPECT_TRUE(fs::exists(m_root / "box" / "Q" / "b.txt"));
  const std::vector<std::string> expected = {"queue folder " + Local("box").toStdString(),
                                             "queue folder " + Local("box/Q").toStdString(),
                                             "queue " + Local("box/a.txt").toStdString(),
                                             "queue " + Local("box/Q/b.txt").toStdString()};
  EXPECT_EQ(Links(), expected);
}

// P, made and filled here, moves into R before the pull of its making came
// back, and its file is renamed there. The move goes up as the new folder
// with its file and the old folder's deletion, which waited for that pull as
// long as it may and then goes. What this computer made in P goes with P: the
// file, followed to R/P, would stand there twice (as x and as in.txt). A file
// another device put into P, which this computer never saw, follows P to its
// new place, also when it came between this computer's changes there.
TEST_F(UpOpsTest, AMovedFolderWhoseDeletionWaitedOutItsPullTakesItsOwnFilesAlong) {
  for (const bool theirsFirst : {false, true}) {
    SCOPED_TRACE(theirsFirst ? "their file before this computer's" : "their file after this computer's");
    const std::string p = theirsFirst ? "P1" : "P2";
    fs::create_directories(m_root / "R");
    fs::create_directories(m_root / p);
    Write(p + "/in.txt", "inside " + p);
    if (FolderRow("R").m_FolderID == -1) {
      ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "R"), SYNC_RESULT_SUCCESS);
    }
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, p), SYNC_RESULT_SUCCESS);
    const juce::int64 folder = FolderRow(p).m_FolderID;
    const auto theirs = [&] {
      Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(folder) + "&name=b.txt", "theirs");
    };
    if (theirsFirst) theirs();
    ASSERT_EQ(Run(UP_OP_FILE_ADD, p + "/in.txt"), SYNC_RESULT_SUCCESS);
    if (!theirsFirst) theirs();
    fs::rename(m_root / p, m_root / "R" / p);
    fs::rename(m_root / "R" / p / "in.txt", m_root / "R" / p / "x");
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "R/" + p), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, "R/" + p + "/x"), SYNC_RESULT_SUCCESS);

    auto gone = Task(UP_OP_FOLDER_DELETE, p);
    gone->m_sMovedTo = Local("R/" + p);
    gone->m_nPullWaits = 20;  // as many times as it may wait
    EXPECT_EQ(Run(*gone), SYNC_RESULT_SUCCESS);
    bool folderLive = false;
    const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
    for (const Json::Value& item : tree["items"])
      folderLive = folderLive || (item["id"].asInt64() == folder && item["status"].asInt() == 0);
    EXPECT_FALSE(folderLive);
    EXPECT_TRUE(Item("R/" + p + "/in.txt").isNull());
    EXPECT_FALSE(Item("R/" + p + "/x").isNull());
    const Json::Value moved = Item("R/" + p + "/b.txt");
    ASSERT_FALSE(moved.isNull());
    EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + moved["id"].asString()), "theirs");
  }
}

// Folder box, made here with old.txt in it, is removed here, and the removal
// waits for the pull of the folder's own version. Meanwhile this computer
// puts a file into the folder on the service (moved or written in, as a
// change here still named box for the folder now at q), and the pull brings
// that change back too. The removal stands for what box held when it went:
// old.txt goes, the file put in since stays on the service with the folder,
// and the full pull brings it back.
TEST_F(UpOpsTest, AHeldFolderRemovalLeavesWhatThisComputerPutInTheFolderSince) {
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "a file moved in" : "a file written in");
    const std::string box = moved ? "box1" : "box2", q = moved ? "q1" : "q2";
    Write("a.txt", "moved in");
    if (moved) ASSERT_EQ(Run(UP_OP_FILE_ADD, "a.txt"), SYNC_RESULT_SUCCESS);
    CatchUp();
    fs::create_directory(m_root / box);
    Write(box + "/old.txt", "old");
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, box), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, box + "/old.txt"), SYNC_RESULT_SUCCESS);
    const juce::int64 folder = FolderRow(box).m_FolderID;
    fs::rename(m_root / box, m_root / q);
    fs::remove(m_root / q / "old.txt");
    auto gone = Task(UP_OP_FOLDER_DELETE, box);
    gone->m_nID = folder;
    ASSERT_EQ(Run(*gone), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);

    // The change goes up while the folder briefly stands at its old name.
    fs::rename(m_root / q, m_root / box);
    if (moved) {
      fs::rename(m_root / "a.txt", m_root / box / "a.txt");
      ASSERT_EQ(Run(UP_OP_FILE_MOVE, box + "/a.txt", "a.txt"), SYNC_RESULT_SUCCESS);
    } else {
      fs::rename(m_root / "a.txt", m_root / box / "a.txt");
      ASSERT_EQ(Run(UP_OP_FILE_ADD, box + "/a.txt"), SYNC_RESULT_SUCCESS);
    }
    fs::rename(m_root / box, m_root / q);
    CatchUp();

    EXPECT_EQ(Run(*gone), SYNC_RESULT_SUCCESS);
    EXPECT_TRUE(Item(box + "/old.txt").isNull());
    const Json::Value kept = Item(box + "/a.txt");
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + kept["id"].asString()), "moved in");
    const std::vector<std::string> recorded = Links();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "full pull"), recorded.end());
  }
}

// Folder box, made here with a file in it (the pull of that never came),
// is moved into d by another device, and the user deletes it here. The
// pull lists the move, which finds the folder gone here and waits for the
// deletion; the deletion waited for that pull to bring its own version back,
// each for the other, a minute at least, with every change listed behind the
// move held out meanwhile. Told the pull waits for it, the deletion goes at
// once: the service keeps the folder another device moved, whole, for the
// full pull to bring back; neither that move nor a file is lost.
TEST_F(UpOpsTest, AFolderDeletionThatThePullWaitsForGoesWithoutWaitingForThatPull) {
  fs::create_directories(m_root / "box");
  fs::create_directories(m_root / "d");
  Write("box/a.txt", "made here");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "box/a.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 box = FolderRow("box").m_FolderID;
  Admin(std::string("move?account=") + kAccount + "&id=" + std::to_string(box) +
        "&parentId=" + std::to_string(FolderRow("d").m_FolderID));
  fs::remove_all(m_root / "box");

  std::vector<std::string> asked;
  SyncEngineLinks links = GetSyncEngineLinks();
  bool pullWaits = false;
  links.isPullWaitingForChangeAt = [&](const juce::String& path) {
    asked.push_back(path.toStdString());
    return pullWaits;
  };
  InstallSyncEngineLinks(links);
  auto gone = Task(UP_OP_FOLDER_DELETE, "box");
  EXPECT_EQ(Run(*gone), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);  // a pull that can come is waited for
  EXPECT_EQ(gone->m_nWaitReason, UP_WAIT_FOR_PULL);
  EXPECT_EQ(asked, std::vector<std::string>{Local("box").toStdString()});

  pullWaits = true;
  EXPECT_EQ(Run(*gone), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(gone->m_nPullWaits, 1);
  EXPECT_EQ(FolderRow("box").m_FolderID, -1);
  const Json::Value kept = Item("d/box/a.txt");
  ASSERT_FALSE(kept.isNull()) << testing::PrintToString(Links());
  EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + kept["id"].asString()), "made here");
  const std::vector<std::string> recorded = Links();
  EXPECT_NE(std::find(recorded.begin(), recorded.end(), "full pull"), recorded.end());
}

// The folder made again at the path and the file in it that matches an old
// row go up as new items: a worker starts a queued addition at once, and a
// pull of the deletion's own change can come while the service is asked what
// it still holds. Whichever sees the old rows takes the folder for the one
// the service had (and drops the addition) or deletes it with what it holds.
TEST_F(UpOpsTest, AFolderMadeAgainWhereADeletionWentUpMeetsNoOldRowWhenItsAdditionIsQueued) {
  fs::create_directory(m_root / "box");
  Write("box/inner.txt", "inner");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "box/inner.txt"), SYNC_RESULT_SUCCESS);
  CatchUp();
  ASSERT_GT(FolderRow("box").m_FolderID, 0);
  ASSERT_GT(FileRow("box/inner.txt").m_FileID, 0);

  // What a worker starting the queued addition right away finds.
  std::vector<std::string> seen;
  SyncEngineLinks links = GetSyncEngineLinks();
  const auto look = [this, &seen](const juce::String& path) {
    seen.push_back(path.toStdString() + (FolderRow("box").m_FolderID > 0 ? " box row" : "") +
                   (FileRow("box/inner.txt").m_FileID > 0 ? " inner row" : ""));
  };
  links.queueLocalFolderAdd = look;
  links.queueLocalFileAdd = look;
  InstallSyncEngineLinks(links);

  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "box"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("box").isNull());
  EXPECT_TRUE(fs::exists(m_root / "box" / "inner.txt"));
  const std::vector<std::string> expected = {Local("box").toStdString(), Local("box/inner.txt").toStdString()};
  EXPECT_EQ(seen, expected);
}

// The user deletes a folder and renames another folder to its name, moving a
// synced file into it, before the deletion goes up: the folder standing there
// then is the renamed one, whose rename (still reported by the watcher, or
// queued up) and the file's move carry it with what it holds. Sent anew as
// well, the file would stand on the service twice, and the rename would find
// its name taken by the folder made for it.
TEST_F(UpOpsTest, AFolderRemovedWhileAnotherIsRenamedToItsNameLeavesThatOneToItsOwnChanges) {
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "the rename is queued up" : "the rename is still reported");
    const std::string gone = queued ? "P2" : "P1", renamed = gone + " mine", moved = gone + ".bin";
    fs::create_directories(m_root / gone);
    fs::create_directories(m_root / renamed);
    Write(gone + "/a.txt", "held by the deleted folder");
    Write(renamed + "/b.txt", "held by the renamed folder");
    Write(moved, "moved into the renamed folder " + gone);
    for (const std::string& folder : {gone, renamed}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
    for (const std::string& file : {gone + "/a.txt", renamed + "/b.txt", moved})
      ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
    const juce::int64 folderID = FolderRow(renamed).m_FolderID, fileID = FileRow(moved).m_FileID;
    CatchUp();
    fs::remove_all(m_root / gone);
    fs::rename(m_root / renamed, m_root / gone);
    fs::rename(m_root / moved, m_root / gone / moved);
    SyncEngineLinks links;
    links.isPathReported = [&](const juce::String& path) { return !queued && path == Local(gone); };
    links.isLocalFolderRenameTarget = [&](const juce::String& path) { return queued && path == Local(gone); };
    InstallSyncEngineLinks(links);
    m_links.clear();

    ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, gone), SYNC_RESULT_SUCCESS);
    // What the deletion queued goes up first, as the engine would send it.
    const std::string root = RootPath().toStdString() + "/";
    for (const std::string& entry : Links()) {
      if (entry.rfind("queue", 0) != 0) continue;
      ADD_FAILURE() << "sent anew: " << entry;
      const bool folder = entry.rfind("queue folder ", 0) == 0;
      const std::string path = entry.substr(entry.find(root) + root.size());
      Run(folder ? UP_OP_FOLDER_ADD : UP_OP_FILE_ADD, path);
    }
    EXPECT_EQ(FileRow(gone + "/a.txt").m_FileID, -1);
    EXPECT_EQ(FolderRow(renamed).m_FolderID, folderID);
    EXPECT_EQ(FileRow(moved).m_FileID, fileID);
    ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, gone, renamed), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(Run(UP_OP_FILE_MOVE, gone + "/" + moved, moved), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Item(gone)["id"].asInt64(), folderID);
    EXPECT_FALSE(Item(gone + "/b.txt").isNull());
    EXPECT_EQ(Item(gone + "/" + moved)["id"].asInt64(), fileID);
    EXPECT_TRUE(Item(gone + "/a.txt").isNull());
    EXPECT_TRUE(Item(gone + " (1)").isNull());
    int copies = 0;
    const std::string md5 = SyncHelper::GetFileMD5(Local(gone + "/" + moved)).toStdString();
    const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
    for (const Json::Value& item : tree["items"])
      copies += item["status"].asInt() == 0 && item["md5"].asString() == md5;
    EXPECT_EQ(copies, 1);
  }
}

// The user moves folder box out and back in, which goes up as its deletion
// and its addition; the addition is still on its way when the deletion goes.
// The files' reports met their rows and went nowhere, so the addition makes
// the folder alone: what the folder holds goes up anew, or the service's
// deletion would take it from every device. A file edited since, with that
// change still to go up, is left to it. The service keeps the folder for
// another party's newer file: the files sent anew are not taken for the ones
// it held before the deletion.
TEST_F(UpOpsTest, AFolderMovedOutAndBackWhileItsDeletionGoesSendsWhatItHoldsAnew) {
  fs::create_directories(m_root / "box" / "Q");
  Write("box/a.txt", "a");
  Write("box/Q/b.txt", "b");
  Write("box/edited.txt", "edited");
  for (const char* folder : {"box", "box/Q"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  for (const char* file : {"box/a.txt", "box/Q/b.txt"}) ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  ServiceFolderNames::Get().Clear();  // the last upload's listing of box holds a.txt
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "box/edited.txt"), SYNC_RESULT_SUCCESS);
  CatchUp();
  // Another party's file, newer than this device's last pull, keeps the
  // folder on the service: its addition here meets that folder again.
  Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(FolderRow("box").m_FolderID) +
            "&name=theirs.txt",
        "theirs");
  SyncEngineLinks links = GetSyncEngineLinks();
  links.isPathReported = [this](const juce::String& path) { return path == Local("box"); };
  // Reported still: the edit, and a.txt under the program's own change of
  // a folder above it (which sends nothing).
  links.isPathPendingBesidesRunning = [this](const juce::String& path) {
    return path == Local("box/edited.txt") || path == Local("box/a.txt");
  };
  Write("box/edited.txt", "edited again");
  InstallSyncEngineLinks(links);
  m_links.clear();

  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "box"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("box/a.txt").isNull());
  std::vector<std::string> queued;
  for (const std::string& entry : Links())
    if (entry.rfind("queue", 0) == 0) queued.push_back(entry);
  const std::vector<std::string> expected = {"queue folder " + Local("box/Q").toStdString(),
                                             "queue " + Local("box/a.txt").toStdString(),
                                             "queue " + Local("box/Q/b.txt").toStdString()};
  EXPECT_EQ(queued, expected);
  // The addition on its way, then what was queued: all stands there again.
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "box/Q"), SYNC_RESULT_SUCCESS);
  for (const char* file : {"box/a.txt", "box/Q/b.txt"}) ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  EXPECT_FALSE(Item("box/a.txt").isNull());
  EXPECT_FALSE(Item("box/Q/b.txt").isNull());
}

// The user moves folder box out and back in (which goes up as the folder's
// deletion and addition) and then renames it: the deletion goes up while the
// rename waits behind it. The service deletes the folder with what it held;
// the folder lives on here under its new name and goes up anew there with its
// files, or they would stay on this computer alone: the rename finds no rows.
TEST_F(UpOpsTest, AFolderRemovedWhileItsRenameHereWaitsGoesUpAnewAtItsNewName) {
  fs::create_directories(m_root / "box" / "Q");
  Write("box/a.txt", "a");
  Write("box/Q/b.txt", "b");
  for (const char* folder : {"box", "box/Q"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  for (const char* file : {"box/a.txt", "box/Q/b.txt"}) ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  CatchUp();
  fs::rename(m_root / "box", m_root / "my folder");
  SyncEngineLinks links;
  links.localFolderRenameTargetFrom = [this](const juce::String& path) {
    return path == Local("box") ? Local("my folder") : juce::String();
  };
  InstallSyncEngineLinks(links);
  m_links.clear();

  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "box"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("box").isNull());
  EXPECT_EQ(FolderRow("box").m_FolderID, -1);
  EXPECT_EQ(FileRow("box/a.txt").m_FileID, -1);
  const std::vector<std::string> expected = {"queue folder " + Local("my folder").toStdString(),
                                             "queue folder " + Local("my folder/Q").toStdString(),
                                             "queue " + Local("my folder/a.txt").toStdString(),
                                             "queue " + Local("my folder/Q/b.txt").toStdString()};
  EXPECT_EQ(Links(), expected);
  // Sent as queued, the folder and its files stand on the service again.
  for (const char* folder : {"my folder", "my folder/Q"})
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  for (const char* file : {"my folder/a.txt", "my folder/Q/b.txt"})
    ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  EXPECT_FALSE(Item("my folder/a.txt").isNull());
  EXPECT_FALSE(Item("my folder/Q/b.txt").isNull());
}

// The user moves folder C into its sibling S and renames S to C. That goes
// up as a new folder S/C, the file's move into it (sent before the rename of
// S, its row names the file where it stands now: C/C/a.txt) and the deletion
// of the old C. The deletion leaves the file's row to the folder holding it:
// gone, the file's rename would go up as a new file beside the moved one.
TEST_F(UpOpsTest, AFolderDeletionLeavesTheRowsOfFilesMovedIntoTheFolderThatTookItsName) {
  fs::create_directories(m_root / "C");
  fs::create_directories(m_root / "S");
  Write("C/a.txt", "moved along");
  for (const char* folder : {"C", "S"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "C/a.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 oldFolder = FolderRow("C").m_FolderID, fileID = FileRow("C/a.txt").m_FileID;
  CatchUp();

  fs::rename(m_root / "C", m_root / "S" / "C");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "S/C"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_MOVE, "S/C/a.txt", "C/a.txt"), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "S", m_root / "C");
  SyncFileData moved = FileRow("S/C/a.txt");
  ASSERT_EQ(moved.m_FileID, fileID);
  moved.m_FilePath = Local("C/C/a.txt");
  ASSERT_TRUE(SaveSyncFileData(moved));
  SyncEngineLinks links = GetSyncEngineLinks();
  links.isLocalFolderRenameTarget = [this](const juce::String& path) { return path == Local("C"); };
  InstallSyncEngineLinks(links);

  auto gone = Task(UP_OP_FOLDER_DELETE, "C");
  gone->m_nID = oldFolder;
  ASSERT_EQ(Run(*gone), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(FolderRow("C").m_FolderID, -1);
  EXPECT_EQ(FileRow("C/C/a.txt").m_FileID, fileID);

  ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, "C", "S"), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "C" / "C" / "a.txt", m_root / "C" / "C" / "data.bin");
  ASSERT_EQ(Run(UP_OP_FILE_RENAME, "C/C/data.bin", "C/C/a.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("C/C/data.bin")["id"].asInt64(), fileID);
  EXPECT_TRUE(Item("C/C/a.txt").isNull());
  int copies = 0;
  const std::string md5 = SyncHelper::GetFileMD5(Local("C/C/data.bin")).toStdString();
  const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
  for (const Json::Value& item : tree["items"]) copies += item["status"].asInt() == 0 && item["md5"].asString() == md5;
  EXPECT_EQ(copies, 1);
}

// The same, with C holding a folder C of its own: the moved C stands at C/C,
// where the row of its inner folder points, and went up as S/C, still named
// so by the rename to come. The deletion of the old C sends nothing anew for
// it: sent, it would make a second C beside the renamed S on the service,
// and the rename's clash would move the user's tree about until files went.
TEST_F(UpOpsTest, AFolderDeletionSendsNothingAnewForTheFolderMovedIntoTheOneTakingItsName) {
  fs::create_directories(m_root / "C" / "C");
  fs::create_directories(m_root / "S");
  for (const char* folder : {"C", "C/C", "S"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  const juce::int64 oldFolder = FolderRow("C").m_FolderID;
  CatchUp();

  fs::rename(m_root / "C", m_root / "S" / "C");
  for (const char* folder : {"S/C", "S/C/C"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "S", m_root / "C");
  SyncEngineLinks links;
  links.isLocalFolderRenameTarget = [this](const juce::String& path) { return path == Local("C"); };
  links.pathBeforeLocalFolderRenames = [this](const juce::String& path) {
    const juce::String renamed = Local("C");
    if (path != renamed && !path.startsWith(renamed + "/")) return path;
    return Local("S") + path.substring(renamed.length());
  };
  InstallSyncEngineLinks(links);
  m_links.clear();

  auto gone = Task(UP_OP_FOLDER_DELETE, "C");
  gone->m_nID = oldFolder;
  ASSERT_EQ(Run(*gone), SYNC_RESULT_SUCCESS);
  for (const std::string& entry : Links()) EXPECT_NE(entry.rfind("queue", 0), 0u) << entry;
  EXPECT_FALSE(Item("S/C/C").isNull());
}

// The same again, C holding a.txt and its own C holding another a.txt: C's
// a.txt moves into the moved C before S's rename goes up, its target C/C/a.txt
// where the rows of the old C's inner folder and file point. It goes into
// S/C, the folder standing there, and the old inner a.txt is not replaced.
// When another device moved the file elsewhere first, its row waits for the
// pull in S/C, not in the old inner C, whose removal would take the row.
TEST_F(UpOpsTest, AFileMovedIntoTheFolderTakingItsFoldersNameGoesWhereTheRenameBringsIt) {
  for (const bool movedElsewhere : {false, true}) {
    SCOPED_TRACE(movedElsewhere);
    const std::string c = movedElsewhere ? "D" : "C", s = movedElsewhere ? "T" : "S";
    fs::create_directories(m_root / c / c);
    fs::create_directories(m_root / s);
    Write(c + "/a.txt", "outer " + c);
    Write(c + "/" + c + "/a.txt", "inner " + c);
    for (const std::string& folder : {c, c + "/" + c, s}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
    for (const std::string& file : {c + "/a.txt", c + "/" + c + "/a.txt"})
      ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
    const juce::int64 outer = FileRow(c + "/a.txt").m_FileID, inner = FileRow(c + "/" + c + "/a.txt").m_FileID;
    CatchUp();
    if (movedElsewhere)
      Admin(std::string("move?account=") + kAccount + "&id=" + std::to_string(outer) +
            "&parentId=" + std::to_string(FolderRow(s).m_FolderID));

    fs::rename(m_root / c, m_root / s / c);
    for (const std::string& folder : {s + "/" + c, s + "/" + c + "/" + c})
      ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
    const juce::int64 movedC = FolderRow(s + "/" + c).m_FolderID;
    fs::rename(m_root / s, m_root / c);
    SyncEngineLinks links;
    links.pathBeforeLocalFolderRenames = [this, c, s](const juce::String& path) {
      const juce::String renamed = Local(c);
      if (path != renamed && !path.startsWith(renamed + "/")) return path;
      return Local(s) + path.substring(renamed.length());
    };
    InstallSyncEngineLinks(links);

    ASSERT_EQ(Run(UP_OP_FILE_MOVE, c + "/" + c + "/a.txt", c + "/a.txt"), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Item(c + "/" + c + "/a.txt")["id"].asInt64(), inner);
    if (movedElsewhere) {
      SyncFileData row;
      ASSERT_EQ(GetGlobalContext()->m_pFileDBManager->SelectFileByID(outer, row), 0);
      EXPECT_EQ(row.m_ParentID, movedC);
      continue;
    }
    const Json::Value moved = Item(s + "/" + c + "/a.txt");
    EXPECT_EQ(moved["id"].asInt64(), outer);
    EXPECT_EQ(moved["parentId"].asInt64(), movedC);
  }
}

// A folder made in the moved C before S's rename goes up: its parent, C/C,
// is S/C on the service until then, while the row at C/C is the old C's own
// C. Made under that row, the new folder would go with the old C's removal.
TEST_F(UpOpsTest, AFolderMadeInTheFolderMovedIntoTheOneTakingItsNameGoesWhereTheRenameBringsIt) {
  fs::create_directories(m_root / "C" / "C");
  fs::create_directories(m_root / "S");
  for (const char* folder : {"C", "C/C", "S"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "C", m_root / "S" / "C");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "S/C"), SYNC_RESULT_SUCCESS);
  const juce::int64 movedC = FolderRow("S/C").m_FolderID;
  fs::rename(m_root / "S", m_root / "C");
  fs::create_directories(m_root / "C" / "C" / "N");
  SyncEngineLinks links;
  links.pathBeforeLocalFolderRenames = [this](const juce::String& path) {
    const juce::String renamed = Local("C");
    if (path != renamed && !path.startsWith(renamed + "/")) return path;
    return Local("S") + path.substring(renamed.length());
  };
  InstallSyncEngineLinks(links);

  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "C/C/N"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("S/C/N")["parentId"].asInt64(), movedC);
  EXPECT_TRUE(Item("C/C/N").isNull());
}

// A folder's creation reported twice (its own report and a listing of its
// parent, say) goes up once: the second finds the row the first wrote, also
// after another party renamed the folder on the service, where a second
// creation would find the name free and make a folder beside it.
TEST_F(UpOpsTest, AFolderCreationReportedAgainMakesNoSecondFolder) {
  fs::create_directory(m_root / "S");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "S"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FolderRow("S").m_FolderID;
  ASSERT_GT(id, 0);
  Admin(std::string("rename?account=") + kAccount + "&id=" + std::to_string(id) + "&name=T");
  EXPECT_EQ(Run(UP_OP_FOLDER_ADD, "S"), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_TRUE(Item("S").isNull());
  EXPECT_FALSE(Item("T").isNull());
  EXPECT_EQ(FolderRow("S").m_FolderID, id);
}

// Another party renamed a folder while this device, not running, made a
// folder of the new name; the device's creation goes up first and the
// service answers with the renamed folder: the two are one there. The empty
// folder of the former name goes (no row knows it any more); a former folder
// that holds anything is kept.
TEST_F(UpOpsTest, AFolderMadeAtANameTheServiceGaveAnotherFolderTakesItsPlace) {
  const std::string account = std::string("account=") + kAccount;
  for (const bool holdsAFile : {false, true}) {
    SCOPED_TRACE(holdsAFile);
    const std::string from = holdsAFile ? "Q" : "P", to = holdsAFile ? "crate" : "box";
    fs::create_directory(m_root / from);
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, from), SYNC_RESULT_SUCCESS);
    if (holdsAFile) {
      Write(from + "/in.txt", "in");
      ASSERT_EQ(Run(UP_OP_FILE_ADD, from + "/in.txt"), SYNC_RESULT_SUCCESS);
    }
    const juce::int64 id = FolderRow(from).m_FolderID;
    ASSERT_NE(id, -1);
    Admin("rename?" + account + "&id=" + std::to_string(id) + "&name=" + to);
    fs::create_directory(m_root / to);
    ASSERT_EQ(Run(UP_OP_FOLDER_ADD, to), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(FolderRow(to).m_FolderID, id);
    EXPECT_TRUE(fs::is_directory(m_root / to));
    // The former folder is the same service folder: what it held joins the
    // new one with its rows, and it goes as the program's own removal.
    const std::string ignored = "ignore " + Local(from).toStdString() + " -> " + Local(from).toStdString() + " 2";
    const std::vector<std::string> links = Links();
    EXPECT_FALSE(fs::exists(m_root / from));
    EXPECT_EQ(std::count(links.begin(), links.end(), ignored), 1);
    if (holdsAFile) {
      EXPECT_EQ(dorvtest::ReadFile(m_root / to / "in.txt"), "in");
      EXPECT_NE(FileRow(to + "/in.txt").m_FileID, -1);
    }
  }
}

// As above, but the user removed the former folder with what it held while
// the device was down. Once the new folder has waited out that removal and
// takes the service folder's row, no row of what the folder held stays at
// the former place: a pulled item of the folder follows its row, and would
// look there for a folder that is gone, for good.
TEST_F(UpOpsTest, AFolderMadeAtANameTheServiceGaveARemovedFolderLeavesNoRowsAtTheOldPlace) {
  fs::create_directories(m_root / "Q" / "sub");
  Write("Q/in.txt", "in");
  for (const char* folder : {"Q", "Q/sub"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "Q/in.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FolderRow("Q").m_FolderID, fileID = FileRow("Q/in.txt").m_FileID;
  ASSERT_GT(fileID, 0);
  Admin(std::string("rename?account=") + kAccount + "&id=" + std::to_string(id) + "&name=R");
  fs::remove_all(m_root / "Q");
  fs::create_directory(m_root / "R");

  auto made = Task(UP_OP_FOLDER_ADD, "R");
  made->m_nPullWaits = 20;  // the removal's report never came
  ASSERT_EQ(Run(*made), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(FolderRow("R").m_FolderID, id);
  const juce::String filePath = SyncFileDataManager::GetFilePathByID(fileID);
  EXPECT_FALSE(filePath.startsWith(Local("Q/"))) << filePath;
  EXPECT_EQ(FolderRow("Q/sub").m_FolderID, -1);
  EXPECT_FALSE(Item("R/in.txt").isNull());
}

// Another device renamed a folder while the user here moved it, with what it
// held, into a new folder of the same name (its report still on the way).
// The new folder takes the service folder's row and the rows below go: the
// pull had reported the folder's content long before, so only a listing of
// the folder asked for again brings the subfolder that stays on the service.
// Without it, the service kept that folder and this device never held it.
TEST_F(UpOpsTest, AFolderMadeAtANameTheServiceGaveAFolderThatLeftListsThatFolderAgain) {
  fs::create_directories(m_root / "Q" / "sub");
  for (const char* folder : {"Q", "Q/sub"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FolderRow("Q").m_FolderID;
  Admin(std::string("rename?account=") + kAccount + "&id=" + std::to_string(id) + "&name=R");
  fs::create_directories(m_root / "R");
  fs::rename(m_root / "Q", m_root / "R" / "q");

  auto made = Task(UP_OP_FOLDER_ADD, "R");
  made->m_nPullWaits = 20;  // the move's report is still on its way
  ASSERT_EQ(Run(*made), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(FolderRow("R").m_FolderID, id);
  EXPECT_EQ(FolderRow("R/sub").m_FolderID, -1);
  const std::vector<std::string> links = Links();
  EXPECT_NE(std::find(links.begin(), links.end(), "pull " + std::to_string(id) + " 0|0"), links.end())
      << ::testing::PrintToString(links);
}

TEST_F(UpOpsTest, TheLocalItemTakesTheNameTheServiceChose) {
  const std::string account = std::string("account=") + kAccount;
  Admin("put?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=c.txt", "theirs");
  Write("c.txt", "mine");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "c.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_FALSE(fs::exists(m_root / "c.txt"));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "c (1).txt"), "mine");
  EXPECT_EQ(Item("c (1).txt")["md5"].asString(), SyncHelper::GetFileMD5(Local("c (1).txt")).toStdString());
  EXPECT_NE(FileRow("c (1).txt").m_FileID, -1);
  EXPECT_EQ(FileRow("c.txt").m_FileID, -1);
  const std::vector<std::string> links = Links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], "ignore " + Local("c.txt").toStdString() + " -> " + Local("c (1).txt").toStdString() + " 4");
  EXPECT_EQ(links[1].rfind("pull ", 0), 0u);

  // A folder renamed onto a name the service has: the folder moves with what it holds.
  Admin("mkdir?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=e");
  fs::create_directory(m_root / "x");
  Write("x/in.txt", "in");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "x"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "x/in.txt"), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "x", m_root / "e");
  auto rename = Task(UP_OP_FOLDER_RENAME, "e", "x");
  ASSERT_EQ(Run(*rename), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "e (1)" / "in.txt"), "in");
  EXPECT_FALSE(fs::exists(m_root / "e"));
  EXPECT_EQ(rename->m_bRenamePending, 1);
  EXPECT_EQ(rename->m_sNewName, Local("e (1)"));
  EXPECT_EQ(rename->m_nRemovalKeptID, 0);
  EXPECT_EQ(FolderRow("e (1)").m_FolderID, Item("e (1)")["id"].asInt64());
  EXPECT_NE(FileRow("e (1)/in.txt").m_FileID, -1);
  // The changes queued below the folder follow it.
  const std::string repath = "repath " + Local("e").toStdString() + " -> " + Local("e (1)").toStdString();
  EXPECT_EQ(Links().back(), repath);
}

// The user renamed folder x to e while another device made a folder e, and a
// pull took the renamed folder for that one (its rename not reported yet),
// bringing e's file into it. The rename then lands as "e (1)": the service's
// e stands here again with its file, and x's own file stays with x. Left
// behind in "e (1)", e was never here again.
TEST_F(UpOpsTest, AFolderRenamedOntoAFolderAPullTookItForLeavesThatFolderStanding) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directory(m_root / "x");
  Write("x/in.txt", "in");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "x"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "x/in.txt"), SYNC_RESULT_SUCCESS);
  fs::rename(m_root / "x", m_root / "e");
  SyncFolderData theirs = FolderRow("x");
  theirs.m_FolderID =
      Admin("mkdir?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=e")["dir"]["id"].asInt64();
  theirs.m_FolderPath = Local("e");
  ASSERT_TRUE(SaveSyncFolderData(theirs));
  const SyncFileData pulled = SavePulledFile(theirs.m_FolderID, "e/pulled.txt", FileRow("x/in.txt"));
  ASSERT_FALSE(HasFailure());

  ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, "e", "x"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "e (1)" / "in.txt"), "in");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "e" / "pulled.txt"), "pulled");
  EXPECT_FALSE(fs::exists(m_root / "e (1)" / "pulled.txt"));
  EXPECT_EQ(FolderRow("e").m_FolderID, theirs.m_FolderID);
  EXPECT_EQ(FileRow("e/pulled.txt").m_FileID, pulled.m_FileID);
  EXPECT_EQ(FolderRow("e (1)").m_FolderID, Item("e (1)")["id"].asInt64());
  EXPECT_NE(FileRow("e (1)/in.txt").m_FileID, -1);
}

// The user removed folder e and renamed x to e; e's removal waits in the
// queue (for the pull of a version of its own, say) while the rename goes up
// and lands as "e (1)". e is not made to stand here again, its rows and its
// removal stay at e, and that removal then takes e off the service, not the
// renamed folder. Carried to "e (1)", the removal deleted x's folder there
// and the service kept e with the file this device had removed, for good.
TEST_F(UpOpsTest, AFolderRenamedOntoAFolderWhoseRemovalWaitsLeavesThatRemovalToIt) {
  fs::create_directory(m_root / "e");
  fs::create_directory(m_root / "x");
  Write("e/gone.txt", "gone");
  Write("x/in.txt", "in");
  for (const char* folder : {"e", "x"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  for (const char* file : {"e/gone.txt", "x/in.txt"}) ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  CatchUp();
  const juce::int64 eID = FolderRow("e").m_FolderID, goneID = FileRow("e/gone.txt").m_FileID;
  fs::remove_all(m_root / "e");
  fs::rename(m_root / "x", m_root / "e");
  SyncEngineLinks links;
  links.isFolderRemovalQueued = [&](const juce::String& path, juce::int64 id) {
    return path == Local("e") && id == eID;
  };
  links.repathUpTasks = [this](const juce::String& from, const juce::String& to, juce::int64 kept) {
    Record("repath " + from + " -> " + to + " keeping " + juce::String(kept));
  };
  InstallSyncEngineLinks(links);

  auto rename = Task(UP_OP_FOLDER_RENAME, "e", "x");
  ASSERT_EQ(Run(*rename), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "e (1)" / "in.txt"), "in");
  EXPECT_FALSE(fs::exists(m_root / "e"));
  // The queue, renaming the tasks at e once the rename is done, leaves e's
  // removal there too.
  EXPECT_EQ(rename->m_sNewName, Local("e (1)"));
  EXPECT_EQ(rename->m_nRemovalKeptID, eID);
  EXPECT_EQ(FolderRow("e").m_FolderID, eID);
  EXPECT_EQ(FileRow("e/gone.txt").m_FileID, goneID);
  const std::vector<std::string> asked = Links();
  EXPECT_NE(std::find(asked.begin(), asked.end(),
                      "repath " + Local("e").toStdString() + " -> " + Local("e (1)").toStdString() + " keeping " +
                          std::to_string(eID)),
            asked.end());

  CatchUp();
  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "e"), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("e").isNull());
  EXPECT_TRUE(Item("e/gone.txt").isNull());
  EXPECT_FALSE(Item("e (1)/in.txt").isNull());
  EXPECT_EQ(FolderRow("e (1)").m_FolderID, Item("e (1)")["id"].asInt64());
}

// The same, with e's removal carried to "e (1)" all the same (the queue
// took it along with the rename): the removal was queued for e's folder, and
// it still takes that one off the service, where its rows are, never the
// renamed folder standing at "e (1)".
TEST_F(UpOpsTest, AFolderRemovalCarriedToTheNameOfAnotherFolderStillRemovesItsOwnFolder) {
  fs::create_directory(m_root / "e");
  fs::create_directory(m_root / "x");
  Write("e/gone.txt", "gone");
  Write("x/in.txt", "in");
  for (const char* folder : {"e", "x"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  for (const char* file : {"e/gone.txt", "x/in.txt"}) ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  CatchUp();
  const juce::int64 eID = FolderRow("e").m_FolderID;
  fs::remove_all(m_root / "e");
  fs::rename(m_root / "x", m_root / "e");
  SyncEngineLinks links;
  links.isFolderRemovalQueued = [&](const juce::String& path, juce::int64 id) {
    return path == Local("e") && id == eID;
  };
  InstallSyncEngineLinks(links);
  ASSERT_EQ(Run(UP_OP_FOLDER_RENAME, "e", "x"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(dorvtest::ReadFile(m_root / "e (1)" / "in.txt"), "in");

  CatchUp();
  auto removal = Task(UP_OP_FOLDER_DELETE, "e (1)");
  removal->m_nID = removal->m_nSrcID = eID;
  ASSERT_EQ(Run(*removal), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("e").isNull());
  EXPECT_TRUE(Item("e/gone.txt").isNull());
  EXPECT_FALSE(Item("e (1)/in.txt").isNull());
  EXPECT_EQ(FolderRow("e (1)").m_FolderID, Item("e (1)")["id"].asInt64());
}

// Another device renamed the file while this computer's edit of it went up,
// and a new file here held that name until a moment after the edit tried to
// take it (its own upload gave it another name): the edit is done, under its
// name here until the pull brings the rename. Sent a second time, it would
// meet its own version as another device's edit and be kept as a copy of
// itself.
TEST_F(UpOpsTest, AnEditWhoseServiceNameWasFreedAMomentAfterItsTryIsNotSentAgain) {
  Write("f.txt", "as synced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("f.txt").m_FileID;
  Admin(std::string("rename?account=") + kAccount + "&id=" + std::to_string(id) + "&name=r.txt");
  Write("f.txt", "edited here");
  Write("r.txt", "made here");
  SyncEngineLinks links;
  links.unignoreProgramChange = [this](const juce::String& from, const juce::String& to, int) {
    if (from == Local("f.txt") && to == Local("r.txt")) fs::rename(m_root / "r.txt", m_root / "r (1).txt");
    return true;
  };
  InstallSyncEngineLinks(links);
  EXPECT_EQ(Run(UP_OP_FILE_MODIFY, "f.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "f.txt"), "edited here");
  EXPECT_EQ(FileRow("f.txt").m_FileID, id);
  EXPECT_EQ(FileRow("f.txt").m_Md5, SyncHelper::GetFileMD5(Local("f.txt")));
  EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + std::to_string(id)), "edited here");
}

// The user renames f.txt to g.txt and on to h.txt before the first rename
// goes up, while another device made a g.txt the pull has not brought yet:
// the first rename lands under the service's free name, and the second
// carries the same file on to h.txt. Had the row taken the free name, the
// second rename would find no item and h.txt would go up as a new file,
// its content then standing on the service twice.
TEST_F(UpOpsTest, ARenameAnsweredWithAFreeNameAfterTheFileMovedOnStaysOneFile) {
  Write("f.txt", "renamed twice");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("f.txt").m_FileID;
  Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=g.txt", "theirs");
  fs::rename(m_root / "f.txt", m_root / "g.txt");
  fs::rename(m_root / "g.txt", m_root / "h.txt");
  SyncEngineLinks links;
  links.isPathPendingBesidesRunning = [this](const juce::String& path) { return path == Local("g.txt"); };
  links.queueLocalFileAdd = [this](const juce::String& path) { Record("queue " + path); };
  InstallSyncEngineLinks(links);

  EXPECT_EQ(Run(UP_OP_FILE_RENAME, "g.txt", "f.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Run(UP_OP_FILE_RENAME, "h.txt", "g.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("h.txt")["id"].asInt64(), id);
  EXPECT_TRUE(Item("g (1).txt").isNull());
  EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + std::to_string(id)), "renamed twice");
  EXPECT_EQ(FileRow("h.txt").m_FileID, id);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "h.txt"), "renamed twice");
  EXPECT_TRUE(Links().empty()) << "nothing goes up as a new file";
}

// The user renames a.txt onto r.txt, a name another device's new file holds
// on the service (not pulled yet), renames it on to b.txt and then c.txt onto
// r.txt, all before the first rename goes up. That rename lands under a free
// name, and the file at r.txt is c.txt's now, not the renamed one: it stays
// where it is, and nothing goes up for it but its own rename. Taken for the
// renamed file, it was moved aside and sent up as that file's edit, which met
// the conflict and left a copy of c.txt's content beside it.
TEST_F(UpOpsTest, ARenameWhoseNameAnotherFileTookSinceLeavesThatFileToItsOwnRename) {
  const std::string account = std::string("account=") + kAccount;
  Write("a.txt", "content of a");
  Write("c.txt", "content of c");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "a.txt"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "c.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 a = FileRow("a.txt").m_FileID;
  const juce::int64 c = FileRow("c.txt").m_FileID;
  const juce::int64 theirs =
      Admin("put?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=r.txt", "theirs")["file"]["id"].asInt64();
  fs::rename(m_root / "a.txt", m_root / "r.txt");
  fs::rename(m_root / "r.txt", m_root / "b.txt");
  fs::rename(m_root / "c.txt", m_root / "r.txt");
  auto first = Task(UP_OP_FILE_RENAME, "r.txt", "a.txt");
  auto second = Task(UP_OP_FILE_RENAME, "b.txt", "r.txt");
  auto third = Task(UP_OP_FILE_RENAME, "r.txt", "c.txt");
  std::vector<const UpSyncTask*> queued{second.get(), third.get()};
  SyncEngineLinks links;
  links.isFileLeavingAfter = [&queued](const juce::String& path, juce::int64 sequence) {
    for (const UpSyncTask* task : queued)
      if (task->m_sSrcPath == path && task->m_nSequence > sequence) return true;
    return false;
  };
  links.isPathPendingBesidesRunning = [&queued](const juce::String& path) {
    for (const UpSyncTask* task : queued)
      if (task->m_sSrcPath == path || task->m_sPath == path) return true;
    return false;
  };
  InstallSyncEngineLinks(links);
  Admin("log/clear");

  ASSERT_EQ(Run(*first), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "r.txt"), "content of c");
  EXPECT_FALSE(fs::exists(m_root / "r (1).txt"));
  EXPECT_EQ(Item("r (1).txt")["id"].asInt64(), a);
  EXPECT_EQ(FileRow("r.txt").m_FileID, a) << "the row waits for the rename that carries the file on";
  queued.erase(queued.begin());
  ASSERT_EQ(Run(*second), SYNC_RESULT_SUCCESS);
  queued.clear();
  ASSERT_EQ(Run(*third), SYNC_RESULT_SUCCESS);

  EXPECT_EQ(Item("b.txt")["id"].asInt64(), a);
  EXPECT_EQ(AdminRaw("content?" + account + "&id=" + std::to_string(a)), "content of a");
  EXPECT_EQ(Item("r.txt")["id"].asInt64(), theirs);
  EXPECT_EQ(Item("r (1).txt")["id"].asInt64(), c);
  EXPECT_EQ(AdminRaw("content?" + account + "&id=" + std::to_string(c)), "content of c");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "b.txt"), "content of a");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "r (1).txt"), "content of c");
  EXPECT_EQ(FileRow("b.txt").m_FileID, a);
  EXPECT_EQ(FileRow("r (1).txt").m_FileID, c);
  EXPECT_EQ(Requests("createFile"), 0) << "no copy goes up";
  EXPECT_EQ(Requests("updateFileContent"), 0) << "no file goes up as another's edit";
  for (const std::string& link : Links()) EXPECT_NE(link.rfind("queue ", 0), 0u) << link;
}

// The user renames a.txt over the synced r.txt, which another device has
// edited meanwhile, and renames it on to d.txt, both before the first rename
// goes up. The replaced item is refused removal and stays on the service at
// r.txt; the rename lands under a free name. The file here is the renamed
// item, so the second rename carries it, and the replaced item is left to the
// pull. Its row kept at r.txt, the second rename took that item for the file:
// the renamed item's row stayed at r.txt in step with a name the service never
// held, and the pull brought it down there.
TEST_F(UpOpsTest, ARenameOverAFileEditedElsewhereAndOnAtOnceCarriesTheRenamedItem) {
  const std::string account = std::string("account=") + kAccount;
  Write("a.txt", "renamed");
  Write("r.txt", "replaced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "a.txt"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "r.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 a = FileRow("a.txt").m_FileID;
  const juce::int64 r = FileRow("r.txt").m_FileID;
  Admin("put?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=r.txt", "edited there");
  fs::rename(m_root / "a.txt", m_root / "r.txt");
  fs::rename(m_root / "r.txt", m_root / "d.txt");
  auto first = Task(UP_OP_FILE_RENAME, "r.txt", "a.txt");
  auto second = Task(UP_OP_FILE_RENAME, "d.txt", "r.txt");
  second->m_nSequence = first->m_nSequence + 1;
  bool secondQueued = true;
  SyncEngineLinks links;
  links.isFileLeavingAfter = [&](const juce::String& path, juce::int64 sequence) {
    return secondQueued && path == second->m_sSrcPath && second->m_nSequence > sequence;
  };
  links.isPathPendingBesidesRunning = [&](const juce::String& path) {
    return secondQueued && (path == second->m_sSrcPath || path == second->m_sPath);
  };
  InstallSyncEngineLinks(links);

  ASSERT_EQ(Run(*first), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("r (1).txt")["id"].asInt64(), a);
  secondQueued = false;
  ASSERT_EQ(Run(*second), SYNC_RESULT_SUCCESS);

  EXPECT_EQ(Item("d.txt")["id"].asInt64(), a);
  EXPECT_EQ(AdminRaw("content?" + account + "&id=" + std::to_string(a)), "renamed");
  EXPECT_EQ(Item("r.txt")["id"].asInt64(), r);
  EXPECT_EQ(AdminRaw("content?" + account + "&id=" + std::to_string(r)), "edited there");
  EXPECT_EQ(SyncFileDataManager::GetFilePathByID(a), Local("d.txt"));
  EXPECT_EQ(SyncFileDataManager::GetFilePathByID(r), juce::String()) << "the pull brings the replaced item";
  EXPECT_EQ(FileRow("r.txt").m_FileID, -1);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "d.txt"), "renamed");
}

// The user renames f.txt onto r.txt, a name another device's new file holds
// on the service, and edits it before the rename goes up. The edit finds no
// row at r.txt and goes up as a new item, which takes the file here to its
// free name. The rename then lands under another free name while the report
// of that move is still to come: the file here is the new item's, the renamed
// item has none, and its row goes for the pull to bring it down. Left at
// r.txt, the row would stand for the other device's r.txt once the pull
// brings it there, and the renamed item would never come down.
TEST_F(UpOpsTest, ARenameWhoseFileWentUpAsAnotherItemLeavesTheItemToThePull) {
  Write("f.txt", "first");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("f.txt").m_FileID;
  Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=r.txt", "theirs");
  fs::rename(m_root / "f.txt", m_root / "r.txt");
  Write("r.txt", "edited");
  ProgramChangeIgnoreList ownChanges;
  ownChanges.InstallAsEngineLink();
  SyncEngineLinks links;
  links.isPathPendingBesidesRunning = [this](const juce::String& path) { return path == Local("r.txt"); };
  InstallSyncEngineLinks(links);

  ASSERT_EQ(Run(UP_OP_FILE_MODIFY, "r.txt"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(dorvtest::ReadFile(m_root / "r (1).txt"), "edited");
  const juce::int64 edit = FileRow("r (1).txt").m_FileID;
  ASSERT_NE(edit, id);

  EXPECT_EQ(Run(UP_OP_FILE_RENAME, "r.txt", "f.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("r (2).txt")["id"].asInt64(), id);
  EXPECT_EQ(SyncFileDataManager::GetFilePathByID(id), juce::String()) << "the pull brings the renamed item";
  EXPECT_EQ(FileRow("r.txt").m_FileID, -1);
  EXPECT_EQ(FileRow("r (1).txt").m_FileID, edit);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "r (1).txt"), "edited");
  EXPECT_FALSE(fs::exists(m_root / "r.txt"));
}

// The same, but the new item then moves on (the rename queued for the old
// file, re-pathed after the move, takes it to x) and leaves the file at its
// free name without a row; the service holds a folder at the name, and the
// renamed item lands under the free name the other one left. The report of
// the engine's own move still names r.txt: kept there, the row would stand
// for the folder the pull brings, which then deletes the item on the
// service. The file at the free name is the item when it holds the item's
// content; otherwise the pull brings the item beside it.
TEST_F(UpOpsTest, ARenameWhoseFileTheEngineMovedToTheFreeNameNeverKeepsTheOldName) {
  struct Case {
    std::string from, to, free, away;
    bool edited;
  };
  const Case cases[] = {{"f.txt", "r.txt", "r (1).txt", "x", false}, {"g.txt", "s.txt", "s (1).txt", "y", true}};
  ProgramChangeIgnoreList ownChanges;
  ownChanges.InstallAsEngineLink();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Write(c.from, "first");
    ASSERT_EQ(Run(UP_OP_FILE_ADD, c.from), SYNC_RESULT_SUCCESS);
    const juce::int64 id = FileRow(c.from).m_FileID;
    Admin(std::string("mkdir?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=" + c.to);
    fs::rename(m_root / c.from, m_root / c.to);
    if (c.edited) Write(c.to, "edited");
    const std::string content = dorvtest::ReadFile(m_root / c.to);
    SyncEngineLinks links;
    links.isPathPendingBesidesRunning = [this, c](const juce::String& path) { return path == Local(c.to); };
    InstallSyncEngineLinks(links);

    ASSERT_EQ(Run(UP_OP_FILE_MODIFY, c.to), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(dorvtest::ReadFile(m_root / c.free), content);
    const juce::int64 other = FileRow(c.free).m_FileID;
    ASSERT_NE(other, id);
    Write(c.away, "away");
    ASSERT_EQ(Run(UP_OP_FILE_RENAME, c.away, c.free), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(FileRow(c.away).m_FileID, other);

    EXPECT_EQ(Run(UP_OP_FILE_RENAME, c.to, c.from), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Item(c.free)["id"].asInt64(), id);
    EXPECT_EQ(FileRow(c.to).m_FileID, -1) << "no row at the service's folder's name";
    EXPECT_EQ(dorvtest::ReadFile(m_root / c.free), content);
    if (c.edited)
      EXPECT_EQ(SyncFileDataManager::GetFilePathByID(id), juce::String()) << "the pull brings the renamed item";
    else
      EXPECT_EQ(FileRow(c.free).m_FileID, id);
  }
}

TEST_F(UpOpsTest, AConflictOnAFileAnotherProgramHoldsWaitsForTheRegistry) {
  Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=l.txt", "theirs");
  Write("l.txt", "mine");
  auto holder = std::make_unique<wintest::LockHolderProcess>((m_root / "l.txt").string(), "ofd-exclusive");
  auto task = Task(UP_OP_FILE_ADD, "l.txt");
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(task->m_nWaitReason, UP_WAIT_NAME_CONFLICT);
  EXPECT_TRUE(fs::exists(m_root / "l.txt"));
  EXPECT_TRUE(NameConflictRegistry::GetInstance()->HasEntry(Local("l.txt")));
  EXPECT_EQ(Links().size(), 1u) << "the ignore entry stays";
  holder.reset();
  int result = -1;
  EXPECT_TRUE(NameConflictRegistry::GetInstance()->Retry(Local("l.txt"), result));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "l (1).txt"), "mine");
  EXPECT_NE(FileRow("l (1).txt").m_FileID, -1);
}

TEST_F(UpOpsTest, AFileOf2GiBIsRefusedBeforeAnyRequestWithANotice) {
  const fs::path big = m_root / "big.iso";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2147483648LL), 0);  // sparse: no blocks on disk
    ::close(fd);
  }
  auto task = Task(UP_OP_FILE_ADD, "big.iso");
  task->m_sMd5 = "0123456789abcdef0123456789abcdef";  // the filter's digest; spares hashing 2 GiB of zeros
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_REMOVE);
  for (const char* op : {"createFile", "updateFileContent", "uploadFileControl", "uploadFile"})
    EXPECT_EQ(Requests(op), 0) << op;
  bool noticed = false;
  for (const SyncNotifyInfo& info : m_sink.Events()) noticed |= info.type == SNT_FILE_TOO_BIG;
  EXPECT_TRUE(noticed);
  const auto states = m_sink.PathStates();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), std::make_pair(Local("big.iso"), int(SYNC_PATH_FAILED)));
}

// The service took the new file under a free name that another file holds
// here: nothing is moved over that file, and the upload is done, the file
// under its name here until the pull brings the rename. Sent again, it would
// stand on the service twice, under two free names.
TEST_F(UpOpsTest, AConflictNeverMovesAFileOverAnotherOne) {
  Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=t.txt", "theirs");
  Write("t.txt", "mine");
  Write("t (1).txt", "another file of mine, not synced yet");
  EXPECT_EQ(Run(UP_OP_FILE_ADD, "t.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "t.txt"), "mine");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "t (1).txt"), "another file of mine, not synced yet");
  const std::vector<std::string> links = Links();
  ASSERT_GE(links.size(), 2u);
  EXPECT_EQ(links[1].rfind("forget ", 0), 0u) << "the announced rename did not happen";
  const Json::Value taken = Item("t (1).txt");
  EXPECT_EQ(taken["md5"].asString(), SyncHelper::GetFileMD5(Local("t.txt")).toStdString());
  EXPECT_EQ(FileRow("t.txt").m_FileID, taken["id"].asInt64());
  EXPECT_EQ(FileRow("t (1).txt").m_FileID, -1);
}

// The service answered a move or rename with a name that a new file here,
// not sent up yet, holds: another device renamed the file meanwhile, or made
// a file of the new name so that the service chose a free one. The service
// holds the relocation: the row follows the file to where it stands, under
// its name here and at the version last synced, so that the pull brings the
// service's name. Tried again and dropped, the row stayed at the old place,
// and once that place was gone the file went up as a new one, its content
// then standing on the service twice.
TEST_F(UpOpsTest, ARelocationWhoseServiceNameANewFileHoldsHereIsDone) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directory(m_root / "d");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  struct Case {
    int op;
    std::string from, to, serviceName;
    bool otherDeviceMadeTheTarget;  // else it renamed the file
  };
  for (const Case& c : {Case{UP_OP_FILE_MOVE, "m.txt", "d/m.txt", "n.txt", false},
                        Case{UP_OP_FILE_RENAME, "f.txt", "g.txt", "g (1).txt", true}}) {
    SCOPED_TRACE(c.to);
    Write(c.from, "content of " + c.from);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, c.from), SYNC_RESULT_SUCCESS);
    const SyncFileData synced = FileRow(c.from);
    const fs::path folder = fs::path(c.to).parent_path();
    const std::string held = (folder / c.serviceName).string();
    if (c.otherDeviceMadeTheTarget)
      Admin("put?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=" + c.to, "theirs");
    else
      Admin("rename?" + account + "&id=" + std::to_string(synced.m_FileID) + "&name=" + c.serviceName);
    Write(held, "made here, not sent up yet");
    fs::rename(m_root / c.from, m_root / c.to);
    Admin("log/clear");
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_links.clear();
    }

    ASSERT_EQ(Run(c.op, c.to, c.from), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(dorvtest::ReadFile(m_root / c.to), "content of " + c.from);
    EXPECT_EQ(dorvtest::ReadFile(m_root / held), "made here, not sent up yet");
    const Json::Value item = Item(held);
    EXPECT_EQ(item["id"].asInt64(), synced.m_FileID);
    EXPECT_EQ(AdminRaw("content?" + account + "&id=" + std::to_string(synced.m_FileID)), "content of " + c.from);
    const SyncFileData row = FileRow(c.to);
    EXPECT_EQ(row.m_FileID, synced.m_FileID);
    EXPECT_EQ(row.m_ParentID, item["parentId"].asInt64());
    EXPECT_EQ(row.m_FileName, juce::String(fs::path(c.to).filename().string()));
    EXPECT_EQ(row.m_VersionValue, synced.m_VersionValue) << "the pull brings the service's name";
    EXPECT_EQ(FileRow(c.from).m_FileID, -1);
    EXPECT_EQ(FileRow(held).m_FileID, -1) << "the new file goes up on its own";
    for (const std::string& link : Links()) EXPECT_NE(link.rfind("queue ", 0), 0u) << link;
    EXPECT_EQ(Requests("createFile"), 0);
  }
}

TEST_F(UpOpsTest, AFolderDeleteTheConnectionLostKeepsItsRows) {
  fs::create_directory(m_root / "h");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "h"), SYNC_RESULT_SUCCESS);
  CatchUp();
  fs::remove(m_root / "h");
  Fault("op=delDir&drop=1");
  EXPECT_EQ(Run(UP_OP_FOLDER_DELETE, "h"), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_NE(FolderRow("h").m_FolderID, -1);
  EXPECT_FALSE(Item("h").isNull());
  LocalNetErrorManager::GetInstance()->SetOnline(true);
  Fault("op=delDir&code=403");
  EXPECT_EQ(Run(UP_OP_FOLDER_DELETE, "h"), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_EQ(FolderRow("h").m_FolderID, -1);
  EXPECT_EQ(Links().back(), "full pull");
}

// Another party deleted a synced folder; an item new in it here goes up
// first and the service answers that the folder is gone. The folder is made
// again before the item, and what changed in it here goes up with it: its
// rows said those items were on the service, and nothing sent them again.
// What is unchanged here went with the folder, as a pulled deletion takes it.
TEST_F(UpOpsTest, WhatAFolderTheServiceLostHeldHereGoesUpAgainWithIt) {
  fs::create_directories(m_root / "f" / "sub");
  Write("f/x.txt", "x");
  Write("f/sub/y.txt", "y");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f/sub"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f/x.txt"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f/sub/y.txt"), SYNC_RESULT_SUCCESS);
  Admin(std::string("delete?account=") + kAccount + "&id=" + std::to_string(FolderRow("f").m_FolderID));
  Write("f/sub/y.txt", "y changed here");
  // A pull brought this file into a folder of f's name made again there: its
  // row places it in that folder, not in the one the service lost.
  const juce::int64 again =
      Admin(std::string("mkdir?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=f")["dir"]["id"].asInt64();
  Write("f/pulled.txt", "pulled");
  SyncFileData pulled = FileRow("f/x.txt");
  pulled.m_FileID = Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(again) +
                          "&name=pulled.txt", "pulled")["file"]["id"].asInt64();
  pulled.m_ParentID = again;
  pulled.m_FilePath = Local("f/pulled.txt");
  pulled.m_FileName = "pulled.txt";
  pulled.m_Md5 = SyncHelper::GetFileMD5(Local("f/pulled.txt"));
  ASSERT_TRUE(SaveSyncFileData(pulled));

  fs::create_directory(m_root / "f" / "new");
  auto task = Task(UP_OP_FOLDER_ADD, "f/new");
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(task->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
  EXPECT_EQ(FolderRow("f").m_FolderID, -1);
  EXPECT_EQ(FolderRow("f/sub").m_FolderID, -1);
  EXPECT_EQ(FileRow("f/x.txt").m_FileID, -1);
  EXPECT_EQ(FileRow("f/sub/y.txt").m_FileID, -1);
  EXPECT_FALSE(fs::exists(m_root / "f" / "x.txt"));
  EXPECT_TRUE(fs::exists(m_root / "f" / "sub" / "y.txt"));
  EXPECT_TRUE(fs::exists(m_root / "f" / "pulled.txt"));
  std::vector<std::string> links = Links();
  std::sort(links.begin(), links.end());
  const std::vector<std::string> expected = {
      "ignore " + Local("f/x.txt").toStdString() + " -> " + Local("f/x.txt").toStdString() + " 2",
      "queue " + Local("f/sub/y.txt").toStdString(), "queue folder " + Local("f/sub").toStdString()};
  EXPECT_EQ(links, expected);
}

// While the program was not running, the user moved folder r into q, and
// another device deleted q. The start-up walk sends r's move as a new
// folder, its file moved into it, and the old folder's deletion. The new
// folder is refused, q goes up anew, and so does what it holds; but the
// file's move is still queued: that move sends it, keeping its id. Sent as
// a new file too, its content would stand on the service twice once the
// move went up (or, its row gone, in place of the move).
TEST_F(UpOpsTest, AFileMovedIntoAFolderTheServiceLostGoesUpAsItsQueuedMoveOnly) {
  fs::create_directories(m_root / "q");
  fs::create_directories(m_root / "r");
  Write("r/in.txt", "moved along");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "q"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "r"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "r/in.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("r/in.txt").m_FileID;
  Admin(std::string("delete?account=") + kAccount + "&id=" + std::to_string(FolderRow("q").m_FolderID));
  fs::rename(m_root / "r", m_root / "q" / "r");
  SyncEngineLinks links;
  links.isPathPendingBesidesRunning = [this](const juce::String& path) { return path == Local("q/r/in.txt"); };
  links.queueLocalFileAdd = [this](const juce::String& path) { Record("queue " + path); };
  links.queueLocalFolderAdd = [this](const juce::String& path) { Record("queue folder " + path); };
  InstallSyncEngineLinks(links);

  auto task = Task(UP_OP_FOLDER_ADD, "q/r");
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_TRUE(Links().empty()) << "nothing goes up as a new file";
  EXPECT_EQ(FileRow("r/in.txt").m_FileID, id);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "q" / "r" / "in.txt"), "moved along");

  // The folders are made again, and the queued move takes the file there.
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "q"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(*Task(UP_OP_FOLDER_ADD, "q/r")), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Run(UP_OP_FILE_MOVE, "q/r/in.txt", "r/in.txt"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("q/r/in.txt")["id"].asInt64(), id);
  EXPECT_EQ(FileRow("q/r/in.txt").m_FileID, id);
  const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
  int copies = 0;
  for (const Json::Value& item : tree["items"])
    if (item["status"].asInt() == 0 && item["name"].asString() == "in.txt") ++copies;
  EXPECT_EQ(copies, 1);
}

// P moved into Q and Q renamed to P at once: the move's folder creation and
// file move run while the watcher still holds Q's rename. Q/P is gone from the
// disk, yet nothing was removed: both wait for the rename, which takes them on
// to where the folder went. Dropped, and the move made the removal of the
// file, its item left the service and the file at P/P went up from the row of
// the old P/P's file, over that file's content.
TEST_F(UpOpsTest, AMoveIntoAFolderWhoseRenameTheWatcherStillHoldsWaitsForIt) {
  fs::create_directories(m_root / "Q");
  fs::create_directories(m_root / "P");
  Write("P/a.txt", "moved along");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "Q"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "P"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "P/a.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("P/a.txt").m_FileID;
  fs::rename(m_root / "P", m_root / "Q" / "P");
  fs::rename(m_root / "Q", m_root / "P");
  SyncEngineLinks links;
  links.isLeavingPath = [this](const juce::String& path) { return path == Local("Q"); };
  InstallSyncEngineLinks(links);

  EXPECT_EQ(Run(UP_OP_FOLDER_ADD, "Q/P"), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  auto move = Task(UP_OP_FILE_MOVE, "Q/P/a.txt", "P/a.txt");
  EXPECT_EQ(Run(*move), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(move->m_nOp, UP_OP_FILE_MOVE);
  EXPECT_EQ(Item("P/a.txt")["id"].asInt64(), id);
  EXPECT_EQ(FileRow("P/a.txt").m_FileID, id);
}

// Another device moved q's folder s elsewhere the way a folder move goes up
// (its file e.txt moved into a new folder, q deleted), while the user here
// renamed e.txt to E.txt. A folder made in s is refused and s's content goes
// up anew, e.txt's row kept for the pull to move it; then s itself is
// refused and q's content goes up anew. The row, whose folder's row went the
// first time, must survive the second: without it the queued rename finds
// no source and sends E.txt as a new file beside the service's one.
TEST_F(UpOpsTest, ARenamedFileKeepsItsRowWhenTwoFoldersAboveItAreSentAnewInTurn) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directories(m_root / "q" / "s");
  fs::create_directories(m_root / "g");
  Write("q/s/e.txt", "synced");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "q"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "q/s"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "g"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "q/s/e.txt"), SYNC_RESULT_SUCCESS);
  const juce::int64 id = FileRow("q/s/e.txt").m_FileID;
  Admin("move?" + account + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(FolderRow("g").m_FolderID));
  Admin("delete?" + account + "&id=" + std::to_string(FolderRow("q").m_FolderID));
  fs::rename(m_root / "q" / "s" / "e.txt", m_root / "q" / "s" / "E.txt");
  SyncEngineLinks links;
  // The rename is queued: it names both places.
  links.isPathPendingBesidesRunning = [this](const juce::String& path) {
    return path == Local("q/s/e.txt") || path == Local("q/s/E.txt");
  };
  links.queueLocalFileAdd = [this](const juce::String& path) { Record("queue " + path); };
  links.queueLocalFolderAdd = [this](const juce::String& path) { Record("queue folder " + path); };
  InstallSyncEngineLinks(links);

  fs::create_directory(m_root / "q" / "s" / "new");
  EXPECT_EQ(Run(*Task(UP_OP_FOLDER_ADD, "q/s/new")), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(FileRow("q/s/e.txt").m_FileID, id);
  EXPECT_EQ(Run(*Task(UP_OP_FOLDER_ADD, "q/s")), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(FileRow("q/s/e.txt").m_FileID, id);
  for (const std::string& link : Links()) EXPECT_EQ(link.rfind("queue folder ", 0), 0u) << link;
}

// Another device moved n's file p.png elsewhere and deleted n, while the user
// here moved folder q into n and renamed n to d, those changes still to go
// up. The folder made for q in n is refused; n holds its items at d now, so
// p.png keeps its row there for the pull to move it. Listed at n, where
// nothing stands, the row went: then q's deletion, meeting the renamed folder
// at d, sent p.png up as a second copy beside the one the service moved.
TEST_F(UpOpsTest, AFileMovedElsewhereKeepsItsRowWhenItsFolderTheServiceLostWasRenamedHere) {
  const std::string account = std::string("account=") + kAccount;
  for (const char* folder : {"n", "q", "g"}) fs::create_directories(m_root / folder);
  Write("n/p.png", "picture");
  Write("q/t.txt", "text");
  for (const char* folder : {"n", "q", "g"}) ASSERT_EQ(Run(UP_OP_FOLDER_ADD, folder), SYNC_RESULT_SUCCESS);
  for (const char* file : {"n/p.png", "q/t.txt"}) ASSERT_EQ(Run(UP_OP_FILE_ADD, file), SYNC_RESULT_SUCCESS);
  CatchUp();
  const juce::int64 id = FileRow("n/p.png").m_FileID;
  Admin("move?" + account + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(FolderRow("g").m_FolderID));
  Admin("delete?" + account + "&id=" + std::to_string(FolderRow("n").m_FolderID));
  fs::rename(m_root / "q", m_root / "n" / "q");
  fs::rename(m_root / "n", m_root / "d");
  SyncEngineLinks links;
  links.pathAfterLocalFolderRenames = [this](const juce::String& path) {
    return path == Local("n") || path.startsWith(Local("n") + "/") ? Local("d") + path.substring(Local("n").length())
                                                                   : path;
  };
  // q's place is where the rename of n to d started from, by name.
  links.localFolderRenameTargetFrom = [this](const juce::String& path) {
    return path == Local("q") ? Local("d") : juce::String();
  };
  links.queueLocalFileAdd = [this](const juce::String& path) { Record("queue " + path); };
  links.queueLocalFolderAdd = [this](const juce::String& path) { Record("queue folder " + path); };
  InstallSyncEngineLinks(links);

  EXPECT_EQ(Run(*Task(UP_OP_FOLDER_ADD, "n/q")), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(FileRow("d/p.png").m_FileID, id);
  ASSERT_EQ(Run(UP_OP_FOLDER_DELETE, "q"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(FileRow("d/p.png").m_FileID, id);
  const std::vector<std::string> queued = Links();
  EXPECT_EQ(std::count(queued.begin(), queued.end(), "queue " + Local("d/p.png").toStdString()), 0);
  EXPECT_GT(std::count(queued.begin(), queued.end(), "queue " + Local("d/q/t.txt").toStdString()), 0);
}

// Another device moved f's file e.txt elsewhere and deleted f, while the
// user changed e.txt here. A folder made in f is refused and f's content
// goes up anew, but e.txt stays, its row kept for the pull to move it.
// Meanwhile the edit of e.txt went up, and its upload wrote the new content
// into the row while the service was asked where e.txt is: that row stands.
// Written over with the row read before, the file would look changed here
// once more, and the pull of its old place's deletion would send it up as a
// new file beside the service's one.
TEST_F(UpOpsTest, AFileRowWrittenWhileAFolderTheServiceLostIsSentAnewStands) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directories(m_root / "f");
  fs::create_directories(m_root / "g");
  Write("f/e.txt", "synced");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "g"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f/e.txt"), SYNC_RESULT_SUCCESS);
  SyncFileData uploaded = FileRow("f/e.txt");
  Admin("move?" + account + "&id=" + std::to_string(uploaded.m_FileID) + "&parentId=" +
        std::to_string(FolderRow("g").m_FolderID));
  Admin("delete?" + account + "&id=" + std::to_string(FolderRow("f").m_FolderID));
  Write("f/e.txt", "changed here");
  uploaded.m_Md5 = SyncHelper::GetFileMD5(Local("f/e.txt"));

  // The service holds the listing of where the files are until the
  // upload's row is written.
  Admin("log/clear");
  Fault("op=getDirFiles&delayMs=3000");
  fs::create_directory(m_root / "f" / "new");
  auto task = Task(UP_OP_FOLDER_ADD, "f/new");
  int result = -1;
  std::thread run([&] { result = Run(*task); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Admin("faults")["faults"].size() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_TRUE(SaveSyncFileData(uploaded));
  run.join();
  EXPECT_EQ(result, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(Requests("getDirFiles"), 1);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "f" / "e.txt"), "changed here");
  const SyncFileData row = FileRow("f/e.txt");
  EXPECT_EQ(row.m_FileID, uploaded.m_FileID);
  EXPECT_EQ(row.m_Md5, uploaded.m_Md5);
  const std::vector<std::string> links = Links();
  EXPECT_EQ(std::count(links.begin(), links.end(), "queue " + Local("f/e.txt").toStdString()), 0);
}

// A rename whose request went, run with a step before its answer is taken:
// what a parallel task does meanwhile.
class RenameWithAStepBeforeFinishing : public UpSyncRenameFileOp {
 public:
  RenameWithAStepBeforeFinishing(UpSyncFile* item, std::function<void()> step)
      : UpSyncRenameFileOp(item), m_step(std::move(step)) {}
  int Execute_SyncOperation() override {
    const int result = UpSyncRenameFileOp::Execute_SyncOperation();
    m_step();
    return result;
  }

 private:
  std::function<void()> m_step;
};

// Another device moved f/a.txt into g and deleted f. Here the user renamed
// a.txt to b.txt, and while that rename was on its way, an upload into f met
// the lost folder and took f's rows, the file's among them. The service
// renames the file in g; here it still stands in f. Its row keeps the
// version last synced and not g: the pull's report of the move is newer and
// brings the file to g. With g and the rename's version, the row would claim
// the file in step, and the pull would never move it.
TEST_F(UpOpsTest, ARenameWhoseRowsAFolderTheServiceLostTookMeanwhileLeavesTheMoveToThePull) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directories(m_root / "f");
  fs::create_directories(m_root / "g");
  Write("f/a.txt", "a");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "g"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f/a.txt"), SYNC_RESULT_SUCCESS);
  const SyncFileData synced = FileRow("f/a.txt");
  const juce::int64 g = FolderRow("g").m_FolderID;
  const std::string moved = Admin("move?" + account + "&id=" + std::to_string(synced.m_FileID) + "&parentId=" +
                                  std::to_string(g))["item"]["version"]["value"].asString();
  ASSERT_FALSE(moved.empty());
  Admin("delete?" + account + "&id=" + std::to_string(FolderRow("f").m_FolderID));
  fs::rename(m_root / "f" / "a.txt", m_root / "f" / "b.txt");
  Write("f/c.txt", "c");

  auto task = Task(UP_OP_FILE_RENAME, "f/b.txt", "f/a.txt");
  UpSyncFile item(task.get());
  RenameWithAStepBeforeFinishing op(&item, [&] {
    EXPECT_EQ(Run(UP_OP_FILE_ADD, "f/c.txt"), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
    EXPECT_EQ(FileRow("f/a.txt").m_FileID, -1) << "the lost folder's rows went";
  });
  EXPECT_EQ(op.Run(), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Item("g/b.txt")["id"].asInt64(), synced.m_FileID);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "f" / "b.txt"), "a");
  const SyncFileData row = FileRow("f/b.txt");
  EXPECT_EQ(row.m_FileID, synced.m_FileID);
  EXPECT_NE(row.m_ParentID, g);
  EXPECT_EQ(row.m_VersionValue, synced.m_VersionValue);

  // The pulled move, held back while the rename was queued, now runs.
  SyncTaskDispatcher dispatcher;
  DownSyncTask move;
  move.m_bIsFile = 1;
  move.m_nOp = DOWN_OP_FILE_MOVE;
  move.m_pFileData = std::make_unique<SyncFileData>(synced);
  move.m_pFileData->m_ParentID = g;
  move.m_pFileData->m_VersionValue = juce::String(moved);
  move.m_nServerID = synced.m_FileID;
  move.m_nParentID = g;
  EXPECT_EQ(dispatcher.DispatchDownTask(move), SYNC_RESULT_SUCCESS);
  // It brings the file into g under the name it reports (the rename's own
  // report follows with the new name).
  EXPECT_FALSE(fs::exists(m_root / "f" / "b.txt"));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "g" / "a.txt"), "a");
  EXPECT_EQ(FileRow("g/a.txt").m_FileID, synced.m_FileID);
}

// Another party deleted f, and f was made again on the service with a folder
// and a file in it; a pull brought those here while f stayed (it held a
// change), its old row still found first at the path. A folder made in f
// goes to the old f and is refused: the old f's unchanged folder goes with
// it, but the pulled folder's row places it in the new f, and it stays with
// its file.
TEST_F(UpOpsTest, AFolderPulledIntoAFolderMadeAgainStaysWhenTheOldOneIsRefused) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directories(m_root / "f" / "sub");
  Write("f/sub/x.txt", "x");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f/sub"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f/sub/x.txt"), SYNC_RESULT_SUCCESS);
  const SyncFolderData old = FolderRow("f");
  Admin("delete?" + account + "&id=" + std::to_string(old.m_FolderID));

  SyncFolderData again = old;
  again.m_FolderID = Admin("mkdir?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=f")["dir"]["id"].asInt64();
  ASSERT_TRUE(SaveSyncFolderData(again));
  SyncFolderData burst = again;
  burst.m_FolderID =
      Admin("mkdir?" + account + "&parentId=" + std::to_string(again.m_FolderID) + "&name=burst")["dir"]["id"].asInt64();
  burst.m_ParentID = again.m_FolderID;
  burst.m_FolderName = "burst";
  burst.m_FolderPath = Local("f/burst");
  ASSERT_TRUE(SaveSyncFolderData(burst));
  fs::create_directory(m_root / "f" / "burst");
  const SyncFileData pulled = SavePulledFile(burst.m_FolderID, "f/burst/smile.md", FileRow("f/sub/x.txt"));
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(FolderRow("f").m_FolderID, old.m_FolderID);

  fs::create_directory(m_root / "f" / "new");
  auto task = Task(UP_OP_FOLDER_ADD, "f/new");
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_FALSE(fs::exists(m_root / "f" / "sub"));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "f" / "burst" / "smile.md"), "pulled");
  EXPECT_EQ(FileRow("f/burst/smile.md").m_FileID, pulled.m_FileID);
  const std::vector<std::string> links = Links();
  EXPECT_EQ(std::count(links.begin(), links.end(), "queue " + Local("f/burst/smile.md").toStdString()), 0);

  EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("f/new")["parentId"].asInt64(), again.m_FolderID);
  EXPECT_EQ(Item("f/burst/smile.md")["id"].asInt64(), pulled.m_FileID);
}

// A file's row can name the folder it stood in before another party replaced
// that folder with a new one of the same name. The service refuses an upload
// into the old folder; the folder here is the new one, still on the service
// with what it holds: nothing of it goes, and the retry asks its row.
TEST_F(UpOpsTest, AnUploadIntoAFolderReplacedSinceKeepsTheNewFoldersContents) {
  const juce::int64 old =
      Admin(std::string("mkdir?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=P")["dir"]["id"].asInt64();
  Admin(std::string("delete?account=") + kAccount + "&id=" + std::to_string(old));
  fs::create_directory(m_root / "p");
  Write("p/c.txt", "c");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "p"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "p/c.txt"), SYNC_RESULT_SUCCESS);

  Write("p/Report.TXT", "edited while the old folder went");
  auto task = Task(UP_OP_FILE_ADD, "p/Report.TXT");
  task->m_nParentID = task->m_nSrcParentID = old;
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(task->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
  EXPECT_TRUE(fs::exists(m_root / "p" / "c.txt"));
  EXPECT_GT(FolderRow("p").m_FolderID, 0);
  EXPECT_GT(FileRow("p/c.txt").m_FileID, 0);
  EXPECT_TRUE(Links().empty());

  EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("p/Report.TXT")["parentId"].asInt64(), FolderRow("p").m_FolderID);
  EXPECT_FALSE(Item("p/c.txt").isNull());
}

// A new file's task was made while f was the folder the service then dropped;
// another device made f again with a file in it, and a pull brought both here
// before the task ran. The service refuses the task's old folder, but the
// folder f's row names is live: what it holds stays here with its rows, and
// the task goes there on its retry.
TEST_F(UpOpsTest, AnUploadRefusedForAFolderAPullHasReplacedSinceGoesIntoTheNewFolder) {
  fs::create_directory(m_root / "f");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "f"), SYNC_RESULT_SUCCESS);
  const juce::int64 dropped = FolderRow("f").m_FolderID;
  Admin(std::string("delete?account=") + kAccount + "&id=" + std::to_string(dropped));
  SyncFolderData again = FolderRow("f");
  again.m_FolderID = Admin(std::string("mkdir?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) +
                           "&name=f")["dir"]["id"].asInt64();
  SyncFileDataManager::DeleteFolderByPath(Local("f"));
  ASSERT_TRUE(SaveSyncFolderData(again));
  Write("f/pulled.txt", "pulled");
  SyncFileData pulled;
  pulled.m_FileID = Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(again.m_FolderID) +
                          "&name=pulled.txt", "pulled")["file"]["id"].asInt64();
  pulled.m_ParentID = again.m_FolderID;
  pulled.m_FilePath = Local("f/pulled.txt");
  pulled.m_FileName = "pulled.txt";
  pulled.m_Md5 = SyncHelper::GetFileMD5(Local("f/pulled.txt"));
  ASSERT_TRUE(SaveSyncFileData(pulled));

  Write("f/n.txt", "new here");
  auto task = Task(UP_OP_FILE_ADD, "f/n.txt");
  task->m_nParentID = dropped;
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(task->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
  EXPECT_TRUE(fs::exists(m_root / "f" / "pulled.txt"));
  EXPECT_EQ(FolderRow("f").m_FolderID, again.m_FolderID);
  EXPECT_EQ(FileRow("f/pulled.txt").m_FileID, pulled.m_FileID);
  EXPECT_TRUE(Links().empty()) << testing::PrintToString(Links());

  EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Item("f/n.txt")["parentId"].asInt64(), again.m_FolderID);
}

// Holds a thread of the Up pool until released.
class PoolBlocker final : public juce::_WORK_TASK {
 public:
  explicit PoolBlocker(std::shared_future<void> release) : _WORK_TASK("PoolBlocker"), m_release(std::move(release)) {}
  int ExecuteWorkTask() override {
    m_release.wait();
    return 0;
  }

 private:
  std::shared_future<void> m_release;
};

// Another device moved folder m into d (a new d/m, the file moved into it,
// the old m deleted), and a pull made d/m here; the user renamed m/f.txt to
// m/g.txt meanwhile, and that rename is still to go up. A folder made in m is
// refused: m's rows go, and the one of f.txt comes back once the service has
// said it still keeps the file. The pulled move of f.txt that comes in that
// time waits for the answer. Run then, it found no row and fetched f.txt into
// d/m as a file this device lacked; the row put back named m/f.txt, the rename
// took the service's file to m/g.txt, and d/m/f.txt stayed here alone.
TEST_F(UpOpsTest, APulledChangeOfAFileWhoseRowAwaitsTheServicesAnswerWaitsForIt) {
  const std::string account = std::string("account=") + kAccount;
  fs::create_directory(m_root / "m");
  Write("m/f.txt", "f");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "m"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "m/f.txt"), SYNC_RESULT_SUCCESS);
  const SyncFileData synced = FileRow("m/f.txt");
  const SyncFolderData old = FolderRow("m");
  const juce::int64 d =
      Admin("mkdir?" + account + "&parentId=" + std::to_string(m_rootID) + "&name=d")["dir"]["id"].asInt64();
  SyncFolderData moved = old;
  moved.m_FolderID = Admin("mkdir?" + account + "&parentId=" + std::to_string(d) + "&name=m")["dir"]["id"].asInt64();
  moved.m_ParentID = d;
  moved.m_FolderPath = Local("d/m");
  Admin("move?" + account + "&id=" + std::to_string(synced.m_FileID) + "&parentId=" + std::to_string(moved.m_FolderID));
  Admin("delete?" + account + "&id=" + std::to_string(old.m_FolderID));
  const juce::String movedVersion = "2|" + juce::String(Admin("tree?" + account)["g"].asInt64());
  fs::create_directories(m_root / "d" / "m");
  ASSERT_TRUE(SaveSyncFolderData(moved));
  fs::rename(m_root / "m" / "f.txt", m_root / "m" / "g.txt");
  fs::create_directory(m_root / "m" / "new");

  // The service's answer waits until the Up pool is released: every thread
  // it may have is taken once m's rows are about to go.
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> blocked{false};
  SyncEngineLinks links;
  links.isPathPendingBesidesRunning = [&](const juce::String& path) {
    if (path != Local("m/f.txt")) return false;
    if (!blocked.exchange(true))
      for (int i = 0; i < 8; ++i) GetUpThreadsPool()->PostWorkTask(new PoolBlocker(released), true);
    return true;
  };
  InstallSyncEngineLinks(links);
  SyncTaskDispatcher dispatcher;
  SyncControllerHooks hooks;
  hooks.isPathQueued = [this](const juce::String& path) { return path == Local("m/f.txt"); };
  dispatcher.SetControllerHooks(hooks);
  DownSyncTask move;
  move.m_bIsFile = 1;
  move.m_nOp = DOWN_OP_FILE_MOVE;
  move.m_pFileData = std::make_unique<SyncFileData>(synced);
  move.m_pFileData->m_ParentID = moved.m_FolderID;
  move.m_pFileData->m_VersionValue = movedVersion;
  move.m_nServerID = synced.m_FileID;
  move.m_nParentID = moved.m_FolderID;

  auto task = Task(UP_OP_FOLDER_ADD, "m/new");
  int upResult = -1;
  std::thread up([&] { upResult = Run(*task); });
  bool rowGone = false;
  for (int i = 0; i < 10000 && !rowGone; ++i) {
    rowGone = blocked.load() && FileRow("m/f.txt").m_FileID == -1;
    if (!rowGone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int during = rowGone ? dispatcher.DispatchDownTask(move) : -1;
  const int duringOp = move.m_nOp;
  release.set_value();
  up.join();
  ASSERT_TRUE(rowGone);
  EXPECT_EQ(during, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(duringOp, DOWN_OP_FILE_MOVE);
  EXPECT_EQ(upResult, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);

  // The row is back; the move now waits for the rename here.
  EXPECT_EQ(FileRow("m/f.txt").m_FileID, synced.m_FileID);
  EXPECT_EQ(dispatcher.DispatchDownTask(move), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(move.m_nOp, DOWN_OP_FILE_MOVE);
  EXPECT_FALSE(fs::exists(m_root / "d" / "m" / "f.txt"));
  EXPECT_EQ(dorvtest::ReadFile(m_root / "m" / "g.txt"), "f");
}

// Another device moved folder m into d while the user changed m/f.txt here.
// The pull took the folder and its rows to d/m and brings the service's f.txt
// there; the changed file stays at the old place, which goes up as a new
// folder. The file's task still names the moved folder: the file goes into
// the folder at its path, not beside the service's f.txt in the moved one
// under a free name while it stays here at m/f.txt. Until the old place is
// on the service, the file waits for it.
TEST_F(UpOpsTest, AChangedFileLeftWhereAPullMovedItsFolderAwayGoesUpIntoTheFolderAtItsPath) {
  fs::create_directories(m_root / "m");
  fs::create_directories(m_root / "d");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "m"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  Write("m/f.txt", "synced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "m/f.txt"), SYNC_RESULT_SUCCESS);
  SyncFolderData moved = FolderRow("m");
  SyncFileData file = FileRow("m/f.txt");
  const SyncFolderData d = FolderRow("d");

  Write("m/f.txt", "changed here");
  auto task = Task(UP_OP_FILE_MODIFY, "m/f.txt");
  task->m_nID = task->m_nSrcID = file.m_FileID;
  task->m_nParentID = task->m_nSrcParentID = moved.m_FolderID;

  Admin(std::string("move?account=") + kAccount + "&id=" + std::to_string(moved.m_FolderID) +
        "&parentId=" + std::to_string(d.m_FolderID));
  fs::create_directories(m_root / "d" / "m");
  Write("d/m/f.txt", "synced");
  moved.m_FolderPath = Local("d/m");
  moved.m_ParentID = d.m_FolderID;
  moved.m_ParentPath = d.m_ParentPath + juce::String(d.m_FolderID) + "/";
  ASSERT_TRUE(SaveSyncFolderData(moved));
  file.m_FilePath = Local("d/m/f.txt");
  ASSERT_TRUE(SaveSyncFileData(file));
  // Before the old place is on the service, the file waits for it.
  EXPECT_EQ(Run(*task), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(task->m_nWaitReason, UP_WAIT_NO_PARENT_ID);
  EXPECT_TRUE(Item("f (1).txt").isNull());
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "m"), SYNC_RESULT_SUCCESS);
  const juce::int64 oldPlace = FolderRow("m").m_FolderID;
  ASSERT_GT(oldPlace, 0);
  ASSERT_NE(oldPlace, moved.m_FolderID);

  EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
  // The service's items by their whole path below the root.
  std::map<std::string, Json::Value> service;
  const std::string top = m_root.path().filename().string() + "/";
  const Json::Value tree = Admin(std::string("tree?account=") + kAccount);
  for (const Json::Value& item : tree["items"])
    if (item["status"].asInt() == 0 && item["path"].asString().rfind(top, 0) == 0)
      service[item["path"].asString().substr(top.size())] = item;
  ASSERT_TRUE(service.count("m/f.txt")) << testing::PrintToString(Links());
  EXPECT_EQ(service["m/f.txt"]["parentId"].asInt64(), oldPlace);
  EXPECT_EQ(service["m/f.txt"]["md5"].asString(), SyncHelper::GetFileMD5(Local("m/f.txt")).toStdString());
  EXPECT_EQ(service["d/m/f.txt"]["id"].asInt64(), file.m_FileID);
  EXPECT_EQ(service["d/m/f.txt"]["md5"].asString(), SyncHelper::GetFileMD5(Local("d/m/f.txt")).toStdString());
  EXPECT_FALSE(service.count("d/m/f (1).txt"));
  EXPECT_TRUE(fs::exists(m_root / "m" / "f.txt"));
  EXPECT_EQ(FileRow("m/f.txt").m_ParentID, oldPlace);
  EXPECT_EQ(FileRow("d/m/f.txt").m_FileID, file.m_FileID);
}

struct FaultCase {
  const char* name;
  int op;
  const char* fault;  // the service's fault rule
  int result;
  int waitReason;
};

class UpFaultTest : public UpOpsTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(UpFaultTest, ServiceErrorsMapToResults) {
  const FaultCase& c = GetParam();
  Write("k.txt", "keep");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "k.txt"), SYNC_RESULT_SUCCESS);
  Write("n.txt", "new");
  fs::rename(m_root / "k.txt", m_root / "r.txt");
  const std::map<int, std::pair<std::string, std::string>> paths = {
      {UP_OP_FILE_ADD, {"n.txt", ""}}, {UP_OP_FILE_RENAME, {"r.txt", "k.txt"}}, {UP_OP_FILE_DELETE, {"k.txt", ""}},
      {UP_OP_FOLDER_ADD, {"dir", ""}}};
  fs::create_directory(m_root / "dir");
  Fault(c.fault);
  auto task = Task(c.op, paths.at(c.op).first, paths.at(c.op).second);
  EXPECT_EQ(Run(*task), c.result);
  EXPECT_EQ(task->m_nWaitReason, c.waitReason);
  LocalNetErrorManager::GetInstance()->SetOnline(true);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, UpFaultTest,
    testing::Values(FaultCase{"files_limit", UP_OP_FILE_ADD, "op=createFile&code=801", 4, UP_WAIT_FILES_NUM},
                    FaultCase{"capacity", UP_OP_FILE_ADD, "op=createFile&code=800", 4, UP_WAIT_CAPACITY},
                    FaultCase{"parent_gone", UP_OP_FILE_ADD, "op=createFile&code=704", 4, UP_WAIT_NO_PARENT_ID},
                    FaultCase{"internal", UP_OP_FILE_ADD, "op=completeFile&code=500", 4, UP_WAIT_SERVICE},
                    FaultCase{"rename_busy", UP_OP_FILE_RENAME, "op=renameFile&code=503", 4, UP_WAIT_SERVICE},
                    FaultCase{"delete_busy", UP_OP_FILE_DELETE, "op=delFile&code=502", 4, UP_WAIT_SERVICE},
                    FaultCase{"folder_busy", UP_OP_FOLDER_ADD, "op=createDir&code=500", 4, UP_WAIT_SERVICE},
                    FaultCase{"name_too_long", UP_OP_FILE_ADD, "op=createFile&code=612", 2, 0},
                    FaultCase{"offline", UP_OP_FILE_ADD, "op=createFile&http=503", 4, 0},
                    FaultCase{"blocks_refused", UP_OP_FILE_ADD, "op=uploadFile&code=1005&times=0", 3, 0},
                    FaultCase{"version_gone", UP_OP_FILE_RENAME, "op=renameFile&code=556", 3, 0},
                    FaultCase{"delete_gone", UP_OP_FILE_DELETE, "op=delFile&code=555", 0, 0},
                    FaultCase{"delete_conflict", UP_OP_FILE_DELETE, "op=delFile&code=610", 2, 0},
                    FaultCase{"delete_offline", UP_OP_FILE_DELETE, "op=delFile&drop=1", 4, 0},
                    FaultCase{"dirs_limit", UP_OP_FOLDER_ADD, "op=createDir&code=802", 4, UP_WAIT_DIRS_NUM},
                    FaultCase{"folder_capacity", UP_OP_FOLDER_ADD, "op=createDir&code=800", 3, 0}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The service completed a new file but its answer was lost: the retry adopts
// that file instead of making a second one under a free name.
TEST_F(UpOpsTest, ANewFileWhoseCompletionAnswerWasLostIsAdoptedOnTheRetry) {
  Write("n.txt", "new");
  Fault("op=completeFile&http=502&afterOp=1");
  auto task = Task(UP_OP_FILE_ADD, "n.txt");
  EXPECT_NE(Run(*task), SYNC_RESULT_SUCCESS);
  LocalNetErrorManager::GetInstance()->SetOnline(true);
  ASSERT_FALSE(Item("n.txt").isNull());
  EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
  EXPECT_TRUE(Item("n (1).txt").isNull());
  EXPECT_EQ(FileRow("n.txt").m_FileID, Item("n.txt")["id"].asInt64());
}

// The service completed a new file but its answer was lost, and the user then
// put a folder of its name in its place (the file's removal folds into the
// folder's addition, so no removal of it is queued). The retry finds a folder
// at its path, at once or under the free name the service gave the folder:
// the service's file goes, and no file row claims the folder's path.
TEST_F(UpOpsTest, ANewFileWhoseAnswerWasLostAndThatAFolderReplacedLeavesTheService) {
  for (const bool folderWentFirst : {false, true}) {
    SCOPED_TRACE(folderWentFirst ? "folder up first" : "folder still to go up");
    const std::string name = folderWentFirst ? "t.txt" : "s.txt";
    Write(name, "the file " + name);
    Fault("op=completeFile&http=502&afterOp=1");
    auto task = Task(UP_OP_FILE_ADD, name);
    EXPECT_NE(Run(*task), SYNC_RESULT_SUCCESS);
    LocalNetErrorManager::GetInstance()->SetOnline(true);
    ASSERT_FALSE(Item(name).isNull());
    fs::remove(m_root / name);
    Write(name + "/inner.txt", "inner");
    std::string folder = name;
    if (folderWentFirst) {
      // Created while the file stands on the service, the folder takes a free
      // name, and the queued upload follows it there.
      ASSERT_EQ(Run(UP_OP_FOLDER_ADD, name), SYNC_RESULT_SUCCESS);
      folder = name + " (1)";
      ASSERT_TRUE(fs::is_directory(m_root / folder));
      task->m_sPath = Local(folder);
    }
    EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
    EXPECT_TRUE(Item(name).isNull());
    EXPECT_EQ(FileRow(folder).m_FileID, -1);
    if (!folderWentFirst) {
      ASSERT_EQ(Run(UP_OP_FOLDER_ADD, name), SYNC_RESULT_SUCCESS);
      EXPECT_GT(FolderRow(name).m_FolderID, 0);
      EXPECT_TRUE(Item(name + " (1)").isNull());
    }
    EXPECT_TRUE(fs::is_directory(m_root / folder));
    EXPECT_FALSE(Item(folder).isNull());
  }
}

// The service took an edit but its answer was lost, and another device then
// moved the file to another folder (and renamed it, or wrote it again): the
// retry meets a newer version. The service holding this very content is no
// conflict, the pull brings the move; another device's content is.
TEST_F(UpOpsTest, AnEditWhoseAnswerWasLostBeforeAnotherDeviceMovedTheFileMakesNoCopyOfItself) {
  fs::create_directories(m_root / "m");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "m"), SYNC_RESULT_SUCCESS);
  const juce::int64 folder = FolderRow("m").m_FolderID;
  struct Case {
    const char* name;
    const char* renamed;  // the other device's new name, or none
    bool theirEdit;
  };
  for (const Case& c : {Case{"a.txt", nullptr, false}, Case{"b.txt", "c.txt", false}, Case{"d.txt", nullptr, true}}) {
    SCOPED_TRACE(c.name);
    Write(c.name, "as synced");
    ASSERT_EQ(Run(UP_OP_FILE_ADD, c.name), SYNC_RESULT_SUCCESS);
    CatchUp();
    const juce::int64 id = FileRow(c.name).m_FileID;
    Write(c.name, std::string("mine ") + c.name);
    Fault("op=completeFile&http=502&afterOp=1");
    auto task = Task(UP_OP_FILE_MODIFY, c.name);
    EXPECT_NE(Run(*task), SYNC_RESULT_SUCCESS);
    LocalNetErrorManager::GetInstance()->SetOnline(true);
    const std::string to = std::string("&id=") + std::to_string(id);
    Admin(std::string("move?account=") + kAccount + to + "&parentId=" + std::to_string(folder));
    if (c.renamed) Admin(std::string("rename?account=") + kAccount + to + "&name=" + c.renamed);
    if (c.theirEdit) Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(folder) + "&name=" + c.name, "theirs");
    ServiceFolderNames::Get().Clear();
    Run(*task);
    const std::string copy = std::string(c.name).insert(1, " (1)");
    EXPECT_EQ(fs::exists(m_root / copy), c.theirEdit);
    if (c.theirEdit) continue;
    EXPECT_TRUE(Item(copy).isNull());
    // The file stays where it is, as the service's item, until the pull moves it.
    EXPECT_EQ(dorvtest::ReadFile(m_root / c.name), std::string("mine ") + c.name);
    EXPECT_EQ(FileRow(c.name).m_FileID, id);
    EXPECT_EQ(FileRow(c.name).m_Md5, SyncHelper::GetFileMD5(Local(c.name)));
  }
}

// Another device renamed a synced file, and before the pull brings the rename
// here the user makes a new file of the new name with the same content. The
// upload adopts the service's file; the old name, which the service no
// longer has, goes when it is the same file left behind, and goes up as a
// new file when it was changed here since.
TEST_F(UpOpsTest, ANewFileAdoptedUnderANameAnotherDeviceGaveTakesOverTheOldPlace) {
  for (const bool changedHere : {false, true}) {
    SCOPED_TRACE(changedHere ? "old place changed here" : "old place as synced");
    const std::string old = changedHere ? "q.png" : "p.png", renamed = changedHere ? "s.docx" : "r.docx";
    Write(old, "same " + old);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, old), SYNC_RESULT_SUCCESS);
    CatchUp();
    const juce::int64 id = FileRow(old).m_FileID;
    Admin(std::string("rename?account=") + kAccount + "&id=" + std::to_string(id) + "&name=" + renamed);
    ServiceFolderNames::Get().Clear();  // the rename is in the listing the upload reads
    Write(renamed, "same " + old);
    if (changedHere) Write(old, "mine");
    EXPECT_EQ(Run(UP_OP_FILE_ADD, renamed), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(FileRow(renamed).m_FileID, id);
    EXPECT_EQ(FileRow(old).m_FileID, -1);
    EXPECT_EQ(fs::exists(m_root / old), changedHere);
    const std::vector<std::string> links = Links();
    EXPECT_EQ(std::find(links.begin(), links.end(), "queue " + Local(old).toStdString()) != links.end(), changedHere);
    if (changedHere) {
      EXPECT_EQ(dorvtest::ReadFile(m_root / old), "mine");
    }
  }
}

// Another device moved a synced file into a folder while this computer sent
// a change of it, and the user made a new file of that name in the folder
// with the file's former content. The folder's listing the new file's upload
// reads predates the change: the service's file no longer holds that content,
// so the new file goes up as one of its own, and the changed file keeps its
// row and its place.
TEST_F(UpOpsTest, ANewFileMatchingAContentThisComputerHasSinceReplacedIsNotAdopted) {
  fs::create_directory(m_root / "d");
  ASSERT_EQ(Run(UP_OP_FOLDER_ADD, "d"), SYNC_RESULT_SUCCESS);
  Write("p.png", "before");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "p.png"), SYNC_RESULT_SUCCESS);
  CatchUp();
  const SyncFileData synced = FileRow("p.png");
  const juce::int64 folder = FolderRow("d").m_FolderID;
  Admin(std::string("move?account=") + kAccount + "&id=" + std::to_string(synced.m_FileID) +
        "&parentId=" + std::to_string(folder));
  ServiceFolderNames::Get().Clear();
  ServerFileInfo listed;
  // The listing the new file's upload reads is taken before the change goes up.
  ASSERT_TRUE(ServiceFolderNames::Get().FindCurrentFile(Header(), folder, "p.png", listed));
  Write("p.png", "after");
  ASSERT_EQ(Run(UP_OP_FILE_MODIFY, "p.png"), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(FileRow("p.png").m_FileID, synced.m_FileID);

  Write("d/p.png", "before");
  EXPECT_EQ(Run(UP_OP_FILE_ADD, "d/p.png"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(FileRow("p.png").m_FileID, synced.m_FileID);
  // Gone up as a file of its own, under the free name the service gave it.
  const SyncFileData added = FileRow("d/p (1).png");
  EXPECT_EQ(added.m_FileID, Item("d/p (1).png")["id"].asInt64());
  EXPECT_NE(added.m_FileID, synced.m_FileID);
  EXPECT_EQ(dorvtest::ReadFile(m_root / "d" / "p (1).png"), "before");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "p.png"), "after");
  const std::vector<std::string> links = Links();
  EXPECT_EQ(std::find(links.begin(), links.end(), "queue " + Local("p.png").toStdString()), links.end());
}

// A synced file is renamed here and a new file of the same content is made at
// its old name. The folder's listing the new file's upload reads was taken
// before the rename went up and still shows the renamed file at that name:
// adopted on it, the new file would never reach the service. It goes up as
// a file of its own, and the renamed file keeps its row.
TEST_F(UpOpsTest, ANewFileAtTheNameARenameSentFromHereLeftIsNotAdoptedFromAnOlderListing) {
  for (const auto& [old, renamed] : {std::pair<std::string, std::string>{"说明 2.txt", "说明 2.Txt"},
                                     std::pair<std::string, std::string>{"e.txt", "f.txt"}}) {
    SCOPED_TRACE(renamed);
    Write(old, "same " + old);
    ASSERT_EQ(Run(UP_OP_FILE_ADD, old), SYNC_RESULT_SUCCESS);
    const juce::int64 id = FileRow(old).m_FileID;
    ServiceFolderNames::Get().Clear();
    ServerFileInfo listed;
    ASSERT_TRUE(ServiceFolderNames::Get().FindCurrentFile(Header(), m_rootID, old, listed));
    fs::rename(m_root / old, m_root / renamed);
    ASSERT_EQ(Run(UP_OP_FILE_RENAME, renamed, old), SYNC_RESULT_SUCCESS);
    ASSERT_EQ(Item(renamed)["id"].asInt64(), id);

    Write(old, "same " + old);
    EXPECT_EQ(Run(UP_OP_FILE_ADD, old), SYNC_RESULT_SUCCESS);
    EXPECT_TRUE(fs::exists(m_root / renamed));
    EXPECT_EQ(FileRow(renamed).m_FileID, id);
    const SyncFileData added = FileRow(old);
    EXPECT_GT(added.m_FileID, 0);
    EXPECT_NE(added.m_FileID, id);
    EXPECT_EQ(Item(old)["id"].asInt64(), added.m_FileID);
    EXPECT_EQ(Item(renamed)["id"].asInt64(), id);
    const std::vector<std::string> links = Links();
    EXPECT_EQ(std::find(links.begin(), links.end(), "queue " + Local(renamed).toStdString()), links.end());
  }
}

// An upload whose content was all sent, run with a step in between: what
// another device does on the service before this one completes.
class UploadWithAStepBeforeCompleting : public SyncUploadFileOp {
 public:
  UploadWithAStepBeforeCompleting(UpSyncFile* item, std::function<void()> step)
      : SyncUploadFileOp(item), m_step(std::move(step)) {}
  int Execute_SyncOperation() override {
    const int result = SyncUploadFileOp::Execute_SyncOperation();
    m_step();
    return result;
  }

 private:
  std::function<void()> m_step;
};

// Both devices edit a synced file. The other device's upload replaces this
// one's on the service and completes first; this completion is then answered
// "already complete" with the other content. Both edits stay: the local one
// as a copy beside the file, the other device's at the file's name.
TEST_F(UpOpsTest, AnUploadAnotherDevicesUploadReplacedKeepsBothEdits) {
  Write("f.txt", "as synced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "f.txt"), SYNC_RESULT_SUCCESS);
  CatchUp();
  const SyncFileData synced = FileRow("f.txt");
  // The other device's content is known to the service, so its update
  // completes at once.
  Admin(std::string("put?account=") + kAccount + "&parentId=" + std::to_string(m_rootID) + "&name=o.txt", "theirs");
  const std::string theirs = Item("o.txt")["md5"].asString();
  Write("f.txt", "mine");
  auto task = Task(UP_OP_FILE_MODIFY, "f.txt");
  UpSyncFile item(task.get());
  UploadWithAStepBeforeCompleting op(&item, [&] {
    UpdateFileContentRequest request(Header(), synced.m_FileID, synced.m_CreateID,
                                     synced.m_OwnerAccount.toStdString(), synced.m_VersionValue.toStdString(),
                                     theirs, 6, synced.m_SizeLimit, "", 0, 0, true, 1);
    FileReply reply;
    EXPECT_TRUE(PostUpRequest(new SyncUploadModifyTask("SyncUploadModifyTask", request), reply)) << reply.code;
  });
  op.Run();
  EXPECT_EQ(AdminRaw(std::string("content?account=") + kAccount + "&id=" + std::to_string(synced.m_FileID)), "theirs");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "f (1).txt"), "mine");
  const std::vector<std::string> links = Links();
  EXPECT_NE(std::find(links.begin(), links.end(), "queue " + Local("f (1).txt").toStdString()), links.end());
}

// Two devices make a new file of one name at once (as when each keeps its
// own edit of a file as a copy under the same free name). The service takes
// them for one unfinished file: the other device's create replaces this
// one's upload and sends its content, and this completion commits that
// content. Both stay: the local content goes up again beside the file, the
// other device's keeps the name; no row claims the local file in step.
TEST_F(UpOpsTest, ANewFileAnotherDeviceMadeAtOnceUnderItsNameKeepsBothContents) {
  Write("n.txt", "mine");
  auto task = Task(UP_OP_FILE_ADD, "n.txt");
  UpSyncFile item(task.get());
  UploadWithAStepBeforeCompleting op(&item, [&] {
    Write("n.txt", "theirs");
    auto other = Task(UP_OP_FILE_ADD, "n.txt");
    UpSyncFile otherItem(other.get());
    // The other device has sent its content when this one completes.
    UploadWithAStepBeforeCompleting otherOp(&otherItem, [&] { Fault("op=completeFile&code=500"); });
    otherOp.Run();
    Admin("faults/clear");
    Write("n.txt", "mine");
  });
  EXPECT_NE(op.Run(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(FileRow("n.txt").m_FileID, -1);
  // The retry sends the local content as a new file beside the other one.
  EXPECT_EQ(Run(*task), SYNC_RESULT_SUCCESS);
  const Json::Value theirs = Item("n.txt"), mine = Item("n (1).txt");
  ASSERT_FALSE(theirs.isNull());
  ASSERT_FALSE(mine.isNull());
  const std::string content = std::string("content?account=") + kAccount + "&id=";
  EXPECT_EQ(AdminRaw(content + std::to_string(theirs["id"].asInt64())), "theirs");
  EXPECT_EQ(AdminRaw(content + std::to_string(mine["id"].asInt64())), "mine");
  EXPECT_EQ(dorvtest::ReadFile(m_root / "n (1).txt"), "mine");
  EXPECT_EQ(FileRow("n (1).txt").m_FileID, mine["id"].asInt64());
}

TEST_F(UpOpsTest, FaultSideEffectsOnTasksRowsAndNotices) {
  Write("k.txt", "keep");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "k.txt"), SYNC_RESULT_SUCCESS);
  // A limit is told once per task, however often the task meets it.
  Write("n.txt", "new");
  Fault("op=createFile&code=801&times=2");
  auto limited = Task(UP_OP_FILE_ADD, "n.txt");
  EXPECT_EQ(Run(*limited), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(Run(*limited), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  int notices = 0;
  for (const SyncNotifyInfo& info : m_sink.Events()) notices += info.type == SNT_FILE_COUNT_LIMIT;
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(Run(*limited), SYNC_RESULT_SUCCESS);

  // A rename the service has no version of becomes an add of the new name.
  fs::rename(m_root / "k.txt", m_root / "r.txt");
  Fault("op=renameFile&code=556");
  auto rename = Task(UP_OP_FILE_RENAME, "r.txt", "k.txt");
  EXPECT_EQ(Run(*rename), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_EQ(rename->m_nOp, UP_OP_FILE_ADD);
  EXPECT_EQ(rename->m_sSrcPath, Local("r.txt"));
  EXPECT_EQ(FileRow("k.txt").m_FileID, -1);
  EXPECT_EQ(Run(*rename), SYNC_RESULT_SUCCESS);
  EXPECT_NE(FileRow("r.txt").m_FileID, -1);

  // Refused blocks end the run after the eleventh and drop the unfinished upload.
  Admin("log/clear");
  Write("b.txt", "blocks");
  Fault("op=uploadFile&code=1005&times=0");
  EXPECT_EQ(Run(UP_OP_FILE_ADD, "b.txt"), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_EQ(Requests("uploadFile"), 11);
  EXPECT_EQ(Requests("delFileIncomplete"), 1);
  Admin("faults/clear");

  // A delete the connection lost keeps the row and waits; a refused one drops
  // the row and pulls the tree again.
  fs::remove(m_root / "r.txt");
  Fault("op=delFile&drop=1");
  EXPECT_EQ(Run(UP_OP_FILE_DELETE, "r.txt"), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_NE(FileRow("r.txt").m_FileID, -1);
  LocalNetErrorManager::GetInstance()->SetOnline(true);
  Fault("op=delFile&code=610");
  EXPECT_EQ(Run(UP_OP_FILE_DELETE, "r.txt"), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_EQ(FileRow("r.txt").m_FileID, -1);
  EXPECT_EQ(Links().back().rfind("pull " + std::to_string(m_rootID) + " ", 0), 0u);

  // A changed file the service no longer has goes up as a new file, also
  // when its row names a folder row that was made again since (its folder
  // came back on the service under a new id).
  Write("g.txt", "as synced");
  ASSERT_EQ(Run(UP_OP_FILE_ADD, "g.txt"), SYNC_RESULT_SUCCESS);
  Write("g.txt", "changed here");
  SyncFileData stale = FileRow("g.txt");
  stale.m_ParentID = 999;
  ASSERT_TRUE(SaveSyncFileData(stale));
  Fault("op=updateFileContent&code=555");
  auto gone = Task(UP_OP_FILE_MODIFY, "g.txt");
  EXPECT_EQ(Run(*gone), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_EQ(gone->m_nOp, UP_OP_FILE_ADD);
  EXPECT_EQ(FileRow("g.txt").m_FileID, -1);
  EXPECT_EQ(Run(*gone), SYNC_RESULT_SUCCESS);
}

// Bytes(n) made another content by key.
std::string OtherBytes(size_t n, char key) {
  std::string bytes = Bytes(n);
  for (char& c : bytes) c = static_cast<char>(c ^ key);
  return bytes;
}

// The next run of the same content goes on from where the service holds it,
// as the service's answer names it; a file changed meanwhile starts from
// byte 0. The service ends with the file's bytes either way.
TEST_F(UpOpsTest, AnUploadStoppedMidwayGoesOnWhereTheServiceHoldsTheSameContent) {
  struct Case {
    const char* what;
    bool changed;
    int blocks;  // sent by the next run
  };
  const size_t size = 5 * 1024 * 1024;  // three blocks
  for (const Case c : {Case{"unchanged", false, 2}, Case{"changed meanwhile", true, 3}}) {
    SCOPED_TRACE(c.what);
    const std::string name = c.changed ? "changed.bin" : "same.bin";
    Write(name, OtherBytes(size, c.changed ? 0x11 : 0x22));
    ASSERT_NO_FATAL_FAILURE(StopAfterTheFirstBlock(*Task(UP_OP_FILE_ADD, name)));

    if (c.changed) Write(name, OtherBytes(size, 0x33));
    Admin("log/clear");
    EXPECT_EQ(Run(UP_OP_FILE_ADD, name), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Requests("uploadFile"), c.blocks);
    const Json::Value stored = Item(name);
    ASSERT_FALSE(stored.isNull());
    EXPECT_TRUE(AdminRaw(std::string("content?account=") + kAccount + "&id=" + stored["id"].asString()) ==
                OtherBytes(size, c.changed ? 0x33 : 0x22))
        << "the service's copy is not the file's";
    EXPECT_EQ(FileRow(name).m_Md5, SyncHelper::GetFileMD5(Local(name)));
  }
}

// A service that takes up the unfinished upload of another content of the
// file (same size, another digest) and names how far it holds it: the
// client starts its own content from the beginning, never after bytes of
// the other one. The service then finds its content not the announced one;
// the next run starts afresh.
TEST_F(UpOpsTest, AResumeNamedForOtherContentStartsTheUploadFromTheBeginning) {
  const size_t size = 5 * 1024 * 1024;  // three blocks
  Write("other.bin", OtherBytes(size, 0x44));
  ASSERT_NO_FATAL_FAILURE(StopAfterTheFirstBlock(*Task(UP_OP_FILE_ADD, "other.bin")));
  Write("other.bin", OtherBytes(size, 0x55));
  Fault("op=createFile&resumeOther=1");
  Admin("log/clear");
  EXPECT_NE(Run(UP_OP_FILE_ADD, "other.bin"), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Requests("uploadFile"), 3) << "the upload went on from the other content's position";

  EXPECT_EQ(Run(UP_OP_FILE_ADD, "other.bin"), SYNC_RESULT_SUCCESS);
  const Json::Value stored = Item("other.bin");
  ASSERT_FALSE(stored.isNull());
  EXPECT_TRUE(AdminRaw(std::string("content?account=") + kAccount + "&id=" + stored["id"].asString()) ==
              OtherBytes(size, 0x55));
}

// The exit comes while a block is held to a low speed limit (minutes for a
// block): the upload ends at once, and the block never lands.
TEST_F(UpOpsTest, AStopDuringASpeedLimitedUploadEndsItAtOnce) {
  Write("slow.bin", Bytes(2 * 1024 * 1024 + 1));
  auto task = Task(UP_OP_FILE_ADD, "slow.bin");
  UpSyncFile item(task.get());
  std::shared_ptr<SyncBaseOperation> op = m_table.MakeUpFileOp(task->m_nOp, item);
  struct Limited {
    Limited() { Net::ProxySocket::SetUploadSpeedLimit(16 * 1024); }
    ~Limited() { Net::ProxySocket::SetUploadSpeedLimit(-1); }
  } limited;
  std::future<int> run = std::async(std::launch::async, [op] { return op->Run(); });
  // The token is there: the first block goes out.
  EXPECT_TRUE(dorvtest::Eventually([] { return Requests("uploadFileControl") == 1; }));
  op->m_bStop.store(true);
  // Stopped in the block, the upload is cancelled; stopped a moment sooner
  // (the token's answer read, the block not begun: a loaded machine), the
  // operation ends with what it had done. Either way it ends now, and the
  // file is not completed: run to its end, the block takes two minutes.
  const int result = run.get();
  EXPECT_TRUE(result == SYNC_RESULT_CANCEL || result == SYNC_RESULT_SUCCESS) << result;
  EXPECT_EQ(Requests("completeFile"), 0);
  // Announced again, the upload is taken up where the service holds it.
  CreateFileRequest request(Header(), -1, Header().userId, 0, task->m_sMd5.toStdString(),
                            static_cast<int>(task->m_nSize), m_rootID, "slow.bin", "", "", false, 1, 0, true, true);
  FileReply reply;
  ASSERT_TRUE(PostUpRequest(new SyncUploadCreateTask("SyncUploadCreateTask", request), reply)) << reply.code;
  EXPECT_EQ(reply.file.doc.position, 0) << "the block ran to its end";
}

}  // namespace
