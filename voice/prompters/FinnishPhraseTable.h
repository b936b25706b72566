// The Finnish prompter's recordings: 117 rows. Rows 94, 95 and 97 name recordings that no rule plays; the name of row 84 has no extension, so the loader refuses it.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct FinnishPhraseTable {
  static constexpr int kRows = 117;
  static constexpr unsigned kCodePage = 1252;
  static const WavPhraseRows& Rows();
};
