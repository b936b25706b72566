/*
 * Converts calendar fields to and from the 100-nanosecond FILETIME count and shifts time there, so
 * that the system conversions carry days, months and weekdays. The fields pass through SYSTEMTIME
 * on the way, and ToSystemTime is the gate that refuses unset ones. ApplyTimeZone reads its fields
 * as UTC and overwrites them with local time, so a second call shifts them again. Day of year and
 * day of week come from a table of days before each month instead.
 */
#include "foundation/CalendarTime.h"

#include <cstdio>
#include <ostream>

#include "foundation/TimeZone.h"
#include "platform/SystemTime.h"

namespace {

constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;
constexpr std::int64_t kTicksPerMinute = 600000000LL;

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

CalendarTime::CalendarTime() = default;
CalendarTime::~CalendarTime() = default;

CalendarTime CalendarTime::FromSecondsConstruct(std::uint32_t seconds) {
  CalendarTime t;
  t.SetFromSecondsSince1970(seconds);
  return t;
}

// Unset fields of -1 fail the range test and leave out untouched. The day of week is not tested,
// because SystemTimeToFileTime ignores it.
bool CalendarTime::ToSystemTime(ce::SYSTEMTIME& out) const {
  auto fits = [](int v) { return v >= 0 && v <= 0xFFFF; };
  if (!fits(second) || !fits(minute) || !fits(hour) || !fits(day) || !fits(month) || !fits(year)) return false;
  out.wYear = static_cast<ce::WORD>(year);
  out.wMonth = static_cast<ce::WORD>(month);
  out.wDay = static_cast<ce::WORD>(day);
  out.wDayOfWeek = static_cast<ce::WORD>(dayOfWeek);
  out.wHour = static_cast<ce::WORD>(hour);
  out.wMinute = static_cast<ce::WORD>(minute);
  out.wSecond = static_cast<ce::WORD>(second);
  out.wMilliseconds = 0;
  return true;
}

void CalendarTime::FromSystemTime(const ce::SYSTEMTIME& in) {
  second = static_cast<std::int16_t>(in.wSecond);
  minute = static_cast<std::int16_t>(in.wMinute);
  hour = static_cast<std::int16_t>(in.wHour);
  day = static_cast<std::int16_t>(in.wDay);
  month = static_cast<std::int16_t>(in.wMonth);
  year = in.wYear;
  dayOfWeek = static_cast<std::int16_t>(in.wDayOfWeek);
}

std::uint32_t CalendarTime::ToSecondsSince1970() const {
  if (!IsSet()) return 0;
  ce::SYSTEMTIME st{};
  ce::FILETIME ft{};
  if (!ToSystemTime(st) || !ce::SystemTimeToFileTime(&st, &ft)) return kRejectedSeconds;
  std::uint64_t count = ce::FileTimeToCount(ft);
  // Whole seconds as the device's 32-bit count: instants before 1970 wrap as they did there.
  auto diff = static_cast<std::int64_t>(count - kUnixEpochTicks);
  return static_cast<std::uint32_t>(diff / static_cast<std::int64_t>(kTicksPerSecond));
}

bool CalendarTime::SetFromSecondsSince1970(std::uint32_t seconds) {
  // Zero stands for unset, not for midnight of 1 January 1970, matching what ToSecondsSince1970
  // gives for unset fields.
  if (seconds == 0) {
    *this = CalendarTime();
    // A default object has 0 here, which would read as Sunday.
    dayOfWeek = -1;
    return false;
  }
  // The 64-bit tick constant widens the product, which would overflow in 32 bits after 429
  // seconds.
  ce::FILETIME ft = ce::CountToFileTime(seconds * kTicksPerSecond + kUnixEpochTicks);
  ce::SYSTEMTIME st{};
  if (!ce::FileTimeToSystemTime(&ft, &st)) return false;
  FromSystemTime(st);
  return true;
}

void CalendarTime::SetToLocalNow() {
  ce::SYSTEMTIME st{};
  ce::GetLocalTime(&st);
  FromSystemTime(st);
}

bool CalendarTime::SetLocalClock() const {
  ce::SYSTEMTIME st{};
  return ToSystemTime(st) && ce::SetLocalTime(&st);
}

// 1 March 2024 gives 1 + 59, plus 1 for the leap day: 61.
int CalendarTime::DayOfYear() const {
  if (month < 1 || month > 12) return 0;
  int d = day + kDaysBeforeMonth[month - 1];
  if (month > 2 && IsLeapYear(year)) ++d;
  return d;
}

bool CalendarTime::IsLeapYear(int y) {
  if (y % 4 != 0) return false;
  if (y < 1582) return true;
  return y % 100 != 0 || y % 400 == 0;
}

int CalendarTime::DayOfWeek(const ce::SYSTEMTIME& time) {
  return (DayOfWeekIndex(time.wYear, time.wMonth) + time.wDay) % 7;
}

// For March 2024: 2024 + 505 + 4 is 2533, the Gregorian terms (-11 + 1 - 3) make it 2520, and 59
// days before March plus the leap day give 2580, which is 4 modulo 7. Day 1 then yields 5, a
// Friday.
int DayOfWeekIndex(int y, int m) {
  if (m < 1 || m > 12) return 0;
  int a = y + ((y - 1) >> 2) + 4;
  if (y > 1752) {
    a = a - 11 + (y - 1601) / 400 - (y - 1701) / 100;
  } else if (y == 1752 && m > 9) {
    a -= 11;
  }
  a += kDaysBeforeMonth[m - 1];
  if (m > 2 && y % 4 == 0 && (y <= 1750 || y % 100 != 0 || y % 400 == 0)) ++a;
  // A remainder takes the sign of a, so 7 is added to keep the index within 0 to 6.
  return ((a % 7) + 7) % 7;
}

// Biases are minutes to subtract from UTC: a base of -60 with a daylight bias of -60 turns 12:00
// into 14:00. Fields that form no valid date stay unchanged.
void CalendarTime::ApplyTimeZone(const TimeZoneRecord& zone, int mode) {
  ce::SYSTEMTIME st{};
  ce::FILETIME ft{};
  if (!ToSystemTime(st) || !ce::SystemTimeToFileTime(&st, &ft)) return;
  auto utc = static_cast<std::int64_t>(ce::FileTimeToCount(ft));
  const std::int64_t standardOffset = zone.baseBias + zone.standardBias;
  const std::int64_t daylightOffset = zone.baseBias + zone.daylightBias;

  bool daylight = false;
  if (mode == 1) {
    daylight = true;
  } else if (mode == 0 && zone.HasDaylightRules()) {
    // Daylight time holds when the next transition is the return to standard time. Each
    // transition is compared with the time in its own frame: the start of daylight time is
    // given in standard time, its end in daylight time.
    auto atOffset = [&](std::int64_t offsetSeconds) {
      CalendarTime t;
      ce::SYSTEMTIME s{};
      ce::FILETIME f = ce::CountToFileTime(static_cast<std::uint64_t>(utc - offsetSeconds * (kTicksPerMinute / 60)));
      if (ce::FileTimeToSystemTime(&f, &s)) t.FromSystemTime(s);
      return t;
    };
    // A transition at this very second has already taken place: look for the next one from the
    // following second on.
    const std::int64_t oneSecond = 1;
    // Offsets are subtracted, so one second less moves the time forward: -3600 becomes -3601, and
    // 12:00:00 UTC gives 13:00:01.
    const CalendarTime standardNow = atOffset(standardOffset * 60 - oneSecond);
    const CalendarTime daylightNow = atOffset(daylightOffset * 60 - oneSecond);
    auto countOf = [](const CalendarTime& t, std::int64_t& out) {
      ce::SYSTEMTIME s{};
      ce::FILETIME f{};
      if (!t.ToSystemTime(s) || !ce::SystemTimeToFileTime(&s, &f)) return false;
      out = static_cast<std::int64_t>(ce::FileTimeToCount(f));
      return true;
    };
    std::int64_t toStandard = 0, toDaylight = 0, nowStandard = 0, nowDaylight = 0;
    // If one of the four times cannot be converted, daylight stays false and standard time
    // applies.
    if (countOf(ResolveTimeZoneTransition(zone.standardTransition, daylightNow), toStandard) &&
        countOf(ResolveTimeZoneTransition(zone.daylightTransition, standardNow), toDaylight) &&
        countOf(standardNow, nowStandard) && countOf(daylightNow, nowDaylight)) {
      // Each difference stays within one frame, so both are true waiting times and can be
      // compared.
      daylight = toStandard - nowDaylight < toDaylight - nowStandard;
    }
  }
  const std::int64_t offset = daylight ? daylightOffset : standardOffset;
  ce::FILETIME local = ce::CountToFileTime(static_cast<std::uint64_t>(utc - offset * kTicksPerMinute));
  if (ce::FileTimeToSystemTime(&local, &st)) FromSystemTime(st);
}

// The day of week counts too, so equal dates differ when only one has its weekday filled in.
bool CalendarTime::operator==(const CalendarTime& o) const {
  return second == o.second && minute == o.minute && hour == o.hour && day == o.day && month == o.month &&
         year == o.year && dayOfWeek == o.dayOfWeek;
}

std::ostream& operator<<(std::ostream& os, const CalendarTime& t) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d (dow %d)", static_cast<int>(t.year), t.month,
                t.day, t.hour, t.minute, t.second, t.dayOfWeek);
  return os << text;
}

void FormatLocalTimestamp(char* buffer, std::size_t size) {
  if (!buffer || size < 16) return;
  ce::SYSTEMTIME st{};
  ce::GetLocalTime(&st);
  std::snprintf(buffer, size, "%.4d%.2d%.2d_%.2d%.2d%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond);
}

// Dates and minutes are left out: 01:00 local against 23:00 UTC gives -22.
int GetLocalHourOffset() {
  ce::SYSTEMTIME local{}, utc{};
  ce::GetLocalTime(&local);
  ce::GetSystemTime(&utc);
  return static_cast<int>(local.wHour) - static_cast<int>(utc.wHour);
}
