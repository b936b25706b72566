// A drawing colour: bytes red, green, blue, alpha (255 opaque, 0 invisible).
#pragma once

#include <cstdint>
#include <iosfwd>

struct Color4 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  // Copies the four bytes; returns this colour.
  Color4& Assign(const Color4& source) {
    *this = source;
    return *this;
  }

  bool operator==(const Color4&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Color4& colour);
