// The American English vocabulary: 120 rows. The first 101 name the British recordings (but the
// speed limit's own file and no kilometres row); their speech texts carry no trailing blank, and
// the rows after them add the kilometre words and the fractions of a mile.
#pragma once

#include "voice/prompters/PhraseTable.h"

class USEnglishPhraseTable : public PhraseTable {
 public:
  static constexpr int kRows = 120;
  static constexpr int kLanguageId = 1;

  USEnglishPhraseTable();

  const char* GetWav(int id) const override;
  const char* GetRowText(int id) const override;
  int GetCount() const override { return kRows; }
};
