#include "voice/sound/SoundBuffer.h"

#include <algorithm>

namespace {
std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
std::uint32_t U32(const std::uint8_t* at) { return U16(at) | (static_cast<std::uint32_t>(U16(at + 2)) << 16); }
}  // namespace

SoundBuffer::SoundBuffer(std::unique_ptr<std::uint8_t[]> data, std::uint32_t length, const std::uint8_t* format)
    : data_(std::move(data)), length_(length) {
  std::copy(format, format + kFormatBytes, format_.begin());
}

std::uint16_t SoundBuffer::GetChannels() const { return U16(&format_[2]); }
std::uint32_t SoundBuffer::GetSamplesPerSec() const { return U32(&format_[4]); }
std::uint16_t SoundBuffer::GetBitsPerSample() const { return U16(&format_[14]); }

ce::WAVEFORMATEX SoundBuffer::ToWaveFormat() const {
  ce::WAVEFORMATEX format{};
  format.wFormatTag = U16(&format_[0]);
  format.nChannels = U16(&format_[2]);
  format.nSamplesPerSec = U32(&format_[4]);
  format.nAvgBytesPerSec = U32(&format_[8]);
  format.nBlockAlign = U16(&format_[12]);
  format.wBitsPerSample = U16(&format_[14]);
  format.cbSize = 0;
  return format;
}

// The difference, not the two values, is compared as signed: comparing the values themselves made
// every sound expire at once for 24.8 days after the tick count passed 2^31.
bool SoundBuffer::IsExpired(std::uint32_t now) const {
  return static_cast<std::int32_t>(now - (timeStamp + validity)) > 0;
}
