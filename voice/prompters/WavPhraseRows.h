// The phrase table of a prompter that speaks only from recordings: rows of a WAV path (relative
// to the sound manager's audio folder, always beginning "Audio\") and a label. The labels are not
// spoken; a row whose path is "Audio\" alone names no recording and stands for a slot of the
// shared numbering that the language has no word for. What each recording says is written in the
// language's phrase list (data/voice/<code>.tsv).
#pragma once

struct WavPhraseRow {
  const char* path;
  const char* label;
};

class WavPhraseRows {
 public:
  template <int N>
  constexpr explicit WavPhraseRows(const WavPhraseRow (&rows)[N]) : rows_(rows), count_(N) {}
  constexpr WavPhraseRows(const WavPhraseRow* rows, int count) : rows_(rows), count_(count) {}

  int GetCount() const { return count_; }
  // The row's path; null when the row is negative or not below the row count.
  const char* GetWav(int row) const { return row >= 0 && row < count_ ? rows_[row].path : nullptr; }
  const char* GetLabel(int row) const { return row >= 0 && row < count_ ? rows_[row].label : nullptr; }

 private:
  const WavPhraseRow* rows_;
  int count_;
};
