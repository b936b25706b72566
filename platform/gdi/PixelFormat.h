// How the pixels of one bitmap are stored and how colours map onto them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Types.h"

namespace ce::gdi {

// The grey level of a colour; exact for greys (r = g = b gives that value back).
constexpr BYTE GreyLevel(COLORREF c) {
  return static_cast<BYTE>((GetRValue(c) * 299u + GetGValue(c) * 587u + GetBValue(c) * 114u + 500u) /
                           1000u);
}

class PixelFormat {
 public:
  // Bit fields for 16 and 32 bits per pixel. A mask must be one run of set bits.
  static bool MasksValid(int bitsPerPixel, const DWORD masks[3]);

  PixelFormat() = default;
  PixelFormat(int bitsPerPixel, const DWORD masks[3], const std::array<COLORREF, 256>& palette,
              int paletteSize);

  int BitsPerPixel() const { return bpp_; }
  DWORD Mask(int component) const { return masks_[component]; }
  bool HasPalette() const { return bpp_ <= 8; }
  // An 8-bit table whose entries are all zero: the graphics library's grey and coverage images,
  // whose bytes are grey levels.
  bool IsGreyTable() const { return greyTable_; }
  const std::array<COLORREF, 256>& Palette() const { return palette_; }

  // A colour as stored in this format. Colour fields are cut to their width; an 8-bit target
  // stores the grey level (never a nearest-palette index); 1 and 4 bits store the nearest entry.
  std::uint32_t Pack(COLORREF colour) const;
  // A stored value as a colour; the low bits a field does not hold are zero.
  COLORREF Unpack(std::uint32_t value) const;
  // Whether two formats store the same colours with the same values (blits copy them as bytes).
  bool SameAs(const PixelFormat& other) const;

 private:
  int bpp_ = 0;
  DWORD masks_[3] = {0, 0, 0};
  int shift_[3] = {0, 0, 0};
  int width_[3] = {0, 0, 0};
  std::array<COLORREF, 256> palette_{};
  int paletteSize_ = 0;
  bool greyTable_ = false;
};

// Raw access to one pixel of a row. Rows of 1 and 4 bits keep the leftmost pixel in the high bits.
std::uint32_t ReadPixel(const std::uint8_t* row, int x, int bitsPerPixel);
void WritePixel(std::uint8_t* row, int x, int bitsPerPixel, std::uint32_t value);

}  // namespace ce::gdi
