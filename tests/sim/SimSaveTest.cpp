// Whether the simulation knows what an editor's save replaced when the sync
// program puts a new content at the name as the user saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "SimSave.h"
#include "SimTree.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A download placed between the read and the rename is replaced by the save
// unseen; with the program held still it lands after the rename instead.
// Either way the content the save reports replaced is the one in no file.
TEST(SimSave, TheContentReportedReplacedIsTheOneTheRenameTookAway) {
  char pattern[] = "/tmp/sim-save-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern, full = root / "f.txt", temp = root / "~f.txt.tmp", part = root / ".7.dorv-part";
  Put(full, "seen");
  Put(temp, "saved");
  Put(part, "theirs");

  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // The sync program: once told, swaps its download in at the name.
    char byte;
    const bool told = ::read(go[0], &byte, 1) == 1;
    ::_exit(told && ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, full.c_str(), RENAME_EXCHANGE) == 0 ? 0 : 1);
  }
  ::close(go[0]);

  std::string replaced;
  const bool saved = simtest::SaveOver(temp, full, program, replaced, [&] {
    // Told between the read and the rename; the rename waits until it has
    // swapped or is held still.
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    siginfo_t info {};
    ::waitid(P_PID, program, &info, WSTOPPED | WEXITED | WNOWAIT);
  });
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(saved);

  const std::string atName = simtest::ReadWhole(full), atPart = simtest::ReadWhole(part);
  std::string gone;
  for (const char* content : {"seen", "saved", "theirs"})
    if (atName != content && atPart != content) gone = content;
  EXPECT_EQ(replaced, gone) << "the name holds \"" << atName << "\", the part \"" << atPart << "\"";
  fs::remove_all(root);
}

}  // namespace
