/*
 * Keeps the model's ledger by md5. m_live maps each live content to how it was written, m_earlier
 * links a content to the ones its file held before, and Settle pairs service deletes with device
 * renames.
 */
#include "SimModel.h"

#include <vector>

#include "SimTree.h"

namespace simtest {

void Model::Wrote(const std::string& bytes, const std::string& how) {
  if (!bytes.empty()) m_live[Md5Of(bytes)] = how;
}

void Model::Replaced(const std::string& bytes) {
  if (!bytes.empty()) m_live.erase(Md5Of(bytes));
}

void Model::Edited(const std::string& before, const std::string& after) {
  if (!before.empty() && !after.empty() && before != after) m_earlier[Md5Of(after)].insert(Md5Of(before));
}

void Model::Settle() {
  // Each deleted content and every content its item held before it.
  std::set<std::string> deleted;
  std::vector<std::string> open(m_deletedOnService.begin(), m_deletedOnService.end());
  while (!open.empty()) {
    const std::string md5 = open.back();
    open.pop_back();
    // Walks back through earlier contents; the insert check stops repeats and loops.
    if (!deleted.insert(md5).second) continue;
    auto it = m_earlier.find(md5);
    if (it != m_earlier.end()) open.insert(open.end(), it->second.begin(), it->second.end());
  }
  for (const std::string& md5 : deleted) {
    int sides = 0;
    for (const auto& [side, contents] : m_relocated) sides += contents.count(md5) ? 1 : 0;
    // A content is explained only when more than one side relocated it.
    if (sides > 1) m_explained.insert(md5);
  }
  m_relocated.clear();
  m_deletedOnService.clear();
}

}  // namespace simtest
