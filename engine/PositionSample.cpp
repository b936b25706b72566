/*
 * Prints a sample as one line of text, with "?" after a heading that isn't valid and byte flags
 * cast to print as numbers.
 */
#include "engine/PositionSample.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const PositionSample& s) {
  return os << "PositionSample(heading=" << s.heading << (s.headingValid ? "" : "?") << " speed=" << s.speed
            << " init=" << int(s.initFlag) << " fix=" << int(s.fixValid) << " tick=" << s.tick
            << " sim=" << int(s.simulated) << " seq=" << s.sequence << " " << s.position << " " << s.mapPosition << " " << s.time << ")";
}
