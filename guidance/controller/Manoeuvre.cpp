/*
 * Writes a manoeuvre as text; int{} makes the uint8_t flags come out as digits, not raw
 * characters.
 */
#include "guidance/controller/Manoeuvre.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const Manoeuvre& m) {
  return os << "Manoeuvre{index " << m.routeIndex << ", forward " << int{m.forward} << ", counted "
            << int{m.counted} << ", first " << int{m.firstOfRoute} << ", " << m.junction
            << ", predicted " << m.predictedLink << "}";
}
