// Told once that the device clock agrees with GPS time (the start-up sequence's update reminder
// waits for it).
#pragma once

#include "foundation/CalendarTime.h"

class ClockListener {
 public:
  virtual ~ClockListener() = default;
  // Called on the position device's thread: the local time now and the GPS UTC time of the fix
  // that confirmed the clock.
  virtual void OnClockConfirmed(const CalendarTime& localNow, const CalendarTime& gpsUtc) = 0;
};
