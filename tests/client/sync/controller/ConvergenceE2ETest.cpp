// Changes that meet: this computer changes what another device (the service's
// admin API) changed a moment before, or the engine is stopped between a
// transfer and its row. Each case ends with both sides equal and every edit in
// some file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "DBTestFolder.h"
#include "LockHolderProcess.h"
#include "SyncControllerE2EFixture.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/tasks/SyncDownTaskManager.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "common/StringConvert.h"

namespace {

using controllertest::Account;
using controllertest::HoldsReport;
using controllertest::HoldsReportsInOrder;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

// The contents of the entries of a tree ("name=content"), sorted.
std::vector<std::string> Contents(const std::vector<std::string>& tree) {
  std::vector<std::string> out;
  for (const std::string& entry : tree)
    if (entry.back() != '/') out.push_back(entry.substr(entry.find('=') + 1));
  std::sort(out.begin(), out.end());
  return out;
}

class ConvergenceE2ETest : public SyncControllerE2ETest {
 protected:
  // The engine runs and holds a.txt in step with the service.
  void StartInStep(const std::string& name, const std::string& bytes) {
    Put(name, bytes);
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return LocalContent(name) == bytes && Settled(); }));
  }
  // Every pull fails until ReleasePulls: the engine has not seen what the
  // service holds meanwhile (and is not idle: it keeps trying).
  void HoldPulls() { Fault("op=syncDir&code=500&times=0"); }
  // The engine runs and holds the service's folder with one file in step.
  juce::int64 FolderInStep(const std::string& folder, const std::string& name, const std::string& bytes) {
    const juce::int64 id = MakeServiceFolder(folder);
    PutIn(id, name, bytes);
    RunWorkflow();
    EXPECT_TRUE(WaitUntil([&] { return LocalContent(folder + "/" + name) == bytes && Settled(); }));
    return id;
  }
  void ReleasePulls() { Admin("faults/clear"); }
  // D/f.txt ("in D") and E in step; this computer's pulls held, another
  // device renames D to Q.
  void FolderRenamedElsewhereWithPullsHeld() {
    const juce::int64 d = FolderInStep("D", "f.txt", "in D");
    if (HasFailure()) return;
    MakeServiceFolder("E");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_directory(m_rootPath / "E") && Settled(); }));
    HoldPulls();
    Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=Q");
  }
  // With the pulls back, both sides settle on the one file "in D".
  void ExpectOneFileInStepOnceThePullsCome() {
    ReleasePulls();
    Put("nudge.txt", "wakes the link");
    EXPECT_TRUE(WaitUntil([&] {
      const auto local = LocalTree(m_rootPath);
      return Settled() && local == ServerTree() && Contents(local) == std::vector<std::string>{"in D", "wakes the link"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
  // f.txt in step at the root; another device moves it into the folder D
  // while this computer's pulls are held.
  void MoveIntoAFolderElsewhereBeforeThePull() {
    StartInStep("f.txt", "as synced");
    const juce::int64 d = MakeServiceFolder("D");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_directory(m_rootPath / "D") && Settled(); }));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "f.txt").string()), row));
    HoldPulls();
    Admin("move?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&parentId=" + std::to_string(d));
  }
  // A new local folder the service refuses for now (the account's folder
  // limit) waits at the head of the folder changes, and every file change
  // waits behind it until ReleaseUploads.
  void HoldFileChanges() {
    Fault("op=createDir&code=802&times=0");
    std::filesystem::create_directory(m_rootPath / "held");
    ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  }
  void ReleaseUploads() { Admin("faults/clear"); }
  // f.txt goes to g.txt here (changed first, when asked) while another
  // device edits it: the pull lists the edit under the old name while the
  // rename waits to go up, and the edit's download waits for the rename.
  // Ends when both sides agree.
  void RenameBeforeAPulledEditArrives(bool editedHere) {
    ASSERT_NO_FATAL_FAILURE(StartInStep("f.txt", "as synced"));
    ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
    if (editedHere) Write("f.txt", "this computer's edit");
    std::filesystem::rename(m_rootPath / "f.txt", m_rootPath / "g.txt");
    ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_RENAME); }));
    const juce::int64 id = Put("f.txt", "the other device's edit");
    ASSERT_TRUE(WaitUntil([&] { return DownQueued(DOWN_OP_FILE_MODIFY, id); }));
    ReleaseUploads();
    EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
  // P holds file and an empty folder box, in step. The user's change (whose
  // watcher report is of type at reported) is read only after the engine has
  // applied another device's rename of P to p: the report names paths the
  // rows have left. Ends when both sides equal expected.
  void ChangeReadAfterTheFolderIsRenamedElsewhere(const std::string& file, const std::string& content,
                                                  const std::function<void()>& change, int type,
                                                  const fs::path& reported, const std::vector<std::string>& expected) {
    const juce::int64 p = FolderInStep("P", file, content);
    ASSERT_FALSE(HasFailure());
    // Made here: once it is on the service, the watcher's reports up to it
    // have been read, and none is left to hold the rename below.
    fs::create_directory(m_rootPath / "P" / "box");
    ASSERT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() &&
             ServerTree() == std::vector<std::string>{"P/", "P/box/", "P/" + file + "=" + content};
    }));
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    auto queued = [&](int kind, const fs::path& path) { return HoldsReport(*filter, kind, path); };
    filter->SetHold(true);
    change();
    ASSERT_TRUE(WaitUntil([&] { return queued(type, reported); }));
    Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=p");
    SyncFolderData row;
    ASSERT_TRUE(WaitUntil([&] {
      return SyncFileDataManager::SelectSyncFolderData(juce::String((m_rootPath / "p").string()), row) &&
             queued(WATCHER_EVENT_RENAMED, m_rootPath / "p");
    }));
    filter->SetHold(false);
    filter->Wake();
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
  // A new file here whose upload the service completes under the fault rule
  // (an answer lost): its service id once the service holds it alone, or 0.
  juce::int64 UploadWithLostAnswer(const std::string& name, const std::string& bytes, const std::string& rule) {
    Fault(rule);
    { std::ofstream(m_rootPath / name, std::ios::binary) << bytes; }
    juce::int64 id = 0;
    const bool held = WaitUntil([&] {
      const Json::Value tree = Admin("tree?account=" + Account());
      for (const Json::Value& item : tree["items"])
        if (item["path"].asString().ends_with("/" + name)) id = item["id"].asInt64();
      return id != 0 && ServerTree() == std::vector<std::string>{name + "=" + bytes};
    });
    EXPECT_TRUE(held) << ::testing::PrintToString(ServerTree());
    return held ? id : 0;
  }
  // New files here (content made + name) whose completions the service
  // carries out with every answer lost, pulls held: no retry adopts one. Their
  // paths in the order their uploads wait in the queue, the head first.
  std::vector<fs::path> NewFilesWithLostAnswers(const std::vector<std::string>& names, const std::string& made) {
    HoldPulls();
    Fault("op=completeFile&http=502&afterOp=1&times=0");
    for (const std::string& name : names) std::ofstream(m_rootPath / name, std::ios::binary) << made << name;
    EXPECT_TRUE(WaitUntil([&] { return ServerNames() == names; })) << ::testing::PrintToString(ServerTree());
    std::vector<fs::path> queued;
    for (const auto& task : logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_FILE_AND_DEPEND))
      queued.push_back(task.second.toStdString());
    EXPECT_EQ(queued.size(), names.size());
    return queued;
  }
  // Empties the root here, and waits until the service is empty too: the
  // next round of a test starts afresh.
  void EmptyTheRoot() {
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); })) << ::testing::PrintToString(ServerTree());
  }
  // Q in step is renamed here to "my folder" and a new Q made, the rename
  // held by the service; another device adds x (a folder or a file) to the
  // renamed folder. Ends when both sides hold the tree with x as added.
  void AddedElsewhereToAFolderRenamedHere(bool folder, const std::string& added) {
    const juce::int64 q = FolderInStep("Q", "in.txt", "inside");
    ASSERT_FALSE(HasFailure());
    Fault("op=renameDir&code=500&times=0");
    fs::rename(m_rootPath / "Q", m_rootPath / "my folder");
    fs::create_directory(m_rootPath / "Q");
    ASSERT_TRUE(WaitUntil([&] {
      const auto queue = logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_NO_DEPEND);
      return std::any_of(queue.begin(), queue.end(), [](const auto& task) { return task.first == UP_OP_FOLDER_RENAME; });
    }));
    const std::string where = "?account=" + Account() + "&parentId=" + std::to_string(q) + "&name=x";
    if (folder)
      Admin("mkdir" + where);
    else
      Admin("put" + where, "added there");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(m_rootPath / "my folder" / "x") || fs::exists(m_rootPath / "Q" / "x"); }))
        << ::testing::PrintToString(LocalTree(m_rootPath));
    EXPECT_FALSE(fs::exists(m_rootPath / "Q" / "x"));
    Admin("faults/clear");
    const std::vector<std::string> expected = {"Q/", "my folder/", "my folder/in.txt=inside", added};
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
  bool UpQueued(int op) {
    const auto queue = logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_FILE_AND_DEPEND);
    return std::any_of(queue.begin(), queue.end(), [op](const auto& task) { return task.first == op; });
  }
  bool DownQueued(int op, juce::int64 id) {
    for (int queue : {DOWN_QUEUE_NORMAL, DOWN_QUEUE_WAIT_AND_RETRY})
      for (const auto& task : logic->GetDownTaskManager()->DescribeQueue(queue))
        if (task.first == op && task.second == id) return true;
    return false;
  }
};

TEST_F(ConvergenceE2ETest, ARenameBeforePullingAnotherDevicesEditKeepsThatEdit) {
  struct Case {
    const char* what;
    bool editedHere;  // this computer also changed the file before renaming it
    std::vector<std::string> contents;
  };
  const Case cases[] = {
      {"renamed only", false, {"the other device's edit", "wakes the link"}},
      {"renamed and changed", true, {"the other device's edit", "this computer's edit", "wakes the link"}},
  };
  StartInStep("f.txt", "as synced");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoldPulls();
    Put("f.txt", "the other device's edit");
    if (c.editedHere) Write("f.txt", "this computer's edit");
    fs::rename(m_rootPath / "f.txt", m_rootPath / "g.txt");
    ASSERT_TRUE(WaitUntil([&] {
      const auto names = ServerNames();
      return std::find(names.begin(), names.end(), "g.txt") != names.end();
    }));
    ReleasePulls();
    Put("nudge.txt", "wakes the link");
    EXPECT_TRUE(WaitUntil([&] {
      return LocalContent("nudge.txt") == "wakes the link" && Settled() && LocalTree(m_rootPath) == ServerTree();
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    const std::vector<std::string> contents = Contents(ServerTree());
    for (const std::string& content : c.contents)
      EXPECT_NE(std::find(contents.begin(), contents.end(), content), contents.end())
          << content << " lost: " << ::testing::PrintToString(ServerTree());
    if (!c.editedHere) {
      EXPECT_EQ(LocalContent("g.txt"), "the other device's edit");
    }

    // The next round starts from f.txt in step again.
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove(entry.path());
    EXPECT_TRUE(WaitUntil([&] { return ServerFiles().empty() && Settled(); }));
    Put("f.txt", "as synced");
    ASSERT_TRUE(WaitUntil([&] { return LocalContent("f.txt") == "as synced" && Settled(); }));
  }
}

TEST_F(ConvergenceE2ETest, AnEditPulledWhileARenameWaitsToGoUpLandsUnderTheNewName) {
  ASSERT_NO_FATAL_FAILURE(RenameBeforeAPulledEditArrives(false));
  EXPECT_EQ(LocalContent("f.txt"), "(none)");
  EXPECT_EQ(ServerTree(), (std::vector<std::string>{"g.txt=the other device's edit", "held/"}));
}

TEST_F(ConvergenceE2ETest, AnEditPulledWhileAChangedFileIsRenamedKeepsBothEdits) {
  ASSERT_NO_FATAL_FAILURE(RenameBeforeAPulledEditArrives(true));
  EXPECT_EQ(LocalContent("f.txt"), "(none)");
  EXPECT_EQ(Contents(ServerTree()), (std::vector<std::string>{"the other device's edit", "this computer's edit"}))
      << ::testing::PrintToString(ServerTree());
}

// A folder removed here (or swapped for a file of its name) while another
// device had just added a file to it that this computer has not pulled yet:
// the service keeps the folder with that file, and so does this computer.
TEST_F(ConvergenceE2ETest, AFolderDeletedHereKeepsWhatAnotherDeviceAddedMeanwhile) {
  struct Case {
    const char* folder;
    bool swappedForAFile;
  };
  RunWorkflow();
  for (const Case& c : {Case{"D", false}, Case{"S", true}}) {
    SCOPED_TRACE(c.folder);
    const std::string folder = c.folder;
    fs::create_directory(m_rootPath / folder);
    std::ofstream(m_rootPath / folder / "seen.txt", std::ios::binary) << "seen here";
    auto seenOnService = [&] {
      const auto tree = ServerTree();
      return std::find(tree.begin(), tree.end(), folder + "/seen.txt=seen here") != tree.end();
    };
    // The engine has taken back the report of its own folder: a delete of a
    // folder newer than the last pull would wait for the pulls held below.
    ASSERT_TRUE(WaitUntil([&] { return seenOnService() && CaughtUp() && Settled(); }));
    SyncFolderData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderData(juce::String((m_rootPath / folder).string()), row));
    const juce::int64 id = row.m_FolderID;

    HoldPulls();
    PutIn(id, "new.txt", "added elsewhere");
    fs::remove_all(m_rootPath / folder);
    if (c.swappedForAFile) std::ofstream(m_rootPath / folder, std::ios::binary) << "the file in its place";
    ASSERT_TRUE(WaitUntil([&] { return !seenOnService(); }));
    ReleasePulls();

    EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(LocalContent(folder + "/new.txt"), "added elsewhere");
    if (c.swappedForAFile) {
      const auto contents = Contents(ServerTree());
      EXPECT_NE(std::find(contents.begin(), contents.end(), "the file in its place"), contents.end());
    }
  }
}

// A folder leaves this computer without the engine hearing of it (its
// report lost, or taken for another item's: a swap read as a change) and
// another device then adds a file inside it. The download finds no folder to
// write into; the folder comes back with what the service holds in it.
TEST_F(ConvergenceE2ETest, AFileAddedElsewhereIntoAFolderThatLeftUnheardBringsTheFolderBack) {
  struct Case {
    const char* left;  // the folder that left, the file's own or one above it
    const char* name;
  };
  RunWorkflow();
  const juce::int64 e = MakeServiceFolder("E");
  const juce::int64 f =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(e) + "&name=F")["dir"]["id"].asInt64();
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "E" / "F") && Settled(); }));
  std::vector<std::string> expected = {"E/", "E/F/"};
  for (const Case& c : {Case{"E/F", "one.txt"}, Case{"E", "two.txt"}}) {
    SCOPED_TRACE(c.left);
    const std::string gone = (m_rootPath / c.left).string();
    logic->GetProgramChangeIgnoreList()->Add(juce::String(gone), juce::String(gone), DownOps::IGNORE_DELETE);
    fs::remove_all(gone);
    PutIn(f, c.name, c.name);
    expected.push_back(std::string("E/F/") + c.name + "=" + c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
}

// This computer renames or removes a file while another device's edit of it
// downloads: the edit never comes back as a file of the old name beside the
// renamed one. A removal meets the newer edit on the service, which wins.
TEST_F(ConvergenceE2ETest, AFileRenamedOrRemovedWhileAnEditOfItDownloadsIsNotWrittenBack) {
  struct Case {
    const char* what;
    bool renamed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"renamed", true, {"g.txt=the other device's edit"}},
      {"removed", false, {"f.txt=the other device's edit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartInStep("f.txt", "as synced"));
    const int tokens = Requests("downloadFileControl");
    // The content is held back a while: the change comes in the middle of the download.
    Fault("op=downloadFile&delayMs=3000");
    Put("f.txt", "the other device's edit");
    ASSERT_TRUE(WaitUntil([&] { return Requests("downloadFileControl") > tokens; }));
    if (c.renamed)
      fs::rename(m_rootPath / "f.txt", m_rootPath / "g.txt");
    else
      fs::remove(m_rootPath / "f.txt");

    EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == c.expected && ServerTree() == c.expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());

    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove(entry.path());
    EXPECT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); }));
  }
}

// The user removes a folder while another device's edit of a file in it
// downloads: the download is dropped, and the engine's pulls go on past the
// edit before the folder's deletion goes up. The deletion never takes the
// edit this computer never had; the folder comes back with it.
TEST_F(ConvergenceE2ETest, AFolderRemovedWhileAnEditInItDownloadsKeepsTheEdit) {
  const juce::int64 d = FolderInStep("D", "f.txt", "as synced");
  ASSERT_FALSE(HasFailure());
  // The edit and a later change elsewhere come in one pull: the later one
  // (a folder made, which waits for the download to end) takes the stored
  // version past the edit.
  HoldPulls();
  const Json::Value edit = Admin("put?account=" + Account() + "&parentId=" + std::to_string(d) + "&name=f.txt",
                                 "the other device's edit")["file"];
  const juce::int64 editG =
      juce::String(edit["version"]["value"].asString()).fromFirstOccurrenceOf("|", false, false).getLargeIntValue();
  MakeServiceFolder("later");
  const int tokens = Requests("downloadFileControl");
  // The content is held back a while: the removal comes in the middle of the download.
  Fault("op=downloadFile&delayMs=3000");
  Admin("faults/clear?op=syncDir");
  ASSERT_TRUE(WaitUntil([&] { return Requests("downloadFileControl") > tokens; }));
  // The removal is read as one, once the download has met the file gone.
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::remove(m_rootPath / "D" / "f.txt");
  ASSERT_TRUE(WaitUntil([&] { return dorvtest::CountLogLines("the file went while its content downloaded") > 0; }));
  fs::remove_all(m_rootPath / "D");
  ASSERT_TRUE(WaitUntil([&] {
    return fs::is_directory(m_rootPath / "later") &&
           SyncRootFolder::GetInstance()->GetGlobalVersion().fromFirstOccurrenceOf("|", false, false).getLargeIntValue() >
               editG &&
           HoldsReport(*filter, WATCHER_EVENT_REMOVED, m_rootPath / "D");
  }));
  filter->SetHold(false);
  filter->Wake();

  const std::vector<std::string> expected = {"D/", "D/f.txt=the other device's edit", "later/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A new file of this computer is still going up when another device puts a
// file of the same name, and the user renames the new file a moment later:
// both files end on both sides, each under one name.
TEST_F(ConvergenceE2ETest, ANewFileRenamedWhileItGoesUpBesideAnotherDevicesFileOfItsName) {
  RunWorkflow();
  const int creates = Requests("createFile");
  // The upload's completion is held back a while: the other device and the rename come meanwhile.
  Fault("op=completeFile&delayMs=3000");
  std::ofstream(m_rootPath / "n.txt", std::ios::binary) << "made here";
  ASSERT_TRUE(WaitUntil([&] { return Requests("createFile") > creates; }));
  Put("n.txt", "made elsewhere");
  fs::rename(m_rootPath / "n.txt", m_rootPath / "b.txt");

  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(Contents(ServerTree()), (std::vector<std::string>{"made elsewhere", "made here"}))
      << ::testing::PrintToString(ServerTree());
}

// A folder another device made arrives here and the user removes it at once,
// before the watcher has told of its arrival: the removal still goes up.
TEST_F(ConvergenceE2ETest, AFolderRemovedRightAfterItArrivedIsRemovedOnTheService) {
  RunWorkflow();
  MakeServiceFolder("D");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "D"); }));
  fs::remove(m_rootPath / "D");
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree().empty(); })) << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(LocalTree(m_rootPath), std::vector<std::string>{});
}

// The user makes a folder Q while another device renames the folder P to Q:
// the two are one folder on the service, and here too.
TEST_F(ConvergenceE2ETest, AFolderRenamedElsewhereOntoANameTheUserJustMadeBecomesThatFolder) {
  const juce::int64 p = MakeServiceFolder("P");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "P") && Settled(); }));
  // Q waits to go up (the account's folder limit) while the rename comes down.
  Fault("op=createDir&code=802&times=0");
  fs::create_directory(m_rootPath / "Q");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  const int pulls = Requests("syncDir");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=Q");
  ASSERT_TRUE(WaitUntil([&] { return Requests("syncDir") > pulls && logic->GetDownTaskManager()->AreQueuesEmpty(); }));
  ReleaseUploads();

  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServerTree(), std::vector<std::string>{"Q/"});
}

// The user renames the folder N to M while another device renames P, which
// holds a file, to M too, and the user's rename waits to go up. P's rename
// waits for the name here; the service gives the user's folder another name,
// and P's rename then comes down as well.
TEST_F(ConvergenceE2ETest, AFolderRenamedElsewhereOntoANameAFolderRenamedHereTookComesDownAfterIt) {
  const juce::int64 p = FolderInStep("P", "f.txt", "in P");
  MakeServiceFolder("N");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "N") && Settled(); }));
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  fs::rename(m_rootPath / "N", m_rootPath / "M");
  ASSERT_TRUE(WaitUntil([&] {
    const auto queue = controllertest::UpQueue(*logic);
    return std::find(queue.begin(), queue.end(), std::to_string(UP_OP_FOLDER_RENAME) + " " + (m_rootPath / "M").string()) !=
           queue.end();
  })) << ::testing::PrintToString(controllertest::UpQueue(*logic));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=M");
  // Tried once and waiting for the name.
  ASSERT_TRUE(WaitUntil([&] {
    const auto waiting = logic->GetDownTaskManager()->DescribeQueue(DOWN_QUEUE_WAIT_AND_RETRY);
    return std::find(waiting.begin(), waiting.end(), std::make_pair(int{DOWN_OP_FOLDER_RENAME}, p)) != waiting.end();
  }));
  ReleaseUploads();
  const std::vector<std::string> expected = {"M (1)/", "M/", "M/f.txt=in P", "held/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Another device renames the folder Q to docs while the user makes a folder
// docs and renames Q to X, and the new folder goes up before the rename is
// read: the service answers with Q's folder, the one that now holds the name.
// Q's file stays one file on every side, wherever it ends.
TEST_F(ConvergenceE2ETest, AFolderMadeWhereAnotherDeviceRenamedOneRenamedHereMakesNoCopy) {
  const juce::int64 q = FolderInStep("Q", "b.txt", "in Q");
  ASSERT_FALSE(HasFailure());
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(q) + "&name=docs");
  // The folder's creation is slow to answer: the rename below happens meanwhile.
  Fault("op=createDir&delayMs=2000&times=1");
  fs::create_directory(m_rootPath / "docs");
  ASSERT_TRUE(WaitUntil([&] {
    const auto queue = controllertest::UpQueue(*logic);
    return std::find(queue.begin(), queue.end(), std::to_string(UP_OP_FOLDER_ADD) + " " + (m_rootPath / "docs").string()) !=
           queue.end();
  }));
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "Q", m_rootPath / "X");
  // The answer is in: the new folder took the row, or waits for the rename.
  const juce::String docs((m_rootPath / "docs").string());
  ASSERT_TRUE(WaitUntil([&] {
    SyncFolderData row;
    const auto waiting = logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_WAIT_AND_DEPEND);
    return (SyncFileDataManager::SelectSyncFolderData(docs, row) && row.m_FolderID == q) ||
           std::find(waiting.begin(), waiting.end(), std::make_pair(int{UP_OP_FOLDER_ADD}, docs)) != waiting.end();
  }));
  filter->SetHold(false);
  filter->Wake();
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return LocalContent("nudge.txt") == "wakes the link" && Settled() && local == ServerTree() &&
           Contents(local) == std::vector<std::string>{"in Q", "wakes the link"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user moves a file out of the folder R while another device moves R
// into S, and the user's move waits to go up. R's move here leaves the file
// to that move, which goes up as a move of the file: one file, where the
// user put it, and no second one in S/R.
TEST_F(ConvergenceE2ETest, AFileMovedOutOfAFolderAnotherDeviceMovedStaysOneFile) {
  const juce::int64 r = FolderInStep("R", "f.txt", "in R");
  const juce::int64 s = MakeServiceFolder("S");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "S") && Settled(); }));
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  fs::rename(m_rootPath / "R" / "f.txt", m_rootPath / "f.txt");
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_MOVE); }))
      << ::testing::PrintToString(controllertest::UpQueue(*logic));
  Admin("move?account=" + Account() + "&id=" + std::to_string(r) + "&parentId=" + std::to_string(s));
  ASSERT_TRUE(WaitUntil([&] {
    return fs::is_directory(m_rootPath / "S" / "R") && logic->GetDownTaskManager()->AreQueuesEmpty();
  }));
  ReleaseUploads();
  const std::vector<std::string> expected = {"S/", "S/R/", "f.txt=in R", "held/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A file's name changed only in case, its folder moved into another folder
// and the folder it left renamed, all before any of it went up: the file
// stands once, in the moved folder, and the folder leaves its old place on
// the service (kept there, it held the file's old self beside the file that
// went up in the moved folder, and the pull brought both here).
TEST_F(ConvergenceE2ETest, AFileRenamedThenMovedWithItsFolderBeforeEitherWentUpStaysOneFile) {
  const juce::int64 box = MakeServiceFolder("box");
  const juce::int64 p =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(box) + "&name=P")["dir"]["id"].asInt64();
  PutIn(p, "Report.TXT", "r");
  MakeServiceFolder("x");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("box/P/Report.TXT") == "r" && fs::is_directory(m_rootPath / "x") && Settled(); }));
  ASSERT_TRUE(WaitUntil([&] { return logic->GetProgramChangeIgnoreList()->GetCount() == 0; }));
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  auto queued = [&](int op, const fs::path& path) {
    const auto queue = controllertest::UpQueue(*logic);
    return std::find(queue.begin(), queue.end(), std::to_string(op) + " " + path.string()) != queue.end();
  };
  fs::rename(m_rootPath / "box" / "P" / "Report.TXT", m_rootPath / "box" / "P" / "report.TXT");
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_RENAME); }));
  fs::rename(m_rootPath / "box" / "P", m_rootPath / "x" / "P");
  ASSERT_TRUE(WaitUntil([&] { return queued(UP_OP_FOLDER_ADD, m_rootPath / "x" / "P"); }))
      << ::testing::PrintToString(controllertest::UpQueue(*logic));
  fs::rename(m_rootPath / "box", m_rootPath / "Box");
  ASSERT_TRUE(WaitUntil([&] { return queued(UP_OP_FOLDER_RENAME, m_rootPath / "Box"); }))
      << ::testing::PrintToString(controllertest::UpQueue(*logic));
  ReleaseUploads();
  const std::vector<std::string> expected = {"Box/", "held/", "x/", "x/P/", "x/P/report.TXT=r"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user swaps an empty file for a folder of its name: the pull that then
// lists the file's deletion leaves the folder alone (whose unreadable content
// looks empty too) and the engine comes to rest.
TEST_F(ConvergenceE2ETest, AnEmptyFileSwappedForAFolderOfItsNameEndsInStep) {
  StartInStep("b.txt", "");
  fs::remove(m_rootPath / "b.txt");
  fs::create_directory(m_rootPath / "b.txt");
  std::ofstream(m_rootPath / "b.txt" / "inner.txt", std::ios::binary) << "inside";
  const std::vector<std::string> expected = {"b.txt/", "b.txt/inner.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user removes a folder with what it holds and makes a folder of its
// name at once: the watcher reports the removal and the new folder in one
// look, and the service loses the old folder's files as well.
TEST_F(ConvergenceE2ETest, AFolderRemovedAndMadeAgainAtOnceLosesItsOldFilesOnTheService) {
  FolderInStep("P", "a.txt", "inside");
  ASSERT_FALSE(HasFailure());
  // The watcher has reported the download itself.
  ASSERT_TRUE(WaitUntil([&] { return logic->GetProgramChangeIgnoreList()->GetCount() == 0; }));
  fs::remove_all(m_rootPath / "P");
  fs::create_directory(m_rootPath / "P");
  const std::vector<std::string> expected = {"P/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A file swapped for a folder of its name, and the folder holding it renamed
// a moment later: the old file leaves the service, the new folder arrives
// (not as "f.txt (1)" beside the old file).
TEST_F(ConvergenceE2ETest, AFileSwappedForAFolderJustBeforeItsFoldersRenameLeavesTheService) {
  FolderInStep("P", "f.txt", "file");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitUntil([&] { return logic->GetProgramChangeIgnoreList()->GetCount() == 0; }));
  fs::remove(m_rootPath / "P" / "f.txt");
  fs::create_directory(m_rootPath / "P" / "f.txt");
  { std::ofstream(m_rootPath / "P" / "f.txt" / "in.txt", std::ios::binary) << "inside"; }
  fs::rename(m_rootPath / "P", m_rootPath / "R");
  const std::vector<std::string> expected = {"R/", "R/f.txt/", "R/f.txt/in.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The reverse: a folder swapped for a file of its name.
TEST_F(ConvergenceE2ETest, AFolderSwappedForAFileJustBeforeItsFoldersRenameLeavesTheService) {
  const juce::int64 p = MakeServiceFolder("P");
  const juce::int64 d = Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p) + "&name=d")["dir"]["id"].asInt64();
  PutIn(d, "in.txt", "inside");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/d/in.txt") == "inside" && Settled(); }));
  ASSERT_TRUE(WaitUntil([&] { return logic->GetProgramChangeIgnoreList()->GetCount() == 0; }));
  fs::remove_all(m_rootPath / "P" / "d");
  { std::ofstream(m_rootPath / "P" / "d", std::ios::binary) << "file"; }
  fs::rename(m_rootPath / "P", m_rootPath / "R");
  const std::vector<std::string> expected = {"R/", "R/d=file"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user renames a folder that another device has just deleted: the
// service has no folder to rename, so the folder goes up anew with what it
// holds, and the engine comes to rest.
TEST_F(ConvergenceE2ETest, AFolderRenamedHereAfterAnotherDeviceDeletedItGoesUpAnew) {
  const juce::int64 p = FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  HoldPulls();
  Admin("delete?account=" + Account() + "&id=" + std::to_string(p));
  fs::rename(m_rootPath / "P", m_rootPath / "Q");
  const std::vector<std::string> expected = {"Q/", "Q/in.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return ServerTree() == expected; })) << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Another device moves a synced file out of the folder P into R and then
// deletes P, while this computer, not having pulled yet, edits one file of P
// and adds another. P comes back on the service with the two changed files
// alone: what was left unchanged here went with P (the moved file lives on in
// R only), as when the deletion is pulled first.
TEST_F(ConvergenceE2ETest, AChangeInAFolderDeletedElsewhereBringsBackOnlyWhatChangedHere) {
  const juce::int64 p = FolderInStep("P", "f.txt", "moved away");
  ASSERT_FALSE(HasFailure());
  const juce::int64 r = MakeServiceFolder("R");
  for (const char* name : {"a.txt", "b.txt"})
    PutIn(p, name, std::string("left ") + name);
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "R") && LocalContent("P/b.txt") == "left b.txt" && Settled(); }));
  SyncFileData moved;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "P" / "f.txt").string()), moved));
  HoldPulls();
  Admin("move?account=" + Account() + "&id=" + std::to_string(moved.m_FileID) + "&parentId=" + std::to_string(r));
  Admin("delete?account=" + Account() + "&id=" + std::to_string(p));
  std::ofstream(m_rootPath / "P" / "b.txt", std::ios::binary | std::ios::trunc) << "edited here";
  std::ofstream(m_rootPath / "P" / "new.txt", std::ios::binary) << "made here";
  const std::vector<std::string> expected = {"P/", "P/b.txt=edited here", "P/new.txt=made here", "R/", "R/f.txt=moved away"};
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == expected; })) << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  std::vector<std::string> withNudge = expected;
  withNudge.push_back("nudge.txt=wakes the link");
  std::sort(withNudge.begin(), withNudge.end());
  EXPECT_TRUE(WaitUntil([&] {
    return LocalContent("nudge.txt") == "wakes the link" && Settled() && ServerTree() == withNudge &&
           LocalTree(m_rootPath) == withNudge;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Another device deletes the folder P (holding u.txt and S/v.txt) while
// this computer, before pulling that, changes something inside it, at any
// depth. The change comes back on the service with the folders that hold
// it; the files left as they were synced go with P, here as well, as when
// the deletion is pulled first.
TEST_F(ConvergenceE2ETest, AChangeInAFolderDeletedElsewhereBringsBackNoUnchangedFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::vector<std::string> expected;  // besides the nudge
  };
  const Case cases[] = {
      {"a file in the sub-folder edited",
       [](const fs::path& p) { std::ofstream(p / "S" / "v.txt", std::ios::binary | std::ios::trunc) << "edited v"; },
       {"P/", "P/S/", "P/S/v.txt=edited v"}},
      {"a new file in the sub-folder", [](const fs::path& p) { std::ofstream(p / "S" / "n.txt", std::ios::binary) << "new"; },
       {"P/", "P/S/", "P/S/n.txt=new"}},
      {"a new folder", [](const fs::path& p) { fs::create_directory(p / "N"); }, {"P/", "P/N/"}},
      {"a file moved in", [](const fs::path& p) { fs::rename(p.parent_path() / "m.txt", p / "S" / "m.txt"); },
       {"P/", "P/S/", "P/S/m.txt=moved in"}},
  };
  RunWorkflow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const juce::int64 p = MakeServiceFolder("P");
    const juce::int64 s = Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p) + "&name=S")["dir"]["id"].asInt64();
    PutIn(p, "u.txt", "as synced u");
    PutIn(s, "v.txt", "as synced v");
    Put("m.txt", "moved in");
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("P/S/v.txt") == "as synced v" && LocalContent("P/u.txt") == "as synced u" &&
             LocalContent("m.txt") == "moved in" && Settled();
    }));
    HoldPulls();
    Admin("delete?account=" + Account() + "&id=" + std::to_string(p));
    c.change(m_rootPath / "P");
    const std::string last = c.expected.back();
    ASSERT_TRUE(WaitUntil([&] {
      const auto tree = ServerTree();
      return std::find(tree.begin(), tree.end(), last) != tree.end() && logic->GetUpTaskManager()->AreQueuesEmpty();
    })) << ::testing::PrintToString(ServerTree());
    ReleasePulls();
    Put("nudge.txt", std::string("wakes the link: ") + c.what);
    std::vector<std::string> expected = c.expected;
    if (LocalContent("m.txt") == "moved in") expected.push_back("m.txt=moved in");
    expected.push_back(std::string("nudge.txt=wakes the link: ") + c.what);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitUntil([&] {
      return LocalContent("nudge.txt") == std::string("wakes the link: ") + c.what && Settled() &&
             ServerTree() == expected && LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    ASSERT_NO_FATAL_FAILURE(EmptyTheRoot());
  }
}

// Another device moves the folder P into R as a device sends a folder move (a
// new folder there, the files moved into it, the old folder deleted) while
// this computer, before pulling that, makes a folder inside P. P's file is
// still on the service, at its new place: it comes down there and is not sent
// again from the old one. At the old place only the new folders remain.
TEST_F(ConvergenceE2ETest, AFolderMadeInAFolderAnotherDeviceMovedSendsNoSecondCopyOfItsFiles) {
  const juce::int64 p = FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  const juce::int64 r = MakeServiceFolder("R");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "R") && Settled(); }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "P" / "in.txt").string()), row));
  HoldPulls();
  const juce::int64 moved =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(r) + "&name=P")["dir"]["id"].asInt64();
  Admin("move?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&parentId=" + std::to_string(moved));
  Admin("delete?account=" + Account() + "&id=" + std::to_string(p));
  fs::create_directories(m_rootPath / "P" / "sub" / "new");
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "P/sub/new/") != tree.end();
  })) << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  const std::vector<std::string> expected = {"P/", "P/sub/", "P/sub/new/", "R/", "R/P/", "R/P/in.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The service completes a new file's upload but its answer is lost; another
// device renames the file there (by case, or to another name), and the user
// renames it here before either side heard of the other. The upload is
// adopted under the name it began with, and the rename takes the service's
// file along: one item with one name on every side, its content in one file.
TEST_F(ConvergenceE2ETest, AFileRenamedHereAfterItsUploadsAnswerWasLostStaysOneFile) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  for (const char* elsewhere : {"B.txt", "other.txt"}) {
    SCOPED_TRACE(elsewhere);
    HoldPulls();
    const juce::int64 id = UploadWithLostAnswer("b.txt", "made here", "op=completeFile&http=502&afterOp=1");
    ASSERT_NE(id, 0);
    Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=" + elsewhere);
    fs::rename(m_rootPath / "b.txt", m_rootPath / "c.txt");
    // The rename goes up before anything comes down.
    ASSERT_TRUE(WaitUntil([&] {
      const auto names = ServerNames();
      return std::find(names.begin(), names.end(), "c.txt") != names.end() &&
             logic->GetUpTaskManager()->AreQueuesEmpty();
    })) << ::testing::PrintToString(ServerTree());
    ReleasePulls();
    Put("nudge.txt", "wakes the link");
    EXPECT_TRUE(WaitUntil([&] {
      const auto local = LocalTree(m_rootPath);
      return LocalContent("nudge.txt") == "wakes the link" && Settled() && local == ServerTree() &&
             Contents(local) == std::vector<std::string>{"made here", "wakes the link"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    ASSERT_NO_FATAL_FAILURE(EmptyTheRoot());
  }
}

// As above, but the pull brings the service's file here under the other
// device's name before the upload is tried again, and the user renames the
// file after that: the rename is the service's file's, and the copy the pull
// made goes.
TEST_F(ConvergenceE2ETest, AFileRenamedHereAfterItsLostUploadCameDownUnderAnotherNameStaysOneFile) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  // Every answer of a completion is lost until the faults are cleared.
  const juce::int64 id = UploadWithLostAnswer("b.txt", "made here", "op=completeFile&http=502&afterOp=1&times=0");
  ASSERT_NE(id, 0);
  Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=other.txt");
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("other.txt") == "made here"; }));
  fs::rename(m_rootPath / "b.txt", m_rootPath / "c.txt");
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_RENAME); }));
  Admin("faults/clear");
  const std::vector<std::string> expected = {"c.txt=made here"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// As above, but the file is saved again (the same bytes) before its lost
// upload is tried again, so a second upload of it waits behind the first, and
// the user then renames it by case while another device renames it there.
// The rename stays behind the first upload and takes the service's file
// along: the second upload does not carry the new name up as a new file,
// which would leave the service a copy and the old name a row with no file.
TEST_F(ConvergenceE2ETest, AFileSavedAgainAndRenamedAfterItsUploadsAnswerWasLostStaysOneFile) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  HoldPulls();
  // Every answer of a completion is lost until the faults are cleared.
  const juce::int64 id = UploadWithLostAnswer("b.txt", "made here", "op=completeFile&http=502&afterOp=1&times=0");
  ASSERT_NE(id, 0);
  const fs::path from = m_rootPath / "b.txt", to = m_rootPath / "B.txt";
  auto queued = [&] {
    std::vector<fs::path> paths;
    for (const auto& task : logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_FILE_AND_DEPEND))
      paths.push_back(task.second.toStdString());
    return paths;
  };
  Write("b.txt", "made here");
  ASSERT_TRUE(WaitUntil([&] { return queued() == std::vector<fs::path>{from, from}; }))
      << ::testing::PrintToString(queued());
  Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=other.txt");
  fs::rename(from, to);
  ASSERT_TRUE(WaitUntil([&] {
    const auto paths = queued();
    return std::find(paths.begin(), paths.end(), to) != paths.end();
  })) << ::testing::PrintToString(queued());
  Admin("faults/clear");
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return LocalContent("nudge.txt") == "wakes the link" && Settled() && local == ServerTree() &&
           Contents(local) == std::vector<std::string>{"made here", "wakes the link"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Another device moves the folder P into R as a device sends a folder move,
// while this computer, before pulling that, renames P to Q and then a file in
// it. The rename finds no P on the service: Q goes up anew, but its files,
// still on the service in R/P, are not sent a second time; the file's rename
// reaches it there, and the pull moves both to their new place.
TEST_F(ConvergenceE2ETest, AFolderRenamedHereAfterAnotherDeviceMovedItSendsNoSecondCopyOfItsFiles) {
  const juce::int64 p = FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  PutIn(p, "two.txt", "second");
  const juce::int64 r = MakeServiceFolder("R");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "R") && LocalContent("P/two.txt") == "second" && Settled(); }));
  HoldPulls();
  const juce::int64 moved =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(r) + "&name=P")["dir"]["id"].asInt64();
  for (const char* name : {"in.txt", "two.txt"}) {
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "P" / name).string()), row));
    Admin("move?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&parentId=" + std::to_string(moved));
  }
  Admin("delete?account=" + Account() + "&id=" + std::to_string(p));
  fs::rename(m_rootPath / "P", m_rootPath / "Q");
  fs::rename(m_rootPath / "Q" / "two.txt", m_rootPath / "Q" / "renamed.txt");
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "Q/") != tree.end() &&
           std::find(tree.begin(), tree.end(), "R/P/renamed.txt=second") != tree.end();
  })) << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  const std::vector<std::string> expected = {"Q/", "R/", "R/P/", "R/P/in.txt=inside", "R/P/renamed.txt=second"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user renames P/inner to P/Inner; the service fails the rename once, so
// it waits, still queued, when the user moves P into R. The file in the
// renamed folder moves with the tree (the rename goes up first) and keeps its
// id on the service: sent up as a new file, it would lose what another device
// does to it meanwhile, and stand twice wherever the service keeps the old P.
TEST_F(ConvergenceE2ETest, AFolderMovedWhileTheRenameOfAFolderInItWaitsMovesItsFiles) {
  const juce::int64 p = MakeServiceFolder("P");
  const juce::int64 inner =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p) + "&name=inner")["dir"]["id"].asInt64();
  const juce::int64 file =
      PutIn(inner, "f.txt", "inside");
  MakeServiceFolder("R");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/inner/f.txt") == "inside" && fs::is_directory(m_rootPath / "R") && Settled(); }));
  Fault("op=renameDir&code=500&times=1");
  fs::rename(m_rootPath / "P" / "inner", m_rootPath / "P" / "Inner");
  ASSERT_TRUE(WaitUntil([&] { return Admin("faults")["faults"].empty(); }));
  fs::rename(m_rootPath / "P", m_rootPath / "R" / "P");
  const std::vector<std::string> expected = {"R/", "R/P/", "R/P/Inner/", "R/P/Inner/f.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "R" / "P" / "Inner" / "f.txt").string()), row));
  EXPECT_EQ(row.m_FileID, file);
}

// Another device adds a file to the folder P while this computer, before
// pulling that, moves P into R. The move goes up as a new folder with the
// files moved into it and the old folder's deletion, which the service
// answers by keeping P with the newer file: the file follows the folder to
// its new place, and P is gone from every side.
TEST_F(ConvergenceE2ETest, AFileAddedElsewhereToAFolderMovedHereFollowsTheFolder) {
  const juce::int64 p = FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  MakeServiceFolder("R");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "R") && Settled(); }));
  HoldPulls();
  PutIn(p, "b.txt", "added there");
  fs::rename(m_rootPath / "P", m_rootPath / "R" / "P");
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "R/P/in.txt=inside") != tree.end();
  })) << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  const std::vector<std::string> expected = {"R/", "R/P/", "R/P/b.txt=added there", "R/P/in.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Another device deletes the folder box, in which this computer has just
// made a file, and renames the folder d to box. The file's folder goes up
// again, and the service answers with d's folder, the one that now holds the
// name: d's contents join box here too, and no empty d stays behind. The new
// file whose name a file of d has moves aside, as the service would keep it.
TEST_F(ConvergenceE2ETest, AFolderMadeAgainWhereAnotherDeviceRenamedAFolderTakesInThatFolder) {
  struct Case {
    const char* nameInD;
    const char* made;  // the new file's name at the end
  };
  const Case cases[] = {{"in.txt", "new.txt"}, {"new.txt", "new (1).txt"}};
  RunWorkflow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameInD);
    const juce::int64 box = MakeServiceFolder("box");
    const juce::int64 d = MakeServiceFolder("d");
    PutIn(d, c.nameInD, "inside d");
    ASSERT_TRUE(WaitUntil([&] {
      return fs::is_directory(m_rootPath / "box") && LocalContent(std::string("d/") + c.nameInD) == "inside d" && Settled();
    }));
    HoldPulls();
    Admin("delete?account=" + Account() + "&id=" + std::to_string(box));
    Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=box");
    std::ofstream(m_rootPath / "box" / "new.txt", std::ios::binary) << "made here";
    ASSERT_TRUE(WaitUntil([&] { return Contents(ServerTree()) == std::vector<std::string>{"inside d", "made here"}; }))
        << ::testing::PrintToString(ServerTree());
    ReleasePulls();
    Put("nudge.txt", "wakes the link");
    EXPECT_TRUE(WaitUntil([&] {
      const auto local = LocalTree(m_rootPath);
      return LocalContent("nudge.txt") == "wakes the link" && Settled() && local == ServerTree() &&
             Contents(local) == std::vector<std::string>{"inside d", "made here", "wakes the link"};
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(LocalContent(std::string("box/") + c.nameInD), "inside d");
    EXPECT_EQ(LocalContent(std::string("box/") + c.made), "made here");
    ASSERT_NO_FATAL_FAILURE(EmptyTheRoot());
  }
}

// The same, while the user's removal of a file of d waits behind the new
// folder: the removal follows d's contents into box and goes up there. Left
// at d, it found no file of the sync at its new path and was dropped, so the
// service kept the file that this computer no longer had.
TEST_F(ConvergenceE2ETest, ARemovalQueuedInAFolderTakenInByANewFolderGoesUp) {
  const juce::int64 d = MakeServiceFolder("d");
  for (const char* name : {"in.txt", "gone.txt"})
    PutIn(d, name, name);
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("d/gone.txt") == "gone.txt" && LocalContent("d/in.txt") == "in.txt" && Settled(); }));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=box");
  // Both reports reach the queues at once: the folder's change runs first,
  // the file changes wait behind it.
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::create_directory(m_rootPath / "box");
  fs::remove(m_rootPath / "d" / "gone.txt");
  ASSERT_TRUE(WaitUntil([&] {
    return HoldsReport(*filter, WATCHER_EVENT_ADDED, m_rootPath / "box") &&
           HoldsReport(*filter, WATCHER_EVENT_REMOVED, m_rootPath / "d" / "gone.txt");
  }));
  filter->SetHold(false);
  filter->Wake();
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return !fs::exists(m_rootPath / "d") && tree == std::vector<std::string>{"box/", "box/in.txt=in.txt"};
  }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  const std::vector<std::string> expected = {"box/", "box/in.txt=in.txt", "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The same, with the user's rename of a folder of d waiting behind the new
// folder: the rename follows d's contents into box and renames the service's
// folder. The folder's rows stayed at d, so the rename found none at box and
// went up as a new folder beside the service's one, which came back down.
TEST_F(ConvergenceE2ETest, AFolderRenameQueuedInAFolderTakenInByANewFolderRenamesTheServicesFolder) {
  const juce::int64 d = MakeServiceFolder("d");
  const juce::int64 p = MakeServiceFolderIn(d, "P");
  PutIn(p, "f.txt", "f.txt");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("d/P/f.txt") == "f.txt" && Settled(); }));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=box");
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::create_directory(m_rootPath / "box");
  fs::rename(m_rootPath / "d" / "P", m_rootPath / "d" / "R");
  ASSERT_TRUE(WaitUntil([&] {
    return HoldsReportsInOrder(*filter, {{WATCHER_EVENT_ADDED, m_rootPath / "box"},
                                         {WATCHER_EVENT_RENAMED, m_rootPath / "d" / "R"}});
  }));
  filter->SetHold(false);
  filter->Wake();
  const std::vector<std::string> moved = {"box/", "box/R/", "box/R/f.txt=f.txt"};
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(m_rootPath / "d") && ServerTree() == moved; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  std::vector<std::string> expected = moved;
  expected.push_back("nudge.txt=wakes the link");
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The other device may have renamed the file too (or this computer's own
// first try went through unanswered, and the other device renamed the file
// then): the service's file is the same item under another name, with this
// content. No copy either; the file takes the service's name.
TEST_F(ConvergenceE2ETest, AFileThatAlreadyHoldsTheServicesContentMakesNoCopy) {
  Put("a.txt", "as synced");
  Put("c.txt", "as synced too");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("a.txt") == "as synced" && LocalContent("c.txt") == "as synced too" && Settled(); }));
  // The state a download leaves when the program ends after it replaced the
  // file and before its row was written: the service's new content here, the
  // row still at the old one.
  StopEngine();
  Put("a.txt", "the other device's edit");
  const juce::int64 renamed = Put("c.txt", "the other device's edit of c");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(renamed) + "&name=d.txt");
  Write("a.txt", "the other device's edit");
  Write("c.txt", "the other device's edit of c");
  // The pull that would bring the rows is held back, so the scan's uploads decide.
  HoldPulls();
  RunWorkflow();
  for (const char* name : {"a.txt", "d.txt"})
    EXPECT_TRUE(WaitUntil([&] {
      SyncFileData row;
      return SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / name).string()), row) &&
             row.m_Md5 == SyncHelper::GetFileMD5(juce::String((m_rootPath / name).string()));
    })) << name;
  ReleasePulls();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalNames() == std::vector<std::string>{"a.txt", "d.txt"}; }))
      << ::testing::PrintToString(LocalNames());
  EXPECT_EQ(ServerFiles(), (std::vector<std::string>{"a.txt=the other device's edit", "d.txt=the other device's edit of c"}));
}

// The program ends after the service completed the upload of an edit and
// before the row took it in, and the user renames the file before the next
// start (by case only, or to another name): the scan sends the old name's
// removal and a new file. The service refuses the removal, its version being
// newer than the row's, but that version is this computer's own edit, which
// the new file holds: the old name goes, and no copy comes back under it.
TEST_F(ConvergenceE2ETest, AnUnrecordedUploadRenamedBeforeTheNextStartLeavesNoCopyUnderTheOldName) {
  const std::pair<std::string, std::string> renames[] = {{"f.txt", "F.txt"}, {"h.txt", "g.txt"}, {"k.txt", "D/k.txt"}};
  for (const auto& [from, to] : renames) Put(from, "as synced " + from);
  MakeServiceFolder("D");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("k.txt") == "as synced k.txt" && fs::is_directory(m_rootPath / "D") && Settled(); }));
  StopEngine();
  std::vector<std::string> expected = {"D/"};
  for (const auto& [from, to] : renames) {
    const std::string edit = "this computer's edit of " + from;
    Put(from, edit);  // the upload the program completed before it ended
    fs::remove(m_rootPath / from);
    std::ofstream(m_rootPath / to, std::ios::binary) << edit;
    expected.push_back(to + "=" + edit);
  }
  std::sort(expected.begin(), expected.end());
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, ChangesUnderAFolderRenamedAMomentLaterAllGoUp) {
  const std::string root = std::to_string(m_rootID);
  auto put = [&](juce::int64 folder, const std::string& name, const std::string& bytes) {
    PutIn(folder, name, bytes);
  };
  put(MakeServiceFolder("P1"), "a.txt", "as synced");
  const juce::int64 p2 = MakeServiceFolder("P2");
  put(Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p2) + "&name=D")["dir"]["id"].asInt64(),
      "d.txt", "in D");
  put(p2, "keep.txt", "kept");
  put(MakeServiceFolder("P3"), "x.txt", "x");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P3/x.txt") == "x" && LocalContent("P2/D/d.txt") == "in D" && Settled(); }));

  // Each at once, before the watcher's events of the first step are delivered.
  std::ofstream(m_rootPath / "P1" / "new.txt", std::ios::binary) << "new";
  std::ofstream(m_rootPath / "P1" / "a.txt", std::ios::binary | std::ios::trunc) << "overwritten";
  fs::rename(m_rootPath / "P1", m_rootPath / "R1");
  fs::rename(m_rootPath / "P2", m_rootPath / "R2");
  fs::remove_all(m_rootPath / "R2" / "D");
  fs::rename(m_rootPath / "P3", m_rootPath / "R3");
  fs::rename(m_rootPath / "R3" / "x.txt", m_rootPath / "R3" / "y.txt");

  const std::vector<std::string> expected = {"R1/", "R1/a.txt=overwritten", "R1/new.txt=new", "R2/",
                                             "R2/keep.txt=kept", "R3/", "R3/y.txt=x"};
  EXPECT_TRUE(WaitUntil([&] { return ServerTree() == expected && Settled(); })) << ::testing::PrintToString(ServerTree());
}

// Sub-folders made in a folder just before the user renames it are reported
// ahead of the rename: they still go up inside the renamed folder, and the
// service gets no second folder of the new name.
TEST_F(ConvergenceE2ETest, SubFoldersMadeJustBeforeTheirFoldersRenameGoUpInsideTheRenamedFolder) {
  FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);  // the three reports wait together, in their order
  fs::create_directory(m_rootPath / "P" / "Q");
  fs::create_directory(m_rootPath / "P" / "S");
  fs::rename(m_rootPath / "P", m_rootPath / "d");
  ASSERT_TRUE(WaitUntil([&] { return filter->GetMessageCount() >= 3; }));
  filter->SetHold(false);
  filter->Wake();
  const std::vector<std::string> expected = {"d/", "d/Q/", "d/S/", "d/in.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A synced file renamed away and back at once, then changed in place (its
// reports read together, or the first rename going up while the others come
// in): the service keeps one file at its name, with the change. A new file
// made at the freed name instead goes up beside the renamed one.
TEST_F(ConvergenceE2ETest, AFileRenamedAwayAndBackThenChangedStaysOneFile) {
  ASSERT_NO_FATAL_FAILURE(StartInStep("n.txt", "as synced"));
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  struct Case {
    bool firstRenameInFlight, renamedBack;
    std::string content;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, true, "changed here", {"n.txt=changed here"}},
      {true, true, "changed again", {"n.txt=changed again"}},
      {true, false, "a new file", {"d.bin=changed again", "n.txt=a new file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    if (c.firstRenameInFlight)
      Fault("op=renameFile&delayMs=1500");
    else
      filter->SetHold(true);
    fs::rename(m_rootPath / "n.txt", m_rootPath / "d.bin");
    if (c.firstRenameInFlight) {
      ASSERT_TRUE(WaitUntil([&] { return Admin("faults")["faults"].empty(); }));
    }
    if (c.renamedBack) fs::rename(m_rootPath / "d.bin", m_rootPath / "n.txt");
    std::ofstream(m_rootPath / "n.txt", std::ios::binary | std::ios::trunc) << c.content;
    if (!c.firstRenameInFlight) {
      ASSERT_TRUE(WaitUntil([&] { return filter->GetMessageCount() >= 3; }));
      filter->SetHold(false);
      filter->Wake();
    }
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == c.expected && LocalTree(m_rootPath) == c.expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
}

// A folder renamed here, and the folder in it deleted with its file, before a full pull:
// the pull lists both as missing here and queues them to be made again, behind
// a download the service holds. The rename and the deletion go up first; the
// deleted folder is not made again (no later pull comes to take it away).
TEST_F(ConvergenceE2ETest, AFolderDeletedHereAfterAFullPullListedItStaysDeleted) {
  RunWorkflow();
  fs::create_directories(m_rootPath / "P" / "docs");
  std::ofstream(m_rootPath / "P" / "docs" / "f.txt", std::ios::binary) << "in docs";
  ASSERT_TRUE(WaitUntil([&] {
    return ServerTree() == std::vector<std::string>{"P/", "P/docs/", "P/docs/f.txt=in docs"} && Settled() && CaughtUp();
  }));

  Fault("op=downloadFile&delayMs=5000");
  Put("held.txt", "its download holds the queue");
  ASSERT_TRUE(WaitUntil([&] { return Admin("faults")["faults"].empty(); }));
  HoldPulls();
  fs::rename(m_rootPath / "P", m_rootPath / "Q");
  fs::remove_all(m_rootPath / "Q" / "docs");
  logic->StartImmediatePull();
  const std::vector<std::string> expected = {"Q/", "held.txt=its download holds the queue"};
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == expected; })) << ::testing::PrintToString(ServerTree());
  ASSERT_TRUE(WaitUntil([&] {
    return LocalContent("held.txt") == "its download holds the queue" && logic->GetDownTaskManager()->AreQueuesEmpty();
  }));
  EXPECT_EQ(LocalTree(m_rootPath), expected);
  ReleasePulls();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AnEditMadeWhileTheEngineAppliesAServiceFolderRenameGoesUp) {
  const juce::int64 p = FolderInStep("P", "a.txt", "as synced");
  ASSERT_FALSE(HasFailure());

  std::ofstream(m_rootPath / "P" / "a.txt", std::ios::binary | std::ios::trunc) << "edited";
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=R");
  const std::vector<std::string> expected = {"R/", "R/a.txt=edited"};
  EXPECT_TRUE(WaitUntil([&] { return ServerTree() == expected && LocalContent("R/a.txt") == "edited" && Settled(); }))
      << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AnEditUploadedAfterAnotherDeviceMovedTheFileBringsTheMoveHere) {
  ASSERT_NO_FATAL_FAILURE(MoveIntoAFolderElsewhereBeforeThePull());
  Write("f.txt", "edited here");
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"D/", "D/f.txt=edited here"}; }));
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] { return LocalContent("D/f.txt") == "edited here" && Settled(); }));
  EXPECT_EQ(LocalContent("f.txt"), "(none)");
  EXPECT_EQ(ServerTree(), (std::vector<std::string>{"D/", "D/f.txt=edited here", "nudge.txt=wakes the link"}));
}

// Another device moves a file out of a folder, and this computer takes the
// move in; an upload conflict in that folder then pulls the folder from an
// older version, which lists the moved file as gone from it. The file stays
// where the move put it.
TEST_F(ConvergenceE2ETest, AFolderPullAfterAnUploadConflictKeepsAFileMovedOutOfTheFolder) {
  const juce::int64 p = FolderInStep("P", "g.txt", "as synced");
  ASSERT_FALSE(HasFailure());
  const juce::int64 f =
      PutIn(p, "f.txt", "moved out");
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/f.txt") == "moved out" && Settled(); }));
  Admin("move?account=" + Account() + "&id=" + std::to_string(f) + "&parentId=" + std::to_string(m_rootID));
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("f.txt") == "moved out" && Settled(); }));

  // The upload of this computer's edit is held at the service while another
  // device's edit lands: the upload meets a newer content.
  Fault("op=updateFileContent&delayMs=2000");
  std::ofstream(m_rootPath / "P" / "g.txt", std::ios::binary | std::ios::trunc) << "this computer's edit";
  ASSERT_TRUE(WaitUntil([&] { return Admin("faults")["faults"].empty(); }));
  PutIn(p, "g.txt", "the other device's edit");

  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(LocalContent("f.txt"), "moved out");
  const std::vector<std::string> contents = Contents(ServerTree());
  for (const char* content : {"the other device's edit", "this computer's edit"})
    EXPECT_NE(std::find(contents.begin(), contents.end(), content), contents.end()) << content << " lost";
}

TEST_F(ConvergenceE2ETest, ARenameSentAfterAnotherDeviceMovedTheFileBringsTheMoveHere) {
  ASSERT_NO_FATAL_FAILURE(MoveIntoAFolderElsewhereBeforeThePull());
  fs::rename(m_rootPath / "f.txt", m_rootPath / "g.txt");
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"D/", "D/g.txt=as synced"}; }));
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    return LocalContent("nudge.txt") == "wakes the link" && Settled() && LocalTree(m_rootPath) == ServerTree();
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(LocalContent("D/g.txt"), "as synced");
}

// The folder's rename answers with its place on the service, in D: the
// pull's report of that same version still has to bring the folder there.
TEST_F(ConvergenceE2ETest, AFolderRenameSentAfterAnotherDeviceMovedTheFolderBringsTheMoveHere) {
  const juce::int64 p = FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  const juce::int64 d = MakeServiceFolder("D");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "D") && Settled(); }));
  HoldPulls();
  Admin("move?account=" + Account() + "&id=" + std::to_string(p) + "&parentId=" + std::to_string(d));
  fs::rename(m_rootPath / "P", m_rootPath / "Q");
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"D/", "D/Q/", "D/Q/in.txt=inside"}; }))
      << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  const std::vector<std::string> expected = {"D/", "D/Q/", "D/Q/in.txt=inside", "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AFileAddedOfflineIntoAFolderRenamedElsewhereGoesUp) {
  const juce::int64 s = FolderInStep("S", "old.txt", "old");
  ASSERT_FALSE(HasFailure());

  StopEngine();
  std::ofstream(m_rootPath / "S" / "f.txt", std::ios::binary) << "added offline";
  Admin("rename?account=" + Account() + "&id=" + std::to_string(s) + "&name=T");
  RunWorkflow();
  const std::vector<std::string> expected = {"T/", "T/f.txt=added offline", "T/old.txt=old"};
  EXPECT_TRUE(WaitUntil([&] { return ServerTree() == expected && Settled(); })) << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(LocalContent("T/f.txt"), "added offline");
}

// Renamed here while the program did not run, moved elsewhere meanwhile:
// the file ends in one place, neither copied nor lost.
TEST_F(ConvergenceE2ETest, AFileRenamedOfflineWhileAnotherDeviceMovedItEndsInOnePlace) {
  const juce::int64 r = MakeServiceFolder("R");
  FolderInStep("Burst", "f2.txt", "f2");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "R") && Settled(); }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "Burst" / "f2.txt").string()), row));

  StopEngine();
  fs::rename(m_rootPath / "Burst" / "f2.txt", m_rootPath / "Burst" / "\xF0\x9F\x98\x80 smile.md");
  Admin("move?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&parentId=" + std::to_string(r));
  RunWorkflow();
  // Both changes hold: the other device's move and this computer's rename.
  const std::vector<std::string> expected = {"Burst/", "R/", "R/\xF0\x9F\x98\x80 smile.md=f2"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  // Renamed, not made again.
  const Json::Value tree = Admin("tree?account=" + Account());
  bool kept = false;
  for (const Json::Value& item : tree["items"])
    if (item["id"].asInt64() == row.m_FileID) kept = item["status"].asInt() == 0 && item["path"].asString().ends_with(" smile.md");
  EXPECT_TRUE(kept);
}

// Renamed here while the program did not run onto the name another file had
// just left under a new name, before that rename went up, and renamed by
// another device meanwhile: both files keep their ids on the service, so the
// other device's rename meets a rename, not a deletion, and nothing is copied.
TEST_F(ConvergenceE2ETest, AFileRenamedOfflineOntoANameJustLeftByAnotherFileKeepsItsId) {
  FolderInStep("Q", "x", "was x");
  ASSERT_FALSE(HasFailure());
  std::ofstream(m_rootPath / "Q" / "r.docx", std::ios::binary) << "was r";
  const std::vector<std::string> before = {"Q/", "Q/r.docx=was r", "Q/x=was x"};
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == before && Settled(); }));
  SyncFileData x, r;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "Q" / "x").string()), x));
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "Q" / "r.docx").string()), r));

  StopEngine();
  fs::rename(m_rootPath / "Q" / "r.docx", m_rootPath / "Q" / "R.TXT");
  fs::rename(m_rootPath / "Q" / "x", m_rootPath / "Q" / "r.docx");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(x.m_FileID) + "&name=X");
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  const std::vector<std::string> tree = ServerTree();
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const std::string& entry) { return entry.ends_with("=was x"); }), 1)
      << ::testing::PrintToString(tree);
  EXPECT_TRUE(std::find(tree.begin(), tree.end(), "Q/R.TXT=was r") != tree.end()) << ::testing::PrintToString(tree);
  std::map<juce::int64, std::string> alive;  // id -> content
  const Json::Value items = Admin("tree?account=" + Account())["items"];
  for (const Json::Value& item : items)
    if (item["status"].asInt() == 0 && !item["isDir"].asBool())
      alive[item["id"].asInt64()] = AdminRaw("content?account=" + Account() + "&id=" + std::to_string(item["id"].asInt64()));
  EXPECT_EQ(alive[x.m_FileID], "was x");
  EXPECT_EQ(alive[r.m_FileID], "was r");
}

TEST_F(ConvergenceE2ETest, AServiceFolderRenameWhoseLocalFolderWasDeletedEndsInStep) {
  const juce::int64 s = FolderInStep("S", "in.txt", "in S");
  ASSERT_FALSE(HasFailure());

  StopEngine();
  fs::remove_all(m_rootPath / "S");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(s) + "&name=T");
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The folder renamed here while the program did not run keeps its items: the
// file another device renamed inside it meanwhile ends under its new name in
// the renamed folder, with no copy under the old one.
TEST_F(ConvergenceE2ETest, AFolderRenamedOfflineKeepsARenameMadeInsideItElsewhere) {
  const juce::int64 s = FolderInStep("S", "in.txt", "in S");
  ASSERT_FALSE(HasFailure());
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "S" / "in.txt").string()), row));

  StopEngine();
  fs::rename(m_rootPath / "S", m_rootPath / "T");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&name=renamed.txt");
  RunWorkflow();
  const std::vector<std::string> expected = {"T/", "T/renamed.txt=in S"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  // Renamed, not made again.
  const Json::Value tree = Admin("tree?account=" + Account());
  bool kept = false;
  for (const Json::Value& item : tree["items"])
    if (item["id"].asInt64() == s) kept = item["status"].asInt() == 0 && item["path"].asString().ends_with("/T");
  EXPECT_TRUE(kept);
}

// A folder moved into another one here while another device renamed a file
// in it: the file moves with the folder and keeps the other device's name,
// with no copy left in the old place.
TEST_F(ConvergenceE2ETest, AFolderMovedHereKeepsARenameMadeInsideItElsewhere) {
  MakeServiceFolder("E");
  FolderInStep("S", "in.txt", "in S");
  ASSERT_FALSE(HasFailure());
  // The watcher has let go of E's arrival, and watches it: the move is reported as one.
  ASSERT_TRUE(WaitUntil([&] {
    auto held = [&](const fs::path& path) {
      return logic->GetFileSystemWatcher()->HasPendingChange(Common::String_To_CString(juce::String(path.string())));
    };
    return !held(m_rootPath / "E") && !held(m_rootPath / "S" / "in.txt");
  }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "S" / "in.txt").string()), row));

  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&name=renamed.txt");
  fs::rename(m_rootPath / "S", m_rootPath / "E" / "S");
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "S/") == tree.end() && logic->GetUpTaskManager()->AreQueuesEmpty();
  })) << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  const std::vector<std::string> expected = {"E/", "E/S/", "E/S/renamed.txt=in S", "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AServiceRenameAndEditPulledTogetherEndInStep) {
  struct Case {
    const char* what;
    std::string edit;
  };
  const Case cases[] = {{"emptied", ""}, {"rewritten", "the other device's edit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const juce::int64 id = Put("s.txt", "as synced");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return LocalContent("s.txt") == "as synced" && Settled(); }));

    // Another device renames the file, then changes it, before this one pulls.
    HoldPulls();
    Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=n.txt");
    Put("s.txt", "a new file at the old name");
    Put("n.txt", c.edit);
    ReleasePulls();
    Put("nudge.txt", "wakes the link");
    EXPECT_TRUE(WaitUntil([&] {
      return LocalContent("nudge.txt") == "wakes the link" && Settled() && LocalTree(m_rootPath) == ServerTree();
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(LocalContent("n.txt"), c.edit);

    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerFiles().empty() && Settled(); }));
  }
}

// The pull queues another device's edit; before it is fetched the file is
// renamed here and the rename goes up. The edit lands in the file under its
// new name, and nothing is left under the old one.
TEST_F(ConvergenceE2ETest, AnEditPulledBeforeARenameHereLandsUnderTheNewName) {
  StartInStep("f.txt", "as synced");
  Admin("log/clear");
  // The download waits at its token until the rename is through.
  Fault("op=downloadFileControl&code=500&times=0");
  Put("f.txt", "the other device's edit");
  ASSERT_TRUE(WaitUntil([&] { return Requests("downloadFileControl") > 0; })) << Admin("log").toStyledString();
  fs::rename(m_rootPath / "f.txt", m_rootPath / "F.txt");
  ASSERT_TRUE(WaitUntil([&] { return ServerNames() == std::vector<std::string>{"F.txt"}; }));
  Admin("faults/clear");
  EXPECT_TRUE(WaitUntil([&] {
    return LocalContent("F.txt") == "the other device's edit" && Settled() && LocalTree(m_rootPath) == ServerTree();
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(LocalNames(), std::vector<std::string>{"F.txt"});
}

// This computer deletes a folder while another device makes a folder and a
// file in it; the service keeps the folder for what it did not know of here,
// and this computer gets the folder back with both.
TEST_F(ConvergenceE2ETest, AFolderDeletedHereWhileAnotherDeviceAddedToItComesBackWithTheAdditions) {
  const juce::int64 d = MakeServiceFolder("D");
  PutIn(d, "old.txt", "old");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("D/old.txt") == "old" && Settled(); }));

  HoldPulls();
  const juce::int64 added = Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(d) + "&name=N")["dir"]["id"].asInt64();
  PutIn(added, "new.txt", "new");
  fs::remove_all(m_rootPath / "D");
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"D/", "D/N/", "D/N/new.txt=new"}; }))
      << ::testing::PrintToString(ServerTree());
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    return LocalContent("nudge.txt") == "wakes the link" && Settled() && LocalTree(m_rootPath) == ServerTree();
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user swaps the folder d for a file of its name while another device
// renames it to D, unheard here. The service keeps D for that rename, with
// the file it held long before: only a full pull lists that file again. The
// pull fails, as when the engine ends before running what the pull queued;
// the next run makes it, and once it has run owes none.
TEST_F(ConvergenceE2ETest, AFolderTheServiceKeptFromADeleteHereComesBackWholeInTheNextRun) {
  const juce::int64 p = MakeServiceFolder("P");
  const juce::int64 d = Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p) + "&name=d")["dir"]["id"].asInt64();
  PutIn(d, "in.txt", "inside");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/d/in.txt") == "inside" && Settled(); }));
  ASSERT_TRUE(WaitUntil([&] { return logic->GetProgramChangeIgnoreList()->GetCount() == 0; }));

  HoldPulls();
  Fault("op=getDirFiles&code=500&times=0");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=D");
  // Out of the root in one step: a removal file by file would send in.txt's
  // own deletion, which the service takes whatever the folder's rename.
  fs::rename(m_rootPath / "P" / "d", m_dir.path() / "d-gone");
  { std::ofstream(m_rootPath / "P" / "d", std::ios::binary) << "file"; }
  const std::vector<std::string> expected = {"P/", "P/D/", "P/D/in.txt=inside", "P/d=file"};
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == expected && logic->GetUpTaskManager()->AreQueuesEmpty(); }))
      << ::testing::PrintToString(ServerTree());

  StopEngine();
  ReleasePulls();
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  const fs::path db = GetUserDBFilePath(juce::String(Account())).toStdString();
  EXPECT_TRUE(WaitUntil([&] { return dorvtest::ReadValue(db, "SELECT COUNT(*) FROM OwedFullPull") == "0"; }));
}

TEST_F(ConvergenceE2ETest, TheServicesReportOfAFolderMadeHereDoesNotBringItBackOnceRenamed) {
  // The pull that reports this computer's own new folder comes after the user
  // renamed the folder, before the rename reached the engine (here: it was
  // made while the engine was stopped, which the workflow's scan finds after
  // its first pull; the scan sends the old folder's delete and the new one).
  RunWorkflow();
  HoldPulls();
  fs::create_directory(m_rootPath / "Q");
  ASSERT_TRUE(WaitUntil([&] {
    SyncFolderData row;
    return SyncFileDataManager::SelectSyncFolderData(juce::String((m_rootPath / "Q").string()), row);
  }));
  StopEngine();
  fs::rename(m_rootPath / "Q", m_rootPath / "docs");
  ReleasePulls();
  RunWorkflow();
  const std::vector<std::string> expected = {"docs/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AnItemRenamedTwiceAtOnceLeavesNothingAtItsFirstName) {
  // The second rename comes before the engine looks at the first, whose new
  // name is then gone already: the item still leaves its first name.
  const juce::int64 box = MakeServiceFolder("box");
  PutIn(box, "in.txt", "in box");
  Put("a.txt", "a's content");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("box/in.txt") == "in box" && LocalContent("a.txt") == "a's content" && Settled(); }));

  fs::rename(m_rootPath / "a.txt", m_rootPath / "b.txt");
  fs::rename(m_rootPath / "b.txt", m_rootPath / "c.txt");
  fs::rename(m_rootPath / "box", m_rootPath / "crate");
  fs::rename(m_rootPath / "crate", m_rootPath / "chest");
  const std::vector<std::string> expected = {"c.txt=a's content", "chest/", "chest/in.txt=in box"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user moves a file out of a folder, or renames it inside the folder,
// and, before the watcher's report of it is read, the engine applies another
// device's rename of that folder: the rows name the file by the folder's new
// path already, and a rename's report names a target under the old path too.
// The change goes up as the move or rename of the known file, not as a new
// file beside the one the service keeps in the folder.
TEST_F(ConvergenceE2ETest, AFileMovedOrRenamedWhileItsFolderIsRenamedElsewhereStaysOneFile) {
  struct Case {
    const char* what;
    const char* to;  // below the sync folder
    int type;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"moved out", "f.txt", WATCHER_EVENT_MOVED, {"f.txt=mine", "p/", "p/box/"}},
      {"renamed inside", "P/g.txt", WATCHER_EVENT_RENAMED, {"p/", "p/box/", "p/g.txt=mine"}},
      {"moved inside", "P/box/f.txt", WATCHER_EVENT_MOVED, {"p/", "p/box/", "p/box/f.txt=mine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeReadAfterTheFolderIsRenamedElsewhere(
        "f.txt", "mine", [&] { fs::rename(m_rootPath / "P" / "f.txt", m_rootPath / c.to); }, c.type, m_rootPath / c.to,
        c.expected);
    // The next round starts from an empty sync folder.
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return ServerTree().empty() && Settled(); }));
  }
}

// As above, and the pull that brings the folder's rename also lists this
// computer's own edit of the file, at the version its row holds: the file is
// missing from the renamed folder only because the user moved it out. That
// listing does not bring it back there as a copy of the moved file.
TEST_F(ConvergenceE2ETest, AFileMovedOutOfAFolderRenamedElsewhereIsNotBroughtBackByThePullOfItsOwnEdit) {
  const juce::int64 p = FolderInStep("P", "f.txt", "as synced");
  ASSERT_FALSE(HasFailure());
  HoldPulls();
  { std::ofstream(m_rootPath / "P" / "f.txt", std::ios::binary | std::ios::trunc) << "mine"; }
  ASSERT_TRUE(WaitUntil([&] {
    return ServerTree() == std::vector<std::string>{"P/", "P/f.txt=mine"} &&
           !logic->GetUpTaskManager()->HasTasks(UP_QUEUE_FILE_AND_DEPEND) &&
           logic->GetFileWatchMessageFilter()->GetMessageCount() == 0;
  })) << ::testing::PrintToString(ServerTree());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  auto queued = [&](int kind, const fs::path& path) { return HoldsReport(*filter, kind, path); };
  filter->SetHold(true);
  fs::rename(m_rootPath / "P" / "f.txt", m_rootPath / "f.txt");
  ASSERT_TRUE(WaitUntil([&] { return queued(WATCHER_EVENT_MOVED, m_rootPath / "f.txt"); }));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=p");
  ReleasePulls();
  // The pull's tasks have all run: the file's listing met the renamed folder.
  SyncFolderData row;
  ASSERT_TRUE(WaitUntil([&] {
    return SyncFileDataManager::SelectSyncFolderData(juce::String((m_rootPath / "p").string()), row) &&
           queued(WATCHER_EVENT_RENAMED, m_rootPath / "p") && CaughtUp() && !logic->HasDownTasks();
  }));
  filter->SetHold(false);
  filter->Wake();
  const std::vector<std::string> expected = {"f.txt=mine", "p/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A new file of this computer went up, the stored version still behind it,
// and the user moves it into another folder: the pull that lists the upload
// finds it gone from its place while the filter still holds the move's
// report. It does not bring the file back there, and the move goes up as the
// file's own.
TEST_F(ConvergenceE2ETest, ANewFileMovedBeforeThePullOfItsUploadIsNotBroughtBack) {
  StartInStep("keep.txt", "kept");
  fs::create_directory(m_rootPath / "box");
  ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp() && ServiceID("box") != 0; }));
  HoldPulls();
  { std::ofstream(m_rootPath / "box" / "f3.txt", std::ios::binary) << "new"; }
  juce::int64 id = 0;
  ASSERT_TRUE(WaitUntil([&] {
    id = ServiceID("box/f3.txt");
    return id != 0 && !logic->GetUpTaskManager()->HasTasks(UP_QUEUE_FILE_AND_DEPEND) &&
           logic->GetFileWatchMessageFilter()->GetMessageCount() == 0;
  })) << ::testing::PrintToString(ServerTree());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "box" / "f3.txt", m_rootPath / "f3.txt");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "f3.txt"); }));
  ReleasePulls();
  // The pull listed the upload: its download has met the gone file.
  ASSERT_TRUE(WaitUntil([&] {
    for (const SyncFileData& record : logic->GetDownTaskManager()->QueuedFileRecords())
      if (record.m_FileID == id) return true;
    return false;
  }));
  filter->SetHold(false);
  filter->Wake();
  const std::vector<std::string> expected = {"box/", "f3.txt=new", "keep.txt=kept"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("f3.txt"), id);
}

// The user deletes a folder while the engine applies another device's rename
// of the folder above it, and the watcher's report of the deletion is read
// only once that rename came down: the rows name the folder's new path then.
// The deletion still goes up, for the folder where it stood.
TEST_F(ConvergenceE2ETest, AFolderDeletedHereWhileTheFolderAboveIsRenamedElsewhereLeavesTheService) {
  ChangeReadAfterTheFolderIsRenamedElsewhere(
      "keep.txt", "kept", [&] { fs::remove(m_rootPath / "P" / "box"); }, WATCHER_EVENT_REMOVED,
      m_rootPath / "P" / "box", {"p/", "p/keep.txt=kept"});
}

TEST_F(ConvergenceE2ETest, AFileMovedAndRenamedAtOnceStaysOneFile) {
  // The move's new place is empty again before the engine looks at it: no
  // content there is no new content, and the file goes up as one item.
  const juce::int64 box = MakeServiceFolder("box");
  (void)box;
  Put("a.txt", "a's content");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "box") && LocalContent("a.txt") == "a's content" && Settled(); }));

  fs::rename(m_rootPath / "a.txt", m_rootPath / "box" / "a.txt");
  fs::rename(m_rootPath / "box" / "a.txt", m_rootPath / "box" / "b.txt");
  const std::vector<std::string> expected = {"box/", "box/b.txt=a's content"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AFolderDeleteWaitingForThePullLetsTheFileChangesThatPullWaitsForGoFirst) {
  // The delete of a folder renamed here waits for the pull to report the
  // rename; that pull first brings another device's edit of f.txt, which
  // waits for the upload of this computer's edit of it. That upload must not
  // wait behind the delete.
  StartInStep("f.txt", "as synced");
  MakeServiceFolder("box");
  Put("nudge.txt", "wakes the link");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "box") && Settled(); }));
  HoldPulls();
  Put("f.txt", "the other device's edit");
  fs::rename(m_rootPath / "box", m_rootPath / "crate");
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "crate/") != tree.end();
  }));
  Write("f.txt", "this computer's edit");
  fs::remove(m_rootPath / "crate");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_WAIT_AND_DEPEND) ||
                                     logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  ReleasePulls();
  Put("nudge.txt", "wakes the link again");
  EXPECT_TRUE(WaitUntil([&] {
    return LocalContent("nudge.txt") == "wakes the link again" && Settled() && LocalTree(m_rootPath) == ServerTree();
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  const std::vector<std::string> tree = ServerTree();
  EXPECT_EQ(std::find(tree.begin(), tree.end(), "crate/"), tree.end());
  const std::vector<std::string> contents = Contents(tree);
  for (const char* content : {"the other device's edit", "this computer's edit"})
    EXPECT_NE(std::find(contents.begin(), contents.end(), content), contents.end()) << content << " lost";
}

TEST_F(ConvergenceE2ETest, ANewFileRenamedAndMadeAgainUnderItsFirstNameAtOnceGoesUpTwice) {
  // All three changes fall in one period of the watcher.
  StartInStep("notes.txt", "in step");
  Write("a.txt", "the first a");
  fs::rename(m_rootPath / "a.txt", m_rootPath / "🎉.txt");
  Write("a.txt", "the second a");
  const std::vector<std::string> expected = {"a.txt=the second a", "notes.txt=in step", "🎉.txt=the first a"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AFileMovedOutOfAFolderMadeAMomentAgoGoesUpAtItsNewPlace) {
  // The move comes while the burst's additions wait to go up.
  StartInStep("notes.txt", "in step");
  fs::create_directories(m_rootPath / "box" / "burst");
  std::vector<std::string> expected = {"box/", "box/burst/", "notes.txt=in step"};
  for (int n = 0; n < 36; ++n) {
    const std::string name = "f" + std::to_string(n) + ".txt";
    std::ofstream(m_rootPath / "box" / "burst" / name) << "file " << n;
    if (n != 8) expected.push_back("box/burst/" + name + "=file " + std::to_string(n));
  }
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_ADD); }));
  fs::rename(m_rootPath / "box" / "burst" / "f8.txt", m_rootPath / "box" / "f8.txt");
  const juce::String moved((m_rootPath / "box" / "f8.txt").string());
  ASSERT_TRUE(WaitUntil([&] {
    const auto queue = logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_FILE_AND_DEPEND);
    return std::any_of(queue.begin(), queue.end(), [&](const auto& task) { return task.second == moved; });
  }));
  ReleaseUploads();
  expected.push_back("box/f8.txt=file 8");
  expected.push_back("held/");
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Another device renames the file while this computer's edit of it waits to
// go up, and a new file here already has the name the service gave it. The
// edit goes up under the service's name; sent a second time, it met its own
// version as another device's and was kept as a copy beside itself.
TEST_F(ConvergenceE2ETest, AnEditUploadedUnderANameANewFileHereHoldsMakesNoCopy) {
  const juce::int64 id = Put("f.png", "as synced");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("f.png") == "as synced" && Settled(); }));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=r.docx");
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  Write("f.png", "edited here");
  Write("r.docx", "made here");
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_ADD); }));
  Admin("log/clear");
  // The uploads go while the pulls stay held: the rename comes after both.
  Admin("faults/clear?op=createDir");
  ASSERT_TRUE(WaitUntil([&] { return Requests("completeFile") >= 2; }));
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    return LocalContent("nudge.txt") == "wakes the link" && Settled() && LocalTree(m_rootPath) == ServerTree();
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(Contents(ServerTree()), (std::vector<std::string>{"edited here", "made here", "wakes the link"}));
  EXPECT_EQ(LocalContent("r.docx"), "edited here");
}

TEST_F(ConvergenceE2ETest, AServiceRenameOverriddenByARenameFromHereIsNotAppliedLate) {
  // Another device renames the file and edits it while this computer's own
  // rename of it waits to go up. The service takes this computer's name last;
  // the other device's rename, pulled before, must not bring the old name
  // back here.
  const juce::int64 id = Put("b.txt", "as synced");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("b.txt") == "as synced" && Settled(); }));
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  fs::rename(m_rootPath / "b.txt", m_rootPath / "B.txt");
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_RENAME); }));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=n.txt");
  ASSERT_TRUE(WaitUntil([&] { return DownQueued(DOWN_OP_FILE_RENAME, id); }));
  Put("n.txt", "the other device's edit");
  ReleaseUploads();
  const std::vector<std::string> expected = {"B.txt=the other device's edit", "held/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AFileUploadingWhileAnotherDeviceRenamesItsFolderIsEditedLaterWithoutACopy) {
  // The service's rename of the folder arrives while a new file in it is on
  // its way up; the file's record must follow the folder, so that a later
  // edit goes up as an edit of that file and not as a second file beside it.
  const juce::int64 box = FolderInStep("box", "in.txt", "in box");
  Admin("log/clear");
  Fault("op=completeFile&delayMs=4000");
  std::ofstream(m_rootPath / "box" / "new.txt", std::ios::binary) << "made here";
  ASSERT_TRUE(WaitUntil([&] { return Requests("createFile") > 0; }));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(box) + "&name=R");
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("R/new.txt") == "made here" && Settled(); }));
  std::ofstream(m_rootPath / "R" / "new.txt", std::ios::binary | std::ios::trunc) << "edited here";
  const std::vector<std::string> expected = {"R/", "R/in.txt=in box", "R/new.txt=edited here"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AFileEditedHereInAFolderAnotherDeviceDeletedGoesUpAgain) {
  // Another device deletes the folder; before this computer hears of it, a
  // new file here makes the folder again on the service, and the edit of the
  // old file (deleted there with its folder) must go up as a file of its own.
  const juce::int64 box = FolderInStep("box", "f.txt", "as synced");
  HoldPulls();
  Admin("delete?account=" + Account() + "&id=" + std::to_string(box));
  std::ofstream(m_rootPath / "box" / "a.txt", std::ios::binary) << "new here";
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "box/a.txt=new here") != tree.end();
  }));
  std::ofstream(m_rootPath / "box" / "f.txt", std::ios::binary | std::ios::trunc) << "edited here";
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  const std::vector<std::string> expected = {"box/", "box/a.txt=new here", "box/f.txt=edited here",
                                             "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

TEST_F(ConvergenceE2ETest, AFileRenamedAwayAndReplacedByACopyUnderItsNameKeepsBoth) {
  // The rename waits to go up when a file of the same content takes the old
  // name: that file is a new one, not the renamed file still in step.
  StartInStep("a.txt", "same bytes");
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  fs::rename(m_rootPath / "a.txt", m_rootPath / "b.txt");
  ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_RENAME); }));
  Write("a.txt", "same bytes");
  ReleaseUploads();
  const std::vector<std::string> expected = {"a.txt=same bytes", "b.txt=same bytes", "held/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A file moved into a folder that is itself moved to another parent a moment
// later, right after both folders arrived: the watcher, still holding their
// arrival, reports the folder's removal and its re-add at the new place
// before the file's move, whose new place is gone by then. The file ends in
// the moved folder, and leaves its old place on the service.
TEST_F(ConvergenceE2ETest, AFileMovedIntoAFolderMovedAMomentLaterEndsInTheMovedFolder) {
  MakeServiceFolder("E");
  MakeServiceFolder("D");
  StartInStep("f.txt", "moved twice");
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "E") && fs::is_directory(m_rootPath / "D") && Settled(); }));
  fs::rename(m_rootPath / "f.txt", m_rootPath / "D" / "f.txt");
  fs::rename(m_rootPath / "D", m_rootPath / "E" / "D");
  const std::vector<std::string> expected = {"E/", "E/D/", "E/D/f.txt=moved twice"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// This computer moves the folder X into Y while another device moves Y into
// X: the service can't take both. The two sides end equal, and every file is
// in some folder on both.
TEST_F(ConvergenceE2ETest, CrossingFolderMovesOnBothSidesEndEqualAndLoseNoFile) {
  const juce::int64 y = FolderInStep("Y", "y.txt", "in Y");
  ASSERT_FALSE(HasFailure());
  const juce::int64 x = MakeServiceFolder("X");
  PutIn(x, "x.txt", "in X");
  // The watcher has let go of the folders' arrival, and watches them: the move is reported as one.
  ASSERT_TRUE(WaitUntil([&] {
    auto held = [&](const fs::path& path) {
      return logic->GetFileSystemWatcher()->HasPendingChange(Common::String_To_CString(juce::String(path.string())));
    };
    return LocalContent("X/x.txt") == "in X" && !held(m_rootPath / "X") && !held(m_rootPath / "X" / "x.txt") && Settled();
  }));
  HoldPulls();
  Admin("move?account=" + Account() + "&id=" + std::to_string(y) + "&parentId=" + std::to_string(x));
  fs::rename(m_rootPath / "X", m_rootPath / "Y" / "X");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->AreQueuesEmpty(); }));
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && local == ServerTree() && Contents(local) == std::vector<std::string>{"in X", "in Y", "wakes the link"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user moves the folder D into E and renames its file right after, while
// another device renames D: the service keeps that folder (newer than the
// removal of its old place here), and the file is one file on every side,
// not sent up anew beside itself left in the kept folder. The same when the
// file is renamed twice, through a name gone again by the time the move is
// taken up.
class ConvergenceRenameAfterMoveE2ETest : public ConvergenceE2ETest,
                                          public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ConvergenceRenameAfterMoveE2ETest, AFileRenamedRightAfterItsFolderMovedWhileTheFolderIsRenamedElsewhereStandsOnce) {
  FolderRenamedElsewhereWithPullsHeld();
  ASSERT_FALSE(HasFailure());
  // The reports wait together, in their order: the renames are queued when
  // the move is taken up (a rename reported only after that is another race).
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "D", m_rootPath / "E" / "D");
  std::string name = "f.txt";
  for (const std::string& next : GetParam()) {
    fs::rename(m_rootPath / "E" / "D" / name, m_rootPath / "E" / "D" / next);
    name = next;
  }
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "E" / "D" / name); }));
  filter->SetHold(false);
  filter->Wake();
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->AreQueuesEmpty(); }));
  ExpectOneFileInStepOnceThePullsCome();
  EXPECT_EQ(LocalContent("E/D/" + name), "in D");
}

INSTANTIATE_TEST_SUITE_P(Renames, ConvergenceRenameAfterMoveE2ETest,
                         ::testing::Values(std::vector<std::string>{"c.txt"},
                                           std::vector<std::string>{"b.txt", "c.txt"}));

// The same with the rename reported only after the move was taken up: the
// move's walk runs while the watcher still holds the rename's report.
TEST_F(ConvergenceE2ETest, AFileRenamedRightAfterItsFolderMovedAndReportedAfterTheMoveStandsOnce) {
  FolderRenamedElsewhereWithPullsHeld();
  ASSERT_FALSE(HasFailure());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "D", m_rootPath / "E" / "D");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_MOVED, m_rootPath / "E" / "D"); }));
  fs::rename(m_rootPath / "E" / "D" / "f.txt", m_rootPath / "E" / "D" / "c.txt");
  const CString renamed = Common::String_To_CString(juce::String((m_rootPath / "E" / "D" / "c.txt").string()));
  ASSERT_TRUE(WaitUntil([&] { return logic->GetFileSystemWatcher()->HasPendingChange(renamed); }));
  // The move is taken up as the filter's thread takes a turn, while the
  // watcher holds the rename (it lets its changes go a pass later).
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  ASSERT_TRUE(WaitUntil([&] { return !logic->GetFileSystemWatcher()->HasPendingChange(renamed) && up->AreQueuesEmpty(); }));
  ExpectOneFileInStepOnceThePullsCome();
  EXPECT_EQ(LocalContent("E/D/c.txt"), "in D");
}

// The user moves the folder D into P and on into X right after, while another
// device renames its file: the service keeps D (newer than the removal of its
// old place here), and the file is one file on every side, not sent up anew
// beside itself left in the kept folder.
TEST_F(ConvergenceE2ETest, AFolderMovedTwiceInARowWhileItsFileIsRenamedElsewhereStandsOnce) {
  FolderInStep("D", "f.txt", "in D");
  ASSERT_FALSE(HasFailure());
  MakeServiceFolder("P");
  MakeServiceFolder("X");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "P") && fs::is_directory(m_rootPath / "X") && Settled(); }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "D" / "f.txt").string()), row));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&name=g.txt");
  fs::rename(m_rootPath / "D", m_rootPath / "P" / "D");
  fs::rename(m_rootPath / "P" / "D", m_rootPath / "X" / "D");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->AreQueuesEmpty(); }));
  ExpectOneFileInStepOnceThePullsCome();
}

// The service fails a change for a moment (an answer 500, as when it is
// overloaded): the change waits and goes up again, never dropped, whichever
// kind it is.
TEST_F(ConvergenceE2ETest, AChangeTheServiceFailedForAMomentGoesUpLater) {
  struct Case {
    const char* op;  // the request the service fails once
    std::function<void(const fs::path&)> change;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"moveFile", [](const fs::path& root) { fs::rename(root / "f.txt", root / "D" / "f.txt"); },
       {"D/", "D/f.txt=as synced"}},
      {"renameFile", [](const fs::path& root) { fs::rename(root / "D" / "f.txt", root / "D" / "g.txt"); },
       {"D/", "D/g.txt=as synced"}},
      {"renameDir", [](const fs::path& root) { fs::rename(root / "D", root / "E"); }, {"E/", "E/g.txt=as synced"}},
      {"createDir", [](const fs::path& root) { fs::create_directory(root / "N"); }, {"E/", "E/g.txt=as synced", "N/"}},
      {"createFile", [](const fs::path& root) { std::ofstream(root / "N" / "n.txt", std::ios::binary) << "new"; },
       {"E/", "E/g.txt=as synced", "N/", "N/n.txt=new"}},
  };
  StartInStep("f.txt", "as synced");
  MakeServiceFolder("D");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "D") && Settled(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const int sent = Requests(c.op);
    Fault(std::string("op=") + c.op + "&code=500");
    c.change(m_rootPath);
    EXPECT_TRUE(WaitUntil([&] {
      return Requests(c.op) > sent + 1 && Settled() && ServerTree() == c.expected && LocalTree(m_rootPath) == c.expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
}

// The service completes a new file but its answer is lost, and another
// device moves the file into a folder before the upload is tried again: the
// file is not made a second time, and it ends in that folder here too,
// whether the pull brings the move before the retry or after it.
TEST_F(ConvergenceE2ETest, ANewFileWhoseCompletionAnswerWasLostFollowsAnotherDevicesMove) {
  RunWorkflow();
  const juce::int64 d = MakeServiceFolder("D");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "D") && Settled(); }));
  for (const bool pullsHeld : {false, true}) {
    SCOPED_TRACE(pullsHeld ? "the move pulled after the retry" : "the move pulled before the retry");
    const std::string name = pullsHeld ? "g.txt" : "f.txt";
    const int completions = Requests("completeFile");
    if (pullsHeld) HoldPulls();
    Fault("op=completeFile&http=502&afterOp=1");
    std::ofstream(m_rootPath / name, std::ios::binary) << "made here as " + name;
    ASSERT_TRUE(WaitUntil([&] { return Requests("completeFile") > completions; }));
    juce::int64 id = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const Json::Value tree = Admin("tree?account=" + Account());
      for (const Json::Value& item : tree["items"])
        if (item["path"].asString().ends_with("/" + name)) id = item["id"].asInt64();
      return id != 0;
    }));
    Admin("move?account=" + Account() + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(d));
    if (pullsHeld) {
      // The retry has adopted the file meanwhile.
      ASSERT_TRUE(WaitUntil([&] {
        return Requests("completeFile") > completions + 1 && logic->GetUpTaskManager()->AreQueuesEmpty();
      }));
      ReleasePulls();
      Put("nudge.txt", "wakes the link");
    }
    const std::vector<std::string> expected =
        pullsHeld ? std::vector<std::string>{"D/", "D/f.txt=made here as f.txt", "D/g.txt=made here as g.txt",
                                             "nudge.txt=wakes the link"}
                  : std::vector<std::string>{"D/", "D/f.txt=made here as f.txt"};
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
}

// The answer to a new file's completion is lost, and another device writes
// the file before the retry: what the service holds then is not this
// computer's upload, so the retry does not take it for its own (and then
// send this computer's content over it). Both contents stay.
TEST_F(ConvergenceE2ETest, ANewFileWhoseCompletionAnswerWasLostKeepsAnotherDevicesLaterWrite) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  const int completions = Requests("completeFile");
  HoldPulls();
  Fault("op=completeFile&http=502&afterOp=1");
  std::ofstream(m_rootPath / "a.txt", std::ios::binary) << "made here";
  ASSERT_TRUE(WaitUntil([&] { return Requests("completeFile") > completions; }));
  Put("a.txt", "written elsewhere");
  ReleasePulls();
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && local == ServerTree() && Contents(local) == std::vector<std::string>{"made here", "written elsewhere"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The answer to a new file's completion is lost, and the user deletes the
// file before its upload is tried again: a file whose retry waits behind
// another's, or one that another device renamed there meanwhile, which the
// pull brought here under that name. The file the service completed is this
// computer's own: the deletion takes it from the service too, and nothing
// of it stays here.
TEST_F(ConvergenceE2ETest, ANewFileDeletedAfterItsCompletionAnswerWasLostLeavesTheService) {
  struct Case {
    std::vector<std::string> made;  // the last one queued is deleted
    const char* renamedTo;          // elsewhere, or nullptr
  };
  const Case cases[] = {{{"a.txt", "b.txt"}, nullptr}, {{"b.txt"}, "other.txt"}};
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("renamed to ") + (c.renamedTo ? c.renamedTo : "nothing"));
    // Each round writes new content: none is taken for an earlier round's file.
    const std::string made = "made in round " + std::to_string(&c - cases) + " as ";
    const std::vector<fs::path> queued = NewFilesWithLostAnswers(c.made, made);
    ASSERT_FALSE(HasFailure());
    const fs::path removed = queued.back();
    if (c.renamedTo) {
      const Json::Value tree = Admin("tree?account=" + Account());
      for (const Json::Value& item : tree["items"])
        if (item["status"].asInt() == 0 && item["path"].asString().ends_with("/" + removed.filename().string()))
          Admin("rename?account=" + Account() + "&id=" + std::to_string(item["id"].asInt64()) + "&name=" + c.renamedTo);
      Admin("faults/clear?op=syncDir");  // the pulls alone
      ASSERT_TRUE(WaitUntil([&] { return LocalContent(c.renamedTo) == made + removed.filename().string(); }));
    }
    fs::remove(removed);
    ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_DELETE); }));
    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
    std::vector<std::string> expected = {"nudge.txt=wakes the link"};
    for (const std::string& name : c.made)
      if (name != removed.filename().string()) expected.push_back(name + "=" + made + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    ASSERT_NO_FATAL_FAILURE(EmptyTheRoot());
  }
}

// The answer to a new file's completion is lost, and the user writes the
// file again before its upload is tried again (its retry at the head of the
// queue, or behind another's). The file the service completed is this
// computer's own: the new content replaces it there, and no copy is made.
TEST_F(ConvergenceE2ETest, ANewFileWrittenAgainAfterItsCompletionAnswerWasLostMakesNoCopy) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  for (const bool head : {false, true}) {
    SCOPED_TRACE(head ? "the head" : "behind the head");
    // Each round writes new content: none is taken for an earlier round's file.
    const std::string made = std::string("made ") + (head ? "first" : "second") + " as ";
    const std::vector<fs::path> queued = NewFilesWithLostAnswers({"a.txt", "b.txt"}, made);
    ASSERT_FALSE(HasFailure());
    const fs::path written = head ? queued.front() : queued.back(), kept = head ? queued.back() : queued.front();
    std::ofstream(written, std::ios::binary | std::ios::trunc) << "written again " << made;
    ASSERT_TRUE(WaitUntil([&] { return logic->GetFileWatchMessageFilter()->GetMessageCount() == 0; }));
    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
    std::vector<std::string> expected = {kept.filename().string() + "=" + made + kept.filename().string(),
                                         written.filename().string() + "=written again " + made, "nudge.txt=wakes the link"};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    ASSERT_NO_FATAL_FAILURE(EmptyTheRoot());
  }
}

// This computer moves a file into one folder while another device moves it
// into another: the service applies the other device's move first, and then
// this computer's, the later one. One file, where this computer put it,
// whether the other move arrives by the pull of changes or by a full pull
// (which lists the file in its new folder only).
TEST_F(ConvergenceE2ETest, AFileMovedHereAndElsewhereAtOnceEndsAsOneFile) {
  ASSERT_NO_FATAL_FAILURE(StartInStep("f.txt", "as synced"));
  const juce::int64 d = MakeServiceFolder("D");
  MakeServiceFolder("E");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "E") && Settled(); }));
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  for (const bool fullPull : {false, true}) {
    SCOPED_TRACE(fullPull ? "full pull" : "pull of changes");
    const std::string from = fullPull ? "E" : "", to = fullPull ? "" : "E";
    const fs::path source = m_rootPath / from / "f.txt";
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String(source.string()), row));
    if (fullPull) HoldPulls();
    fs::rename(source, m_rootPath / to / "f.txt");
    ASSERT_TRUE(WaitUntil([&] { return UpQueued(UP_OP_FILE_MOVE); }));
    Admin("move?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&parentId=" + std::to_string(d));
    // The other device's move arrives while this computer's waits to go up.
    if (fullPull) logic->StartImmediatePull();
    ASSERT_TRUE(WaitUntil([&] { return DownQueued(DOWN_OP_FILE_MOVE, row.m_FileID); }));
    ReleaseUploads();
    const std::vector<std::string> expected =
        fullPull ? std::vector<std::string>{"D/", "E/", "f.txt=as synced", "held/", "held2/"}
                 : std::vector<std::string>{"D/", "E/", "E/f.txt=as synced", "held/"};
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    if (!fullPull) {
      // The next round's changes wait again, behind a second held folder.
      Fault("op=createDir&code=802&times=0");
      fs::create_directory(m_rootPath / "held2");
      ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
    }
  }
}

// This computer makes a folder with a file and deletes the folder before its
// pull has brought its own making of them back: the deletion waits for that
// pull, which an older edit of another device holds up (the edited file is
// open in a program here). The pulled file's download finds its folder gone
// and waits for the queued deletion rather than bringing the folder back;
// the folder ends deleted on both sides.
TEST_F(ConvergenceE2ETest, AFolderDeletedBeforeThePullOfItsOwnMakingStaysDeleted) {
  ASSERT_NO_FATAL_FAILURE(StartInStep("busy.txt", "as synced"));
  HoldPulls();
  Put("busy.txt", "the other device's edit");
  wintest::LockHolderProcess holder((m_rootPath / "busy.txt").string(), "flock-exclusive");
  fs::create_directory(m_rootPath / "d");
  std::ofstream(m_rootPath / "d" / "f.txt", std::ios::binary) << "made here";
  const std::vector<std::string> made = {"busy.txt=the other device's edit", "d/", "d/f.txt=made here"};
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == made && logic->GetUpTaskManager()->AreQueuesEmpty(); }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "d" / "f.txt").string()), row));
  fs::remove_all(m_rootPath / "d");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_WAIT_AND_DEPEND); }));
  ReleasePulls();
  // Once the pull has passed the edit, the deletion stays queued for a
  // while yet: the service fails it until the download has been seen out.
  Fault("op=delDir&code=503&times=0");
  const std::string wait = "the file's folder has left " + (m_rootPath / "d").string() + ", tried again in ";
  // The download's first try waits for the watcher in any case (and the
  // download waiting for the open file runs first).
  ASSERT_TRUE(WaitUntil([&] { return dorvtest::CountLogLines(wait + "1000 ms") > 0; }));
  holder.Release();
  // Its second finds the deletion still queued and waits on rather than
  // bringing the folder back.
  ASSERT_TRUE(WaitUntil([&] { return dorvtest::CountLogLines(wait + "2000 ms") > 0 || fs::exists(m_rootPath / "d"); }));
  EXPECT_FALSE(fs::exists(m_rootPath / "d"));
  Admin("faults/clear");
  const std::vector<std::string> expected = {"busy.txt=the other device's edit"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user makes a folder here while another device makes one of the same
// name; the pull lists the other device's folder, and its creation waits for
// the user's to go up. Meanwhile the other device renames its folder, so the
// user's goes up as a new folder of the first name. The waiting creation
// then finds the user's folder at that name and does not take it for the
// other device's, or that folder's rename would carry the user's off with it.
TEST_F(ConvergenceE2ETest, AFolderMadeHereUnderANameAnotherFolderLeftMeanwhileStaysApart) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  Fault("op=createDir&code=802&times=0");
  fs::create_directory(m_rootPath / "P");
  std::ofstream(m_rootPath / "P" / "n.txt", std::ios::binary) << "made here";
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  const juce::int64 p = MakeServiceFolder("P");
  PutIn(p, "c.txt", "made elsewhere");
  ASSERT_TRUE(WaitUntil([&] { return DownQueued(DOWN_OP_FOLDER_ADD, p); }));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=Q");
  ReleaseUploads();
  const std::vector<std::string> expected = {"P/", "P/n.txt=made here", "Q/", "Q/c.txt=made elsewhere"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// The user renames a folder while the program is not running, and another
// device deletes a file (or a folder with a file) in it meanwhile. At the
// start the pull (of changes, or a full one) lists the deletion while the
// rename is still on its way up: the rows name the item under the folder's
// old name. The deletion applies here too, unless the user edited the file,
// which then goes up again.
TEST_F(ConvergenceE2ETest, AnItemDeletedElsewhereInAFolderRenamedHereWhileOffIsDeletedHere) {
  struct Case {
    const char *from, *to;
    bool edited, fullPull, folder;
  };
  std::vector<std::string> expected;  // each round's folders stay
  for (const Case c : {Case{"P", "Q", false, false, false}, Case{"P2", "Q2", true, false, false},
                       Case{"P3", "Q3", false, true, false}, Case{"P4", "Q4", true, true, false},
                       Case{"P5", "Q5", false, false, true}}) {
    SCOPED_TRACE(c.to);
    const juce::int64 folder = FolderInStep(c.from, "f.txt", "as synced");
    ASSERT_FALSE(HasFailure());
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / c.from / "f.txt").string()), row));
    juce::int64 deleted = row.m_FileID;
    if (c.folder) {
      deleted = Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(folder) + "&name=D")["dir"]["id"]
                    .asInt64();
      PutIn(deleted, "g.txt", "in D");
      ASSERT_TRUE(WaitUntil([&] { return LocalContent(std::string(c.from) + "/D/g.txt") == "in D" && Settled(); }));
    }
    StopEngine();
    fs::rename(m_rootPath / c.from, m_rootPath / c.to);
    if (c.edited)
      std::ofstream(m_rootPath / c.to / "f.txt", std::ios::binary | std::ios::trunc) << "this computer's edit";
    Admin("delete?account=" + Account() + "&id=" + std::to_string(deleted));
    // The rename's answer is held back: it is still on its way up when the
    // deletion comes down.
    Fault("op=renameDir&delayMs=4000&times=1");
    RunWorkflow();
    if (c.fullPull) logic->StartImmediatePull();
    ReleaseUploads();
    expected.push_back(std::string(c.to) + "/");
    if (c.edited) expected.push_back(std::string(c.to) + "/f.txt=this computer's edit");
    if (c.folder) expected.push_back(std::string(c.to) + "/f.txt=as synced");
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  }
}

// A removal is reported for a file that is still there as synced (the
// watcher folded a download's swap of its copy and the removal of the copy's
// old content into one removal of the file): no deletion goes up, and the
// file stays on the service.
TEST_F(ConvergenceE2ETest, ARemovalReportedForAFileStillThereAsSyncedDeletesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartInStep("f.txt", "as synced"));
  const juce::String path((m_rootPath / "f.txt").string());
  logic->GetFileWatchMessageFilter()->AddMessage(path, path, juce::String(), WATCHER_EVENT_REMOVED, 1);
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  EXPECT_EQ(ServerTree(), std::vector<std::string>{"f.txt=as synced"});
  EXPECT_EQ(LocalTree(m_rootPath), std::vector<std::string>{"f.txt=as synced"});
}

}  // namespace

// The user deletes a file inside a folder of the file's own name, then moves
// the folder into another one at once: the watcher reports two removals of
// that name and one arrival. The folder's files go up as the moves they were,
// keeping their ids on the service (new copies of them would double any file
// another device moved out meanwhile), and the file stays deleted.
TEST_F(ConvergenceE2ETest, AFolderMovedRightAfterAFileOfItsNameInsideWasDeletedMovesItsFiles) {
  const juce::int64 inner = FolderInStep("inner", "inner", "of the folder's name");
  ASSERT_FALSE(HasFailure());
  const juce::int64 keep =
      PutIn(inner, "keep.txt", "kept");
  MakeServiceFolder("x");
  ASSERT_TRUE(WaitUntil([&] {
    auto held = [&](const fs::path& path) {
      return logic->GetFileSystemWatcher()->HasPendingChange(Common::String_To_CString(juce::String(path.string())));
    };
    return LocalContent("inner/keep.txt") == "kept" && fs::is_directory(m_rootPath / "x") &&
           !held(m_rootPath / "inner" / "keep.txt") && !held(m_rootPath / "x") && Settled();
  }));
  fs::rename(m_rootPath / "inner" / "inner", m_dir.path() / "taken away");
  fs::rename(m_rootPath / "inner", m_rootPath / "x" / "inner");
  const std::vector<std::string> expected = {"x/", "x/inner/", "x/inner/keep.txt=kept"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  std::string keptAt = "(gone)";
  const Json::Value tree = Admin("tree?account=" + Account());
  for (const Json::Value& item : tree["items"])
    if (item["id"].asInt64() == keep && item["status"].asInt() == 0) keptAt = item["path"].asString();
  EXPECT_TRUE(keptAt.ends_with("/x/inner/keep.txt")) << "the file's own id is at " << keptAt;
}

// While the program is not running, the user moves a folder into another one
// and then renames a file in it; another device adds a file to the folder
// meanwhile, so the service keeps the folder's old place. The renamed file
// goes up as the move it was, keeping its id: sent as a new file, its content
// would stand in both places.
TEST_F(ConvergenceE2ETest, AFileRenamedInAFolderMovedWhileOffGoesUpAsAMove) {
  const juce::int64 s = FolderInStep("S", "in.txt", "renamed later");
  ASSERT_FALSE(HasFailure());
  PutIn(s, "other.txt", "moved along");
  MakeServiceFolder("E");
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("S/other.txt") == "moved along" && fs::is_directory(m_rootPath / "E") && Settled(); }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "S" / "in.txt").string()), row));

  StopEngine();
  fs::rename(m_rootPath / "S", m_rootPath / "E" / "S");
  fs::rename(m_rootPath / "E" / "S" / "in.txt", m_rootPath / "E" / "S" / "renamed.txt");
  PutIn(s, "new.txt", "added elsewhere");
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && local == ServerTree() &&
           Contents(local) == std::vector<std::string>{"added elsewhere", "moved along", "renamed later"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  std::string renamedAt = "(gone)";
  const Json::Value tree = Admin("tree?account=" + Account());
  for (const Json::Value& item : tree["items"])
    if (item["id"].asInt64() == row.m_FileID && item["status"].asInt() == 0) renamedAt = item["path"].asString();
  EXPECT_TRUE(renamedAt.ends_with("/E/S/renamed.txt")) << "the file's own id is at " << renamedAt;
}

// While the program is not running, the user moves folder M, whose two
// subfolders each hold an empty inner.txt, into R. Both files have one name
// and one content: each goes up as the move of its own item, the one of its
// own folder, not the other's.
TEST_F(ConvergenceE2ETest, TwoLikeFilesOfAFolderMovedWhileOffKeepTheirOwnIds) {
  const juce::int64 m = MakeServiceFolder("M");
  MakeServiceFolder("R");
  std::map<std::string, juce::int64> ids;
  for (const char* sub : {"Q", "P"}) {
    const juce::int64 folder =
        Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(m) + "&name=" + sub)["dir"]["id"].asInt64();
    ids[sub] = Admin("put?account=" + Account() + "&parentId=" + std::to_string(folder) + "&name=inner.txt", "")["file"]
                   ["id"]
                       .asInt64();
  }
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] {
    return fs::exists(m_rootPath / "M" / "P" / "inner.txt") && fs::exists(m_rootPath / "M" / "Q" / "inner.txt") &&
           fs::is_directory(m_rootPath / "R") && Settled();
  }));

  StopEngine();
  fs::rename(m_rootPath / "M", m_rootPath / "R" / "M");
  RunWorkflow();
  const std::vector<std::string> expected = {"R/", "R/M/", "R/M/P/", "R/M/P/inner.txt=", "R/M/Q/", "R/M/Q/inner.txt="};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  const Json::Value tree = Admin("tree?account=" + Account());
  for (const auto& [sub, id] : ids) {
    std::string at = "(gone)";
    for (const Json::Value& item : tree["items"])
      if (item["id"].asInt64() == id && item["status"].asInt() == 0) at = item["path"].asString();
    EXPECT_TRUE(at.ends_with("/R/M/" + sub + "/inner.txt")) << sub << "'s file is at " << at;
  }
}

// A crash right after downloads put their files in place, before their rows
// and the stored version reached the disk. While the program is off the user
// renames one file and writes a new one under its name (and another device
// renames its folder), and renames another file. The next start pulls the
// files again: each renamed one is known as the file it was, every content
// stays in one file and no conflict copy appears.
TEST_F(ConvergenceE2ETest, DownloadsWhoseRowsACrashLostThenRenamedOfflineMakeNoCopy) {
  const juce::int64 p = MakeServiceFolder("P");
  const juce::int64 q = MakeServiceFolder("Q");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "P") && fs::is_directory(m_rootPath / "Q") && Settled(); }));
  const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();
  PutIn(p, "e.txt", "first");
  PutIn(q, "q.txt", "third");
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/e.txt") == "first" && LocalContent("Q/q.txt") == "third" && Settled(); }));

  StopEngine();
  for (const char* file : {"P/e.txt", "Q/q.txt"}) {
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / file).string()), row));
    SyncFileDataManager::DeleteFileByID(row.m_FileID);
  }
  SyncRootFolder* root = SyncRootFolder::GetInstance();
  root->SetRootFolder(root->GetRootPath(), before, root->GetFolderData());
  fs::rename(m_rootPath / "P" / "e.txt", m_rootPath / "P" / "c.txt");
  std::ofstream(m_rootPath / "P" / "e.txt", std::ios::binary) << "second";
  fs::rename(m_rootPath / "Q" / "q.txt", m_rootPath / "Q" / "r.txt");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=box");
  RunWorkflow();
  const std::vector<std::string> expected = {"Q/", "Q/r.txt=third", "box/", "box/c.txt=first", "box/e.txt=second"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// While the program is not running, the user moves a file into another
// folder and renames it there; another device renames the file meanwhile.
// Found by its content, the file goes up as the move and rename it was:
// sent as a deletion and a new file, the deletion would spare the renamed
// file on the service and its content would stand in both places.
TEST_F(ConvergenceE2ETest, AFileMovedAndRenamedOfflineWhileRenamedElsewhereStaysOneFile) {
  FolderInStep("D", "x.txt", "unrelated");
  ASSERT_FALSE(HasFailure());
  Put("f.txt", "moved and renamed");
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("f.txt") == "moved and renamed" && Settled(); }));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "f.txt").string()), row));

  StopEngine();
  fs::rename(m_rootPath / "f.txt", m_rootPath / "D" / "g.txt");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&name=h.txt");
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && local == ServerTree() &&
           Contents(local) == std::vector<std::string>{"moved and renamed", "unrelated"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// While the program is not running, the user renames a folder and then the
// file in it; another device renames the folder meanwhile. Nothing in the
// folder keeps a name the database knows, yet the folder goes up as the
// rename it was, found by its file's content: sent as a deletion and a new
// folder, the deletion would spare the folder the other device renamed and
// the file's content would stand in both folders.
TEST_F(ConvergenceE2ETest, AFolderAndItsFileRenamedOfflineWhileTheFolderIsRenamedElsewhereStaysOne) {
  const juce::int64 d = FolderInStep("D", "inner.txt", "renamed with its folder");
  ASSERT_FALSE(HasFailure());
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "D" / "inner.txt").string()), row));

  StopEngine();
  fs::rename(m_rootPath / "D", m_rootPath / "Q");
  fs::rename(m_rootPath / "Q" / "inner.txt", m_rootPath / "Q" / "c.txt");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=P");
  RunWorkflow();
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && local == ServerTree() && local.size() == 2 &&
           Contents(local) == std::vector<std::string>{"renamed with its folder"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  bool kept = false;
  const Json::Value tree = Admin("tree?account=" + Account());
  for (const Json::Value& item : tree["items"])
    if (item["id"].asInt64() == row.m_FileID) kept = item["status"].asInt() == 0;
  EXPECT_TRUE(kept) << "the file was made anew";
}

// Another device swaps the folder P for a file of its name while this
// computer, before pulling that, adds a file inside P: both stay, the
// service's file under its name and the folder with what was made here.
TEST_F(ConvergenceE2ETest, AFileMadeInAFolderAnotherDeviceSwappedForAFileKeepsBoth) {
  const juce::int64 p = FolderInStep("P", "u.txt", "as synced u");
  ASSERT_FALSE(HasFailure());
  HoldPulls();
  Admin("delete?account=" + Account() + "&id=" + std::to_string(p));
  Put("P", "the other device's file");
  std::ofstream(m_rootPath / "P" / "n.txt", std::ios::binary) << "made here";
  ReleasePulls();
  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == ServerTree(); }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  const auto contents = Contents(ServerTree());
  for (const char* kept : {"made here", "the other device's file"})
    EXPECT_NE(std::find(contents.begin(), contents.end(), kept), contents.end()) << kept;
}

// While the program is not running, the user changes only the case of a
// folder's name. Nothing in the folder tells it apart by content (it is
// empty here, or its file was edited meanwhile), and another device adds a
// file to it, so a deletion of the old name would leave the service's folder
// standing. It goes up as the rename it is: one folder, its id kept, the other
// device's file in it.
TEST_F(ConvergenceE2ETest, AFolderWhoseNameOnlyChangedCaseWhileOffGoesUpAsARename) {
  struct Case {
    const char *from, *to, *file;
  };
  std::vector<std::string> expected;  // each round's folder stays
  for (const Case c : {Case{"Docs", "docs", nullptr}, Case{"Box (1)", "box (1)", "f.txt"},
                       Case{"\xF0\x9F\x93\x81 Pics", "\xF0\x9F\x93\x81 PICS", nullptr}}) {
    SCOPED_TRACE(c.to);
    const juce::int64 folder =
        c.file ? FolderInStep(c.from, c.file, "as synced") : MakeServiceFolder(c.from);
    ASSERT_FALSE(HasFailure());
    if (!c.file) {
      RunWorkflow();
      ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / c.from) && Settled(); }));
    }
    StopEngine();
    fs::rename(m_rootPath / c.from, m_rootPath / c.to);
    if (c.file) std::ofstream(m_rootPath / c.to / c.file, std::ios::binary | std::ios::trunc) << "edited offline";
    PutIn(folder, "elsewhere.txt", "added elsewhere");
    RunWorkflow();
    expected.push_back(std::string(c.to) + "/");
    expected.push_back(std::string(c.to) + "/elsewhere.txt=added elsewhere");
    if (c.file) expected.push_back(std::string(c.to) + "/" + c.file + "=edited offline");
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    bool kept = false;
    const Json::Value tree = Admin("tree?account=" + Account());
    for (const Json::Value& item : tree["items"])
      if (item["id"].asInt64() == folder) kept = item["status"].asInt() == 0 && item["path"].asString().ends_with("/" + std::string(c.to));
    EXPECT_TRUE(kept) << "the folder was made anew";
    ASSERT_FALSE(HasFailure());
  }
}

// A new file goes up under a name another device took meanwhile; the free
// name the service gives it belongs here to a file whose rename elsewhere is
// not pulled yet. The new file keeps its name here until the pull brings
// both renames: sent again, it would stand on the service twice.
TEST_F(ConvergenceE2ETest, ANewFileWhoseServiceNameIsTakenHereGoesUpOnce) {
  ASSERT_NO_FATAL_FAILURE(StartInStep("c (1).txt", "other"));
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "c (1).txt").string()), row));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&name=y.txt");
  Put("c.txt", "theirs");
  Write("c.txt", "mine");
  ASSERT_TRUE(WaitUntil([&] {
    const auto contents = Contents(ServerTree());
    return std::count(contents.begin(), contents.end(), "mine") > 0 && !UpQueued(UP_OP_FILE_ADD);
  }));
  ReleasePulls();
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && local == ServerTree() &&
           Contents(local) == std::vector<std::string>{"mine", "other", "theirs"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A folder made and renamed twice at once (the second time out of its
// folder) before the watcher took in its creation: what is made in it later
// still goes up.
TEST_F(ConvergenceE2ETest, AFolderMadeAndMovedAtOnceSendsWhatIsMadeInItLater) {
  RunWorkflow();
  fs::create_directory(m_rootPath / "P");
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"P/"} && Settled(); }));
  fs::create_directory(m_rootPath / "P" / "n");
  fs::rename(m_rootPath / "P" / "n", m_rootPath / "P" / "docs");
  fs::rename(m_rootPath / "P" / "docs", m_rootPath / "docs");
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"P/", "docs/"} && Settled(); }))
      << ::testing::PrintToString(ServerTree());
  std::ofstream(m_rootPath / "docs" / "later.txt", std::ios::binary) << "made later";
  const std::vector<std::string> expected = {"P/", "docs/", "docs/later.txt=made later"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected; }))
      << ::testing::PrintToString(ServerTree());
}

// This computer edits a file in P, and the service takes the edit but its
// answer is lost; another device then moves P into D before the edit goes up
// again. The file goes along with P, and the edit follows it: no second P
// holding a copy of the file, nor a file stranded in the old place.
TEST_F(ConvergenceE2ETest, AnEditStillToGoUpFollowsItsFolderMovedElsewhere) {
  const juce::int64 p = FolderInStep("P", "a.txt", "as synced");
  ASSERT_FALSE(HasFailure());
  const juce::int64 d = MakeServiceFolder("D");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "D") && Settled(); }));
  HoldPulls();
  Fault("op=completeFile&http=502&afterOp=1");
  std::ofstream(m_rootPath / "P" / "a.txt", std::ios::binary | std::ios::trunc) << "edited";
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "P/a.txt=edited") != tree.end();
  })) << ::testing::PrintToString(ServerTree());
  Admin("move?account=" + Account() + "&id=" + std::to_string(p) + "&parentId=" + std::to_string(d));
  ReleasePulls();
  Put("nudge.txt", "wakes the link");
  const std::vector<std::string> expected = {"D/", "D/P/", "D/P/a.txt=edited", "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// Two synced files renamed here (b by case first, then to another name, at
// once) and folders made at once under their first names, while the file
// changes wait; another device had renamed b meanwhile, unseen here. The
// folders are new, not the files' replacements: each file goes up as renamed
// and keeps its id, no file is removed and sent again as new (b would then
// stand twice: the service's b, brought back after the removal met the other
// device's rename, and the upload under its new name), and each folder keeps
// its name.
TEST_F(ConvergenceE2ETest, AFolderMadeAtTheNameARenamedFileJustLeftLeavesTheFileOneFile) {
  const juce::int64 a = Put("a", "first file"), b = Put("b", "second file");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("a") == "first file" && LocalContent("b") == "second file" && Settled(); }));
  HoldPulls();
  Admin("rename?account=" + Account() + "&id=" + std::to_string(b) + "&name=B");
  ASSERT_NO_FATAL_FAILURE(HoldFileChanges());
  fs::rename(m_rootPath / "a", m_rootPath / "a2");
  fs::rename(m_rootPath / "b", m_rootPath / "B");
  fs::rename(m_rootPath / "B", m_rootPath / "b2");
  fs::create_directory(m_rootPath / "a");
  fs::create_directory(m_rootPath / "b");
  auto folderAddQueued = [&](const std::string& name) {
    const juce::String path((m_rootPath / name).string());
    for (int queue : {UP_QUEUE_NO_DEPEND, UP_QUEUE_FILE_AND_DEPEND})
      for (const auto& task : logic->GetUpTaskManager()->DescribeQueue(queue))
        if (task.first == UP_OP_FOLDER_ADD && task.second == path) return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] { return folderAddQueued("a") && folderAddQueued("b"); }));
  ReleaseUploads();
  const std::vector<std::string> expected = {"a/", "a2=first file", "b/", "b2=second file", "held/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  SyncFileData row;
  EXPECT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "a2").string()), row));
  EXPECT_EQ(row.m_FileID, a);
  EXPECT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "b2").string()), row));
  EXPECT_EQ(row.m_FileID, b);
}

// The user moves the folder P into box and makes a new P at once: the move
// goes up as a new box/P and the old folder's deletion, which the service
// holds back here for a while. Meanwhile another device adds a file to the
// old P and then renames that folder. The file belongs to the folder that
// left, not to the new one of its name: it does not land in the new P and
// stay there, apart from where the service keeps it.
TEST_F(ConvergenceE2ETest, AFileAddedElsewhereToAFolderMovedAndMadeAgainHereDoesNotLandInTheNewOne) {
  const juce::int64 p = FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  MakeServiceFolder("box");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "box") && Settled(); }));
  Fault("op=delDir&code=503&times=0");
  fs::rename(m_rootPath / "P", m_rootPath / "box" / "P");
  fs::create_directory(m_rootPath / "P");
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "box/P/in.txt=inside") != tree.end();
  })) << ::testing::PrintToString(ServerTree());
  const juce::int64 added =
      PutIn(p, "new.txt", "added there");
  ASSERT_TRUE(WaitUntil([&] {
    return fs::exists(m_rootPath / "P" / "new.txt") || DownQueued(DOWN_OP_FILE_ADD, added);
  }));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=docs");
  Admin("faults/clear");
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && CaughtUp() && local == ServerTree() &&
           Contents(local) == std::vector<std::string>{"added there", "inside"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A new file in the folder P goes up, the service completes it but its answer
// is lost, and the user moves P into N before the upload is tried again. The
// file goes up anew at P's new place; the one the service completed in the
// old P is this computer's own and goes with the folder, not pulled back.
TEST_F(ConvergenceE2ETest, AFolderMovedHereAfterALostUploadInItDoesNotBringTheFileBack) {
  FolderInStep("P", "in.txt", "inside");
  ASSERT_FALSE(HasFailure());
  MakeServiceFolder("N");
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / "N") && Settled(); }));
  // Every answer of a completion is lost until the faults are cleared.
  Fault("op=completeFile&http=502&afterOp=1&times=0");
  { std::ofstream(m_rootPath / "P" / "f.txt", std::ios::binary) << "made here"; }
  ASSERT_TRUE(WaitUntil([&] {
    const auto tree = ServerTree();
    return std::find(tree.begin(), tree.end(), "P/f.txt=made here") != tree.end() &&
           !logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_FILE_AND_DEPEND).empty();
  })) << ::testing::PrintToString(ServerTree());
  fs::rename(m_rootPath / "P", m_rootPath / "N" / "P");
  Admin("faults/clear");
  const std::vector<std::string> expected = {"N/", "N/P/", "N/P/f.txt=made here", "N/P/in.txt=inside"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

// A crash right after a file reached the service, before its row reached the
// disk. While the program is off the user moves the file into a folder where
// another device put a file of the same name, and that device may rename the
// first file meanwhile. The next start pulls the file again: the local file
// is known as the one the service holds, it keeps one item, and its content
// stands in one file only.
TEST_F(ConvergenceE2ETest, AFileWhoseRowACrashLostThenMovedOfflineKeepsOneItem) {
  for (const bool renamedElsewhere : {false, true}) {
    SCOPED_TRACE(renamedElsewhere ? "renamed by another device" : "not renamed elsewhere");
    const std::string p = renamedElsewhere ? "P2" : "P1", q = renamedElsewhere ? "Q2" : "Q1";
    MakeServiceFolder(p);
    const juce::int64 qID = MakeServiceFolder(q);
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(m_rootPath / p) && fs::is_directory(m_rootPath / q) && Settled(); }));
    const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();
    std::ofstream(m_rootPath / p / "e.txt", std::ios::binary) << "moved " << p;
    ASSERT_TRUE(WaitUntil([&] {
      SyncFileData row;
      return SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / p / "e.txt").string()), row) && Settled();
    }));

    StopEngine();
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / p / "e.txt").string()), row));
    SyncFileDataManager::DeleteFileByID(row.m_FileID);
    SyncRootFolder* root = SyncRootFolder::GetInstance();
    root->SetRootFolder(root->GetRootPath(), before, root->GetFolderData());
    fs::rename(m_rootPath / p / "e.txt", m_rootPath / q / "e.txt");
    PutIn(qID, "e.txt", "theirs " + q);
    if (renamedElsewhere) Admin("rename?account=" + Account() + "&id=" + std::to_string(row.m_FileID) + "&name=a.txt");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp() && ServerTree() == LocalTree(m_rootPath); }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    const std::vector<std::string> tree = ServerTree();
    const auto holding = [&](const std::string& content) {
      return std::count_if(tree.begin(), tree.end(), [&](const std::string& entry) { return entry.ends_with("=" + content); });
    };
    EXPECT_EQ(holding("moved " + p), 1) << ::testing::PrintToString(tree);
    EXPECT_EQ(holding("theirs " + q), 1) << ::testing::PrintToString(tree);
    std::string keptAt = "(gone)";
    const Json::Value items = Admin("tree?account=" + Account())["items"];
    for (const Json::Value& item : items)
      if (item["id"].asInt64() == row.m_FileID && item["status"].asInt() == 0) keptAt = item["path"].asString();
    EXPECT_TRUE(keptAt.find("/" + q + "/e") != std::string::npos) << "the file's own id is at " << keptAt;
  }
}

// The user renames the folder Q to "my folder" and makes a new Q at once;
// the service refuses the rename for a while, so the folder's row keeps the
// name Q. Meanwhile another device adds a file (or a folder) to the renamed
// folder. It lands in the folder it was added to, not in the new one of its
// old name, and every side agrees once the rename has gone up.
TEST_F(ConvergenceE2ETest, AFileAddedElsewhereToAFolderRenamedHereDoesNotLandInANewFolderOfItsOldName) {
  AddedElsewhereToAFolderRenamedHere(false, "my folder/x=added there");
}

TEST_F(ConvergenceE2ETest, AFolderAddedElsewhereToAFolderRenamedHereDoesNotLandInANewFolderOfItsOldName) {
  AddedElsewhereToAFolderRenamedHere(true, "my folder/x/");
}
