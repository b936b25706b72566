/*
 * Collects table rows in a fixed array, then plays them in two passes, first resolving paths and
 * then handing them to the sound service. Rows without a recording drop out in the first pass.
 */
#include "voice/prompters/WavPhraseList.h"

#include "foundation/SoundService.h"
#include "voice/prompters/RecordingPath.h"
#include "voice/prompters/WavPhraseRows.h"

namespace {

const char* Recording(const WavPhraseRows& rows, int row) {
  const char* path = rows.GetWav(row);
  return NamesARecording(path) ? path : nullptr;
}

}  // namespace

WavPhraseList::WavPhraseList() { Clear(); }

bool WavPhraseList::Add(std::initializer_list<int> rows) {
  // With 14 rows held, adding two would make 16, above kCapacity (15), so neither is stored and
  // kEnd stays in the last slot.
  if (count_ + static_cast<int>(rows.size()) > kCapacity) return false;
  for (int row : rows) entries_[count_++] = row;
  return true;
}

bool WavPhraseList::Append(const WavPhraseList& other) {
  if (count_ + other.count_ > kCapacity) return false;
  for (int i = 0; i < other.count_; ++i) entries_[count_++] = other.entries_[i];
  return true;
}

void WavPhraseList::Clear() {
  for (int& entry : entries_) entry = kEnd;
  count_ = 0;
}

void WavPhraseList::Play(SoundService* sound, const WavPhraseRows& rows) const {
  if (sound == nullptr) return;
  // The paths are looked up first so that the last one handed over is known when the final
  // entries lie outside the table.
  const char* paths[kSize] = {};
  // Counts only playable paths: if the final row has none, the flag moves to the one before it.
  // With no playable row, nothing is sent.
  int n = 0;
  for (int i = 0; i < kSize && entries_[i] >= 0; ++i) {
    if (const char* path = Recording(rows, entries_[i])) paths[n++] = path;
  }
  for (int i = 0; i < n; ++i) sound->PlayWave(paths[i], kValidityMs, i + 1 == n);
}

void PlayWavRow(SoundService* sound, const WavPhraseRows& rows, int row, bool last) {
  const char* path = Recording(rows, row);
  if (sound != nullptr && path != nullptr) sound->PlayWave(path, WavPhraseList::kValidityMs, last);
}
