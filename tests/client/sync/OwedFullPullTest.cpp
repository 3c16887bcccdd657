// The full pull owed after the service kept a folder deleted here, against a
// real per-user database: it outlasts the run, and only a pull that began
// after it settles it.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "client/core/db/LocalDatabases.h"
#include "client/sync/records/OwedFullPull.h"
#include "win32/ManualClock.h"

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

// An idle engine asks for the pull while a debt stands that no pull has
// listed: at once the first time, never twice while an ask stands, and after
// a wait that doubles while every pull leaves a debt behind (a change that
// fails after each one), until the debt is settled.
TEST_F(OwedFullPullTest, IsAskedForAgainWhenIdleAfterAWaitThatGrows) {
  win32::ManualClock clock;
  win32::ScopedClock use(clock);
  EXPECT_FALSE(OwedFullPull::IsOwed());
  EXPECT_FALSE(OwedFullPull::AskAgainWhenIdle());

  OwedFullPull::Owe();
  EXPECT_TRUE(OwedFullPull::AskAgainWhenIdle());
  EXPECT_TRUE(OwedFullPull::IsAsked());
  EXPECT_FALSE(OwedFullPull::AskAgainWhenIdle());

  OwedFullPull::Listed(OwedFullPull::Begin());
  EXPECT_FALSE(OwedFullPull::IsAsked());
  OwedFullPull::Owe();
  EXPECT_FALSE(OwedFullPull::AskAgainWhenIdle());
  clock.Advance(5000);
  EXPECT_TRUE(OwedFullPull::AskAgainWhenIdle());

  OwedFullPull::Listed(OwedFullPull::Begin());
  OwedFullPull::Owe();
  clock.Advance(9999);
  EXPECT_FALSE(OwedFullPull::AskAgainWhenIdle());
  clock.Advance(1);
  EXPECT_TRUE(OwedFullPull::AskAgainWhenIdle());

  OwedFullPull::Listed(OwedFullPull::Begin());
  OwedFullPull::SettleWhenIdle();
  EXPECT_EQ(Noted(), "0");
  EXPECT_FALSE(OwedFullPull::AskAgainWhenIdle());
  OwedFullPull::Owe();
  EXPECT_TRUE(OwedFullPull::AskAgainWhenIdle());
}

}  // namespace
