// The Italian vocabulary: 100 rows of recording and speech text numbered as the German ones for
// the words they share, the onto word "sulla ", the towards word "in direzione " and the map's
// language code 7.
#pragma once

#include "voice/prompters/RowPhraseTable.h"

class ItalianPhraseTable : public RowPhraseTable {
 public:
  static constexpr int kRows = 100;
  static constexpr int kLanguageId = 7;

  ItalianPhraseTable();
};
