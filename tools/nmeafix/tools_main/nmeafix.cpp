// nmeafix LOG: plays an NMEA log through a pseudo-terminal into the NMEA device, as a receiver on
// a serial port would send it, and prints every position record the device reports, one a line:
//   date time latitude longitude speed(km/h) course altitude(m) satellites status
// Fields the record does not hold valid print as "-".
#include <cstdio>
#include <string>
#include <vector>

#include "support/NmeaFeeder.h"

namespace {

std::string Valid(bool valid, const char* format, double value) {
  if (!valid) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Print(const PositionRecord& r) {
  char date[32] = "-";
  char time[32] = "-";
  if (r.utc.year >= 0 && r.utc.month >= 0 && r.utc.day >= 0) {
    std::snprintf(date, sizeof date, "%04d-%02d-%02d%s", r.utc.year, r.utc.month, r.utc.day, r.dateValid ? "" : "?");
  }
  if (r.utc.hour >= 0 && r.utc.minute >= 0 && r.utc.second >= 0) {
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", r.utc.hour, r.utc.minute, r.utc.second);
  }
  std::printf("%s %s %s %s %s %s %s %s %d\n", date, time, Valid(r.latitudeValid, "%.7f", r.latitude).c_str(),
              Valid(r.longitudeValid, "%.7f", r.longitude).c_str(), Valid(r.speedValid, "%.2f", r.speed).c_str(),
              Valid(r.courseValid, "%.2f", r.course).c_str(), Valid(r.altitudeValid, "%.0f", r.altitude).c_str(),
              Valid(r.satellitesValid, "%.0f", r.satellites).c_str(), r.fixStatus);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nmeafix LOG\n");
    return 2;
  }
  const std::vector<std::string> lines = NmeaFeeder::ReadLog(argv[1]);
  if (lines.empty()) {
    std::fprintf(stderr, "nmeafix: no sentences in %s\n", argv[1]);
    return 1;
  }
  const std::vector<PositionRecord> records = PlayThroughNmeaDevice(lines);
  if (records.empty()) {
    std::fprintf(stderr, "nmeafix: no record (or no pseudo-terminal)\n");
    return 1;
  }
  for (const PositionRecord& r : records) Print(r);
  return 0;
}
