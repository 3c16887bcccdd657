#pragma once
// Relative paths below a sync root ("a/b.txt"), and the names the simulated
// users choose from.
#include <random>
#include <string>

#include "SimTree.h"

namespace simtest {

std::string ParentOf(const std::string& rel);
std::string NameOf(const std::string& rel);
std::string Join(const std::string& parent, const std::string& name);
int Depth(const std::string& rel);
// rel is folder or lies below it.
bool Within(const std::string& rel, const std::string& folder);
// The name with its first letter's case turned; "" when it has no letter.
std::string ToggleCase(const std::string& name);
// A path in parent that the tree doesn't hold, mostly of the usual names.
std::string FreeName(std::mt19937_64& random, const Tree& tree, const std::string& parent, bool folder);
// Temporary files (ours and the engine's, hidden): no user's to touch.
bool IsWorkingFile(const std::string& rel);

}  // namespace simtest
