// Another device moves a folder and this computer, before pulling that, makes
// the same move, renaming a file in the folder before or after it: the file
// keeps its one content under its last name, on every side, never beside a
// copy under a name it had on the way. The same with the renames and the move
// read together, none of them up before the others.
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

// One way of the user's changes: a rename of the file in the folder that went
// up before the move, one after the move, both or neither.
struct RenamesAroundTheMove {
  const char* name;
  bool renameBefore;  // x/deep/b.txt -> c.txt, up before the move
  bool renameAfter;   // deep/<its name> -> d.txt after it
  const char* last;
  bool readTogether = false;  // the first rename not waited for: all read at once
};
void PrintTo(const RenamesAroundTheMove& c, std::ostream* out) { *out << c.name; }

class FolderMovedOnBothSidesE2ETest : public SyncControllerE2ETest,
                                      public ::testing::WithParamInterface<RenamesAroundTheMove> {
 protected:
  // x/deep/b.txt in step; every pull fails until ReleasePulls, and another
  // device moves x/deep to the root meanwhile.
  void MovedElsewhereWithPullsHeld() {
    const juce::int64 x = MakeServiceFolder("x");
    m_deep = MakeServiceFolderIn(x, "deep");
    m_file = PutIn(m_deep, "b.txt", "in deep");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("x/deep/b.txt") == "in deep" && !HeldByWatcher({"x", "x/deep", "x/deep/b.txt"}) && Settled() &&
             CaughtUp();
    }));
    Fault("op=syncDir&code=500&times=0");
    Admin("move?account=" + Account() + "&id=" + std::to_string(m_deep) + "&parentId=" + std::to_string(m_rootID));
  }
  // Once the user's changes have gone up (the folder's move was read, and the
  // engine's queues have drained), the pulls come back.
  void ReleasePulls() {
    ASSERT_TRUE(WaitUntil([&] {
      const auto queue = controllertest::UpQueue(*logic);
      return std::find(queue.begin(), queue.end(), std::to_string(UP_OP_FOLDER_ADD) + " " + (m_rootPath / "deep").string()) !=
             queue.end();
    })) << ::testing::PrintToString(controllertest::UpQueue(*logic));
    ASSERT_TRUE(WaitUntil([&] {
      return logic->GetFileWatchMessageFilter()->GetMessageCount() == 0 && logic->GetUpTaskManager()->AreQueuesEmpty();
    })) << ::testing::PrintToString(controllertest::UpQueue(*logic));
    Admin("faults/clear");
    Put("nudge.txt", "wakes the link");
  }

  juce::int64 m_deep = 0;
  juce::int64 m_file = 0;
};

TEST_P(FolderMovedOnBothSidesE2ETest, TheFileStaysOneFileUnderItsLastName) {
  const RenamesAroundTheMove& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(MovedElsewhereWithPullsHeld());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  if (c.readTogether) filter->SetHold(true);
  std::string name = "b.txt";
  if (c.renameBefore) {
    fs::rename(m_rootPath / "x" / "deep" / name, m_rootPath / "x" / "deep" / "c.txt");
    name = "c.txt";
    // It goes up before the move is made: the service's file, in the folder's
    // new place there, takes the name.
    if (!c.readTogether) {
      ASSERT_TRUE(WaitUntil([&] { return ServiceID("deep/c.txt") == m_file && logic->GetUpTaskManager()->AreQueuesEmpty(); }))
          << ::testing::PrintToString(ServerTree());
    }
  }
  fs::rename(m_rootPath / "x" / "deep", m_rootPath / "deep");
  if (c.renameAfter) fs::rename(m_rootPath / "deep" / name, m_rootPath / "deep" / "d.txt");
  if (c.readTogether) {
    // Released once the report of the user's last change is in.
    const fs::path lastChanged = c.renameAfter ? m_rootPath / "deep" / "d.txt" : m_rootPath / "deep";
    const int kind = c.renameAfter ? WATCHER_EVENT_RENAMED : WATCHER_EVENT_MOVED;
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, kind, lastChanged); }));
    filter->SetHold(false);
    filter->Wake();
  }
  ASSERT_NO_FATAL_FAILURE(ReleasePulls());
  const std::string last = std::string("deep/") + c.last;
  const std::vector<std::string> expected = {"deep/", last + "=in deep", "nudge.txt=wakes the link", "x/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID(last), m_file);
  EXPECT_EQ(ServiceID("deep"), m_deep);
}

INSTANTIATE_TEST_SUITE_P(
    RenamesAroundTheMove, FolderMovedOnBothSidesE2ETest,
    ::testing::Values(RenamesAroundTheMove{"RenamedBeforeAndAfter", true, true, "d.txt"},
                      RenamesAroundTheMove{"RenamedBefore", true, false, "c.txt"},
                      RenamesAroundTheMove{"RenamedAfter", false, true, "d.txt"},
                      RenamesAroundTheMove{"NotRenamed", false, false, "b.txt"},
                      RenamesAroundTheMove{"RenamedBeforeAndAfterReadTogether", true, true, "d.txt", true},
                      RenamesAroundTheMove{"RenamedBeforeReadTogether", true, false, "c.txt", true}),
    [](const ::testing::TestParamInfo<RenamesAroundTheMove>& info) { return std::string(info.param.name); });

}  // namespace
