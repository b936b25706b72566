// The device screen's pixels as the guidance elements' tests read them.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Screen.h"

// The composed screen's pixel.
inline ce::COLORREF PixelAt(int x, int y) {
  const std::vector<ce::COLORREF> screen = ce::screen::Compose();
  const int width = ce::screen::Read().width;
  return screen.at(static_cast<std::size_t>(y * width + x));
}

// A colour as the 5:6:5 screen shows it.
inline ce::COLORREF Shown(int r, int g, int b) {
  return ce::RGB(static_cast<ce::BYTE>(r & 0xF8), static_cast<ce::BYTE>(g & 0xFC), static_cast<ce::BYTE>(b & 0xF8));
}
