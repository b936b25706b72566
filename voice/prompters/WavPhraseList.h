// The phrase list of the prompters that speak only from recordings: up to 16 row numbers, the
// first negative entry ends the list. Appending is bounded so that the list always keeps one
// ending entry; a part of a sentence that does not fit is dropped whole rather than cut.
#pragma once

#include <cstdint>
#include <initializer_list>

class SoundService;
class WavPhraseRows;

class WavPhraseList {
 public:
  static constexpr int kSize = 16;
  // The entries that can hold rows: the last one always ends the list.
  static constexpr int kCapacity = kSize - 1;
  static constexpr int kEnd = -1;
  // How long a phrase may wait in the sound manager's queue before it is dropped.
  static constexpr std::int32_t kValidityMs = 16000;

  WavPhraseList();

  int GetCount() const { return count_; }
  int operator[](int index) const { return entries_[index]; }
  bool IsEmpty() const { return count_ == 0; }

  // Appends the rows when all of them fit; otherwise nothing. False when they did not fit.
  bool Add(std::initializer_list<int> rows);
  bool Add(int row) { return Add({row}); }
  bool Append(const WavPhraseList& other);
  void Clear();

  // Hands the rows to the sound manager in order. A row outside the table has no path and is
  // skipped; the last phrase actually handed over carries the announcement's last flag.
  void Play(SoundService* sound, const WavPhraseRows& rows) const;

 private:
  int entries_[kSize];
  int count_ = 0;
};

// Plays one row as a phrase of its own with the given last flag; nothing for a row outside the
// table.
void PlayWavRow(SoundService* sound, const WavPhraseRows& rows, int row, bool last);

// Sub-codes 54, 56, 57 and 58 place the manoeuvre in or after a tunnel.
inline bool IsTunnelCode(int subCode) { return subCode == 54 || subCode == 56 || subCode == 57 || subCode == 58; }
