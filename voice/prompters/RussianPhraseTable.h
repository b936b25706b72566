// The Russian prompter's recordings: 131 rows; data/voice/ru.tsv says what each recording says.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct RussianPhraseTable {
  static constexpr int kRows = 131;
  static constexpr unsigned kCodePage = 1251;
  static const WavPhraseRows& Rows();
};
