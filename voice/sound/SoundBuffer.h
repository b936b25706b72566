// One sound on its way to the loudspeaker: PCM bytes in the platform's wave format, how long it
// may wait, its volume category and whether queuing it starts the player.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/WaveOut.h"

class SoundBuffer {
 public:
  static constexpr std::size_t kFormatBytes = 16;

  // Takes the bytes; `format` is the 16-byte PCM wave format (tag, channels, samples per second,
  // average bytes per second, block alignment, bits per sample; little-endian).
  SoundBuffer(std::unique_ptr<std::uint8_t[]> data, std::uint32_t length, const std::uint8_t* format);
  virtual ~SoundBuffer() = default;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  std::uint8_t* GetData() const { return data_.get(); }
  std::uint32_t GetLength() const { return length_; }
  // The speech queue fills a buffer block by block.
  void SetLength(std::uint32_t length) { length_ = length; }
  const std::array<std::uint8_t, kFormatBytes>& GetFormat() const { return format_; }
  std::uint16_t GetChannels() const;
  std::uint32_t GetSamplesPerSec() const;
  std::uint16_t GetBitsPerSample() const;
  // The platform's format record with no extra bytes.
  ce::WAVEFORMATEX ToWaveFormat() const;

  // Expired when the time stamp plus the validity lies before `now` (wrap-safe tick arithmetic).
  bool IsExpired(std::uint32_t now) const;

  ce::WAVEHDR* header = nullptr;  // while the device holds the buffer
  std::uint32_t timeStamp = 0;    // ms tick: when queued, then when written
  std::uint32_t validity = 0;     // ms it may wait from the time stamp
  std::int16_t category = 0;      // 0 voice, 1 the second play interface
  std::uint8_t startFlag = 1;     // queuing it starts the player

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::uint32_t length_;
  std::array<std::uint8_t, kFormatBytes> format_{};
};
