// Text: metrics, extents and DrawText with the fonts of FontFace.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Painter.h"
#include "platform/gdi/Raster.h"

namespace ce {

using namespace gdi;

namespace {

// The face of a font handle, opened once. Called under TextLock().
FontFace* FaceOf(Font& font) {
  // The flag is set even when opening fails, so a font without a usable face is not tried again on
  // each call; callers get null each time. The returned pointer stays owned by the font.
  if (!font.faceOpened) {
    font.face = FontFace::Open(font.logFont);
    font.faceOpened = true;
  }
  return font.face.get();
}

// A negative count means the text ends at its terminating zero; otherwise exactly count units are
// read, zeros included.
std::u16string TextOf(const WCHAR* text, int count) {
  if (count < 0) return std::u16string(text);
  return std::u16string(text, static_cast<size_t>(count));
}

// "&&" shows one ampersand, a single "&" marks the next character (drawn plain).
std::u16string WithoutPrefixes(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Stepping over the ampersand lets the shared push_back below take the character after it,
    // whether that is a letter or a second ampersand. An ampersand at the very end has nothing to
    // mark and is dropped: "a&&b&" becomes "a&b".
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out.push_back(text[i]);
  }
  return out;
}

// There is at least one line, even for empty text, so the block always has a height. "\r\n" counts
// as one break, and a break at the end adds an empty line: "a\n" gives two. With single set, break
// characters stay in the line as ordinary characters.
std::vector<std::u16string> SplitLines(const std::u16string& text, bool single) {
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!single && (c == u'\r' || c == u'\n')) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(c);
  }
  return lines;
}

// Advances are summed in 64ths and rounded once by Pixels, because rounding each character would
// let the error grow with the line's length.
long WidthIn64ths(FontFace& face, const std::u16string& line) {
  long width = 0;
  for (char16_t c : line) width += face.Advance(c);
  return width;
}

// Rounds up to whole pixels: 64 gives 1 and 65 gives 2.
int Pixels(long in64ths) { return static_cast<int>((in64ths + 63) >> 6); }

// Blends glyph coverage in the text colour into the pixels a region allows.
class TextPainter {
 public:
  TextPainter(Bitmap& bitmap, Region region, POINT origin, COLORREF colour)
      : bitmap_(bitmap), region_(std::move(region)), origin_(origin), colour_(colour),
        packed_(bitmap.Format().Pack(colour)), spanValue_(packed_) {}

  // Draws one glyph with its pen position at (x, y) in device context coordinates. Neither this
  // nor Span compares against the bitmap's size, so the region must already lie inside the bitmap.
  // No lock is taken here either: DrawTextW's Painter holds the pixel lock and keeps the bitmap
  // alive meanwhile.
  void Glyph(const GlyphImage& g, int x, int y) {
    const int bpp = bitmap_.Format().BitsPerPixel();
    for (int row = 0; row < g.rows; ++row) {
      const long sy = static_cast<long>(y) + g.top + row + origin_.y;
      const long sx0 = static_cast<long>(x) + g.left + origin_.x;
      for (const RECT& r : region_.Rects()) {
        if (sy < r.top || sy >= r.bottom) continue;
        const long from = std::max<long>(sx0, r.left);
        const long to = std::min<long>(sx0 + g.width, r.right);
        std::uint8_t* line = bitmap_.Row(static_cast<int>(sy));
        for (long sx = from; sx < to; ++sx) {
          const unsigned a = g.coverage[static_cast<size_t>(row) * g.width + (sx - sx0)];
          if (a == 0) continue;
          if (a == 255) {
            WritePixel(line, static_cast<int>(sx), bpp, packed_);
            continue;
          }
          const COLORREF d = bitmap_.Format().Unpack(ReadPixel(line, static_cast<int>(sx), bpp));
          auto mix = [a](unsigned dc, unsigned sc) {
            // A weighted mean in which adding 127 rounds to the nearest value: background 10, text
            // 20 and coverage 200 give 550 + 4000 + 127 = 4677, and 4677 / 255 is 18, where plain
            // truncation would give 17.
            return static_cast<BYTE>((dc * (255 - a) + sc * a + 127) / 255);
          };
          const COLORREF blended = RGB(mix(GetRValue(d), GetRValue(colour_)), mix(GetGValue(d), GetGValue(colour_)),
                                       mix(GetBValue(d), GetBValue(colour_)));
          WritePixel(line, static_cast<int>(sx), bpp, bitmap_.Format().Pack(blended));
        }
      }
    }
  }

  // Affects Span only. Glyphs keep the colour given to the constructor, so a background band can
  // be painted between them.
  void SetSpanColour(COLORREF colour) { spanValue_ = bitmap_.Format().Pack(colour); }

  void Span(int y, int x1, int x2) {
    const long sy = static_cast<long>(y) + origin_.y;
    for (const RECT& r : region_.Rects()) {
      if (sy < r.top || sy >= r.bottom) continue;
      const long from = std::max<long>(static_cast<long>(x1) + origin_.x, r.left);
      const long to = std::min<long>(static_cast<long>(x2) + origin_.x, r.right - 1);
      for (long sx = from; sx <= to; ++sx) {
        WritePixel(bitmap_.Row(static_cast<int>(sy)), static_cast<int>(sx), bitmap_.Format().BitsPerPixel(), spanValue_);
      }
    }
  }

  // The region is in surface coordinates; its bounds are shifted back by the origin because
  // FillPolygon works in device context coordinates.
  RECT Bounds() const {
    RECT b = region_.Bounds();
    return RECT{b.left - origin_.x, b.top - origin_.y, b.right - origin_.x, b.bottom - origin_.y};
  }

 private:
  Bitmap& bitmap_;
  Region region_;
  POINT origin_;
  COLORREF colour_;
  std::uint32_t packed_;
  std::uint32_t spanValue_;
};

// Where a point of the unturned text block lands on the device: the block's centre goes to the
// centre of its (turned) box, and the block turns about it.
struct Placement {
  double boxLeft, boxTop;
  double boxCentreX, boxCentreY;
  double blockCentreX, blockCentreY;
  double c, s;
  bool turned;

  void Map(double x, double y, double* outX, double* outY) const {
    if (!turned) {
      *outX = boxLeft + x;
      *outY = boxTop + y;
      return;
    }
    // Since y grows downwards, a positive angle turns the text anticlockwise. A 100 by 20 block
    // turned by 90 degrees into a 20 by 100 box at (0, 0) sends its corner (0, 0) to (0, 100): the
    // text starts at the bottom and runs upwards.
    const double vx = x - blockCentreX, vy = y - blockCentreY;
    *outX = boxCentreX + vx * c + vy * s;
    *outY = boxCentreY - vx * s + vy * c;
  }
};

// Draws a bar given in block coordinates. Its four corners are mapped one by one, in order around
// the bar, so backgrounds, underlines and strikeouts turn together with the text.
void FillBand(TextPainter& painter, const Placement& place, double x1, double x2, double y, double thickness) {
  std::vector<DPoint> band(4);
  const double xs[4] = {x1, x2, x2, x1};
  const double ys[4] = {y, y, y + thickness, y + thickness};
  for (int i = 0; i < 4; ++i) place.Map(xs[i], ys[i], &band[i].x, &band[i].y);
  FillPolygon(band, painter.Bounds(), [&](int row, int a, int b) { painter.Span(row, a, b); });
}

}  // namespace

BOOL GetTextMetricsW(HDC dcHandle, TEXTMETRICW* metrics) {
  auto dc = FindDc(dcHandle);
  if (!dc || !metrics || !dc->font) return FALSE;
  // This copy keeps the font, and with it the face pointer below, alive even if another font is
  // selected into the context meanwhile.
  std::shared_ptr<Font> font = dc->font;
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  FontFace* face = FaceOf(*font);
  if (!face) return FALSE;
  const LOGFONTW& lf = font->logFont;
  TEXTMETRICW tm{};
  tm.tmHeight = face->Height();
  tm.tmAscent = face->Ascent();
  tm.tmDescent = face->Descent();
  tm.tmInternalLeading = face->InternalLeading();
  tm.tmAveCharWidth = face->AverageCharWidth();
  tm.tmMaxCharWidth = face->MaxCharWidth();
  // A weight of 0 asks for no particular weight and is reported as FW_NORMAL.
  tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = u'?';
  tm.tmBreakChar = u' ';
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm.tmPitchAndFamily = lf.lfPitchAndFamily;
  tm.tmCharSet = lf.lfCharSet;
  *metrics = tm;
  return TRUE;
}

// Measures the text as one unturned line: ampersands and line breaks are counted as characters,
// unlike in DrawTextW. The size is left untouched on failure.
BOOL GetTextExtentPoint32W(HDC dcHandle, const WCHAR* text, int count, SIZE* size) {
  auto dc = FindDc(dcHandle);
  if (!dc || !text || !size || !dc->font) return FALSE;
  std::shared_ptr<Font> font = dc->font;
  const std::u16string s = TextOf(text, count);
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  FontFace* face = FaceOf(*font);
  if (!face) return FALSE;
  size->cx = Pixels(WidthIn64ths(*face, s));
  size->cy = face->Height();
  return TRUE;
}

int DrawTextW(HDC dcHandle, const WCHAR* text, int count, RECT* rect, UINT format) {
  auto dc = FindDc(dcHandle);
  if (!dc || !text || !rect || !dc->font) return 0;
  std::shared_ptr<Font> font = dc->font;
  std::u16string s = TextOf(text, count);
  if (!(format & DT_NOPREFIX)) s = WithoutPrefixes(s);
  const bool single = (format & DT_SINGLELINE) != 0;
  const std::vector<std::u16string> lines = SplitLines(s, single);
  Painter area(*dc);  // the drawable region (before the text lock: it reads the DC only)

  // On a surface context the painter above already holds the pixel lock, so the order is pixels
  // first, then text. Code that takes both the other way round could deadlock with this.
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  FontFace* face = FaceOf(*font);
  if (!face) return 0;
  std::vector<int> widths;
  int blockWidth = 0;
  for (const auto& line : lines) {
    widths.push_back(Pixels(WidthIn64ths(*face, line)));
    blockWidth = std::max(blockWidth, widths.back());
  }
  const int lineHeight = face->Height();
  const int blockHeight = lineHeight * static_cast<int>(lines.size());

  // The box the text takes on the device: the block, or the bounding box of the turned block.
  const double radians = face->Angle() * 3.14159265358979323846 / 1800.0;
  const bool turned = face->Angle() % 3600 != 0;
  const double c = std::cos(radians), sn = std::sin(radians);
  int boxWidth = blockWidth, boxHeight = blockHeight;
  if (turned) {
    // The small amount taken off before rounding up absorbs floating-point noise. At 90 degrees
    // the cosine is not exactly 0, and a 100 by 20 block could otherwise get a box 21 wide instead
    // of 20.
    boxWidth = static_cast<int>(std::ceil(std::fabs(blockWidth * c) + std::fabs(blockHeight * sn) - 1e-6));
    boxHeight = static_cast<int>(std::ceil(std::fabs(blockWidth * sn) + std::fabs(blockHeight * c) - 1e-6));
  }
  // Measuring only: the left and top edges stay, the other two are set to fit the box, and nothing
  // is drawn. It comes before the Valid check, so it works without a bitmap.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + boxWidth;
    rect->bottom = rect->top + boxHeight;
    return boxHeight;
  }

  const long rectWidth = static_cast<long>(rect->right) - rect->left;
  const long rectHeight = static_cast<long>(rect->bottom) - rect->top;
  long top = rect->top;
  // Vertical alignment applies to single-line text only, and DT_BOTTOM wins if both flags are set.
  if (single && (format & DT_VCENTER)) top = rect->top + (rectHeight - boxHeight) / 2;
  if (single && (format & DT_BOTTOM)) top = rect->bottom - boxHeight;
  auto alignedLeft = [&](long outer, long inner, long width) {
    if (format & DT_CENTER) return outer + (width - inner) / 2;
    if (format & DT_RIGHT) return outer + width - inner;
    return outer;
  };
  const long boxLeft = alignedLeft(rect->left, boxWidth, rectWidth);
  // Measured from the rectangle's top, so alignment counts: a box 20 high centred in a rectangle
  // 100 high starts at 40 and returns 60.
  const int result = static_cast<int>(top - rect->top + boxHeight);
  if (!area.Valid()) return result;

  Region region = area.Drawable();
  if (!(format & DT_NOCLIP)) {
    const POINT o = area.Origin();
    // The rectangle is in device context coordinates and the region in surface ones, hence the
    // origin. DT_NOCLIP lifts only this limit; the drawable region still applies.
    region = region.Intersect(RECT{rect->left + o.x, rect->top + o.y, rect->right + o.x, rect->bottom + o.y});
  }
  TextPainter painter(area.Target(), std::move(region), area.Origin(), dc->textColour);
  Placement place{double(boxLeft), double(top), boxLeft + boxWidth / 2.0, top + boxHeight / 2.0,
                  blockWidth / 2.0, blockHeight / 2.0, c, sn, turned};
  for (size_t i = 0; i < lines.size(); ++i) {
    // Unturned, every line is aligned in the rectangle; turned, in the block.
    const double lineX = turned ? alignedLeft(0, widths[i], blockWidth)
                                : alignedLeft(rect->left, widths[i], rectWidth) - boxLeft;
    const double baseline = static_cast<double>(i) * lineHeight + face->Ascent();
    // Painted before the line's glyphs, since their partly covered edges blend with whatever is
    // already in the bitmap.
    if (dc->backMode == OPAQUE && widths[i] > 0) {
      // The line's cells in the background colour, under the glyphs.
      painter.SetSpanColour(dc->backColour);
      FillBand(painter, place, lineX, lineX + widths[i], baseline - face->Ascent(), lineHeight);
      // Underline and strikeout below also go through Span and need the text colour again.
      painter.SetSpanColour(dc->textColour);
    }
    double px, py;
    place.Map(lineX, baseline, &px, &py);
    // The pen moves in 64ths of a pixel: the low six bits go to Render as the fraction and the
    // rest selects the pixel. A start at 12.25 is 784, which is pixel 12 and fraction 16. Both
    // coordinates advance, because turned text also moves vertically.
    long penX = std::lround(px * 64), penY = std::lround(py * 64);
    for (char16_t ch : lines[i]) {
      const GlyphImage& g = face->Render(ch, penX & 63, penY & 63);
      painter.Glyph(g, static_cast<int>(penX >> 6), static_cast<int>(penY >> 6));
      penX += g.advanceX;
      penY += g.advanceY;
    }
    const LOGFONTW& lf = font->logFont;
    const double thickness = face->UnderlineThickness();
    if (lf.lfUnderline && widths[i] > 0) {
      FillBand(painter, place, lineX, lineX + widths[i], baseline + face->UnderlinePosition(), thickness);
    }
    if (lf.lfStrikeOut && widths[i] > 0) {
      // Block y grows downwards, so subtracting a third of the ascent places the bar above the
      // baseline, through the letters.
      FillBand(painter, place, lineX, lineX + widths[i], baseline - face->Ascent() / 3.0, thickness);
    }
  }
  return result;
}

}  // namespace ce
