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

class FolderAndSiblingInStepE2ETest : public SyncControllerE2ETest {
 protected:
  // C/a.txt and S/x/y in step (and S/x/b.txt with withFileInS).
  void StartInStep(bool withFileInS = false) {
    m_c = MakeServiceFolder("C");
    PutIn(m_c, "a.txt", "in C");
    m_s = MakeServiceFolder("S");
    const juce::int64 x = MakeServiceFolderIn(m_s, "x");
    MakeServiceFolderIn(x, "y");
    if (withFileInS) PutIn(x, "b.txt", "in S");
    RunWorkflow();
    auto held = [&](const std::string& relative) {
      return logic->GetFileSystemWatcher()->HasPendingChange(
          Common::String_To_CString(juce::String((m_rootPath / relative).string())));
    };
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("C/a.txt") == "in C" && fs::is_directory(m_rootPath / "S/x/y") &&
             (!withFileInS || LocalContent("S/x/b.txt") == "in S") && !held("C") &&
             !held("C/a.txt") && !held("S") && !held("S/x") && !held("S/x/y") && Settled() && CaughtUp();
    }));
    m_file = ServiceID("C/a.txt");
    ASSERT_GT(m_file, 0);
  }

  // C moved into S and on into S/x/y, then S renamed to C, all read by the
  // filter together; both sides end with expected, and the sibling and the
  // file keep their ids.
  void MoveOnInTheSiblingTakingItsName(const std::vector<std::string>& expected) {
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    fs::rename(m_rootPath / "C", m_rootPath / "S" / "C");
    fs::rename(m_rootPath / "S" / "C", m_rootPath / "S" / "x" / "y" / "C");
    fs::rename(m_rootPath / "S", m_rootPath / "C");
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "C"); }));
    filter->SetHold(false);
    filter->Wake();
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(ServiceID("C"), m_s);
    EXPECT_EQ(ServiceID("C/x/y/C/a.txt"), m_file);
  }

  juce::int64 m_c = 0;
  juce::int64 m_s = 0;
  juce::int64 m_file = 0;
};

class FolderRenamedToTheNameItFreedE2ETest : public FolderAndSiblingInStepE2ETest,
                                             public ::testing::WithParamInterface<MovedInto> {
 protected:
  // C moved into S and S renamed to each of names in turn, all read by the
  // filter together.
  void MoveAndRenameReadTogether(const std::vector<std::string>& names) {
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    fs::rename(m_rootPath / "C", m_rootPath / "S" / GetParam().place);
    std::string name = "S";
    for (const std::string& next : names) {
      fs::rename(m_rootPath / name, m_rootPath / next);
      name = next;
    }
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / name); }));
    filter->SetHold(false);
    filter->Wake();
  }

  // S, named name, holds the moved folder with its file, on both sides.
  void ExpectTheSiblingNamed(const std::string& name) {
    std::vector<std::string> expected;
    for (const std::string& entry : GetParam().expected) expected.push_back(name + entry.substr(1));
    EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
        << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(ServiceID(name), m_s);
    EXPECT_EQ(ServiceID(name + "/" + GetParam().place + "/a.txt"), m_file);
  }
};

// The move is read and queued first: the old folder's removal waits for the
// file's move out of it (held by a moment's failure of the service), and
// the rename is read then.
TEST_P(FolderRenamedToTheNameItFreedE2ETest, TheSiblingTakesTheFreedNameWithTheMovedFolderInIt) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  Fault("op=moveFile&code=503&times=1");
  fs::rename(m_rootPath / "C", m_rootPath / "S" / GetParam().place);
  const juce::String oldC((m_rootPath / "C").string());
  ASSERT_TRUE(WaitUntil([&] {
    return logic->GetUpTaskManager()->IsFolderDeleteQueued(oldC) && Admin("faults")["faults"].empty();
  }));
  fs::rename(m_rootPath / "S", m_rootPath / "C");
  ExpectTheSiblingNamed("C");
}

// Both reports read together: the move's target lies in the renamed folder,
// yet the move goes ahead of the rename, under the names before it. Behind
// it, the old folder's removal would be queued under the name the rename
// gives, and the queue could not tell the two folders apart.
TEST_P(FolderRenamedToTheNameItFreedE2ETest, ReadTogetherTheSiblingTakesTheFreedNameWithTheMovedFolderInIt) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(MoveAndRenameReadTogether({"C"}));
  ExpectTheSiblingNamed("C");
}

// Read together with a further rename of the sibling, after it took the
// freed name: that rename is of the sibling, not of the old folder the rows
// still know at the name until its removal is up. Taken for the old folder,
// it renamed that folder on the service to the sibling's new name, which
// the service answered with a copy name, and the moved folder's files went
// along to it.
TEST_P(FolderRenamedToTheNameItFreedE2ETest, ReadTogetherTheSiblingRenamedOnHoldsTheMovedFolderUnderItsLastName) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(MoveAndRenameReadTogether({"C", "docs"}));
  ExpectTheSiblingNamed("docs");
}

// Read together with a rename of the sibling to another name first, and only
// then to the freed one: the move goes up under that other name, so the
// sibling's first rename must go up to it. Joined with the second into one
// rename to the freed name, it left the move's new folder no place but that
// name, which the service still gave the old folder: the moved folder was
// made inside the old one, the old one's removal took it with the file, and
// the file went up anew under another id.
TEST_P(FolderRenamedToTheNameItFreedE2ETest, ReadTogetherTheSiblingRenamedThroughAnotherNameTakesTheFreedName) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  ASSERT_NO_FATAL_FAILURE(MoveAndRenameReadTogether({"P", "C"}));
  ExpectTheSiblingNamed("C");
}

// The moved folder goes on deeper into the sibling before the sibling takes
// its name, all read together: the rename's report keeps the first move ahead
// under the old names and takes the second behind it under the new ones. The
// first move's listing finds nothing, the second move's walk moves the file
// from its row, and the old folder's removal must wait behind that move,
// though the file's new place lies under the old folder's name (the
// sibling's new one). Taken for a move inside the folder removed, the move
// was dropped and the removal went up first: the file went up as new under
// another id, and the sibling took a copy name. The sibling's rename waits
// behind the removal, and the moved folder goes up under the sibling's name
// before it.
TEST_F(FolderAndSiblingInStepE2ETest, FolderMovedOnInTheSiblingThatTakesItsNameKeepsItsFile) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  MoveOnInTheSiblingTakingItsName({"C/", "C/x/", "C/x/y/", "C/x/y/C/", "C/x/y/C/a.txt=in C"});
}

// The same with a file in the sibling: the old folder's removal is of the
// folder the rows still know at C, not of the sibling the queued rename
// brings there. Taken for the sibling's, the removal looked for the sibling's
// files in the moved folder, found them missing there, was taken back to
// wait for them, and went up later under C: the service deleted the renamed
// sibling with everything in it.
TEST_F(FolderAndSiblingInStepE2ETest, FolderMovedOnInTheSiblingThatTakesItsNameLeavesTheSiblingsFiles) {
  ASSERT_NO_FATAL_FAILURE(StartInStep(true));
  MoveOnInTheSiblingTakingItsName({"C/", "C/x/", "C/x/b.txt=in S", "C/x/y/", "C/x/y/C/", "C/x/y/C/a.txt=in C"});
}

// The folder renamed first (a file just written in it), then moved into a
// folder made in the sibling a moment before, out of it into the sibling,
// and the sibling renamed to the folder's new name, all read together. The
// rows still know the folder by its first name; both moves go up ahead of
// the sibling's rename, under the names before it, and the rename waits for
// the removal of the folder they emptied, which waits for the pull of the
// folder's own rename. Sent behind the sibling's rename, the moves named the
// old folder by the sibling's new name: the file went up anew under another
// id, stood twice, and the sibling took a copy name.
TEST_F(FolderAndSiblingInStepE2ETest, FolderRenamedAndMovedThroughANewFolderInTheSiblingThatTakesItsNameKeepsItsFile) {
  ASSERT_NO_FATAL_FAILURE(StartInStep());
  FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
  filter->SetHold(true);
  fs::create_directory(m_rootPath / "S" / "n");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_ADDED, m_rootPath / "S" / "n"); }));
  std::ofstream(m_rootPath / "C" / "new.txt", std::ios::binary) << "written just before";
  fs::rename(m_rootPath / "C", m_rootPath / "K");
  fs::rename(m_rootPath / "K", m_rootPath / "S" / "n" / "K");
  fs::rename(m_rootPath / "S" / "n" / "K", m_rootPath / "S" / "K");
  fs::rename(m_rootPath / "S", m_rootPath / "K");
  ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "K"); }));
  ASSERT_NO_FATAL_FAILURE(TakeUpHeldReports());
  const std::vector<std::string> expected = {"K/", "K/K/", "K/K/a.txt=in C", "K/K/new.txt=written just before",
                                             "K/n/", "K/x/", "K/x/y/"};
  EXPECT_TRUE(WaitUntil([&] { return Settled() && ServerTree() == expected && LocalTree(m_rootPath) == expected; }))
      << ::testing::PrintToString(LocalTree(m_rootPath)) << " / " << ::testing::PrintToString(ServerTree());
  EXPECT_EQ(ServiceID("K"), m_s);
  EXPECT_EQ(ServiceID("K/K/a.txt"), m_file);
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

namespace {

using controllertest::HoldsReport;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;
namespace fs = std::filesystem;

// The sibling is new: made a moment before the move, and renamed before the
// watcher's reports are read, so that its addition is read when its name
// is gone. The move goes up under the sibling's name before the rename, and
// the sibling goes up there first: the file keeps its id. So it does with
// the moved folder renamed right after in the sibling's new place.
class NewSiblingTakesTheFreedNameE2ETest : public SyncControllerE2ETest {
 protected:
  // C/a.txt in step; C moved into a new S, S renamed to C, and C/C on to
  // `name`, all read together.
  void MoveIntoANewSiblingTakingTheName(const std::string& name) {
    const juce::int64 c = MakeServiceFolder("C");
    PutIn(c, "a.txt", "in C");
    RunWorkflow();
    auto held = [&](const std::string& relative) {
      return logic->GetFileSystemWatcher()->HasPendingChange(
          Common::String_To_CString(juce::String((m_rootPath / relative).string())));
    };
    ASSERT_TRUE(WaitUntil([&] {
      return LocalContent("C/a.txt") == "in C" && !held("C") && !held("C/a.txt") && Settled() && CaughtUp();
    }));
    const juce::int64 file = ServiceID("C/a.txt");
    ASSERT_GT(file, 0);
    // S watched before the move (else the move reads as C's removal), and
    // all the reports read together once the last is in.
    FileWatchMessageFilter* filter = logic->GetFileWatchMessageFilter();
    filter->SetHold(true);
    fs::create_directory(m_rootPath / "S");
    ASSERT_TRUE(WaitUntil([&] { return held("S"); }));
    fs::rename(m_rootPath / "C", m_rootPath / "S" / "C");
    fs::rename(m_rootPath / "S", m_rootPath / "C");
    if (name != "C") {
      fs::rename(m_rootPath / "C" / "C", m_rootPath / "C" / name);
      ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "C" / name); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return HoldsReport(*filter, WATCHER_EVENT_RENAMED, m_rootPath / "C"); }));
    filter->SetHold(false);
    filter->Wake();
    const std::vector<std::string> expected = {"C/", "C/" + name + "/", "C/" + name + "/a.txt=in C"};
    EXPECT_TRUE(WaitUntil([&] {
      return Settled() && ServerTree() == expected && controllertest::LocalTree(m_rootPath) == expected;
    })) << ::testing::PrintToString(controllertest::LocalTree(m_rootPath)) << " / "
        << ::testing::PrintToString(ServerTree());
    EXPECT_EQ(ServiceID("C/" + name + "/a.txt"), file);
  }
};

TEST_F(NewSiblingTakesTheFreedNameE2ETest, TheMovedFolderKeepsItsFile) {
  MoveIntoANewSiblingTakingTheName("C");
}

TEST_F(NewSiblingTakesTheFreedNameE2ETest, TheMovedFolderRenamedThereKeepsItsFile) {
  MoveIntoANewSiblingTakingTheName("R");
}

}  // namespace
