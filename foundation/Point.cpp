/*
 * Prints a point as "(x, y)", for example "(3, -4)".
 */
#include "foundation/Point.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const Point& point) {
  return out << '(' << point.x << ", " << point.y << ')';
}
