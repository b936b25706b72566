// Pen, brush and point records that elements hand to their canvas.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"

struct SkinPoint {
  int x = 0;
  int y = 0;
};

struct SkinPen {
  static constexpr int kSolid = 0;

  SkinPen() = default;
  SkinPen(int penWidth, const Colour& penColour, int penStyle = kSolid)
      : width(static_cast<std::int16_t>(penWidth)), style(penStyle), colour(penColour) {}

  std::int16_t width = 0;
  int style = kSolid;
  std::uint8_t changed = 1;
  Colour colour;
};

struct SkinBrush {
  static constexpr int kSolid = 0;
  static constexpr int kEmpty = 1;

  SkinBrush() = default;
  SkinBrush(const Colour& brushColour, int brushStyle) : style(brushStyle), colour(brushColour) {}

  int style = kEmpty;
  std::uint8_t hatch = 0;
  Colour colour;
};
