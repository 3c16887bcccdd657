// The full pull owed after the service kept a folder deleted here, against a
// real per-user database: it outlasts the run, and only a pull that began
// after it settles it.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "client/core/db/LocalDatabases.h"
#include "client/sync/records/OwedFullPull.h"

namespace {

using enginetest::EngineTest;

class OwedFullPullTest : public EngineTest {
 protected:
  std::string Noted() {
    return dorvtest::ReadValue(GetUserDBFilePath(kAccount).toStdString(), "SELECT COUNT(*) FROM OwedFullPull");
  }
};

TEST_F(OwedFullPullTest, OutlastsTheRunAndIsSettledOnlyByAPullBegunAfterIt) {
  EXPECT_FALSE(OwedFullPull::IsOwed());
  // A pull listing while the folder's rows go has not seen what they held.
  const juce::int64 before = OwedFullPull::Begin();
  OwedFullPull::Owe();
  OwedFullPull::Listed(before);
  OwedFullPull::SettleWhenIdle();
  EXPECT_EQ(Noted(), "1");

  // The next run: its pull ends before it has listed.
  EXPECT_TRUE(OwedFullPull::IsOwed());
  OwedFullPull::Begin();
  OwedFullPull::SettleWhenIdle();
  EXPECT_EQ(Noted(), "1");

  OwedFullPull::Listed(OwedFullPull::Begin());
  OwedFullPull::SettleWhenIdle();
  EXPECT_EQ(Noted(), "0");
  EXPECT_FALSE(OwedFullPull::IsOwed());
}

}  // namespace
