/*
 * Builds WAV and zlib-packed test data in memory, reads and writes it on the host, and pumps a
 * player until it is idle. The builders return bytes and touch no file. SinkSamples goes through
 * ReadFile, so a sink file that does not exist reads as no samples.
 */
#include "support/SoundFixtures.h"

#include <zlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "tools/wavgen/WavWriter.h"
#include "voice/sound/WaveOutPlayer.h"

namespace soundtest {

std::vector<std::uint8_t> WavFile(std::uint32_t samplesPerSec, std::uint16_t bits, std::uint16_t channels,
                                  const std::vector<std::uint8_t>& data) {
  return EncodeWav(WavFormat{samplesPerSec, bits, channels}, data);
}

std::vector<std::uint8_t> Samples16(std::size_t count, std::int16_t value) {
  const std::vector<std::uint8_t> file = EncodeWav16(22050, std::vector<std::int16_t>(count, value));
  // The 44 header bytes are cut off, leaving two bytes per sample: a count of 3 gives 6 bytes.
  return std::vector<std::uint8_t>(file.begin() + 44, file.end());
}

std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& plain, std::uint32_t statedLength) {
  // compress takes the buffer's capacity in size and puts the packed length there, hence the
  // resize after it.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<std::uint8_t> packed(size);
  compress(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()));
  packed.resize(size);
  std::vector<std::uint8_t> out;
  // The length goes lowest byte first: 300 becomes 2C 01 00 00. It is taken as given and not
  // checked against plain, so a test can state a length that does not match.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(statedLength >> shift));
  for (std::uint8_t byte : packed) out.push_back(byte);
  return out;
}

void WriteFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(hostPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::int16_t> SinkSamples(const std::string& hostPath) {
  const std::vector<std::uint8_t> bytes = ReadFile(hostPath);
  std::vector<std::int16_t> samples;
  // The size test must come first, since the tag and the length field are read without further
  // checks.
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return samples;
  const std::uint32_t size = bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) | (static_cast<std::uint32_t>(bytes[43]) << 24);
  // Reading stops at the stated data length or the end of the file, whichever comes first, and a
  // lone last byte is dropped.
  for (std::size_t at = 44; at + 1 < bytes.size() && at + 1 < 44 + static_cast<std::size_t>(size); at += 2) {
    samples.push_back(static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8)));
  }
  return samples;
}

bool PlayOut(WaveOutPlayer& player) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
  // A player that is already idle returns true without a single pump.
  while (player.PendingCount() > 0 || player.PlayingCount() > 0 || player.IsDeviceOpen()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    player.OnPumpTimer();
  }
  return true;
}

}  // namespace soundtest
