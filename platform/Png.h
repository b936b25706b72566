// PNG pictures of bitmaps: screenshots of the screen surface, pictures of drawn bitmaps for tests
// and the skin generator.
#pragma once

#include <string>

#include "platform/Types.h"

namespace ce {

// Writes the bitmap (any DIB format) as 8-bit RGB, each pixel as the bitmap's colour with zero low
// bits (a 5:6:5 value unpacked as BitBlt does) and enlarged to a square of scale x scale pixels;
// false when the handle is not a bitmap, the scale is below 1 or the file cannot be written.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path, int scale = 1);
// Writes a 32-bit bitmap (bytes blue, green, red, alpha) as 8-bit RGBA, alpha as stored; false
// for any other format or when the file cannot be written.
bool WriteBitmapPngWithAlpha(HBITMAP bitmap, const std::string& path);
// Writes an 8-bit bitmap's bytes as 8-bit grey values (the colour table is not read): masks whose
// bytes are coverage. False for any other format or when the file cannot be written.
bool WriteBitmapPngGrey(HBITMAP bitmap, const std::string& path);
// A screenshot: the whole screen as it shows (platform/Screen.h Compose).
bool WriteScreenPng(const std::string& path);

}  // namespace ce
