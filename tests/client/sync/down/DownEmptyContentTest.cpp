// Another device empties a file: the change reaches this device like any
// other, also over a file that holds content here.
#include <gtest/gtest.h>

#include "DownOpsFixture.h"
#include "client/sync/ops/SyncResult.h"

using namespace downtest;

TEST_F(DownOpsTest, AFileTheServiceEmptiedIsEmptiedHereAndFilledAgain) {
  const juce::int64 f = Put(m_rootID, "f.txt", "some content");
  ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
  Drain();
  ASSERT_EQ(dorvtest::ReadFile(Path("f.txt")), "some content");

  Put(m_rootID, "f.txt", "");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_TRUE(std::filesystem::is_regular_file(Path("f.txt")));
  EXPECT_EQ(dorvtest::ReadFile(Path("f.txt")), "");
  EXPECT_EQ(RowMd5(f), Md5(""));

  Put(m_rootID, "f.txt", "filled again");
  ASSERT_EQ(IncrementalPull(), SYNC_RESULT_SUCCESS);
  Drain();
  EXPECT_EQ(dorvtest::ReadFile(Path("f.txt")), "filled again");
  EXPECT_EQ(LocalTree(), ServerTree());
}

// A full pull lists a file as to be added here (its file is not where its row
// says), and another device deletes it before that task runs; the next full
// pull finds it gone from the service. The earlier task makes nothing: an
// empty file's download asks the service nothing and would bring it back.
TEST_F(DownOpsTest, AnAdditionListedBeforeTheServiceDeletedTheFileMakesNothing) {
  Put(m_rootID, "stays.txt", "stays");  // a listing of nothing is not trusted
  for (const std::string bytes : {"", "some content"}) {
    SCOPED_TRACE(bytes.empty() ? "empty" : "with content");
    const juce::int64 f = Put(m_rootID, "f.txt", bytes);
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    ASSERT_EQ(dorvtest::ReadFile(Path("f.txt")), bytes);

    std::filesystem::remove(Path("f.txt"));
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    ASSERT_FALSE(m_manager->AreQueuesEmpty());
    Delete(f);
    ASSERT_EQ(FullPull(), SYNC_RESULT_SUCCESS);
    Drain();
    EXPECT_FALSE(std::filesystem::exists(Path("f.txt")));
    EXPECT_EQ(RowPath(f), "");
    EXPECT_EQ(LocalTree(), ServerTree());
  }
}
