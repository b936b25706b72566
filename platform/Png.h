// PNG pictures of bitmaps: screenshots of the screen surface, pictures of drawn bitmaps for tests
// and the skin generator.
#pragma once

#include <string>

#include "platform/Types.h"

namespace ce {

// Writes the bitmap (any DIB format) as 8-bit RGB, each pixel as the bitmap's colour with zero low
// bits (a 5:6:5 value unpacked as BitBlt does); false when the handle is not a bitmap or the file
// cannot be written.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path);
// A screenshot: the whole screen as it shows (platform/Screen.h Compose).
bool WriteScreenPng(const std::string& path);

}  // namespace ce
