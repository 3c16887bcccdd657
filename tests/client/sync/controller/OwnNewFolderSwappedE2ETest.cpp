// A folder made here goes up, and before the pull brings its report back the
// user replaces it with a file of its name. The folder's removal waits for
// that pull; the new file must wait behind it. Sent first, it would meet the
// folder on the service and be given another name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::UpQueue;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class OwnNewFolderSwappedE2ETest : public SyncControllerE2ETest {};

TEST_F(OwnNewFolderSwappedE2ETest, AFileThatReplacedAFolderStillWaitingForItsPullTakesItsName) {
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp(); }));
  // The pull of the folder's own report fails until told otherwise.
  Fault("op=syncDir&code=500&times=0");
  const fs::path folder = m_rootPath / "Case";
  fs::create_directory(folder);
  std::ofstream(folder / "inner.txt", std::ios::binary) << "inner";
  ASSERT_TRUE(WaitUntil([&] { return ServerTree() == std::vector<std::string>{"Case/", "Case/inner.txt=inner"}; }))
      << ::testing::PrintToString(ServerTree());

  fs::remove_all(folder);
  Write("Case", "now a file");
  // The folder's removal waits for the pull among the waiting changes, and
  // the file's addition has left the file changes (gone up, or waiting too).
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  const juce::String path(folder.string());
  auto queued = [&](int queue, int op) {
    for (const auto& [queuedOp, queuedPath] : up->DescribeQueue(queue))
      if (queuedPath == path && (op == 0 || queuedOp == op)) return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] {
    return logic->GetFileWatchMessageFilter()->GetMessageCount() == 0 &&
           queued(UP_QUEUE_WAIT_AND_DEPEND, UP_OP_FOLDER_DELETE) && !queued(UP_QUEUE_NO_DEPEND, 0) &&
           !queued(UP_QUEUE_FILE_AND_DEPEND, 0);
  })) << ::testing::PrintToString(UpQueue(*logic));
  Put("nudge.txt", "wakes the link");
  Admin("faults/clear");

  const std::vector<std::string> expected = {"Case=now a file", "nudge.txt=wakes the link"};
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

}  // namespace
