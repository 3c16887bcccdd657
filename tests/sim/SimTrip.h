#pragma once
// A trip: one side renames and moves one folder a few times in a row (into
// a sibling, up to its grandparent, back where it was; its parents renamed,
// its name's case turned), with changes to the files inside in between, all
// at once, so that the watcher reads them together.
#include <random>
#include <string>
#include <vector>

#include "SimStep.h"
#include "SimTree.h"

namespace simtest {

// The steps of a trip by side on its tree: on the folder at focus when the
// tree holds it, else on one at random; empty when the tree holds no folder.
// origin gets the folder's path before the trip. The steps carry no pause
// and no tag yet.
std::vector<Step> PlanTrip(const Tree& tree, int side, const std::string& focus, std::mt19937_64& random,
                            std::string& origin);

}  // namespace simtest
