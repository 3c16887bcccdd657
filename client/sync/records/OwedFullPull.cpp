#include "client/sync/records/OwedFullPull.h"

#include <mutex>

#include "client/core/LogWriter.h"
#include "client/core/db/DBManagerBase.h"
#include "client/sync/ops/ServiceRetry.h"
#include "win32/Clock.h"

namespace {

// Marks count the debts and the pulls of this run: a pull settles the debts
// noted before it began, never one noted while it was listing (its listing
// may predate the rows that went).
std::mutex g_lock;
juce::int64 g_marks = 0;   // the last mark handed out
juce::int64 g_owed = 0;    // the mark of the debt standing, 0 when none
juce::int64 g_listed = 0;  // the newest mark a pull has listed since
// The asks for the pull while the debt stands: made, and not listed yet; how
// many were made; when the next may be made.
bool g_asked = false;
int g_asks = 0;
juce::uint64 g_askAfterMs = 0;

void ForgetAsksLocked() {
  g_asked = false;
  g_asks = 0;
  g_askAfterMs = 0;
}

bool MakeTable() {
  return DBManagerBase::ExecSQLUser(nullptr, nullptr, "CREATE TABLE IF NOT EXISTS OwedFullPull(ID PRIMARY KEY, Since)") ==
         0;
}

int ReadCount(void* context, int count, char** values, char**) {
  if (count > 0 && values[0]) *static_cast<juce::int64*>(context) = juce::String(values[0]).getLargeIntValue();
  return 0;
}

}  // namespace

void OwedFullPull::Owe() {
  const std::lock_guard hold(g_lock);
  g_owed = ++g_marks;
  DBStatement statement("REPLACE INTO OwedFullPull VALUES(1, ?)");
  statement.Bind(juce::Time::getCurrentTime().toISO8601(true));
  if (!MakeTable() || DBManagerBase::ExecSQLUser(nullptr, nullptr, statement) != 0)
    WriteMessageLog(ErrorLog, "The full pull owed could not be noted in the database");
}

bool OwedFullPull::IsOwed() {
  const std::lock_guard hold(g_lock);
  // The table is made with the first debt: a database without it owes none.
  juce::int64 tables = 0, rows = 0;
  const bool read =
      DBManagerBase::ExecSQLUser(&tables, ReadCount,
                                 "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'OwedFullPull'") ==
          0 &&
      tables > 0 && DBManagerBase::ExecSQLUser(&rows, ReadCount, "SELECT COUNT(*) FROM OwedFullPull") == 0;
  g_owed = read && rows > 0 ? ++g_marks : 0;
  ForgetAsksLocked();
  return g_owed != 0;
}

juce::int64 OwedFullPull::Begin() {
  const std::lock_guard hold(g_lock);
  return ++g_marks;
}

void OwedFullPull::Listed(juce::int64 mark) {
  const std::lock_guard hold(g_lock);
  if (mark > g_listed) g_listed = mark;
  if (g_listed >= g_owed) g_asked = false;
}

void OwedFullPull::SettleWhenIdle() {
  const std::lock_guard hold(g_lock);
  if (g_owed == 0 || g_listed < g_owed) return;
  if (DBManagerBase::ExecSQLUser(nullptr, nullptr, "DELETE FROM OwedFullPull") != 0) return;
  g_owed = 0;
  ForgetAsksLocked();
  WriteMessageLog(KeyPoint, "The full pull owed has been made");
}

bool OwedFullPull::AskAgainWhenIdle() {
  const std::lock_guard hold(g_lock);
  if (g_owed == 0 || g_listed >= g_owed || g_asked) return false;
  const juce::uint64 now = win32::CurrentClock().NowMs();
  if (now < g_askAfterMs) return false;
  g_asked = true;
  g_askAfterMs = now + NextServiceRetryDelayMs(g_asks);
  WriteMessageLog(KeyPoint, "The full pull owed is asked for again");
  return true;
}

bool OwedFullPull::IsAsked() {
  const std::lock_guard hold(g_lock);
  return g_asked && g_listed < g_owed;
}
