// The Polish prompter's recordings: 119 rows; data/voice/pl.tsv says what each recording says.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct PolishPhraseTable {
  static constexpr int kRows = 119;
  static constexpr unsigned kCodePage = 1250;
  static const WavPhraseRows& Rows();
};
