// Writes PCM sound as WAV files in the canonical 44-byte layout that the WAV loader reads: the
// start chime of the device image, and the phrase files of the voice folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavFormat {
  std::uint32_t samplesPerSec = 22050;
  std::uint16_t bitsPerSample = 16;
  std::uint16_t channels = 1;
};

// The whole file: header, then the sample bytes as given.
std::vector<std::uint8_t> EncodeWav(const WavFormat& format, const std::vector<std::uint8_t>& data);
// 16-bit mono samples at the rate.
std::vector<std::uint8_t> EncodeWav16(std::uint32_t samplesPerSec, const std::vector<std::int16_t>& samples);
// False when the file cannot be written.
bool WriteWavFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes);

// The start chime: two bell-like notes falling a fourth, 650 ms, at the rate.
std::vector<std::int16_t> StartChime(std::uint32_t samplesPerSec);
