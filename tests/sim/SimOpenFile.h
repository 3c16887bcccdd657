#pragma once
// Whether a file a user has open at their sync folder is still theirs.
#include <filesystem>

namespace simtest {

// The file open at fd, opened at full below root, is still the one the user
// holds: it stands at that path, or the program moved it (a rename or move
// pulled from the service, a conflict's copy) to another visible name below
// root. What was read through it is what the user saw, what was written is
// theirs. A file replaced at its name, deleted, moved out of root or to a
// hidden name (the program's working copy, removed next) is not.
bool StillTheUsers(int fd, const std::filesystem::path& full, const std::filesystem::path& root);

}  // namespace simtest
