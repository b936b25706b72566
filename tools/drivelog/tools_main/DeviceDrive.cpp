/*
 * Turns a recorded NMEA log into a drive by playing its lines through the device and filtering the
 * records that come back. A record without a valid fix, position, date or time of day is dropped,
 * while a missing speed, course or satellite count just becomes 0.
 */
#include "DeviceDrive.h"

#include <vector>

#include "support/NmeaFeeder.h"
#include "tools/drivelog/DriveTrack.h"

bool ReadDriveThroughDevice(const std::string& path, DriveTrack& track, std::string& error,
                            std::map<std::int64_t, PositionRecord>* kept) {
  track.Clear();
  if (kept != nullptr) kept->clear();
  const std::vector<std::string> lines = NmeaFeeder::ReadLog(path);
  if (lines.empty()) {
    error = "cannot read " + path;
    return false;
  }
  const std::vector<PositionRecord> records = PlayThroughNmeaDevice(lines);
  for (const PositionRecord& r : records) {
    // Second 60 passes, so a leap second 23:59:60 becomes 86,400,000 ms.
    if (r.fixStatus != PositionRecord::kValidFix || !r.latitudeValid || !r.longitudeValid || !r.dateValid ||
        r.utc.hour < 0 || r.utc.hour > 23 || r.utc.minute < 0 || r.utc.minute > 59 || r.utc.second < 0 ||
        r.utc.second > 60) {
      continue;
    }
    DriveFix fix;
    fix.timeMs = (r.utc.hour * 3600LL + r.utc.minute * 60LL + r.utc.second) * 1000LL;
    fix.position = GeoCoord(r.latitude, r.longitude);
    fix.speedKmh = r.speedValid ? r.speed : 0.0;
    fix.course = r.courseValid && r.course >= 0.0 && r.course < 360.0 ? r.course : 0.0;
    fix.satellites = r.satellitesValid ? r.satellites : 0;
    fix.year = r.utc.year;
    fix.month = r.utc.month;
    fix.day = r.utc.day;
    // Keyed by the stored fix's time, which VoiceDrive::Deliver later looks up.
    if (track.Append(fix) && kept != nullptr) (*kept)[track.fixes.back().timeMs] = r;
  }
  if (track.fixes.empty()) {
    error = "no valid fix in the log";
    return false;
  }
  return true;
}
