// One arm of the junction star as the arm direction layer sees it: the angle at which the arm lies
// seen from the junction centre, and the direction it is given. Spread junctions (arms that start
// at different nodes) get directions that keep the arms in the order in which they lie around the
// centre.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "foundation/HashMap.h"

class ArmAngle {
 public:
  ArmAngle() = default;
  ArmAngle(int armLink, int angle) : link(armLink), centreAngle(static_cast<std::uint16_t>(angle)) {}
  virtual ~ArmAngle() = default;

  int link = -1;
  std::uint16_t centreAngle = 0;  // direction from the junction centre to the arm
  std::uint16_t direction = 0;    // the arm's adjusted direction
};

// Sorts the angles by centre angle (equal angles keep their order) and gives each arm a direction:
// its own direction (from shapeDirections, by link), pulled half-way towards its centre angle when
// the two differ by more than threshold degrees; then, in at most 30 rounds, arms whose
// directions disagree with the order of their centre angles are pulled further towards them. An
// arm without a direction of its own ends the adjustment; it and the arms after it keep 0.
void ResolveArmAngles(std::vector<ArmAngle>& angles, int threshold, const IntMap& shapeDirections);

// True when two of the angles have the same centre angle.
bool HasEqualCentreAngles(const std::vector<ArmAngle>& angles);

std::ostream& operator<<(std::ostream& os, const ArmAngle& a);
