// Pixel format codes of the graphics library and the row layout that follows from them.
#pragma once

#include <cstdint>

// 2 and 3: 8 bits (grey level or coverage); 4: 16-bit RGB 4:4:4; 5: 16-bit RGB 5:6:5, the display
// format; 6: 24-bit bytes blue, green, red; 7: 32-bit bytes blue, green, red, alpha. Code 1 names
// a one-bit mask that no surface type creates. Every other code is unsupported.
using PixelFormat = int;

namespace PixelFormats {

constexpr PixelFormat kMask1 = 1;
constexpr PixelFormat kGrey8 = 2;
constexpr PixelFormat kGrey8Alt = 3;
constexpr PixelFormat kRgb444 = 4;
constexpr PixelFormat kRgb565 = 5;
constexpr PixelFormat kRgb24 = 6;
constexpr PixelFormat kRgb32 = 7;

// 8 for codes 2 and 3, 16 for 4 and 5, 24 for 6, 32 for 7, 0 for any other code.
int BitsPerPixel(PixelFormat format);
// (bits per pixel + 7) >> 3.
int BytesPerPixel(int bitsPerPixel);
// Rows are padded to a multiple of 4 bytes: ((width x bits + 31) / 32) x 4. A negative width has
// no row (0).
int Stride(int width, int bitsPerPixel);

}  // namespace PixelFormats
