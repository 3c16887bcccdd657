// Whether the simulation counts a user's edit through an open file as theirs
// when the file moved meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "SimOpenFile.h"

namespace fs = std::filesystem;

namespace {

using simtest::StillTheUsers;

class SimOpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sim-open-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_home = pattern;
    m_root = m_home / "root";
    fs::create_directories(m_root / "d");
  }
  void TearDown() override { fs::remove_all(m_home); }

  void Put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

  fs::path m_home, m_root;
};

// A device pulls a case-only rename of the file its user is writing: the
// user read what the file held and wrote into it, wherever it now stands.
TEST_F(SimOpenFileTest, AFileTheProgramMovesWithinTheRootStaysTheUsers) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> meanwhile;
    bool theirs;
  };
  const Case cases[] = {
      {"left alone", [](const fs::path&) {}, true},
      {"renamed by case", [&](const fs::path& f) { fs::rename(f, m_root / "report.TXT"); }, true},
      {"moved into a folder", [&](const fs::path& f) { fs::rename(f, m_root / "d" / "Report (1).TXT"); }, true},
      {"replaced at its name",
       [&](const fs::path& f) {
         Put(m_root / "new", "theirs");
         fs::rename(m_root / "new", f);
       },
       false},
      {"deleted", [](const fs::path& f) { fs::remove(f); }, false},
      {"swapped to a hidden name", [&](const fs::path& f) { fs::rename(f, m_root / ".100005.dorv-part"); }, false},
      {"moved out of the root", [&](const fs::path& f) { fs::rename(f, m_home / "Report.TXT"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = m_root / "Report.TXT";
    Put(file, "seen");
    const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW);
    ASSERT_GE(fd, 0);
    c.meanwhile(file);
    EXPECT_EQ(StillTheUsers(fd, file, m_root), c.theirs);
    ::close(fd);
    fs::remove_all(m_root);
    fs::remove(m_home / "Report.TXT");
    fs::create_directories(m_root / "d");
  }
}

}  // namespace
