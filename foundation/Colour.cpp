/*
 * Prints a colour as text, widening each byte to int, since streams write std::uint8_t as a
 * character.
 */
#include "foundation/Colour.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
  return out << "rgba(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ", "
             << int{colour.alpha} << (colour.set != 0 ? ") set" : ") not set");
}
