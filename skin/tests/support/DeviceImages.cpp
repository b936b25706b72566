#include "support/DeviceImages.h"

#include <png.h>

#include "foundation/File.h"
#include "foundation/String.h"
#include "platform/Files.h"

#include <string>

bool WriteDeviceBytes(const char* path, const std::vector<std::uint8_t>& bytes) {
  // The folders on the way are made first.
  const std::string whole(path);
  for (size_t slash = whole.find('\\', 1); slash != std::string::npos; slash = whole.find('\\', slash + 1)) {
    const std::string folder = whole.substr(0, slash);
    const std::u16string wide(folder.begin(), folder.end());
    ce::CreateDirectory(wide.c_str(), nullptr);
  }
  File file{String(path)};
  if (file.Open() != 0) return false;
  std::uint32_t written = 0;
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
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}
