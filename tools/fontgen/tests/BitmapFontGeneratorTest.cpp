// Bitmap font files made by the generator from DejaVu Sans, read back through the bitmap font
// factory and drawn: code page coverage, accented text at 0 and 90 degrees, alignment, outlines,
// and a sample picture for people to look at (bitmap_font_sample.png beside the test program).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/String.h"
#include "graphics/font/GraphicsLib_BitmapFont.h"
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/DibSurface.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "tools/fontgen/BitmapFontGenerator.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

// Only the 20-pixel line of the sample picture uses this face; the other fonts come from the
// default path in the options.
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Open and Write report success as 0. The file is closed before the result is judged, so a failed
// write leaves no open handle, and the written count is compared too, so a short write counts as
// failure.
bool WriteDeviceFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  File file{String(path)};
  if (file.Open() != 0) return false;
  std::uint32_t written = 0;
  const bool ok = file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written) == 0;
  file.Close();
  return ok && written == bytes.size();
}

// A white 5:6:5 surface with a direct renderer, and the bounding box of what is not white.
struct Canvas {
  // The renderer is built from the surface, so the surface member must stay declared ahead of it:
  // members are initialised in declaration order, whatever this list says. Setting every byte to
  // 0xFF turns all bits of each 5:6:5 pixel on, which is white, and covers any padding at the row
  // ends.
  Canvas(int width, int height) : surface(CreateDibSurface(width, height, 5)), renderer(CreateDirectRenderer(surface)) {
    std::fill(surface->GetBits2(), surface->GetBits2() + surface->GetStride() * height, 0xFF);
    renderer->pen.colour = Color4{0, 0, 0, 255};
    renderer->Begin();  // drawing happens between Begin and End, as the skin brackets it
  }
  // Undoes the constructor backwards: drawing ends first, then the renderer goes, and last the
  // surface it draws on.
  ~Canvas() {
    renderer->End();
    renderer->Release();
    surface->Release();
  }
  // Rows lie a stride apart and a pixel takes two bytes, so (3, 2) is read at 2 * stride + 6.
  // Nothing checks the range; callers keep x and y inside the surface.
  Color4 At(int x, int y) const { return Pixel565::Unpack(surface->GetBits() + y * surface->GetStride() + 2 * x); }
  // One channel below 0xC0 is enough, so pure blue counts as ink as well as black. Faint edge
  // pixels, such as a grey of 0xD0, still count as paper.
  bool Inked(int x, int y) const {
    const Color4 c = At(x, y);
    return c.red < 0xC0 || c.green < 0xC0 || c.blue < 0xC0;
  }
  // All four edges are inclusive: a single inked pixel at (3, 4) gives {3, 4, 3, 4}. The box
  // starts inside out, so a blank canvas returns its width and height as left and top, and -1 as
  // right and bottom.
  GfxRect InkBox() const {
    GfxRect box{surface->GetWidth(), surface->GetHeight(), -1, -1};
    for (int y = 0; y < surface->GetHeight(); ++y) {
      for (int x = 0; x < surface->GetWidth(); ++x) {
        if (!Inked(x, y)) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }
  bool WritePng(const char* path) const {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(file);
      return false;
    }
    png_init_io(png, file);
    const int w = surface->GetWidth();
    png_set_IHDR(png, info, w, surface->GetHeight(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One buffer serves all rows, three bytes a pixel: pixel 2 fills bytes 6 to 8.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < surface->GetHeight(); ++y) {
      for (int x = 0; x < w; ++x) {
        const Color4 c = At(x, y);
        row[3 * x] = c.red;
        row[3 * x + 1] = c.green;
        row[3 * x + 2] = c.blue;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at this point, so a failing close makes the whole
    // picture a failure.
    return std::fclose(file) == 0;
  }

  Surface* surface;
  Renderer* renderer;
};

class BitmapFontGeneratorTest : public ::testing::Test {
 protected:
  // The tests write accented letters as single bytes, such as 0xE9 for e acute, which mean those
  // letters only under 1252. The code page in force before is kept for TearDown, since the setting
  // outlives the fixture object.
  void SetUp() override {
    previousCodePage_ = ce::GetACP();
    ce::SetACP(1252);
    manager_ = CreateImageManager();
    manager_->GetLoader()->Register(new GraphicsLib_PNG_LoadStrategy);
    manager_->GetLoader()->Register(new GraphicsLib_BMP_LoadStrategy);
  }
  void TearDown() override {
    manager_->Release();
    ce::SetACP(previousCodePage_);
  }

  // A font from freshly generated files (with the outline file when asked).
  GraphicsLib_Font* MakeFont(int height, std::vector<int> angles, bool outline = false, const char* ttf = nullptr) {
    // The expectations here are EXPECT rather than ASSERT because gtest's ASSERT macros return
    // without a value, which a function returning a font cannot do. The caller owns the font and
    // must call Release on it.
    BitmapFontOptions options;
    options.cellHeight = height;
    options.angles = std::move(angles);
    if (ttf != nullptr) options.fontPath = ttf;
    BitmapFontFiles files;
    std::string error;
    EXPECT_TRUE(GenerateBitmapFont(options, &files, &error)) << error;
    // The counter goes up here and is only read in the next line, so both files of a font share a
    // number: the first call writes \font1.bf and \halo1.bf, the second \font2.bf and \halo2.bf. A
    // test with several fonts thus never overwrites the files of an earlier one.
    const std::string main = "\\font" + std::to_string(++fonts_) + ".bf";
    const std::string halo = "\\halo" + std::to_string(fonts_) + ".bf";
    EXPECT_TRUE(WriteDeviceFile(main.c_str(), files.main));
    // The outline file is written every time, but the factory hears of it only when the caller
    // asks for an outline.
    EXPECT_TRUE(WriteDeviceFile(halo.c_str(), files.outline));
    std::unique_ptr<GraphicsLib_BitmapFontFactory> factory(CreateBitmapFontFactory(manager_));
    factory->SetGlyphFile(main.c_str());
    if (outline) factory->SetOutlineGlyphFile(halo.c_str());
    return factory->CreateFont(fonts_);
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  ce::TestDeviceRoot root_;
  GraphicsLib_ImageManager* manager_ = nullptr;
  unsigned previousCodePage_ = 1252;
  int fonts_ = 0;
};

// Checks the glyph set straight from the generated bytes, without a device file or a font. Each
// row names codes that must be there and codes that must not: 0xFF03, for instance, is required
// under 1252 and forbidden under 1251.
TEST_F(BitmapFontGeneratorTest, FilesCoverTheirCodePage) {
  struct Case {
    unsigned codePage;
    std::uint16_t present[3];
    std::uint16_t absent[2];
  } const cases[] = {
      {1252, {'e', 0xFF03, 0xFF0E}, {0xE9, 0xC0}},  // accented letters arrive decomposed
      {1251, {0xC0, 0xFF, 'A'}, {0xFF03, 0x98}},   // Cyrillic letters as they are; 0x98 is unassigned
      {1250, {0x8A, 0xE9, 0xF8}, {0xFF00, 0x81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    BitmapFontOptions options;
    options.codePage = c.codePage;
    BitmapFontFiles files;
    ASSERT_TRUE(GenerateBitmapFont(options, &files, nullptr));
    std::unique_ptr<GraphicsLib_GlyphSet> set;
    GraphicsLib_ImageRegion* region = nullptr;
    ASSERT_TRUE(ReadGlyphBytes(manager_, files.main.data(), static_cast<std::uint32_t>(files.main.size()), &set, &region));
    EXPECT_EQ(set->GetGlyphCount(), static_cast<int>(GlyphCodesFor(c.codePage).size()));
    // The lower bound is 16 + 2 * 1, the default height plus the default radius on both sides. The
    // four pixels up to 22 leave room for accented capitals that reach above the ascent.
    EXPECT_GE(set->GetHeight(), 18) << "16 pixels and the outline margin above and below";
    EXPECT_LE(set->GetHeight(), 22);
    EXPECT_EQ(set->GetAscent() + set->GetDescent(), set->GetHeight());
    for (std::uint16_t code : c.present) EXPECT_TRUE(set->FindGlyph(code, nullptr)) << std::hex << code;
    for (std::uint16_t code : c.absent) EXPECT_FALSE(set->FindGlyph(code, nullptr)) << std::hex << code;
    // The region is released by hand in each round, while the glyph set goes with its unique_ptr.
    region->Release();
  }
  std::string error;
  BitmapFontOptions bad;
  bad.fontPath = "/nonexistent.ttf";
  BitmapFontFiles files;
  EXPECT_FALSE(GenerateBitmapFont(bad, &files, &error));
  EXPECT_FALSE(error.empty());
}

// "e", "e acute", "x" in code page 1252: the accent is drawn over the second e, above where the
// letters' ink begins; the 90-degree text runs downwards.
TEST_F(BitmapFontGeneratorTest, AccentedTextAtZeroAndNinetyDegrees) {
  // The deleter calls Release, so the font is given back even when an ASSERT leaves the test
  // early; a null font never reaches it.
  std::unique_ptr<GraphicsLib_Font, void (*)(GraphicsLib_Font*)> font(MakeFont(20, {0, 90}),
                                                                      [](GraphicsLib_Font* f) { f->Release(); });
  ASSERT_NE(font, nullptr);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(font->MeasureText(nullptr, "e\xE9x", 1, &width, &height, 0));
  EXPECT_EQ(height, font->GetHeight());
  EXPECT_GT(width, 20);
  EXPECT_LT(width, 60);

  // Both canvases get the same letters at the same place, one without the accent, so a pixel inked
  // only on the second belongs to the accent.
  Canvas plain(80, 40);
  Canvas accented(80, 40);
  const GfxRect rect{5, 5, 75, 35};
  ASSERT_TRUE(font->DrawText(plain.renderer, "eex", &rect, 1, 0));
  ASSERT_TRUE(font->DrawText(accented.renderer, "e\xE9x", &rect, 1, 0));
  const GfxRect letters = plain.InkBox();
  EXPECT_GE(letters.left, rect.left);
  EXPECT_LE(letters.right, rect.left + width);
  int accentPixels = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (!accented.Inked(x, y) || plain.Inked(x, y)) continue;
      ++accentPixels;
      EXPECT_LT(y, letters.top) << "accent pixel at " << x << "," << y << " is above the letters";
      // The accent has to fall within the middle half of the letters' box. With ink from 5 to 41,
      // the quarter is 9, so x must lie strictly between 14 and 32.
      EXPECT_GT(x, letters.left + (letters.right - letters.left) / 4) << "over the second letter";
      EXPECT_LT(x, letters.left + 3 * (letters.right - letters.left) / 4);
    }
  }
  // Without this count the loop above would also pass when no accent was drawn at all.
  EXPECT_GT(accentPixels, 3);

  int width90 = 0;
  int height90 = 0;
  ASSERT_TRUE(font->MeasureText(nullptr, "e\xE9x", 1, &width90, &height90, 90));
  // At 90 degrees the two measures change places: the height now holds the length of the text,
  // within two pixels of the width measured at 0 degrees.
  EXPECT_NEAR(height90, width, 2) << "the run of the text turns with it";
  EXPECT_LT(width90, height90);
  Canvas turned(60, 80);
  const GfxRect tall{10, 5, 50, 75};
  ASSERT_TRUE(font->DrawText(turned.renderer, "e\xE9x", &tall, 1, 90));
  const GfxRect box = turned.InkBox();
  EXPECT_GT(box.bottom - box.top, box.right - box.left);
  EXPECT_GE(box.top, tall.top);
}

TEST_F(BitmapFontGeneratorTest, CentringWithFlag0x40AlignsWideTextLeft) {
  std::unique_ptr<GraphicsLib_Font, void (*)(GraphicsLib_Font*)> font(MakeFont(16, {0}),
                                                                      [](GraphicsLib_Font* f) { f->Release(); });
  ASSERT_NE(font, nullptr);
  const char* text = "Wide text";
  // The rectangle is 30 pixels wide, too narrow for the text, and the canvas leaves 40 pixels to
  // its left and 50 to its right, so the overhang can be seen. A text 60 pixels wide centred on x
  // = 55 would run from about 25 to 85.
  const GfxRect narrow{40, 4, 70, 30};
  Canvas left(120, 34);
  Canvas centred(120, 34);
  ASSERT_TRUE(font->DrawText(left.renderer, text, &narrow, 0x42, 0));
  ASSERT_TRUE(font->DrawText(centred.renderer, text, &narrow, 0x02, 0));
  EXPECT_GE(left.InkBox().left, narrow.left);
  EXPECT_LT(centred.InkBox().left, narrow.left) << "overhangs on the left";
  EXPECT_GT(centred.InkBox().right, narrow.right) << "and on the right";
}

TEST_F(BitmapFontGeneratorTest, OutlineInPenColourLettersInBrushColour) {
  std::unique_ptr<GraphicsLib_Font, void (*)(GraphicsLib_Font*)> font(MakeFont(20, {0}, true),
                                                                      [](GraphicsLib_Font* f) { f->Release(); });
  ASSERT_NE(font, nullptr);
  Canvas canvas(60, 30);
  canvas.renderer->pen.colour = Color4{0, 0, 255, 255};
  canvas.renderer->brush.colour = Color4{255, 0, 0, 255};
  const GfxRect rect{2, 2, 58, 28};
  ASSERT_TRUE(font->DrawText(canvas.renderer, "Hi", &rect, 1, 0));
  int blue = 0;
  int red = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; ++x) {
      const Color4 c = canvas.At(x, y);
      // Each comparison adds 0 or 1. A pixel counts only when its colour is nearly pure, so blends
      // of outline, letter and paper fall into neither sum.
      blue += c.blue > 0xC0 && c.red < 0x40 && c.green < 0x40;
      red += c.red > 0xC0 && c.blue < 0x40 && c.green < 0x40;
    }
  }
  EXPECT_GT(blue, 10);
  EXPECT_GT(red, 10);
}

TEST_F(BitmapFontGeneratorTest, SamplePictureInThreeSizes) {
  Canvas canvas(520, 150);
  int y = 4;
  // Each size gets a font of its own, released at the end of its round; y moves down by that
  // font's real height plus 8 pixels, so the lines cannot overlap whatever the cells grow to.
  for (int size : {12, 20, 32}) {
    std::unique_ptr<GraphicsLib_Font, void (*)(GraphicsLib_Font*)> font(
        MakeFont(size, {0}, false, size == 20 ? kBold : nullptr), [](GraphicsLib_Font* f) { f->Release(); });
    ASSERT_NE(font, nullptr);
    const GfxRect line{4, y, 515, y + font->GetHeight()};
    // The literal is cut after some escapes because a hex escape takes in every hex digit that
    // follows: without the cut, the "e" after \xDF would become part of the number.
    ASSERT_TRUE(font->DrawText(canvas.renderer, "Stra\xDF" "e nach Z\xFC" "rich, \xC9" "tang \xC0 \xC7" "a \x8A" "koda 42 km", &line, 1, 0));
    y += font->GetHeight() + 8;
  }
  EXPECT_GT(canvas.InkBox().right, 200);
  EXPECT_TRUE(canvas.WritePng(BesideTestProgram("bitmap_font_sample.png").c_str()));
}

}  // namespace
