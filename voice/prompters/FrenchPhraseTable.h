// The French vocabulary: 90 rows of recording and speech text, the onto word "vers la ", the
// towards word "direction " and the map's language code 2.
#pragma once

#include "voice/prompters/PhraseTable.h"

class FrenchPhraseTable : public PhraseTable {
 public:
  static constexpr int kRows = 90;
  static constexpr int kLanguageId = 2;

  FrenchPhraseTable();

  const char* GetWav(int id) const override;
  const char* GetRowText(int id) const override;
  int GetCount() const override { return kRows; }
};
