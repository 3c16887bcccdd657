// A new file whose upload waits between tries is replaced by a folder of its
// name, and the folder, on the service by then, is renamed: the service's
// folder takes the new name. None is left behind under the old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "common/StringConvert.h"

namespace {

using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::UpQueue;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class SwappedWhileItsUploadWaitsE2ETest : public SyncControllerE2ETest {
 protected:
  bool Reported(const fs::path& path) {
    return logic->GetFileSystemWatcher()->HasPendingChange(Common::String_To_CString(juce::String(path.string())));
  }
  bool Queued(const fs::path& path) {
    for (const std::string& task : UpQueue(*logic))
      if (task.substr(task.find(' ') + 1) == path.string()) return true;
    return false;
  }
  bool AskedToCreateAFile() {
    const Json::Value log = Admin("log");
    for (const Json::Value& entry : log["entries"])
      if (entry["op"].asString() == "createFile") return true;
    return false;
  }
};

TEST_F(SwappedWhileItsUploadWaitsE2ETest, TheFolderThatReplacedAWaitingUploadIsRenamedOnTheService) {
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp(); }));
  const fs::path file = m_rootPath / "b.txt";
  // The upload fails for a moment until told otherwise: it waits at the head
  // of the file changes.
  Admin("log/clear");
  Fault("op=createFile&code=503&times=0");
  Write("b.txt", "replaced soon");
  ASSERT_TRUE(WaitUntil([&] { return AskedToCreateAFile() && Queued(file); }));

  fs::remove(file);
  fs::create_directory(file);
  std::ofstream(file / "inner.txt", std::ios::binary) << "inner";
  SyncFolderData folder;
  ASSERT_TRUE(WaitUntil([&] {
    return SyncFileDataManager::SelectSyncFolderData(juce::String(file.string()), folder) && folder.m_FolderID > 0;
  }));
  ASSERT_EQ(ServiceID("b.txt"), folder.m_FolderID);

  fs::rename(file, m_rootPath / "c");
  ASSERT_TRUE(WaitUntil([&] {
    return !Reported(file) && !Reported(m_rootPath / "c") && logic->GetFileWatchMessageFilter()->GetMessageCount() == 0 &&
           ServiceID("c") != 0;
  }));
  Admin("faults/clear");

  const std::vector<std::string> expected = {"c/", "c/inner.txt=inner"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("c"), folder.m_FolderID);
}

}  // namespace
