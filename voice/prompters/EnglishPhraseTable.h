// The British English vocabulary: 101 rows of recording and speech text, the onto word "onto ",
// the towards word "towards " and the map's language code 1.
#pragma once

#include "voice/prompters/PhraseTable.h"

class EnglishPhraseTable : public PhraseTable {
 public:
  static constexpr int kRows = 101;
  static constexpr int kLanguageId = 1;

  EnglishPhraseTable();

  const char* GetWav(int id) const override;
  const char* GetRowText(int id) const override;
  int GetCount() const override { return kRows; }
};
