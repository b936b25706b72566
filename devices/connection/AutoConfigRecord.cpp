/*
 * Prints a record on one line; the flags are cast to int because a std::uint8_t would print as a
 * character.
 */
#include "devices/connection/AutoConfigRecord.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const AutoConfigRecord& record) {
  return out << "{\"" << record.address << "\", \"" << record.userName << "\", \"" << record.password
             << "\", flags " << static_cast<int>(record.flags) << ", A " << record.valueA << ", B " << record.valueB
             << ", C " << record.valueC << "}";
}
