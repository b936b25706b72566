// The Portuguese prompter's recordings: 106 rows. Rows 7 and 12, 8 and 13, 14 and 18, 16 and 40 name the same file; row 98 is a short pause between the timing and the turn.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct PortuguesePhraseTable {
  static constexpr int kRows = 106;
  static constexpr unsigned kCodePage = 1252;
  static const WavPhraseRows& Rows();
};
