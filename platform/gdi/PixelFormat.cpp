/*
 * Converts colours to the raw pixel values of one bitmap format and back, and reads or writes such
 * values in a row of bytes. Above 8 bits per pixel the constructor turns each mask into a shift
 * and a width for Pack and Unpack; at lower depths they work with grey levels or the palette. The
 * constructor doesn't check the masks, so MasksValid has to accept them beforehand.
 */
#include "platform/gdi/PixelFormat.h"

#include <bit>

namespace ce::gdi {

namespace {

int CountBits(DWORD v) { return std::popcount(v); }
int LowestBit(DWORD v) { return v == 0 ? 0 : std::countr_zero(v); }

}  // namespace

bool PixelFormat::MasksValid(int bitsPerPixel, const DWORD masks[3]) {
  // Shifting a 32-bit value by 32 would be undefined, hence the separate case.
  const DWORD limit = bitsPerPixel >= 32 ? 0xFFFFFFFFu : ((1u << bitsPerPixel) - 1u);
  DWORD seen = 0;
  for (int i = 0; i < 3; ++i) {
    const DWORD m = masks[i];
    if (m == 0 || (m & ~limit) != 0 || (m & seen) != 0) return false;
    const DWORD run = m >> LowestBit(m);
    // Adding 1 to an unbroken run carries past its top bit: 0x07E0 becomes 0x3F, and 0x3F & 0x40
    // is 0. A gap leaves a bit behind, as 5 & 6 is 4.
    if ((run & (run + 1)) != 0) return false;  // not one run of bits
    seen |= m;
  }
  return true;
}

PixelFormat::PixelFormat(int bitsPerPixel, const DWORD masks[3],
                         const std::array<COLORREF, 256>& palette, int paletteSize)
    : bpp_(bitsPerPixel), palette_(palette), paletteSize_(paletteSize) {
  if (bpp_ > 8) {
    for (int i = 0; i < 3; ++i) {
      masks_[i] = masks[i];
      shift_[i] = LowestBit(masks[i]);
      width_[i] = CountBits(masks[i]);
    }
  } else {
    // Holds only while all 256 entries are zero, whatever paletteSize_ says.
    greyTable_ = bpp_ == 8;
    for (COLORREF c : palette_) greyTable_ = greyTable_ && c == 0;
  }
}

std::uint32_t PixelFormat::Pack(COLORREF colour) const {
  if (bpp_ > 8) {
    const BYTE comp[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    std::uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
      std::uint32_t c = comp[i];
      // With masks 0xF800, 0x07E0 and 0x001F, RGB(255, 128, 0) gives 31, 32 and 0, packed as
      // 0xFC00. A field wider than 8 bits is shifted up instead.
      c = width_[i] >= 8 ? c << (width_[i] - 8) : c >> (8 - width_[i]);
      v |= (c << shift_[i]) & masks_[i];
    }
    // The byte that no mask covers is the alpha of 32-bit images: opaque, as the pixel kernels
    // write it.
    if (bpp_ == 32) v |= 0xFF000000u & ~(masks_[0] | masks_[1] | masks_[2]);
    return v;
  }
  if (bpp_ == 8) return GreyLevel(colour);
  int best = 0;
  long bestDistance = -1;
  // A size of 0 stands for the full table of the depth: 2 entries at 1 bit, 16 at 4 bits.
  const int entries = paletteSize_ > 0 ? paletteSize_ : 1 << bpp_;
  for (int i = 0; i < entries && i < 256; ++i) {
    const long dr = long(GetRValue(palette_[i])) - GetRValue(colour);
    const long dg = long(GetGValue(palette_[i])) - GetGValue(colour);
    const long db = long(GetBValue(palette_[i])) - GetBValue(colour);
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near entries.
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<std::uint32_t>(best);
}

COLORREF PixelFormat::Unpack(std::uint32_t value) const {
  if (bpp_ > 8) {
    BYTE comp[3];
    for (int i = 0; i < 3; ++i) {
      std::uint32_t c = (value & masks_[i]) >> shift_[i];
      // Reverses the shift of Pack, so red 255 in a 5-bit field returns as 31 << 3 = 248.
      c = width_[i] >= 8 ? c >> (width_[i] - 8) : c << (8 - width_[i]);
      comp[i] = static_cast<BYTE>(c);
    }
    return RGB(comp[0], comp[1], comp[2]);
  }
  // The table is all zero here, so a lookup would turn each pixel black.
  if (greyTable_) return RGB(BYTE(value), BYTE(value), BYTE(value));
  return palette_[value & 0xFF];
}

bool PixelFormat::SameAs(const PixelFormat& other) const {
  if (bpp_ != other.bpp_) return false;
  if (bpp_ > 8) {
    return masks_[0] == other.masks_[0] && masks_[1] == other.masks_[1] &&
           masks_[2] == other.masks_[2];
  }
  return greyTable_ == other.greyTable_ && palette_ == other.palette_;
}

std::uint32_t ReadPixel(const std::uint8_t* row, int x, int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    case 16: return row[2 * x] | (std::uint32_t(row[2 * x + 1]) << 8);
    case 24: {
      const std::uint8_t* p = row + 3 * x;
      return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    }
    case 32: {
      const std::uint8_t* p = row + 4 * x;
      return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
             (std::uint32_t(p[3]) << 24);
    }
    default: return 0;
  }
}

// Below 8 bits the byte is read, cleared at the pixel's own bits and written back, so its
// neighbours keep their values. An unlisted depth leaves the row untouched.
void WritePixel(std::uint8_t* row, int x, int bitsPerPixel, std::uint32_t value) {
  switch (bitsPerPixel) {
    case 1: {
      const int shift = 7 - (x & 7);
      row[x >> 3] = std::uint8_t((row[x >> 3] & ~(1u << shift)) | ((value & 1u) << shift));
      break;
    }
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = std::uint8_t((row[x >> 1] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
      break;
    }
    case 8: row[x] = std::uint8_t(value); break;
    case 16:
      row[2 * x] = std::uint8_t(value);
      row[2 * x + 1] = std::uint8_t(value >> 8);
      break;
    case 24:
      row[3 * x] = std::uint8_t(value);
      row[3 * x + 1] = std::uint8_t(value >> 8);
      row[3 * x + 2] = std::uint8_t(value >> 16);
      break;
    case 32:
      row[4 * x] = std::uint8_t(value);
      row[4 * x + 1] = std::uint8_t(value >> 8);
      row[4 * x + 2] = std::uint8_t(value >> 16);
      row[4 * x + 3] = std::uint8_t(value >> 24);
      break;
    default: break;
  }
}

}  // namespace ce::gdi
