#include "SimModel.h"

#include "SimTree.h"

namespace simtest {

void Model::Wrote(const std::string& bytes, const std::string& how) {
  if (!bytes.empty()) m_live[Md5Of(bytes)] = how;
}

void Model::Replaced(const std::string& bytes) {
  if (!bytes.empty()) m_live.erase(Md5Of(bytes));
}

void Model::Settle() {
  for (const std::string& md5 : m_deletedOnService) {
    int sides = 0;
    for (const auto& [side, contents] : m_relocated) sides += contents.count(md5) ? 1 : 0;
    if (sides > 1) m_explained.insert(md5);
  }
  m_relocated.clear();
  m_deletedOnService.clear();
}

}  // namespace simtest
