/*
 * Gives the arms of a spread junction directions that agree with their order around the centre.
 * ResolveArmAngles sorts the arms, sets first directions, then repeatedly lets FindConflict name
 * three arms out of order and pulls the worst of them towards their centre angles. The round limit
 * bounds this, so a conflict can remain on return.
 */
#include "guidance/junction/ArmAngle.h"

#include <algorithm>
#include <ostream>

#include "guidance/junction/CircularDirections.h"

namespace {
constexpr int kConflictRounds = 30;

int Clockwise(int from, int to) { return ((to - from) % 360 + 360) % 360; }

// The first neighbours (i, i + 1) with a third arm j whose direction lies between theirs; false
// when the directions follow the order of the centre angles.
bool FindConflict(const std::vector<ArmAngle>& a, std::size_t* i, std::size_t* j) {
  for (std::size_t p = 0; p + 1 < a.size(); ++p) {
    const int span = Clockwise(a[p].direction, a[p + 1].direction);
    for (std::size_t q = 0; q < a.size(); ++q) {
      if (q == p || q == p + 1) continue;
      // Directions 10 and 100 span 90; a third arm at 50 lies 40 from the first, so it conflicts.
      // Because of >=, sharing either neighbour's direction conflicts too.
      if (span >= Clockwise(a[p].direction, a[q].direction)) {
        *i = p;
        *j = q;
        return true;
      }
    }
  }
  return false;
}
}  // namespace

void ResolveArmAngles(std::vector<ArmAngle>& angles, int threshold, const IntMap& shapeDirections) {
  std::stable_sort(angles.begin(), angles.end(),
                   [](const ArmAngle& x, const ArmAngle& y) { return x.centreAngle < y.centreAngle; });
  for (ArmAngle& angle : angles) {
    std::int32_t own = 0;
    if (!shapeDirections.Lookup(angle.link, own)) break;
    // With threshold 60, centre angle 100 and own direction 200 differ by 100, giving 150.
    const int direction = CircularDistance(angle.centreAngle, own) > threshold ? CircularMean(angle.centreAngle, own) : own;
    angle.direction = static_cast<std::uint16_t>(direction);
  }
  for (int round = 0; round < kConflictRounds; ++round) {
    std::size_t i = 0;
    std::size_t j = 0;
    if (!FindConflict(angles, &i, &j)) break;
    ArmAngle* three[] = {&angles[i], &angles[i + 1], &angles[j]};
    int largest = 0;
    for (const ArmAngle* a : three) largest = std::max(largest, CircularDistance(a->centreAngle, a->direction));
    for (ArmAngle* a : three) {
      // Only the arms furthest from their centre angles move, and ties move together; the others
      // keep their directions.
      if (CircularDistance(a->centreAngle, a->direction) == largest) {
        a->direction = static_cast<std::uint16_t>(CircularMean(a->centreAngle, a->direction));
      }
    }
  }
}

bool HasEqualCentreAngles(const std::vector<ArmAngle>& angles) {
  for (std::size_t p = 0; p < angles.size(); ++p) {
    // Compares each pair, so the angles need not be sorted yet.
    for (std::size_t q = p + 1; q < angles.size(); ++q) {
      if (angles[p].centreAngle == angles[q].centreAngle) return true;
    }
  }
  return false;
}

std::ostream& operator<<(std::ostream& os, const ArmAngle& a) {
  return os << "{link " << a.link << ", centre " << a.centreAngle << ", dir " << a.direction << "}";
}
