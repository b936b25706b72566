/*
 * Compares two fixes member by member and prints one as a single line, where a question mark after
 * a number means its validity flag is 0.
 */
#include "engine/GpsFix.h"

#include <ostream>

bool GpsFix::Equals(const GpsFix& o) const {
  // Numbers count even when their validity flag is 0, and tick counts too, so the same position
  // read at another millisecond differs. A NaN in a floating-point member makes a fix unequal even
  // to itself.
  return latitude == o.latitude && latitudeValid == o.latitudeValid && longitude == o.longitude &&
         longitudeValid == o.longitudeValid && course == o.course && courseValid == o.courseValid &&
         speed == o.speed && speedValid == o.speedValid && fixKind == o.fixKind && tick == o.tick &&
         mercatorX == o.mercatorX && mercatorY == o.mercatorY && hdop == o.hdop && hdopValid == o.hdopValid &&
         satellites == o.satellites && satellitesValid == o.satellitesValid && utc.Equals(o.utc);
}

std::ostream& operator<<(std::ostream& os, const GpsFix& f) {
  os << "GpsFix(lat=" << f.latitude << (f.latitudeValid ? "" : "?") << " lon=" << f.longitude
     << (f.longitudeValid ? "" : "?") << " course=" << f.course << (f.courseValid ? "" : "?")
     << " speed=" << f.speed << (f.speedValid ? "" : "?") << " kind=" << f.fixKind << " tick=" << f.tick
     << " merc=(" << f.mercatorX << ", " << f.mercatorY << ") hdop=" << f.hdop << (f.hdopValid ? "" : "?")
     << " sats=" << f.satellites << (f.satellitesValid ? "" : "?") << " sim=" << int(f.simulated) << " " << f.utc
     << ")";
  return os;
}
