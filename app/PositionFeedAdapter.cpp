/*
 * Converts position records into engine fixes and passes them on in the calling device thread.
 * OnPosition counts itself in flight around the read of the target and the engine call, and
 * ClearTargetAndWait relies on that count to know when the old target is no longer in use.
 */
#include "app/PositionFeedAdapter.h"

#include <cmath>
#include <thread>

#include "engine/GeoMath.h"
#include "engine/GpsFix.h"
#include "engine/GpsFixHandler.h"

namespace {
// Without the test, -1 would be narrowed to 255.
std::uint8_t FieldOrZero(int value) { return value < 0 ? 0 : static_cast<std::uint8_t>(value); }
}  // namespace

void PositionFeedAdapter::BuildFix(const PositionRecord& r, GpsFix& fix) {
  fix.latitude = r.latitude;
  fix.latitudeValid = r.latitudeValid;
  fix.longitude = r.longitude;
  fix.longitudeValid = r.longitudeValid;
  fix.course = r.course;
  fix.courseValid = r.courseValid;
  fix.speed = static_cast<float>(r.speed);
  fix.speedValid = r.speedValid;
  fix.fixKind = (r.fixStatus == 1 || r.fixStatus == 2) ? r.fixStatus : 0;
  fix.tick = r.tick;
  // The Mercator position taken to the nearest metre (halves away from zero).
  fix.mercatorX = RoundDoubleToInt(r.longitude * geo::kDegToRad * geo::kEarthRadius);
  // At latitude 0 the tangent of a quarter pi is 1 and its logarithm 0, so the equator gives y =
  // 0.
  fix.mercatorY =
      RoundDoubleToInt(std::log(std::tan(r.latitude * geo::kHalfDegToRad + geo::kQuarterPi)) * geo::kEarthRadius);
  fix.hdop = r.hdop;
  fix.hdopValid = r.hdopValid;
  fix.satellites = r.satellites;
  fix.satellitesValid = r.satellitesValid;
  fix.simulated = r.simulated;
  // Unset fields (-1) become 0, which leaves the date invalid rather than out of range.
  fix.utc.year = static_cast<std::uint16_t>(r.utc.year < 0 ? 0 : r.utc.year);
  fix.utc.month = FieldOrZero(r.utc.month);
  fix.utc.day = FieldOrZero(r.utc.day);
  fix.utc.hour = FieldOrZero(r.utc.hour);
  fix.utc.minute = FieldOrZero(r.utc.minute);
  fix.utc.second = FieldOrZero(r.utc.second);
  fix.utc.cacheValid = 0;
}

void PositionFeedAdapter::OnPosition(const PositionRecord& record) {
  if (record.fixStatus != 1 && record.fixStatus != 2) return;
  // Must come before the target is read; otherwise the waiting side could see a count of 0 while
  // this thread still holds the old pointer.
  ++inFlight_;
  if (GpsFixHandler* target = GetTarget()) {
    GpsFix fix;
    BuildFix(record, fix);
    target->HandleFix(&fix);
  }
  --inFlight_;
}

void PositionFeedAdapter::ClearTargetAndWait() {
  // Clearing first lets the count run out, since later fixes find no target. Calling this from
  // inside HandleFix would wait for ever on the caller's own count.
  SetTarget(nullptr);
  while (inFlight_.load() != 0) std::this_thread::yield();
}
