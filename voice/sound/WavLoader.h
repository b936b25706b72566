// Reads WAV sound files, plain (RIFF WAVE in the canonical 44-byte layout, read at fixed offsets)
// or compressed (the unpacked length, then a zlib stream of the plain file), and queues each as
// one buffer. The first sound of an announcement gets 70 ms of silence in front, so that an
// amplifier that has just been switched on does not swallow its start.
//
// Sizes from the file are checked before use: a file shorter than its header, a compressed
// stream that ends before its stated length, or lengths above kMaxSoundBytes are dropped, and
// nothing is read beyond the bytes present.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "voice/sound/SoundLoader.h"

class SoundBuffer;

class WavLoader : public SoundLoader {
 public:
  static constexpr std::uint32_t kHeaderBytes = 44;
  static constexpr std::uint32_t kMaxSoundBytes = 16u << 20;  // the file, its unpacked form, its samples
  static constexpr std::uint32_t kLeadInMs = 70;

  SoundLoader* CreateSource() override { return this; }
  // Paths whose last three characters are "WAV" in any case.
  bool Accepts(const String& path) override;
  int Play(const String& path, int category, std::int32_t validityMs, bool last) override;
  void OnAnnouncementEnd() override { leadIn_ = true; }

  // The sound of a whole file's bytes, or null when they do not hold one (no file involved).
  std::unique_ptr<SoundBuffer> Decode(const std::vector<std::uint8_t>& file, bool leadIn) const;
  bool GetLeadIn() const { return leadIn_; }

 private:
  // The announcement ends here without a queued sound: what waits starts playing.
  void EndWithoutSound(bool last);

  std::atomic<bool> leadIn_{true};
};
