/*
 * Prints a colour as rgba text, with its bytes widened to print as numbers.
 */
#include "graphics/render/Color4.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const Color4& colour) {
  return out << "rgba(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ", "
             << int{colour.alpha} << ")";
}
