// The phone number of a POI as the destination screens show it: in the North American numbering
// countries (map country codes 10, 100, 102 and 200) a stored "+1" number becomes "(AAA) BBB-CCCC";
// elsewhere the stored number is shown as it is.
#pragma once

#include <cstddef>

constexpr std::size_t kPhoneTextSize = 50;

// Writes at most kPhoneTextSize - 1 characters and the terminator into out (kPhoneTextSize bytes).
void FormatPhoneNumber(int countryCode, const char* stored, char* out);
