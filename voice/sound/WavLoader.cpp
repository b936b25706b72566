/*
 * Reads a sound file whole, turns its bytes into one SoundBuffer and hands that to the target
 * player, which starts once the sound marked last arrives. Decode does the conversion without
 * touching member state; Play and EndWithoutSound keep leadIn_, which stays set until a sound has
 * been decoded and is set again by the last one. A last sound that fails still starts the player,
 * because earlier ones may be waiting in its queue.
 */
#include "voice/sound/WavLoader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "foundation/File.h"
#include "foundation/String.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WaveOutPlayer.h"

namespace {

// Offsets of the canonical header.
constexpr std::size_t kFormatAt = 20;
constexpr std::size_t kChannelsAt = 22;
constexpr std::size_t kSamplesPerSecAt = 24;
constexpr std::size_t kBlockAlignAt = 32;
constexpr std::size_t kBitsPerSampleAt = 34;
constexpr std::size_t kDataSizeAt = 40;

constexpr std::uint32_t kReadAccess = 0x80000000u;
constexpr std::uint32_t kOpenExisting = 3;

// Assembles little-endian values byte by byte, so the address needs no alignment: 0x44 0xAC gives
// 0xAC44, or 44100.
std::uint16_t U16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
std::uint32_t U32(const std::uint8_t* at) { return U16(at) | (static_cast<std::uint32_t>(U16(at + 2)) << 16); }

// Unpacks a compressed file into exactly its stated length; false for anything else.
bool Unpack(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out) {
  // The caller has checked that these four bytes exist.
  const std::uint32_t length = U32(file.data());
  if (length > WavLoader::kMaxSoundBytes || length < WavLoader::kHeaderBytes) return false;
  out.resize(length);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(file.data() + 4);
  stream.avail_in = static_cast<uInt>(file.size() - 4);
  stream.next_out = out.data();
  stream.avail_out = length;
  // The output has exactly the stated size, so one call must finish the stream. A longer stream
  // does not reach Z_STREAM_END, and a shorter one leaves avail_out above zero.
  const int result = inflate(&stream, Z_FINISH);
  const bool whole = result == Z_STREAM_END && stream.avail_out == 0;
  inflateEnd(&stream);
  return whole;
}

}  // namespace

bool WavLoader::Accepts(const String& path) {
  const String narrow(kEncodingNarrow, path);
  const char* text = narrow.GetNarrow();
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length < 3) return false;
  char tail[3];
  for (int i = 0; i < 3; ++i) {
    const auto c = static_cast<unsigned char>(text[length - 3 + i]);
    tail[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return std::memcmp(tail, "WAV", 3) == 0;
}

int WavLoader::Play(const String& path, int category, std::int32_t validityMs, bool last) {
  std::vector<std::uint8_t> bytes;
  {
    File file(path, kReadAccess, 0, kOpenExisting);
    if (file.Open() != 0) {
      EndWithoutSound(last);
      return 0;
    }
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::uint32_t count = 0;
    const bool sized = file.GetSize(low, high) == 0 && high == 0 && low <= kMaxSoundBytes;
    if (sized) {
      bytes.resize(low);
      if (low > 0) file.Read(bytes.data(), low, count);
    }
    file.Close();
    // An empty file passes here without a read and is rejected by Decode, so it returns 1, whereas
    // a file that cannot be read returns 0.
    if (!sized || count < low) {
      EndWithoutSound(last);
      return 0;
    }
  }
  std::unique_ptr<SoundBuffer> buffer = Decode(bytes, leadIn_);
  if (!buffer) {
    EndWithoutSound(last);
    return 1;
  }
  buffer->validity = static_cast<std::uint32_t>(validityMs);
  buffer->category = static_cast<std::int16_t>(category);
  buffer->startFlag = last ? 1 : 0;
  leadIn_ = last;
  // The player takes ownership. Without a target the buffer is freed on return.
  if (WaveOutPlayer* player = GetTarget()) player->Enqueue(buffer.release());
  return 1;
}

void WavLoader::EndWithoutSound(bool last) {
  // A failed sound in the middle leaves leadIn_ alone, so the silence goes to the next one that
  // decodes.
  if (!last) return;
  leadIn_ = true;
  if (WaveOutPlayer* player = GetTarget()) player->Start();
}

std::unique_ptr<SoundBuffer> WavLoader::Decode(const std::vector<std::uint8_t>& file, bool leadIn) const {
  std::vector<std::uint8_t> unpacked;
  const std::vector<std::uint8_t>* plain = &file;
  if (file.size() < 4 || std::memcmp(file.data(), "RIFF", 4) != 0) {
    if (file.size() < 4 || !Unpack(file, unpacked)) return nullptr;
    plain = &unpacked;
  }
  if (plain->size() < kHeaderBytes) return nullptr;
  const std::uint8_t* head = plain->data();
  const std::uint32_t channels = U16(head + kChannelsAt);
  const std::uint32_t samplesPerSec = U32(head + kSamplesPerSecAt);
  const std::uint32_t bits = U16(head + kBitsPerSampleAt);
  const std::uint32_t dataSize = U32(head + kDataSizeAt);
  if (dataSize > kMaxSoundBytes) return nullptr;

  std::uint32_t leadInBytes = 0;
  std::uint8_t silence = 0;
  if (leadIn && (bits == 8 || bits == 16)) {
    // At 11025 Hz, 8 bits and one channel this gives 771 bytes, and the mask below makes it the
    // even 770.
    leadInBytes = ((samplesPerSec * kLeadInMs) / 1000) * bits * channels / 8;
    leadInBytes &= ~1u;
    // 8-bit samples are unsigned, so their silence lies at mid-range instead of zero.
    silence = bits == 8 ? 0x7F : 0;
  }
  if (leadInBytes > kMaxSoundBytes) return nullptr;  // a sample rate no device plays

  // A file with fewer samples than its header says plays the whole frames it holds: a few bytes
  // that claim megabytes of sound take neither the memory nor minutes of the voice channel.
  std::uint32_t present = static_cast<std::uint32_t>(std::min<std::size_t>(plain->size() - kHeaderBytes, dataSize));
  const std::uint32_t blockAlign = U16(head + kBlockAlignAt);
  // With 403 bytes present of 1000 stated and a block of 4, 400 are played.
  if (present < dataSize && blockAlign > 1) present -= present % blockAlign;
  const std::uint32_t length = leadInBytes + present;
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[length == 0 ? 1 : length]);
  std::memset(data.get(), silence, leadInBytes);
  std::memcpy(data.get() + leadInBytes, head + kHeaderBytes, present);
  return std::make_unique<SoundBuffer>(std::move(data), length, head + kFormatAt);
}
