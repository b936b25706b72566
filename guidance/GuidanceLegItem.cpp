/*
 * Prints a leg item as one line of text; the std::uint8_t flags are cast to int because a stream
 * would write them as raw characters.
 */
#include "guidance/GuidanceLegItem.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const GuidanceLegItem& item) {
  return os << "GuidanceLegItem{valid=" << static_cast<int>(item.valid) << " distance=" << item.distance
            << " time=" << item.time << " passed=" << static_cast<int>(item.passed)
            << " hasRoute=" << static_cast<int>(item.hasRoute) << " revision=" << item.revision
            << " changed=" << static_cast<int>(item.changed) << " target=" << item.target << "}";
}
