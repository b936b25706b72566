/*
 * Puts test files on the simulated device and compares the composed screen with golden images on
 * the host. Images are encoded in memory and fonts come from the generator; both then pass through
 * WriteDeviceBytes, which also makes the folders. Golden files bypass the device and are read
 * straight from the source tree.
 */
#include "support/DeviceImages.h"

#include <png.h>

#include "foundation/File.h"
#include "tools/fontgen/BitmapFontGenerator.h"
#include "foundation/String.h"
#include "platform/Files.h"
#include "platform/Png.h"
#include "platform/Screen.h"

#include <cstdlib>

#include <string>

bool WriteDeviceBytes(const char* path, const std::vector<std::uint8_t>& bytes) {
  // The folders on the way are made first.
  const std::string whole(path);
  // The search starts at 1 to skip the leading backslash. For \Skins\test.skn only \Skins is made,
  // since the last part is the file.
  for (size_t slash = whole.find('\\', 1); slash != std::string::npos; slash = whole.find('\\', slash + 1)) {
    const std::string folder = whole.substr(0, slash);
    const std::u16string wide(folder.begin(), folder.end());
    // The result is ignored because the folder may already exist; a folder that is really missing
    // shows up when the file is opened.
    ce::CreateDirectory(wide.c_str(), nullptr);
  }
  File file{String(path)};
  if (file.Open() != 0) return false;
  std::uint32_t written = 0;
  // Without bytes the write is skipped and written stays 0, which equals the size, so an empty
  // file counts as success.
  const bool ok = bytes.empty() || file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written) == 0;
  file.Close();
  return ok && written == bytes.size();
}

bool WriteDevicePng(const char* path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports the size needed; the second call encodes. Row stride 0
  // means tightly packed rows, so a 2 x 2 RGB image takes 12 bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return false;
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return false;
  bytes.resize(size);
  return WriteDeviceBytes(path, bytes);
}

bool ReadHostPngRgb(const char* path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  // The format has to be set between the two read calls: PNG_IMAGE_SIZE depends on it, and libpng
  // converts the pixels to it.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

int ScreenDifferences(const char* goldenName) {
  const std::string golden = std::string(VELOMAR_SOURCE_DIR) + "/skin/tests/data/" + goldenName;
  if (std::getenv("VELOMAR_UPDATE_GOLDEN") && !ce::WriteScreenPng(golden)) return -1;
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  if (!ReadHostPngRgb(golden.c_str(), width, height, rgb) || width * height != static_cast<int>(screen.size())) {
    return -1;
  }
  int different = 0;
  for (size_t i = 0; i < screen.size(); ++i) {
    const ce::COLORREF c = screen[i];
    // A COLORREF keeps red in its lowest byte, so 0x332211 matches the bytes 0x11, 0x22, 0x33. A
    // pixel counts once, however many channels differ.
    if ((c & 0xFF) != rgb[i * 3] || ((c >> 8) & 0xFF) != rgb[i * 3 + 1] || ((c >> 16) & 0xFF) != rgb[i * 3 + 2]) {
      ++different;
    }
  }
  return different;
}

bool WriteGeneratedFont(const char* path, const char* outlinePath) {
  BitmapFontOptions options;
  options.cellHeight = 14;
  BitmapFontFiles files;
  std::string error;
  if (!GenerateBitmapFont(options, &files, &error)) return false;
  return WriteDeviceBytes(path, files.main) && (!outlinePath || WriteDeviceBytes(outlinePath, files.outline));
}
