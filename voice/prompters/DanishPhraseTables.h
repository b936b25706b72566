// The three phrase tables of the Danish prompter, Danish, Swedish and Norwegian, each of 146 rows
// with the same numbering; a row that a language does not need names no recording.
#pragma once

#include "voice/prompters/WavPhraseRows.h"

struct DanishPhraseTables {
  static constexpr int kRows = 146;
  static constexpr unsigned kCodePage = 1252;
  // Row 135 names no recording; a label there switches on the mid-sentence distances.
  static constexpr int kMidSentenceSwitch = 135;
  static const WavPhraseRows& Danish();
  static const WavPhraseRows& Swedish();
  static const WavPhraseRows& Norwegian();
};
