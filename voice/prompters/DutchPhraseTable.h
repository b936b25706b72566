// The Dutch vocabulary: 101 rows of recording and speech text numbered as the German ones for
// the words they share, the onto word "naar ", the towards word "richting " and the map's
// language code 5.
#pragma once

#include "voice/prompters/RowPhraseTable.h"

class DutchPhraseTable : public RowPhraseTable {
 public:
  static constexpr int kRows = 101;
  static constexpr int kLanguageId = 5;

  DutchPhraseTable();
};
