// The toolkit's date and time value: calendar fields as the device clock reports them, seconds
// since 1970, the device's local clock, day of year and of week, and UTC-to-local conversion
// under a time-zone record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace ce {
struct SYSTEMTIME;
}

struct TimeZoneRecord;

class CalendarTime {
 public:
  // Seconds value answered for fields that the calendar rejects.
  static constexpr std::uint32_t kRejectedSeconds = 0xFFFFFFFFu;

  CalendarTime();
  virtual ~CalendarTime();
  CalendarTime(const CalendarTime&) = default;
  CalendarTime& operator=(const CalendarTime&) = default;

  static CalendarTime FromSecondsConstruct(std::uint32_t seconds);

  // 0 when unset; the seconds of the fields as they are (no zone applied); kRejectedSeconds (-1)
  // when the fields are no valid date.
  std::uint32_t ToSecondsSince1970() const;
  // 0 makes every field -1 (day of week included) and answers false. Otherwise the fields of that
  // instant, true.
  bool SetFromSecondsSince1970(std::uint32_t seconds);

  void SetToLocalNow();
  bool SetLocalClock() const;

  // Day of month plus the days of the months before (February 29 in leap years); 0 for a month
  // outside 1-12.
  int DayOfYear() const;
  static bool IsLeapYear(int year);
  static int DayOfWeek(const ce::SYSTEMTIME& time);

  // Converts the fields from UTC into local time: mode 0 decides daylight time from the zone's
  // rules, mode 1 always daylight, any other mode standard time. Day and day of week follow.
  void ApplyTimeZone(const TimeZoneRecord& zone, int mode);

  bool IsSet() const { return year != -1; }

  // Calendar record of the fields (0 milliseconds); false when a field does not fit one.
  bool ToSystemTime(ce::SYSTEMTIME& out) const;
  void FromSystemTime(const ce::SYSTEMTIME& in);

  bool operator==(const CalendarTime& o) const;

  std::int16_t second = -1;
  std::int16_t minute = -1;
  std::int16_t hour = -1;
  std::int16_t day = -1;    // day of month; occurrence (1-5) in a time-zone rule
  std::int16_t month = -1;  // 1-12
  std::int32_t year = -1;
  std::int16_t dayOfWeek = 0;  // 0 Sunday ... 6 Saturday
};

std::ostream& operator<<(std::ostream& os, const CalendarTime& t);

// Day-of-week offset of a month: (DayOfWeekIndex + day) mod 7 is the weekday. Julian calendar up
// to September 1752, Gregorian afterwards.
int DayOfWeekIndex(int year, int month);

// Writes the current local time as YYYYMMDD_hhmmss (needs 16 bytes); does nothing when the buffer
// is smaller.
void FormatLocalTimestamp(char* buffer, std::size_t size);

// Local clock hour minus UTC clock hour, as they read now (-23 to 23).
int GetLocalHourOffset();
