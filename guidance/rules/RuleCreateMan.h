// Creates the manoeuvre of a junction from its placed arms: the pictogram (arm mask and exit
// code), the lanes, the first-of-route data and, at a roundabout entry, the exit manoeuvre that
// follows it.
#pragma once

#include "guidance/context/ManoeuvreRule.h"

class RuleCreateMan : public ManoeuvreRule {
 public:
  explicit RuleCreateMan(int id) : ManoeuvreRule("RuleCreateMan", id) {}
  int Execute(GuidanceContext* context) override;
};
