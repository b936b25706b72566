// The span of one day in which the sun stands above 6 degrees below the horizon (civil twilight
// included), from a position and the day of the year, in UTC hours. A simple solar model
// (declination and equation of time as sine terms); minutes matter at the window's ends, so the
// arithmetic is kept in double precision without fused multiply-add.
#pragma once

#include <iosfwd>

struct DaylightWindow {
  enum Kind {
    kWindow,       // day from start to end (UTC hours; start may be negative, end above 24)
    kAlwaysDay,    // the sun stays above -6 degrees all day
    kAlwaysNight,  // the sun never rises above -6 degrees
    kUnknown,      // the computation gave no number
  };

  // Latitudes north of this are computed at kCappedLatitude.
  static constexpr double kLatitudeCap = 65.0;
  static constexpr double kCappedLatitude = 64.9;

  // latitude and longitude in degrees (north and east positive), dayOfYear 1 for 1 January.
  static DaylightWindow Compute(double latitude, double longitude, int dayOfYear);

  // Whether the UTC time (hours) lies within the window, taken round the clock: a window that
  // starts before midnight UTC (far east) or ends after it (far west) still holds its day.
  // kUnknown answers false.
  bool IsDayAt(double hours) const;

  Kind kind = kUnknown;
  double start = 0.0;
  double end = 0.0;
  double halfDayHours = 0.0;       // half the window's length
  double equationOfTimeHours = 0.0;
};

std::ostream& operator<<(std::ostream& os, const DaylightWindow& window);
