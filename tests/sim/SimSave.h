#pragma once
// An editor's save over a file at a user's sync folder.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace simtest {

// Renames temp over the file at full, as an editor saves, and gives what the
// rename replaced. The program that syncs the folder (program, its child;
// -1 when none runs) is stopped from the read of the file to the rename:
// a content it put at the name in between would be replaced unseen, and the
// user taken to have replaced what they read. No program can know what an
// editor read; resumed, it sees a plain rename over the file. meanwhile runs
// just before the rename. False when the rename failed.
bool SaveOver(const std::filesystem::path& temp, const std::filesystem::path& full, pid_t program,
              std::string& replaced, const std::function<void()>& meanwhile = {});

}  // namespace simtest
