// The names a path had before the folder renames recorded: the plain chain
// first, then the names with a newer rename left in place.
#include <gtest/gtest.h>

#include "client/sync/filter/NamesBeforeFolderRenames.h"

namespace {

using Renames = std::deque<std::pair<juce::String, juce::String>>;

std::vector<std::string> Names(const Renames& renames, const juce::String& path) {
  std::vector<std::string> out;
  for (const juce::String& name : NamesBeforeFolderRenames(renames, path)) out.push_back(name.toStdString());
  return out;
}

TEST(NamesBeforeFolderRenamesTest, ThePlainChainComesFirstAndTheOrdersLeavingARenameInPlaceAfter) {
  struct Case {
    const char* what;
    Renames renames;
    const char* path;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no rename applies", {{"/r/A", "/r/B"}}, "/r/C/f", {}},
      {"a folder renamed back", {{"/r/A", "/r/B"}, {"/r/B", "/r/A"}}, "/r/A/f", {"/r/B/f", "/r/A/f"}},
      {"a name that only starts like the folder's", {{"/r/A", "/r/B"}}, "/r/Bc/f", {}},
      // The plain chain alone finds the rows of a parent renamed, then a child in it.
      {"parent, then a child in it",
       {{"/r/A", "/r/B"}, {"/r/B/x", "/r/B/y"}},
       "/r/B/y/f",
       {"/r/B/x/f", "/r/A/x/f", "/r/A/y/f"}},
      // The user renamed burst by case in P, and the program renamed P to M,
      // its rows moved at once: the rows say M/burst. The user's rename,
      // delivered after the program made its own, names M already.
      {"the child's rename recorded first, under the parent's new name",
       {{"/r/M/burst", "/r/M/Burst"}, {"/r/P", "/r/M"}},
       "/r/M/Burst/f",
       {"/r/P/Burst/f", "/r/M/burst/f"}},
      // Delivered before the program made its own, it names P.
      {"the child's rename recorded first, under the parent's old name",
       {{"/r/P/burst", "/r/P/Burst"}, {"/r/P", "/r/M"}},
       "/r/M/Burst/f",
       {"/r/P/Burst/f", "/r/P/burst/f", "/r/M/burst/f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(c.renames, c.path), c.expected);
  }
}

// A path that names what stands there now: a rename that took the name (or
// a folder above it) away left it empty, and what stands there came after;
// the renames older than that one name another item. A path of another time
// (a move's source) still walks past them.
TEST(NamesBeforeFolderRenamesTest, AWalkFromWhatStandsNowStopsAtTheRenameThatLeftItsNameEmpty) {
  struct Case {
    const char* what;
    Renames renames;
    const char* path;
    std::vector<std::string> standingNow, ofAnotherTime;
  };
  const Case cases[] = {
      {"the name itself left",
       {{"/r/C", "/r/A"}, {"/r/A", "/r/B"}},
       "/r/A/f",
       {},
       {"/r/C/f"}},
      // docs renamed to R, R on to Q, a new R made, then the parent renamed:
      // the new R was never docs.
      {"a folder made at the name a rename left, then its parent renamed",
       {{"/r/p/docs", "/r/p/R"}, {"/r/p/R", "/r/p/Q"}, {"/r/p", "/r/N"}},
       "/r/N/R",
       {"/r/p/R"},
       {"/r/p/R", "/r/p/docs", "/r/N/docs"}},
      {"a folder above the name left", {{"/r/C", "/r/A"}, {"/r/A", "/r/B"}}, "/r/A/x/f", {}, {"/r/C/x/f"}},
      {"a folder renamed back", {{"/r/A", "/r/B"}, {"/r/B", "/r/A"}}, "/r/A/f", {"/r/B/f", "/r/A/f"}, {"/r/B/f", "/r/A/f"}},
      {"a rename inside a renamed folder",
       {{"/r/p/docs", "/r/p/R"}, {"/r/p", "/r/N"}},
       "/r/N/R/f",
       {"/r/p/R/f", "/r/p/docs/f", "/r/N/docs/f"},
       {"/r/p/R/f", "/r/p/docs/f", "/r/N/docs/f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> now;
    for (const juce::String& name : NamesBeforeFolderRenames(c.renames, c.path, true)) now.push_back(name.toStdString());
    EXPECT_EQ(now, c.standingNow);
    EXPECT_EQ(Names(c.renames, c.path), c.ofAnotherTime);
  }
}

// Every rename applies at each step, and each could be left in place: the
// walk still ends soon, with the plain chain whole at the head, and names
// only of those the folders had.
TEST(NamesBeforeFolderRenamesTest, AFolderRenamedBackAndForthManyTimesEndsWithThePlainChainFirst) {
  Renames renames;
  for (int i = 0; i < 64; ++i) {
    renames.emplace_back("/r/A", "/r/B");
    renames.emplace_back("/r/B", "/r/A");
    renames.emplace_back("/r/A/x", "/r/A/y");
    renames.emplace_back("/r/A/y", "/r/A/x");
  }
  const std::vector<std::string> names = Names(renames, "/r/A/x/f");
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"/r/A/y/f", "/r/A/x/f", "/r/B/x/f"}));
  for (const std::string& name : names)
    EXPECT_TRUE(name == "/r/A/x/f" || name == "/r/A/y/f" || name == "/r/B/x/f" || name == "/r/B/y/f") << name;
}

}  // namespace
