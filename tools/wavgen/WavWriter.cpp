/*
 * Turns sound samples into WAV bytes in memory and stores finished bytes on disk. Samples come
 * from a caller or from StartChime; EncodeWav16 turns them into bytes, EncodeWav puts the header
 * in front, and WriteWavFile writes the result as it is given. The functions share no state.
 */
#include "tools/wavgen/WavWriter.h"

#include <cmath>
#include <fstream>

namespace {

// Low byte first, whatever the host's byte order; bits above 16 are dropped. 22050 is 0x5622 and
// goes out as 22 56.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const WavFormat& format, const std::vector<std::uint8_t>& data) {
  // Bytes in one sample of all channels together: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  const std::uint32_t block = static_cast<std::uint32_t>(format.channels) * format.bitsPerSample / 8;
  std::vector<std::uint8_t> out;
  out.reserve(44 + data.size());
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 6 data bytes
  // give 42.
  Put32(out, static_cast<std::uint32_t>(36 + data.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, format.channels);
  Put32(out, format.samplesPerSec);
  Put32(out, format.samplesPerSec * block);
  Put16(out, block);
  Put16(out, format.bitsPerSample);
  PutTag(out, "data");
  Put32(out, static_cast<std::uint32_t>(data.size()));
  for (std::uint8_t byte : data) out.push_back(byte);
  return out;
}

std::vector<std::uint8_t> EncodeWav16(std::uint32_t samplesPerSec, const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> data;
  data.reserve(samples.size() * 2);
  // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
  for (std::int16_t sample : samples) Put16(data, static_cast<std::uint16_t>(sample));
  return EncodeWav(WavFormat{samplesPerSec, 16, 1}, data);
}

bool WriteWavFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<std::int16_t> StartChime(std::uint32_t samplesPerSec) {
  const double pi = std::acos(-1.0);
  struct Note {
    double hertz;
    double seconds;
  };
  // A5 then E5: the fall of a fourth that reads as "ready".
  const Note notes[] = {{880.0, 0.25}, {659.25, 0.40}};
  const double attack = 0.005;  // s: no click at the note's start
  const double amplitude = 0.45 * 32767.0;
  std::vector<std::int16_t> samples;
  for (const Note& note : notes) {
    // The fraction is cut off: 0.25 s at 22050 Hz is 5512.5, so 5512 samples.
    const auto count = static_cast<std::size_t>(note.seconds * samplesPerSec);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / samplesPerSec;
      // Rises over the first 5 ms, decays exponentially and fades linearly to zero at the note's
      // end, so the notes join without a jump.
      const double envelope = std::min(1.0, t / attack) * std::exp(-t * 6.0) * (1.0 - t / note.seconds);
      // A bell: the fundamental with a softer octave above it.
      const double wave = std::sin(2 * pi * note.hertz * t) + 0.3 * std::sin(4 * pi * note.hertz * t);
      // The two sines sum to less than 1.3 in size, so dividing by 1.3 keeps samples within 0.45 *
      // 32767, about 14745, and the cast cannot overflow.
      samples.push_back(static_cast<std::int16_t>(std::lround(amplitude * envelope * wave / 1.3)));
    }
  }
  return samples;
}
