// Refines the arrow pictures: a straight-on junction whose other arms all lie on one side becomes a
// fork towards the other side (its lanes follow), and the side codes of the next and the following
// manoeuvre are derived from family and exit.
#pragma once

#include "guidance/notices/GuidanceRule.h"

class ArrowShapeRule : public GuidanceRule {
 public:
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  // Side code of a picture: 0 straight, 2 and 5 the two sides, 33 roundabout; -1 leaves it as it is.
  static int SideCode(int family, int exit);
};
