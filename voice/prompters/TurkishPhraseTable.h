// The Turkish prompter's recordings: 101 rows, of which row 69 names none; data/voice/tr.tsv says
// what each recording says.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct TurkishPhraseTable {
  static constexpr int kRows = 101;
  static constexpr unsigned kCodePage = 1254;
  static const WavPhraseRows& Rows();
};
