/*
 * Decides whether an open file is still the user's by comparing the descriptor's device and inode
 * with what stands at its path. Failing that, it checks the path the kernel reports for the
 * descriptor below root.
 */
#include "SimOpenFile.h"

#include <sys/stat.h>

#include <string>

namespace fs = std::filesystem;

namespace simtest {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

}  // namespace

bool StillTheUsers(int fd, const fs::path& full, const fs::path& root) {
  struct stat open {}, now {};
  if (::fstat(fd, &open) != 0) return false;
  if (::lstat(full.c_str(), &now) == 0 && SameFile(open, now)) return true;
  // An unlinked file has no name left.
  if (open.st_nlink == 0) return false;
  // Where the file stands now, as the kernel names it.
  std::error_code error;
  const fs::path at = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  const fs::path base = fs::canonical(root, error);
  if (error) return false;
  const fs::path relative = at.lexically_relative(base);
  // A path outside root, or any component starting with a dot, means the file is no longer the
  // user's.
  if (relative.empty() || *relative.begin() == "..") return false;
  for (const fs::path& part : relative)
    if (part.string().front() == '.') return false;
  return ::lstat(at.c_str(), &now) == 0 && SameFile(open, now);
}

}  // namespace simtest
