// The small per-format functions under the direct-pixel renderers, their blits and the polygon
// fill: packing and unpacking a colour, blending by alpha, realising pen and brush, rectangle and
// span fills, clipped single pixels and one-pixel lines. One template, instantiated per pixel
// format through the Pixel444 / Pixel565 / Pixel24 / Pixel32 traits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "graphics/render/Color4.h"
#include "graphics/render/DdaLine.h"
#include "graphics/render/DirectRenderer.h"
#include "graphics/surface/PixelFormat.h"

// (r & 0xF0) << 4 | g & 0xF0 | b >> 4: red in bits 8-11, green 4-7, blue 0-3, bits 12-15 zero.
constexpr std::uint16_t Pack444(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint16_t>(((r & 0xF0) << 4) | (g & 0xF0) | (b >> 4));
}

// (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3.
constexpr std::uint16_t Pack565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// d + ((s - d) x a >> 8), the shift arithmetic (rounding toward minus infinity). Stays between d and s.
constexpr int BlendComponent(int d, int s, int a) { return d + (((s - d) * a) >> 8); }

namespace PixelBytes {
inline std::uint16_t ReadWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline void WriteWord(std::uint8_t* p, std::uint16_t w) {
  p[0] = static_cast<std::uint8_t>(w);
  p[1] = static_cast<std::uint8_t>(w >> 8);
}
}  // namespace PixelBytes

// Each format's traits: Pack writes a colour into a fresh pixel; Unpack reads the components (the
// low bits a field does not hold are 0); Store writes 8-bit components back into their fields
// only, keeping what is not colour (bits 12-15 of a 4:4:4 word, the fourth byte of a 32-bit pixel).

// Format 4: little-endian word, 4 bits per colour; bits 12-15 are not part of the colour.
struct Pixel444 {
  static constexpr PixelFormat kFormat = PixelFormats::kRgb444;
  static constexpr int kBytes = 2;
  // Into a fresh word: bits 12-15 become 0.
  static void Pack(const Color4& c, std::uint8_t* p) { PixelBytes::WriteWord(p, Pack444(c.red, c.green, c.blue)); }
  static Color4 Unpack(const std::uint8_t* p) {
    const unsigned w = PixelBytes::ReadWord(p);
    return Color4{static_cast<std::uint8_t>((w >> 4) & 0xF0), static_cast<std::uint8_t>(w & 0xF0),
                  static_cast<std::uint8_t>((w << 4) & 0xF0), 255};
  }
  static void Store(std::uint8_t* p, int r, int g, int b) {
    const unsigned w = PixelBytes::ReadWord(p);
    PixelBytes::WriteWord(p, static_cast<std::uint16_t>((w & 0xF000) | ((r & 0xF0) << 4) | (g & 0xF0) | ((b & 0xF0) >> 4)));
  }
};

// Format 5: little-endian word, red 5 bits, green 6, blue 5.
struct Pixel565 {
  static constexpr PixelFormat kFormat = PixelFormats::kRgb565;
  static constexpr int kBytes = 2;
  static void Pack(const Color4& c, std::uint8_t* p) { PixelBytes::WriteWord(p, Pack565(c.red, c.green, c.blue)); }
  static Color4 Unpack(const std::uint8_t* p) {
    const unsigned w = PixelBytes::ReadWord(p);
    return Color4{static_cast<std::uint8_t>((w >> 8) & 0xF8), static_cast<std::uint8_t>((w >> 3) & 0xFC),
                  static_cast<std::uint8_t>((w << 3) & 0xF8), 255};
  }
  static void Store(std::uint8_t* p, int r, int g, int b) {
    PixelBytes::WriteWord(p, static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
  }
};

// Format 6: bytes blue, green, red.
struct Pixel24 {
  static constexpr PixelFormat kFormat = PixelFormats::kRgb24;
  static constexpr int kBytes = 3;
  static void Pack(const Color4& c, std::uint8_t* p) {
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
  }
  static Color4 Unpack(const std::uint8_t* p) { return Color4{p[2], p[1], p[0], 255}; }
  static void Store(std::uint8_t* p, int r, int g, int b) {
    p[0] = static_cast<std::uint8_t>(b);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(r);
  }
};

// Format 7: bytes blue, green, red, alpha.
struct Pixel32 {
  static constexpr PixelFormat kFormat = PixelFormats::kRgb32;
  static constexpr int kBytes = 4;
  static void Pack(const Color4& c, std::uint8_t* p) {
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
    p[3] = c.alpha;
  }
  static Color4 Unpack(const std::uint8_t* p) { return Color4{p[2], p[1], p[0], p[3]}; }
  static void Store(std::uint8_t* p, int r, int g, int b) { Pixel24::Store(p, r, g, b); }
};

// d + ((s - d) x alpha >> 8) per component, stored back into the fields only.
template <class Fmt>
inline void BlendInto(std::uint8_t* p, const Color4& c) {
  const Color4 d = Fmt::Unpack(p);
  Fmt::Store(p, BlendComponent(d.red, c.red, c.alpha), BlendComponent(d.green, c.green, c.alpha),
             BlendComponent(d.blue, c.blue, c.alpha));
}

template <class Fmt>
struct PixelKernels {
  static std::uint8_t* PixelAt(DirectRenderer& r, int x, int y) {
    return r.bits + static_cast<std::ptrdiff_t>(y) * r.stride + static_cast<std::ptrdiff_t>(x) * Fmt::kBytes;
  }

  // Repacks the pen when it is dirty. A pen of alpha 0 or width 0 gets mode 1 (no pen).
  static void RealisePen(DirectRenderer& r) {
    if (!r.pen.dirty) return;
    if (r.pen.colour.alpha != 0 && r.pen.width != 0) {
      r.penMode = r.pen.style;
      Fmt::Pack(r.pen.colour, r.penPixel);
    } else {
      r.penMode = Pen::kNone;
    }
    r.pen.dirty = false;
  }

  // Repacks the brush and refills the brush row when it is dirty. A brush of alpha 0 gets mode 1.
  // False when the brush row cannot be had: the brush stays dirty and the caller draws nothing.
  static bool RealiseBrush(DirectRenderer& r) {
    if (!r.brush.dirty) return true;
    if (r.brush.colour.alpha != 0) {
      std::uint8_t packed[4] = {};
      Fmt::Pack(r.brush.colour, packed);
      if (!FillBrushRow(r, packed)) return false;
      std::memcpy(r.brushPixel, packed, Fmt::kBytes);
      r.brushMode = r.brush.style;
    } else {
      r.brushMode = Brush::kNone;
    }
    r.brush.dirty = false;
    return true;
  }

  // Makes the brush row (stride bytes) on first use and writes the pixel at every whole pixel
  // position in it. False when the row cannot be allocated.
  static bool FillBrushRow(DirectRenderer& r, const std::uint8_t* pixel) {
    if (r.stride <= 0) return false;
    if (!r.brushRow) {
      r.brushRow.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(r.stride)]);
      if (!r.brushRow) return false;
    }
    std::uint8_t* row = r.brushRow.get();
    for (int offset = 0; offset + Fmt::kBytes <= r.stride; offset += Fmt::kBytes) {
      std::memcpy(row + offset, pixel, Fmt::kBytes);
    }
    return true;
  }

  // Inclusive rectangle, no clip test: one row written pixel by pixel, then copied as a block.
  static void FillRect(DirectRenderer& r, int x1, int y1, int x2, int y2, const std::uint8_t* pixel) {
    if (y1 > y2 || x1 > x2) return;
    std::uint8_t* first = PixelAt(r, x1, y1);
    const std::size_t count = static_cast<std::size_t>(x2 - x1) + 1;
    for (std::size_t i = 0; i < count; ++i) std::memcpy(first + i * Fmt::kBytes, pixel, Fmt::kBytes);
    for (int y = y1 + 1; y <= y2; ++y) std::memmove(PixelAt(r, x1, y), first, count * Fmt::kBytes);
  }

  // x1 <= x2, inside the surface: a copy from the start of the brush row.
  static void FillSpan(DirectRenderer& r, int x1, int x2, int y) {
    std::memcpy(PixelAt(r, x1, y), r.brushRow.get(), (static_cast<std::size_t>(x2 - x1) + 1) * Fmt::kBytes);
  }

  static bool InsideClip(const DirectRenderer& r, int x, int y) {
    const GfxRect& clip = *r.GetClip();
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
  }

  static void SetPixelOpaque(DirectRenderer& r, int x, int y, const std::uint8_t* pixel) {
    if (InsideClip(r, x, y)) std::memcpy(PixelAt(r, x, y), pixel, Fmt::kBytes);
  }

  static void SetPixelBlended(DirectRenderer& r, int x, int y, const Color4& colour) {
    if (InsideClip(r, x, y)) BlendPixel(r, x, y, colour);
  }

  // No test: the caller passes a position inside the surface.
  static void BlendPixel(DirectRenderer& r, int x, int y, const Color4& colour) { BlendInto<Fmt>(PixelAt(r, x, y), colour); }

  static void ReadPixel(DirectRenderer& r, int x, int y, std::uint8_t* out) {
    std::memcpy(out, PixelAt(r, x, y), Fmt::kBytes);
  }

  static Color4 UnpackPixel(DirectRenderer& r, int x, int y) { return Fmt::Unpack(PixelAt(r, x, y)); }

  // One pixel wide, in the packed pen pixel, clipped to the clip rectangle.
  static void DrawLineOpaque(DirectRenderer& r, int x1, int y1, int x2, int y2) {
    const std::uint8_t* pixel = r.penPixel;
    DdaLine::Walk(*r.GetClip(), x1, y1, x2, y2,
                  [&](int x, int y) { std::memcpy(PixelAt(r, x, y), pixel, Fmt::kBytes); });
  }

  // One pixel wide, each point blended with the pen colour.
  static void DrawLineBlended(DirectRenderer& r, int x1, int y1, int x2, int y2) {
    const Color4 colour = r.pen.colour;
    DdaLine::Walk(*r.GetClip(), x1, y1, x2, y2, [&](int x, int y) { BlendInto<Fmt>(PixelAt(r, x, y), colour); });
  }
};
