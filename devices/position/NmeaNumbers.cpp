/*
 * Scans number text by hand in one pass, so the decimal point is a dot whatever the locale; the
 * character where the scan stops decides whether the text is accepted.
 */
#include "devices/position/NmeaNumbers.h"

#include <cmath>

namespace nmea {

namespace {

// Beyond this many exponent digits the value is certainly zero or not finite.
constexpr int kMaxExponent = 9999;

}  // namespace

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool ReadDecimal(const char* text, double& value, bool exponent) {
  value = 0.0;
  if (*text == 0) return true;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  bool digits = false;
  for (; IsDigit(*p); ++p) {
    value = value * 10.0 + (*p - '0');
    digits = true;
  }
  if (*p == '.') {
    double scale = 0.1;
    for (++p; IsDigit(*p); ++p, scale *= 0.1) {
      value += (*p - '0') * scale;
      digits = true;
    }
  }
  if (exponent && digits && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool negativePower = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (IsDigit(*q)) {
      int power = 0;
      // The cap keeps a long run of digits from overflowing the int: 9998 can still grow to 99989,
      // and the next digit then sets 9999.
      for (; IsDigit(*q); ++q) power = power < kMaxExponent ? power * 10 + (*q - '0') : kMaxExponent;
      value *= std::pow(10.0, negativePower ? -power : power);
      p = q;
    }
  }
  if (negative) value = -value;
  // An exponent that was not consumed leaves p on its letter, so "1e" fails here, and so does
  // "1e5" without the exponent flag.
  return digits && !IsLetterOrDigit(*p) && std::isfinite(value);
}

bool ReadInteger(const char* text, long limit, long& value) {
  value = 0;
  if (*text == 0) return true;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* first = p;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Tested after each digit, so value stays at or below limit * 10 + 9, which must fit a long.
    if (value > limit) return false;
  }
  if (*p == '.') {
    for (++p; IsDigit(*p); ++p) {
    }
  }
  // Unlike ReadDecimal this needs a digit before the point: ".5" is refused, while "-12.7" gives
  // -12.
  if (p == first || IsLetterOrDigit(*p)) return false;
  if (negative) value = -value;
  return true;
}

bool WithinLimit(double value, double limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

}  // namespace nmea
