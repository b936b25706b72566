/*
 * Measures and draws glyph codes with the glyph sets of a bitmap font, horizontally or along an
 * angle. Each routine fills a Spacing for one glyph set and lets Walk go through the codes, while
 * its own callbacks keep the pen and do the drawing or measuring. Offsets and advances are in 1/64
 * pixel. The draw routines measure first, to align the text, then walk it once per pass, the
 * outline before the letters so that the letters lie on top.
 */
#include "graphics/font/GraphicsLib_BitmapFontLayout.h"

#include <algorithm>

#include "foundation/SinDegrees.h"
#include "graphics/font/GraphicsLib_BitmapFont.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/render/Renderer.h"

namespace {

using Orientation = GraphicsLib_GlyphSet::Orientation;

// Both the mark of a missing offset and the start value of the maxima in Walk, so a larger, real
// offset replaces it.
constexpr int kNoLeading = -32766;

// The spacing values of a walk: the base advance and each glyph's offsets, as they are (horizontal)
// or only their x values turned by the angle (rotated). An offset of kNoLeading (an accent has no
// leading offset of its own) stays kNoLeading when turned: turning it would make a huge offset that
// the maxima no longer pass over, and at a small negative angle its y moved the rest of the text
// down by several pixels after every accented letter.
struct Spacing {
  const GraphicsLib_GlyphSet* set = nullptr;
  Orientation entry;  // the entry the offsets come from
  bool turned = false;
  int cos64 = 64;
  int sin64 = 0;
  int baseX = 0;
  int baseY = 0;

  // Both lookups pass their found result through Turn, so Walk needs no knowledge of whether the
  // text is rotated.
  bool Leading(int index, int* x, int* y) const { return Turn(set->GetLeadingOffset(entry, index, x, y), x, y); }
  bool Trailing(int index, int* x, int* y) const { return Turn(set->GetTrailingOffset(entry, index, x, y), x, y); }

 private:
  bool Turn(bool found, int* x, int* y) const {
    if (found && turned) {
      // Kept aside because both results come from the original x; the offset's own y is dropped in
      // a rotated walk.
      const int t = *x;
      if (t <= kNoLeading) {
        *x = kNoLeading;
        *y = kNoLeading;
        return found;
      }
      *x = (t * cos64) >> 6;
      *y = (t * sin64) >> 6;
    }
    return found;
  }
};

// cos(angle) x 64 and sin(angle) x 64, multiplied in single precision and truncated.
void TrigFactors(int angle, int* cos64, int* sin64) {
  *cos64 = static_cast<std::int16_t>(static_cast<int>(static_cast<float>(SinDegrees(angle + 90)) * 64.0f));
  *sin64 = static_cast<std::int16_t>(static_cast<int>(static_cast<float>(SinDegrees(angle)) * 64.0f));
}

// Spacing for a rotated walk: the base advance and offsets of the 0-degree entry, turned.
bool RotatedSpacing(const GraphicsLib_GlyphSet& set, int angle, Spacing* spacing) {
  Orientation zero;
  if (!set.FindOrientation(0, &zero, 0, nullptr)) return false;
  spacing->set = &set;
  spacing->entry = zero;
  spacing->turned = true;
  TrigFactors(angle, &spacing->cos64, &spacing->sin64);
  // Both parts come from baseX, the advance along the line: 640 with factors 32 and 55 becomes
  // (320, 550).
  spacing->baseX = (zero.baseX * spacing->cos64) >> 6;
  spacing->baseY = (zero.baseX * spacing->sin64) >> 6;
  return true;
}

void HorizontalSpacing(const GraphicsLib_GlyphSet& set, const Orientation& entry, Spacing* spacing) {
  spacing->set = &set;
  spacing->entry = entry;
  spacing->turned = false;
  spacing->baseX = entry.baseX;
  spacing->baseY = entry.baseY;
}

// The walk of every routine: draw(code, glyph index) for each code with a glyph, at the current
// pen; step(ax, ay) after each glyph that is not followed by a combining code, with the advance
// to the next one.
template <class Draw, class Step>
void Walk(const std::uint16_t* codes, const Spacing& spacing, Draw draw, Step step) {
  // The codes must end with a zero. Reading one code ahead is in bounds because the loop stops at
  // that zero, and each lookup of a next glyph is carried over as the current one of the following
  // turn.
  const GraphicsLib_GlyphSet& set = *spacing.set;
  if (codes[0] == 0) return;
  int prevIndex = 0;
  bool foundPrev = set.FindGlyph(codes[0], &prevIndex);
  int ax = spacing.baseX;
  int ay = spacing.baseY;
  int leadX = kNoLeading;
  int leadY = kNoLeading;
  for (int j = 0; codes[j] != 0; ++j) {
    const std::uint16_t c = codes[j];
    const std::uint16_t n = codes[j + 1];
    int nextIndex = 0;
    const bool foundNext = set.FindGlyph(n, &nextIndex);
    if (foundPrev) draw(c, prevIndex);
    int x = 0;
    int y = 0;
    // The trailing offset comes from the base letter only. The advance collects in ax and ay and
    // the pen stays put until the last combining code is drawn, so accents land on their letter's
    // pen position.
    if (foundPrev && !IsCombiningCode(c) && spacing.Trailing(prevIndex, &x, &y)) {
      ax += std::max(x, kNoLeading);
      ay += std::max(y, kNoLeading);
    }
    // An accent makes no step. Its leading offset joins a maximum that goes into the advance after
    // it: 10 from the accent and -20 from the next letter add 10, while an accent without an
    // offset leaves the -20.
    if (IsCombiningCode(n)) {
      if (foundNext && spacing.Leading(nextIndex, &x, &y)) {
        leadX = std::max(leadX, x);
        leadY = std::max(leadY, y);
      }
    } else {
      if (foundNext && spacing.Leading(nextIndex, &x, &y)) {
        ax += std::max(leadX, x);
        ay += std::max(leadY, y);
      }
      leadX = kNoLeading;
      leadY = kNoLeading;
      // An advance between two codes with glyphs counts whole, with one glyph missing half, with
      // both missing a quarter: 640, 320 or 160. The closing zero is looked up as a next code too.
      const int shift = !foundPrev ? (foundNext ? 1 : 2) : (foundNext ? 0 : 1);
      ax >>= shift;
      ay >>= shift;
      step(ax, ay);
      ax = spacing.baseX;
      ay = spacing.baseY;
    }
    foundPrev = foundNext;
    prevIndex = nextIndex;
  }
}

// Measures in 1/64 pixel with the cells of entry.
void Measure(const std::uint16_t* codes, const Spacing& spacing, const Orientation& cells, int* width, int* height) {
  int penX = 0;
  int penY = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  // The 16-bit value holds cells of up to 1023 pixels.
  const int cellWidth = static_cast<std::uint16_t>(cells.cellWidth * 64);
  const int cellHeight = static_cast<std::uint16_t>(cells.cellHeight * 64);
  Walk(
      codes, spacing, [](std::uint16_t, int) {},
      [&](int ax, int ay) {
        // The extent is taken before the pen moves, so the advance after the last letter does not
        // count. Three cells 20 wide, each 12 after the one before, give 24 + 20 = 44 pixels. The
        // top follows the pen upwards, for text that climbs.
        right = std::max(right, penX + cellWidth);
        top = std::min(top, penY);
        bottom = std::max(bottom, penY + cellHeight);
        penX += ax;
        penY += ay;
      });
  *width = right >> 6;
  *height = (bottom - top) >> 6;
}

// The colour of a pass: the pen's, or the brush's for coverage letters over an outline.
Color4 PassColour(const GraphicsLib_BitmapFont& font, const GraphicsLib_GlyphSet& set, Renderer* renderer) {
  // The main set is recognised by its address, so callers must pass the font's own object and not
  // a copy.
  const bool coverage = (set.GetFlags() & GraphicsLib_GlyphSet::kFlagCoverage) != 0;
  if (coverage && &set == font.GetMainSet() && font.GetOutlineSet() != nullptr) return renderer->brush.colour;
  return renderer->pen.colour;
}

bool DrawGlyph(Renderer* renderer, const GraphicsLib_GlyphSet& set, Surface* source, const Color4& colour,
               const Orientation& cells, int strip, int index, int x, int y) {
  // A cell size of 0 is drawn as 1. The cell's column is its index times the stored width, so
  // glyph 5 of 12-pixel cells starts at 60, and strip is its row.
  const int width = cells.cellWidth != 0 ? cells.cellWidth : 1;
  const int height = cells.cellHeight != 0 ? cells.cellHeight : 1;
  const int sourceX = cells.cellWidth * index;
  if ((set.GetFlags() & GraphicsLib_GlyphSet::kFlagCoverage) != 0) {
    return renderer->FillMask(&colour, x, y, width, height, sourceX, strip, source);
  }
  return renderer->Blit(source, x, y, width, height, sourceX, strip);
}

struct Pass {
  const GraphicsLib_GlyphSet* set;
  GraphicsLib_ImageRegion* region;
};

// Gives one or two passes, outline first. The main set must exist; DrawText refuses a font without
// one.
int Passes(const GraphicsLib_BitmapFont& font, Pass passes[2]) {
  int count = 0;
  if (font.GetOutlineSet() != nullptr) passes[count++] = Pass{font.GetOutlineSet(), font.GetOutlineRegion()};
  passes[count++] = Pass{font.GetMainSet(), font.GetMainRegion()};
  return count;
}

Surface* PassSurface(const Pass& pass) {
  if (pass.region == nullptr || pass.region->GetImage() == nullptr) return nullptr;
  return pass.region->GetImage()->GetSurface();
}

// Left, centred or right by the flags; a centred text at least as wide as the room is set left
// with flag 0x40.
int AlignX(int left, int available, int textWidth, int& flags) {
  // In a room of 100, a centred text of 60 moves right by 20. One of 120 starts 10 left of the
  // edge, or at the edge when flag 0x40 is set.
  int x0 = left;
  if ((flags & GraphicsLib_Font::kCentre) != 0) {
    if (textWidth >= available && (flags & GraphicsLib_Font::kSingleLineOrLeftWhenWide) != 0) {
      flags |= GraphicsLib_Font::kAlignLeft;
    } else {
      x0 += (available - textWidth) >> 1;
    }
  }
  if ((flags & GraphicsLib_Font::kAlignRight) != 0) x0 += available - textWidth;
  return x0;
}

}  // namespace

bool MeasureTextHorizontal(GraphicsLib_BitmapFont& font, Renderer*, const std::uint16_t* codes, int, int* width,
                           int* height) {
  *width = 0;
  *height = 0;
  const GraphicsLib_GlyphSet* set = font.MeasuringSet();
  Orientation entry;
  if (set == nullptr || !set->FindOrientation(0, &entry, 255, nullptr)) return false;
  Spacing spacing;
  HorizontalSpacing(*set, entry, &spacing);
  Measure(codes, spacing, entry, width, height);
  return true;
}

bool MeasureInkHorizontal(GraphicsLib_BitmapFont& font, const std::uint16_t* codes, int* left, int* right) {
  *left = 0;
  *right = 0;
  const GraphicsLib_GlyphSet* set = font.MeasuringSet();
  Orientation entry;
  // The results are already zero here, so a failed lookup never leaves old values with the caller.
  if (set == nullptr || !set->FindOrientation(0, &entry, 255, nullptr)) return false;
  Spacing spacing;
  HorizontalSpacing(*set, entry, &spacing);
  // In 1/64 pixel: the cell's middle, and half of each letter's advance around it.
  const int middle = entry.cellWidth * 32;
  // The pen counts whole pixels, as in DrawTextHorizontal, so that the ink is measured where it is
  // drawn. With a cell 20 wide, a base advance of 512 and a trailing offset of 128, the middle is
  // 640 and the half 384, which gives 4 to 16 pixels.
  int penX = 0;
  int low = 0;
  int high = 0;
  bool any = false;
  Walk(
      codes, spacing,
      [&](std::uint16_t code, int index) {
        if (IsCombiningCode(code) || code == ' ') return;
        int half = spacing.baseX / 2;
        int x = 0;
        int y = 0;
        if (spacing.Trailing(index, &x, &y) && x > kNoLeading) half += x;
        const int from = penX * 64 + middle - half;
        const int to = penX * 64 + middle + half;
        low = any ? std::min(low, from) : from;
        high = any ? std::max(high, to) : to;
        any = true;
      },
      [&](int ax, int) { penX += ax >> 6; });
  // A text of spaces alone has no ink and still succeeds with zeros. Otherwise the left edge
  // rounds down and the right edge up, so that partly covered pixels count: -10 gives -1 and 70
  // gives 2.
  if (!any) return true;
  *left = low >= 0 ? low >> 6 : -((-low + 63) >> 6);
  *right = (high + 63) >> 6;
  return true;
}

bool MeasureTextRotated(GraphicsLib_BitmapFont& font, Renderer*, const std::uint16_t* codes, int, int* width,
                        int* height, int angle) {
  *width = 0;
  *height = 0;
  const GraphicsLib_GlyphSet* set = font.MeasuringSet();
  Spacing spacing;
  // The advances come from the turned 0-degree entry, but the cell size from the entry found for
  // the angle; the set needs both.
  if (set == nullptr || !RotatedSpacing(*set, angle, &spacing)) return false;
  Orientation cells;
  if (!set->FindOrientation(angle, &cells, 255, nullptr)) return false;
  Measure(codes, spacing, cells, width, height);
  return true;
}

bool DrawTextHorizontal(GraphicsLib_BitmapFont& font, Renderer* renderer, const std::uint16_t* codes,
                        const GfxRect& rect, int flags) {
  if (flags == 0) flags = 1;
  int textWidth = 0;
  int textHeight = 0;
  // Without a measured size the low three flag bits are replaced by 1, the value that empty flags
  // get: 0x46 becomes 0x41.
  if (!MeasureTextHorizontal(font, renderer, codes, flags, &textWidth, &textHeight)) flags = (flags & ~7) + 1;
  // The right column belongs to the room, so 0 to 99 is 100 pixels.
  const int x0 = AlignX(rect.left, rect.right - rect.left + 1, textWidth, flags);
  int y0 = rect.top;
  if ((flags & GraphicsLib_Font::kCentreVertically) != 0) {
    y0 += ((rect.bottom - rect.top) - textHeight) >> 1;
  } else if ((flags & GraphicsLib_Font::kAlignBottom) != 0) {
    y0 = rect.bottom - textHeight;
  }

  Pass passes[2];
  const int count = Passes(font, passes);
  // Each pass starts again at the same pen and uses its own set's spacing. A pass that cannot be
  // set up returns false, even when the outline has already been drawn.
  for (int p = 0; p < count; ++p) {
    const GraphicsLib_GlyphSet& set = *passes[p].set;
    Surface* source = PassSurface(passes[p]);
    if (source == nullptr) return false;
    Orientation entry;
    int k = 0;
    // The index k of the entry found leads to the row where its strip of cells begins in the
    // image.
    if (!set.FindOrientation(0, &entry, 255, &k)) return false;
    const int strip = set.GetStripOffset(k);
    const Color4 colour = PassColour(font, set, renderer);
    Spacing spacing;
    HorizontalSpacing(set, entry, &spacing);
    // The fraction is dropped at each step: an advance of 700 moves 10 pixels every time, so ten
    // letters take 100 pixels and not 109.
    int penX = x0;
    int penY = y0;
    Walk(
        codes, spacing,
        [&](std::uint16_t, int index) { DrawGlyph(renderer, set, source, colour, entry, strip, index, penX, penY); },
        [&](int ax, int ay) {
          penX += ax >> 6;
          penY += ay >> 6;
        });
  }
  return true;
}

bool DrawTextRotated(GraphicsLib_BitmapFont& font, Renderer* renderer, const std::uint16_t* codes, const GfxRect& rect,
                     int flags, int angle) {
  if (flags == 0) flags = 1;
  int textWidth = 0;
  int textHeight = 0;
  if (!MeasureTextRotated(font, renderer, codes, flags, &textWidth, &textHeight, angle)) flags = (flags & ~7) + 1;
  const int x0 = AlignX(rect.left, rect.right - rect.left, textWidth, flags);
  // Only the horizontal alignment applies to rotated text; the vertical flags are not looked at.
  int y0 = rect.top;

  Pass passes[2];
  const int count = Passes(font, passes);
  for (int p = 0; p < count; ++p) {
    const GraphicsLib_GlyphSet& set = *passes[p].set;
    Surface* source = PassSurface(passes[p]);
    if (source == nullptr) return false;
    Spacing spacing;
    if (!RotatedSpacing(set, angle, &spacing)) return false;
    Orientation cells;
    int k = 0;
    if (!set.FindOrientation(angle, &cells, 255, &k)) return false;
    // Text at a negative angle climbs, so it starts lower by its height less one cell: 80 pixels
    // for a height of 100 and cells of 20. Done in the first pass only, since y0 is shared and a
    // second shift would part the letters from their outline.
    if (p == 0 && angle < 0) y0 += textHeight - cells.cellHeight;
    const int strip = set.GetStripOffset(k);
    const Color4 colour = PassColour(font, set, renderer);
    // The pen keeps its 1/64 fractions and is cut to pixels only for drawing, so that the line
    // holds its slope: steps of 45 land on pixels 0, 0, 1, 2.
    int penX = x0 * 64;
    int penY = y0 * 64;
    Walk(
        codes, spacing,
        [&](std::uint16_t, int index) {
          DrawGlyph(renderer, set, source, colour, cells, strip, index, penX >> 6, penY >> 6);
        },
        [&](int ax, int ay) {
          penX += ax;
          penY += ay;
        });
  }
  return true;
}
