#pragma once
// Choosing the next step at random and carrying a step out, on a device's
// sync folder, through the service's admin API or on the processes.
#include <deque>
#include <random>

#include "SimModel.h"
#include "SimStep.h"
#include "SimWorld.h"

namespace simtest {

// Chooses a run's random steps: mostly one at a time, against what its side
// sees then; now and then a folder's trip, planned at once and handed out
// step by step.
class Chooser {
 public:
  Chooser(World& world, std::mt19937_64& random);
  Step Next(std::uint64_t tag);
  // Steps of a trip are still to come.
  bool InTrip() const { return !m_planned.empty(); }

 private:
  void PlanTrips();

  World& m_world;
  std::mt19937_64& m_random;
  std::deque<Step> m_planned;
};

// Carries the step out and tells the model what a user wrote and knowingly
// replaced. A step whose path isn't (or is no longer) there does nothing.
void ApplyStep(World& world, Model& model, const Step& step, int index);

}  // namespace simtest
