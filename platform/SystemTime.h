// The device's calendar clock: system time (UTC) and local time under the device's time zone,
// calendar records and file times (100-ns intervals since 1601-01-01 UTC).
//
// The clock is the host's real-time clock plus an offset that SetSystemTime and SetLocalTime
// move, so a program can set the device clock (for example from GPS time) without touching the
// host. The offset belongs to the device: every program of one device root reads the time that
// any of them set (it is kept in the file ".clock" of the root). While a TestClock is installed
// the calendar clock advances only with it, and the offset is the process's own.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace ce {

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1-12
  WORD wDayOfWeek;  // 0 Sunday ... 6 Saturday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// local time = UTC - (Bias + StandardBias or DaylightBias), in minutes. A transition date with
// wYear 0 is a rule: month, day of week, occurrence in wDay (1-4, 5 the last) and time of day.
// wMonth 0 in DaylightDate means the zone has no daylight time.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

void GetSystemTime(SYSTEMTIME* time);
// FALSE for an invalid time, or when the device root cannot keep the clock.
BOOL SetSystemTime(const SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
BOOL SetLocalTime(const SYSTEMTIME* time);

// FALSE for fields outside their ranges (month 1-12, day within the month, hour < 24, minute and
// second < 60, milliseconds < 1000, year 1601-30827). The day of week is ignored on input.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
// FALSE for counts at or beyond 2^63.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);

// The device's time zone (shared by every caller of this process). Initially UTC without
// daylight time.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);
BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone);

// Helpers of the platform and its tests: the 64-bit count of a FILETIME and back.
constexpr std::uint64_t FileTimeToCount(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
constexpr FILETIME CountToFileTime(std::uint64_t count) {
  return FILETIME{static_cast<DWORD>(count & 0xFFFFFFFFu), static_cast<DWORD>(count >> 32)};
}

}  // namespace ce
