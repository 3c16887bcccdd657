// The down side of the engine end to end: another device changes the
// account on the local cloud service, the pulls queue down tasks, the down
// operations apply them to a real sync folder; the local tree and the rows
// are checked after each step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <random>

#include "DBTestFolder.h"
#include "DownOpsFixture.h"
#include "LockHolderProcess.h"
#include "client/core/context/GlobalContext.h"
#include "client/core/db/LocalDatabases.h"
#include "client/core/protocol/RequestFrame.h"
#include "client/sync/SyncEngineLinks.h"
#include "client/sync/items/DownSyncFile.h"
#include "client/sync/SyncHelper.h"
#include "client/sync/SyncNotify.h"
#include "client/sync/ops/LocalNetErrorManager.h"
#include "client/sync/ops/SyncResult.h"
#include "client/sync/ops/down/DownOpSupport.h"
#include "client/sync/ops/down/SyncDownloadFileOp.h"
#include "client/sync/ops/up/ServiceFolderNames.h"
#include "client/sync/pull/ImmediateSyncFromServerOp.h"
#include "client/sync/pull/SyncFolderFromServerOp.h"
#include "client/sync/records/OwedFullPull.h"
#include "client/sync/records/SyncFileDataManager.h"
#include "client/sync/records/SyncRootFolder.h"
#include "win32/Windows.h"
#include "client/sync/tasks/DownSyncTask.h"
#include "client/sync/tasks/PendingVersionList.h"
#include "client/sync/tasks/UpSyncTask.h"
#include "win32/ManualClock.h"

using namespace downtest;
using wintest::LockHolderProcess;

namespace {

std::string Bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

using Tree = std::vector<std::string>;

bool HasPartFiles(const std::filesystem::path& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename().string().find(".dorv-part") != std::string::npos) return true;
  return false;
}

}  // namespace

// A first pull into an empty folder: nested folders, files of 0 bytes, one
// byte, exactly one range, one byte more than a range, and several ranges.
TEST_F(DownOpsTest, FullPullBuildsTheTreeWithOneRequestPerRange) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 b = Mkdir(a, "b");
  Put(m_rootID, "empty.txt", "");
  Put(m_rootID, "one.bin", "x");
  Put(a, "range.bin", Bytes(409600, 1));
  Put(a, "range+1.bin", Bytes(409601, 2));
  const juce::int64 big = Put(b, "big.bin", Bytes(1000000, 3));
  Admin("log/clear");

  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(LocalTree().size(), 7u);
  // 0 + 1 + 1 + 1 + 3 ranges (a range is 409,601 bytes); the empty file asks
  // nothing at all.
  EXPECT_EQ(Requests("downloadFile"), 6);
  EXPECT_EQ(Requests("downloadFileControl"), 4);
  EXPECT_EQ(RowPath(big), Local("a/b/big.bin").toStdString());
  EXPECT_EQ(RowMd5(big), Md5(Bytes(1000000, 3)));
  SyncFolderData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(b, row));
  EXPECT_EQ(row.m_FolderPath, Local("a/b"));
  EXPECT_EQ(row.m_ParentPath, "/" + juce::String(m_rootID) + "/" + juce::String(a) + "/");
  // Every local change was announced to the ignore list beforehand.
  for (const char* path : {"a", "a/b", "empty.txt", "one.bin", "a/b/big.bin"}) {
    const std::string entry = Local(path).toStdString();
    const auto ignored = IgnoredChanges();
    EXPECT_TRUE(std::any_of(ignored.begin(), ignored.end(), [&](const std::string& e) {
      return e.find("-> " + entry) != std::string::npos;
    })) << path;
  }
  EXPECT_FALSE(HasPartFiles(m_rootPath));
  // The root's version followed the applied changes.
  EXPECT_NE(SyncRootFolder::GetInstance()->GetGlobalVersion(), "0|0");
}

// Every kind of change another device makes reaches the folder through the
// incremental pull.
TEST_F(DownOpsTest, IncrementalPullAppliesAddModifyRenameMoveAndDelete) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 gone = Mkdir(m_rootID, "gone");
  Put(gone, "inside.txt", "inside");
  const juce::int64 f1 = Put(m_rootID, "f1.txt", "one");
  const juce::int64 f2 = Put(m_rootID, "f2.txt", "two");
  const juce::int64 f3 = Put(m_rootID, "f3.txt", "three");
  const juce::int64 f4 = Put(a, "f4.txt", "four");
  const juce::int64 f5 = Put(m_rootID, "f5.txt", "five");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(LocalTree(), ServerTree());

  Put(m_rootID, "f1.txt", "one, changed");
  Rename(f2, "f2-renamed.txt");
  Move(f3, a);
  Delete(f4);
  Delete(gone);
  Rename(a, "a2");
  const juce::int64 c = Mkdir(m_rootID, "c");
  Put(c, "new.txt", "new");
  // Renamed and changed at once: the old copy must not stay behind.
  Rename(f5, "f5-renamed.txt");
  Put(m_rootID, "f5-renamed.txt", "five, changed");

  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(f1), Local("f1.txt").toStdString());
  EXPECT_EQ(RowMd5(f1), Md5("one, changed"));
  EXPECT_EQ(RowPath(f2), Local("f2-renamed.txt").toStdString());
  EXPECT_EQ(RowPath(f3), Local("a2/f3.txt").toStdString());  // the folder's rename reached its rows
  EXPECT_EQ(RowPath(f4), "");
  EXPECT_EQ(RowPath(f5), Local("f5-renamed.txt").toStdString());
  EXPECT_EQ(RowMd5(f5), Md5("five, changed"));
  EXPECT_FALSE(SyncFileDataManager::IsFolderInDB(Local("gone")));
  EXPECT_FALSE(HasPartFiles(m_rootPath));
}

// A down operation never overwrites, moves away or deletes a local file
// whose content differs from the digest of the last sync.
TEST_F(DownOpsTest, LocalChangesSurviveEveryServerChange) {
  const juce::int64 d = Mkdir(m_rootID, "d");
  const juce::int64 kept = Put(d, "kept.txt", "server");
  Put(d, "plain.txt", "plain");
  const juce::int64 edited = Put(m_rootID, "edited.txt", "old");
  const juce::int64 deleted = Put(m_rootID, "deleted.txt", "old");
  const juce::int64 renamed = Put(m_rootID, "from.txt", "from");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();

  dorvtest::WriteFile(Path("edited.txt"), "mine");
  dorvtest::WriteFile(Path("deleted.txt"), "mine too");
  dorvtest::WriteFile(Path("d/kept.txt"), "my edit");
  dorvtest::WriteFile(Path("to.txt"), "not synced yet");  // the rename's target name
  Put(m_rootID, "edited.txt", "theirs");
  Delete(deleted);
  Delete(d);
  Rename(renamed, "to.txt");

  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(dorvtest::ReadFile(Path("edited.txt")), "mine");
  EXPECT_EQ(RowMd5(edited), Md5("old"));  // still the last sync's: the edit goes up
  EXPECT_EQ(dorvtest::ReadFile(Path("deleted.txt")), "mine too");
  EXPECT_EQ(dorvtest::ReadFile(Path("d/kept.txt")), "my edit");
  EXPECT_FALSE(std::filesystem::exists(Path("d/plain.txt")));
  EXPECT_EQ(RowMd5(kept), "");  // deleted with its folder: the edit goes up as a new file
  EXPECT_EQ(dorvtest::ReadFile(Path("to.txt")), "not synced yet");
  EXPECT_EQ(dorvtest::ReadFile(Path("from.txt")), "from");
  EXPECT_FALSE(HasPartFiles(m_rootPath));
}

// An upload of this computer ended while a full pull asked the service for
// its tree: the listing, older than the upload, lacks the file its success
// wrote a row for. That file stays here with its row; a row older than the
// question, whose file the service no longer lists, still goes with it.
TEST_F(DownOpsTest, AFullPullLeavesAFileUploadedWhileTheServiceWasAsked) {
  const juce::int64 d = Mkdir(m_rootID, "d");
  const juce::int64 old = Put(d, "old.txt", "old");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Delete(old);

  Fault("op=getDirFiles&delayMs=1500");
  auto pull = std::async(std::launch::async, [this] { return FullPull(); });
  for (int i = 0; i < 2000 && !Admin("faults")["faults"].empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(Admin("faults")["faults"].empty());  // the listing is on its way
  // What the upload's success writes meanwhile.
  const juce::int64 uploaded = 987654321;
  dorvtest::WriteFile(Path("d/new.txt"), "new");
  SyncFileData row;
  row.m_FileID = uploaded;
  row.m_ParentID = d;
  row.m_FileName = "new.txt";
  row.m_FilePath = Local("d/new.txt");
  row.m_VersionValue = "1|1000000";
  row.m_Md5 = juce::String(Md5("new").c_str());
  row.m_FileSize = 3;
  ASSERT_TRUE(SaveSyncFileData(row));
  ASSERT_EQ(pull.get(), SYNC_RESULT_SUCCESS);
  Drain();

  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"d/", "d/new.txt=new"}));
  EXPECT_EQ(RowPath(uploaded), Local("d/new.txt").toStdString());
  EXPECT_EQ(RowPath(old), "");
}

// Another device renamed a file by case and swapped it for a folder of that
// name while it was edited here: the edit keeps the file, which leaves the
// deleted item's row and goes up as new. Kept, the row would call the synced
// content the file's own, and the edit written back to that content before
// the watcher told of it would be taken for no change: the file would stay
// here only. Nor does its upload adopt the deleted item from the root's
// listing an earlier upload took, when the file holds that content again.
TEST_F(DownOpsTest, AFileEditedHereAndDeletedOnTheServiceLeavesItsRowAndGoesUp) {
  const juce::int64 id = Put(m_rootID, "smile.md", "");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(RowMd5(id), Md5(""));
  ServiceFolderNames::Get().Clear();
  ServerFileInfo listed;
  ASSERT_TRUE(ServiceFolderNames::Get().FindSameFile(CurrentRequestHeader(), m_rootID, "smile.md", Md5(""), 0, listed));

  dorvtest::WriteFile(Path("smile.md"), "an edit");
  Rename(id, "Smile.md");
  Delete(id);
  Put(Mkdir(m_rootID, "Smile.md"), "inner.txt", "inner");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();

  EXPECT_EQ(LocalTree(), (Tree{"Smile.md/", "Smile.md/inner.txt=inner", "smile.md=an edit"}));
  EXPECT_EQ(RowPath(id), "");
  SyncFileData row;
  EXPECT_FALSE(SyncFileDataManager::SelectSyncFileData(Local("smile.md"), row));
  EXPECT_EQ(m_localAdds, std::vector<std::string>{Local("smile.md").toStdString()});
  EXPECT_FALSE(ServiceFolderNames::Get().FindSameFile(CurrentRequestHeader(), m_rootID, "smile.md", Md5(""), 0, listed));
}

// A file renamed here a moment ago (the watcher has not said so yet): an
// edit pulled meanwhile waits for the rename instead of making the file
// again under its old name, and lands under the new one once the rename
// has gone up and moved the row.
TEST_F(DownOpsTest, AnEditForAFileThatLeftItsNameWaitsForThatChange) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 f = Put(m_rootID, "f.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "f.txt", "v2");
  std::filesystem::rename(Path("f.txt"), Path("g.txt"));
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(3), std::vector<int>(3, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN));
  EXPECT_EQ(LocalTree(), std::vector<std::string>{"g.txt=v1"});

  // What the rename's success writes.
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("f.txt"), row));
  row.m_FilePath = Local("g.txt");
  ASSERT_TRUE(SaveSyncFileData(row));
  clock.Advance(1000);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), std::vector<std::string>{"g.txt=v2"});
  EXPECT_EQ(RowPath(f), Local("g.txt").toStdString());
  EXPECT_EQ(RowMd5(f), Md5("v2"));
}

// Two pulls listed a new file, the second after the service renamed it (and,
// for the second file, changed it): both found no row, so both queued an
// addition. The first puts the file in place under its old name; the second
// carries it to the new name instead of fetching a second copy beside it.
TEST_F(DownOpsTest, ANewFileRenamedBeforeItsFirstDownloadRanEndsUnderItsNewNameOnly) {
  const juce::int64 f = Put(m_rootID, "f.txt", "v1");
  const juce::int64 e = Put(m_rootID, "e.txt", "e1");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Rename(f, "g.txt");
  Rename(e, "h.txt");
  Put(m_rootID, "h.txt", "e2");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"g.txt=v1", "h.txt=e2"}));
  EXPECT_EQ(RowPath(f), Local("g.txt").toStdString());
  EXPECT_EQ(RowPath(e), Local("h.txt").toStdString());
  EXPECT_EQ(RowMd5(e), Md5("e2"));
  EXPECT_FALSE(HasPartFiles(m_rootPath));
}

// Another folder renamed here to the name a service rename takes, its change
// still on its way up: the service's rename waits for it rather than take
// that folder for its own, and lands once the name is free.
TEST_F(DownOpsTest, AServiceFolderRenameWaitsForAnotherFolderRenamedHereToItsName) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 d = Mkdir(m_rootID, "d");
  const juce::int64 e = Mkdir(m_rootID, "e");
  Put(e, "x.txt", "x");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Rename(d, "P");
  std::filesystem::rename(Path("e"), Path("P"));
  bool pending = true;
  SyncEngineLinks links;
  links.isPathPending = [&](const juce::String& path) { return pending && path == Local("P"); };
  InstallSyncEngineLinks(links);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"P/", "P/x.txt=x", "d/"}));

  // The other folder's rename went up and took another name.
  std::filesystem::rename(Path("P"), Path("P (1)"));
  SyncFileDataManager::ReplacePathPrefix(Local("e/"), Local("P (1)/"));
  pending = false;
  clock.Advance(1000);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"P (1)/", "P (1)/x.txt=x", "P/"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(d), Local("P"));
}

// The user made a folder of the name another device's move or rename brings
// here and renamed it a moment later, the reports still on their way. The
// service's change waits for them: placed first, the folder would stand where
// the user's rename reports its source, and that rename would go up as this
// folder's. Once the user's change has gone up, the folder lands.
TEST_F(DownOpsTest, AServiceFolderChangeWaitsForTheUsersChangeAtItsNewPlace) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 d = Mkdir(m_rootID, "d");
  const juce::int64 moved = Mkdir(m_rootID, "box");
  const juce::int64 renamed = Mkdir(m_rootID, "tin");
  Put(moved, "x.txt", "x");
  Put(renamed, "y.txt", "y");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  for (const char* made : {"d/box", "lid"}) std::filesystem::create_directory(Path(made));
  std::filesystem::rename(Path("d/box"), Path("d/mine"));
  std::filesystem::rename(Path("lid"), Path("mine"));
  Move(moved, d);
  Rename(renamed, "lid");
  bool pending = true;
  SetPending([&](const juce::String& path) {
    return pending && (path == Local("d/box") || path == Local("lid"));
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  const std::vector<int> waits(2, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  EXPECT_EQ(Drain(2), waits);
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"box/", "box/x.txt=x", "d/", "d/mine/", "mine/", "tin/",
                                                   "tin/y.txt=y"}));

  pending = false;
  clock.Advance(1000);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"d/", "d/box/", "d/box/x.txt=x", "d/mine/", "lid/", "lid/y.txt=y",
                                                   "mine/"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(moved), Local("d/box"));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(renamed), Local("lid"));
}

// The user removed folder box here, the removal still to go up, while
// another device moved it into d. The pulled move finds the folder gone and
// waits for that removal, and the queues say so for box and what holds it:
// the removal, waiting for the pull of its own version, would otherwise wait
// for this very pull.
TEST_F(DownOpsTest, APulledMoveOfAFolderRemovedHereTellsThatThePullWaitsForTheRemoval) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 d = Mkdir(m_rootID, "d");
  const juce::int64 box = Mkdir(m_rootID, "box");
  Put(box, "x.txt", "x");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::remove_all(Path("box"));
  SetPending([&](const juce::String& path) { return path == Local("box"); });
  Move(box, d);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_TRUE(m_manager->WaitsForChangeAtOrBelow(Local("box")));
  EXPECT_TRUE(m_manager->WaitsForChangeAtOrBelow(juce::String(m_rootPath.string())));
  EXPECT_FALSE(m_manager->WaitsForChangeAtOrBelow(Local("d")));
  EXPECT_EQ(LocalTree(), std::vector<std::string>{"d/"});
}

// The user renamed a.txt to c.txt here, the report still on its way, while
// another device removed a.txt and renamed b.txt to its name. The pulled
// rename waits for that report: put on the name the user's file just left,
// b.txt's item would stand at the source of the user's rename, which would
// then go up as a new file beside the item the service still keeps.
TEST_F(DownOpsTest, APulledRenameWaitsForAChangeOfTheUsersNamingItsNewName) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 a = Put(m_rootID, "a.txt", "a");
  const juce::int64 b = Put(m_rootID, "b.txt", "b");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("a.txt"), Path("c.txt"));
  Delete(a);
  Rename(b, "a.txt");
  bool pending = true;
  SetPending([&](const juce::String& path) { return pending && (path == Local("a.txt") || path == Local("c.txt")); });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int turn = 0; turn < 3; ++turn) {
    Drain();
    clock.Advance(60000);
  }
  EXPECT_EQ(LocalTree(), (Tree{"b.txt=b", "c.txt=a"}));
  EXPECT_EQ(RowPath(b), Local("b.txt").toStdString());

  pending = false;
  for (int turn = 0; turn < 5 && !m_manager->AreQueuesEmpty(); ++turn) {
    clock.Advance(60000);
    Drain();
  }
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (Tree{"a.txt=b", "c.txt=a"}));
  EXPECT_EQ(RowPath(b), Local("a.txt").toStdString());
}

// The user renamed a folder here to the name another device's move brings,
// the rename still to go up. The move waits for it instead of merging into
// that folder: the service gives the renamed folder another name, and the
// rename's answer would take the moved folder's items along under it.
TEST_F(DownOpsTest, AServiceFolderMoveWaitsForAFolderRenamedHereToItsName) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 d = Mkdir(m_rootID, "d");
  const juce::int64 moved = Mkdir(m_rootID, "box");
  const juce::int64 renamed = Mkdir(d, "R");
  Put(moved, "x.txt", "x");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("d/R"), Path("d/box"));
  Move(moved, d);
  bool queued = true;
  SyncEngineLinks links = GetSyncEngineLinks();
  links.isLocalFolderRenameTarget = [&](const juce::String& path) { return queued && path == Local("d/box"); };
  InstallSyncEngineLinks(links);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"box/", "box/x.txt=x", "d/", "d/box/"}));

  // The rename went up and the service named the folder "box (1)".
  std::filesystem::rename(Path("d/box"), Path("d/box (1)"));
  SyncFolderData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(renamed, row));
  row.m_FolderPath = Local("d/box (1)");
  SaveSyncFolderData(row);
  queued = false;
  clock.Advance(1000);
  Drain();
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"d/", "d/box (1)/", "d/box/", "d/box/x.txt=x"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(moved), Local("d/box"));
}

// The user renamed Docs/sub to Docs/new while another device moved Docs
// into dst, the rename still to go up. The move waits for it: rebuilt at
// once, sub would stand empty at the new place under its old name while new
// went up at the old place as a second folder with a second copy of its file.
// Once the rename is up, the folder goes with Docs under its new name.
TEST_F(DownOpsTest, AServiceFolderMoveWaitsForTheChangeOfAFolderInsideThatLeftHere) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 docs = Mkdir(m_rootID, "Docs");
  const juce::int64 sub = Mkdir(docs, "sub");
  Put(sub, "inner.txt", "inner");
  Put(docs, "a.txt", "a");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("Docs/sub"), Path("Docs/new"));
  Move(docs, dst);
  bool pending = true;
  SetPending([&](const juce::String& path) {
    return pending && (path == Local("Docs/sub") || path.startsWith(Local("Docs/sub/")));
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int wait = 0; wait < 3; ++wait) {
    EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
    clock.Advance(60000);
  }
  EXPECT_EQ(LocalTree(), (Tree{"Docs/", "Docs/a.txt=a", "Docs/new/", "Docs/new/inner.txt=inner", "dst/"}));

  // The rename goes up, and what its success writes.
  Rename(sub, "new");
  SyncFolderData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(sub, row));
  row.m_FolderName = "new";
  row.m_FolderPath = Local("Docs/new");
  ASSERT_TRUE(SaveSyncFolderData(row));
  ASSERT_TRUE(SyncFileDataManager::ReplacePathPrefix(Local("Docs/sub/"), Local("Docs/new/")));
  pending = false;
  clock.Advance(60000);
  Drain();
  const Tree moved{"dst/", "dst/Docs/", "dst/Docs/a.txt=a", "dst/Docs/new/", "dst/Docs/new/inner.txt=inner"};
  EXPECT_EQ(LocalTree(), moved);
  EXPECT_EQ(ServerTree(), moved);
  EXPECT_TRUE(m_localAdds.empty());
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(sub), Local("dst/Docs/new"));
}

// The user moved Docs/sub into P here while another device moved Docs into
// dst, and the watcher has not read that move yet: nothing names sub as
// pending, but its folder is gone. Rebuilt at once, sub would be made again
// in dst/Docs and its file downloaded a second time, and the user's move,
// whose rows now named the new place, went up as a new folder and file. The
// move waits once to let the report come in, then for the change itself.
TEST_F(DownOpsTest, AServiceFolderMoveWaitsForAFolderMovedOutOfItWhoseReportIsNotReadYet) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 docs = Mkdir(m_rootID, "Docs");
  const juce::int64 sub = Mkdir(docs, "sub");
  const juce::int64 inner = Put(sub, "inner.txt", "inner");
  Put(docs, "a.txt", "a");
  const juce::int64 p = Mkdir(m_rootID, "P");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("Docs/sub"), Path("P/sub"));
  Move(docs, dst);
  bool reported = false;
  SetPending([&](const juce::String& path) {
    return reported && (path == Local("Docs/sub") || path.startsWith(Local("Docs/sub/")));
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  const Tree untouched{"Docs/", "Docs/a.txt=a", "P/", "P/sub/", "P/sub/inner.txt=inner", "dst/"};
  EXPECT_EQ(LocalTree(), untouched);

  // The report comes in: the move waits on for the change to go up.
  reported = true;
  clock.Advance(60000);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(LocalTree(), untouched);

  // The move goes up, and what its success writes.
  Move(sub, p);
  SyncFolderData row, parent;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(sub, row));
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(p, parent));
  row.m_ParentID = p;
  row.m_FolderPath = Local("P/sub");
  row.m_ParentPath = parent.m_ParentPath + juce::String(p) + "/";
  ASSERT_TRUE(SaveSyncFolderData(row));
  ASSERT_TRUE(SyncFileDataManager::ReplacePathPrefix(Local("Docs/sub/"), Local("P/sub/")));
  reported = false;
  clock.Advance(60000);
  Drain();
  const Tree moved{"P/", "P/sub/", "P/sub/inner.txt=inner", "dst/", "dst/Docs/", "dst/Docs/a.txt=a"};
  EXPECT_EQ(LocalTree(), moved);
  EXPECT_EQ(ServerTree(), moved);
  EXPECT_TRUE(m_localAdds.empty());
  EXPECT_EQ(RowPath(inner), Local("P/sub/inner.txt").toStdString());
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(docs), Local("dst/Docs"));
}

// The user moved Docs/x.txt into Docs/sub here while another device moved
// Docs into dst, the move listed before the user's went up. The file's row
// still names Docs/x.txt: rebuilt now, the move would leave Docs/sub/x.txt
// behind in a Docs made again at the old place, and it would go up there as a
// new file beside the service's x.txt, moved with the folder. The move waits
// for the user's change; once that is up, it carries the file.
TEST_F(DownOpsTest, AServiceFolderMoveWaitsForTheChangeOfAFileMovedWithinIt) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 docs = Mkdir(m_rootID, "Docs");
  const juce::int64 sub = Mkdir(docs, "sub");
  Put(sub, "inner.txt", "inner");
  const juce::int64 x = Put(docs, "x.txt", "x");
  Put(docs, "a.txt", "a");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("Docs/x.txt"), Path("Docs/sub/x.txt"));
  Move(docs, dst);
  bool pending = true;
  SetPending([&](const juce::String& path) {
    return pending && (path == Local("Docs/x.txt") || path == Local("Docs/sub/x.txt"));
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int wait = 0; wait < 3; ++wait) {
    EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
    clock.Advance(60000);
  }
  EXPECT_EQ(LocalTree(), (Tree{"Docs/", "Docs/a.txt=a", "Docs/sub/", "Docs/sub/inner.txt=inner", "Docs/sub/x.txt=x",
                               "dst/"}));

  // The move goes up, and what its success writes.
  Move(x, sub);
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("Docs/x.txt"), row));
  row.m_FilePath = Local("Docs/sub/x.txt");
  row.m_ParentID = sub;
  ASSERT_TRUE(SaveSyncFileData(row));
  pending = false;
  clock.Advance(60000);
  Drain();
  const Tree moved{"dst/", "dst/Docs/", "dst/Docs/a.txt=a", "dst/Docs/sub/", "dst/Docs/sub/inner.txt=inner",
                   "dst/Docs/sub/x.txt=x"};
  EXPECT_EQ(LocalTree(), moved);
  EXPECT_EQ(ServerTree(), moved);
  EXPECT_TRUE(m_localAdds.empty());
  EXPECT_EQ(RowPath(x), Local("dst/Docs/sub/x.txt").toStdString());
}

// Both sides changed Q/b.txt: the program kept the local version beside as
// Q/b (1).txt (gone up since) and the service's version is to come down
// under the old name. Before it does, another device moves Q into dst; the
// watcher still held the program's own rename of b.txt, so the move left the
// file's row at the old place for a change that never goes up. The service's
// version comes down into the moved folder: it waited for the old one, gone
// for good, and never came.
TEST_F(DownOpsTest, TheServiceVersionOfAFileKeptBesideComesIntoItsMovedFolder) {
  const juce::int64 q = Mkdir(m_rootID, "Q");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  const juce::int64 b = Put(q, "b.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("Q/b.txt"), Path("Q/b (1).txt"));
  dorvtest::WriteFile(Path("Q/b (1).txt"), "mine");
  SyncDownloadFileOp::NameFreedForService(Local("Q/b.txt"));
  Put(q, "b (1).txt", "mine");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();

  Move(q, dst);
  Put(q, "b.txt", "v2");
  bool pending = true;
  SetPending([&](const juce::String& path) { return pending && path == Local("Q/b.txt"); });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_SUCCESS});
  ASSERT_FALSE(std::filesystem::exists(Path("Q")));
  pending = false;
  Drain();
  const Tree moved{"dst/", "dst/Q/", "dst/Q/b (1).txt=mine", "dst/Q/b.txt=v2"};
  EXPECT_EQ(LocalTree(), moved);
  EXPECT_EQ(ServerTree(), moved);
  EXPECT_EQ(RowPath(b), Local("dst/Q/b.txt").toStdString());
  EXPECT_EQ(RowMd5(b), Md5("v2"));
}

// Another device moved Docs/sub into dst while the user deleted Docs here
// (swapped it for a file), the move listed before that deletion went up. The
// deletion took the rows of all Docs held here, sub's among them, while the
// service, which had moved sub away, kept it. The move finds no row for sub:
// a full pull brings it, with what it holds, to where the service has it.
TEST_F(DownOpsTest, AServiceFolderMoveOfAFolderWhoseRowsADeletionHereTookBringsIt) {
  const juce::int64 docs = Mkdir(m_rootID, "Docs");
  const juce::int64 sub = Mkdir(docs, "sub");
  Put(sub, "inner.txt", "inner");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Move(sub, dst);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);

  // The swap, and what the deletion's success on the service leaves here.
  std::filesystem::remove_all(Path("Docs"));
  dorvtest::WriteFile(Path("Docs"), "swapped");
  Delete(docs);
  SyncFileDataManager::DeleteFolderContents(docs);
  SyncFileDataManager::DeleteFolderByID(docs);
  Drain();
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (Tree{"Docs=swapped", "dst/", "dst/sub/", "dst/sub/inner.txt=inner"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(sub), Local("dst/sub"));
}

// The program dropped the folder S here itself, with its row, when the
// service no longer had it; the rows of its files stay, as another device
// moved them into T. Their pulled moves find neither file nor folder: nothing
// of S is still to go up, so each is fetched into T at once, not after a
// turn's wait apiece. The file of U, renamed here to V with its row still at
// the old name, does wait a turn for that rename.
TEST_F(DownOpsTest, AMoveOutOfAFolderTheProgramDroppedFetchesTheFileAtOnce) {
  const juce::int64 s = Mkdir(m_rootID, "S");
  const juce::int64 a = Put(s, "a.txt", "a");
  const juce::int64 b = Put(s, "b.txt", "b");
  const juce::int64 u = Mkdir(m_rootID, "U");
  const juce::int64 c = Put(u, "c.txt", "c");
  const juce::int64 t = Mkdir(m_rootID, "T");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::remove_all(Path("S"));
  ASSERT_TRUE(SyncFileDataManager::DeleteFolderByID(s));
  std::filesystem::rename(Path("U"), Path("V"));
  Move(a, t);
  Move(b, t);
  Delete(s);
  Move(c, t);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  const std::vector<int> results = Drain();
  EXPECT_EQ(std::count(results.begin(), results.end(), SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK), 1)
      << ::testing::PrintToString(results);
  EXPECT_EQ(dorvtest::ReadFile(Path("T/a.txt")), "a");
  EXPECT_EQ(dorvtest::ReadFile(Path("T/b.txt")), "b");
  EXPECT_EQ(RowPath(a), Local("T/a.txt").toStdString());
  EXPECT_EQ(RowPath(b), Local("T/b.txt").toStdString());
  EXPECT_FALSE(std::filesystem::exists(Path("S")));
}

// The user swapped the synced folder S for a file (and moved a file out of
// it) while the service renamed it; the watcher still holds those reports.
// The service's rename waits for them rather than take the folder for lost:
// forgetting its rows and bringing it back whole would make both reports
// unknowable and return what the user moved out and deleted. With no change
// on its way, the folder does come back under its new name.
TEST_F(DownOpsTest, AServiceFolderRenameWaitsForTheChangeOfAFolderThatLeftHere) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 s = Mkdir(m_rootID, "S");
  Put(s, "a.txt", "a");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Rename(s, "P");
  std::filesystem::rename(Path("S/a.txt"), Path("a.txt"));
  std::filesystem::remove_all(Path("S"));
  dorvtest::WriteFile(Path("S"), "swapped");
  bool pending = true;
  SetPending([&](const juce::String& path) { return pending && path == Local("S"); });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int wait = 0; wait < 3; ++wait) {
    EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
    clock.Advance(60000);
  }
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"S=swapped", "a.txt=a"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(s), Local("S"));
  EXPECT_TRUE(SyncFileDataManager::IsFileInDB(Local("S/a.txt")));

  pending = false;
  clock.Advance(60000);
  Drain();
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(s), Local("P"));
  EXPECT_EQ(dorvtest::ReadFile(Path("P/a.txt")), "a");
}

// The user renamed a folder here and at once made another of its old name,
// the rename still to go up, while another device renamed (by case) or moved
// the folder. The service's change waits for the user's rename rather than
// take the new folder for the old one: taken, the new folder would leave its
// place and its addition would follow the rename up, so it would stay on this
// device only. Once the rename is up, the row holds the newer version and the
// older change is passed over.
TEST_F(DownOpsTest, AServiceFolderChangeLeavesTheFolderMadeWhereTheRenamedOneStood) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  struct Case {
    std::string name, renamedTo;
    std::function<void(juce::int64)> serviceChange;
  };
  const juce::int64 d = Mkdir(m_rootID, "d");
  const std::vector<Case> cases = {
      {"box", "P", [&](juce::int64 id) { Rename(id, "Box"); }},
      {"crate", "Q", [&](juce::int64 id) { Move(id, d); }},
  };
  std::vector<juce::int64> ids;
  Tree expected{"d/"};
  for (const Case& c : cases) {
    ids.push_back(Mkdir(m_rootID, c.name));
    Put(ids.back(), "a.txt", "a");
    expected.insert(expected.end(), {c.name + "/", c.name + "/a.txt=a"});
  }
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const juce::int64 id = ids[i];
    SCOPED_TRACE(c.name);
    c.serviceChange(id);
    std::filesystem::rename(Path(c.name), Path(c.renamedTo));
    std::filesystem::create_directory(Path(c.name));
    bool queued = true;
    SyncEngineLinks links = GetSyncEngineLinks();
    links.pathAfterLocalFolderRenames = [&](const juce::String& path) {
      return queued && path == Local(c.name) ? Local(c.renamedTo) : path;
    };
    InstallSyncEngineLinks(links);
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
    expected.erase(std::find(expected.begin(), expected.end(), c.name + "/a.txt=a"));
    expected.insert(expected.end(), {c.renamedTo + "/", c.renamedTo + "/a.txt=a"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LocalTree(), expected);

    // The rename went up: the row names the new place, with the version the
    // service gave it.
    SyncFolderData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(id, row));
    row.m_FolderName = juce::String(c.renamedTo);
    row.m_FolderPath = Local(c.renamedTo);
    row.m_VersionValue = "9|999999";
    ASSERT_TRUE(SaveSyncFolderData(row));
    SyncFileDataManager::ReplacePathPrefix(Local(c.name + "/"), Local(c.renamedTo + "/"));
    queued = false;
    clock.Advance(60000);
    Drain();
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(LocalTree(), expected);
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(id), Local(c.renamedTo));
  }
}

// Another device took folder `docs` into a new folder and gave that one the
// name `docs`. Either pull lists the new folder first and may run its
// creation before the old folder's move is queued (the listing is queued as
// it is read): the old folder, which the same listing places inside the new
// one, is not taken for it, or its files would stay in the new folder with
// no rows and the old one be made anew, empty, inside.
TEST_F(DownOpsTest, AFolderTheServiceTookIntoANewFolderOfItsNameIsNotTakenForIt) {
  const std::vector<std::pair<std::string, std::function<int()>>> pulls = {
      {"docs", [this] { return FullPull(); }}, {"notes", [this] { return IncrementalPull(); }}};
  Tree expected;
  for (const auto& [top, pull] : pulls) {
    SCOPED_TRACE(top);
    const juce::int64 old = Mkdir(m_rootID, top);
    const juce::int64 file = Put(old, "a.txt", "a");
    ASSERT_EQ(pull(), SYNC_RESULT_SUCCESS);
    Drain();
    const juce::int64 box = Mkdir(m_rootID, "box");
    Move(old, box);
    Rename(box, top);

    ASSERT_EQ(pull(), SYNC_RESULT_SUCCESS);
    m_manager->DropTasksOfGone(false, old);  // its move not queued yet
    Drain();
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);  // the rest of the listing
    Drain();

    expected.insert(expected.end(), {top + "/", top + "/" + top + "/", top + "/" + top + "/a.txt=a"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LocalTree(), expected);
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(box), Local(top));
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(old), Local(top + "/" + top));
    EXPECT_EQ(RowPath(file), Local(top + "/" + top + "/a.txt").toStdString());
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
  }
}

// The same, while a change of the user's names the old folder: it stays where
// the user left it, and the new folder waits rather than take it.
TEST_F(DownOpsTest, ANewFolderWaitsForAListedFolderAtItsNameThatAChangeOfTheUsersNames) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 docs = Mkdir(m_rootID, "docs");
  Put(docs, "a.txt", "a");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  const juce::int64 box = Mkdir(m_rootID, "box");
  Move(docs, box);
  Rename(box, "docs");

  SetPending([&](const juce::String& path) { return path == Local("docs"); });
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  m_manager->DropTasksOfGone(false, docs);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(docs), Local("docs"));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(box), "");
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"docs/", "docs/a.txt=a"}));

  SetPending(nullptr);
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  DrainAdvancing([&] { clock.Advance(60000); });
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"docs/", "docs/docs/", "docs/docs/a.txt=a"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(docs), Local("docs/docs"));
}

// The user moved folder P away here (sent up as a new folder and P's
// removal) and renamed folder X to P, both still to go up, while another
// device renamed or moved P/Q. The row still places P/Q where X's Q stands
// now; the service's change waits rather than rename or move X's Q, which
// would then stand twice: once here where the service's change took it, and
// once where the pull of X's unchanged rows brings it back.
TEST_F(DownOpsTest, AServiceFolderChangeLeavesTheFolderARenameHereBroughtToItsPlace) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 d = Mkdir(m_rootID, "d");
  struct Case {
    std::string left, renamed;  // the folder moved away here, the one renamed to its name
    std::function<void(juce::int64)> serviceChange;
    juce::int64 q = 0;
  };
  std::vector<Case> cases = {
      {"P", "X", [&](juce::int64 id) { Rename(id, "docs"); }},
      {"R", "W", [&](juce::int64 id) { Move(id, d); }},
  };
  for (Case& c : cases) {
    c.q = Mkdir(Mkdir(m_rootID, c.left), "Q");
    Put(c.q, "a.txt", "a");
    Put(Mkdir(Mkdir(m_rootID, c.renamed), "Q"), "b.txt", "b");
  }
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  for (const Case& c : cases) {
    std::filesystem::rename(Path(c.left), Path("away " + c.left));
    std::filesystem::rename(Path(c.renamed), Path(c.left));
    c.serviceChange(c.q);
  }
  SyncEngineLinks links = GetSyncEngineLinks();
  links.pathBeforeLocalFolderRenames = [&](const juce::String& path) {
    for (const Case& c : cases) {
      const juce::String top = Local(c.left);
      if (path == top || path.startsWith(top + "/")) return Local(c.renamed) + path.substring(top.length());
    }
    return path;
  };
  InstallSyncEngineLinks(links);
  const std::vector<std::string> here = LocalTree();
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(2), (std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN}));
  EXPECT_EQ(LocalTree(), here);
  for (const Case& c : cases) EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(c.q), Local(c.left + "/Q"));
}

// While the program was not running, the user moved folder T into Q, and
// another device renamed T's folder S to P. The start-up walk sends the move
// as a new folder, its files moved into it, and T's deletion: S's own path
// names no change, but its file's move is still to go up. The service's
// rename waits for it: S's rows forgotten, the move would find no item, the
// file would go up as a new one, and the pull would bring the old one back
// in P beside it. With nothing of S on its way, the full pull brings S.
TEST_F(DownOpsTest, AServiceFolderRenameWaitsForAFileMovedOutOfTheFolderHere) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 t = Mkdir(m_rootID, "T");
  const juce::int64 s = Mkdir(t, "S");
  Put(s, "a.txt", "a");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Rename(s, "P");
  std::filesystem::create_directory(Path("Q"));
  std::filesystem::rename(Path("T"), Path("Q/T"));
  bool pending = true;
  SetPending([&](const juce::String& path) {
    return path == Local("T") || (pending && path == Local("T/S/a.txt"));
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int wait = 0; wait < 3; ++wait) {
    EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
    clock.Advance(60000);
  }
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(s), Local("T/S"));
  EXPECT_TRUE(SyncFileDataManager::IsFileInDB(Local("T/S/a.txt")));
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"Q/", "Q/T/", "Q/T/S/", "Q/T/S/a.txt=a"}));

  pending = false;
  clock.Advance(60000);
  EXPECT_NE(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_FALSE(SyncFileDataManager::IsFileInDB(Local("T/S/a.txt")));
}

// The user renamed folder b to docs here, then renamed docs/c/inner.txt to
// x.txt and moved docs into d, all still to go up, while another device moved
// b/c into R. The rows keep b/c/... until the folder rename is up; the file's
// rename names docs/c/inner.txt. The service's move finds b/c gone and waits
// for that rename as for one under the rows' own path: the rows forgotten,
// the rename would find no row, x.txt would go up as a new file and the pull
// would bring inner.txt down into R beside it.
TEST_F(DownOpsTest, AServiceFolderMoveWaitsForAFileRenamedHereUnderAQueuedFolderRename) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 b = Mkdir(m_rootID, "b");
  const juce::int64 c = Mkdir(b, "c");
  const juce::int64 r = Mkdir(m_rootID, "R");
  const juce::int64 inner = Put(c, "inner.txt", "i");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Move(c, r);
  std::filesystem::create_directory(Path("d"));
  std::filesystem::rename(Path("b"), Path("d/docs"));
  std::filesystem::rename(Path("d/docs/c/inner.txt"), Path("d/docs/c/x.txt"));
  SyncEngineLinks links;
  links.pathAfterLocalFolderRenames = [&](const juce::String& path) {
    const juce::String from = Local("b");
    return path == from || path.startsWith(from + "/") ? Local("docs") + path.substring(from.length()) : path;
  };
  InstallSyncEngineLinks(links);
  bool pending = true;
  SetPending([&](const juce::String& path) {
    return pending && (path == Local("docs/c/inner.txt") || path == Local("docs/c/x.txt"));
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int wait = 0; wait < 3; ++wait) {
    EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
    clock.Advance(60000);
  }
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(c), Local("b/c"));
  EXPECT_EQ(RowPath(inner), Local("b/c/inner.txt").toStdString());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"R/", "d/", "d/docs/", "d/docs/c/", "d/docs/c/x.txt=i"}));

  pending = false;
  clock.Advance(60000);
  EXPECT_NE(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(RowPath(inner), "");
}

// The user removed src/b.txt here, its report still in the watcher, while
// another device moved src into dst. Moving on, the service's move emptied
// src and removed it, and the watcher folded the file's removal into that
// removal of the program's own: it never went up, and the service kept b.txt
// in dst/src. The move waits for the report; then leaves b.txt's row to it.
TEST_F(DownOpsTest, AServiceFolderMoveWaitsForTheReportOfAFileRemovedHere) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 src = Mkdir(m_rootID, "src");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  Put(src, "a.txt", "a");
  const juce::int64 b = Put(src, "b.txt", "b");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Move(src, dst);
  std::filesystem::remove(Path("src/b.txt"));
  bool held = true;
  SyncEngineLinks links;
  links.isPathReported = [&](const juce::String& path) { return held && path == Local("src/b.txt"); };
  InstallSyncEngineLinks(links);
  SetPending([&](const juce::String& path) { return path == Local("src/b.txt"); });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(LocalTree(), (Tree{"dst/", "src/", "src/a.txt=a"}));

  held = false;
  clock.Advance(60000);
  EXPECT_NE(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  EXPECT_EQ(LocalTree(), (Tree{"dst/", "dst/src/", "dst/src/a.txt=a"}));
  EXPECT_EQ(RowPath(b), Local("src/b.txt").toStdString());
}

// This device deleted folder B and the user made one of that name again at
// once, empty but for an empty folder; its addition is still to go up. The
// pull brings the deletion back, its rows gone here already: the folder at
// that place is the user's new one and stays.
TEST_F(DownOpsTest, TheDeletionOfAFolderMadeAgainHereWithItsAdditionStillToGoLeavesIt) {
  const juce::int64 b = Mkdir(m_rootID, "B");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_TRUE(std::filesystem::is_directory(Path("B")));
  Delete(b);
  ASSERT_TRUE(SyncFileDataManager::DeleteFolderByID(b));
  std::filesystem::create_directory(Path("B/inner"));
  SetPending([&](const juce::String& path) { return path == Local("B") || path == Local("B/inner"); });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"B/", "B/inner/"}));
}

// Another device took P away while the user moved the folder docs into it
// here, the move not reported yet (the row still names docs): the deletion
// leaves the user's folder, and P with it, for that report to take up.
TEST_F(DownOpsTest, TheDeletionOfAFolderLeavesAFolderMovedIntoItHere) {
  const juce::int64 docs = Mkdir(m_rootID, "docs");
  const juce::int64 p = Mkdir(m_rootID, "P");
  Put(p, "a.txt", "a");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("docs"), Path("P/docs"));
  Delete(p);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"P/", "P/docs/"}));
  SyncFolderData row;
  EXPECT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(docs, row));
}

// Another device replaced the folder B by a file B while the user had put a
// file into it here: the folder's deletion keeps it for that file. Once the
// user removed that file again, the empty folder no longer holds the name:
// the service's file takes it. A new empty folder still to go up stays.
TEST_F(DownOpsTest, AFolderReplacedByAFileOnTheServiceMakesRoomOnceEmptied) {
  for (const bool stillToGoUp : {false, true}) {
    const std::string name = stillToGoUp ? "new" : "left";
    SCOPED_TRACE(name);
    const juce::int64 b = Mkdir(m_rootID, name);
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    std::ofstream(Path(name + "/mine.txt"), std::ios::binary) << "the user's file";
    Delete(b);
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    ASSERT_TRUE(std::filesystem::is_regular_file(Path(name + "/mine.txt")));
    std::filesystem::remove(Path(name + "/mine.txt"));
    const juce::int64 f = Put(m_rootID, name, "the service's file");
    SetPending([&](const juce::String& path) { return stillToGoUp && path == Local(name); });
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    SetPending(nullptr);
    if (stillToGoUp) {
      EXPECT_TRUE(std::filesystem::is_directory(Path(name)));
      continue;
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(Path(name)));
    EXPECT_EQ(dorvtest::ReadFile(Path(name)), "the service's file");
    EXPECT_EQ(RowPath(f), Local(name).toStdString());
    SyncFolderData row;
    EXPECT_FALSE(SyncFileDataManager::SelectSyncFolderData(Local(name), row));
  }
}

// Another device moved folder F into Q (a new folder there, the files moved
// over, the old one deleted) while the user put a new file c.txt into F here.
// Its upload went through unanswered, so the service holds c.txt and moved it
// on with the folder; the retried upload learns that and the pull takes the
// file there. The old folder's deletion waits for that upload instead of
// keeping F for the file: kept, F would stay here empty once c.txt left it.
// An upload that stays queued past the waits leaves F kept with the file.
TEST_F(DownOpsTest, TheDeletionOfAFolderWaitsForANewFileInItStillToGoUp) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  for (const bool uploaded : {true, false}) {
    const std::string name = uploaded ? "F" : "G";
    SCOPED_TRACE(name);
    const juce::int64 old = Mkdir(m_rootID, name);
    const juce::int64 a = Put(old, "a.txt", "a");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    dorvtest::WriteFile(Path(name + "/c.txt"), "mine");
    bool pending = true;
    SetPending([&](const juce::String& path) { return pending && path == Local(name + "/c.txt"); });

    const juce::int64 moved = Mkdir(Mkdir(m_rootID, "Q" + name), name);
    Move(a, moved);
    Delete(old);
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    EXPECT_EQ(dorvtest::ReadFile(Path(name + "/c.txt")), "mine");
    EXPECT_TRUE(m_manager->HasTasks(DOWN_QUEUE_WAIT_AND_RETRY));  // the deletion, waiting

    if (uploaded) {
      // The upload's retry: the service holds the file in the moved folder;
      // the row names the file where it stands here, in the old folder.
      const Json::Value held = Admin("put?account=" + std::string(signintest::kAccount) + "&parentId=" +
                                     std::to_string(moved) + "&name=c.txt", "mine")["file"];
      SyncFileData row;
      row.m_FileID = held["id"].asInt64();
      row.m_ParentID = old;
      row.m_FileName = "c.txt";
      row.m_FilePath = Local(name + "/c.txt");
      row.m_VersionValue = SyncRootFolder::GetInstance()->GetGlobalVersion();
      row.m_Md5 = juce::String(Md5("mine").c_str());
      row.m_FileSize = 4;
      ASSERT_TRUE(SaveSyncFileData(row));
      pending = false;
      ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    }
    for (int i = 0; i < 30 && !m_manager->AreQueuesEmpty(); ++i) {
      clock.Advance(60000);
      Drain();
    }
    SetPending(nullptr);
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    const std::string q = "Q" + name + "/";
    // This case's items only: the other case's stay beside them.
    const auto mine = [&](Tree tree) {
      tree.erase(std::remove_if(tree.begin(), tree.end(),
                                [&](const std::string& item) { return item.rfind(name + "/", 0) != 0 && item.rfind(q, 0) != 0; }),
                 tree.end());
      return tree;
    };
    if (uploaded) {
      EXPECT_EQ(mine(LocalTree()), (Tree{q, q + name + "/", q + name + "/a.txt=a", q + name + "/c.txt=mine"}));
      EXPECT_EQ(mine(LocalTree()), mine(ServerTree()));
      SyncFolderData oldRow;
      EXPECT_FALSE(SyncFileDataManager::SelectSyncFolderDataByID(old, oldRow));
    } else {
      EXPECT_EQ(mine(LocalTree()), (Tree{name + "/", name + "/c.txt=mine", q, q + name + "/", q + name + "/a.txt=a"}));
    }
  }
}

// Another device deleted folder D; the user appends to D/notes.txt after the
// deletion found it unchanged, just as the engine removes it (its notice of
// its own removal is the last moment it can be reached there). The user's
// bytes are put back and the folder stays with them, while the unchanged
// file beside it goes.
TEST_F(DownOpsTest, AnEditLandingWhileADeletedFolderRemovesItsFileIsPutBack) {
  const juce::int64 d = Mkdir(m_rootID, "D");
  const juce::int64 f = Put(d, "notes.txt", "first");
  Put(d, "other.txt", "other");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Delete(d);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  const juce::String target(Path("D/notes.txt").string());
  int edited = 0;
  const SyncEngineLinks before = GetSyncEngineLinks();
  SyncEngineLinks links = before;
  links.ignoreProgramChange = [&](const juce::String& from, const juce::String& to, int type) {
    if (type == DownOps::IGNORE_DELETE && from == target && edited++ == 0)
      std::ofstream(Path("D/notes.txt"), std::ios::binary | std::ios::app) << " and more";
    before.ignoreProgramChange(from, to, type);
  };
  InstallSyncEngineLinks(links);
  Drain();
  InstallSyncEngineLinks(before);
  ASSERT_EQ(edited, 1);
  EXPECT_EQ(LocalTree(), (Tree{"D/", "D/notes.txt=first and more"}));
  // As for an edit made before the deletion came: the file leaves its row and goes up as a new one.
  EXPECT_EQ(RowMd5(f), "");
  EXPECT_NE(std::find(m_localAdds.begin(), m_localAdds.end(), target.toStdString()), m_localAdds.end());
}

// Another device moved folder E into R (a new folder there, the files moved
// over, the old one deleted) while the user saved an edit of E/e.txt here.
// The edit's upload went through unanswered, to the file the service had
// moved on with the folder: the pull brings the folder's deletion before the
// file's newer version. The deletion waits for the upload's retry, which
// learns where the file is, instead of keeping E for the edit: kept, E would
// stay here empty once the pull took e.txt to R/E. When another device
// deleted the folder instead (H), an upload that stays queued past the waits
// leaves H kept with the edit.
TEST_F(DownOpsTest, TheDeletionOfAFolderWaitsForAnEditInItStillToGoUp) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  for (const bool moved : {true, false}) {
    const std::string name = moved ? "E" : "H";
    SCOPED_TRACE(name);
    const juce::int64 old = Mkdir(m_rootID, name);
    const juce::int64 a = Put(old, "a.txt", "a");
    const juce::int64 e = Put(old, "e.txt", "e");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    SyncFileData synced;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local(name + "/e.txt"), synced));
    dorvtest::WriteFile(Path(name + "/e.txt"), "edited");
    bool pending = true;
    SetPending([&](const juce::String& path) { return pending && path == Local(name + "/e.txt"); });

    const std::string r = "R" + name + "/";
    juce::int64 there = 0;
    if (moved) {
      there = Mkdir(Mkdir(m_rootID, "R" + name), name);
      Move(a, there);
      Move(e, there);
    }
    Delete(old);
    if (moved) Put(there, "e.txt", "edited");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    EXPECT_TRUE(m_manager->HasTasks(DOWN_QUEUE_WAIT_AND_RETRY));  // the deletion, waiting

    if (moved) {
      // The upload's retry: the row takes the content that went up and keeps
      // the place here and the version last synced, so the pull's report of
      // the file still moves it.
      synced.m_Md5 = juce::String(Md5("edited").c_str());
      synced.m_FileSize = 6;
      ASSERT_TRUE(SaveSyncFileData(synced));
      pending = false;
    }
    for (int i = 0; i < 30 && !m_manager->AreQueuesEmpty(); ++i) {
      clock.Advance(60000);
      Drain();
    }
    SetPending(nullptr);
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    const auto mine = [&](Tree tree) {
      tree.erase(std::remove_if(tree.begin(), tree.end(),
                                [&](const std::string& item) { return item.rfind(name + "/", 0) != 0 && item.rfind(r, 0) != 0; }),
                 tree.end());
      return tree;
    };
    if (moved) {
      EXPECT_EQ(mine(LocalTree()), (Tree{r, r + name + "/", r + name + "/a.txt=a", r + name + "/e.txt=edited"}));
      EXPECT_EQ(mine(LocalTree()), mine(ServerTree()));
      SyncFolderData oldRow;
      EXPECT_FALSE(SyncFileDataManager::SelectSyncFolderDataByID(old, oldRow));
    } else {
      EXPECT_EQ(mine(LocalTree()), (Tree{name + "/", name + "/e.txt=edited"}));
    }
  }
}

// Another device deleted the folder d while the user kept something in it
// here (an edited file, a file not synced yet, a folder holding an edited
// file): the deletion leaves the folder and its row. When another device
// then makes a folder d again, the new one takes over the path: one row
// there, the new folder's, so what goes up under d goes into the new folder
// instead of the deleted one the service refuses.
TEST_F(DownOpsTest, AFolderMadeAgainWhereADeletionKeptTheUsersFilesTakesOverItsRow) {
  const juce::int64 old = Mkdir(m_rootID, "d");
  Put(old, "kept.txt", "synced");
  const juce::int64 sub = Mkdir(old, "sub");
  Put(sub, "in.txt", "synced");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  dorvtest::WriteFile(Path("d/kept.txt"), "my edit");
  dorvtest::WriteFile(Path("d/new.txt"), "not synced");
  dorvtest::WriteFile(Path("d/sub/in.txt"), "my edit too");
  Delete(old);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_TRUE(std::filesystem::is_directory(Path("d")));

  const juce::int64 made = Mkdir(m_rootID, "d");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (Tree{"d/", "d/kept.txt=my edit", "d/new.txt=not synced", "d/sub/", "d/sub/in.txt=my edit too"}));
  const std::filesystem::path db = GetUserDBFilePath(juce::String(signintest::kAccount)).toStdString();
  EXPECT_EQ(dorvtest::ReadValue(db, "SELECT COUNT(*) FROM FolderList WHERE FolderPath = '" + Local("d").toStdString() + "'"),
            "1");
  SyncFolderData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderData(Local("d"), row));
  EXPECT_EQ(row.m_FolderID, made);
  SyncFolderData oldRow;
  EXPECT_FALSE(SyncFileDataManager::SelectSyncFolderDataByID(old, oldRow));
  // What the user changed there still goes up.
  std::sort(m_localAdds.begin(), m_localAdds.end());
  EXPECT_EQ(m_localAdds, (std::vector<std::string>{Local("d/kept.txt").toStdString(), Local("d/sub/in.txt").toStdString()}));
}

// As above, but another device renames an empty folder to d, or moves a
// folder d into the root, instead of making one: the folder of the service
// takes over the path and its row, once its waits for the name are over.
TEST_F(DownOpsTest, AFolderRenamedOrMovedWhereADeletionKeptTheUsersFilesTakesOverItsRow) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  for (const bool moved : {false, true}) {
    const std::string name = moved ? "m" : "r";
    SCOPED_TRACE(name);
    const juce::int64 old = Mkdir(m_rootID, name);
    Put(old, "kept.txt", "synced");
    const juce::int64 p = Mkdir(m_rootID, name + "-p");
    const juce::int64 other = moved ? Mkdir(p, name) : Mkdir(m_rootID, name + "-e");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    dorvtest::WriteFile(Path(name + "/kept.txt"), "my edit");
    Delete(old);
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    ASSERT_TRUE(std::filesystem::is_directory(Path(name)));

    if (moved)
      Move(other, m_rootID);
    else
      Rename(other, name);
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    for (int turn = 0; turn < 20 && !m_manager->AreQueuesEmpty(); ++turn) {
      Drain();
      clock.Advance(600000);
    }
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(dorvtest::ReadFile(Path(name + "/kept.txt")), "my edit");
    const std::filesystem::path db = GetUserDBFilePath(juce::String(signintest::kAccount)).toStdString();
    EXPECT_EQ(dorvtest::ReadValue(db, "SELECT COUNT(*) FROM FolderList WHERE FolderPath = '" + Local(name).toStdString() + "'"),
              "1");
    SyncFolderData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderData(Local(name), row));
    EXPECT_EQ(row.m_FolderID, other);
  }
}

// Another device deleted F/x.txt (or the folder F/D) while F was renamed
// here (only the case of its name changed), the rename's report still on
// its way: the deletion waits for the rename instead of being dropped, and
// then deletes the item under the folder's new name, unless the user changed
// the file since its last sync (then it stays, to go up).
TEST_F(DownOpsTest, ADeletionInAFolderRenamedHereFollowsTheFolder) {
  struct Case {
    const char* folder;
    const char* renamed;
    bool deletesFolder;
    bool edited;
  };
  for (const Case& c : {Case{"F", "f", false, false}, Case{"G", "g", false, true}, Case{"H", "h", true, false}}) {
    SCOPED_TRACE(c.folder);
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const std::string folder = c.folder, renamed = c.renamed;
    const std::string gone = c.deletesFolder ? "/D" : "/x.txt";
    const juce::int64 f = Mkdir(m_rootID, folder);
    const juce::int64 d = Mkdir(f, "D");
    Put(d, "z.txt", "z");
    const juce::int64 x = Put(f, "x.txt", "x");
    Put(f, "y.txt", "y");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    Delete(c.deletesFolder ? d : x);
    std::filesystem::rename(Path(folder), Path(renamed));
    if (c.edited) dorvtest::WriteFile(Path(renamed + "/x.txt"), "mine");
    bool pending = true;
    SetPending([&](const juce::String& path) { return pending && path == Local(folder); });
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    for (int wait = 0; wait < 3; ++wait) {
      EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
      clock.Advance(60000);
    }

    // The rename goes up, and what its success writes.
    Rename(f, renamed);
    SyncFolderData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(f, row));
    row.m_FolderPath = Local(renamed);
    ASSERT_TRUE(SaveSyncFolderData(row));
    ASSERT_TRUE(SyncFileDataManager::ReplacePathPrefix(Local(folder + "/"), Local(renamed + "/")));
    pending = false;
    clock.Advance(60000);
    Drain();
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    if (c.edited)
      EXPECT_EQ(dorvtest::ReadFile(Path(renamed + gone)), "mine");
    else
      EXPECT_FALSE(std::filesystem::exists(Path(renamed + gone)));
    EXPECT_EQ(dorvtest::ReadFile(Path(renamed + "/y.txt")), "y");
    SetPending(nullptr);
  }
}

// The program itself took the file away from its name (the local version of
// a conflict, kept as a copy): nothing of the user's is on its way, and the
// edit lands at once.
TEST_F(DownOpsTest, AnEditForAFileTheProgramMovedAwayItselfLandsAtOnce) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  Put(m_rootID, "f.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "f.txt", "v2");
  std::filesystem::rename(Path("f.txt"), Path("f (1).txt"));
  SyncDownloadFileOp::NameFreedForService(Local("f.txt"));
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_SUCCESS});
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"f (1).txt=v1", "f.txt=v2"}));
}

// A pull listed this device's own new file under its first name; before that
// addition ran, the file was renamed here and the rename went up (the row
// took the new name and kept its synced version, the service holding a newer
// content), and keeping both sides of the clash moved the file aside. The
// addition brings the file back where the row has it, never at the name it
// left: there the newer content would follow it and the service's name never
// come back.
TEST_F(DownOpsTest, AListedAdditionOfAFileRenamedHereSinceComesBackUnderItsNewName) {
  const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();
  const juce::int64 f = Put(m_rootID, "f.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  // The earlier listing, its addition still queued.
  SyncFolderFromServerOp listing(before, m_rootID, m_manager.get());
  ASSERT_EQ(listing.Run(), SYNC_RESULT_SUCCESS);

  Rename(f, "c.txt");  // this device's rename, gone up
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("f.txt"), row));
  row.m_FilePath = Local("c.txt");
  row.m_Md5 = Md5("mine");
  ASSERT_TRUE(SaveSyncFileData(row));
  dorvtest::WriteFile(Path("f.txt"), "mine");
  std::filesystem::rename(Path("f.txt"), Path("c (1).txt"));
  SyncDownloadFileOp::NameFreedForService(Local("c.txt"));
  // The service's version has moved on past the row's, its content not.
  Rename(f, "d.txt");
  Rename(f, "c.txt");
  // The clash's own pull, from the row's version.
  SyncFolderFromServerOp clash(row.m_VersionValue, m_rootID, m_manager.get());
  ASSERT_EQ(clash.Run(), SYNC_RESULT_SUCCESS);
  Drain();
  // The next pull lists the service's name of the file.
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"c (1).txt=mine", "c.txt=v1"}));
  EXPECT_EQ(RowPath(f), Local("c.txt").toStdString());
}

// A listed addition of a file passes the dispatcher while this device's
// rename of the file is still on its way up, and the rename lands before the
// download runs. The addition is past by then: it never brings the file back
// under the name it left, nor its row back to the listed version (the
// service's later changes would look for the file there).
TEST_F(DownOpsTest, AListedAdditionOvertakenByARenameHereLeavesTheFileAtItsNewName) {
  const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();
  const juce::int64 f = Put(m_rootID, "burst (1)", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("burst (1)"), Path("data.bin"));  // the user's rename
  SyncFolderFromServerOp listing(before, m_rootID, m_manager.get());
  ASSERT_EQ(listing.Run(), SYNC_RESULT_SUCCESS);

  // The rename goes up between the dispatcher's check and the download.
  std::string renamed;
  m_dispatcher->GetOperationTable().SetDownFileOp(DOWN_OP_FILE_ADD, [&](DownSyncFile& item) {
    if (renamed.empty()) {
      const std::string rename =
          "rename?account=" + std::string(signintest::kAccount) + "&id=" + std::to_string(f) + "&name=data.bin";
      renamed = Admin(rename)["item"]["version"]["value"].asString();
      SyncFileData row;
      EXPECT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("burst (1)"), row));
      row.m_FilePath = Local("data.bin");
      row.m_FileName = "data.bin";
      row.m_VersionValue = juce::String(renamed);
      EXPECT_TRUE(SaveSyncFileData(row));
    }
    return std::make_shared<SyncDownloadFileOp>(&item);
  });
  Drain();
  ASSERT_FALSE(renamed.empty());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"data.bin=v1"}));
  EXPECT_EQ(RowPath(f), Local("data.bin").toStdString());
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("data.bin"), row));
  EXPECT_EQ(row.m_VersionValue.toStdString(), renamed);
  // The service's rename, pulled next, finds the file where it is.
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
}

// A synced file that has a second name outside the sync folder is replaced
// by a pulled edit like any other (its second name keeps the old content).
TEST_F(DownOpsTest, AnEditReplacesAFileThatHasASecondName) {
  Put(m_rootID, "f.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::create_hard_link(Path("f.txt"), m_dir.path() / "second name");
  Put(m_rootID, "f.txt", "v2");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_SUCCESS});
  EXPECT_EQ(LocalTree(), std::vector<std::string>{"f.txt=v2"});
  EXPECT_EQ(dorvtest::ReadFile(m_dir.path() / "second name"), "v1");
}

// Another item's file stands under a file's synced name (that item's row
// there too): a service rename of the file fetches its content into the new
// name and leaves the other item's file where it is.
TEST_F(DownOpsTest, AServiceRenameNeverCarriesOffAnotherItemsFile) {
  const juce::int64 f = Put(m_rootID, "f.txt", "mine");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  SyncFileData other;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("f.txt"), other));
  other.m_FileID = f + 1000;
  other.m_Md5 = juce::String(Md5("the other item's").c_str());
  ASSERT_TRUE(SaveSyncFileData(other));
  dorvtest::WriteFile(Path("f.txt"), "the other item's");

  Rename(f, "g.txt");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"f.txt=the other item's", "g.txt=mine"}));
  EXPECT_EQ(RowPath(f), Local("g.txt").toStdString());
}

// The user renamed c.txt to b.txt here while the service moved it into a
// folder; the service renamed (or moved) a.txt to b.txt too. The pull lists
// a.txt's change first: it waits for the change that takes c away from the
// name, queued after it, rather than spend its tries and stay a.txt.
TEST_F(DownOpsTest, AServiceRenameOntoAFileTheSamePullMovesAwayWaitsForThatMove) {
  for (const bool rename : {true, false}) {
    SCOPED_TRACE(rename ? "rename" : "move");
    const std::string top = rename ? "r" : "m";
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const juce::int64 folder = Mkdir(m_rootID, top);
    const juce::int64 from = rename ? folder : Mkdir(folder, "from");
    const juce::int64 away = Mkdir(folder, "away");
    const juce::int64 a = Put(from, "a.txt", "A");
    const juce::int64 c = Put(folder, "c.txt", "C");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    std::filesystem::rename(Path(top + "/c.txt"), Path(top + "/b.txt"));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local(top + "/c.txt"), row));
    row.m_FilePath = Local(top + "/b.txt");
    ASSERT_TRUE(SaveSyncFileData(row));

    if (rename) {
      Rename(a, "b.txt");
    } else {
      Rename(a, "b.txt");
      Move(a, folder);
    }
    Move(c, away);
    Rename(c, "b.txt");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    for (int round = 0; round < 8 && !m_manager->AreQueuesEmpty(); ++round) {
      Drain();
      clock.Advance(8000);
    }
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(RowPath(a), Local(top + "/b.txt").toStdString());
    EXPECT_EQ(RowPath(c), Local(top + "/away/b.txt").toStdString());
    const std::vector<std::string> tree = LocalTree();
    EXPECT_TRUE(std::find(tree.begin(), tree.end(), top + "/b.txt=A") != tree.end()) << testing::PrintToString(tree);
    EXPECT_TRUE(std::find(tree.begin(), tree.end(), top + "/away/b.txt=C") != tree.end()) << testing::PrintToString(tree);
  }
}

// As above, but c's own move waits too, for a file made here at its target
// (another item, its upload gone up meanwhile): the change that takes c off
// the name then stands among the waiting tasks, behind a's rename, and the
// rename's wait lets it run rather than hold it back until the rename's
// tries are spent and a stays where it was.
TEST_F(DownOpsTest, AWaitingRenameLetsTheWaitingChangeThatFreesItsNameGoFirst) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 away = Mkdir(m_rootID, "away");
  const juce::int64 a = Put(m_rootID, "n.txt", "A");
  const juce::int64 c = Put(m_rootID, "c.txt", "C");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  // Here, while another device moves c into away and renames a to a.txt:
  // c renamed to a.txt, and a new away/c.txt.
  std::filesystem::rename(Path("c.txt"), Path("a.txt"));
  dorvtest::WriteFile(Path("away/c.txt"), "mine");
  Move(c, away);
  Rename(a, "a.txt");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);

  // c's rename goes up (the service renames it in away; the row keeps it
  // here for the pull's move), and so does the new file.
  Rename(c, "a.txt");
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("c.txt"), row));
  row.m_FilePath = Local("a.txt");
  row.m_FileName = "a.txt";
  ASSERT_TRUE(SaveSyncFileData(row));
  const Json::Value mine = Admin("put?account=" + std::string(signintest::kAccount) +
                                 "&parentId=" + std::to_string(away) + "&name=c.txt", "mine")["file"];
  row.m_FileID = mine["id"].asInt64();
  row.m_ParentID = away;
  row.m_FileName = "c.txt";
  row.m_FilePath = Local("away/c.txt");
  row.m_VersionValue = juce::String(mine["version"]["value"].asString().c_str());
  row.m_Md5 = juce::String(Md5("mine").c_str());
  row.m_FileSize = 4;
  ASSERT_TRUE(SaveSyncFileData(row));

  // Both pulled changes wait for their names; the next pull brings c's rename.
  EXPECT_EQ(Drain(2), std::vector<int>(2, SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN));
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  for (int round = 0; round < 40 && !m_manager->AreQueuesEmpty(); ++round) {
    Drain();
    clock.Advance(8000);
  }
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"a.txt=A", "away/", "away/a.txt=C", "away/c.txt=mine"}));
  EXPECT_EQ(RowPath(a), Local("a.txt").toStdString());
  EXPECT_EQ(RowPath(c), Local("away/a.txt").toStdString());
}

// Another device swapped the names of files, or their places, or passed
// names round a ring of three: every pulled rename or move finds its new
// name held by a file the same pull takes elsewhere. The file standing there
// steps aside and goes on from there, and each file ends under the service's
// name with no copy left behind. Files edited here stay where they are.
TEST_F(DownOpsTest, FilesThatSwappedNamesOnTheServiceSwapHereToo) {
  struct Case {
    const char* top;
    bool edited;
  };
  for (const Case& c : {Case{"names", false}, Case{"places", false}, Case{"ring", false}, Case{"edited", true}}) {
    SCOPED_TRACE(c.top);
    const std::string top = c.top;
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const juce::int64 folder = Mkdir(m_rootID, top);
    const bool places = top == "places", ring = top == "ring";
    const juce::int64 inner = places ? Mkdir(folder, "d") : 0;
    const juce::int64 a = Put(folder, places ? "x.txt" : "a.txt", "A");
    const juce::int64 b = Put(places ? inner : folder, places ? "x.txt" : "b.txt", "B");
    const juce::int64 r = ring ? Put(folder, "c.txt", "C") : 0;
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    if (c.edited) {
      dorvtest::WriteFile(Path(top + "/a.txt"), "A, edited");
      dorvtest::WriteFile(Path(top + "/b.txt"), "B, edited");
    }

    Tree expected;
    if (places) {
      const juce::int64 between = Mkdir(folder, "between");
      Move(a, between);
      Move(b, folder);
      Move(a, inner);
      expected = {top + "/", top + "/between/", top + "/d/", top + "/d/x.txt=A", top + "/x.txt=B"};
    } else if (ring) {
      Rename(a, "t.txt");
      Rename(r, "a.txt");
      Rename(b, "c.txt");
      Rename(a, "b.txt");
      expected = {top + "/", top + "/a.txt=C", top + "/b.txt=A", top + "/c.txt=B"};
    } else {
      Rename(a, "t.txt");
      Rename(b, "a.txt");
      Rename(a, "b.txt");
      expected = c.edited ? Tree{top + "/", top + "/a.txt=A, edited", top + "/b.txt=B, edited"}
                          : Tree{top + "/", top + "/a.txt=B", top + "/b.txt=A"};
    }
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    DrainAdvancing([&] { clock.Advance(8000); });
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(LocalTreeUnder(top), expected);
    if (c.edited) {
      EXPECT_EQ(RowPath(a), Local(top + "/a.txt").toStdString());
      EXPECT_EQ(RowPath(b), Local(top + "/b.txt").toStdString());
    } else if (places) {
      EXPECT_EQ(RowPath(a), Local(top + "/d/x.txt").toStdString());
      EXPECT_EQ(RowPath(b), Local(top + "/x.txt").toStdString());
    } else {
      EXPECT_EQ(RowPath(a), Local(top + "/b.txt").toStdString());
      EXPECT_EQ(RowPath(b), Local(top + (ring ? "/c.txt" : "/a.txt")).toStdString());
      if (ring) {
        EXPECT_EQ(RowPath(r), Local(top + "/a.txt").toStdString());
      }
    }
  }
}

// Another device swapped the names of an empty folder and one with a file.
// The empty one stepped aside for the ring; its retry (on the pump of waiting
// changes) finds its new name still held, and the other folder's rename,
// run meanwhile on the other pump, frees the name before the retry has
// looked why. The retry takes the name now free: dropped, the folder would
// stay under its copy name for good, the pull's version stored past it.
TEST_F(DownOpsTest, AFolderRenameWhoseNewNameComesFreeWhileItFailsTakesIt) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 d = Mkdir(m_rootID, "d");
  Put(d, "a.txt", "of d");
  const juce::int64 docs = Mkdir(m_rootID, "docs");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Rename(d, "aside");
  Rename(docs, "d");
  Rename(d, "docs");
  const SyncEngineLinks before = GetSyncEngineLinks();
  SyncEngineLinks links = before;
  InstallSyncEngineLinks(links);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  ASSERT_EQ(LocalTree(), (Tree{"d/", "d/a.txt=of d", "docs (1)/"}));

  // The other pump runs d's rename just as the retry's move has failed.
  std::vector<int> other;
  links.unignoreProgramChange = [&](const juce::String& from, const juce::String& to, int type) {
    const bool withdrawn = before.unignoreProgramChange(from, to, type);
    if (other.empty() && from == Local("docs (1)") && to == Local("d"))
      other.push_back(m_manager->RunDownTask(DOWN_QUEUE_NORMAL));
    return withdrawn;
  };
  InstallSyncEngineLinks(links);
  clock.Advance(1000);
  EXPECT_EQ(m_manager->RunWaitAndRetryTask(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(other, std::vector<int>{SYNC_RESULT_SUCCESS});
  InstallSyncEngineLinks(before);
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (Tree{"d/", "docs/", "docs/a.txt=of d"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(d), Local("docs"));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(docs), Local("d"));
}

// A file renamed here to d.bin, while another device made a folder d.bin
// and moved the file into it: the rename went up, and the service holds the
// file as d.bin/d.bin, while its row still places it at d.bin, in the root.
// The folder comes down where the file that must move into it stands: the
// file steps aside and its move finds it. A file at that name that is not
// the synced one keeps the name, and the folder waits.
TEST_F(DownOpsTest, AFolderComingWhereTheFileThatMovesIntoItStandsMakesRoomForIt) {
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited here" : "synced");
    const std::string top = edited ? "e" : "s";
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const juce::int64 home = Mkdir(m_rootID, top);
    const juce::int64 x = Put(home, "x.txt", "X");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    std::filesystem::rename(Path(top + "/x.txt"), Path(top + "/d.bin"));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local(top + "/x.txt"), row));
    row.m_FilePath = Local(top + "/d.bin");
    row.m_FileName = "d.bin";
    ASSERT_TRUE(SaveSyncFileData(row));
    if (edited) dorvtest::WriteFile(Path(top + "/d.bin"), "X, edited");

    const juce::int64 d = Mkdir(home, "d.bin");
    Move(x, d);
    Rename(x, "d.bin");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    for (int round = 0; round < 8 && !m_manager->AreQueuesEmpty(); ++round) {
      Drain();
      clock.Advance(8000);
    }
    const std::vector<std::string> tree = LocalTree();
    auto has = [&](const std::string& entry) { return std::find(tree.begin(), tree.end(), entry) != tree.end(); };
    if (edited) {
      // The edit stays where the user put it, under the name it has.
      EXPECT_TRUE(has(top + "/d.bin=X, edited")) << testing::PrintToString(tree);
      EXPECT_EQ(RowPath(x), Local(top + "/d.bin").toStdString());
      continue;
    }
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    // Nothing stays behind at the name the file stepped aside to.
    Tree here;
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(here),
                 [&](const std::string& e) { return e.rfind(top + "/", 0) == 0; });
    EXPECT_EQ(here, (Tree{top + "/", top + "/d.bin/", top + "/d.bin/d.bin=X"}));
    EXPECT_EQ(RowPath(x), Local(top + "/d.bin/d.bin").toStdString());
  }
}

// A file renamed here to d.bin while another device made a folder d.bin,
// whose creation, listed by a pull, runs only now; the rename went up, and
// the file's row is of a version after the folder's listed one.
// - The folder had left the name for docs before the rename went up: the
//   service holds the file as d.bin, and nothing would move it back from a
//   name it stepped aside to. It stays, the folder comes as docs.
// - The folder stands there still, and the other device moved the file into
//   it after an edit this device pulled (hence the newer row): the service's
//   listing shows the folder at the name, and the file steps aside for it
//   and then moves in.
// Each also with the creation listed twice (two change lists that overlap):
// the second copy runs after the full pull the first asked for, ahead of
// that pull's own task, and knows no more than the first of where the
// folder is now.
TEST_F(DownOpsTest, AFolderListedUnderANameAFileTookSinceLeavesTheFileThere) {
  for (const auto& [folderLeft, copies] : std::vector<std::pair<bool, int>>{{true, 1}, {true, 2}, {false, 1}, {false, 2}}) {
    SCOPED_TRACE(std::string(folderLeft ? "the folder left the name" : "the file moves into the folder") +
                 ", listed " + std::to_string(copies) + " time(s)");
    const std::string top = (folderLeft ? "l" : "m") + std::to_string(copies);
    const std::string account = signintest::kAccount;
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const juce::int64 home = Mkdir(m_rootID, top);
    const juce::int64 x = Put(home, "x.txt", "X");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    const juce::int64 d = Mkdir(home, "d.bin");
    for (int copy = 0; copy < copies; ++copy) ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Json::Value item;
    if (folderLeft) {
      Rename(d, "docs");
      item = Admin("rename?account=" + account + "&id=" + std::to_string(x) + "&name=d.bin")["item"];
    } else {
      item = Admin("put?account=" + account + "&parentId=" + std::to_string(home) + "&name=x.txt", "X2")["file"];
      dorvtest::WriteFile(Path(top + "/x.txt"), "X2");
    }
    // What the pulled edit and the rename's success write here.
    std::filesystem::rename(Path(top + "/x.txt"), Path(top + "/d.bin"));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local(top + "/x.txt"), row));
    row.m_FilePath = Local(top + "/d.bin");
    row.m_FileName = "d.bin";
    row.m_VersionValue = juce::String(item["version"]["value"].asString());
    row.m_Md5 = Md5(folderLeft ? "X" : "X2");
    ASSERT_TRUE(SaveSyncFileData(row));
    if (!folderLeft) {
      Move(x, d);
      Rename(x, "d.bin");
    }

    for (int round = 0; round < 8 && !m_manager->AreQueuesEmpty(); ++round) {
      Drain();
      clock.Advance(8000);
    }
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    const std::vector<std::string> tree = LocalTree();
    Tree here;
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(here),
                 [&](const std::string& e) { return e.rfind(top + "/", 0) == 0; });
    const std::string at = folderLeft ? top + "/d.bin" : top + "/d.bin/d.bin";
    EXPECT_EQ(here, folderLeft ? (Tree{top + "/", at + "=X", top + "/docs/"}) : (Tree{top + "/", top + "/d.bin/", at + "=X2"}));
    EXPECT_EQ(RowPath(x), Local(at).toStdString());
  }
  EXPECT_EQ(LocalTree(), ServerTree());
}

// A file another program holds: the change waits, the user is told once,
// and it is applied once the file is free.
TEST_F(DownOpsTest, AHeldFileWaitsAndIsReplacedOrDeletedWhenFree) {
  const juce::int64 f = Put(m_rootID, "held.txt", "v1");
  const juce::int64 g = Put(m_rootID, "held2.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "held.txt", "v2");
  Delete(g);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Admin("log/clear");
  {
    LockHolderProcess holder(Path("held.txt").string(), "flock-exclusive");
    LockHolderProcess holder2(Path("held2.txt").string(), "flock-exclusive");
    const std::vector<int> results = Drain(6);
    EXPECT_NE(std::find(results.begin(), results.end(), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN), results.end());
    EXPECT_EQ(dorvtest::ReadFile(Path("held.txt")), "v1");
    EXPECT_TRUE(std::filesystem::exists(Path("held2.txt")));
    EXPECT_EQ(m_sink.Count(SNT_OCCUPIED), 2);
    EXPECT_FALSE(HasPartFiles(m_rootPath));  // the content waits out of the user's sight
  }
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(dorvtest::ReadFile(Path("held.txt")), "v2");
  EXPECT_EQ(Requests("downloadFile"), 1);  // received once, however often the placement waited
  EXPECT_EQ(RowMd5(f), Md5("v2"));
  EXPECT_FALSE(std::filesystem::exists(Path("held2.txt")));
  EXPECT_EQ(RowPath(g), "");
  EXPECT_EQ(m_sink.Count(SNT_OCCUPIED), 2);
}

// A download that breaks off in the middle leaves the local file as it was,
// and no half-written file anywhere in the folder; the retry completes it.
TEST_F(DownOpsTest, AnInterruptedDownloadLeavesTheLocalFileWhole) {
  const juce::int64 f = Put(m_rootID, "big.bin", Bytes(900000, 7));
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "big.bin", Bytes(900000, 8));
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Fault("op=downloadFile&drop=1&skip=1&times=1");
  const std::vector<int> first = Drain(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0], SYNC_RESULT_SUCCESS);
  EXPECT_EQ(dorvtest::ReadFile(Path("big.bin")), Bytes(900000, 7));
  EXPECT_EQ(RowMd5(f), Md5(Bytes(900000, 7)));
  EXPECT_FALSE(HasPartFiles(m_rootPath));

  // The broken connection took the engine offline; a transfer waits until it
  // is back (in the engine the link's next answer says so).
  EXPECT_FALSE(LocalNetErrorManager::GetInstance()->IsOnline());
  LocalNetErrorManager::GetInstance()->SetBackOnline();
  Drain();
  EXPECT_EQ(dorvtest::ReadFile(Path("big.bin")), Bytes(900000, 8));
  EXPECT_EQ(RowMd5(f), Md5(Bytes(900000, 8)));
}

// The content is received beside the file it replaces: what the user writes
// there while the ranges arrive (an edit of the synced file, a file of their
// own at a free name) is never overwritten, and the folder keeps no part.
class DownOpsWhileArrivingTest : public DownOpsTest {
 protected:
  // Pulls and runs the one download queued, writing the user's file at name
  // while its first range is on the way; then lets the retries run out.
  void WriteWhileTheContentArrives(const std::string& name) {
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    // The service holds the first range back; the part is made before it is asked for.
    Fault("op=downloadFile&delayMs=500&times=1");
    auto run = std::async(std::launch::async, [&] { return Drain(1); });
    for (int i = 0; i < 2000 && !HasPartFiles(m_rootPath); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(HasPartFiles(m_rootPath));
    dorvtest::WriteFile(Path(name), "the user's");
    const std::vector<int> first = run.get();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0], SYNC_RESULT_SUCCESS);
    Drain();
    EXPECT_EQ(dorvtest::ReadFile(Path(name)), "the user's");
    EXPECT_FALSE(HasPartFiles(m_rootPath));
  }
};

TEST_F(DownOpsWhileArrivingTest, AnEditOfTheSyncedFileIsKept) {
  const juce::int64 f = Put(m_rootID, "edited.bin", Bytes(500000, 1));
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "edited.bin", Bytes(500000, 2));
  WriteWhileTheContentArrives("edited.bin");
  EXPECT_EQ(RowMd5(f), Md5(Bytes(500000, 1)));  // still the last sync's: the edit goes up
}

TEST_F(DownOpsWhileArrivingTest, AFileAtTheFreeNameIsKept) {
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  const juce::int64 f = Put(m_rootID, "new.bin", Bytes(500000, 2));
  WriteWhileTheContentArrives("new.bin");
  EXPECT_EQ(RowPath(f), "");
}

// Content in flight is the user's alone: the staging folder is 0700 and the
// part 0600, whatever the umask. A placed file has the mode a new file of the
// user's gets (under the umask 002 of a user-private group, 0664): a new file,
// an empty one and a changed one swapped in over the synced file.
TEST_F(DownOpsTest, ContentInFlightIsPrivateAndAPlacedFileGetsTheUsersMode) {
  const auto mode = [](const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  const mode_t umaskBefore = ::umask(002);
  Put(m_rootID, "changed.bin", Bytes(500000, 1));
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "changed.bin", Bytes(500000, 2));
  Put(m_rootID, "new.bin", Bytes(500000, 3));
  Put(m_rootID, "empty.txt", "");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  // The service holds the first range back while the part is looked at.
  Fault("op=downloadFile&delayMs=500&times=1");
  auto run = std::async(std::launch::async, [&] { return Drain(); });
  std::filesystem::path part;
  for (int i = 0; i < 2000 && part.empty(); ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(m_rootPath))
      if (entry.path().filename().string().find(".dorv-part") != std::string::npos) part = entry.path();
    if (part.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(part.empty());
  EXPECT_EQ(mode(part), 0600u);
  EXPECT_EQ(mode(SyncHelper::GetDownloadTempDirectory().toStdString()), 0700u);
  run.get();
  ::umask(umaskBefore);
  EXPECT_EQ(LocalTree(), ServerTree());
  for (const char* name : {"changed.bin", "new.bin", "empty.txt"}) EXPECT_EQ(mode(Path(name)), 0664u) << name;
}

// The user renames the folder while a file's content arrives in it (a change
// of case alone, say): the part went along with the folder, and is let go
// there, never left in the user's folder. Complete, it waits out of sight,
// and the retry puts it where the service has the file; a file the service
// deleted meanwhile leaves nothing behind.
TEST_F(DownOpsTest, APartWhoseFolderWasRenamedMeanwhileIsNeverLeftInIt) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted on the service" : "still on the service");
    const std::string folder = deleted ? "burst 2" : "burst 1";
    const std::string renamed = deleted ? "Burst 2" : "Burst 1";
    const juce::int64 b = Mkdir(m_rootID, folder);
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    const juce::int64 f = Put(b, "f.bin", Bytes(500000, 4));
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    // The service holds the first range back; the part is made before it is asked for.
    Fault("op=downloadFile&delayMs=500&times=1");
    auto run = std::async(std::launch::async, [&] { return Drain(1); });
    for (int i = 0; i < 2000 && !HasPartFiles(m_rootPath); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(HasPartFiles(m_rootPath));
    std::filesystem::rename(Path(folder), Path(renamed));
    const std::vector<int> first = run.get();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0], SYNC_RESULT_SUCCESS);
    EXPECT_FALSE(HasPartFiles(m_rootPath));

    // The rename goes up, and what its success writes.
    Rename(b, renamed);
    SyncFolderData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(b, row));
    row.m_FolderPath = Local(renamed);
    ASSERT_TRUE(SaveSyncFolderData(row));
    ASSERT_TRUE(SyncFileDataManager::ReplacePathPrefix(Local(folder + "/"), Local(renamed + "/")));
    if (deleted) Delete(f);
    Drain();
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_FALSE(HasPartFiles(m_rootPath));
    if (deleted) {
      EXPECT_FALSE(std::filesystem::exists(Path(renamed + "/f.bin")));
    } else {
      EXPECT_EQ(dorvtest::ReadFile(Path(renamed + "/f.bin")), Bytes(500000, 4));
      EXPECT_EQ(RowPath(f), Local(renamed + "/f.bin").toStdString());
    }
  }
}

// A download whose name was free takes it only while it still is: a file put
// there meanwhile is never replaced, and the part waits for the next try.
TEST_F(DownOpsTest, ADownloadPlacedAtAFreeNameNeverReplacesAFileThatTookItMeanwhile) {
  const juce::String part = SyncDownloadFileOp::GetPartPath(juce::String(Path("taken.txt").string()), 42);
  { std::ofstream(part.toStdString(), std::ios::binary) << "the service's content"; }
  std::ofstream(Path("taken.txt"), std::ios::binary) << "the user's file";
  EXPECT_FALSE(SyncDownloadFileOp::PlacePart(part, juce::String(Path("taken.txt").string()), false));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(dorvtest::ReadFile(Path("taken.txt")), "the user's file");
  EXPECT_EQ(dorvtest::ReadFile(part.toStdString()), "the service's content");
  EXPECT_TRUE(SyncDownloadFileOp::PlacePart(part, juce::String(Path("free.txt").string()), false));
  EXPECT_EQ(dorvtest::ReadFile(Path("free.txt")), "the service's content");
  EXPECT_FALSE(HasPartFiles(m_rootPath));
}

// A wrong answer (an error page, a body with other bytes) is never put in
// place: the digest check refuses it and the task is retried.
TEST_F(DownOpsTest, ContentWithTheWrongDigestIsNeverPutInPlace) {
  const juce::int64 f = Put(m_rootID, "doc.txt", "server content");
  Fault("op=downloadFile&wrongMd5=1&times=1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  const std::vector<int> first = Drain(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK);
  EXPECT_FALSE(std::filesystem::exists(Path("doc.txt")));
  Drain();
  EXPECT_EQ(dorvtest::ReadFile(Path("doc.txt")), "server content");
  EXPECT_EQ(RowMd5(f), Md5("server content"));
}

// An empty listing for a root the database knows items of, or a sync root
// that is not there (an unmounted drive), never deletes local files.
TEST_F(DownOpsTest, AnEmptyListingOrAMissingRootDeletesNothing) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 f = Put(a, "f.txt", "content");
  const juce::int64 g = Put(m_rootID, "g.txt", "content");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  const Tree before = LocalTree();

  Delete(a);
  Delete(g);
  EXPECT_EQ(FullPull(), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), before);
  EXPECT_EQ(RowPath(f), Local("a/f.txt").toStdString());

  std::filesystem::rename(m_rootPath, m_dir.path() / "unmounted");
  Put(m_rootID, "new.txt", "new");
  EXPECT_EQ(FullPull(), SYNC_RESULT_ERROR_REMOVE);
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_FALSE(std::filesystem::exists(m_rootPath));
}

// The full pull on a folder with history: unchanged files the server no
// longer has go, changed ones stay (their rows go), a renamed file with new
// content keeps a locally changed old copy, and the root is never renamed.
TEST_F(DownOpsTest, FullPullKeepsChangedFilesAndTheRootsName) {
  const juce::int64 gone = Put(m_rootID, "gone.txt", "same");
  const juce::int64 changed = Put(m_rootID, "changed.txt", "same");
  const juce::int64 both = Put(m_rootID, "both.txt", "v1");
  const juce::int64 old = Mkdir(m_rootID, "old");
  Put(old, "old.txt", "old");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  const juce::String version = SyncRootFolder::GetInstance()->GetGlobalVersion();
  dorvtest::WriteFile(Path("changed.txt"), "mine");
  dorvtest::WriteFile(Path("both.txt"), "mine");
  Delete(gone);
  Delete(changed);
  Rename(both, "both2.txt");
  Put(m_rootID, "both2.txt", "v2");
  Rename(m_rootID, "ServerName");
  Delete(old);

  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  // The folder the server no longer has went, and its delete did not move
  // the root's version (least of all to a number the service can't take).
  EXPECT_FALSE(std::filesystem::exists(Path("old")));
  EXPECT_FALSE(SyncFileDataManager::IsFolderInDB(Local("old")));
  const juce::String after = SyncRootFolder::GetInstance()->GetGlobalVersion();
  EXPECT_GT(SyncHelper::CompareVersionValue(after, version), 0) << after;  // the other changes did
  EXPECT_LE(SyncHelper::GetVersionNumber(after).getLargeIntValue(),
            Admin("tree?account=" + std::string(signintest::kAccount))["g"].asInt64())
      << after;
  EXPECT_FALSE(std::filesystem::exists(Path("gone.txt")));
  EXPECT_EQ(dorvtest::ReadFile(Path("changed.txt")), "mine");
  EXPECT_EQ(RowPath(changed), "");
  EXPECT_EQ(dorvtest::ReadFile(Path("both.txt")), "mine");
  EXPECT_EQ(dorvtest::ReadFile(Path("both2.txt")), "v2");
  EXPECT_TRUE(std::filesystem::is_directory(m_rootPath));
  EXPECT_EQ(SyncRootFolder::GetInstance()->GetRootPath(), Local(""));
}

// A folder moved on the server: unchanged files move along, a changed file
// stays in the old place and is queued for upload, a held file waits in the
// moved-folder registry until it is free.
TEST_F(DownOpsTest, AFolderMoveCarriesUnchangedFilesAndKeepsTheRest) {
  const juce::int64 src = Mkdir(m_rootID, "src");
  const juce::int64 sub = Mkdir(src, "sub");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  const juce::int64 plain = Put(src, "plain.txt", "plain");
  Put(sub, "deep.txt", "deep");
  Put(src, "mine.txt", "v1");
  const juce::int64 held = Put(src, "held.txt", "held");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  dorvtest::WriteFile(Path("src/mine.txt"), "my edit");
  Move(src, dst);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  {
    LockHolderProcess holder(Path("src/held.txt").string(), "flock-exclusive");
    Drain(4);
    EXPECT_EQ(dorvtest::ReadFile(Path("dst/src/plain.txt")), "plain");
    EXPECT_EQ(dorvtest::ReadFile(Path("dst/src/sub/deep.txt")), "deep");
    EXPECT_EQ(dorvtest::ReadFile(Path("src/held.txt")), "held");
    EXPECT_EQ(dorvtest::ReadFile(Path("src/mine.txt")), "my edit");
    EXPECT_EQ(m_sink.Count(SNT_OCCUPIED), 1);
  }
  Drain();
  EXPECT_EQ(dorvtest::ReadFile(Path("dst/src/held.txt")), "held");
  EXPECT_EQ(RowPath(held), Local("dst/src/held.txt").toStdString());
  EXPECT_EQ(RowPath(plain), Local("dst/src/plain.txt").toStdString());
  // The server's mine.txt came down into the new place; the edit stays in
  // the old one and goes up from there.
  EXPECT_EQ(dorvtest::ReadFile(Path("dst/src/mine.txt")), "v1");
  EXPECT_EQ(dorvtest::ReadFile(Path("src/mine.txt")), "my edit");
  EXPECT_FALSE(std::filesystem::exists(Path("src/sub")));
  EXPECT_NE(std::find(m_localAdds.begin(), m_localAdds.end(), Local("src/mine.txt").toStdString()), m_localAdds.end());
}

// Another device moved src into dst; while the pull carried src's files
// over, the user renamed dst here, and the files still to move found their
// new folder gone. An unchanged one left in the old place went up from there
// as a new file beside the service's, which came down again into the renamed
// folder: the content stood twice. It gives way for that download; the
// user's edit stays behind to go up. No row names the file's new place
// before the download lands there (the next start would take the missing
// file for a deletion): a full pull is owed instead, should the program end
// first.
TEST_F(DownOpsTest, AFolderMoveWhoseNewPlaceGoesAwayMidwaySendsNoUnchangedFileUpAgain) {
  const juce::int64 src = Mkdir(m_rootID, "src");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  Put(src, "mine.txt", "v1");
  const juce::int64 plain = Put(src, "plain.txt", "plain");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  dorvtest::WriteFile(Path("src/mine.txt"), "my edit");
  Move(src, dst);
  bool renamed = false;
  SetPending([&](const juce::String& path) {
    if (!renamed && path == Local("src/mine.txt") && std::filesystem::is_directory(Path("dst/src"))) {
      std::filesystem::rename(Path("dst"), Path("D2"));
      renamed = true;
    }
    return path == Local("src/mine.txt");
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_TRUE(renamed);
  EXPECT_FALSE(std::filesystem::exists(Path("src/plain.txt")));
  EXPECT_EQ(std::count(m_localAdds.begin(), m_localAdds.end(), Local("src/plain.txt").toStdString()), 0);
  EXPECT_EQ(dorvtest::ReadFile(Path("src/mine.txt")), "my edit");
  EXPECT_EQ(std::count(m_localAdds.begin(), m_localAdds.end(), Local("src/mine.txt").toStdString()), 1);
  EXPECT_EQ(RowPath(plain), "");
  EXPECT_TRUE(OwedFullPull::IsOwed());
}

// Another device moved src into dst while the user, here, moved the synced
// b.txt into src, that move still to go up. The pull's move leaves b.txt in
// the old place: the user's move carries its item there. Sent up as new
// ahead of that move as well, it stood twice on the service whenever the
// move could not then take the old item away. A file that only is new there
// still goes up.
TEST_F(DownOpsTest, AFolderMoveLeavesAFileMovedInHereToItsOwnMove) {
  const juce::int64 src = Mkdir(m_rootID, "src");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  Put(src, "a.txt", "a");
  const juce::int64 moved = Put(m_rootID, "b.txt", "b");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("b.txt"), Path("src/b.txt"));
  dorvtest::WriteFile(Path("src/new.txt"), "new");
  SyncEngineLinks links;
  links.isFileArriving = [this](const juce::String& path) { return path == Local("src/b.txt"); };
  InstallSyncEngineLinks(links);
  Move(src, dst);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (Tree{"dst/", "dst/src/", "dst/src/a.txt=a", "src/", "src/b.txt=b", "src/new.txt=new"}));
  std::sort(m_localAdds.begin(), m_localAdds.end());
  EXPECT_EQ(m_localAdds, (std::vector<std::string>{Local("src").toStdString() + "/", Local("src/new.txt").toStdString()}));
  EXPECT_EQ(RowPath(moved), Local("b.txt").toStdString());
}

// Another device moved b.txt into src and then src into dst. The pull of
// b.txt's move ran beside the folder's move (the one waited for a change
// here and was tried again): b.txt came into src after the folder's move had
// listed what src held, its own report still to come. It goes along with its
// folder; left in the old place, it stood where no row put it, and no change
// sent it anywhere.
TEST_F(DownOpsTest, AFileBroughtIntoAFolderWhileThatFolderMovesGoesAlong) {
  const juce::int64 src = Mkdir(m_rootID, "src");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  Put(src, "a.txt", "a");
  const juce::int64 moved = Put(m_rootID, "b.txt", "b");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Move(src, dst);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Move(moved, src);
  // The other pull's move lands once the folder's new place is being made.
  const juce::String rebuilt(Path("dst/src").string());
  bool brought = false;
  const SyncEngineLinks before = GetSyncEngineLinks();
  SyncEngineLinks links = before;
  links.ignoreProgramChange = [&](const juce::String& from, const juce::String& to, int type) {
    before.ignoreProgramChange(from, to, type);
    if (brought || type != DownOps::IGNORE_ADD || from != rebuilt) return;
    brought = true;
    std::filesystem::rename(Path("b.txt"), Path("src/b.txt"));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("b.txt"), row));
    row.m_FilePath = Local("src/b.txt");
    row.m_ParentID = src;
    SaveSyncFileData(row);
  };
  links.isPathPending = [&](const juce::String& path) { return path == Local("src/b.txt"); };
  InstallSyncEngineLinks(links);
  Drain();
  InstallSyncEngineLinks(before);
  ASSERT_TRUE(brought);
  EXPECT_EQ(LocalTree(), (Tree{"dst/", "dst/src/", "dst/src/a.txt=a", "dst/src/b.txt=b"}));
  EXPECT_EQ(RowPath(moved), Local("dst/src/b.txt").toStdString());
}

// Another device moved src into dst; the user renamed dst here after the
// move had looked at it, so src could not be made there. The rebuild went on
// regardless and sent everything in src up as new items, beside the service's
// own. The move now waits, with src and its rows left as they were.
TEST_F(DownOpsTest, AFolderMoveWhoseNewParentGoesAwayBeforeTheRebuildWaitsAndSendsNothingUp) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 src = Mkdir(m_rootID, "src");
  const juce::int64 dst = Mkdir(m_rootID, "dst");
  const juce::int64 plain = Put(src, "plain.txt", "plain");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Move(src, dst);
  bool renamed = false;
  SetPending([&](const juce::String& path) {
    if (!renamed && path == Local("dst/src")) {
      std::filesystem::rename(Path("dst"), Path("D2"));
      renamed = true;
    }
    return false;
  });
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(1), std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  ASSERT_TRUE(renamed);
  EXPECT_TRUE(m_localAdds.empty());
  EXPECT_EQ(LocalTree(), (Tree{"D2/", "src/", "src/plain.txt=plain"}));
  EXPECT_EQ(RowPath(plain), Local("src/plain.txt").toStdString());
}

// Another device moved P/R into Q and wrote a file into it there; the pull
// queued the move behind another change. Before it ran, an upload conflict in
// P pulled that folder alone, and its listing names R, which left P, as
// deleted there at the very version of the move. That is no deletion of R:
// the move still carries the folder with its files, and the file written
// after the move comes down into the moved folder, never into P.
TEST_F(DownOpsTest, AFolderPullListingAQueuedFolderMoveAsGoneLeavesTheMoveToRun) {
  const juce::int64 p = Mkdir(m_rootID, "P");
  const juce::int64 q = Mkdir(m_rootID, "Q");
  const juce::int64 r = Mkdir(p, "R (1)");
  const juce::int64 c = Put(r, "c.txt", "c");
  Put(p, "p.txt", "p");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(dorvtest::ReadFile(Path("P/R (1)/c.txt")), "c");
  const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();

  Put(m_rootID, "a.txt", "a");  // queued ahead of the move
  Move(r, q);
  const juce::int64 late = Put(r, "late.txt", "written after the move");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  SyncFolderFromServerOp folderPull(before, p, m_manager.get());
  ASSERT_EQ(folderPull.Run(), SYNC_RESULT_SUCCESS);
  Drain();

  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"P/", "P/p.txt=p", "Q/", "Q/R (1)/", "Q/R (1)/c.txt=c",
                                                   "Q/R (1)/late.txt=written after the move", "a.txt=a"}));
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(c), Local("Q/R (1)/c.txt").toStdString());
  EXPECT_EQ(RowPath(late), Local("Q/R (1)/late.txt").toStdString());
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(r), Local("Q/R (1)"));
}

// The same listing of P, but before any pull of the root learnt of the move:
// R is still in P here, with a file and an empty folder that the move leaves
// unchanged. Taken for a deletion, R's content went, and the root's pull then
// listed R alone (its content has no change to list): this computer ended
// with R empty. The root's pull tells a move from a deletion.
TEST_F(DownOpsTest, AFolderPullListingAFolderMovedOutAsGoneLeavesItToTheRootsPull) {
  const juce::int64 p = Mkdir(m_rootID, "P");
  const juce::int64 q = Mkdir(m_rootID, "Q");
  const juce::int64 r = Mkdir(p, "R");
  Mkdir(r, "S");
  Put(r, "c.txt", "c");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_TRUE(std::filesystem::is_directory(Path("P/R/S")));
  const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();

  Move(r, q);
  SyncFolderFromServerOp folderPull(before, p, m_manager.get());
  ASSERT_EQ(folderPull.Run(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();

  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"P/", "Q/", "Q/R/", "Q/R/S/", "Q/R/c.txt=c"}));
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(r), Local("Q/R"));
}

// A change of a file's content that a pull listed while the row held an
// older content runs after an earlier change brought that very content: no
// download, but the row takes the listed version. Kept at the older one, this
// computer's next deletion or move of the file went up against an outdated
// version, the service refused it and kept the file, which came back here
// beside the file's new place.
TEST_F(DownOpsTest, AChangeWhoseContentIsHereAlreadyStoresItsVersion) {
  const juce::int64 f = Put(m_rootID, "a.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "a.txt", "v2");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(dorvtest::ReadFile(Path("a.txt")), "v2");
  // Saved again elsewhere with the same bytes: a newer version, one content.
  const std::string version = Admin("put?account=" + std::string(signintest::kAccount) +
                                    "&parentId=" + std::to_string(m_rootID) + "&name=a.txt",
                                    "v2")["file"]["version"]["value"]
                                  .asString();
  SyncFileData record;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("a.txt"), record));
  ASSERT_NE(record.m_VersionValue.toStdString(), version);
  record.m_VersionValue = juce::String(version);
  record.m_FilePath = juce::String();
  auto* task = new DownSyncTask();
  task->m_pFileData = std::make_unique<SyncFileData>(record);
  task->m_nServerID = f;
  task->m_nOp = DOWN_OP_FILE_MODIFY;
  task->m_bTracksVersion = false;
  const int fetched = Requests("downloadFileControl");
  m_manager->AddTask(task);
  EXPECT_EQ(Drain(), std::vector<int>{SYNC_RESULT_SUCCESS});
  EXPECT_EQ(Requests("downloadFileControl"), fetched);
  SyncFileData row;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(Local("a.txt"), row));
  EXPECT_EQ(row.m_VersionValue.toStdString(), version);
  EXPECT_EQ(row.m_Md5.toStdString(), Md5("v2"));
  EXPECT_EQ(dorvtest::ReadFile(Path("a.txt")), "v2");
}

// A record whose size does not fit the wire is refused plainly: no empty
// file takes its place, and the user is told.
TEST_F(DownOpsTest, ASizeOutOfRangeIsRefusedNotMadeEmpty) {
  SyncFileData record;
  record.m_FileID = 999001;
  record.m_ParentID = m_rootID;
  record.m_FileName = "huge.iso";
  record.m_Md5 = "0123456789abcdef0123456789abcdef";
  record.m_FileSize = -2;
  record.m_VersionValue = "1|5";
  auto* task = new DownSyncTask();
  task->m_pFileData = std::make_unique<SyncFileData>(record);
  task->m_nServerID = record.m_FileID;
  task->m_nOp = DOWN_OP_FILE_ADD;
  m_manager->AddTask(task);
  EXPECT_EQ(Drain(), std::vector<int>{SYNC_RESULT_ERROR_REMOVE});
  EXPECT_FALSE(std::filesystem::exists(Path("huge.iso")));
  EXPECT_EQ(Requests("downloadFileControl"), 0);
  EXPECT_EQ(m_sink.Count(SNT_FILE_TOO_BIG), 1);
}

// A creation of the folder as a pull lists it, at the record's name and parent.
static DownSyncTask* FolderCreationTask(const SyncFolderData& record) {
  auto* task = new DownSyncTask();
  task->m_bIsFile = 0;
  task->m_pFolderData = std::make_unique<SyncFolderData>(record);
  task->m_nServerID = record.m_FolderID;
  task->m_nOp = DOWN_OP_FOLDER_ADD;
  task->m_bTracksVersion = false;
  return task;
}

// A folder creation for a folder the database knows under another name runs
// again as a rename of that folder; its files' rows follow.
TEST_F(DownOpsTest, ACreationOfAKnownFolderBecomesItsRename) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 f = Put(a, "f.txt", "f");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Rename(a, "b");
  SyncFolderData record;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(a, record));
  record.m_FolderName = "b";
  record.m_FolderPath = juce::String();
  record.m_VersionValue = "1|999";
  m_manager->AddTask(FolderCreationTask(record));
  EXPECT_EQ(Drain(), (std::vector<int>{SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK, SYNC_RESULT_SUCCESS}));
  EXPECT_EQ(LocalTree(), (Tree{"b/", "b/f.txt=f"}));
  EXPECT_EQ(RowPath(f), Local("b/f.txt").toStdString());
}

// The same for a folder the service has moved into another folder since (its
// creation and its move listed by two pulls, the creation applied first):
// it runs again as a move, and the folder ends inside the other one.
TEST_F(DownOpsTest, ACreationOfAKnownFolderMovedElsewhereBecomesItsMove) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 p = Mkdir(m_rootID, "p");
  const juce::int64 f = Put(a, "f.txt", "f");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Move(a, p);
  SyncFolderData record;
  ASSERT_TRUE(SyncFileDataManager::SelectSyncFolderDataByID(a, record));
  record.m_ParentID = p;
  record.m_ParentPath = juce::String();
  record.m_FolderPath = juce::String();
  record.m_VersionValue = "2|999";
  m_manager->AddTask(FolderCreationTask(record));
  EXPECT_EQ(Drain(), (std::vector<int>{SYNC_RESULT_ERROR_TRYTHREETIME_MOVEBACK, SYNC_RESULT_SUCCESS}));
  EXPECT_EQ(LocalTree(), (Tree{"p/", "p/a/", "p/a/f.txt=f"}));
  EXPECT_EQ(RowPath(f), Local("p/a/f.txt").toStdString());
}

// The service renamed folder a to A and back to a (or moved it into p and
// back) before this device ran the first change: the second pull judged the
// way back against the row the first change had not updated yet and found
// nothing to do. Run after the first change, it still takes the folder back.
TEST_F(DownOpsTest, AFolderRenamedOrMovedThereAndBackBeforeTheFirstChangeRanEndsBack) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 p = Mkdir(m_rootID, "p");
  const juce::int64 f = Put(a, "f.txt", "f");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();

  Rename(a, "A");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Rename(a, "a");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (Tree{"a/", "a/f.txt=f", "p/"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(a), Local("a"));
  EXPECT_EQ(RowPath(f), Local("a/f.txt").toStdString());

  Move(a, p);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Move(a, m_rootID);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (Tree{"a/", "a/f.txt=f", "p/"}));
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(f), Local("a/f.txt").toStdString());
}

// The service moves a folder into another under a new name and back out
// before this device ran the move: the second pull, judged against the row
// the move had not updated yet, lists the way back as a rename. Run after the
// move, it still takes the folder back out (renamed in place, it stayed in
// the other folder while its row named the service's parent).
TEST_F(DownOpsTest, AFolderMovedAndRenamedThenMovedBackBeforeTheMoveRanEndsAtTheServicesPlace) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 p = Mkdir(m_rootID, "p");
  const juce::int64 f = Put(a, "f.txt", "f");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();

  Move(a, p);
  Rename(a, "A");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Move(a, m_rootID);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), (Tree{"A/", "A/f.txt=f", "p/"}));
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(f), Local("A/f.txt").toStdString());
}

// A file's row names a place in another folder than the file's own (left so
// by an earlier fault), and the file stands there: the full pull lists the
// file in its folder, in step by name and content, and puts it back in that
// folder. Taken as in step, it stayed there, and a later move of it on the
// service found its target taken for good.
TEST_F(DownOpsTest, AFullPullPutsAFileWhoseRowNamesAnotherFoldersPlaceBackInItsFolder) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  Mkdir(m_rootID, "p");
  const juce::int64 f = Put(a, "f.txt", "f");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  std::filesystem::rename(Path("a/f.txt"), Path("p/f.txt"));
  SyncFileData row;
  ASSERT_TRUE(DownOps::SelectFileByID(f, row));
  row.m_FilePath = Local("p/f.txt");
  ASSERT_TRUE(SaveSyncFileData(row));

  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (Tree{"a/", "a/f.txt=f", "p/"}));
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(f), Local("a/f.txt").toStdString());
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(a), Local("a"));
}

// Another device moved folder a/f into p and made a new a/f with a file and
// a folder in it. A full pull lists the new a/f before p, so its creation
// comes before the move: it waits for the move to take the old folder (with
// x.txt) away, and what goes into it waits with it, instead of taking the
// old folder's place and leaving the move nothing to move. A pull of folder
// a alone (after an upload conflict there) lists the new a/f but not where
// the old one went: the new one does not take the old one's place and row on
// that word. Taken, what the old one held stayed in the new one here with
// rows of a folder gone from the database, and the root's pull, which lists
// the old folder's move but not its unchanged file, left p/f empty for good.
class FolderMadeWhereAnotherMovedAwayTest : public DownOpsTest {
 protected:
  enum class Listing { FullPull, FolderPullFirst, FullPullBehindAnUpload };
  void Run(Listing listing) {
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const juce::int64 a = Mkdir(m_rootID, "a");
    const juce::int64 p = Mkdir(m_rootID, "p");
    const juce::int64 f = Mkdir(a, "f");
    const juce::int64 x = Put(f, "x.txt", "x");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    ASSERT_EQ(LocalTree(), (Tree{"a/", "a/f/", "a/f/x.txt=x", "p/"}));

    Move(f, p);
    const juce::int64 made = Mkdir(a, "f");
    Mkdir(made, "sub");
    const juce::int64 n = Put(made, "n.txt", "n");
    auto drain = [&] {
      for (int turn = 0; turn < 20 && !m_manager->AreQueuesEmpty(); ++turn) {
        Drain();
        clock.Advance(600000);
      }
    };
    Tree moved{"a/", "a/f/", "a/f/n.txt=n", "a/f/sub/", "p/", "p/f/", "p/f/x.txt=x"};
    if (listing == Listing::FolderPullFirst) {
      SyncFolderFromServerOp folderPull(SyncRootFolder::GetInstance()->GetGlobalVersion(), a, m_manager.get());
      ASSERT_EQ(folderPull.Run(), SYNC_RESULT_SUCCESS);
      drain();
      ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    } else if (listing == Listing::FullPullBehindAnUpload) {
      // A new folder in the old one goes up, slowly: the move waits for it
      // at the head of the normal queue, where it holds nothing back, while
      // the waiting queue's pump retries the creation, longer than the
      // creation's own waits would last.
      std::filesystem::create_directory(Path("a/f/new"));
      Fault("op=createDir&delayMs=5000&times=1");
      UpSyncTask up;
      up.m_bIsFile = 0;
      up.m_nOp = UP_OP_FOLDER_ADD;
      up.m_sPath = up.m_sSrcPath = Local("a/f/new");
      std::thread upload([&] { m_dispatcher->DispatchUpTask(up); });
      while (m_dispatcher->GetUpTargetPath().isEmpty()) std::this_thread::yield();
      ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
      for (int turn = 0; turn < 10; ++turn) {
        if (m_manager->HasTasks(DOWN_QUEUE_NORMAL)) m_manager->RunDownTask(DOWN_QUEUE_NORMAL);
        if (m_manager->HasTasks(DOWN_QUEUE_WAIT_AND_RETRY)) m_manager->RunWaitAndRetryTask();
        clock.Advance(60000);
      }
      EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(f), Local("a/f"));
      EXPECT_EQ(LocalTree(), (Tree{"a/", "a/f/", "a/f/new/", "a/f/x.txt=x", "p/"}));
      upload.join();
      moved.insert(moved.end() - 1, "p/f/new/");
    } else {
      ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    }
    drain();
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(LocalTree(), moved);
    EXPECT_EQ(LocalTree(), ServerTree());
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(f), Local("p/f"));
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(made), Local("a/f"));
    EXPECT_EQ(RowPath(x), Local("p/f/x.txt").toStdString());
    EXPECT_EQ(RowPath(n), Local("a/f/n.txt").toStdString());
  }
};

TEST_F(FolderMadeWhereAnotherMovedAwayTest, ListedByAFullPull) { Run(Listing::FullPull); }

TEST_F(FolderMadeWhereAnotherMovedAwayTest, ListedByAPullOfItsFolderFirst) { Run(Listing::FolderPullFirst); }

TEST_F(FolderMadeWhereAnotherMovedAwayTest, ListedByAFullPullWhileTheMoveWaitsForAnUpload) {
  Run(Listing::FullPullBehindAnUpload);
}

// Another device moved folder P into folder d and gave d the name P, with d
// made in the same while or known here already. Heard at once, the new or
// renamed d comes to the name P, where the old P still stands, and P's move
// waits for d: the old P steps aside to a free name, d takes the name, and
// the move takes P from where it stepped into d.
TEST_F(DownOpsTest, AFolderMovedIntoAFolderThatTakesItsNameStepsAsideForIt) {
  struct Case {
    const char* name;
    bool known;
    bool full;
  };
  for (const Case c : {Case{"made", false, false}, Case{"renamed", true, false}, Case{"made, full pull", false, true}}) {
    SCOPED_TRACE(c.name);
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const std::string top = c.known ? "renamed" : c.full ? "full" : "made";
    const juce::int64 folder = Mkdir(m_rootID, top);
    const juce::int64 moved = Mkdir(folder, "P");
    const juce::int64 a = Put(moved, "a.txt", "a");
    const juce::int64 known = c.known ? Mkdir(folder, "d") : 0;
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();

    const juce::int64 d = c.known ? known : Mkdir(folder, "d");
    Move(moved, d);
    Put(moved, "b.txt", "b");
    Rename(d, "P");
    ASSERT_EQ(c.full ? FullPull() : IncrementalPull(), SYNC_RESULT_SUCCESS);
    DrainAdvancing([&] { clock.Advance(8000); });
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(LocalTreeUnder(top), (Tree{top + "/", top + "/P/", top + "/P/P/", top + "/P/P/a.txt=a", top + "/P/P/b.txt=b"}));
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(d), Local(top + "/P"));
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(moved), Local(top + "/P/P"));
    EXPECT_EQ(RowPath(a), Local(top + "/P/P/a.txt").toStdString());
  }
}

// Another device moved folder P into a folder within d and gave d the name
// P; a rename of P's (to a new name, or away and back) came after, so P's
// move stands behind d's rename. The rename finds the old P at its new name,
// and P's move waits for d: P steps aside as it does for a move into d
// itself, d takes the name, and the move takes P on.
TEST_F(DownOpsTest, AFolderMovedIntoAFolderWithinOneThatTakesItsNameStepsAsideForIt) {
  for (const char* last : {"P", "docs"}) {
    SCOPED_TRACE(last);
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const std::string top = std::string("in ") + last;
    const juce::int64 folder = Mkdir(m_rootID, top);
    const juce::int64 moved = Mkdir(folder, "P");
    const juce::int64 a = Put(moved, "a.txt", "a");
    const juce::int64 d = Mkdir(folder, "d");
    const juce::int64 within = Mkdir(d, "s");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();

    Move(moved, within);
    Rename(d, "P");
    Rename(moved, last == std::string("P") ? "Q" : last);
    if (last == std::string("P")) Rename(moved, "P");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    DrainAdvancing([&] { clock.Advance(8000); });
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    const std::string at = top + "/P/s/" + last;
    EXPECT_EQ(LocalTreeUnder(top), (Tree{top + "/", top + "/P/", top + "/P/s/", at + "/", at + "/a.txt=a"}));
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(d), Local(top + "/P"));
    EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(moved), Local(at));
    EXPECT_EQ(RowPath(a), Local(at + "/a.txt").toStdString());
  }
}

// The same swap heard in two pulls: P's move, held back once, runs on the
// pump of waiting changes when d's rename comes to run on the other. The
// move has read where P stands; P stepping aside now would leave the move to
// rebuild it from d's folder, which takes the name, and P's files at the
// copy name. The rename waits for the move instead, and takes the name once
// P left it.
TEST_F(DownOpsTest, AFolderRenamedToTheNameOfAFolderWhoseMoveRunsBesideWaitsForThatMove) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 moved = Mkdir(m_rootID, "P");
  const juce::int64 a = Put(moved, "a.txt", "a");
  const juce::int64 d = Mkdir(m_rootID, "d");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();

  const SyncEngineLinks before = GetSyncEngineLinks();
  SyncEngineLinks links = before;
  int looks = 0;
  std::vector<int> other;
  links.isLeavingPath = [&](const juce::String& path) {
    if (path != Local("P")) return false;
    // First a change of the user's seems on its way; on the retry the move
    // has read its rows when d's rename runs on the other pump.
    if (++looks == 2) other.push_back(m_manager->RunDownTask(DOWN_QUEUE_NORMAL));
    return looks == 1;
  };
  InstallSyncEngineLinks(links);
  Move(moved, d);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(m_manager->RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  Rename(d, "P");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  ASSERT_EQ(m_manager->DescribeQueue(DOWN_QUEUE_NORMAL),
            (std::vector<std::pair<int, juce::int64>>{{DOWN_OP_FOLDER_RENAME, d}}));
  clock.Advance(8000);
  EXPECT_EQ(m_manager->RunWaitAndRetryTask(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(other, std::vector<int>{SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN});
  // It waits at its place, ahead of what the pull brings into d.
  EXPECT_EQ(m_manager->DescribeQueue(DOWN_QUEUE_NORMAL),
            (std::vector<std::pair<int, juce::int64>>{{DOWN_OP_FOLDER_RENAME, d}}));
  InstallSyncEngineLinks(before);
  DrainAdvancing([&] { clock.Advance(8000); });

  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), (Tree{"P/", "P/P/", "P/P/a.txt=a"}));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(d), Local("P"));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(moved), Local("P/P"));
  EXPECT_EQ(RowPath(a), Local("P/P/a.txt").toStdString());
  EXPECT_TRUE(m_localAdds.empty()) << ::testing::PrintToString(m_localAdds);
}

// The local file was changed to exactly what the server now holds: the
// change is taken as applied, not as a conflict that fails the task.
TEST_F(DownOpsTest, ALocalFileAlreadyHoldingTheServersContentIsTakenAsDone) {
  const juce::int64 f = Put(m_rootID, "same.txt", "v1");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  dorvtest::WriteFile(Path("same.txt"), "v2");
  Put(m_rootID, "same.txt", "v2");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  EXPECT_EQ(Drain(), std::vector<int>{SYNC_RESULT_SUCCESS});
  EXPECT_EQ(dorvtest::ReadFile(Path("same.txt")), "v2");
  EXPECT_EQ(RowMd5(f), Md5("v2"));
}

// A pull of one folder (after an upload conflict there) lists only that
// folder's changes: the root's stored version must not pass the changes
// elsewhere that it did not list.
// Another device changed the file again between the pull that listed its
// change and the download: the service no longer holds the listed content.
// That change is over (the newer one comes with the next pull), so it holds
// the stored version back no longer; the next pull brings the newer content.
TEST_F(DownOpsTest, ADownloadOfContentTheServiceReplacedSinceLetsTheStoredVersionGoOn) {
  Put(m_rootID, "f.txt", "one");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  Put(m_rootID, "f.txt", "two");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  const juce::StringArray listed = m_manager->GetPendingVersions().GetVersions();
  ASSERT_EQ(listed.size(), 1);
  Put(m_rootID, "f.txt", "three");
  Drain();
  EXPECT_TRUE(m_manager->GetPendingVersions().GetVersions().isEmpty());
  EXPECT_EQ(SyncRootFolder::GetInstance()->GetGlobalVersion(), listed[0]);
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
}

// A pull of one folder lists only that folder's changes; a pull of the root
// from a version newer than the root's own (the version of a file that met
// another device's edit, say) lists only the changes since. Neither moves
// the root's version past the changes it did not list: the next pull still
// brings the other folder's change.
TEST_F(DownOpsTest, APullOfOneFolderOrFromANewerVersionLeavesTheRootsVersionForTheOthers) {
  for (const bool root : {false, true}) {
    SCOPED_TRACE(root ? "the root, from a newer version" : "one folder");
    const std::string name = root ? "root" : "one";
    const juce::int64 a = Mkdir(m_rootID, name + "-a");
    const juce::int64 b = Mkdir(m_rootID, name + "-b");
    Put(a, "x.txt", "x1");
    Put(b, "y.txt", "y1");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    const juce::String before = SyncRootFolder::GetInstance()->GetGlobalVersion();
    juce::int64 g = 0;
    ASSERT_TRUE(PendingVersionList::ParseVersionNumber(before, g));

    Put(b, "y.txt", "y2");  // the lower version, in the other folder
    Put(a, "x.txt", "x2");
    const juce::String from = root ? "1|" + juce::String(g + 1) : before;
    SyncFolderFromServerOp folderPull(from, root ? m_rootID : a, m_manager.get());
    ASSERT_EQ(folderPull.Run(), SYNC_RESULT_SUCCESS);
    Drain();
    ASSERT_EQ(dorvtest::ReadFile(Path(name + "-a/x.txt")), "x2");
    EXPECT_EQ(SyncRootFolder::GetInstance()->GetGlobalVersion(), before);

    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    Drain();
    EXPECT_EQ(dorvtest::ReadFile(Path(name + "-b/y.txt")), "y2");
    EXPECT_EQ(LocalTree(), ServerTree());
  }
}

// The user changes the synced file after the download judged it unchanged
// and before the new content takes its name (the last moment the engine can
// be reached there is its notice of its own change): written in place, or
// saved over it as editors do (a new file renamed onto the name). The
// service's content takes the name, and the user's version is kept beside it
// as a copy.
TEST_F(DownOpsTest, AnEditLandingWhileTheNewContentTakesTheNameIsKeptAsACopy) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(const std::filesystem::path&)> edit;
    const char* kept;
  };
  const Case cases[] = {
      {"written in place", "notes.md",
       [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::app) << " and more"; },
       "first and more"},
      {"saved over it", "plan.md",
       [](const std::filesystem::path& file) {
         const std::filesystem::path temp = file.parent_path() / "~plan.md.tmp";
         std::ofstream(temp, std::ios::binary) << "my save";
         std::filesystem::rename(temp, file);
       },
       "my save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const juce::int64 f = Put(m_rootID, c.name, "first");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    Put(m_rootID, c.name, "theirs");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    const juce::String target(Path(c.name).string());
    std::atomic<int> edited{0};
    const SyncEngineLinks before = GetSyncEngineLinks();
    SyncEngineLinks links = before;
    links.ignoreProgramChange = [&](const juce::String& from, const juce::String& to, int type) {
      if (type == DownOps::IGNORE_MODIFY && from == target && to == target && edited++ == 0) c.edit(Path(c.name));
      before.ignoreProgramChange(from, to, type);
    };
    InstallSyncEngineLinks(links);
    Drain();
    InstallSyncEngineLinks(before);
    ASSERT_EQ(edited.load(), 1);
    EXPECT_EQ(dorvtest::ReadFile(Path(c.name)), "theirs");
    EXPECT_EQ(RowMd5(f), Md5("theirs"));
    const std::string copy = std::string(c.name).replace(std::string(c.name).find('.'), 0, " (1)");
    ASSERT_TRUE(std::filesystem::exists(Path(copy)));
    EXPECT_EQ(dorvtest::ReadFile(Path(copy)), c.kept);
    EXPECT_FALSE(HasPartFiles(m_rootPath));
  }
}

// A folder left here unheard while another device added a file to it: the
// download finds no folder and a full pull brings the folder back. The pull's
// copy of the file stands among the waiting tasks, which may run before the
// folder is made; the pull itself may fail. Neither drops the file.
TEST_F(DownOpsTest, AFileAddedIntoAFolderThatLeftUnheardArrivesWhateverRunsFirst) {
  struct Case {
    const char* folder;
    bool pullFails;
  };
  for (const Case& c : {Case{"E", false}, Case{"G", true}}) {
    SCOPED_TRACE(c.folder);
    win32::ManualClock clock;
    win32::ScopedClock use(clock);
    const juce::int64 f = Mkdir(Mkdir(m_rootID, c.folder), "F");
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    const std::string file = std::string(c.folder) + "/F/one.txt";
    std::filesystem::remove_all(Path(std::string(c.folder) + "/F"));
    Put(f, "one.txt", "one");
    ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
    // A moment for the folder's change to come; none does.
    ASSERT_EQ(m_manager->RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
    clock.Advance(1000);
    if (c.pullFails) {
      Fault("op=getDirFiles&code=500");
      ASSERT_EQ(m_manager->RunWaitAndRetryTask(), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
      EXPECT_TRUE(m_manager->HasTasks(DOWN_QUEUE_WAIT_AND_RETRY));
      // The failed pull may take the engine offline; in the engine the link's next answer brings it back.
      LocalNetErrorManager::GetInstance()->SetBackOnline();
      clock.Advance(5000);
    }
    // The pull that brings the folder back; its copy of the file waits
    // beside the folder's creation and is run first, twice.
    m_manager->RunWaitAndRetryTask();
    ASSERT_TRUE(m_manager->HasTasks(DOWN_QUEUE_NORMAL));
    for (int i = 0; i < 2; ++i) m_manager->RunWaitAndRetryTask();
    Drain();
    EXPECT_TRUE(m_manager->AreQueuesEmpty());
    EXPECT_EQ(dorvtest::ReadFile(Path(file)), "one");
    EXPECT_EQ(LocalTree(), ServerTree());
  }
}

// Another device makes a folder and a file in it and deletes them again
// while their additions, listed before, still wait here; a full pull (asked
// for by another change) lists the tree without them and takes the stored
// version past the deletions. The waiting additions would make them here for
// good: nothing would ever list their deletion again.
TEST_F(DownOpsTest, AChangeListedBeforeAFullPullOfAnItemGoneSinceIsDropped) {
  const juce::int64 folder = Mkdir(m_rootID, "gone");
  const juce::int64 file = Put(m_rootID, "gone.txt", "v1");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);  // queued, not run
  Delete(folder);
  Delete(file);
  Put(m_rootID, "later.txt", "new");  // a version above the deletions
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(LocalTree(), (std::vector<std::string>{"later.txt=new"}));
}

// The down tasks run while a pull still queues its listing, and a listing
// gives a folder before what it holds, at its newer version. A folder's
// rename done before an older rename elsewhere in the listing is queued must
// not take the stored version past that older one: an engine stopped then
// pulls from the stored version, and the older rename would never come.
TEST_F(DownOpsTest, AChangeDoneWhileTheListingIsQueuedLeavesTheStoredVersionBeforeTheChangesStillToBeQueued) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 b = Mkdir(m_rootID, "b");
  const juce::int64 c = Mkdir(m_rootID, "c");
  Put(a, "keep.txt", "keep");
  const juce::int64 gone = Put(b, "gone.txt", "gone");
  const juce::int64 x = Put(c, "x.txt", "x");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(LocalTree(), ServerTree());

  Rename(x, "y.txt");
  Rename(a, "a2");
  Delete(gone);
  // The deletion of b's file, which the full pull makes between the
  // listings of a2 and c, is where a pump runs the queued folder rename.
  const SyncEngineLinks plain = GetSyncEngineLinks();
  SyncEngineLinks links = plain;
  const auto record = plain.ignoreProgramChange;
  bool ran = false;
  links.ignoreProgramChange = [&](const juce::String& from, const juce::String& to, int type) {
    record(from, to, type);
    if (type != DownOps::IGNORE_DELETE || !from.endsWith("gone.txt") || ran) return;
    ran = true;
    EXPECT_EQ(m_manager->DescribeQueue(DOWN_QUEUE_NORMAL), (std::vector<std::pair<int, juce::int64>>{{DOWN_OP_FOLDER_RENAME, a}}));
    m_manager->RunDownTask(DOWN_QUEUE_NORMAL);
  };
  InstallSyncEngineLinks(links);
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  InstallSyncEngineLinks(plain);
  ASSERT_TRUE(ran);
  EXPECT_EQ(m_manager->DescribeQueue(DOWN_QUEUE_NORMAL), (std::vector<std::pair<int, juce::int64>>{{DOWN_OP_FILE_RENAME, x}}));

  // The engine stops before the rename of x runs; the next one pulls.
  m_manager = std::make_unique<SyncDownTaskManager>(m_dispatcher.get());
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(x), Local("c/y.txt").toStdString());
}

// The full pull is stopped (an exit) in the middle of its listing, after a
// change it queued was done: nothing of the listing is stored, since changes
// older than that one were not queued yet. The next pull brings them.
TEST_F(DownOpsTest, AFullPullStoppedInTheMiddleOfItsListingStoresNoVersion) {
  const juce::int64 a = Mkdir(m_rootID, "a");
  const juce::int64 b = Mkdir(m_rootID, "b");
  const juce::int64 c = Mkdir(m_rootID, "c");
  const juce::int64 gone = Put(b, "gone.txt", "gone");
  const juce::int64 x = Put(c, "x.txt", "x");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  const juce::String stored = SyncRootFolder::GetInstance()->GetGlobalVersion();

  Rename(x, "y.txt");
  Rename(a, "a2");
  Delete(gone);
  // Where the pull deletes b's file, between the listings of a2 and c, the
  // folder's rename runs and the exit comes.
  ImmediateSyncFromServerOp pull(m_manager.get());
  const SyncEngineLinks plain = GetSyncEngineLinks();
  SyncEngineLinks links = plain;
  bool stopped = false;
  links.ignoreProgramChange = [&](const juce::String& from, const juce::String& to, int type) {
    plain.ignoreProgramChange(from, to, type);
    if (type != DownOps::IGNORE_DELETE || !from.endsWith("gone.txt") || stopped) return;
    stopped = true;
    EXPECT_EQ(m_manager->RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_SUCCESS);
    pull.m_bStop.store(true);
  };
  InstallSyncEngineLinks(links);
  pull.Run();
  InstallSyncEngineLinks(plain);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(RowPath(x), Local("c/x.txt").toStdString()) << "the listing never reached x";
  EXPECT_EQ(SyncRootFolder::GetInstance()->GetGlobalVersion(), stored);

  m_manager = std::make_unique<SyncDownTaskManager>(m_dispatcher.get());
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(x), Local("c/y.txt").toStdString());
}

// A pull lists a new file whose download the service fails for a while; a
// second pull lists the file moved into a new folder, as an addition (no row
// was there to tell a move), waiting behind the first download. The folder's
// creation waits (a report of the user's on its way names its place) while
// the first download lands the file. The second change must not run then: it
// would find no folder, keep the file where it landed and take the version
// that moved it, leaving the file where the service no longer has it. It
// waits for the folder and carries the file there.
TEST_F(DownOpsTest, AFileListedAsAddedIntoAFolderStillToBeMadeWaitsForItAndMovesThere) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  const juce::int64 x = Mkdir(m_rootID, "X");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  const juce::int64 f = Put(x, "f.txt", "one");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Fault("op=downloadFileControl&code=500");
  ASSERT_EQ(m_manager->RunDownTask(DOWN_QUEUE_NORMAL), SYNC_RESULT_ERROR_ONLYWAIT_AND_DOAGAIN);
  ASSERT_TRUE(m_manager->HasTasks(DOWN_QUEUE_WAIT_AND_RETRY));
  Move(f, Mkdir(m_rootID, "N"));
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  bool reportPending = true;
  SyncControllerHooks hooks;
  hooks.isPathQueued = [&](const juce::String& path) { return reportPending && path == Local("N"); };
  m_dispatcher->SetControllerHooks(hooks);
  clock.Advance(6000);
  for (int i = 0; i < 4; ++i) {
    m_manager->RunDownTask(DOWN_QUEUE_NORMAL);
    m_manager->RunWaitAndRetryTask();
    clock.Advance(1000);
  }
  EXPECT_EQ(dorvtest::ReadFile(Path("X/f.txt")), "one");
  reportPending = false;
  DrainAdvancing([&] { clock.Advance(1000); });
  m_dispatcher->SetControllerHooks(SyncControllerHooks{});
  EXPECT_TRUE(m_manager->AreQueuesEmpty());
  EXPECT_EQ(LocalTree(), ServerTree());
  EXPECT_EQ(RowPath(f), Local("N/f.txt").toStdString());
}
