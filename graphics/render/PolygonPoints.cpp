/*
 * Prints polygon points as (x, y), leaving the number format to each coordinate's own type.
 */
#include "graphics/render/PolygonPoints.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const FloatPoint& p) { return out << "(" << p.x << ", " << p.y << ")"; }

std::ostream& operator<<(std::ostream& out, const Fixed8Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }
