// The fallback after a rule has found no manoeuvre: a placeholder that records on which side of
// the route the junction's other important roads lie, so that the screens can still draw them. A
// placeholder never counts toward the queue's limit.
#pragma once

#include "guidance/context/ManoeuvreRule.h"

class CreateLegs : public ManoeuvreRule {
 public:
  // Side code bits of a placeholder's arm mask.
  static constexpr int kRightBit = 1;
  static constexpr int kLeftBit = 2;

  explicit CreateLegs(int id) : ManoeuvreRule("CreateLegs", id) {}
  int Execute(GuidanceContext* context) override;
};
