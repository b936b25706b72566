// A time-zone rule with the built-in presets that the time-zone settings offer. UTC = local time +
// bias; the two dates are transition rules: month, week of the month in the day field (1 to 5, 5
// the last), day of week (0 Sunday), hour, minute, second, year 0.
#pragma once

#include "foundation/CalendarTime.h"

class TimeZoneRule {
 public:
  // Preset 0.
  TimeZoneRule();
  virtual ~TimeZoneRule() = default;

  // Loads a preset (0 to 3, 10 to 17, 30 to 32); any other index leaves the rule as it is.
  void SetPreset(int index);

  int bias = 0;          // minutes
  int standardBias = 0;  // minutes
  int daylightBias = 0;  // minutes
  CalendarTime standardDate;
  CalendarTime daylightDate;
};
