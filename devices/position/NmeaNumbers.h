// The number rules of position data from outside (receiver sentences, recorded track files): a
// decimal number or an integer as a receiver writes it, refused when malformed, not finite or
// beyond its bounds, so that no NaN, infinity or overflow reaches a record.
#pragma once

namespace nmea {

bool IsDigit(char c);
bool IsLetterOrDigit(char c);

// A decimal number: optional sign, digits, optional fraction, then the end of the text or a
// character that is no letter or digit (the "*" of a checksum, a carriage return). An empty text is
// 0. With `exponent` an exponent ("e-05", as "%g" writes small values) may follow; without it, and
// always for "nan", "inf" and other words, the text is refused. A result that is not finite fails.
bool ReadDecimal(const char* text, double& value, bool exponent = false);

// An integer as atoi reads it (a fraction is cut off), within ±limit; false beyond it and for
// words. An empty text is 0.
bool ReadInteger(const char* text, long limit, long& value);

// A value from outside that a record may carry: finite and within ±limit (NaN fails).
bool WithinLimit(double value, double limit);

}  // namespace nmea
