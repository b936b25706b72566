// A skin colour: red, green, blue, alpha and whether the colour was given explicitly.
#pragma once

#include <cstdint>
#include <iosfwd>

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  std::uint8_t set = 0;  // 1 when the colour was given

  // Black, opaque, not set.
  Colour() = default;

  void SetRgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    red = r;
    green = g;
    blue = b;
    alpha = a;
    set = 1;
  }
  void Assign(const Colour& other) { *this = other; }
};

// All five bytes equal, the set flag included: a given black differs from the unset one.
inline bool ColourEquals(const Colour& a, const Colour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha && a.set == b.set;
}

std::ostream& operator<<(std::ostream& out, const Colour& colour);
