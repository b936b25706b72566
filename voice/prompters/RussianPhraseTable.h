// The Russian prompter's recordings: 131 rows; data/voice/ru.tsv says what each recording says.
// The names are in the Cyrillic code page, the one a Russian device reads them in: the byte 0xF6 of
// row 129 is a Cyrillic letter there, and the generator names that file so.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct RussianPhraseTable {
  static constexpr int kRows = 131;
  static constexpr unsigned kCodePage = 1251;
  static const WavPhraseRows& Rows();
};
