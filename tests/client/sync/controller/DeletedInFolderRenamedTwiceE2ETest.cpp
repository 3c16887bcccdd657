// The user renames a folder by case and deletes a file in it while the engine
// applies another device's rename of the folder above, and the watcher's
// reports of both are read only once that rename came down: the rows name
// the file under the folder above's new name and its own folder's old one,
// which neither report names. The deletion still leaves the service.
#include <gtest/gtest.h>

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

class DeletedInFolderRenamedTwiceE2ETest : public SyncControllerE2ETest {};

TEST_F(DeletedInFolderRenamedTwiceE2ETest, AFileDeletedInAFolderRenamedByCaseUnderOneRenamedElsewhereLeavesTheService) {
  const juce::int64 p = MakeServiceFolder("P");
  const juce::int64 burst =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p) + "&name=burst")["dir"]["id"].asInt64();
  for (const char* name : {"f9.txt", "keep.txt"})
    PutIn(burst, name, name);
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/burst/f9.txt") == "f9.txt" && Settled(); }));
  // Made here: once it is on the service, the watcher's reports up to it
  // have been read, and none is left to hold the rename below.
  fs::create_directory(m_rootPath / "P" / "box");
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() &&
           ServerTree() == std::vector<std::string>{"P/", "P/box/", "P/burst/", "P/burst/f9.txt=f9.txt",
                                                    "P/burst/keep.txt=keep.txt"};
  })) << ::testing::PrintToString(ServerTree());

  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "P" / "burst", m_rootPath / "P" / "Burst");
  fs::remove(m_rootPath / "P" / "Burst" / "f9.txt");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_REMOVED, m_rootPath / "P" / "Burst" / "f9.txt"); }));
  Admin("rename?account=" + Account() + "&id=" + std::to_string(p) + "&name=Q");
  SyncFolderData row;
  ASSERT_TRUE(WaitUntil([&] {
    return SyncFileDataManager::SelectSyncFolderData(juce::String((m_rootPath / "Q").string()), row) &&
           HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "Q");
  }));
  filter->SetHold(false);
  filter->Wake();

  const std::vector<std::string> expected = {"Q/", "Q/Burst/", "Q/Burst/keep.txt=keep.txt", "Q/box/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
}

}  // namespace
