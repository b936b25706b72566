// How a typed or listed country name meets the spellings of the country alias table. The table
// writes its names in capitals with the accents of Latin-1 only (Czech "SVÝCARSKO" for
// "Švýcarsko"), and in the alphabets of the Greek and Russian names; the texts it is asked about
// come in the device's code page of the moment, which may be the Central European, Turkish, Greek
// or Cyrillic one. Both sides are UTF-16 here: letters compare without case, a letter of Latin
// Extended-A as its base letter (Š as S, İ and ı as I), a Greek letter without its tonos or
// dialytika, Ё as Е. Latin-1's accents still count, as the table keeps them.
#pragma once

// The capital a letter compares as; other characters stand for themselves.
char16_t FoldCountryLetter(char16_t c);

// Whether the two zero-terminated names are the same under FoldCountryLetter; null is no name.
bool SameCountryName(const char16_t* a, const char16_t* b);
