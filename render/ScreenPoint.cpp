/*
 * Prints a point's two raw integers, unscaled, such as (3,-7).
 */
#include "render/ScreenPoint.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const ScreenPoint& p) { return os << "(" << p.x << "," << p.y << ")"; }
