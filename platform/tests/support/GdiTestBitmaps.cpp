/*
 * Builds DIB sections in each pixel format of DibKind and reads them back for comparison with
 * expected colours. A TestDib owns a bitmap and the memory device context it is selected into;
 * drawing goes through the context, while filling and reading go straight to the bitmap. The sets
 * of matching pixels can then be reduced to a bounding box, and the stream operators print the
 * values as text.
 */
#include "support/GdiTestBitmaps.h"

#include <algorithm>
#include <ostream>

#include "platform/gdi/GdiObjects.h"
#include "support/GdiPng.h"

namespace ce::testsupport {

const char* DibKindName(DibKind kind) {
  switch (kind) {
    case DibKind::Mono1: return "Mono1";
    case DibKind::Palette4: return "Palette4";
    case DibKind::Palette8: return "Palette8";
    case DibKind::Grey8: return "Grey8";
    case DibKind::Rgb444: return "Rgb444";
    case DibKind::Rgb565: return "Rgb565";
    case DibKind::Rgb555: return "Rgb555";
    case DibKind::Rgb24: return "Rgb24";
    case DibKind::Rgb32: return "Rgb32";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& os, DibKind kind) { return os << DibKindName(kind); }

// The green part, 255 - index, differs for every index up to 255, so no two entries match even
// where red or blue wraps: index 7 gives red 264, stored as 8.
COLORREF PaletteColour(DibKind kind, int index) {
  if (kind == DibKind::Mono1) return index ? RGB(255, 255, 255) : RGB(0, 0, 0);
  // Distinct, not grey, so that palette lookups cannot pass as grey levels.
  return RGB(BYTE(index * 37 + 5), BYTE(255 - index), BYTE(index * 11 + 100));
}

TestDib::TestDib(int width, int height, DibKind kind, bool topDown)
    : width_(width), height_(height), kind_(kind) {
  BITMAPINFO info{};
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  // A negative height makes the first row in memory the top one; a positive height stores the
  // bottom row first.
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  switch (kind) {
    case DibKind::Mono1: h.biBitCount = 1; break;
    case DibKind::Palette4: h.biBitCount = 4; break;
    case DibKind::Palette8:
    case DibKind::Grey8: h.biBitCount = 8; break;
    case DibKind::Rgb444:
      h.biBitCount = 16;
      h.biCompression = BI_BITFIELDS;
      info.bmiMasks[0] = 0x0F00;
      info.bmiMasks[1] = 0x00F0;
      info.bmiMasks[2] = 0x000F;
      break;
    case DibKind::Rgb565:
      h.biBitCount = 16;
      h.biCompression = BI_BITFIELDS;
      info.bmiMasks[0] = 0xF800;
      info.bmiMasks[1] = 0x07E0;
      info.bmiMasks[2] = 0x001F;
      break;
    // Needs no masks: 16 bits with BI_RGB already means five bits for each colour.
    case DibKind::Rgb555: h.biBitCount = 16; break;
    case DibKind::Rgb24: h.biBitCount = 24; break;
    case DibKind::Rgb32:
      h.biBitCount = 32;
      h.biCompression = BI_BITFIELDS;
      info.bmiMasks[0] = 0xFF0000;
      info.bmiMasks[1] = 0x00FF00;
      info.bmiMasks[2] = 0x0000FF;
      break;
  }
  // Grey8 has the same header as Palette8 and differs only in that its colour table stays zeroed.
  if (kind == DibKind::Mono1 || kind == DibKind::Palette4 || kind == DibKind::Palette8) {
    for (int i = 0; i < (1 << h.biBitCount); ++i) {
      const COLORREF c = PaletteColour(kind, i);
      info.bmiColors[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
  }
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  dc_ = CreateCompatibleDC(nullptr);
  if (bitmap_ && dc_) previous_ = SelectObject(dc_, bitmap_);
}

// The context's former bitmap goes back first, because GDI does not delete a bitmap that is still
// selected into a context.
TestDib::~TestDib() {
  if (dc_) {
    if (previous_) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

// Packs the colour once and writes it into the rows directly, so the context's clip region has no
// effect. Valid() must hold, since the bitmap is used unchecked.
void TestDib::Fill(COLORREF colour) {
  auto bitmap = gdi::FindBitmap(bitmap_);
  const std::uint32_t v = bitmap->Format().Pack(colour);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      gdi::WritePixel(bitmap->Row(y), x, bitmap->Format().BitsPerPixel(), v);
    }
  }
}

COLORREF TestDib::At(int x, int y) const { return gdi::FindBitmap(bitmap_)->GetColour(x, y); }

// Matches exactly, without tolerance; the pairs are (x, y), ordered by x first.
std::set<std::pair<int, int>> TestDib::PixelsOf(COLORREF colour) const {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (At(x, y) == colour) out.emplace(x, y);
    }
  }
  return out;
}

std::set<std::pair<int, int>> TestDib::PixelsNot(COLORREF colour) const {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (At(x, y) != colour) out.emplace(x, y);
    }
  }
  return out;
}

bool TestDib::WritePng(const std::string& name) const {
  return WriteBitmapPng(bitmap_, PicturePath(name));
}

// In Rgb565, for example, white becomes RGB(248, 252, 248), because green keeps six bits and the
// others five.
COLORREF StoredColour(DibKind kind, COLORREF c) {
  const BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (kind) {
    case DibKind::Rgb444: return RGB(r & 0xF0, g & 0xF0, b & 0xF0);
    case DibKind::Rgb565: return RGB(r & 0xF8, g & 0xFC, b & 0xF8);
    case DibKind::Rgb555: return RGB(r & 0xF8, g & 0xF8, b & 0xF8);
    case DibKind::Rgb24:
    case DibKind::Rgb32: return c & 0xFFFFFF;
    case DibKind::Grey8: {
      const BYTE v = gdi::GreyLevel(c);
      return RGB(v, v, v);
    }
    default: return CLR_INVALID;  // palettes: depends on the table
  }
}

std::ostream& operator<<(std::ostream& os, const Box& box) {
  return os << "Box(" << box.left << "," << box.top << ".." << box.right << "," << box.bottom
            << ")";
}

// The first pixel replaces the empty box, and later ones widen it: (2,5) and (4,3) give
// Box(2,3..4,5). An empty set returns the starting value, whose left exceeds its right.
Box BoundsOf(const std::set<std::pair<int, int>>& pixels) {
  Box b{1, 1, 0, 0};
  bool first = true;
  for (const auto& [x, y] : pixels) {
    if (first) {
      b = Box{x, y, x, y};
      first = false;
    }
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

}  // namespace ce::testsupport

namespace ce {
// By GDI convention right and bottom lie just outside the rectangle, unlike Box's: RECT(2,3,5,6)
// covers the same pixels as Box(2,3..4,5).
std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "RECT(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
std::ostream& operator<<(std::ostream& os, const POINT& p) {
  return os << "(" << p.x << "," << p.y << ")";
}
}  // namespace ce
