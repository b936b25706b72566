/*
 * Renders the characters of a code page with FreeType at several angles and packs them into one
 * grey image, a strip of equal cells for each angle. GenerateBitmapFont first draws everything
 * upright, because that pass settles which codes exist, their advances and the cell size that the
 * turned strips are derived from. It then emits two blocks with the same header, one followed by a
 * PNG of the glyphs and one by a PNG of the same glyphs grown for an outline. The order of codes
 * and strips is shared by the header, the image and Dilate, so it must change in all of them
 * together.
 */
#include "tools/fontgen/BitmapFontGenerator.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/font/GraphicsLib_GlyphCodeMapper.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "platform/CodePage.h"

namespace {

constexpr int kMinHeight = 4;
constexpr int kMaxHeight = 200;
// Limit for either side of the glyph image, tested before the pixel buffer is allocated.
constexpr int kMaxImageSide = 16384;
// Marks the leading offset of a combining code. It fits a signed 16-bit field, so Put16 stores it
// without loss.
constexpr int kNoLeading = -32766;
// Accent pixels fainter than this after taking the letter away are edge noise.
constexpr int kAccentNoise = 40;

// A rendered glyph: coverage rows and the position of the bitmap against the pen origin
// (left: pixels right of it; top: pixels above it).
struct Coverage {
  // GenerateBitmapFont later shifts left and top from the pen origin to the cell, after which left
  // is a cell column and -top a cell row.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // One byte per pixel, width * height of them, row after row without padding.
  std::vector<std::uint8_t> pixels;
  int advance = 0;  // 1/64 pixel, unturned
};

// What a combining code shows: the accent of the composite letter without its base letter.
struct AccentSource {
  std::uint16_t code;
  char32_t composite;
  char32_t base;
};
// Each accent has an entry for a capital and one for a small letter, except the cedilla, which has
// only the small one. The entry for 0xFF00, for example, is a capital A with grave less the plain
// A. A combining code without an entry cannot be rendered.
constexpr AccentSource kAccents[] = {
    {0xFF00, 0xC0, 'A'}, {0xFF01, 0xE0, 'a'}, {0xFF02, 0xC1, 'A'},    {0xFF03, 0xE1, 'a'},    {0xFF04, 0xC2, 'A'},
    {0xFF05, 0xE2, 'a'}, {0xFF06, 0xC3, 'A'}, {0xFF07, 0xE3, 'a'},    {0xFF08, 0xC4, 'A'},    {0xFF09, 0xE4, 'a'},
    {0xFF0A, 0xC5, 'A'}, {0xFF0B, 0xE5, 'a'}, {0xFF0C, 0x160, 'S'},   {0xFF0D, 0x161, 's'},   {0xFF0E, 0xE7, 'c'},
};

// Translates a code of the page to Unicode. Codes below 0x80 stand for themselves, and higher ones
// index the upper half of the page, so 0xE4 reads entry 0x64. An unknown page or a code above 0xFF
// gives 0.
char32_t CharacterOf(unsigned codePage, std::uint16_t code) {
  if (code < 0x80) return code;
  const ce::WCHAR* high = ce::FindCodePageHighHalf(codePage);
  return high != nullptr && code <= 0xFF ? high[code - 0x80] : 0;
}

// Draws one character turned about its pen origin and copies the result, since the face's glyph
// slot is reused by the next load. Fails when the font lacks the character. A blank such as the
// space succeeds with no pixels but a valid advance.
bool Render(FT_Face face, char32_t character, int angle, Coverage* out) {
  const double radians = angle * std::acos(-1.0) / 180.0;
  // Clockwise on the screen by the angle (y down) is clockwise in FreeType's y-up space too.
  FT_Matrix matrix;
  // The matrix is in 16.16 fixed point, where 65536 is 1. At 90 degrees xy is 65536 and yx is
  // -65536, so a point to the right of the origin moves below it.
  matrix.xx = static_cast<FT_Fixed>(std::lround(std::cos(radians) * 65536));
  matrix.xy = static_cast<FT_Fixed>(std::lround(std::sin(radians) * 65536));
  matrix.yx = static_cast<FT_Fixed>(std::lround(-std::sin(radians) * 65536));
  matrix.yy = static_cast<FT_Fixed>(std::lround(std::cos(radians) * 65536));
  // The transform stays on the face until it is set again, so it is set for every glyph, at 0
  // degrees too.
  FT_Set_Transform(face, &matrix, nullptr);
  const FT_UInt index = FT_Get_Char_Index(face, character);
  // Embedded bitmaps are refused because FreeType applies the transform to outlines only.
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return false;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  out->pixels.assign(static_cast<std::size_t>(out->width) * out->height, 0);
  for (int y = 0; y < out->height; ++y) {
    // The pitch is the distance between rows in FreeType's buffer and may exceed the width, so
    // rows are copied one at a time.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::memcpy(out->pixels.data() + static_cast<std::size_t>(y) * out->width, row, static_cast<std::size_t>(out->width));
  }
  // The slot's own advance is turned by the transform, while the one in the metrics stays
  // horizontal.
  out->advance = static_cast<int>(slot->metrics.horiAdvance);
  return true;
}

// The accent alone: the composite letter less its base (both drawn at the same origin).
Coverage Subtract(const Coverage& composite, const Coverage& base) {
  // The accent keeps the box and position of the whole composite, with zero pixels where the
  // letter was.
  Coverage accent = composite;
  for (int y = 0; y < accent.height; ++y) {
    for (int x = 0; x < accent.width; ++x) {
      // Both bitmaps are measured from the same pen origin, so the differences of left and top map
      // a composite pixel to the base letter. With tops of 20 and 14, composite row 6 falls on
      // base row 0.
      const int bx = x + composite.left - base.left;
      const int by = y + base.top - composite.top;
      int value = accent.pixels[static_cast<std::size_t>(y) * accent.width + x];
      if (bx >= 0 && by >= 0 && bx < base.width && by < base.height) {
        value -= base.pixels[static_cast<std::size_t>(by) * base.width + bx];
      }
      // The threshold also catches negative differences, which would otherwise wrap around to
      // bright pixels. 200 less 170 leaves 30 and becomes 0, while 90 with no letter beneath stays
      // 90.
      accent.pixels[static_cast<std::size_t>(y) * accent.width + x] =
          static_cast<std::uint8_t>(value < kAccentNoise ? 0 : value);
    }
  }
  return accent;
}

// Gives the glyph for any code of the font: plain codes are rendered directly, combining codes by
// subtracting two renderings at the same angle. It fails if either letter is missing from the font
// or the code is not in kAccents.
bool RenderCode(FT_Face face, unsigned codePage, std::uint16_t code, int angle, Coverage* out) {
  if (!IsCombiningCode(code)) return Render(face, CharacterOf(codePage, code), angle, out);
  for (const AccentSource& source : kAccents) {
    if (source.code != code) continue;
    Coverage composite;
    Coverage base;
    if (!Render(face, source.composite, angle, &composite) || !Render(face, source.base, angle, &base)) return false;
    *out = Subtract(composite, base);
    return true;
  }
  return false;
}

// The row of cells for one angle. Glyph i belongs to code i and occupies the cell that begins at
// column i * cellWidth.
struct Strip {
  int angle = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  std::vector<Coverage> glyphs;
};

// Writes the low byte first. Negative values go out in two's complement, so -2 becomes FE FF.
void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<int>(v & 0xFFFF));
  Put16(out, static_cast<int>(v >> 16));
}

// libpng calls this with each piece of output. The pointer is the vector given to
// png_set_write_fn, and the bytes go after whatever it already holds.
void AppendPng(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but with a null pointer libpng would use its default, which treats the
// io pointer as a FILE.
void FlushPng(png_structp) {}

// Appends an 8-bit grey PNG to out, which lets the caller put the header in front. On failure out
// may be left with part of an image.
bool WriteGreyPng(const std::vector<std::uint8_t>& pixels, int width, int height, std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error in any later call by jumping back to this setjmp, which then returns
  // nonzero. The branch therefore cleans up both for that case and for a missing info struct.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out, AppendPng, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<std::size_t>(y) * width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Grows every glyph by the radius inside its own cell (the cells have that much margin).
std::vector<std::uint8_t> Dilate(const std::vector<std::uint8_t>& image, int width, const std::vector<Strip>& strips,
                                 int glyphCount, int radius) {
  // The result needs its own buffer: growing in place would read pixels that have already grown
  // and spread them further.
  std::vector<std::uint8_t> out(image.size(), 0);
  int stripTop = 0;
  for (const Strip& strip : strips) {
    for (int g = 0; g < glyphCount; ++g) {
      const int cellLeft = g * strip.cellWidth;
      for (int y = 0; y < strip.cellHeight; ++y) {
        for (int x = 0; x < strip.cellWidth; ++x) {
          int best = 0;
          for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
              // The extra radius in the limit rounds the disc outwards. Radius 1 allows 2 and so
              // takes the diagonal neighbours, radius 2 allows 6 and takes (2,1) but not (2,2),
              // and radius 0 leaves just the pixel itself.
              if (dx * dx + dy * dy > radius * radius + radius) continue;
              const int sx = x + dx;
              const int sy = y + dy;
              // Neighbours outside the cell are skipped so that ink of the next glyph or strip
              // does not leak in.
              if (sx < 0 || sy < 0 || sx >= strip.cellWidth || sy >= strip.cellHeight) continue;
              // Taking the brightest neighbour, not a sum, keeps the soft edge of the glyph in the
              // grown shape.
              best = std::max<int>(best, image[static_cast<std::size_t>(stripTop + sy) * width + cellLeft + sx]);
            }
          }
          out[static_cast<std::size_t>(stripTop + y) * width + cellLeft + x] = static_cast<std::uint8_t>(best);
        }
      }
    }
    stripTop += strip.cellHeight;
  }
  return out;
}

}  // namespace

// Lists the codes a font for this page should have, whether or not a given font file can draw
// them. An empty list means that the page is unknown.
std::vector<std::uint16_t> GlyphCodesFor(unsigned codePage) {
  std::vector<std::uint16_t> codes;
  if (ce::FindCodePageHighHalf(codePage) == nullptr) return codes;
  GraphicsLib_GlyphCodeMapper mapper;
  for (int b = 0x20; b <= 0xFF; ++b) {
    const char32_t c = CharacterOf(codePage, static_cast<std::uint16_t>(b));
    // Leaves out control characters, private use characters and bytes without a character, for
    // which CharacterOf gives 0.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xE000 && c <= 0xF8FF)) continue;
    // Under 1252 the text never asks for these: they arrive as letter and accent.
    if (codePage == GraphicsLib_GlyphCodeMapper::kDecomposingCodePage && b > 0x80 &&
        mapper.Decomposition(static_cast<std::uint8_t>(b)) != nullptr) {
      continue;
    }
    codes.push_back(static_cast<std::uint16_t>(b));
  }
  // The combining codes stand in for the letters skipped above.
  if (codePage == GraphicsLib_GlyphCodeMapper::kDecomposingCodePage) {
    for (std::uint16_t c = GraphicsLib_GlyphCodeMapper::kFirstCombining; c <= GraphicsLib_GlyphCodeMapper::kCedilla; ++c) {
      codes.push_back(c);
    }
  }
  return codes;
}

// Every failure returns false, with a message when error is not null. The output in files is first
// touched after the header has passed its size check, so earlier failures leave it as it was.
bool GenerateBitmapFont(const BitmapFontOptions& options, BitmapFontFiles* files, std::string* error) {
  auto fail = [error](const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  if (options.cellHeight < kMinHeight || options.cellHeight > kMaxHeight) return fail("cell height out of range");
  if (options.outlineRadius < 0 || options.outlineRadius > 8) return fail("outline radius out of range");
  std::vector<std::uint16_t> wanted = GlyphCodesFor(options.codePage);
  if (wanted.empty()) return fail("unknown code page");
  std::vector<int> angles = options.angles;
  // Clamping can produce duplicates, and unique removes only neighbours, hence the sort. Angles of
  // 200, 0 and 180 end up as 0 and 180.
  for (int& a : angles) a = std::clamp(a, -180, 180);
  std::sort(angles.begin(), angles.end());
  angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
  // The header stores the number of strips in a single byte, hence the limit of 255.
  if (angles.empty() || angles.size() > 255) return fail("no angles");

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return fail("FreeType cannot start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, options.fontPath.c_str(), 0, &face) != 0) {
    // The cleanup object does not exist yet, so the library has to be released by hand on this
    // path.
    FT_Done_FreeType(library);
    return fail("cannot read font " + options.fontPath);
  }
  // Releases FreeType on every return from here on. The face goes first because closing the
  // library destroys the faces it still owns.
  struct Cleanup {
    FT_Library library;
    FT_Face face;
    ~Cleanup() {
      FT_Done_Face(face);
      FT_Done_FreeType(library);
    }
  } cleanup{library, face};

  // The em size that makes ascender + descender the cell height.
  const double unitsHigh = static_cast<double>(face->ascender) - face->descender;
  // The descender is negative in font units, so subtracting it adds its depth. For a height of 20
  // and a font with 1900, -500 and 2048 units per em, this gives 20 * 2048 / 2400, rounded to 17,
  // and an ascent of 16 below.
  const int em = std::max(1, static_cast<int>(std::lround(options.cellHeight * face->units_per_EM / unitsHigh)));
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return fail("cannot size font");
  const int ascent = static_cast<int>(std::lround(face->ascender * static_cast<double>(em) / face->units_per_EM));
  // Empty border on all sides of the upright cell, into which Dilate can grow the ink.
  const int margin = options.outlineRadius;

  // The glyphs at 0 degrees fix the codes (those the font has), advances and the cell width.
  std::vector<std::uint16_t> codes;
  Strip upright;
  double widestHalf = 0;
  for (std::uint16_t code : wanted) {
    Coverage glyph;
    // A code the font cannot draw is dropped here, so it appears in neither the header nor the
    // strips.
    if (!RenderCode(face, options.codePage, code, 0, &glyph)) continue;
    if (IsCombiningCode(code)) {
      Coverage composite;
      for (const AccentSource& s : kAccents) {
        if (s.code == code) Render(face, s.composite, 0, &composite);
      }
      // The accent was drawn from the pen origin of its composite, so centring by that letter's
      // advance puts it over a plain letter of the same advance.
      glyph.advance = composite.advance;
    }
    // Half the advance in pixels, as the advance counts in 1/64. The next line finds how far ink
    // reaches from that centre: with an advance of 640, left -1 and width 13, it reaches 6 to the
    // left and 7 to the right, so the cell needs 14 columns plus margins.
    const double half = glyph.advance / 128.0;
    widestHalf = std::max({widestHalf, half - glyph.left, glyph.left + glyph.width - half});
    codes.push_back(code);
    upright.glyphs.push_back(std::move(glyph));
  }
  if (codes.empty()) return fail("the font has none of the glyphs");
  const int glyphCount = static_cast<int>(codes.size());
  // The cell reaches as high and as low as any glyph's ink (accents over capitals rise above the
  // font's ascent at small sizes), so no glyph is cut.
  int cellAscent = ascent;
  int cellDescent = options.cellHeight - ascent;
  for (const Coverage& g : upright.glyphs) {
    if (g.height == 0) continue;
    cellAscent = std::max(cellAscent, g.top);
    cellDescent = std::max(cellDescent, g.height - g.top);
  }
  // Doubling the larger half lets every glyph sit with its advance centred in a cell of the same
  // width.
  const int cellWidth0 = 2 * static_cast<int>(std::ceil(widestHalf)) + 2 * margin;
  const int cellHeight0 = cellAscent + cellDescent + 2 * margin;

  // The common advance from which the header's offsets are measured: that of the digit 0 or, if it
  // is missing or has no width, that of the first glyph.
  int base = 0;
  for (int i = 0; i < glyphCount; ++i) {
    if (codes[i] == '0') base = upright.glyphs[i].advance;
  }
  if (base == 0) base = upright.glyphs[0].advance;

  // Every strip: the upright cell turned about its centre, and each glyph rendered turned and
  // placed so that its advance box turns with the cell.
  std::vector<Strip> strips;
  for (int angle : angles) {
    Strip strip;
    strip.angle = angle;
    const double radians = angle * std::acos(-1.0) / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // The cell is the box around the turned upright cell, so 20 by 30 at 90 degrees becomes 30 by
    // 20. The small subtraction keeps rounding errors in the sine and cosine from making ceil add
    // a pixel.
    strip.cellWidth = static_cast<int>(std::ceil(std::fabs(cellWidth0 * c) + std::fabs(cellHeight0 * s) - 1e-9));
    strip.cellHeight = static_cast<int>(std::ceil(std::fabs(cellWidth0 * s) + std::fabs(cellHeight0 * c) - 1e-9));
    for (int i = 0; i < glyphCount; ++i) {
      Coverage glyph;
      if (angle == 0) {
        glyph = upright.glyphs[i];
      } else {
        RenderCode(face, options.codePage, codes[i], angle, &glyph);
      }
      // The pen origin of the upright glyph, relative to the upright cell's centre, then turned.
      const double ox = cellWidth0 / 2.0 - upright.glyphs[i].advance / 128.0 - cellWidth0 / 2.0;
      // Distance of the baseline below the cell's centre; ox is half the advance to the left of
      // it.
      const double oy = margin + cellAscent - cellHeight0 / 2.0;
      // Turns the origin about the centre and moves the bitmap there. Upright in a 14 by 24 cell
      // without margin, with ascent 18 and an advance of 10 pixels, the origin is at column 2, row
      // 18, so a glyph with top 15 gets -3 and starts in row 3.
      glyph.left += static_cast<int>(std::lround(strip.cellWidth / 2.0 + ox * c - oy * s));
      glyph.top -= static_cast<int>(std::lround(strip.cellHeight / 2.0 + ox * s + oy * c));
      strip.glyphs.push_back(std::move(glyph));
    }
    strips.push_back(std::move(strip));
  }

  int imageWidth = 0;
  int imageHeight = 0;
  for (const Strip& strip : strips) {
    // Strips are stacked and may differ in width. The widest one sets the image width, and the
    // others leave zero pixels on their right.
    imageWidth = std::max(imageWidth, strip.cellWidth * glyphCount);
    imageHeight += strip.cellHeight;
  }
  if (imageWidth > kMaxImageSide || imageHeight > kMaxImageSide) return fail("glyph image too large");
  std::vector<std::uint8_t> image(static_cast<std::size_t>(imageWidth) * imageHeight, 0);
  int stripTop = 0;
  for (const Strip& strip : strips) {
    for (int i = 0; i < glyphCount; ++i) {
      const Coverage& g = strip.glyphs[i];
      // left is now the cell x of the bitmap, -top its cell y.
      for (int y = 0; y < g.height; ++y) {
        const int cy = -g.top + y;
        // Ink that falls outside the cell is clipped, as it would otherwise land in a neighbouring
        // cell or strip.
        if (cy < 0 || cy >= strip.cellHeight) continue;
        for (int x = 0; x < g.width; ++x) {
          const int cx = g.left + x;
          if (cx < 0 || cx >= strip.cellWidth) continue;
          std::uint8_t& pixel = image[static_cast<std::size_t>(stripTop + cy) * imageWidth + i * strip.cellWidth + cx];
          pixel = std::max(pixel, g.pixels[static_cast<std::size_t>(y) * g.width + x]);
        }
      }
    }
    stripTop += strip.cellHeight;
  }

  // The glyph set.
  std::vector<std::uint8_t> header;
  header.push_back(GraphicsLib_GlyphSet::kFormat);
  header.push_back(static_cast<std::uint8_t>(strips.size()));
  Put16(header, glyphCount);
  Put16(header, GraphicsLib_GlyphSet::kFlagCoverage);
  Put16(header, cellHeight0);
  // Baseline row and the rows below it, margins included, which add up to the height before them.
  // Margin 1, ascent 18 and descent 6 give 26, 19 and 7.
  Put16(header, margin + cellAscent);
  Put16(header, cellHeight0 - margin - cellAscent);
  // The size is stored inside the header, so it must be computed before the entries are written;
  // the check after the loop compares it with the real length.
  const std::uint32_t headerSize = GraphicsLib_GlyphSet::EntriesOffset(static_cast<std::uint32_t>(glyphCount)) +
                                   static_cast<std::uint32_t>(strips.size()) *
                                       GraphicsLib_GlyphSet::EntryBytes(static_cast<std::uint32_t>(glyphCount));
  Put32(header, headerSize);
  for (std::uint16_t code : codes) Put16(header, code);
  while (header.size() % 4 != 0) header.push_back(0);
  for (const Strip& strip : strips) {
    const double radians = strip.angle * std::acos(-1.0) / 180.0;
    // These turn a distance along the baseline into its x and y parts at the strip's angle. An
    // advance of 640 at 90 degrees becomes 0 and 640.
    auto turnX = [&](int t) { return static_cast<int>(std::lround(t * std::cos(radians))); };
    auto turnY = [&](int t) { return static_cast<int>(std::lround(t * std::sin(radians))); };
    // The angle sits in bits 8 to 23 as a signed 16-bit value, so -90 is stored as 0x00FFA600.
    Put32(header, static_cast<std::uint32_t>(static_cast<std::uint16_t>(strip.angle)) << 8);
    Put16(header, strip.cellWidth);
    Put16(header, strip.cellHeight);
    Put16(header, turnX(base));
    Put16(header, turnY(base));
    std::vector<int> offsets;
    for (int i = 0; i < glyphCount; ++i) {
      // Half the difference from the common advance goes on each side. An advance of 500 against a
      // base of 640 gives -70 twice, and 640 - 140 is 500 again.
      offsets.push_back(IsCombiningCode(codes[i]) ? kNoLeading : (upright.glyphs[i].advance - base) / 2);
    }
    for (int pass = 0; pass < 2; ++pass) {  // leading, then trailing offsets
      for (int i = 0; i < glyphCount; ++i) {
        // A combining code has the marker in the leading pass and 0 in the trailing one. The
        // marker is written unturned, so it has the same value at every angle.
        const int t = offsets[i] == kNoLeading && pass == 1 ? 0 : offsets[i];
        if (t == kNoLeading) {
          Put16(header, kNoLeading);
          Put16(header, kNoLeading);
        } else {
          Put16(header, turnX(t));
          Put16(header, turnY(t));
        }
      }
    }
  }
  if (header.size() != headerSize) return fail("internal: header size");

  // The PNG is appended straight after the header, so it begins at the offset given by headerSize.
  files->main = header;
  if (!WriteGreyPng(image, imageWidth, imageHeight, &files->main)) return fail("cannot write the glyph image");
  files->outline = header;
  // Growing changes no cell or image size, which is why the same header fits both files. With
  // radius 0 the outline image equals the main one.
  const std::vector<std::uint8_t> grown = Dilate(image, imageWidth, strips, glyphCount, options.outlineRadius);
  if (!WriteGreyPng(grown, imageWidth, imageHeight, &files->outline)) return fail("cannot write the outline image");
  return true;
}
