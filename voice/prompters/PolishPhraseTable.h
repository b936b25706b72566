// The Polish prompter's recordings: 119 rows, of which row 93 names none; data/voice/pl.tsv says
// what each recording says. The labels of rows 115 to 118 name the route and speed events.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct PolishPhraseTable {
  static constexpr int kRows = 119;
  static constexpr unsigned kCodePage = 1250;
  static const WavPhraseRows& Rows();
};
