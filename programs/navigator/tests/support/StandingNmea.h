// NMEA logs that the script command "drive" plays into the simulated receiver.
#pragma once

#include <cstdio>
#include <string>

#include "devices/tests/support/NmeaText.h"

// Degrees as NMEA writes them: whole degrees in `width` digits, then minutes ("5333.6000").
inline std::string NmeaDegrees(double value, int width) {
  const int whole = static_cast<int>(value);
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f", width, whole, (value - whole) * 60);
  return std::string(text);
}

// One fix (north and east) `second` seconds after noon: its RMC and GGA sentences.
inline std::string NmeaFix(int second, double latitude, double longitude, double knots = 0, double course = 0) {
  const int t = 12 * 3600 + second;
  char time[24];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
  const std::string where = NmeaDegrees(latitude, 2) + ",N," + NmeaDegrees(longitude, 3) + ",E";
  char motion[48];
  std::snprintf(motion, sizeof motion, "%.2f,%.1f", knots, course);
  return Sentence("GPRMC," + std::string(time) + ",A," + where + "," + motion + ",010524,,,A") +
         Sentence("GPGGA," + std::string(time) + "," + where + ",1,08,0.9,40.0,M,39.0,M,,");
}

// A car standing at one point (north and east) with a fix every second from noon on.
inline std::string StandingNmea(double latitude, double longitude, int seconds) {
  std::string log;
  for (int i = 0; i < seconds; ++i) log += NmeaFix(i, latitude, longitude);
  return log;
}
