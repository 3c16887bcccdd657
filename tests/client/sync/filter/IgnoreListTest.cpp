// The list of changes the program makes itself: matching, consuming and
// expiry on the process clock.
#include <gtest/gtest.h>

#include "client/sync/SyncEngineLinks.h"
#include "client/sync/filter/ProgramChangeIgnoreList.h"
#include "client/sync/watcher/FileSystemEventArgs.h"
#include "TempDir.h"
#include "win32/ManualClock.h"

namespace {

constexpr int A = WATCHER_EVENT_ADDED, D = WATCHER_EVENT_REMOVED, M = WATCHER_EVENT_MODIFIED,
              RN = WATCHER_EVENT_RENAMED, MV = WATCHER_EVENT_MOVED;

class IgnoreListTest : public testing::Test {
 protected:
  win32::ManualClock m_clock;
  win32::ScopedClock m_useClock{m_clock};
  ProgramChangeIgnoreList m_list;
};

TEST_F(IgnoreListTest, AnEntryIsConsumedOnceByItsOwnChange) {
  m_list.Add("/r/a.txt", "/r/a.txt", M);
  m_list.Add("/r/a.txt", "/r/a.txt", M);  // listed once
  EXPECT_EQ(m_list.GetCount(), 1);
  EXPECT_FALSE(m_list.CheckAndRemove("/r/A.txt", "/r/A.txt", M));  // paths compare exactly
  EXPECT_FALSE(m_list.CheckAndRemove("/r/a.txt", "/r/a.txt", D));  // another kind of change
  EXPECT_TRUE(m_list.CheckAndRemove("/r/a.txt", "/r/a.txt", M));
  EXPECT_FALSE(m_list.CheckAndRemove("/r/a.txt", "/r/a.txt", M));  // the second change is the user's
}

// The service moved a folder away and back twice, and the program made each
// trip here before the watcher reported the first: the folder was made and
// removed at each place twice, and its files moved there and back twice.
// Each of those changes comes as a report of its own, and each is the
// program's; folded into the first, the second trip's reports went up as the
// user's new folder and files.
TEST_F(IgnoreListTest, AChangeRepeatedAfterTheProgramUndidItIsListedAgain) {
  const juce::String here = "/r/burst", there = "/r/box/burst";
  const juce::String fileHere = here + "/f.txt", fileThere = there + "/f.txt";
  struct Change {
    juce::String path, newPath;
    int type;
  };
  const std::vector<Change> trip = {{there, there, A}, {fileHere, fileThere, MV}, {here, here, D},
                                    {here, here, A},   {fileThere, fileHere, MV}, {there, there, D}};
  for (int round = 0; round < 2; ++round)
    for (const Change& c : trip) m_list.Add(c.path, c.newPath, c.type);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first trip" : "the second trip");
    for (const Change& c : trip)
      EXPECT_TRUE(m_list.CheckAndRemove(c.path, c.newPath, c.type)) << c.newPath << " " << c.type;
  }
  m_clock.Advance(ProgramChangeIgnoreList::kContentsWindowMs);
  EXPECT_EQ(m_list.GetCount(), 0);
}

TEST_F(IgnoreListTest, AdditionsAndModificationsConsumeEachOther) {
  m_list.Add("/r/a", "/r/a", A);
  m_list.Add("/r/b", "/r/b", M);
  EXPECT_TRUE(m_list.CheckAndRemove("/r/a", "/r/a", M));
  EXPECT_TRUE(m_list.CheckAndRemove("/r/b", "/r/b", A));
  EXPECT_EQ(m_list.GetCount(), 0);
}

TEST_F(IgnoreListTest, RenamesAndMovesMatchOldAndNewPath) {
  m_list.Add("/r/old", "/r/new", RN);
  m_list.Add("/r/x/f", "/r/y/f", MV);
  EXPECT_FALSE(m_list.CheckAndRemove("/r/new", "/r/old", RN));
  EXPECT_FALSE(m_list.CheckAndRemove("/r/old", "/r/new", MV));
  EXPECT_TRUE(m_list.CheckAndRemove("/r/old", "/r/new", RN));
  EXPECT_TRUE(m_list.CheckAndRemove("/r/x/f", "/r/y/f", MV));
}

// What lay inside a folder the program renamed or moved lies under its new
// name, until the watcher reports the relocation itself.
TEST_F(IgnoreListTest, PathsInsideAFolderTheProgramRelocatedFollowItUntilItsReport) {
  m_list.Add("/r/Q", "/r/P", RN);
  m_list.Add("/r/P/sub", "/r/T/sub", MV);
  m_list.Add("/r/a.txt", "/r/b.txt", RN);
  EXPECT_EQ(m_list.FollowRelocations("/r/Q/sub/x.txt"), "/r/T/sub/x.txt");  // both, in the order listed
  EXPECT_EQ(m_list.FollowRelocations("/r/Q/y.txt"), "/r/P/y.txt");
  EXPECT_EQ(m_list.FollowRelocations("/r/Qx/y.txt"), "/r/Qx/y.txt");  // a sibling with a longer name
  EXPECT_EQ(m_list.FollowRelocations("/r/Q"), "/r/Q");                // the folder's own report says it
  EXPECT_EQ(m_list.FollowRelocations("/r/a.txt"), "/r/a.txt");
  EXPECT_TRUE(m_list.CheckAndRemove("/r/Q", "/r/P", RN));
  EXPECT_EQ(m_list.FollowRelocations("/r/Q/y.txt"), "/r/Q/y.txt");
  // A move listed before the rename that brings a path under its source
  // took what stood there then, not what the rename brought.
  m_list.Add("/r/V/sub", "/r/W/sub", MV);
  m_list.Add("/r/S", "/r/V", RN);
  EXPECT_EQ(m_list.FollowRelocations("/r/S/sub/x.txt"), "/r/V/sub/x.txt");
  EXPECT_EQ(m_list.FollowRelocations("/r/V/sub/x.txt"), "/r/W/sub/x.txt");
}

// A file missing below a folder the program relocated, before the watcher
// reported that: it left the folder at the user's hand, unless the program
// moved it aside itself.
TEST_F(IgnoreListTest, APathInAFolderTheProgramRelocatedIsKnownSoUntilTheReport) {
  m_list.Add("/r/Q", "/r/P", RN);
  m_list.Add("/r/.7.part", "/r/a.txt", RN);  // a download's placing
  m_list.Add("/r/P/c.txt", "/r/P/c (1).txt", RN);
  EXPECT_TRUE(m_list.IsInRelocatedFolderUnreported("/r/P/f.txt"));
  EXPECT_TRUE(m_list.IsInRelocatedFolderUnreported("/r/P/sub/f.txt"));
  EXPECT_FALSE(m_list.IsInRelocatedFolderUnreported("/r/P/c.txt"));  // moved aside by the program
  EXPECT_FALSE(m_list.IsInRelocatedFolderUnreported("/r/P"));        // the folder itself
  EXPECT_FALSE(m_list.IsInRelocatedFolderUnreported("/r/Px/f.txt"));  // a sibling with a longer name
  EXPECT_FALSE(m_list.IsInRelocatedFolderUnreported("/r/Q/f.txt"));
  EXPECT_FALSE(m_list.IsInRelocatedFolderUnreported("/r/a.txt"));
  EXPECT_TRUE(m_list.CheckAndRemove("/r/Q", "/r/P", RN));
  EXPECT_FALSE(m_list.IsInRelocatedFolderUnreported("/r/P/f.txt"));
}

TEST_F(IgnoreListTest, AnEntryWhoseChangeNeverCameExpiresAndSwallowsNoLaterChange) {
  m_list.Add("/r/a.txt", "/r/a.txt", M);
  m_clock.Advance(ProgramChangeIgnoreList::kEntryLifetimeMs - 1);
  EXPECT_EQ(m_list.GetCount(), 1);
  m_clock.Advance(1);
  EXPECT_EQ(m_list.GetCount(), 0);
  EXPECT_FALSE(m_list.CheckAndRemove("/r/a.txt", "/r/a.txt", M));
}

TEST_F(IgnoreListTest, TheRemovalOfAFolderCoversTheRemovalsOfItsContentsForAWhile) {
  m_list.Add("/r/f", "/r/f", D);
  EXPECT_TRUE(m_list.CheckAndRemove("/r/f/inner/x.txt", "/r/f/inner/x.txt", D));  // before the folder's own
  EXPECT_TRUE(m_list.CheckAndRemove("/r/f", "/r/f", D));
  EXPECT_FALSE(m_list.CheckAndRemove("/r/f", "/r/f", D));  // a second removal of the folder is the user's
  EXPECT_TRUE(m_list.CheckAndRemove("/r/f/y.txt", "/r/f/y.txt", D));
  EXPECT_FALSE(m_list.CheckAndRemove("/r/f/y.txt", "/r/f/y.txt", M));  // only removals
  EXPECT_FALSE(m_list.CheckAndRemove("/r/fx", "/r/fx", D));          // a sibling with a longer name
  m_clock.Advance(ProgramChangeIgnoreList::kContentsWindowMs);
  EXPECT_FALSE(m_list.CheckAndRemove("/r/f/z.txt", "/r/f/z.txt", D));
  EXPECT_EQ(m_list.GetCount(), 0);
}

// The program removed a folder for the service, and the service brought a
// folder of that name back soon after: a removal inside the new folder is
// the user's own.
TEST_F(IgnoreListTest, TheRemovalOfAFolderNoLongerCoversItsPathOnceAFolderIsThereAgain) {
  const dorvtest::TempDir dir("ignore");
  const juce::File root(juce::String(dir.path().string()));
  const juce::String folder = root.getChildFile("P").getFullPathName(), inner = folder + "/a.txt";
  m_list.Add(folder, folder, D);
  EXPECT_TRUE(m_list.CheckAndRemove(folder, folder, D));
  EXPECT_TRUE(m_list.CheckAndRemove(inner, inner, D));  // gone with the folder
  ASSERT_TRUE(juce::File(folder).createDirectory());
  EXPECT_FALSE(m_list.CheckAndRemove(inner, inner, D));
}

// The program removed a file for the service, and the user wrote a file of
// its name at once: the watcher folds the removal and the write into one
// change, so the removal's own report never comes. The path was filled again
// since: neither its removal nor removals inside a folder there later are the
// program's.
TEST_F(IgnoreListTest, TheRemovalOfAPathFilledAgainSinceCoversNothingThere) {
  const dorvtest::TempDir dir("ignore");
  const juce::File root(juce::String(dir.path().string()));
  const juce::String path = root.getChildFile("data.bin").getFullPathName(), inner = path + "/a.txt";
  for (const int filled : {M, A, RN}) {
    SCOPED_TRACE(filled);
    m_list.Add(path, path, D);
    const juce::String from = filled == RN ? root.getChildFile("tmp").getFullPathName() : path;
    EXPECT_FALSE(m_list.CheckAndRemove(from, path, filled));  // the user's
    ASSERT_TRUE(juce::File(path).createDirectory());
    EXPECT_FALSE(m_list.CheckAndRemove(inner, inner, D));
    EXPECT_FALSE(m_list.CheckAndRemove(path, path, D));
    ASSERT_TRUE(juce::File(path).deleteRecursively());
  }
  // Still waiting, a removal covers nothing inside a folder that stands there.
  m_list.Add(path, path, D);
  ASSERT_TRUE(juce::File(path).createDirectory());
  EXPECT_FALSE(m_list.CheckAndRemove(inner, inner, D));
  juce::File(path).deleteRecursively();
  m_list.Withdraw(path, path, D);

  // The program swapped the file for a folder, and the user renamed that
  // folder away right after removing a file from it: no folder stands at the
  // path when the removal's report comes, and it is the user's all the same.
  m_list.Add(path, path, D);
  EXPECT_TRUE(m_list.CheckAndRemove(path, path, D));
  m_list.Add(path, path, A);
  EXPECT_TRUE(m_list.CheckAndRemove(path, path, A));
  EXPECT_FALSE(m_list.CheckAndRemove(inner, inner, D));

  // The report of the old item's own arrival, listed before its removal,
  // leaves that removal waiting.
  m_list.Add(path, path, A);
  m_clock.Advance(1);
  m_list.Add(path, path, D);
  EXPECT_TRUE(m_list.CheckAndRemove(path, path, A));
  EXPECT_TRUE(m_list.CheckAndRemove(path, path, D));
}

// The program made an item and removed it again at once (both listed in one
// millisecond). The watcher may report both changes, only the removal (the
// two fell into one batch), only the addition (the removal folded into the
// user's next write there) or nothing: whatever came of the program's is its
// own, and the user's next item there, and its removal, go up.
TEST_F(IgnoreListTest, AnItemTheProgramMadeAndRemovedAtOnceLeavesTheNextItemThereToTheUser) {
  struct Report {
    int type;
    bool standing;  // an item stands at the path when the report is read
    bool own;
  };
  struct Case {
    const char* reported;
    std::vector<Report> reports;
  };
  const std::vector<Case> cases = {
      {"both", {{A, false, true}, {D, false, true}, {A, true, false}, {D, false, false}}},
      {"nothing", {{A, true, false}, {D, false, false}}},
      {"the removal only", {{D, false, true}, {A, true, false}, {D, false, false}}},
      {"the addition only", {{A, false, true}, {M, true, false}, {D, false, false}}},
  };
  const dorvtest::TempDir dir("ignore");
  const juce::File root(juce::String(dir.path().string()));
  const juce::File item = root.getChildFile("item");
  const juce::String path = item.getFullPathName();
  for (const bool folder : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(folder ? "a folder, " : "a file, ") + c.reported + " reported");
      m_list.Add(path, path, folder ? A : M);
      m_list.Add(path, path, D);
      for (const Report& r : c.reports) {
        if (r.standing) {
          ASSERT_TRUE(folder ? item.createDirectory().wasOk() : item.create().wasOk());
        } else {
          ASSERT_TRUE(item.deleteRecursively());
        }
        EXPECT_EQ(m_list.CheckAndRemove(path, path, r.type), r.own) << "report " << r.type;
      }
      m_clock.Advance(ProgramChangeIgnoreList::kContentsWindowMs);
      EXPECT_EQ(m_list.GetCount(), 0);
    }
  }

  // A folder made with a file in it, both removed at once: the program lists
  // each removal. Reported as nothing, the user's folder and file of those
  // names are the user's; whatever is reported of the program's stays its own.
  const juce::String inner = path + "/a.txt";
  for (const bool reported : {false, true}) {
    SCOPED_TRACE(reported ? "reported" : "reported as nothing");
    m_list.Add(path, path, A);
    m_list.Add(inner, inner, A);
    m_list.Add(inner, inner, D);
    m_list.Add(path, path, D);
    if (reported) {
      for (const auto& [at, type] : {std::pair{path, A}, {inner, A}, {inner, D}, {path, D}})
        EXPECT_TRUE(m_list.CheckAndRemove(at, at, type));
      m_clock.Advance(ProgramChangeIgnoreList::kContentsWindowMs);
    }
    ASSERT_TRUE(item.createDirectory().wasOk());
    ASSERT_TRUE(juce::File(inner).create().wasOk());
    EXPECT_FALSE(m_list.CheckAndRemove(path, path, A));
    EXPECT_FALSE(m_list.CheckAndRemove(inner, inner, A));
    ASSERT_TRUE(item.deleteRecursively());
    EXPECT_FALSE(m_list.CheckAndRemove(inner, inner, D));
    EXPECT_FALSE(m_list.CheckAndRemove(path, path, D));
    EXPECT_EQ(m_list.GetCount(), 0);
  }
}

// The program made a folder inside another (its report never came), and the
// user removed the outer one: what the program made went with it, and the
// next folder of that name, made by the user, is the user's.
TEST_F(IgnoreListTest, TheUsersRemovalOfAFolderEndsWhatTheProgramMadeInside) {
  m_list.Add("/r/Q/R/R", "/r/Q/R/R", A);
  m_list.Add("/r/Q/R/R/f.txt", "/r/Q/R/R/f.txt", M);
  m_list.Add("/r/Q/Rx", "/r/Q/Rx", A);  // a sibling with a longer name
  m_list.ForgetAdditionsAt("/r/Q/R");
  EXPECT_FALSE(m_list.CheckAndRemove("/r/Q/R/R", "/r/Q/R/R", A));
  EXPECT_FALSE(m_list.CheckAndRemove("/r/Q/R/R/f.txt", "/r/Q/R/R/f.txt", M));
  EXPECT_TRUE(m_list.CheckAndRemove("/r/Q/Rx", "/r/Q/Rx", A));
}

TEST_F(IgnoreListTest, TheEnginesOperationsAddAndWithdrawThroughTheLinks) {
  m_list.InstallAsEngineLink();
  SyncEngineLinks links = GetSyncEngineLinks();
  links.ignoreProgramChange("/r/from", "/r/to", RN);
  links.ignoreProgramChange("/r/f", "/r/f", D);
  // The folder's removal did not happen: nothing stays to cover its contents.
  EXPECT_TRUE(links.unignoreProgramChange("/r/f", "/r/f", D));
  EXPECT_FALSE(links.unignoreProgramChange("/r/f", "/r/f", D));
  EXPECT_FALSE(m_list.CheckAndRemove("/r/f/x.txt", "/r/f/x.txt", D));
  ClearSyncEngineLinks();
  EXPECT_TRUE(m_list.CheckAndRemove("/r/from", "/r/to", RN));
}

}  // namespace
