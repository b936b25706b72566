// The colours of one road sign: background, text and border, and the border's width.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/Colour.h"

struct SignpostStyle {
  std::uint8_t borderWidth = 1;  // pixels
  std::uint8_t spare = 3;        // carried along with the table; nothing reads it
  Colour background;
  Colour text;
  Colour border;
};

std::ostream& operator<<(std::ostream& os, const SignpostStyle& style);
