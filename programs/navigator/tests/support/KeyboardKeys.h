// Where a finger taps the default skin's address keyboard at 480 x 272.
#pragma once

#include <cstring>

// A capital letter's key: three rows of a German keyboard, 48 pixels a key. False for a character
// that has no letter key.
inline bool AddressLetterKey(char letter, int& x, int& y) {
  static const char* const kRows[] = {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"};
  for (int row = 0; row < 3; ++row) {
    if (const char* at = std::strchr(kRows[row], letter)) {
      x = 24 + 48 * static_cast<int>(at - kRows[row]);
      y = 90 + 36 * row;
      return true;
    }
  }
  return false;
}
