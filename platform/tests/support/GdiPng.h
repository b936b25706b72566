// Test helper: writes what a bitmap holds to a PNG file, so that tests and developers can look at
// what was drawn.
#pragma once

#include <string>

#include "platform/Types.h"

namespace ce::testing {

// Writes the bitmap (any DIB format) as 8-bit RGB; false when the handle is not a bitmap or the
// file cannot be written.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path);
// The folder where tests leave their pictures (created on demand): "gdi-pictures" in the test's
// working folder, or $VELOMAR_PICTURES when set.
std::string PicturePath(const std::string& name);

}  // namespace ce::testing
