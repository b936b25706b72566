// The Spanish vocabulary: 98 rows of recording and speech text, events first and then words,
// without onto and towards words; the map's language code 4.
#pragma once

#include "voice/prompters/RowPhraseTable.h"

class SpanishPhraseTable : public RowPhraseTable {
 public:
  static constexpr int kRows = 98;
  static constexpr int kLanguageId = 4;

  SpanishPhraseTable();
};
