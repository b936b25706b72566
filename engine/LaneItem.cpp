/*
 * Prints a lane's codes as numbers; without the casts they would stream as characters.
 */
#include "engine/LaneItem.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const LaneItem& item) {
  return os << "LaneItem{" << static_cast<int>(item.codes[0]) << ", " << static_cast<int>(item.codes[1]) << ", "
            << static_cast<int>(item.codes[2]) << "}";
}
