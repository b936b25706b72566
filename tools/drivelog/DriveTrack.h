// A recorded drive as a list of timed fixes: the RMC sentences of an NMEA 0183 log that carry a
// valid fix, with the satellite count of the GGA sentence of the same second. The fixes' UTC times
// set the pace of a replay.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"

struct DriveFix {
  std::int64_t timeMs = 0;  // UTC milliseconds since the first fix's midnight (grows past a day)
  GeoCoord position;
  double speedKmh = 0.0;
  double course = 0.0;  // degrees clockwise from north
  int satellites = 0;   // 0 when no GGA sentence gave a count
  int year = 0, month = 0, day = 0;  // UTC date of the fix
};

std::ostream& operator<<(std::ostream& os, const DriveFix& f);

class DriveTrack {
 public:
  // Longest line taken from the log; longer lines are skipped as garbage.
  static constexpr std::size_t kMaxLineLength = 200;

  // Reads the log; false (with Error()) when it cannot be opened or holds no usable fix. Lines
  // with a bad checksum, missing fields or values out of range are skipped.
  bool Read(const std::string& path);
  bool ReadText(std::istream& in);
  // Starts an empty track.
  void Clear();
  // Appends a fix whose time is the time of day: a time far below the last one passes midnight,
  // and a fix that is not later than the last one is dropped (false).
  bool Append(DriveFix fix);

  // The same roads driven at one steady speed: a fix every second along the track's line from its
  // first fix to its last (stops and detours of the recording vanish), each with the course of
  // the piece it lies on and the date and satellites of the recorded fix before it.
  DriveTrack SteadyCopy(double kmh) const;
  // The track as a receiver would send it: an RMC and a GGA sentence per fix, with checksums.
  void WriteNmea(std::ostream& out) const;

  std::vector<DriveFix> fixes;
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
  std::int64_t dayOffset_ = 0;
};

// The ground distance of two coordinates in metres and the compass course from a to b.
double GroundMetres(const GeoCoord& a, const GeoCoord& b);
double CourseDegrees(const GeoCoord& a, const GeoCoord& b);
