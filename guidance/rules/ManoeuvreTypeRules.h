// The rules that decide whether and how a junction is worked on: its type, whether its road
// classes call for a manoeuvre at all, the arm shapes and the roundabout's extent.
#pragma once

#include "guidance/context/ManoeuvreRule.h"

// First rule of every junction: the route's end, and the junction type (a junction whose approach
// and next link are one road counts as type 2).
class CalculateManoeuvreType : public ManoeuvreRule {
 public:
  explicit CalculateManoeuvreType(int id) : ManoeuvreRule("CalculateManoeuvreType", id) {}
  int Execute(GuidanceContext* context) override;
};

// 0 (no manoeuvre) for a junction where the road simply goes on among roads of its own class.
class FilterDrawingCategoryStar : public ManoeuvreRule {
 public:
  explicit FilterDrawingCategoryStar(int id) : ManoeuvreRule("FilterDrawingCategoryStar", id) {}
  int Execute(GuidanceContext* context) override;
};

class CalculateStarBasics : public ManoeuvreRule {
 public:
  explicit CalculateStarBasics(int id) : ManoeuvreRule("CalculateStarBasics", id) {}
  int Execute(GuidanceContext* context) override;
};

// A route that enters a roundabout: the junction reaches to the last ring link before the exit.
class CalcRDBBasics : public ManoeuvreRule {
 public:
  explicit CalcRDBBasics(int id) : ManoeuvreRule("CalcRDBBasics", id) {}
  int Execute(GuidanceContext* context) override;
};

class IndicateError : public ManoeuvreRule {
 public:
  explicit IndicateError(int id) : ManoeuvreRule("IndicateError", id) {}
  int Execute(GuidanceContext* /*context*/) override { return kNotReady; }
};
