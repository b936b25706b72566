/*
 * Prints the raw count of 1/256 units: 1.5 appears as 384/256.
 */
#include "graphics/raster/Fixed8.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, Fixed8 value) {
  return out << value.Raw() << "/256";
}
