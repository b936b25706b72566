/*
 * Converts a calendar date and time between text, fields and seconds since 1970, and moves it
 * forward or back. The fields are the value and unixSeconds is derived from them: Parse and
 * AddSeconds clear cacheValid after changing fields, ToUnixSeconds fills the cache on demand, and
 * SetFromUnixSeconds writes both together. Code that sets a field directly must clear cacheValid
 * too, or ToUnixSeconds answers the old seconds. Parse checks no ranges, so the arithmetic asks
 * IsValid first.
 */
#include "engine/DateTime.h"

#include <cstdio>
#include <cstring>
#include <ostream>

namespace {
constexpr unsigned kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint32_t kEndOf2005 = 1135987200;  // 2005-12-31 00:00:00; plus day of year 1 gives 2006-01-01
constexpr std::uint32_t kLeapYearSeconds = 31622400;
constexpr std::uint32_t kYearSeconds = 31536000;

unsigned ReadDecimal(const char* text, int count) {
  unsigned value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
  return value;
}

std::uint32_t YearSeconds(unsigned year) { return DateTime::IsLeapYear(year) ? kLeapYearSeconds : kYearSeconds; }
}  // namespace

DateTime::DateTime(const char* text, bool withSeparator) { Parse(text, withSeparator); }

bool DateTime::IsLeapYear(unsigned y) {
  if (y % 4 != 0) return false;
  // Centuries are leap years only when divisible by 400 (2000 yes, 1900 no), but up to 1581 each
  // fourth year counts, so 1500 is one.
  if (y > 1581 && y % 100 == 0) return y % 400 == 0;
  return true;
}

unsigned DateTime::MonthLength(unsigned y, unsigned m) {
  if (m < 1 || m > 12) return 0;
  return (m == 2 && IsLeapYear(y)) ? 29 : kMonthLengths[m - 1];
}

bool DateTime::IsValid() const {
  if (year < 1970 || month < 1 || month > 12) return false;
  if (day < 1 || day > MonthLength(year, month)) return false;
  return hour < 24 && minute < 60 && second < 60;
}

bool DateTime::Parse(const char* text, bool withSeparator) {
  if (text == nullptr) return false;
  const std::size_t expected = withSeparator ? 15 : 14;
  if (std::strlen(text) != expected) return false;
  year = static_cast<std::uint16_t>(ReadDecimal(text, 4));
  month = static_cast<std::uint8_t>(ReadDecimal(text + 4, 2));
  day = static_cast<std::uint8_t>(ReadDecimal(text + 6, 2));
  const char* time = text + (withSeparator ? 9 : 8);
  hour = static_cast<std::uint8_t>(ReadDecimal(time, 2));
  minute = static_cast<std::uint8_t>(ReadDecimal(time + 2, 2));
  second = static_cast<std::uint8_t>(ReadDecimal(time + 4, 2));
  cacheValid = 0;
  return true;
}

void DateTime::Format(char* buffer, bool withSeparator) const {
  // The remainders hold the fields to 4 and 2 digits, so even out-of-range values fill at most 15
  // characters and the terminator.
  std::snprintf(buffer, 16, withSeparator ? "%04d%02d%02d_%02d%02d%02d" : "%04d%02d%02d%02d%02d%02d", year % 10000,
                month % 100, day % 100, hour % 100, minute % 100, second % 100);
}

std::uint16_t DateTime::DayOfYear() const {
  if (month == 0 || month > 12 || day == 0 || day > MonthLength(year, month)) return 0;
  unsigned days = day;
  for (unsigned m = 1; m < month; ++m) days += kMonthLengths[m - 1];
  // 29 February itself is day 31 + 29 = 60; only from March on does the leap day add one: 1 March
  // 2024 is 1 + 31 + 28 + 1 = 61.
  if (month >= 3 && IsLeapYear(year)) days += 1;
  return static_cast<std::uint16_t>(days);
}

std::uint32_t DateTime::ToUnixSeconds() {
  if (cacheValid != 0) return unixSeconds;
  if (!IsValid()) return unixSeconds;
  std::uint32_t seconds = minute * 60u + hour * 3600u + DayOfYear() * 86400u + second + kEndOf2005;
  for (unsigned y = 2006; y < year; ++y) seconds += YearSeconds(y);
  // Years before 2006 are taken off again: 1970-01-01 starts at 1136073600, and the 36 years 1970
  // to 2005 hold exactly that many seconds, which leaves 0.
  for (unsigned y = year; y < 2006; ++y) seconds -= YearSeconds(y);
  unixSeconds = seconds;
  cacheValid = 1;
  return seconds;
}

bool DateTime::AddSeconds(std::uint32_t n) {
  if (!IsValid()) return false;
  std::uint64_t total = static_cast<std::uint64_t>(second) + n;
  second = static_cast<std::uint8_t>(total % 60);
  total = total / 60 + minute;
  minute = static_cast<std::uint8_t>(total % 60);
  total = total / 60 + hour;
  hour = static_cast<std::uint8_t>(total % 24);
  std::uint64_t dayNumber = total / 24 + DayOfYear();
  unsigned y = year;
  // Day numbers start at 1, so the year is left only beyond its last day. 2023-12-31 23:59:50 plus
  // 20 carries to 00:00:10 and day 366, which becomes day 1 of 2024.
  while (dayNumber > (IsLeapYear(y) ? 366u : 365u)) {
    dayNumber -= IsLeapYear(y) ? 366u : 365u;
    ++y;
  }
  unsigned m = 1;
  while (dayNumber > MonthLength(y, m)) {
    dayNumber -= MonthLength(y, m);
    ++m;
  }
  year = static_cast<std::uint16_t>(y);
  month = static_cast<std::uint8_t>(m);
  day = static_cast<std::uint8_t>(dayNumber);
  cacheValid = 0;
  return true;
}

bool DateTime::SubtractSeconds(std::uint32_t n) {
  if (!IsValid()) return false;
  const std::uint32_t now = ToUnixSeconds();
  if (n > now) return false;
  SetFromUnixSeconds(now - n);
  return true;
}

void DateTime::SetFromUnixSeconds(std::uint32_t seconds) {
  std::uint32_t days = seconds / 86400;
  const std::uint32_t rest = seconds % 86400;
  hour = static_cast<std::uint8_t>(rest / 3600);
  minute = static_cast<std::uint8_t>(rest % 3600 / 60);
  second = static_cast<std::uint8_t>(rest % 60);
  unsigned y = 1970;
  // Days count from 0 here, hence >= instead of the > in AddSeconds, and the + 1 for the day
  // below.
  while (days >= (IsLeapYear(y) ? 366u : 365u)) {
    days -= IsLeapYear(y) ? 366u : 365u;
    ++y;
  }
  unsigned m = 1;
  while (days >= MonthLength(y, m)) {
    days -= MonthLength(y, m);
    ++m;
  }
  year = static_cast<std::uint16_t>(y);
  month = static_cast<std::uint8_t>(m);
  day = static_cast<std::uint8_t>(days + 1);
  unixSeconds = seconds;
  cacheValid = 1;
}

bool DateTime::Equals(const DateTime& o) const {
  if (this == &o) return true;
  return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
         second == o.second;
}

bool DateTime::IsBeforeOrEqual(const DateTime& a, const DateTime& b) {
  const auto key = [](const DateTime& t) {
    // Each factor exceeds the largest valid value of the field it makes room for, so valid times
    // compare field by field from the year down.
    return ((((static_cast<std::uint64_t>(t.year) * 16 + t.month) * 32 + t.day) * 32 + t.hour) * 64 + t.minute) * 64 +
           t.second;
  };
  return key(a) <= key(b);
}

std::ostream& operator<<(std::ostream& os, const DateTime& t) {
  char text[16];
  t.Format(text, true);
  return os << "DateTime(" << text << ")";
}
