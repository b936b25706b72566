/*
 * Copies a stored number character by character, adding punctuation for some countries and
 * dropping whatever exceeds the buffer.
 */
#include "search/PhoneNumberFormat.h"

namespace {

bool IsNorthAmerican(int country) { return country == 10 || country == 100 || country == 102 || country == 200; }

}  // namespace

void FormatPhoneNumber(int countryCode, const char* stored, char* out) {
  std::size_t o = 0;
  auto put = [&](char c) {
    if (o < kPhoneTextSize - 1) out[o++] = c;
  };
  if (stored == nullptr) stored = "";
  if (!IsNorthAmerican(countryCode)) {
    for (const char* s = stored; *s != 0; ++s) put(*s);
    out[o] = 0;
    return;
  }
  // The leading plus goes; the country's 1 opens the area code's parenthesis.
  const char* s = *stored != 0 ? stored + 1 : stored;
  std::size_t copied = 0;
  // For "+12125550123" the 1 at index 0 becomes "(", index 3 closes the area code, index 6 adds
  // the hyphen: "(212) 555-0123".
  for (; *s != 0; ++s, ++copied) {
    if (copied == 0 && *s == '1') {
      put('(');
      continue;
    }
    put(*s);
    if (copied == 3) {
      put(')');
      put(' ');
    } else if (copied == 6) {
      put('-');
    }
  }
  out[o] = 0;
}
