// Time-zone record with its daylight-saving rules, as the settings' time-zone table builds it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/CalendarTime.h"

// local time = UTC - bias, in minutes. A transition whose year is 0 is a rule: month, day of week,
// occurrence in the day field (1 first ... 4 fourth, 5 last) and the time of day; with a year it
// is an absolute date. The daylight transition is given in local standard time, the return to
// standard time in local daylight time.
struct TimeZoneRecord {
  std::int32_t baseBias = 0;
  std::int32_t standardBias = 0;
  std::int32_t daylightBias = 0;
  CalendarTime standardTransition;
  CalendarTime daylightTransition;

  // Both transitions name a month; otherwise the zone keeps standard time all year.
  bool HasDaylightRules() const;
};

// Turns a rule into the first date at or after the reference; an absolute date is returned as it
// is. The occurrence picks the n-th weekday of the month (5 the last).
CalendarTime ResolveTimeZoneTransition(const CalendarTime& transition, const CalendarTime& reference);

std::ostream& operator<<(std::ostream& os, const TimeZoneRecord& zone);
