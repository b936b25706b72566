#include "engine/PositionFilter.h"

#include <cmath>

#include "engine/GpsFix.h"
#include "engine/PositionSample.h"

namespace {

// The receiver's metres per degree of latitude as each filter has always measured it; the jump
// filter's slightly larger figure keeps its 500 m hold radius where it was tuned.
constexpr double kQualityKmPerDegree = 111.11111111111111;
constexpr double kJumpKmPerDegree = 111.1361111111111;
constexpr double kQualityDegToRad = 0.01745329251994;
constexpr double kJumpDegToRad = 0.01745329252;
constexpr double kRadToDeg = 57.29577951308;

// A current position exists once a fix was stored: before that its coordinates are both zero (the
// zero filter keeps real fixes away from the null island).
bool HasCurrentPosition(const PositionSample* current) {
  return current != nullptr && current->position.latitude != 0.0 && current->position.longitude != 0.0;
}

}  // namespace

int ZeroPositionFilter::Filter(GpsFix* fix, const PositionSample* /*current*/) {
  if (fix->fixKind == 0) return kDrop;
  if (fix->satellitesValid != 0 && fix->satellites < 3) return kDrop;
  if (std::fabs(fix->latitude) < 0.1 && std::fabs(fix->longitude) < 0.1) return kDrop;
  return kPass;
}

int FixQualityFilter::Filter(GpsFix* fix, const PositionSample* current) {
  if (fix->speedValid == 0) return kPass;
  if (fix->satellitesValid != 0) {
    // The fewer satellites, the larger the wander of a standing receiver.
    if (fix->satellites == 3) {
      distanceLimit_ = 35;
      speedLimit_ = 15;
    } else if (fix->satellites == 4) {
      distanceLimit_ = 25;
      speedLimit_ = 12;
    } else if (fix->satellites == 5) {
      distanceLimit_ = 20;
      speedLimit_ = 10;
    } else if (fix->satellites > 5) {
      distanceLimit_ = 16;
      speedLimit_ = 8;
    } else {
      distanceLimit_ = 100;
      speedLimit_ = 30;
    }
    if (fix->speed < 1.0f) distanceLimit_ = 100;
  }
  if (fix->speed > static_cast<float>(speedLimit_)) return kPass;
  // Without a current position there is nothing to measure from (the origin would give a
  // displacement of thousands of kilometres and a made-up course): the fix goes on as it is.
  if (!HasCurrentPosition(current)) return kPass;

  const double dy = (fix->latitude - current->position.latitude) * kQualityKmPerDegree;
  const double dx = (fix->longitude - current->position.longitude) * std::cos(fix->latitude * kQualityDegToRad) *
                    kQualityKmPerDegree;
  const double distance = std::sqrt(dx * dx + dy * dy) * 1000.0;
  if (distance > static_cast<double>(distanceLimit_)) {
    // Slow but really moving: the displacement gives a steadier course than the receiver's.
    double course = std::atan2(dx, dy) * kRadToDeg;
    if (course < 0.0) course += 360.0;
    fix->course = course;
    fix->courseValid = 1;
    fix->speed = 9.0f;
    return kPass;
  }
  // Receiver noise around a standing vehicle: stay where we are.
  fix->latitude = current->position.latitude;
  fix->latitudeValid = 1;
  fix->longitude = current->position.longitude;
  fix->longitudeValid = 1;
  fix->mercatorX = current->mapPosition.x;
  fix->mercatorY = current->mapPosition.y;
  fix->fixKind = current->fixValid != 0 ? 2 : 0;
  fix->course = current->heading;
  fix->courseValid = current->headingValid;
  fix->speed = 0.0f;
  return kPass;
}

int StandstillFilter::Filter(GpsFix* fix, const PositionSample* /*current*/) {
  if (fix->speed > 8.0f) {
    moving_ = 1;
  } else {
    const auto elapsed = static_cast<std::int32_t>(fix->tick - lastFixTick_);
    if (elapsed / 1000 > limit_) moving_ = 0;
  }
  if (moving_ == 0) fix->courseValid = 0;
  if (fix->fixKind != 0) lastFixTick_ = fix->tick;
  return kPass;
}

int PositionJumpFilter::Filter(GpsFix* fix, const PositionSample* current) {
  if (fix->fixKind == 0) return kPass;
  const bool known = HasCurrentPosition(current);
  double distance = 0.0;
  if (known) {
    const double dy = (fix->latitude - current->position.latitude) * kJumpKmPerDegree;
    const double dx =
        (fix->longitude - current->position.longitude) * std::cos(fix->latitude * kJumpDegToRad) * kJumpKmPerDegree;
    distance = std::sqrt(dx * dx + dy * dy) * 1000.0;
  }
  const std::uint32_t elapsed = fix->tick - lastTick_;

  // Speed of the jump: a jump can only be measured from a position we have.
  if (known && fix->speedValid != 0 && fix->speed > 5.0f && fix->course > 0.5 && elapsed < window_) {
    if (distance * 1000.0 > static_cast<double>(elapsed) * static_cast<double>(factor_)) return kDrop;
  }
  if (known && distance > 500.0) {
    if (holdStart_ == 0) {
      holdStart_ = fix->tick;
      return kDrop;
    }
    if (fix->tick >= holdStart_ && fix->tick - holdStart_ < 3000) return kDrop;
    // The far position held for 3 seconds: accept it (the hold start stays until a near fix).
  } else {
    holdStart_ = 0;
  }
  lastTick_ = fix->tick;
  return kPass;
}
