// Another device passes names round among synced folders (two swap theirs,
// three pass them on in a ring, two swap places across folders) while the
// answers of this device's folder listings are lost. The listing that is
// answered at last gives each folder's end place only: each one's new place
// is held by another that goes on from there, back to the first. Every
// folder ends where the service has it, with what it holds, and nothing is
// left behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SyncControllerE2EFixture.h"

namespace {

using controllertest::Account;
using controllertest::LocalTree;
using controllertest::SyncControllerE2ETest;
using controllertest::WaitUntil;

class FolderNamesPassedRoundE2ETest : public SyncControllerE2ETest {
 protected:
  // A folder below the root holding one file of the content given.
  juce::int64 FolderWithFile(juce::int64 parent, const std::string& name, const std::string& file,
                             const std::string& bytes) {
    const juce::int64 id = MakeServiceFolderIn(parent, name);
    PutIn(id, file, bytes);
    return id;
  }
  void Rename(juce::int64 id, const std::string& name) {
    Admin("rename?account=" + Account() + "&id=" + std::to_string(id) + "&name=" + name);
  }
  void Move(juce::int64 id, juce::int64 parent) {
    Admin("move?account=" + Account() + "&id=" + std::to_string(id) + "&parentId=" + std::to_string(parent));
  }
  // Starts in step with `before`; the other device then changes the service
  // by `pass` while every listing's answer is lost, a listing after its last
  // change among them; then the listings are answered again.
  void ExpectInStepAfterLostListings(const std::vector<std::string>& before, const std::function<void()>& pass,
                                     const std::vector<std::string>& after) {
    ASSERT_NO_FATAL_FAILURE(RunWorkflow());
    ASSERT_TRUE(WaitUntil([&] { return Settled() && CaughtUp() && LocalTree(m_rootPath) == before; }))
        << ::testing::PrintToString(LocalTree(m_rootPath));
    Fault("op=syncDir&drop=1&afterOp=1&times=0");
    pass();
    ASSERT_EQ(ServerTree(), after);
    Admin("log/clear");
    ASSERT_TRUE(WaitUntil([&] { return Requests("syncDir") >= 1; })) << Admin("log").toStyledString();
    Admin("faults/clear");
    EXPECT_TRUE(WaitUntil([&] { return Settled() && CaughtUp() && LocalTree(m_rootPath) == after; }))
        << ::testing::PrintToString(LocalTree(m_rootPath));
    EXPECT_EQ(ServerTree(), after);
  }
};

TEST_F(FolderNamesPassedRoundE2ETest, TwoFoldersSwapTheirNames) {
  const juce::int64 d = FolderWithFile(m_rootID, "d", "a.txt", "of d");
  const juce::int64 docs = FolderWithFile(m_rootID, "docs", "b.txt", "of docs");
  ExpectInStepAfterLostListings({"d/", "d/a.txt=of d", "docs/", "docs/b.txt=of docs"},
                                [&] {
                                  Rename(d, "aside");
                                  Rename(docs, "d");
                                  Rename(d, "docs");
                                },
                                {"d/", "d/b.txt=of docs", "docs/", "docs/a.txt=of d"});
}

TEST_F(FolderNamesPassedRoundE2ETest, AnEmptyFolderAndOneWithAFileSwapTheirNames) {
  // The empty folder must not give way to the other one of its new name.
  const juce::int64 d = FolderWithFile(m_rootID, "d", "a.txt", "of d");
  const juce::int64 docs = MakeServiceFolderIn(m_rootID, "docs");
  ExpectInStepAfterLostListings({"d/", "d/a.txt=of d", "docs/"},
                                [&] {
                                  Rename(d, "aside");
                                  Rename(docs, "d");
                                  Rename(d, "docs");
                                },
                                {"d/", "docs/", "docs/a.txt=of d"});
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(d), juce::String((m_rootPath / "docs").string()));
  EXPECT_EQ(SyncFileDataManager::GetFolderPathByID(docs), juce::String((m_rootPath / "d").string()));
}

TEST_F(FolderNamesPassedRoundE2ETest, ThreeFoldersPassTheirNamesOnInARing) {
  const juce::int64 a = FolderWithFile(m_rootID, "a", "1.txt", "one");
  const juce::int64 b = FolderWithFile(m_rootID, "b", "2.txt", "two");
  const juce::int64 c = FolderWithFile(m_rootID, "c", "3.txt", "three");
  ExpectInStepAfterLostListings({"a/", "a/1.txt=one", "b/", "b/2.txt=two", "c/", "c/3.txt=three"},
                                [&] {
                                  Rename(a, "aside");
                                  Rename(c, "a");
                                  Rename(b, "c");
                                  Rename(a, "b");
                                },
                                {"a/", "a/3.txt=three", "b/", "b/1.txt=one", "c/", "c/2.txt=two"});
}

TEST_F(FolderNamesPassedRoundE2ETest, TwoFoldersOfOneNameSwapPlacesAcrossFolders) {
  const juce::int64 p = MakeServiceFolderIn(m_rootID, "P");
  const juce::int64 outer = FolderWithFile(m_rootID, "x", "out.txt", "outer");
  const juce::int64 inner = FolderWithFile(p, "x", "in.txt", "inner");
  ExpectInStepAfterLostListings({"P/", "P/x/", "P/x/in.txt=inner", "x/", "x/out.txt=outer"},
                                [&] {
                                  Rename(inner, "aside");
                                  Move(outer, p);
                                  Move(inner, m_rootID);
                                  Rename(inner, "x");
                                },
                                {"P/", "P/x/", "P/x/out.txt=outer", "x/", "x/in.txt=inner"});
}

}  // namespace
