// The German vocabulary: 212 rows of recording and speech text (code page 1252), the onto word
// "auf ", the towards word "richtung " and the map's language code 3.
#pragma once

#include "voice/prompters/PhraseTable.h"

class GermanPhraseTable : public PhraseTable {
 public:
  static constexpr int kRows = 212;
  static constexpr int kLanguageId = 3;

  GermanPhraseTable();

  const char* GetWav(int id) const override;
  const char* GetRowText(int id) const override;
  int GetCount() const override { return kRows; }
};
