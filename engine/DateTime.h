// The engine's calendar date and time, with its seconds since 1970 cached. Its two text forms are
// "YYYYMMDDhhmmss" and "YYYYMMDD_hhmmss".
#pragma once

#include <cstdint>
#include <iosfwd>

class DateTime {
 public:
  DateTime() = default;
  DateTime(std::uint16_t y, std::uint8_t mo, std::uint8_t d, std::uint8_t h, std::uint8_t mi, std::uint8_t s)
      : year(y), month(mo), day(d), hour(h), minute(mi), second(s) {}
  // The constructor that parses (ConstructFromText); the value stays all zero when parsing fails.
  DateTime(const char* text, bool withSeparator);
  virtual ~DateTime() = default;
  DateTime(const DateTime&) = default;
  DateTime& operator=(const DateTime&) = default;

  // Copies every field including the cached seconds and the cache flag.
  void Assign(const DateTime& other) { *this = other; }

  // Year 1970 or later, month 1 to 12, day within the month, hour < 24, minute and second < 60.
  bool IsValid() const;
  // Reads 14 characters (or 15 with the separator, whose character is skipped); the fields are not
  // range-checked. False for a null text or a text of another length.
  bool Parse(const char* text, bool withSeparator);
  // "%04d%02d%02d%02d%02d%02d", or with '_' between date and time; the buffer holds at least 16.
  void Format(char* buffer, bool withSeparator) const;
  // 1 January = 1; 0 for a month or day out of range.
  std::uint16_t DayOfYear() const;
  // Seconds since 1970 (cached); an invalid date-time answers the stored value unchanged.
  std::uint32_t ToUnixSeconds();
  bool AddSeconds(std::uint32_t n);
  // False for an invalid date-time or when n exceeds its seconds since 1970.
  bool SubtractSeconds(std::uint32_t n);
  // Same date and time (the cache is ignored).
  bool Equals(const DateTime& other) const;
  static bool IsBeforeOrEqual(const DateTime& a, const DateTime& b);

  static bool IsLeapYear(unsigned year);
  static unsigned MonthLength(unsigned year, unsigned month);

  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t unixSeconds = 0;  // cached seconds since 1970
  std::uint8_t cacheValid = 0;

 private:
  void SetFromUnixSeconds(std::uint32_t seconds);
};

std::ostream& operator<<(std::ostream& os, const DateTime& t);
