/*
 * Copies a constant table's rows into a heap array and sets the view over that copy.
 */
#include "voice/prompters/OwnedPhraseRows.h"

void OwnedPhraseRows::Build(const WavPhraseRows& source) {
  const int count = source.GetCount();
  rows_ = std::make_unique<WavPhraseRow[]>(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) rows_[static_cast<std::size_t>(row)] = {source.GetWav(row), source.GetLabel(row)};
  view_ = WavPhraseRows(rows_.get(), count);
}
