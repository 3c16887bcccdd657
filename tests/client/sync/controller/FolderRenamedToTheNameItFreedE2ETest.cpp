// The user moves a folder into a sibling and then renames that sibling to the
// name the moved folder left. The name is free here, but the service holds
// the old folder under it until its removal goes up: the sibling ends under
// the very name, holding the moved folder with its file, on both sides, the
// same items; no copy name, nothing twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"
#include "client/sync/watcher/FileSystemWatcher.h"
#include "common/StringConvert.h"

namespace {

using controllertest::Account;
using controllertest::HoldsReport;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

// Where, inside S (which holds x/y), the folder C goes before S takes its name.
struct MovedInto {
  const char* place;
  std::vector<std::string> expected;
};

void PrintTo(const MovedInto& c, std::ostream* out) { *out << c.place; }

class FolderRenamedToTheNameItFreedE2ETest : public SyncControllerE2ETest,
                                             public ::testing::WithParamInterface<MovedInto> {
 protected:
  // C/a.txt and S/x/y in step.
  void StartInStep() {
    m_c = MakeServiceFolder("C");
    Admin("put?account=" + Account() + "&parentId=" + std::to_string(m_c) + "&name=a.txt", "in C");
    m_s = MakeServiceFolder("S");
    MakeServiceFolderIn(MakeServiceFolderIn(m_s, "x"), "y");
    RunWorkflow();
    auto held = [&](const std::string& relative) {
      return logic->GetFileSystemWatcher()->HasPendingChange(
          Common::String_To_CString(juce::String((m_rootPath / relative).string())));
    };
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("C/a.txt") == "in C" && fs::is_directory(m_rootPath / "S/x/y") && !held("C") &&
             !held("C/a.txt") && !held("S") && !held("S/x") && !held("S/x/y") && Settled() && CaughtUp();
    }));
    m_file = ServiceID("C/a.txt");
    ASSERT_GT(m_file, 0);
  }

  juce::int64 m_c = 0;
  juce::int64 m_s = 0;
  juce::int64 m_file = 0;
};

// The move is read and queued first: the old folder's removal waits for the
// file's move out of it (held by a moment's failure of the service), and
// the rename is read then.
TEST_P(FolderRenamedToTheNameItFreedE2ETest, TheSiblingTakesTheFreedNameWithTheMovedFolderInIt) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  const std::string place = GetParam().place;
  Fault("op=moveFile&code=503&times=1");
  fs::rename(m_rootPath / "C", m_rootPath / "S" / place);
  const juce::String oldC((m_rootPath / "C").string());
  ASSERT_TRUE(WaitUntil([&] {
    return logic->GetUpTaskManager()->IsFolderDeleteQueued(oldC) && Admin("faults")["faults"].empty();
  }));
  fs::rename(m_rootPath / "S", m_rootPath / "C");

  const std::vector<std::string>& expected = GetParam().expected;
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("C"), m_s);
  EXPECT_EQ(ServiceID("C/" + place + "/a.txt"), m_file);
}

// Both reports read together: the move's target lies in the renamed folder,
// yet the move goes ahead of the rename, under the names before it. Behind
// it, the old folder's removal would be queued under the name the rename
// gives, and the queue could not tell the two folders apart.
TEST_P(FolderRenamedToTheNameItFreedE2ETest, ReadTogetherTheSiblingTakesTheFreedNameWithTheMovedFolderInIt) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  const std::string place = GetParam().place;
  fs::rename(m_rootPath / "C", m_rootPath / "S" / place);
  fs::rename(m_rootPath / "S", m_rootPath / "C");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "C"); }));
  filter->SetHold(false);
  filter->Wake();

  const std::vector<std::string>& expected = GetParam().expected;
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("C"), m_s);
  EXPECT_EQ(ServiceID("C/" + place + "/a.txt"), m_file);
}

const MovedInto kPlaces[] = {
    {"C", {"C/", "C/C/", "C/C/a.txt=in C", "C/x/", "C/x/y/"}},
    {"x/C", {"C/", "C/x/", "C/x/C/", "C/x/C/a.txt=in C", "C/x/y/"}},
    {"x/y/C", {"C/", "C/x/", "C/x/y/", "C/x/y/C/", "C/x/y/C/a.txt=in C"}},
};

std::string PlaceName(const ::testing::TestParamInfo<MovedInto>& info) {
  const char* names[] = {"IntoIt", "OneDeeper", "TwoDeeper"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Places, FolderRenamedToTheNameItFreedE2ETest, ::testing::ValuesIn(kPlaces), PlaceName);

}  // namespace
