/*
 * Reads versions as dot-separated decimal parts, normalized by Parts. CanonicalVersion joins them
 * back together, and IsNewerVersion compares them part by part as numbers of any length.
 */
#include "client/windows/UpdateVersion.h"

#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parts without leading zeros and without trailing zero parts (one part
// at least).
std::optional<std::vector<std::string>> Parts(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  std::vector<std::string> parts(1);
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == '.') {
      // Rejects empty parts, as in "1..2" or ".5". An empty or all-space text fails at the check
      // after the loop.
      if (parts.back().empty()) return std::nullopt;
      parts.emplace_back();
    } else if (c >= '0' && c <= '9') {
      parts.back() += c;
    } else {
      return std::nullopt;
    }
  }
  if (parts.back().empty()) return std::nullopt;
  for (std::string& part : parts) part.erase(0, std::min(part.find_first_not_of('0'), part.size() - 1));
  while (parts.size() > 1 && parts.back() == "0") parts.pop_back();
  return parts;
}

// Parts without leading zeros: the longer is the larger number.
int ComparePart(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace

std::optional<std::string> CanonicalVersion(const std::string& text) {
  const auto parts = Parts(text);
  if (!parts) return std::nullopt;
  std::string canonical;
  for (const std::string& part : *parts) canonical += (canonical.empty() ? "" : ".") + part;
  return canonical;
}

bool IsNewerVersion(const std::string& offered, const std::string& local) {
  const auto newer = Parts(offered);
  if (!newer) return false;
  // No local version counts as older than any valid offer.
  if (local.empty()) return true;
  const auto older = Parts(local);
  if (!older) return false;
  for (size_t i = 0; i < std::max(newer->size(), older->size()); ++i) {
    // Missing parts read as "0". Example: "1.10" against "1.9" compares "10" with "9"; the longer
    // one wins, so "1.10" is newer.
    const int order = ComparePart(i < newer->size() ? (*newer)[i] : "0", i < older->size() ? (*older)[i] : "0");
    if (order != 0) return order > 0;
  }
  return false;
}
