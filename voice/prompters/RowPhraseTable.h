// A language's vocabulary held in one constant array of rows: a row's recording (its WAV path
// relative to the language's folder, "Audio\.wav" or "Audio\" for a row without one) and its
// speech text.
#pragma once

#include "voice/prompters/PhraseTable.h"

struct PhraseRow {
  const char* wav;
  const char* text;
};

class RowPhraseTable : public PhraseTable {
 public:
  RowPhraseTable(const PhraseRow* rows, int count, const char* ontoWord, const char* towardsWord, int languageId);

  const char* GetWav(int id) const override;
  const char* GetRowText(int id) const override;
  int GetCount() const override { return count_; }

 private:
  const PhraseRow* rows_;
  int count_;
};
