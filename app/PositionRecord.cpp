/*
 * Writes a record as a single line of text, with a question mark after a latitude, longitude,
 * course or speed whose valid flag is 0, as in lat=0?.
 */
#include "app/PositionRecord.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const PositionRecord& r) {
  return os << "PositionRecord(status=" << r.fixStatus << " lat=" << r.latitude << (r.latitudeValid ? "" : "?")
            << " lon=" << r.longitude << (r.longitudeValid ? "" : "?") << " course=" << r.course
            << (r.courseValid ? "" : "?") << " speed=" << r.speed << (r.speedValid ? "" : "?") << " tick=" << r.tick
            << " sats=" << r.satellites << " hdop=" << r.hdop << " sim=" << int(r.simulated) << " " << r.utc << ")";
}
