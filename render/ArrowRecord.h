// One manoeuvre arrow of a frame: its points in the renderer's arrow point pool end at endIndex
// (the head's apex; the tip is the point before it). The box holds the arrow's map bounding box
// (left = minimum x, top = minimum y, right = maximum x, bottom = maximum y) until the arrow is
// drawn, then its screen rectangle, which label placement keeps clear.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "graphics/raster/GfxRect.h"

struct ArrowRecord {
  static constexpr std::uint16_t kNoInset = 0xFFFF;

  std::int16_t endIndex = 0;
  std::uint16_t width = 0;  // pixels: the widest route width + 2 outlines among the covered records
  std::uint16_t inset = kNoInset;  // pixels: twice the outline of the last record asked
  std::uint8_t kind = 0;
  GfxRect box;
};

std::ostream& operator<<(std::ostream& os, const ArrowRecord& a);
