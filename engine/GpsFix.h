// The engine's fix record, built by the host from each receiver fix and fed into the position
// dispatcher.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/DateTime.h"

class GpsFix {
 public:
  GpsFix() = default;
  virtual ~GpsFix() = default;
  GpsFix(const GpsFix&) = default;
  GpsFix& operator=(const GpsFix&) = default;

  // Every member equal (numbers compared exactly), except simulated.
  bool Equals(const GpsFix& other) const;
  bool Differs(const GpsFix& other) const { return !Equals(other); }

  double latitude = 0.0;  // degrees
  std::uint8_t latitudeValid = 0;
  double longitude = 0.0;  // degrees
  std::uint8_t longitudeValid = 0;
  double course = 0.0;  // degrees clockwise from north
  std::uint8_t courseValid = 0;
  float speed = 0.0f;  // km/h
  std::uint8_t speedValid = 0;
  int fixKind = 0;          // 1 or 2 as the receiver reports them, 0 no fix
  std::uint32_t tick = 0;   // millisecond tick count when the fix was read
  int mercatorX = 0;        // the position in map units
  int mercatorY = 0;
  float hdop = 0.0f;
  std::uint8_t hdopValid = 0;
  int satellites = 0;
  std::uint8_t satellitesValid = 0;
  std::uint8_t simulated = 0;  // 1 when the fix comes from the route simulation
  DateTime utc;
};

std::ostream& operator<<(std::ostream& os, const GpsFix& f);
