// The user moves a folder out of its parent, back in and out again, renames a
// file in it on the way and renames the parent by case, all read by the
// engine in one go: the folder's first removal names it under the parent's
// old name, the second under the new one. The file stays the same item on
// the service, at the one place the user left it; so too while another
// device moves the parent into another folder (the way this engine sends a
// folder's move: a new folder at each place, the file moved over, the old
// folders removed).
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

struct Elsewhere {
  const char* name;
  bool movedElsewhere;  // another device moves Q into R meanwhile
  std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const Elsewhere& c) { return out << c.name; }

class FolderMovedOutAndBackWhileMovedElsewhereE2ETest : public SyncControllerE2ETest,
                                                        public ::testing::WithParamInterface<Elsewhere> {
 protected:
  // Q/P/f.txt and R in step, the watcher done with all of them.
  void StartInStep() {
    m_q = MakeServiceFolder("Q");
    const juce::int64 p = MakeServiceFolderIn(m_q, "P");
    m_file = PutIn(p, "f.txt", "in P");
    m_r = MakeServiceFolder("R");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("Q/P/f.txt") == "in P" && fs::is_directory(m_rootPath / "R") &&
             !HeldByWatcher({"Q", "Q/P", "Q/P/f.txt", "R"}) && Settled() && CaughtUp();
    }));
  }
  void MoveQIntoRElsewhere() {
    const juce::int64 q = MakeServiceFolderIn(m_r, "Q");
    const juce::int64 p = MakeServiceFolderIn(q, "P");
    Admin("move?account=" + Account() + "&id=" + std::to_string(m_file) + "&parentId=" + std::to_string(p));
    Admin("delete?account=" + Account() + "&id=" + std::to_string(m_q));
  }
  juce::int64 m_q = 0;
  juce::int64 m_r = 0;
  juce::int64 m_file = 0;
};

TEST_P(FolderMovedOutAndBackWhileMovedElsewhereE2ETest, TheFileStandsOnceWhereTheUserLeftIt) {
  const Elsewhere& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  HoldPulls();
  if (c.movedElsewhere) MoveQIntoRElsewhere();
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::rename(m_rootPath / "Q" / "P", m_rootPath / "P");
  fs::rename(m_rootPath / "P", m_rootPath / "Q" / "P");
  fs::rename(m_rootPath / "Q" / "P" / "f.txt", m_rootPath / "Q" / "P" / "g.txt");
  fs::rename(m_rootPath / "Q" / "P", m_rootPath / "P");
  fs::rename(m_rootPath / "Q", m_rootPath / "q");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "q"); }));
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
  ASSERT_NO_FATAL_FAILURE(ReleasePulls());

  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && ServerTree() == c.expected && LocalTree(m_rootPath) == c.expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("P/g.txt"), m_file);
  if (!c.movedElsewhere) {
    EXPECT_EQ(ServiceID("q"), m_q);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderMovedOutAndBackWhileMovedElsewhereE2ETest,
    ::testing::Values(Elsewhere{"Alone", false, {"P/", "P/g.txt=in P", "R/", "nudge.txt=wakes the link", "q/"}},
                      Elsewhere{"ParentMovedElsewhere",
                                true,
                                {"P/", "P/g.txt=in P", "R/", "R/Q/", "R/Q/P/", "nudge.txt=wakes the link", "q/"}}),
    [](const ::testing::TestParamInfo<Elsewhere>& info) { return std::string(info.param.name); });

}  // namespace
