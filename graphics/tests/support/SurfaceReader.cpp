/*
 * Reads surface pixels back as colours and derives from them the bounding box and count of painted
 * pixels. Both ignore alpha, so a black pixel counts as unpainted however opaque it is.
 */
#include "support/SurfaceReader.h"

#include "graphics/render/PixelKernels.h"
#include "graphics/surface/Surface.h"
#include "platform/Png.h"

Color4 ColourAt(const Surface& surface, int x, int y) {
  // The surface must have pixels and the point must lie inside it; nothing is checked here.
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
  // Starts inside out, so the first painted pixel sets all four edges; with none, right stays -1,
  // left of left.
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
      // The comparison adds 1 or 0.
      count += (c.red | c.green | c.blue) != 0;
    }
  }
  return count;
}

bool WritePng(const Surface& surface, const char* path, int scale) {
  return ce::WriteBitmapPng(surface.GetBitmapHandle(), path, scale);
}
