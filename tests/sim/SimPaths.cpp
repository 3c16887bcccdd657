/*
 * Helpers for slash-separated relative paths, where "" is the root, plus random choice of new
 * names from fixed lists.
 */
#include "SimPaths.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace simtest {

namespace {

const char* const kFileNames[] = {"a.txt", "b.txt", "notes 1.txt", "报告.docx", "😀 smile.md", "Report.TXT",
                                  "data.bin", "x", "说明 2.txt", "🎉.txt", "c.txt", "图片.png"};
const char* const kDirNames[] = {"P", "Q", "docs", "新建文件夹", "📁 box", "my folder", "R", "d"};

}  // namespace

std::string ParentOf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string NameOf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

std::string Join(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

int Depth(const std::string& rel) { return rel.empty() ? 0 : 1 + static_cast<int>(std::count(rel.begin(), rel.end(), '/')); }

// Example: Within("docs/a", "docs") is true, while Within("docs2", "docs") is false.
bool Within(const std::string& rel, const std::string& folder) { return rel == folder || rel.rfind(folder + "/", 0) == 0; }

// Flips only the first ASCII letter, so "Report.TXT" becomes "report.TXT". A name with no ASCII
// letter, such as "新建文件夹", gives "".
std::string ToggleCase(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                      : static_cast<char>(std::toupper(c));
      return out;
    }
  return {};
}

std::string FreeName(std::mt19937_64& random, const Tree& tree, const std::string& parent, bool folder) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = folder ? kDirNames[random() % std::size(kDirNames)] : kFileNames[random() % std::size(kFileNames)];
    if (!tree.count(Join(parent, name))) return Join(parent, name);
  }
  // After 8 names that are already taken, a numbered name is returned without checking the tree.
  return Join(parent, std::string(folder ? "folder " : "file ") + std::to_string(random() % 100000) + (folder ? "" : ".txt"));
}

bool IsWorkingFile(const std::string& rel) {
  // Matches a name at any level that starts with ~ or a dot.
  return rel.find("/~") != std::string::npos || rel.rfind('~', 0) == 0 || rel.find("/.") != std::string::npos ||
         rel.rfind('.', 0) == 0;
}

}  // namespace simtest
