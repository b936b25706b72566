// The values the GPS status screen shows, filled from the latest fix under the record's own lock.
// The satellites flag is sticky: once a fix had valid satellites, the screen keeps the satellite
// line. After a fix loss the last position stays, flagged, so that it can still be shown.
#pragma once

#include <cstdint>
#include <mutex>

#include "app/PositionRecord.h"
#include "foundation/CalendarTime.h"

class GpsStatusRecord {
 public:
  // Fills the record from the fix (see the class comment).
  void Fill(const PositionRecord& fix);

  std::mutex lock;
  double course = 0.0;
  bool courseValid = false;
  double longitude = 0.0;
  bool longitudeValid = false;
  double latitude = 0.0;
  bool latitudeValid = false;
  bool satellitesSeen = false;  // sticky
  double speed = 0.0;
  bool speedValid = false;
  std::int32_t altitude = 0;  // whole metres
  bool altitudeValid = false;
  std::int32_t satellites = 0;
  bool satellitesValid = false;
  std::int32_t signalQuality = 0;
  bool signalQualityValid = false;
  float hdop = 0.0f;
  bool hdopValid = false;
  std::int32_t fixStatus = PositionRecord::kNoFix;
  CalendarTime utc;
};
