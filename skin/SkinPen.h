// Pen, brush and point records that elements hand to their canvas. Pen and brush keep a changed
// byte: each setter sets it when the value it is given differs from the stored one.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"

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

  void SetWidth(std::uint16_t value) {
    if (value != width) {
      width = value;
      changed = 1;
    }
  }
  void SetColor(const Colour& value) {
    if (!ColourEquals(value, colour)) {
      colour = value;
      changed = 1;
    }
  }
  void SetStyle(int value) {
    if (value != style) {
      style = value;
      changed = 1;
    }
  }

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

  void SetColor(const Colour& value) {
    if (!ColourEquals(value, colour)) {
      colour = value;
      changed = 1;
    }
  }
  void SetStyle(int value) {
    if (value != style) {
      style = value;
      changed = 1;
    }
  }

  int style = kEmpty;  // 0 solid, 1 empty, 2 and 3 further canvas styles
  std::uint8_t changed = 0;
  Colour colour;
};
