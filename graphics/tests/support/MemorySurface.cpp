/*
 * Sizes the pixel buffer as stride times height and fills it; a height below zero gives no pixels.
 */
#include "support/MemorySurface.h"

MemorySurface::MemorySurface(int width, int height, PixelFormat format, std::uint8_t fill)
    : width_(width),
      height_(height),
      format_(format),
      stride_(PixelFormats::Stride(width, PixelFormats::BitsPerPixel(format))),
      pixels_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height > 0 ? height : 0), fill) {}
