/*
 * Compares, searches and converts zero-terminated texts, folding letter case by fixed Latin-1
 * ranges that do not depend on the locale. The position-reporting comparisons share
 * ComparePositions, whose Order parameter decides how bytes above 127 sort. StrFindPattern uses
 * FindCharInString to find candidates and StrCompareN to check the rest of the pattern. No state
 * is kept between calls; DuplicateText alone allocates, and the caller owns its result.
 */
#include "foundation/TextFunctions.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

template <typename Unit>
Unit FoldLower(Unit c) {
  if ((c >= 65 && c <= 90) || (c >= 192 && c <= 214) || (c >= 216 && c <= 222)) return static_cast<Unit>(c + 32);
  return c;
}

template <typename Unit>
Unit FoldUpper(Unit c) {
  if ((c >= 97 && c <= 122) || (c >= 224 && c <= 246) || (c >= 248 && c <= 254)) return static_cast<Unit>(c - 32);
  return c;
}

// Shared walk of the position-reporting comparisons: characters are folded as unsigned units and
// then compared as Order (signed char for the comparisons that order bytes above 127 first); a text
// that ends first always sorts first. limit < 0 means no limit.
template <typename Order, typename Char>
int ComparePositions(const Char* a, const Char* b, int limit) {
  using Unit = std::make_unsigned_t<Char>;
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  for (int i = 0; limit < 0 || i < limit; ++i) {
    const Unit ua = FoldLower(static_cast<Unit>(a[i]));
    const Unit ub = FoldLower(static_cast<Unit>(b[i]));
    if (ua == ub) {
      if (ua == 0) return 0;
      continue;
    }
    // The end tests come before the ordering: as signed char, byte 0xE9 is -23 and would otherwise
    // sort before the terminator's 0.
    if (ua == 0) return -(i + 1);
    if (ub == 0) return i + 1;
    // With "abC" and "abd" the folded c is below d at index 2, so the result is -3.
    return static_cast<Order>(ua) < static_cast<Order>(ub) ? -(i + 1) : i + 1;
  }
  return 0;
}

signed char SignedFold(char c) {
  return static_cast<signed char>(ToLowerLatin1(static_cast<unsigned char>(c)));
}

}  // namespace

unsigned char ToLowerLatin1(unsigned char c) { return FoldLower(c); }
unsigned char ToUpperLatin1(unsigned char c) { return FoldUpper(c); }
char16_t ToLowerWide(char16_t c) { return FoldLower(c); }
char16_t ToUpperWide(char16_t c) { return FoldUpper(c); }

int CompareTexts(const char* a, const char* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  for (int i = 0;; ++i) {
    const int ca = ToLowerLatin1(static_cast<unsigned char>(a[i]));
    const int cb = ToLowerLatin1(static_cast<unsigned char>(b[i]));
    // The result is the difference of the folded values, not a position: "a" against "C" gives 97
    // - 99 = -2.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int CompareTextsNoCase(const char* a, const char* b) { return ComparePositions<unsigned char>(a, b, -1); }

int CompareWideTextsNoCase(const char16_t* a, const char16_t* b) {
  return ComparePositions<char16_t>(a, b, -1);
}

int CompareTextsNoCaseN(const char* a, const char* b, int n) {
  // A negative n is turned into 0 because ComparePositions takes a negative limit as no limit.
  return ComparePositions<unsigned char>(a, b, n < 0 ? 0 : n);
}

int CompareWideTextsNoCaseN(const char16_t* a, const char16_t* b, int n) {
  return ComparePositions<char16_t>(a, b, n < 0 ? 0 : n);
}

char* DuplicateText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

int ParseHexDigits(const char* text) {
  if (text == nullptr) return 0;
  unsigned int value = 0;
  for (const char* p = text; *p != 0; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    unsigned int digit;
    if (c >= 0x2A && c <= 0x3F) {
      // '0' is 0x30, so the low four bits are the digit itself; by the same rule ':' (0x3A) counts
      // as 10.
      digit = c & 0x0F;
    } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      // 'a' is 0x61 and 'A' is 0x41: the low four bits are 1, and adding 9 gives 10.
      digit = (c & 0x0F) + 9;
    } else if (c == ' ') {
      continue;
    } else {
      break;
    }
    // Shifting an unsigned value pushes the oldest digit out without signed overflow: "123456789"
    // leaves 0x23456789.
    value = (value << 4) | digit;
  }
  return static_cast<int>(value);
}

char* IntToText(int value, char* buffer, int radix) {
  if (buffer == nullptr) return nullptr;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char* p = buffer;
  // The magnitude as unsigned, so that the most negative value has one too.
  unsigned int magnitude = static_cast<unsigned int>(value);
  if (value < 0) {
    *p++ = '-';
    magnitude = 0u - magnitude;
  }
  int digits = 0;
  // Digits are counted first so that they can be written from the right end: -255 in radix 16 has
  // magnitude 255, hence two digits, and becomes "-FF".
  for (unsigned int rest = magnitude; rest != 0; rest /= static_cast<unsigned int>(radix)) ++digits;
  if (digits == 0) digits = 1;  // zero is written as "0"
  p[digits] = 0;
  for (int i = digits - 1; i >= 0; --i) {
    const unsigned int d = magnitude % static_cast<unsigned int>(radix);
    p[i] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
    magnitude /= static_cast<unsigned int>(radix);
  }
  return buffer;
}

bool StrEqual(const char* a, const char* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return std::strcmp(a, b) == 0;
}

int StrCompareSafe(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  return std::strcmp(a, b);
}

int StrCompareNoCasePos(const char* a, const char* b) {
  if (a == b) return 0;
  return ComparePositions<signed char>(a, b, -1);
}

int StrCompareN(const char* a, const char* b, int n, bool ignoreCase) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  if (n <= 0) return 0;
  if (!ignoreCase) return std::strncmp(a, b, static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const signed char ca = SignedFold(a[i]);
    const signed char cb = SignedFold(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;  // both texts ended: nothing behind their terminators is read
  }
  return 0;
}

int FindCharInString(const char* text, char ch, bool ignoreCase, int from) {
  if (text == nullptr || from < 0) return -1;
  const int length = static_cast<int>(std::strlen(text));
  const unsigned char wanted = ignoreCase ? ToLowerLatin1(static_cast<unsigned char>(ch)) : static_cast<unsigned char>(ch);
  for (int i = from; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (ignoreCase) c = ToLowerLatin1(c);
    if (c == wanted) return i;
  }
  return -1;
}

int StrFindPattern(const char* text, const char* pattern, bool ignoreCase, int start) {
  if (text == nullptr || pattern == nullptr || pattern[0] == 0) return -1;
  // FindCharInString matches the first character, so only the rest is compared; for a
  // one-character pattern that is 0 characters, which StrCompareN reports as equal.
  const int restLength = static_cast<int>(std::strlen(pattern)) - 1;
  for (int hit = FindCharInString(text, pattern[0], ignoreCase, start); hit >= 0;
       hit = FindCharInString(text, pattern[0], ignoreCase, hit + 1)) {
    // After a mismatch the search resumes one character further, so overlapping candidates are
    // tried: "aab" in "aaab" fails at 0 and matches at 1.
    if (StrCompareN(text + hit + 1, pattern + 1, restLength, ignoreCase) == 0) return hit;
  }
  return -1;
}

void StrToUpperInPlace(char* text) {
  if (text == nullptr) return;
  for (char* p = text; *p != 0; ++p) *p = static_cast<char>(ToUpperLatin1Char(static_cast<unsigned char>(*p)));
}

void UpperCaseExpandSharpS(char* buffer, int size) {
  if (buffer == nullptr) return;
  int length = static_cast<int>(std::strlen(buffer));
  for (int i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(buffer[i]) != latin1::kSharpS) continue;
    // The longer text needs length + 1 characters and the terminator: an x followed by a sharp s
    // has length 2 and needs size 4 to become "XSS"; with size 3 it becomes "XS".
    if (length + 2 <= size) {
      // The tail moves right by one together with its terminator before the two letters are
      // written over the gap.
      std::memmove(buffer + i + 1, buffer + i, static_cast<std::size_t>(length - i + 1));
      buffer[i] = 's';
      buffer[i + 1] = 's';
      ++length;
      ++i;
    } else {
      buffer[i] = 's';
    }
  }
  // This pass also raises the s letters inserted above; a sharp s itself would pass through it
  // unchanged, so the replacement has to be done separately.
  StrToUpperInPlace(buffer);
}
