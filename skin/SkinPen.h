// Pen, brush and point records that elements hand to their canvas. Pen and brush keep a changed
// byte: each setter sets it when the value it is given differs from the stored one.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"

namespace skinpen {
template <typename T>
bool Same(const T& a, const T& b) {
  return a == b;
}
inline bool Same(const Colour& a, const Colour& b) { return ColourEquals(a, b); }

// The change rule: store the value and mark the record changed when it differs from the field.
template <typename T>
void Change(T& field, const T& value, std::uint8_t& changed) {
  if (!Same(field, value)) {
    field = value;
    changed = 1;
  }
}
}  // namespace skinpen

struct SkinPoint {
  int x = 0;
  int y = 0;
};

struct SkinPen {
  static constexpr int kSolid = 0;
  static constexpr int kEmpty = 1;

  // The thinnest solid black line.
  SkinPen() = default;
  // Starts as the empty pen and applies width, colour and style through the setters.
  SkinPen(int penWidth, const Colour& penColour, int penStyle = kSolid) : style(kEmpty) {
    SetWidth(static_cast<std::uint16_t>(penWidth));
    SetColor(penColour);
    SetStyle(penStyle);
  }

  void SetWidth(std::uint16_t value) { skinpen::Change(width, value, changed); }
  void SetColor(const Colour& value) { skinpen::Change(colour, value, changed); }
  void SetStyle(int value) { skinpen::Change(style, value, changed); }

  std::uint16_t width = 0;  // 0 is the thinnest line
  int style = kSolid;       // the canvas knows 1 (empty), 2 and 3; any other value is solid
  std::uint8_t changed = 1;
  Colour colour;
};

struct SkinBrush {
  static constexpr int kSolid = 0;
  static constexpr int kEmpty = 1;

  // The empty brush, unchanged.
  SkinBrush() = default;
  // Starts as the empty brush and applies colour and style through the setters, so a brush with a
  // given colour (set flag on) is changed.
  SkinBrush(const Colour& brushColour, int brushStyle) {
    SetColor(brushColour);
    SetStyle(brushStyle);
  }

  void SetColor(const Colour& value) { skinpen::Change(colour, value, changed); }
  void SetStyle(int value) { skinpen::Change(style, value, changed); }

  int style = kEmpty;  // 0 solid, 1 empty, 2 and 3 further canvas styles
  std::uint8_t changed = 0;
  Colour colour;
};
