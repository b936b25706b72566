/*
 * Derives bits, bytes and row length from a format code, with 0 for an unknown one.
 */
#include "graphics/surface/PixelFormat.h"

namespace PixelFormats {

int BitsPerPixel(PixelFormat format) {
  switch (format) {
    case kGrey8:
    case kGrey8Alt:
      return 8;
    case kRgb444:
    case kRgb565:
      return 16;
    case kRgb24:
      return 24;
    case kRgb32:
      return 32;
    default:
      return 0;
  }
}

int BytesPerPixel(int bitsPerPixel) { return (bitsPerPixel + 7) >> 3; }

int Stride(int width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  // 64-bit, since the product can pass INT32_MAX: 100,000,000 pixels of 32 bits make 3,200,000,000
  // bits, yet the stride of 400,000,000 fits.
  const std::int64_t bits = static_cast<std::int64_t>(width) * bitsPerPixel;
  const std::int64_t stride = ((bits + 31) / 32) * 4;
  return stride > INT32_MAX ? 0 : static_cast<int>(stride);
}

}  // namespace PixelFormats
