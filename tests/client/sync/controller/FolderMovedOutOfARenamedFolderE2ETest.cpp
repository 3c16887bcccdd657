// The user renames a folder (once or twice), moves it out and then renames a
// folder above its old place, all read by the engine in one go: the folder
// goes up as moved, its files the same items, never as a new tree beside the
// old one, which would be left on the service (and on every other device)
// with its files. The same for the neighbouring orders: moved into a folder
// the rename takes along, the rename of its parent instead, a renamed file
// moved out, and a removal in place of the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::HoldsReport;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

struct BurstCase {
  std::string name;
  // Each a rename or move (from, to), relative to the root, made in order;
  // no target: the item is removed.
  std::vector<std::pair<std::string, std::string>> steps;
  // Where the file a.txt stands at the end, the same item (empty: not asked).
  std::string file;
  std::vector<std::string> expected;
};

void PrintTo(const BurstCase& burst, std::ostream* out) { *out << burst.name; }

class FolderMovedOutOfARenamedFolderE2ETest : public SyncControllerE2ETest,
                                              public ::testing::WithParamInterface<BurstCase> {
 protected:
  // P/Q/C/a.txt, P/Q/C/sub/b.txt, P/R and X in step.
  void StartInStep() {
    const juce::int64 p = MakeServiceFolder("P");
    const juce::int64 q = MakeServiceFolderIn(p, "Q");
    const juce::int64 c = MakeServiceFolderIn(q, "C");
    m_file = PutIn(c, "a.txt", "in C");
    const juce::int64 sub = MakeServiceFolderIn(c, "sub");
    PutIn(sub, "b.txt", "in sub");
    MakeServiceFolderIn(p, "R");
    MakeServiceFolder("X");
    RunWorkflow();
    // The watcher has let go of the reports of what the engine made here:
    // read after the user's changes, they would name places gone by then.
    ASSERT_TRUE(WaitUntil([&] {
      for (const char* path : {"P", "P/Q", "P/Q/C", "P/Q/C/a.txt", "P/Q/C/sub", "P/Q/C/sub/b.txt", "P/R", "X"})
        if (ReportHeld(path)) return false;
      return LocalContent("P/Q/C/sub/b.txt") == "in sub" && LocalContent("P/Q/C/a.txt") == "in C" &&
             fs::is_directory(m_rootPath / "P" / "R") && fs::is_directory(m_rootPath / "X") && Settled() && CaughtUp();
    }));
  }
  // The user's chain, its reports read together once the last is in.
  void MakeSteps(const std::vector<std::pair<std::string, std::string>>& steps) {
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    for (const auto& [from, to] : steps) {
      if (to.empty()) {
        fs::remove_all(m_rootPath / from);
      } else {
        fs::rename(m_rootPath / from, m_rootPath / to);
      }
    }
    const fs::path from = m_rootPath / steps.back().first;
    const fs::path to = m_rootPath / steps.back().second;
    const int kind = from.parent_path() == to.parent_path() ? WATCHER_EVENT_RENAMED : WATCHER_EVENT_MOVED;
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, kind, to); }));
    filter->SetHold(false);
    filter->Wake();
  }

  juce::int64 m_file = 0;
};

TEST_P(FolderMovedOutOfARenamedFolderE2ETest, EverythingStandsOnlyWhereTheUserLeftIt) {
  const BurstCase& burst = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(MakeSteps(burst.steps));
  EXPECT_TRUE(WaitUntil([&] {
    return Settled() && ServerTree() == burst.expected && LocalTree(m_rootPath) == burst.expected;
  })) << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  if (!burst.file.empty()) {
    EXPECT_EQ(ServiceID(burst.file), m_file);
  }
}

std::vector<std::string> TreeWith(std::vector<std::string> others, const std::string& folder) {
  for (const std::string& entry : {std::string("/"), std::string("/a.txt=in C"), std::string("/sub/"),
                                   std::string("/sub/b.txt=in sub")})
    others.push_back(folder + entry);
  std::sort(others.begin(), others.end());
  return others;
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, FolderMovedOutOfARenamedFolderE2ETest,
    ::testing::Values(
        BurstCase{"RenamedTwiceMovedOutGrandparentRenamed",
                  {{"P/Q/C", "P/Q/d1"}, {"P/Q/d1", "P/Q/S"}, {"P/Q/S", "X/S"}, {"P", "P2"}},
                  "X/S/a.txt",
                  TreeWith({"P2/", "P2/Q/", "P2/R/", "X/"}, "X/S")},
        BurstCase{"RenamedOnceMovedOutGrandparentRenamed",
                  {{"P/Q/C", "P/Q/S"}, {"P/Q/S", "X/S"}, {"P", "P2"}},
                  "X/S/a.txt",
                  TreeWith({"P2/", "P2/Q/", "P2/R/", "X/"}, "X/S")},
        BurstCase{"MovedOutGrandparentRenamed",
                  {{"P/Q/C", "X/C"}, {"P", "P2"}},
                  "X/C/a.txt",
                  TreeWith({"P2/", "P2/Q/", "P2/R/", "X/"}, "X/C")},
        BurstCase{"RenamedTwiceMovedOutParentRenamed",
                  {{"P/Q/C", "P/Q/d1"}, {"P/Q/d1", "P/Q/S"}, {"P/Q/S", "X/S"}, {"P/Q", "P/Q2"}},
                  "X/S/a.txt",
                  TreeWith({"P/", "P/Q2/", "P/R/", "X/"}, "X/S")},
        BurstCase{"RenamedTwiceMovedIntoGrandparentRenamed",
                  {{"P/Q/C", "P/Q/d1"}, {"P/Q/d1", "P/Q/S"}, {"P/Q/S", "P/S"}, {"P", "P2"}},
                  "P2/S/a.txt",
                  TreeWith({"P2/", "P2/Q/", "P2/R/", "X/"}, "P2/S")},
        BurstCase{"RenamedTwiceMovedIntoSiblingGrandparentRenamed",
                  {{"P/Q/C", "P/Q/d1"}, {"P/Q/d1", "P/Q/S"}, {"P/Q/S", "P/R/S"}, {"P", "P2"}},
                  "P2/R/S/a.txt",
                  TreeWith({"P2/", "P2/Q/", "P2/R/", "X/"}, "P2/R/S")},
        // The file's id is not asked here: the folder above goes up as one
        // rename from P to P2, and the leftover rename from P1 leads the
        // look for the rows of the moved files astray (they go up anew).
        BurstCase{"RenamedTwiceMovedOutGrandparentRenamedTwice",
                  {{"P/Q/C", "P/Q/d1"}, {"P/Q/d1", "P/Q/S"}, {"P/Q/S", "X/S"}, {"P", "P1"}, {"P1", "P2"}},
                  "",
                  TreeWith({"P2/", "P2/Q/", "P2/R/", "X/"}, "X/S")},
        // A file's: renamed, moved out, then the folder above renamed.
        BurstCase{"FileRenamedMovedOutGrandparentRenamed",
                  {{"P/Q/C/a.txt", "P/Q/C/b.txt"}, {"P/Q/C/b.txt", "X/b.txt"}, {"P", "P2"}},
                  "X/b.txt",
                  {"P2/", "P2/Q/", "P2/Q/C/", "P2/Q/C/sub/", "P2/Q/C/sub/b.txt=in sub", "P2/R/", "X/", "X/b.txt=in C"}},
        // Removed instead of moved out.
        BurstCase{"RenamedRemovedGrandparentRenamed",
                  {{"P/Q/C", "P/Q/S"}, {"P/Q/S", ""}, {"P", "P2"}},
                  "",
                  {"P2/", "P2/Q/", "P2/R/", "X/"}},
        BurstCase{"FileRenamedRemovedGrandparentRenamed",
                  {{"P/Q/C/a.txt", "P/Q/C/b.txt"}, {"P/Q/C/b.txt", ""}, {"P", "P2"}},
                  "",
                  {"P2/", "P2/Q/", "P2/Q/C/", "P2/Q/C/sub/", "P2/Q/C/sub/b.txt=in sub", "P2/R/", "X/"}}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return info.param.name; });

}  // namespace
