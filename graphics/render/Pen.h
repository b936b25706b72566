// The outline tool of a renderer. A plain record: whoever changes a field sets the dirty flag,
// and the renderer that realises the pen clears it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "graphics/render/Color4.h"

struct Pen {
  // Styles: solid, none, dashed (solid in the direct-pixel renderers), and one more drawn solid.
  static constexpr std::int32_t kSolid = 0;
  static constexpr std::int32_t kNone = 1;
  static constexpr std::int32_t kDashed = 2;
  static constexpr std::int32_t kSolidAlt = 3;

  bool dirty = true;
  Color4 colour;               // opaque black
  std::uint16_t width = 0;     // pixels
  std::int32_t style = kNone;  // so a default pen draws nothing

  // Copies the colour and sets the dirty flag when it differs; otherwise changes nothing.
  void SetColor(const Color4& newColour);
  // Copies width, colour and style; sets the dirty flag when any of them differed.
  void Assign(const Pen& source);
};

std::ostream& operator<<(std::ostream& out, const Pen& pen);
