// The outline font behind a font handle: a face chosen by fontconfig for the LOGFONT (DejaVu when
// the machine lacks the named face), sized by cell height, rendering grey-scale glyphs with
// FreeType. All text work runs under TextLock(): FreeType objects are not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Gdi.h"

struct FT_FaceRec_;

namespace ce::gdi {

std::recursive_mutex& TextLock();

// One rendered glyph. Offsets and advance are in device pixels with y downwards; the advance is
// in 1/64 pixel.
struct GlyphImage {
  int left = 0;  // bitmap's left column relative to the pen
  int top = 0;   // bitmap's top row relative to the baseline (negative: above it)
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;  // width x rows, 0 .. 255
  long advanceX = 0;
  long advanceY = 0;
};

class FontFace {
 public:
  // Null when no outline face can be found at all (not even the DejaVu fallback).
  static std::shared_ptr<FontFace> Open(const LOGFONTW& font);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int Height() const { return ascent_ + descent_; }
  int InternalLeading() const { return internalLeading_; }
  int AverageCharWidth();
  int MaxCharWidth() const { return maxCharWidth_; }
  const std::string& Family() const { return family_; }
  int UnderlinePosition() const { return underlinePosition_; }    // pixels below the baseline
  int UnderlineThickness() const { return underlineThickness_; }  // pixels
  // The angle of the text's baseline, counter-clockwise, in tenths of a degree.
  int Angle() const { return angle_; }

  // Advance of a character along an unrotated baseline, 1/64 pixel.
  long Advance(char16_t ch);
  // The glyph rotated by the font's angle, its pen placed at the given fraction of a pixel
  // (1/64 pixel, device directions).
  const GlyphImage& Render(char16_t ch, long fractionX, long fractionY);

 private:
  FontFace() = default;
  FT_FaceRec_* FaceFor(char16_t ch, unsigned* glyphIndex);
  bool LoadOutline(char16_t ch, FT_FaceRec_** face);

  FT_FaceRec_* face_ = nullptr;
  FT_FaceRec_* fallback_ = nullptr;  // DejaVu Sans for characters the face lacks
  long sizeIn64ths_ = 0;
  int ascent_ = 0;
  int descent_ = 0;
  int internalLeading_ = 0;
  int averageCharWidth_ = -1;
  int maxCharWidth_ = 0;
  int underlinePosition_ = 1;
  int underlineThickness_ = 1;
  int angle_ = 0;
  bool syntheticBold_ = false;
  bool syntheticItalic_ = false;
  std::string family_;
  std::unordered_map<char16_t, long> advances_;
  std::unordered_map<std::uint64_t, GlyphImage> glyphs_;
};

}  // namespace ce::gdi
