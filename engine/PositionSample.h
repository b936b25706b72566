// One position update as the engine passes it on after the fix filters.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/DateTime.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"

class PositionSample {
 public:
  PositionSample() = default;
  PositionSample(const PositionSample&) = default;
  PositionSample& operator=(const PositionSample&) = default;

  std::int16_t heading = -1;       // whole degrees 0 to 359 (the course truncated); -1 when none
  std::uint8_t headingValid = 0;
  std::int16_t speed = 0;          // whole km/h; 0 without a valid speed
  std::uint8_t initFlag = 1;       // set by the constructor
  std::uint8_t fixValid = 0;       // 1 when the fix was a real fix; listeners run only then
  std::uint32_t tick = 0;          // the fix's millisecond tick count
  std::uint8_t simulated = 0;      // 1 when the fix came from a simulated source
  GeoCoord position;               // degrees
  MapPoint mapPosition;            // map units, with its cached cosine
  DateTime time;                   // the fix's date and time
  // Counts the fixes the dispatcher passed on (never 0 for one of them; 0 for a sample made
  // elsewhere): its listeners may run more than once for one fix, and ticks need not differ.
  std::uint32_t sequence = 0;
};

std::ostream& operator<<(std::ostream& os, const PositionSample& s);

// The receivers of position samples (route point resolver, routing manager, position handler,
// guidance updater).
class PositionSampleListener {
 public:
  virtual ~PositionSampleListener() = default;
  virtual void OnPositionSample(const PositionSample* sample) = 0;
};
