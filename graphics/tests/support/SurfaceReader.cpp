#include "support/SurfaceReader.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "graphics/render/PixelKernels.h"
#include "graphics/surface/Surface.h"

Color4 ColourAt(const Surface& surface, int x, int y) {
  const std::uint8_t* p = surface.GetBits() + y * surface.GetStride() + x * surface.GetBytesPerPixel();
  switch (surface.GetFormat()) {
    case PixelFormats::kRgb444:
      return Pixel444::Unpack(p);
    case PixelFormats::kRgb565:
      return Pixel565::Unpack(p);
    case PixelFormats::kRgb24:
      return Pixel24::Unpack(p);
    case PixelFormats::kRgb32:
      return Pixel32::Unpack(p);
    default:
      return Color4{p[0], p[0], p[0], 255};
  }
}

GfxRect PaintedBox(const Surface& surface) {
  GfxRect box{surface.GetWidth(), surface.GetHeight(), -1, -1};
  for (int y = 0; y < surface.GetHeight(); ++y) {
    for (int x = 0; x < surface.GetWidth(); ++x) {
      const Color4 c = ColourAt(surface, x, y);
      if (c.red == 0 && c.green == 0 && c.blue == 0) continue;
      if (x < box.left) box.left = x;
      if (y < box.top) box.top = y;
      if (x > box.right) box.right = x;
      if (y > box.bottom) box.bottom = y;
    }
  }
  return box;
}

int PaintedCount(const Surface& surface) {
  int count = 0;
  for (int y = 0; y < surface.GetHeight(); ++y) {
    for (int x = 0; x < surface.GetWidth(); ++x) {
      const Color4 c = ColourAt(surface, x, y);
      count += (c.red | c.green | c.blue) != 0;
    }
  }
  return count;
}

bool WritePng(const Surface& surface, const char* path, int scale) {
  if (scale < 1) return false;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, surface.GetWidth() * scale, surface.GetHeight() * scale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(surface.GetWidth()) * scale * 3);
  for (int y = 0; y < surface.GetHeight(); ++y) {
    for (int x = 0; x < surface.GetWidth() * scale; ++x) {
      const Color4 c = ColourAt(surface, x / scale, y);
      row[3 * x] = c.red;
      row[3 * x + 1] = c.green;
      row[3 * x + 2] = c.blue;
    }
    for (int i = 0; i < scale; ++i) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}
