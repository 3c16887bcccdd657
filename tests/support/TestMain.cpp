// Every test process gets its own application-data, configuration and runtime
// folders, so tests never touch the user's files and can run side by side; and
// the launcher only records, so no test opens a browser or a file manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "TempDir.h"

namespace {

dorvtest::TempDir* g_home = nullptr;
pid_t g_homeOwner = 0;

// A death test's child runs in its parent's folders and ends without cleaning up.
bool IsDeathTestChild(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strstr(argv[i], "internal_run_death_test")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool deathTestChild = IsDeathTestChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (deathTestChild) return RUN_ALL_TESTS();
  g_home = new dorvtest::TempDir("dorv-home");
  // Removed at exit, after the singletons the tests made: they may still write
  // a last log line or reach their runtime folder while they stop. A forked
  // child that exits leaves it to its parent.
  g_homeOwner = getpid();
  std::atexit([] {
    if (getpid() == g_homeOwner) delete g_home;
  });
  for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    std::filesystem::path dir = g_home->path() / var;
    std::filesystem::create_directories(dir);
    setenv(var, dir.c_str(), 1);
  }
  setenv("DORV_LAUNCHER", "record", 1);
  // Test programs share their program folder: each stages its downloads apart.
  setenv("DORV_STAGING_DIR", (g_home->path() / "staging").c_str(), 1);
  return RUN_ALL_TESTS();
}
