// Writers of small image files for the image tests: Windows bitmaps in every variant the decoder
// meets (row order, palettes, bit fields, header versions), and whole files on the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BmpSpec {
  int width = 0;
  int height = 0;  // negative: rows stored top row first
  int bitCount = 24;
  std::uint32_t compression = 0;  // 0 plain, 1 run-length 8-bit, 3 bit fields
  std::uint32_t colourCount = 0;  // the header's colour-count field
  std::uint32_t infoSize = 40;    // 40, or 108 for the later header with the masks inside
  std::vector<std::uint32_t> masks;    // red, green, blue for bit fields
  std::vector<std::uint32_t> palette;  // 0xRRGGBB entries written as the colour table
  int gapBeforePixels = 0;             // bytes between the colour table and the pixel array
  // One value per pixel, top row first: a colour-table index for 8 bits and less, the packed
  // pixel for 16 and 32 bits, 0xRRGGBB for 24 bits.
  std::vector<std::uint32_t> pixels;
};

// The file bytes; rows are stored in the order the sign of the height gives, padded to 4 bytes.
std::vector<std::uint8_t> WriteBmp(const BmpSpec& spec);

// Six colours that every pixel format holds exactly (components 0 or 255).
std::uint32_t FixtureColour(int x, int y);
// 0xRRGGBB into 5:6:5, 4:4:4 and 8:8:8 pixels.
std::uint32_t Pack565(std::uint32_t rgb);
std::uint32_t Pack444(std::uint32_t rgb);

// Writes bytes to a file of the device (backslash path); false on failure.
bool WriteDeviceFile(const char* path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadHostFile(const std::string& path);
