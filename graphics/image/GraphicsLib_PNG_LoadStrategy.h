// PNG files of every colour type, bit depth and interlace method. RGB with alpha becomes a 32-bit
// surface with its alpha, grey an 8-bit grey surface, everything else (RGB, palette, grey with
// alpha) a 5:6:5 surface without alpha. 16-bit samples are cut to 8 bits.
#pragma once

#include "graphics/image/GraphicsLib_LoadStrategy.h"

class GraphicsLib_PNG_LoadStrategy : public GraphicsLib_LoadStrategy {
 public:
  bool CanLoad(const std::uint8_t* data, int length) override;
  // Null for a damaged or truncated file and for images above the surface size limit. Safe to
  // call from several threads at once: every decode reads through its own cursor.
  Surface* Load(const std::uint8_t* data, int length) override;
  const char* GetName() const override { return "GraphicsLib_PNG_LoadStrategy"; }

  // The largest width, height and pixel count accepted: more than any screen, skin image or font
  // strip (one row of every glyph) needs. Larger images are refused before any pixel memory is
  // taken, as a few bytes of compressed data can claim hundreds of megabytes of pixels (and
  // seconds of decoding).
  static constexpr int kMaxSide = 16384;
  static constexpr std::uint32_t kMaxPixels = 2048 * 2048;
  // The most memory one chunk may take: the pixels of the largest image.
  static constexpr std::uint32_t kMaxChunkBytes = kMaxPixels * 4;
};
