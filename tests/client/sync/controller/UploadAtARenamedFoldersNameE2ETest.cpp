// A new file's upload is under way when another device renames a folder to
// the file's very name: the folder's rename waits here for the upload, which
// the service completes under a free name, and both end up on both sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;

TEST_F(SyncControllerE2ETest, AnUploadRunningAtTheNameAFolderIsRenamedToOnTheServiceKeepsBoth) {
  const juce::int64 folder = MakeServiceFolder("Q");
  PutIn(folder, "in.txt", "in");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp(); }));
  ASSERT_EQ(LocalTree(m_rootPath), (std::vector<std::string>{"Q/", "Q/in.txt=in"}));

  // The file's content is held by the service for a moment: its upload runs
  // while the folder takes its name there.
  Fault("op=uploadFile&delayMs=3000");
  Write("P", "the file");
  ASSERT_TRUE(WaitUntil([] { return Admin("faults")["faults"].empty(); }));
  Admin("rename?account=" + controllertest::Account() + "&id=" + std::to_string(folder) + "&name=P");

  const std::vector<std::string> expected = {"P (1)=the file", "P/", "P/in.txt=in"};
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == expected && LocalTree(m_rootPath) == expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("P"), folder);
}

}  // namespace
