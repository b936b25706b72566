/*
 * Builds Windows bitmap files in memory, supplies colours for their pixels, and writes or reads
 * whole files. WriteBmp appends the fields in file order, leaves zeros for the pixel offset and
 * file size, and patches both once the length is known. It does not check the spec, so a header
 * may contradict its data. FixtureColour gives 0xRRGGBB values, which go into a spec as they are
 * for 24 bits or through a packing function for 16.
 */
#include "support/ImageFixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "foundation/File.h"
#include "foundation/String.h"

namespace {

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12. Higher bits are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Overwrites in place; the four bytes must already exist.
void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> WriteBmp(const BmpSpec& spec) {
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 0);  // file size, set below
  Put32(out, 0);
  Put32(out, 0);  // pixel offset, set below
  const std::size_t header = out.size();
  Put32(out, spec.infoSize);
  Put32(out, static_cast<std::uint32_t>(spec.width));
  Put32(out, static_cast<std::uint32_t>(spec.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(spec.bitCount));
  // Goes into the header only; the rows below are written plain whatever it says.
  Put32(out, spec.compression);
  Put32(out, 0);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, spec.colourCount);
  Put32(out, 0);
  // With infoSize 40 the masks follow the header. With 108 they lie inside it, and the loop below
  // adds the missing 56 zeros after 40 + 12 bytes.
  for (std::uint32_t m : spec.masks) Put32(out, m);
  while (out.size() < header + spec.infoSize) out.push_back(0);
  for (std::uint32_t c : spec.palette) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(0);
  }
  // Filler that is not zero, so a reader that ignores the pixel offset gets wrong pixels.
  out.insert(out.end(), static_cast<std::size_t>(spec.gapBeforePixels), 0xEE);
  Set32(out, 10, static_cast<std::uint32_t>(out.size()));

  const int rows = std::abs(spec.height);
  const int width = std::abs(spec.width);
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words, 12 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * spec.bitCount + 31) / 32) * 4;
  for (int stored = 0; stored < rows; ++stored) {
    // A positive height stores the bottom row first: of 3 rows, the first stored is y = 2.
    const int y = spec.height < 0 ? stored : rows - 1 - stored;
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::size_t index = static_cast<std::size_t>(y) * width + x;
      // Pixels missing from the list become 0.
      const std::uint32_t v = index < spec.pixels.size() ? spec.pixels[index] : 0;
      switch (spec.bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::size_t bit = static_cast<std::size_t>(x) * spec.bitCount;
          // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0. The index must fit bitCount, or it spills into its neighbour.
          row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - spec.bitCount - bit % 8));
          break;
        }
        case 16:
          row[2 * x] = static_cast<std::uint8_t>(v);
          row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        case 24:
          row[3 * x] = static_cast<std::uint8_t>(v);
          row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
          break;
        default:
          for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
          break;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  Set32(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

std::uint32_t FixtureColour(int x, int y) {
  static const std::uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00, 0x00FFFF};
  // Each row is shifted by two colours, so neighbours differ across and down; the pattern repeats
  // after three rows. Coordinates must not be negative.
  return kColours[(x + 2 * y) % 6];
}

std::uint32_t Pack565(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Drops the low bits without rounding: 0xFF8000 gives 0xFC00.
  return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
}

std::uint32_t Pack444(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
}

bool WriteDeviceFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  File file{String(path)};
  if (file.Open() != 0) return false;
  std::uint32_t written = 0;
  // A short write also counts as failure, and the file is closed either way.
  const bool ok = file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written) == 0 &&
                  written == bytes.size();
  file.Close();
  return ok;
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<std::uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
