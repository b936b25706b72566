// The Greek prompter's recordings: 101 rows. The file names are written in Western letters (code page 1252), like those of the shared route messages.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct GreekPhraseTable {
  static constexpr int kRows = 101;
  static constexpr unsigned kCodePage = 1252;
  static const WavPhraseRows& Rows();
};
