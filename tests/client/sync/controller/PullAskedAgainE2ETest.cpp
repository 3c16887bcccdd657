// What the down side could not bring (a full pull the service failed, a
// change whose task used up its tries) is asked for again in the same run,
// once the engine is idle and the service answers, with no other change to
// pull it along.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DBTestFolder.h"
#include "SyncControllerE2EFixture.h"
#include "client/sync/tasks/SyncDownTaskManager.h"

namespace {

using controllertest::Account;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

class PullAskedAgainE2ETest : public SyncControllerE2ETest {
 protected:
  std::string Owed() {
    return dorvtest::ReadValue(GetUserDBFilePath(juce::String(Account())).toStdString(),
                               "SELECT COUNT(*) FROM OwedFullPull");
  }
};

// The user swaps the folder d for a file of its name while another device
// renames it to D, unheard here. The service keeps D with the file it held
// long before, which only a full pull lists again, and that pull fails. It is
// asked for again while the service still fails it, and made once it answers.
TEST_F(PullAskedAgainE2ETest, AFullPullTheServiceFailedIsMadeLaterInTheSameRun) {
  const juce::int64 p = MakeServiceFolder("P");
  const juce::int64 d =
      Admin("mkdir?account=" + Account() + "&parentId=" + std::to_string(p) + "&name=d")["dir"]["id"].asInt64();
  PutIn(d, "in.txt", "inside");
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return LocalContent("P/d/in.txt") == "inside" && Settled(); }));
  ASSERT_TRUE(WaitUntil([&] { return logic->GetProgramChangeIgnoreList()->GetCount() == 0; }));

  Fault("op=syncDir&code=500&times=0");
  Fault("op=getDirFiles&code=500&times=0");
  Admin("log/clear");
  Admin("rename?account=" + Account() + "&id=" + std::to_string(d) + "&name=D");
  fs::rename(m_rootPath / "P" / "d", m_dir.path() / "d-gone");
  { std::ofstream(m_rootPath / "P" / "d", std::ios::binary) << "file"; }
  const std::vector<std::string> expected = {"P/", "P/D/", "P/D/in.txt=inside", "P/d=file"};
  ASSERT_TRUE(WaitUntil([&] {
    return ServerTree() == expected && logic->GetUpTaskManager()->AreQueuesEmpty() && Requests("getDirFiles") >= 1;
  })) << ::testing::PrintToString(ServerTree());
  const int failed = Requests("getDirFiles");

  // The other pulls go through, the engine goes idle and asks for the full
  // pull again, which the service still fails.
  Admin("faults/clear?op=syncDir");
  ASSERT_TRUE(WaitUntil([&] { return Requests("getDirFiles") > failed; })) << Admin("log").toStyledString();
  Admin("faults/clear");
  EXPECT_TRUE(WaitUntil([&] { return Settled() && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath));
  EXPECT_TRUE(WaitUntil([&] { return Owed() == "0"; }));
}

// Another device adds a file whose download the service refuses until the
// task has used up its tries and gone. Nothing else changes, yet the file
// arrives once the service answers again.
TEST_F(PullAskedAgainE2ETest, AChangeWhoseTaskUsedUpItsTriesArrivesLaterInTheSameRun) {
  RunWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return Settled(); }));
  Fault("op=downloadFileControl&code=601&times=0");
  Admin("log/clear");
  Put("f.txt", "the other device's");
  ASSERT_TRUE(WaitUntil(
      [&] { return Requests("downloadFileControl") >= 4 && logic->GetDownTaskManager()->AreQueuesEmpty(); },
      std::chrono::seconds(90)))
      << Admin("log").toStyledString();
  Admin("faults/clear");
  EXPECT_TRUE(WaitUntil([&] { return LocalContent("f.txt") == "the other device's" && Settled(); },
                        std::chrono::seconds(90)));
  EXPECT_TRUE(WaitUntil([&] { return Owed() == "0"; }));
}

}  // namespace
