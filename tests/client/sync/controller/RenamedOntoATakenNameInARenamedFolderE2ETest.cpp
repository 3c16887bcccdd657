// The user renames a folder to a name another device has just given a new
// folder beside it, then renames the folder above, and both changes wait to
// go up in that order. The service gives the first folder a free name of its
// own; the folder here stands under the folder above's new name by then, and
// takes the service's name there. Left at the name, it would be taken for the
// other device's folder when that comes down, with what it holds.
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

class RenamedOntoATakenNameInARenamedFolderE2ETest : public SyncControllerE2ETest {
 protected:
  size_t QueuedFolderRenames() {
    const auto queue = logic->GetUpTaskManager()->DescribeQueue(UP_QUEUE_NO_DEPEND);
    return static_cast<size_t>(
        std::count_if(queue.begin(), queue.end(), [](const auto& task) { return task.first == UP_OP_FOLDER_RENAME; }));
  }
};

TEST_F(RenamedOntoATakenNameInARenamedFolderE2ETest, TheFolderTakesTheServicesNameUnderItsParentsNewName) {
  const juce::int64 a = MakeServiceFolder("a");
  const juce::int64 inner = MakeServiceFolderIn(a, "inner");
  PutIn(inner, "deep.txt", "deep");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("a/inner/deep.txt") == "deep" && Settled(); }));

  // This computer has not heard of the other device's folder.
  Fault("op=syncDir&code=500&times=0");
  MakeServiceFolderIn(a, "Q");
  // A new folder the service refuses for now holds the folder changes behind it.
  Fault("op=createDir&code=802&times=0");
  fs::create_directory(m_rootPath / "held");
  ASSERT_TRUE(WaitUntil([&] { return logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  fs::rename(m_rootPath / "a" / "inner", m_rootPath / "a" / "Q");
  ASSERT_TRUE(WaitUntil([&] { return QueuedFolderRenames() == 1; }));
  fs::rename(m_rootPath / "a", m_rootPath / "A");
  ASSERT_TRUE(WaitUntil([&] { return QueuedFolderRenames() == 2; }));
  Admin("faults/clear?op=createDir");
  // Both go up (or give up) before the other device's folder may come down.
  ASSERT_TRUE(WaitUntil([&] { return !logic->GetUpTaskManager()->HasTasks(UP_QUEUE_NO_DEPEND); }));
  Admin("faults/clear");

  const std::vector<std::string> expected = {"A/", "A/Q (1)/", "A/Q (1)/deep.txt=deep", "A/Q/", "held/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

}  // namespace
