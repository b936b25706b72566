/*
 * Collects equal-sized cut-outs of the composed screen as RGB tiles and lays them out row by row
 * in one PNG, which is compared pixel by pixel with a stored golden picture. Tiles appear in the
 * order they were added, so a golden picture matches only while that order and the column count
 * stay the same.
 */
#include "support/IconSheet.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Screen.h"
#include "support/GoldenScreen.h"

// Parts of the tile that fall outside the screen stay black, so x and y may be negative or reach
// past the edge.
void IconSheet::AddScreenTile(int x, int y) {
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  const int width = ce::screen::Read().width;
  const int height = static_cast<int>(screen.size()) / (width > 0 ? width : 1);
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileWidth_ * tileHeight_ * 3), 0);
  for (int row = 0; row < tileHeight_; ++row) {
    for (int column = 0; column < tileWidth_; ++column) {
      const int sx = x + column;
      const int sy = y + row;
      if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
      const ce::COLORREF c = screen[static_cast<std::size_t>(sy * width + sx)];
      std::uint8_t* p = &tile[static_cast<std::size_t>((row * tileWidth_ + column) * 3)];
      // A COLORREF keeps red in its lowest byte: 0x0000CCFF becomes 255, 204, 0.
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  }
  tiles_.push_back(std::move(tile));
}

int IconSheet::Height() const {
  // Rounds up so that a partly filled last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3
  // rows.
  const int rows = (static_cast<int>(tiles_.size()) + columns_ - 1) / columns_;
  return rows * tileHeight_;
}

bool IconSheet::Write(const std::string& path) const {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(Width() * Height() * 3), 0);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    // With 3 columns, tile 4 lands in column 1 of row 1, counted from zero.
    const int left = static_cast<int>(i) % columns_ * tileWidth_;
    const int top = static_cast<int>(i) / columns_ * tileHeight_;
    for (int row = 0; row < tileHeight_; ++row) {
      const std::uint8_t* from = &tiles_[i][static_cast<std::size_t>(row * tileWidth_ * 3)];
      std::copy(from, from + tileWidth_ * 3, &rgb[static_cast<std::size_t>(((top + row) * Width() + left) * 3)]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(Width());
  image.height = static_cast<png_uint_32>(Height());
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Returns the number of differing pixels, or -1 when a picture can't be written or read or the
// golden size differs; callers must not take -1 for a match. With VELOMAR_UPDATE_GOLDEN set, the
// golden is rewritten first and then compared as usual.
int IconSheet::Differences(const std::string& goldenName) const {
  const std::string golden = std::string(VELOMAR_SOURCE_DIR) + "/guidanceui/tests/data/" + goldenName;
  if (std::getenv("VELOMAR_UPDATE_GOLDEN") != nullptr && !Write(golden)) return -1;
  const std::string actual = goldenName + ".actual.png";
  if (!Write(actual)) return -1;
  int width = 0, height = 0, mineWidth = 0, mineHeight = 0;
  std::vector<std::uint8_t> expected, got;
  if (!ReadPngRgb(golden, width, height, expected) || width != Width() || height != Height()) return -1;
  if (!ReadPngRgb(actual, mineWidth, mineHeight, got)) return -1;
  int different = 0;
  for (std::size_t i = 0; i + 2 < got.size() && i + 2 < expected.size(); i += 3) {
    if (got[i] != expected[i] || got[i + 1] != expected[i + 1] || got[i + 2] != expected[i + 2]) ++different;
  }
  // The actual picture stays only when it differs.
  if (different == 0) std::remove(actual.c_str());
  return different;
}
