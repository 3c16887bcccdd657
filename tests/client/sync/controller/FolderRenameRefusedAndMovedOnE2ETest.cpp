// Another device moved the file of a folder out into a folder of its own and
// removed the folder (as any folder move goes up); this computer has not
// pulled that. Here the user renames the folder, then moves it on or renames
// the folder above it; that change is taken up after the rename went up, or
// before. The service refuses the rename, the folder gone: the file, which the
// service keeps elsewhere, must stay one file with its id, here and there.
// With the folder's rows dropped on the refusal, the file went up as a new one
// and the pull brought the service's one beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::Holding;
using controllertest::HoldsReport;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

// What takes the renamed folder `docs/bin` away before the rename goes up.
struct GoneOn {
  const char* name;
  const char* from;
  const char* to;
  int report;
  bool queuedFirst = false;  // that report taken up too before the rename goes up
};
void PrintTo(const GoneOn& c, std::ostream* out) { *out << c.name; }

class FolderRenameRefusedAndMovedOnE2ETest : public SyncControllerE2ETest, public ::testing::WithParamInterface<GoneOn> {};

TEST_P(FolderRenameRefusedAndMovedOnE2ETest, TheFileTheServiceKeptElsewhereStandsOnce) {
  const GoneOn& c = GetParam();
  const juce::int64 box = MakeServiceFolderIn(MakeServiceFolder("docs"), "box");
  const juce::int64 a = PutIn(box, "a.txt", "in box");
  ASSERT_NO_FATAL_FAILURE(RunWorkflow());
  ASSERT_TRUE(WaitUntil([&] {
    return Settled() && CaughtUp() && !HeldByWatcher({"docs", "docs/box", "docs/box/a.txt"}) &&
           LocalTree(m_rootPath) == std::vector<std::string>{"docs/", "docs/box/", "docs/box/a.txt=in box"};
  })) << ::testing::PrintToString(LocalTree(m_rootPath));

  HoldPulls();
  Admin("move?account=" + Account() + "&id=" + std::to_string(a) + "&parentId=" + std::to_string(MakeServiceFolder("away")));
  Admin("delete?account=" + Account() + "&id=" + std::to_string(box));

  // The rename is taken up, and its task runs only once the change that takes
  // the folder on is made and its report is in the filter.
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  SyncUpTaskManager* up = logic->GetUpTaskManager();
  filter->SetHold(true);
  fs::rename(m_rootPath / "docs/box", m_rootPath / "docs/bin");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "docs/bin"); }));
  ASSERT_TRUE(WaitUntil([&] { return up->TryHold(); }));
  while (filter->TranslateFrontMessage()) {
  }
  fs::rename(m_rootPath / c.from, m_rootPath / c.to);
  const bool goneOnHeld = WaitUntil([&] { return HoldsReport(*filter, c.report, m_rootPath / c.to); });
  if (goneOnHeld && c.queuedFirst)
    while (filter->TranslateFrontMessage()) {
    }
  up->EndHold();
  ASSERT_TRUE(goneOnHeld);
  const std::string rename = std::to_string(UP_OP_FOLDER_RENAME) + " ";
  ASSERT_TRUE(WaitUntil([&] {
    const auto queue = controllertest::UpQueue(*logic);
    return std::none_of(queue.begin(), queue.end(), [&](const std::string& task) { return task.starts_with(rename); });
  })) << ::testing::PrintToString(controllertest::UpQueue(*logic));
  filter->SetHold(false);
  filter->Wake();

  ASSERT_NO_FATAL_FAILURE(ReleasePulls());
  EXPECT_TRUE(WaitUntil([&] {
    const auto local = LocalTree(m_rootPath);
    return Settled() && CaughtUp() && local == ServerTree() && Holding(local, "in box") == 1;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  const auto local = LocalTree(m_rootPath);
  const auto held = std::find_if(local.begin(), local.end(), [](const std::string& entry) { return entry.ends_with("=in box"); });
  ASSERT_NE(held, local.end());
  EXPECT_EQ(ServiceID(held->substr(0, held->find('='))), a) << *held;
}

INSTANTIATE_TEST_SUITE_P(GoneOn, FolderRenameRefusedAndMovedOnE2ETest,
                         ::testing::Values(GoneOn{"MovedOn", "docs/bin", "bin", WATCHER_EVENT_MOVED},
                                           GoneOn{"FolderAboveRenamed", "docs", "Q", WATCHER_EVENT_RENAMED},
                                           GoneOn{"MovedOnQueuedFirst", "docs/bin", "bin", WATCHER_EVENT_MOVED, true},
                                           GoneOn{"FolderAboveRenamedQueuedFirst", "docs", "Q", WATCHER_EVENT_RENAMED, true}),
                         [](const ::testing::TestParamInfo<GoneOn>& info) { return std::string(info.param.name); });

}  // namespace
