// Whether following a link through the junction needs a manoeuvre: 0 when the link is a plain
// straight-on that no other arm competes with, 1 when another arm could be mistaken for it.
// Trajectory prediction uses the same test to find the arm a driver would take without guidance.
#pragma once

#include <cstdint>

#include "guidance/context/ManoeuvreRule.h"

class FilterStraightOn : public ManoeuvreRule {
 public:
  explicit FilterStraightOn(int id) : ManoeuvreRule("FilterStraightOn", id) {}
  int Execute(GuidanceContext* context) override;
  // The evaluation for a link L: 0 plain straight on, 1 competed, 4 a layer is not ready.
  int Evaluate(GuidanceContext* context, std::int32_t link);

 private:
  int StraightOnTest(GuidanceContext* context, std::int32_t link);
};

// On the first junction after a new route: the arm (other than the route's) that a driver going
// straight on would take, handed to the manoeuvre as its predicted link.
class RuleTrajectoryPrediction : public ManoeuvreRule {
 public:
  // straightOn: the table's straight-on rule (null: no prediction is made).
  RuleTrajectoryPrediction(int id, FilterStraightOn* straightOn)
      : ManoeuvreRule("RuleTrajectoryPrediction", id), straightOn_(straightOn) {}
  int Execute(GuidanceContext* context) override;

 private:
  FilterStraightOn* straightOn_;
};
