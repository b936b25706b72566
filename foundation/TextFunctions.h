// Case rules, comparisons and small helpers for zero-terminated narrow (8-bit, ANSI code page) and
// UTF-16 texts. Pure functions without operating-system calls: the engine uses them too.
//
// Latin-1 case rules: lower-casing maps A-Z, 192-214 and 216-222 up by 32; upper-casing maps a-z,
// 224-246 and 248-254 down by 32; every other character (215, 223, 247, 255 among them) stays.
// UTF-16 text is folded unit by unit with the same numeric ranges.
#pragma once

namespace latin1 {
constexpr unsigned char kSharpS = 0xDF;
}

unsigned char ToLowerLatin1(unsigned char c);
unsigned char ToUpperLatin1(unsigned char c);
inline unsigned char ToUpperLatin1Char(unsigned char c) { return ToUpperLatin1(c); }
char16_t ToLowerWide(char16_t c);
char16_t ToUpperWide(char16_t c);

// Case-insensitive comparison with null texts first (two nulls are equal): negative, 0 or positive.
int CompareTexts(const char* a, const char* b);
inline int StrCompareNoCaseNullSafe(const char* a, const char* b) { return CompareTexts(a, b); }

// Case-insensitive comparison that tells where the texts differ: both null 0, only a null -1, only b
// null +1; equal 0; otherwise the 1-based position of the first difference, negative when a's folded
// character is smaller or a ends first, positive otherwise. The N forms look at no more than n
// characters (0 when they all match).
int CompareTextsNoCase(const char* a, const char* b);
int CompareWideTextsNoCase(const char16_t* a, const char16_t* b);
int CompareTextsNoCaseN(const char* a, const char* b, int n);
int CompareWideTextsNoCaseN(const char16_t* a, const char16_t* b, int n);

// A heap copy of a narrow text (release it with std::free); null stays null.
char* DuplicateText(const char* text);

// Hexadecimal digits from the left: 0x2A-0x3F count as their low four bits ('0'-'9' are 0-9), a-f and
// A-F as 10-15, blanks are skipped, anything else ends the number. Only the last eight digits stay.
int ParseHexDigits(const char* text);

// The value in the radix (2 to 36, digits 0-9 then A-Z), with a leading "-" when negative. The buffer
// must hold the digits, the sign and the terminator (34 characters for any radix). Returns buffer.
char* IntToText(int value, char* buffer, int radix);

// true for the same pointer or byte-wise equal texts; false when only one is null.
bool StrEqual(const char* a, const char* b);
// 0 for the same pointer, -1 when a is null, +1 when b is null, else strcmp.
int StrCompareSafe(const char* a, const char* b);
// Like CompareTextsNoCase, but the folded characters compare as signed 8-bit numbers, so bytes
// above 127 order before every ASCII character; the same pointer gives 0.
int StrCompareNoCasePos(const char* a, const char* b);
// Up to n characters: 0 for the same pointer, -1 when a is null, +1 when b is null. Without
// ignoreCase strncmp; with it the folded characters as signed 8-bit numbers, -1 or +1 at the first
// difference, else 0.
int StrCompareN(const char* a, const char* b, int n, bool ignoreCase);
// Offset of the first occurrence of pattern at or after start, -1 when absent (or for null texts,
// an empty pattern or a start beyond the text).
int StrFindPattern(const char* text, const char* pattern, bool ignoreCase, int start);
void StrToUpperInPlace(char* text);

// Index of the first ch at or after from, -1 when absent; with ignoreCase both sides are folded with
// ToLowerLatin1.
int FindCharInString(const char* text, char ch, bool ignoreCase, int from);

// Upper-cases a narrow text in place. A sharp s becomes "SS" while the text, its terminator and one
// more byte still fit in size bytes; otherwise (also with size 0) it becomes a single "S".
void UpperCaseExpandSharpS(char* buffer, int size);
