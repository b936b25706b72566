// A prompter's own copy of its recordings table, made on the heap when the prompter is made and
// freed with it: every row and the row array belong to the prompter.
#pragma once

#include <memory>

#include "voice/prompters/WavPhraseRows.h"

class OwnedPhraseRows {
 public:
  OwnedPhraseRows() = default;
  OwnedPhraseRows(const OwnedPhraseRows&) = delete;
  OwnedPhraseRows& operator=(const OwnedPhraseRows&) = delete;

  // Copies the rows of the constant table.
  void Build(const WavPhraseRows& source);
  const WavPhraseRows& Rows() const { return view_; }
  int GetCount() const { return view_.GetCount(); }

 private:
  std::unique_ptr<WavPhraseRow[]> rows_;
  WavPhraseRows view_{nullptr, 0};
};
