// The user takes a folder away (moved into a sibling, or renamed), changes
// something in it there and brings it straight back, all read by the engine
// in one go: the folder never left its place on the service, and what
// changed in it while it was away still goes up, the same as if it had been
// changed at home. A file removed there leaves the service; a file renamed
// there is renamed, not left under its old name beside a new one.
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

struct AwayAndBack {
  const char* name;
  // Where F goes (relative to the root), and how the way back is reported.
  const char* away;
  int wayBack;
  // What is done to F/a.txt while away: removed, or renamed to this name.
  const char* renamedTo;
  // The folder's and, when renamed, the file's tree at the end.
  std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const AwayAndBack& c) { return out << c.name; }

class ChangedInAFolderAwayAndBackE2ETest : public SyncControllerE2ETest,
                                           public ::testing::WithParamInterface<AwayAndBack> {
 protected:
  // F/a.txt, F/keep.txt and H in step, the watcher done with all of them.
  void StartInStep() {
    m_f = MakeServiceFolder("F");
    for (const char* name : {"a.txt", "keep.txt"})
      PutIn(m_f, name, name);
    MakeServiceFolder("H");
    RunWorkflow();
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("F/a.txt") == "a.txt" && LocalContent("F/keep.txt") == "keep.txt" &&
             fs::is_directory(m_rootPath / "H") && !HeldByWatcher({"F", "F/a.txt", "F/keep.txt", "H"}) && Settled() &&
             CaughtUp();
    }));
    SyncFileData row;
    ASSERT_TRUE(SyncFileDataManager::SelectSyncFileData(juce::String((m_rootPath / "F/a.txt").string()), row));
    m_file = row.m_FileID;
  }

  juce::int64 m_f = 0;
  juce::int64 m_file = 0;
};

TEST_P(ChangedInAFolderAwayAndBackE2ETest, TheChangeGoesUpAndTheFolderStaysTheSame) {
  const AwayAndBack& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  const fs::path home = m_rootPath / "F", away = m_rootPath / c.away;
  fs::rename(home, away);
  if (c.renamedTo)
    fs::rename(away / "a.txt", away / c.renamedTo);
  else
    fs::remove(away / "a.txt");
  fs::rename(away, home);
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, c.wayBack, home); }));
  filter->SetHold(false);
  filter->Wake();

  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == c.expected && LocalTree(m_rootPath) == c.expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("F"), m_f);
  if (c.renamedTo) {
    EXPECT_EQ(ServiceID(std::string("F/") + c.renamedTo), m_file);
  }
}

const std::vector<std::string> kRemoved = {"F/", "F/keep.txt=keep.txt", "H/"};
const std::vector<std::string> kRenamed = {"F/", "F/c.txt=a.txt", "F/keep.txt=keep.txt", "H/"};

INSTANTIATE_TEST_SUITE_P(
    Trips, ChangedInAFolderAwayAndBackE2ETest,
    ::testing::Values(AwayAndBack{"MovedAwayFileRemoved", "H/F", WATCHER_EVENT_MOVED, nullptr, kRemoved},
                      AwayAndBack{"MovedAwayFileRenamed", "H/F", WATCHER_EVENT_MOVED, "c.txt", kRenamed},
                      AwayAndBack{"RenamedAwayFileRemoved", "G", WATCHER_EVENT_RENAMED, nullptr, kRemoved},
                      AwayAndBack{"RenamedAwayFileRenamed", "G", WATCHER_EVENT_RENAMED, "c.txt", kRenamed}),
    [](const ::testing::TestParamInfo<AwayAndBack>& info) { return std::string(info.param.name); });

}  // namespace
