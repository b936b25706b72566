// The fill tool of a renderer. A plain record like Pen.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "graphics/render/Color4.h"

struct Brush {
  // Style 1 fills nothing; every other value (skin files give 0, 2 or 3) fills solid.
  static constexpr std::int32_t kNone = 1;
  static constexpr std::int32_t kSolid = 0;

  bool dirty = true;
  Color4 colour;               // opaque black
  std::int32_t style = kNone;  // so a default brush fills nothing

  // Copies the colour and sets the dirty flag when it differs; otherwise changes nothing.
  void SetColor(const Color4& newColour);
};

std::ostream& operator<<(std::ostream& out, const Brush& brush);
