// Blits of the direct-pixel renderers: copies from another surface with conversion between pixel
// formats (32-bit sources blend by their own alpha), masked colour fills through an 8-bit
// coverage mask, and copies that leave a key colour out.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/surface/Surface.h"

namespace {

// The part of a blit that is visible: source and destination corners and the size.
struct BlitArea {
  // Both corners share one size, so a blit never scales. The fields are 64-bit, which keeps the
  // row and column offsets built from them in 64 bits as well.
  std::int64_t sourceLeft = 0, sourceTop = 0;
  std::int64_t left = 0, top = 0;
  std::int64_t width = 0, height = 0;
};

// Edges are inclusive, so a width is right - left + 1, and boxes that share a single column or row
// still intersect. Intersection gives crossed edges when the boxes do not meet, so Intersects is
// asked first.
struct Box {
  std::int64_t left, top, right, bottom;
  bool Intersects(const Box& o) const {
    return !(left > o.right || o.left > right || top > o.bottom || o.top > bottom);
  }
  Box Intersection(const Box& o) const {
    return Box{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
};

// Cuts the source rectangle to the source surface and the destination to the clip, moving the
// other one along. False when nothing is visible (also for an empty size or an empty clip, which
// would otherwise give negative row lengths).
bool ClipBlit(const GfxRect& clip, const Surface& source, int x, int y, int width, int height, int sourceX,
              int sourceY, BlitArea& area) {
  if (width <= 0 || height <= 0) return false;
  // One operand is widened before the sum, because a corner near the int limit plus the width
  // would overflow in int.
  Box s{sourceX, sourceY, std::int64_t{sourceX} + width - 1, std::int64_t{sourceY} + height - 1};
  Box d{x, y, std::int64_t{x} + width - 1, std::int64_t{y} + height - 1};
  const Box bounds{0, 0, std::int64_t{source.GetWidth()} - 1, std::int64_t{source.GetHeight()} - 1};
  if (!s.Intersects(bounds)) return false;
  // Columns left of the source are skipped on both sides. With sourceX -3, x 10 and width 8 the
  // source becomes 0..4 and the destination starts at 13.
  if (sourceX < 0) {
    d.left = std::int64_t{x} - sourceX;
    s.left = 0;
  }
  if (sourceY < 0) {
    d.top = std::int64_t{y} - sourceY;
    s.top = 0;
  }
  s = s.Intersection(bounds);
  // The destination size is taken again from the cut source, so a source that ends early shortens
  // the destination too. In the example above, five source columns from 13 give 13..17.
  d.right = d.left + (s.right - s.left + 1) - 1;
  d.bottom = d.top + (s.bottom - s.top + 1) - 1;
  const Box c{clip.left, clip.top, clip.right, clip.bottom};
  if (!d.Intersects(c)) return false;
  const Box i = c.Intersection(d);
  // What the clip removes from the destination is removed from the same side of the source. If the
  // clip starts at 15 in that example, the source moves on by 2 and becomes 2..4.
  s.left += i.left - d.left;
  s.top += i.top - d.top;
  s.right += i.right - d.right;
  s.bottom += i.bottom - d.bottom;
  area = BlitArea{s.left, s.top, i.left, i.top, s.right - s.left + 1, s.bottom - s.top + 1};
  // An empty clip such as 5..4 passes the intersection test against 0..10; its width of 0 is
  // caught here.
  return area.width > 0 && area.height > 0;
}

// The blits read source memory through a plain pointer, so the capability and the pointer are both
// checked before a row address is computed.
bool UsableSource(const Surface* source) {
  return source != nullptr && (source->GetCapabilities() & Surface::kCapDirectPixels) != 0 &&
         source->GetBits() != nullptr;
}

// These are the formats ReadSource can decode. Its default branch takes whatever is left as
// 32-bit, so callers have to ask here first.
bool Converts(PixelFormat format) {
  return format == PixelFormats::kGrey8 || format == PixelFormats::kRgb444 || format == PixelFormats::kRgb565 ||
         format == PixelFormats::kRgb24 || format == PixelFormats::kRgb32;
}

// A source pixel as a colour; grey bytes become (v, v, v), alpha 255 except for 32-bit sources.
Color4 ReadSource(PixelFormat format, const std::uint8_t* p) {
  switch (format) {
    case PixelFormats::kGrey8:
      return Color4{p[0], p[0], p[0], 255};
    case PixelFormats::kRgb444:
      return Pixel444::Unpack(p);
    case PixelFormats::kRgb565:
      return Pixel565::Unpack(p);
    case PixelFormats::kRgb24:
      return Pixel24::Unpack(p);
    default:
      return Pixel32::Unpack(p);
  }
}

// Runs f(sourcePixel, destinationPixel) over the visible area, row by row.
template <class F>
void ForEachPixel(DirectRenderer& r, const Surface& source, const BlitArea& area, int destinationBytes, F f) {
  // Source and destination advance by their own pixel sizes. From a 24-bit source to a 565
  // destination, pixel 2 is read at byte 6 of the row part and written at byte 4.
  const int sourceBytes = source.GetBytesPerPixel();
  for (std::int64_t row = 0; row < area.height; ++row) {
    const std::uint8_t* s = source.GetBits() + (area.sourceTop + row) * source.GetStride() + area.sourceLeft * sourceBytes;
    std::uint8_t* d = r.bits + (area.top + row) * r.stride + area.left * destinationBytes;
    for (std::int64_t i = 0; i < area.width; ++i) f(s + i * sourceBytes, d + i * destinationBytes);
  }
}

// The key of a grey source: its grey level, computed in single precision in this order.
int GreyKey(const Color4& key) {
  // Alpha is a factor of the key and the shift divides by 256, so a level of 100 with alpha 255
  // gives about 25500 >> 8 = 99, and alpha 0 gives 0 for every colour.
  const float grey = ((0.587f * static_cast<float>(key.green) + 0.114f * static_cast<float>(key.blue)) +
                      0.299f * static_cast<float>(key.red)) *
                     static_cast<float>(key.alpha);
  return static_cast<int>(grey) >> 8;
}

}  // namespace

template <class Fmt>
bool DirectRendererOf<Fmt>::Blit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY) {
  if (bits == nullptr || GetSurface() == nullptr || !UsableSource(source)) return false;
  const PixelFormat format = source->GetFormat();
  const bool sameFormat = format == Fmt::kFormat;
  if (!sameFormat && !Converts(format)) return false;
  BlitArea area;
  // A blit that is wholly clipped away counts as done; false is kept for calls that cannot be
  // carried out.
  if (!ClipBlit(*GetClip(), *source, x, y, width, height, sourceX, sourceY, area)) return true;
  if (sameFormat) {
    // Whole rows as blocks; a 32-bit source keeps its fourth byte and is not blended.
    for (std::int64_t row = 0; row < area.height; ++row) {
      const std::uint8_t* s =
          source->GetBits() + (area.sourceTop + row) * source->GetStride() + area.sourceLeft * Fmt::kBytes;
      std::uint8_t* d = bits + (area.top + row) * stride + area.left * Fmt::kBytes;
      // memmove, because source and destination bytes of a row may overlap when a surface is
      // copied sideways onto itself.
      std::memmove(d, s, static_cast<std::size_t>(area.width) * Fmt::kBytes);
    }
    return true;
  }
  // A 32-bit destination has already returned above, so blending happens only into the three
  // smaller formats.
  if (format == PixelFormats::kRgb32) {
    ForEachPixel(*this, *source, area, Fmt::kBytes,
                 [](const std::uint8_t* s, std::uint8_t* d) { BlendInto<Fmt>(d, Pixel32::Unpack(s)); });
  } else {
    // The remaining source formats carry no alpha, so their pixels replace the destination
    // outright.
    ForEachPixel(*this, *source, area, Fmt::kBytes,
                 [format](const std::uint8_t* s, std::uint8_t* d) { Fmt::Pack(ReadSource(format, s), d); });
  }
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::FillMask(const Color4* colour, int x, int y, int width, int height, int sourceX,
                                     int sourceY, Surface* mask) {
  if (bits == nullptr || GetSurface() == nullptr || colour == nullptr || !UsableSource(mask)) return false;
  if (mask->GetFormat() != PixelFormats::kGrey8) return false;
  if (colour->alpha == 0) return true;
  BlitArea area;
  if (!ClipBlit(*GetClip(), *mask, x, y, width, height, sourceX, sourceY, area)) return true;
  const Color4 c = *colour;
  ForEachPixel(*this, *mask, area, Fmt::kBytes, [c](const std::uint8_t* s, std::uint8_t* d) {
    const int m = s[0];
    // Skipping zero coverage leaves the pixel exactly as it was. The formula below would darken
    // it: an old value of 200 with weight 0 gives (200 * 255) >> 8 = 199.
    if (m == 0) return;
    // The weight joins coverage and alpha: alpha 128 with coverage 200 gives 25600 >> 8 = 100. An
    // opaque colour uses the coverage directly, since the product would lose one step, 200
    // becoming 199.
    const int w = c.alpha == 255 ? m : (c.alpha * m) >> 8;
    const Color4 old = Fmt::Unpack(d);
    // The weights add up to 255 while the shift divides by 256, so channels up to 255 give at most
    // 254 and need no clamping. Colour 200 over 100 with weight 100 gives 35500 >> 8 = 138.
    Fmt::Store(d, (c.red * w + old.red * (255 - w)) >> 8, (c.green * w + old.green * (255 - w)) >> 8,
               (c.blue * w + old.blue * (255 - w)) >> 8);
  });
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::TransparentBlit(Surface* source, int x, int y, int width, int height, int sourceX,
                                            int sourceY, const Color4* key) {
  if (bits == nullptr || GetSurface() == nullptr || key == nullptr || !UsableSource(source)) return false;
  const PixelFormat format = source->GetFormat();
  if (!Converts(format)) return false;
  BlitArea area;
  if (!ClipBlit(*GetClip(), *source, x, y, width, height, sourceX, sourceY, area)) return true;
  // The key in the source's own form, compared with the source pixel's bytes.
  std::uint8_t packedKey[4] = {};
  // The comparison covers the whole source pixel. For a 32-bit source that includes the fourth
  // byte, so a pixel with the key's colour but another alpha is still copied.
  int keyBytes = source->GetBytesPerPixel();
  switch (format) {
    case PixelFormats::kGrey8:
      packedKey[0] = static_cast<std::uint8_t>(GreyKey(*key));
      keyBytes = 1;
      break;
    case PixelFormats::kRgb444:
      Pixel444::Pack(*key, packedKey);
      break;
    // Packing reduces the key to 16 bits, so different key colours that pack alike leave out the
    // same pixels.
    case PixelFormats::kRgb565:
      Pixel565::Pack(*key, packedKey);
      break;
    case PixelFormats::kRgb24:
      Pixel24::Pack(*key, packedKey);
      break;
    default:
      Pixel32::Pack(*key, packedKey);
      break;
  }
  ForEachPixel(*this, *source, area, Fmt::kBytes, [&](const std::uint8_t* s, std::uint8_t* d) {
    if (std::memcmp(s, packedKey, static_cast<std::size_t>(keyBytes)) == 0) return;
    // Pixels that differ from the key are converted without blending, also from a 32-bit source,
    // where Blit into another format would blend.
    Fmt::Pack(ReadSource(format, s), d);
  });
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                                     Surface* mask) {
  if (bits == nullptr || GetSurface() == nullptr || !UsableSource(source) || !UsableSource(mask)) return false;
  // The test is on the pixel size and not on the format; only zero or non-zero matters in the
  // mask.
  if (mask->GetBytesPerPixel() != 1) return false;
  const PixelFormat format = source->GetFormat();
  if (!Converts(format)) return false;
  BlitArea area;
  if (!ClipBlit(*GetClip(), *source, x, y, width, height, sourceX, sourceY, area)) return true;
  const int sourceBytes = source->GetBytesPerPixel();
  for (std::int64_t row = 0; row < area.height; ++row) {
    const std::int64_t sy = area.sourceTop + row;
    // ClipBlit knows only the source size, so the mask's limits are applied here. Rows run
    // downwards, so once one is below the mask the rest are too.
    if (sy >= mask->GetHeight()) break;
    const std::uint8_t* s = source->GetBits() + sy * source->GetStride() + area.sourceLeft * sourceBytes;
    const std::uint8_t* m = mask->GetBits() + sy * mask->GetStride() + area.sourceLeft;
    std::uint8_t* d = bits + (area.top + row) * stride + area.left * Fmt::kBytes;
    // A mask narrower than the source cuts the row: from column 10 with width 20, a 16-wide mask
    // leaves 6 columns. An 8-wide mask gives -2, and the loop does not run.
    const std::int64_t columns = std::min<std::int64_t>(area.width, mask->GetWidth() - area.sourceLeft);
    for (std::int64_t i = 0; i < columns; ++i) {
      if (m[i] != 0) Fmt::Pack(ReadSource(format, s + i * sourceBytes), d + i * Fmt::kBytes);
    }
  }
  return true;
}

// The bodies of these templates are visible only here, so the class instantiations in
// DirectRenderers.cpp cannot produce them. A further pixel format needs its own line below.
#define VELOMAR_DIRECT_BLITS(Fmt)                                                                              \
  template bool DirectRendererOf<Fmt>::Blit(Surface*, int, int, int, int, int, int);                          \
  template bool DirectRendererOf<Fmt>::FillMask(const Color4*, int, int, int, int, int, int, Surface*);       \
  template bool DirectRendererOf<Fmt>::TransparentBlit(Surface*, int, int, int, int, int, int, const Color4*); \
  template bool DirectRendererOf<Fmt>::MaskBlit(Surface*, int, int, int, int, int, int, Surface*);
VELOMAR_DIRECT_BLITS(Pixel444)
VELOMAR_DIRECT_BLITS(Pixel565)
VELOMAR_DIRECT_BLITS(Pixel24)
VELOMAR_DIRECT_BLITS(Pixel32)
#undef VELOMAR_DIRECT_BLITS
