/*
 * Prints both item types on one line; the flag is cast to int because a std::uint8_t would print
 * as a character.
 */
#include "routing/GuidanceTextItem.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const GuidanceTextItem& item) {
  return os << "GuidanceTextItem(\"" << item.text << "\", " << item.value << ")";
}

std::ostream& operator<<(std::ostream& os, const GuidanceNameItem& item) {
  return os << "GuidanceNameItem(\"" << item.text << "\", " << item.value << ", \"" << item.secondText << "\", "
            << int(item.flag) << ")";
}
