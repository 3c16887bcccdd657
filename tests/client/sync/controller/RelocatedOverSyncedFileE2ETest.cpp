// The user renames or moves a synced file over another synced file, which it
// replaces. The watcher reports the relocation (or the source's removal and
// an arrival at the target): the replaced item leaves no report of its own. The service ends with one file at the
// name, holding the moved file's content, and the device equals it; what
// another device wrote to the replaced file unheard here is kept beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class RelocatedOverSyncedFileE2ETest : public SyncControllerE2ETest {
 protected:
  struct Case {
    const char* what;
    std::string from, to;  // relative to the root; folders A and B exist
  };
  static std::vector<Case> Cases() {
    return {
        {"renamed over a file of its folder", "A/a.txt", "A/b.txt"},
        {"moved over a file of its name in another folder", "A/a.txt", "B/a.txt"},
        {"moved over a file of another name in another folder", "A/a.txt", "B/b.txt"},
    };
  }
  // A/a.txt and the case's target in step on both sides.
  void StartInStep(const Case& c) {
    m_folderA = MakeServiceFolder("A");
    m_folderB = MakeServiceFolder("B");
    PutIn(m_folderA, "a.txt", "moved");
    PutInTargetFolder(c, "replaced");
    RunWorkflow();
    const std::vector<std::string> synced = Expected({"A/a.txt=moved", c.to + "=replaced"});
    ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp() && LocalTree(m_rootPath) == synced; }))
        << ::testing::PrintToString(LocalTree(m_rootPath));
  }
  // Another device writes the case's target.
  void PutInTargetFolder(const Case& c, const std::string& bytes) {
    PutIn(fs::path(c.to).parent_path() == "A" ? m_folderA : m_folderB, fs::path(c.to).filename().string(), bytes);
  }
  // The folders A and B with the files given.
  static std::vector<std::string> Expected(std::vector<std::string> files) {
    files.push_back("A/");
    files.push_back("B/");
    std::sort(files.begin(), files.end());
    return files;
  }
  void Relocate(const Case& c) { fs::rename(m_rootPath / c.from, m_rootPath / c.to); }
  // Both sides emptied: the next case starts afresh.
  void Empty() {
    for (const auto& entry : fs::directory_iterator(m_rootPath))
      if (entry.path().filename() != "desktop.ini") fs::remove_all(entry.path());
    ASSERT_TRUE(WaitUntil([&] { return Settled() && ServerTree().empty(); })) << ::testing::PrintToString(ServerTree());
  }
  // The contents of the files of the folder in a tree, sorted.
  static std::vector<std::string> ContentsIn(const std::vector<std::string>& tree, const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& entry : tree)
      if (entry.rfind(folder + "/", 0) == 0 && entry.back() != '/') out.push_back(entry.substr(entry.find('=') + 1));
    std::sort(out.begin(), out.end());
    return out;
  }

  juce::int64 m_folderA = 0, m_folderB = 0;
};

TEST_F(RelocatedOverSyncedFileE2ETest, TheReplacedFileLeavesTheServiceAndTheMovedOneTakesItsName) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartInStep(c));
    Relocate(c);
    const std::vector<std::string> expected = Expected({c.to + "=moved"});
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath))
        << " / " << ::testing::PrintToString(ServerTree());
    ASSERT_NO_FATAL_FAILURE(Empty());
  }
}

// The file renamed over another and at once on to a third name, both renames
// held back before they go up: the replaced item leaves the service all the
// same, and the file ends at the last name.
TEST_F(RelocatedOverSyncedFileE2ETest, AFileRenamedOverAnotherAndOnAtOnceLeavesNoReplacedItemBehind) {
  const Case c{"renamed over a file of its folder", "A/a.txt", "A/b.txt"};
  ASSERT_NO_FATAL_FAILURE(StartInStep(c));
  // A new folder the service refuses for now heads the queue: the renames wait behind it.
  Fault("op=createDir&code=802&times=0");
  fs::create_directory(m_rootPath / "held");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  Relocate(c);
  fs::rename(m_rootPath / c.to, m_rootPath / "A" / "c.txt");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetFileWatchMessageFilter()->GetMessageCount() == 0 && !fs::exists(m_rootPath / c.to); }));
  Admin("faults/clear");
  const std::vector<std::string> expected = Expected({"A/c.txt=moved", "held/"});
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath))
      << " / " << ::testing::PrintToString(ServerTree());
}

// The file at A/b.txt removed (or replaced by the rename), A/a.txt renamed to
// A/b.txt and moved on into B at once, all held back before they go up: the
// moved file is the renamed one, and it ends in B under its own id. Taken for
// the item that left the name, the move found it gone on the service, the
// file went up as new, and the rename's item came back to A/b.txt: two copies.
TEST_F(RelocatedOverSyncedFileE2ETest, AFileRenamedOntoALeftNameAndMovedOnAtOnceKeepsItsIdentity) {
  for (const bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "the file at the name removed first" : "renamed over the file at the name");
    const Case c{"renamed over a file of its folder", "A/a.txt", "A/b.txt"};
    ASSERT_NO_FATAL_FAILURE(StartInStep(c));
    const juce::int64 renamed = ServiceID(c.from);
    ASSERT_GT(renamed, 0);
    // A new folder the service refuses for now heads the queue: the changes wait behind it.
    Fault("op=createDir&code=802&times=0");
    fs::create_directory(m_rootPath / "held");
    ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
    if (removed) fs::remove(m_rootPath / c.to);
    Relocate(c);
    fs::rename(m_rootPath / c.to, m_rootPath / "B" / "b.txt");
    const juce::String moved((m_rootPath / "B" / "b.txt").string());
    int isFile = 0;
    ASSERT_TRUE(WaitUntil([&] {
      return logic->GetFileWatchMessageFilter()->GetMessageCount() == 0 &&
             logic->GetUpTaskManager()->FindTaskByPath(moved, isFile);
    }));
    Admin("faults/clear");
    const std::vector<std::string> expected = Expected({"B/b.txt=moved", "held/"});
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(LocalTree(m_rootPath))
        << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(ServiceID("B/b.txt"), renamed);
    ASSERT_NO_FATAL_FAILURE(Empty());
  }
}

// Another device renamed the moved file, unheard here, before the move over
// the file of its name in another folder went up: the service places the
// moved file under its new name beside the replaced one instead of replacing
// it. The replaced file leaves the service all the same, and the device,
// which follows the service's name, equals it (kept there, the replaced file
// never came back here while its row said it was in step).
TEST_F(RelocatedOverSyncedFileE2ETest, AFileMovedOverAnotherAfterARenameElsewhereUnheardLeavesNoReplacedItem) {
  const Case c{"moved over a file of its name in another folder", "A/a.txt", "B/a.txt"};
  ASSERT_NO_FATAL_FAILURE(StartInStep(c));
  const juce::int64 moved = ServiceID(c.from);
  ASSERT_GT(moved, 0);
  Fault("op=syncDir&code=500&times=0");  // this device's pulls fail: the rename is unheard
  Admin("rename?account=" + Account() + "&id=" + std::to_string(moved) + "&name=c.txt");
  Relocate(c);
  ASSERT_TRUE(WaitUntil([&] { return ServiceID("B/c.txt") == moved; })) << ::testing::PrintToString(ServerTree());
  Admin("faults/clear");
  Put("nudge.txt", "wakes the link");
  const std::vector<std::string> expected = Expected({"B/c.txt=moved", "nudge.txt=wakes the link"});
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath))
      << " / " << ::testing::PrintToString(ServerTree());
}

// The same replacement made by another device: the replaced item's removal,
// then the relocation, come down here.
TEST_F(RelocatedOverSyncedFileE2ETest, AReplacementMadeElsewhereComesDown) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartInStep(c));
    const juce::int64 moved = ServiceID(c.from), replaced = ServiceID(c.to);
    ASSERT_GT(moved, 0);
    ASSERT_GT(replaced, 0);
    const std::string id = "&id=" + std::to_string(moved);
    Admin("delete?account=" + Account() + "&id=" + std::to_string(replaced));
    const fs::path from(c.from), to(c.to);
    if (from.parent_path() != to.parent_path())
      Admin("move?account=" + Account() + id + "&parentId=" + std::to_string(m_folderB));
    if (from.filename() != to.filename())
      Admin("rename?account=" + Account() + id + "&name=" + to.filename().string());
    const std::vector<std::string> expected = Expected({c.to + "=moved"});
    ASSERT_EQ(ServerTree(), expected);
    EXPECT_TRUE(WaitUntil([&] { return Settled() && CaughtUp() && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath));
    ASSERT_NO_FATAL_FAILURE(Empty());
  }
}

// Another device changed the target since this device last synced it, and
// this device has not heard of it yet: that content was never seen here, and
// is kept on both sides beside the moved file.
TEST_F(RelocatedOverSyncedFileE2ETest, AnEditElsewhereOfTheReplacedFileUnheardHereIsKept) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartInStep(c));
    Fault("op=syncDir&code=500&times=0");  // this device's pulls fail: the edit is unheard
    PutInTargetFolder(c, "edited elsewhere");
    Relocate(c);
    // The source has left its place on the service: the relocation went up
    // while the edit was unheard.
    ASSERT_TRUE(WaitUntil([&] {
      const auto server = ServerTree();
      return std::find(server.begin(), server.end(), c.from + "=moved") == server.end();
    })) << ::testing::PrintToString(ServerTree());
    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
    // Both contents stand in the target's folder, under two names, on both sides.
    const std::string folder = fs::path(c.to).parent_path().string();
    const std::vector<std::string> both = {"edited elsewhere", "moved"};
    EXPECT_TRUE(WaitUntil([&] {
      const auto server = ServerTree();
      return Settled() && CaughtUp() && LocalTree(m_rootPath) == server && server.size() == 5 &&
             ContentsIn(server, folder) == both;
    })) << ::testing::PrintToString(LocalTree(m_rootPath))
        << " / " << ::testing::PrintToString(ServerTree());
    ASSERT_NO_FATAL_FAILURE(Empty());
  }
}

}  // namespace
