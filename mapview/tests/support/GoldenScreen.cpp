/*
 * Counts the pixels in which the composed screen differs from a stored PNG. The PNG is decoded to
 * packed RGB bytes and the screen comes as one COLORREF per pixel, so one index walks both. A
 * result of -1 means no comparison could be made, 0 a full match.
 */
#include "support/GoldenScreen.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Png.h"
#include "platform/Screen.h"

bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set between the two read calls, because the buffer size and the conversion to three bytes a
  // pixel both follow from it.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

int GoldenScreenDifferences(const std::string& goldenName) {
  const std::string golden = std::string(VELOMAR_SOURCE_DIR) + "/mapview/tests/data/" + goldenName;
  if (std::getenv("VELOMAR_UPDATE_GOLDEN") != nullptr && !ce::WriteScreenPng(golden)) return -1;
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  if (!ReadPngRgb(golden, width, height, rgb) || width * height != static_cast<int>(screen.size())) return -1;
  int different = 0;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    const ce::COLORREF c = screen[i];
    // A COLORREF keeps red in its lowest byte, so 0x000000C8 matches the PNG bytes 200, 0, 0.
    if ((c & 0xFF) != rgb[i * 3] || ((c >> 8) & 0xFF) != rgb[i * 3 + 1] || ((c >> 16) & 0xFF) != rgb[i * 3 + 2]) {
      ++different;
    }
  }
  // For review, in the test's working folder (the build tree).
  if (different > 0) ce::WriteScreenPng(goldenName + ".actual.png");
  return different;
}

std::uint32_t ScreenPixelAt(int x, int y) {
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  const int width = ce::screen::Read().width;
  return screen.at(static_cast<std::size_t>(y * width + x));
}
