/*
 * Copies a fix into the record under its lock, in one of two ways: a valid fix replaces the values
 * together with their flags, any other status clears all but the position and course. Status and
 * time are taken over in both cases.
 */
#include "devices/gpsscreens/GpsStatusRecord.h"

void GpsStatusRecord::Fill(const PositionRecord& fix) {
  std::lock_guard<std::mutex> hold(lock);
  fixStatus = fix.fixStatus;
  utc = fix.utc;
  // Set before the status is looked at, so that a fix of lower grade counts too; nothing here
  // clears it.
  if (fix.satellitesValid != 0) satellitesSeen = true;
  if (fix.fixStatus == PositionRecord::kValidFix) {
    course = fix.course;
    courseValid = fix.courseValid != 0;
    latitude = fix.latitude;
    latitudeValid = fix.latitudeValid != 0;
    longitude = fix.longitude;
    longitudeValid = fix.longitudeValid != 0;
    satellitesValid = fix.satellitesValid != 0;
    // A value without its flag is stored as 0, so no old count remains.
    satellites = satellitesValid ? fix.satellites : 0;
    signalQualityValid = fix.signalQualityValid != 0;
    signalQuality = signalQualityValid ? fix.signalQuality : 0;
    speedValid = fix.speedValid != 0;
    speed = speedValid ? fix.speed : 0.0;
    hdopValid = fix.hdopValid != 0;
    hdop = hdopValid ? fix.hdop : 0.0f;
    altitudeValid = fix.altitudeValid != 0;
    altitude = altitudeValid ? static_cast<std::int32_t>(fix.altitude) : 0;
    return;
  }
  // The last known position stays, flagged as it was.
  courseValid = latitudeValid = longitudeValid = true;
  satellites = 0;
  satellitesValid = false;
  signalQuality = 0;
  signalQualityValid = false;
  speed = 0.0;
  speedValid = false;
  altitude = 0;
  altitudeValid = false;
  hdop = 0.0f;
  hdopValid = false;
}
