// One fix as the position devices report it, and the interface of its receivers.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/CalendarTime.h"

class PositionRecord {
 public:
  // Fix status codes.
  static constexpr std::int32_t kNoFix = 0;
  static constexpr std::int32_t kLowerGradeFix = 1;
  static constexpr std::int32_t kValidFix = 2;
  static constexpr std::int32_t kNoData = 3;
  static constexpr std::int32_t kPortError = 4;
  static constexpr std::int32_t kConfigurationError = 6;

  // A speed of at least this is moving.
  static constexpr double kMovingKmh = 6.0;

  PositionRecord() = default;
  virtual ~PositionRecord() = default;
  PositionRecord(const PositionRecord&) = default;
  PositionRecord& operator=(const PositionRecord&) = default;

  // Sets the speed (valid) and the moving state that follows from it.
  void SetSpeed(double kmh) {
    speed = kmh;
    speedValid = 1;
    movingState = kmh >= kMovingKmh ? 1 : 2;
  }
  // No speed: moving state unknown.
  void ClearSpeed() {
    speed = 0.0;
    speedValid = 0;
    movingState = 0;
  }

  double latitude = 0.0;  // degrees, north positive
  std::uint8_t latitudeValid = 0;
  double longitude = 0.0;  // degrees, east positive
  std::uint8_t longitudeValid = 0;
  double course = 0.0;  // degrees clockwise from north
  std::uint8_t courseValid = 0;
  double speed = 0.0;  // km/h
  std::uint8_t speedValid = 0;
  std::int32_t fixStatus = kNoFix;
  std::uint32_t tick = 0;          // millisecond tick count when the record was made
  std::int32_t movingState = 0;    // 0 unknown, 1 moving, 2 standing
  std::int32_t satellites = 0;
  std::uint8_t satellitesValid = 0;
  double altitude = 0.0;  // metres
  std::uint8_t altitudeValid = 0;
  std::int32_t signalQuality = 0;  // percent
  std::uint8_t signalQualityValid = 0;
  float hdop = 0.0f;
  std::uint8_t hdopValid = 0;
  std::uint8_t simulated = 0;  // set by the route simulation only
  std::uint8_t dateValid = 0;
  CalendarTime utc;  // unset fields stay -1
};

std::ostream& operator<<(std::ostream& os, const PositionRecord& r);

class PositionListener {
 public:
  virtual ~PositionListener() = default;
  // Called on the device's thread for every record; the record is valid during the call only.
  virtual void OnPosition(const PositionRecord& record) = 0;
};
