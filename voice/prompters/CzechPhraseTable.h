// The Czech prompter's recordings: 145 rows, of which rows 107 to 112 and 116 to 144 name none.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct CzechPhraseTable {
  static constexpr int kRows = 145;
  static constexpr unsigned kCodePage = 1250;
  static const WavPhraseRows& Rows();
};
