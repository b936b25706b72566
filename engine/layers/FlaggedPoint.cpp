/*
 * Prints a point as its flag-free coordinates, followed by the flags set.
 */
#include "engine/layers/FlaggedPoint.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const FlaggedPoint& p) {
  os << "(" << p.X() << "," << p.Y();
  if (p.XFlag()) os << " x-flag";
  if (p.EndOfRing()) os << " end";
  return os << ")";
}
