// Bitmap font files built byte by byte: the glyph-set lookups, the code mapper's decomposition,
// the refusal of truncated and inconsistent files, and the layout arithmetic (advances, halved
// and quartered spacing, accents, alignment, passes and colours) through a recording renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "foundation/SinDegrees.h"
#include "graphics/font/GraphicsLib_BitmapFont.h"
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"
#include "graphics/font/GraphicsLib_BitmapFontLayout.h"
#include "graphics/font/GraphicsLib_GlyphCodeMapper.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"
#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageManager.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/render/Renderer.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "support/ImageFixtures.h"

namespace {

// One orientation of a test font. Base, leading and trailing are in 1/64 pixel, so the default
// baseX of 640 is 10 pixels, the same as the cell width; the cell sizes are whole pixels.
struct EntrySpec {
  int angle = 0;
  int cellWidth = 10;
  int cellHeight = 12;
  int baseX = 640;
  int baseY = 0;
  std::vector<std::pair<int, int>> leading;   // per glyph
  std::vector<std::pair<int, int>> trailing;  // per glyph
};

// What GlyphSetBytes and GlyphImage turn into a font file. Codes must ascend, and so must the
// angles of the entries, or the reader refuses the file.
struct FontSpec {
  std::vector<std::uint16_t> codes;
  std::vector<EntrySpec> entries;
  int flags = 1;
  int height = 12, ascent = 9, descent = 3;
};

// Low byte first. A negative value keeps its two's complement bits: -32766 is written as 02 80.
void BitmapFontPut16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void BitmapFontPut32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  BitmapFontPut16(out, static_cast<int>(v & 0xFFFF));
  BitmapFontPut16(out, static_cast<int>(v >> 16));
}

// Writes a 16-byte header: format 3 at byte 0, orientation count at 1, glyph count at 2, flags at
// 4, height at 6, ascent at 8, descent at 10 and the total size at 12. The codes start at byte 16.
// The refusal test patches the file by these offsets, so a change of the order here must be
// followed there.
std::vector<std::uint8_t> GlyphSetBytes(const FontSpec& spec) {
  std::vector<std::uint8_t> out;
  const auto n = static_cast<std::uint32_t>(spec.codes.size());
  out.push_back(3);
  out.push_back(static_cast<std::uint8_t>(spec.entries.size()));
  BitmapFontPut16(out, static_cast<int>(n));
  BitmapFontPut16(out, spec.flags);
  BitmapFontPut16(out, spec.height);
  BitmapFontPut16(out, spec.ascent);
  BitmapFontPut16(out, spec.descent);
  // The size covers header, codes and entries but not the image. Four codes and one entry give 24
  // + 44 = 68, which is also where GlyphFile puts the image.
  BitmapFontPut32(out, GraphicsLib_GlyphSet::EntriesOffset(n) +
                 static_cast<std::uint32_t>(spec.entries.size()) * GraphicsLib_GlyphSet::EntryBytes(n));
  // The entries start at a multiple of 4: three codes end at byte 22, so two zero bytes follow
  // them.
  for (std::uint16_t c : spec.codes) BitmapFontPut16(out, c);
  while (out.size() % 4 != 0) out.push_back(0);
  for (const EntrySpec& e : spec.entries) {
    // The angle takes the middle two bytes of the word: 90 is written as 00 5A 00 00. The cast to
    // 16 bits comes first, because the sign bits of a negative angle would otherwise fill the top
    // byte.
    BitmapFontPut32(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(e.angle)) << 8);
    BitmapFontPut16(out, e.cellWidth);
    BitmapFontPut16(out, e.cellHeight);
    BitmapFontPut16(out, e.baseX);
    BitmapFontPut16(out, e.baseY);
    // Glyphs past the end of the vector get the offset 0, 0, so a spec may leave its spacing out.
    for (std::uint32_t i = 0; i < n; ++i) {
      BitmapFontPut16(out, i < e.leading.size() ? e.leading[i].first : 0);
      BitmapFontPut16(out, i < e.leading.size() ? e.leading[i].second : 0);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      BitmapFontPut16(out, i < e.trailing.size() ? e.trailing[i].first : 0);
      BitmapFontPut16(out, i < e.trailing.size() ? e.trailing[i].second : 0);
    }
  }
  return out;
}

// A grey coverage image holding every cell, as an 8-bit BMP whose last byte belongs to its pixels.
std::vector<std::uint8_t> GlyphImage(const FontSpec& spec) {
  // There is one strip of cells for each entry, stacked in entry order, and the image is as wide
  // as the widest strip. LetterFont gives 4 cells of 10 x 12, so 40 x 12. The minimum of 1 keeps
  // the image from being empty when there are no entries.
  BmpSpec bmp;
  int width = 1;
  int height = 0;
  for (const EntrySpec& e : spec.entries) {
    width = std::max(width, e.cellWidth * static_cast<int>(spec.codes.size()));
    height += e.cellHeight;
  }
  bmp.width = width;
  bmp.height = std::max(height, 1);
  bmp.bitCount = 8;
  bmp.colourCount = 256;
  // A grey ramp: entry i has the value i in all three channels, so 128 becomes 0x808080.
  for (std::uint32_t i = 0; i < 256; ++i) bmp.palette.push_back(i * 0x010101u);
  bmp.pixels.assign(static_cast<std::size_t>(bmp.width) * bmp.height, 255);
  return WriteBmp(bmp);
}

std::vector<std::uint8_t> GlyphFile(const FontSpec& spec) {
  std::vector<std::uint8_t> file = GlyphSetBytes(spec);
  const std::vector<std::uint8_t> image = GlyphImage(spec);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// Codes a (0x61), b (0x62), x (0x78) and the small acute 0xFF03.
FontSpec LetterFont() {
  FontSpec spec;
  spec.codes = {0x61, 0x62, 0x78, 0xFF03};
  EntrySpec e;
  // In 1/64 pixel: the b has a leading offset of 2 pixels, the acute one of 5. The acute's
  // trailing offset of 999 is there to stand out: the expected positions leave it out, so adding
  // it to an advance would fail the tests.
  e.leading = {{64, 0}, {128, 0}, {64, 0}, {320, 0}};
  e.trailing = {{192, 0}, {256, 0}, {0, 0}, {999, 0}};
  spec.entries = {e};
  return spec;
}

// One recorded drawing call. Equality covers the position, size and source cell only, so an
// expected call may leave colour and surface empty; the outline test compares those two
// separately.
struct MaskCall {
  int x = 0, y = 0, width = 0, height = 0, sourceX = 0, sourceY = 0;
  Color4 colour;
  const Surface* source = nullptr;
  bool operator==(const MaskCall& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height && sourceX == o.sourceX &&
           sourceY == o.sourceY;
  }
};
std::ostream& operator<<(std::ostream& out, const MaskCall& c) {
  return out << c.width << "x" << c.height << " from (" << c.sourceX << "," << c.sourceY << ") at (" << c.x << ","
             << c.y << ") in " << c.colour;
}

// Notes down the requests in order instead of drawing, and answers true as a renderer that took
// them. It has no surface, so layout is tested without any pixels.
class RecordingRenderer : public Renderer {
 public:
  Surface* GetSurface() override { return nullptr; }
  int GetKind() const override { return kKindDirect; }
  bool FillMask(const Color4* colour, int x, int y, int w, int h, int sx, int sy, Surface* mask) override {
    calls.push_back(MaskCall{x, y, w, h, sx, sy, *colour, mask});
    return true;
  }
  bool Blit(Surface* s, int x, int y, int w, int h, int sx, int sy) override {
    calls.push_back(MaskCall{x, y, w, h, sx, sy, Color4{}, s});
    return true;
  }
  std::vector<MaskCall> calls;
};

class BitmapFontTest : public ::testing::Test {
 protected:
  // The code page is saved because it is shared beyond this fixture, and set to 1252 because the
  // mapper's result depends on it. The BMP strategy is registered so that the loader can read the
  // image that GlyphImage writes.
  void SetUp() override {
    previousCodePage_ = ce::GetACP();
    ce::SetACP(1252);
    manager_ = CreateImageManager();
    manager_->GetLoader()->Register(new GraphicsLib_BMP_LoadStrategy);
  }
  void TearDown() override {
    // The font goes before the manager, because its glyph images are registered there.
    font_.reset();
    manager_->Release();
    ce::SetACP(previousCodePage_);
  }

  // On success the region is handed to the caller, who releases it or passes it on to a font; the
  // glyph set is owned by the unique_ptr.
  bool Read(const std::vector<std::uint8_t>& file, std::unique_ptr<GraphicsLib_GlyphSet>* set,
            GraphicsLib_ImageRegion** region) {
    return ReadGlyphBytes(manager_, file.data(), static_cast<std::uint32_t>(file.size()), set, region);
  }

  // The fixture owns the font, and the next call replaces it, so a pointer from an earlier call is
  // then dangling. Without an outline spec the font gets a null outline region and a null outline
  // set.
  GraphicsLib_BitmapFont* MakeFont(const FontSpec& main, const FontSpec* outline = nullptr) {
    std::unique_ptr<GraphicsLib_GlyphSet> mainSet;
    std::unique_ptr<GraphicsLib_GlyphSet> outlineSet;
    GraphicsLib_ImageRegion* mainRegion = nullptr;
    GraphicsLib_ImageRegion* outlineRegion = nullptr;
    EXPECT_TRUE(Read(GlyphFile(main), &mainSet, &mainRegion));
    if (outline != nullptr) {
      EXPECT_TRUE(Read(GlyphFile(*outline), &outlineSet, &outlineRegion));
    }
    font_ = std::make_unique<GraphicsLib_BitmapFont>(7, mainRegion, std::move(mainSet), outlineRegion,
                                                     std::move(outlineSet));
    return font_.get();
  }

  // The x of every glyph drawn for the codes (zero-terminated), horizontally from x 0.
  std::vector<int> GlyphXs(std::vector<std::uint16_t> codes) {
    // The layout reads up to a zero code, which is added here to the function's own copy. The
    // rectangle starts at 0, so each recorded x is the distance from the start of the line in
    // whole pixels.
    codes.push_back(0);
    RecordingRenderer renderer;
    const GfxRect rect{0, 0, 1000, 100};
    EXPECT_TRUE(DrawTextHorizontal(*font_, &renderer, codes.data(), rect, 1));
    std::vector<int> xs;
    for (const MaskCall& c : renderer.calls) xs.push_back(c.x);
    return xs;
  }

  GraphicsLib_ImageManager* manager_ = nullptr;
  std::unique_ptr<GraphicsLib_BitmapFont> font_;
  unsigned previousCodePage_ = 1252;
};

TEST(SinDegreesTest, TableValuesForAnyAngle) {
  struct Case {
    // Angles outside 0 to 359 must wrap: 450 is 90, -90 is 270 and -720 is 0.
    int angle;
    double sine;
  } const cases[] = {{0, 0}, {30, 0.5}, {90, 1}, {180, 0}, {210, -0.5}, {270, -1}, {-90, -1}, {450, 1}, {-720, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(SinDegrees(c.angle), c.sine, 1e-12);
  }
  // A cosine is read as the sine of the angle plus 90. Unlike the cases above this one is compared
  // exactly, so the result must be -1 without any rounding error.
  EXPECT_EQ(SinDegrees(180 + 90), -1.0) << "cos(180)";
}

TEST(GlyphCodeMapperTest, DecomposesAccentedLettersUnderWesternEuropeOnly) {
  const unsigned previous = ce::GetACP();
  ce::SetACP(1252);
  GraphicsLib_GlyphCodeMapper mapper;
  struct Case {
    // An accented letter becomes its base letter followed by an accent code: 0xE9 gives 0x65,
    // 0xFF03. Other bytes come out with their own value and are not turned into Unicode, so 0x80
    // stays 0x80.
    const char* text;
    std::vector<std::uint16_t> codes;
  } const cases[] = {
      {"A\xE9\x80", {0x41, 0x65, 0xFF03, 0x80}},
      {"\xDF", {0xDF}},  // sharp s has no decomposition
      {"\x8A\x9E", {0x53, 0xFF0C, 0x7A, 0xFF0D}},
      {"\xC7\xE7\xC5\xFF", {0x43, 0xFF0E, 0x63, 0xFF0E, 0x41, 0xFF0A, 0x79, 0xFF09}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int count = -1;
    const std::uint16_t* out = mapper.Convert(c.text, &count);
    EXPECT_EQ(std::vector<std::uint16_t>(out, out + count), c.codes);
    // The zero terminator follows the codes and is not part of the count.
    EXPECT_EQ(out[count], 0);
  }
  int decomposed = 0;
  for (int b = 0; b < 256; ++b) decomposed += mapper.Decomposition(static_cast<std::uint8_t>(b)) != nullptr;
  EXPECT_EQ(decomposed, 57);
  // Under Cyrillic 0xC0 is a letter of its own.
  ce::SetACP(1251);
  // The mapper was made under 1252 and is used again here, so Convert has to follow the current
  // code page and not the one at construction. 0xE9, which was split above, now stays whole.
  int count = 0;
  const std::uint16_t* out = mapper.Convert("\xC0\xE9", &count);
  EXPECT_EQ(std::vector<std::uint16_t>(out, out + count), (std::vector<std::uint16_t>{0xC0, 0xE9}));
  ce::SetACP(previous);
}

TEST_F(BitmapFontTest, GlyphSetLayoutAndLookups) {
  // Three codes end at 16 + 6 = 22, padded to 24; four end at 24 already. An entry is 12 bytes
  // plus 8 for each glyph, 4 leading and 4 trailing, so 12 + 24 = 36 and 12 + 32 = 44.
  EXPECT_EQ(GraphicsLib_GlyphSet::EntriesOffset(3), 24u);
  EXPECT_EQ(GraphicsLib_GlyphSet::EntryBytes(3), 36u);
  EXPECT_EQ(GraphicsLib_GlyphSet::EntriesOffset(4), 24u);
  EXPECT_EQ(GraphicsLib_GlyphSet::EntryBytes(4), 44u);

  FontSpec spec = LetterFont();
  EntrySpec turned = spec.entries[0];
  turned.angle = 90;
  turned.cellWidth = 12;
  turned.cellHeight = 10;
  spec.entries.push_back(turned);
  const std::vector<std::uint8_t> bytes = GlyphSetBytes(spec);
  GraphicsLib_GlyphSet set;
  ASSERT_TRUE(set.Assign(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  int index = -1;
  EXPECT_TRUE(set.FindGlyph(0xFF03, &index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(set.FindGlyph(0x63, &index));
  // A strip begins below the ones before it, so the second is at 12, the cell height of the first.
  // An index past the last entry answers 0x7FFF.
  EXPECT_EQ(set.GetStripOffset(0), 0);
  EXPECT_EQ(set.GetStripOffset(1), 12);
  EXPECT_EQ(set.GetStripOffset(2), 0x7FFF);
  GraphicsLib_GlyphSet::Orientation entry;
  ASSERT_TRUE(set.GetOrientationEntry(1, &entry));
  EXPECT_FALSE(set.GetOrientationEntry(2, &entry));
  int x = 0;
  int y = 0;
  ASSERT_TRUE(set.GetLeadingOffset(entry, 1, &x, &y));
  EXPECT_EQ(x, 128);
  ASSERT_TRUE(set.GetTrailingOffset(entry, 1, &x, &y));
  EXPECT_EQ(x, 256);
  // The set has four glyphs, so index 4 is the first one out of range.
  EXPECT_FALSE(set.GetTrailingOffset(entry, 4, &x, &y));

  // The nearest entry wins, measured around the circle: -40 is 40 away from 0, and 200 is 110 away
  // from 90 but 160 away from 0. At 45 both are equally near and 90 is expected. With tolerance 0
  // the angle 30 is refused, yet the nearest entry is still reported, as the checks below also run
  // for a false result.
  struct Case {
    int angle;
    int tolerance;
    bool result;
    int chosen;
  } const cases[] = {
      {30, 255, true, 0}, {60, 255, true, 90}, {45, 255, true, 90}, {30, 0, false, 0},
      {90, 0, true, 90},  {-40, 255, true, 0}, {200, 1000, true, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    GraphicsLib_GlyphSet::Orientation found;
    int k = -1;
    EXPECT_EQ(set.FindOrientation(c.angle, &found, c.tolerance, &k), c.result);
    EXPECT_EQ(found.angle, c.chosen);
    EXPECT_EQ(k, c.chosen == 0 ? 0 : 1);
  }
}

// Glyph counts above 32767 are searched with bounds that do not wrap.
TEST_F(BitmapFontTest, LookupInAGlyphSetOfFortyThousandCodes) {
  FontSpec spec;
  // Code c sits at index c - 1. The count of 40000 fits the file's unsigned 16-bit field but would
  // be -25536 as a signed one.
  for (int c = 1; c <= 40000; ++c) spec.codes.push_back(static_cast<std::uint16_t>(c));
  spec.entries = {EntrySpec{}};
  const std::vector<std::uint8_t> bytes = GlyphSetBytes(spec);
  GraphicsLib_GlyphSet set;
  ASSERT_TRUE(set.Assign(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  for (int code : {1, 20000, 32768, 39999, 40000}) {
    int index = -1;
    EXPECT_TRUE(set.FindGlyph(static_cast<std::uint16_t>(code), &index)) << code;
    EXPECT_EQ(index, code - 1);
  }
  // The index pointer may be null when only the answer matters, here for a code that is absent.
  EXPECT_FALSE(set.FindGlyph(40001, nullptr));
}

TEST_F(BitmapFontTest, TruncatedAndInconsistentFilesAreRefused) {
  const std::vector<std::uint8_t> good = GlyphFile(LetterFont());
  std::unique_ptr<GraphicsLib_GlyphSet> set;
  GraphicsLib_ImageRegion* region = nullptr;
  ASSERT_TRUE(Read(good, &set, &region)) << "the image needs its last byte, which the reader passes on";
  region->Release();

  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  std::vector<Case> cases;
  // Works on a copy, so that each case differs from the good file in one place only.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> values) {
    std::vector<std::uint8_t> f = good;
    for (std::size_t i = 0; i < values.size(); ++i) f[at + i] = values[i];
    return f;
  };
  cases.push_back({"format 2", patched(0, {2})});
  cases.push_back({"format 4", patched(0, {4})});
  cases.push_back({"header size beyond the file", patched(12, {0xFF, 0xFF, 0, 0})});
  // The good size is 68, so 30 ends just after the codes. The next two cases keep 68 but ask for
  // more: 200 codes alone need 400 bytes, and 9 entries need 24 + 9 x 44 = 420.
  cases.push_back({"header size too small for the entries", patched(12, {30, 0, 0, 0})});
  cases.push_back({"glyph count larger than the header holds", patched(2, {200, 0})});
  cases.push_back({"orientation count larger than the header holds", patched(1, {9})});
  // Replaces the first code, 0x61, by 0x79, which is above the 0x62 that follows.
  cases.push_back({"codes out of order", patched(16, {0x79, 0})});
  FontSpec twoAngles = LetterFont();
  twoAngles.entries.push_back(twoAngles.entries[0]);
  twoAngles.entries[0].angle = 90;
  cases.push_back({"angles out of order", GlyphFile(twoAngles)});
  FontSpec wideCells = LetterFont();
  std::vector<std::uint8_t> wide = GlyphSetBytes(wideCells);
  const std::vector<std::uint8_t> image = GlyphImage(wideCells);
  // The cell width is 4 bytes into the entry. Four cells of 50 need 200 pixels, while the image
  // was made for cells of 10 and is 40 wide.
  wide[GraphicsLib_GlyphSet::EntriesOffset(4) + 4] = 50;  // cells wider than the image
  wide.insert(wide.end(), image.begin(), image.end());
  cases.push_back({"cells outside the image", wide});
  std::vector<std::uint8_t> badImage = good;
  // The first byte after the glyph set is the start of the image, where its format is recognised.
  badImage[GlyphSetBytes(LetterFont()).size()] = 'X';
  cases.push_back({"image of no known format", badImage});
  // The cuts start with the empty file and go on through the header, the entries and the image.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.file.size()) + " bytes)");
    std::unique_ptr<GraphicsLib_GlyphSet> s;
    GraphicsLib_ImageRegion* r = nullptr;
    EXPECT_FALSE(Read(c.file, &s, &r));
    EXPECT_EQ(r, nullptr);
  }
}

TEST_F(BitmapFontTest, FactoryReadsFilesAndOutlineGivesTheMetrics) {
  ce::TestDeviceRoot root;
  // These metrics differ from the main file's 12, 9 and 3, so that the checks show which file they
  // came from.
  FontSpec outline = LetterFont();
  outline.height = 14;
  outline.ascent = 10;
  outline.descent = 4;
  ASSERT_TRUE(WriteDeviceFile("\\main.bf", GlyphFile(LetterFont())));
  ASSERT_TRUE(WriteDeviceFile("\\halo.bf", GlyphFile(outline)));
  ASSERT_TRUE(WriteDeviceFile("\\broken.bf", {3, 0, 0}));
  std::unique_ptr<GraphicsLib_BitmapFontFactory> factory(CreateBitmapFontFactory(manager_));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(CreateBitmapFontFactory(nullptr), nullptr);
  EXPECT_EQ(factory->CreateFont(1), nullptr) << "no glyph file";
  factory->SetGlyphFile("\\main.bf");
  GraphicsLib_Font* plain = factory->CreateFont(1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetHeight(), 12);
  EXPECT_EQ(plain->IsBitmapFont(), 1);
  factory->SetOutlineGlyphFile("\\halo.bf");
  GraphicsLib_Font* haloed = factory->CreateFont(2);
  ASSERT_NE(haloed, nullptr);
  EXPECT_EQ(haloed->GetHeight(), 14);
  EXPECT_EQ(haloed->GetAscent(), 10);
  EXPECT_EQ(haloed->GetDescent(), 4);
  factory->SetOutlineGlyphFile("\\broken.bf");
  // The main file is still set and good, so the failure comes from the outline alone.
  EXPECT_EQ(factory->CreateFont(3), nullptr) << "a bad outline fails the font";
  EXPECT_TRUE(manager_->HasId(0x10000));
  plain->Release();
  haloed->Release();
  EXPECT_FALSE(manager_->HasId(0x10000)) << "the glyph images leave with their fonts";
  // Three images come before those of the failed font, one for plain and two for haloed. Counted
  // up from 0x10000, its main image would be 0x10003.
  EXPECT_FALSE(manager_->HasId(0x10003)) << "nor does a failed font leave one behind";
}

TEST_F(BitmapFontTest, AdvancesAccentsAndMissingGlyphs) {
  MakeFont(LetterFont());
  // Each advance is cut to whole pixels before it is added. For "a space space b" the steps 416,
  // 160 and 384 give 6 + 2 + 6 = 14, whereas their sum of 960 would give 15. For the acute and x
  // it is 640 + 192 + 320 = 1152, so 18: the accent's 320 beats the 64 of the x.
  struct Case {
    const char* name;
    std::vector<std::uint16_t> codes;
    std::vector<int> xs;
  } const cases[] = {
      // base 640 + trailing of a 192 + leading of b 128 = 960 (15 pixels).
      {"a b", {'a', 'b'}, {0, 15}},
      // A missing code halves each side: (640 + 192) >> 1 = 416, then (640 + 128) >> 1 = 384.
      {"a space b", {'a', ' ', 'b'}, {0, 6 + 6}},
      // Two missing codes in a row advance by 640 >> 2 = 160 between them.
      {"a space space b", {'a', ' ', ' ', 'b'}, {0, 6 + 2 + 6}},
      // The accent sits on the a; the x keeps the larger of the accent's and its own leading.
      {"a acute x", {'a', 0xFF03, 'x'}, {0, 0, 18}},
      // An accent at the very start is drawn at the start.
      {"acute a", {0xFF03, 'a'}, {0, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GlyphXs(c.codes), c.xs);
  }
  const std::uint16_t ab[] = {'a', 'b', 0};
  int width = 0;
  int height = 0;
  ASSERT_TRUE(MeasureTextHorizontal(*font_, nullptr, ab, 1, &width, &height));
  // The advance to the b plus the b's own base of 640 gives 1600, so 25 pixels. The trailing
  // offset of the last glyph, 256, is not counted.
  EXPECT_EQ(width, (960 + 640) >> 6);
  EXPECT_EQ(height, 12);
}

TEST_F(BitmapFontTest, AlignmentFlags) {
  MakeFont(LetterFont());
  // "ab" measures 25 x 12.
  struct Case {
    // Right alignment counts the last column, 110 - 25 = 85, while bottom alignment starts from
    // the edge value itself, 99 - 12 = 87. The middle follows from the same height: (79 - 12) / 2
    // = 33.
    int flags;
    GfxRect rect;
    int x, y;
  } const cases[] = {
      {0, {10, 20, 109, 99}, 10, 20},
      {0x02, {10, 20, 109, 99}, 10 + 37, 20},
      {0x04, {10, 20, 109, 99}, 10 + 75, 20},
      {0x10, {10, 20, 109, 99}, 10, 20 + 33},
      {0x20, {10, 20, 109, 99}, 10, 99 - 12},
      {0x02, {10, 20, 19, 99}, 10 - 8, 20},  // wider than the room: overhangs on both sides
      {0x42, {10, 20, 19, 99}, 10, 20},      // or starts at the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    RecordingRenderer renderer;
    const std::uint16_t ab[] = {'a', 'b', 0};
    ASSERT_TRUE(DrawTextHorizontal(*font_, &renderer, ab, c.rect, c.flags));
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].x, c.x);
    EXPECT_EQ(renderer.calls[0].y, c.y);
  }
}

TEST_F(BitmapFontTest, OutlinePassFirstInPenColourThenLettersInBrushColour) {
  const FontSpec main = LetterFont();
  // The same spec serves for both passes, so they have equal geometry and can be told apart by
  // surface and colour only.
  MakeFont(main, &main);
  RecordingRenderer renderer;
  renderer.pen.colour = Color4{0, 0, 255, 255};
  renderer.brush.colour = Color4{255, 0, 0, 255};
  const GfxRect rect{0, 0, 99, 99};
  ASSERT_TRUE(font_->DrawText(&renderer, "ab", &rect, 1, 0));
  ASSERT_EQ(renderer.calls.size(), 4u);
  const Surface* outline = font_->GetOutlineRegion()->GetImage()->GetSurface();
  const Surface* letters = font_->GetMainRegion()->GetImage()->GetSurface();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(renderer.calls[i].source, i < 2 ? outline : letters);
    EXPECT_EQ(renderer.calls[i].colour, i < 2 ? renderer.pen.colour : renderer.brush.colour);
  }
  // The b is the second glyph: its cell starts at source x 10, and it is drawn after the advance
  // of 960 / 64 = 15.
  EXPECT_EQ(renderer.calls[1], (MaskCall{15, 0, 10, 12, 10, 0, {}, nullptr}));
  // Empty text counts as drawn, while a null text is refused.
  EXPECT_TRUE(font_->DrawText(&renderer, "", &rect, 1, 0));
  EXPECT_FALSE(font_->DrawText(&renderer, nullptr, &rect, 1, 0));
}

// At 90 degrees the 0-degree spacing is turned (cos 0, sin 1): the text runs downwards, with the
// cells of the 90-degree strip.
TEST_F(BitmapFontTest, TurnedTextUsesTheUprightSpacingAndTheTurnedCells) {
  FontSpec spec = LetterFont();
  EntrySpec turned = spec.entries[0];
  turned.angle = 90;
  turned.cellWidth = 12;
  turned.cellHeight = 10;
  spec.entries.push_back(turned);
  MakeFont(spec);
  RecordingRenderer renderer;
  const std::uint16_t ab[] = {'a', 'b', 0};
  const GfxRect rect{10, 20, 109, 199};
  ASSERT_TRUE(DrawTextRotated(*font_, &renderer, ab, rect, 1, 90));
  // The advance of 15 now goes into y, from 20 to 35. The source y of 12 selects the second strip,
  // below the upright cells of height 12, and the b starts one turned cell to the right, at source
  // x 12.
  EXPECT_EQ(renderer.calls, (std::vector<MaskCall>{{10, 20, 12, 10, 0, 12, {}, nullptr}, {10, 35, 12, 10, 12, 12, {}, nullptr}}));
  int width = 0;
  int height = 0;
  ASSERT_TRUE(MeasureTextRotated(*font_, nullptr, ab, 1, &width, &height, 90));
  // Width and height change places against the upright text: one turned cell is 12 wide, and the
  // run of 25 pixels becomes the height.
  EXPECT_EQ(width, 12);
  EXPECT_EQ(height, (960 + 640) >> 6);

  // Without an entry of exactly 0 degrees the text can be drawn upright (the nearest entry) but
  // not turned.
  FontSpec tilted = LetterFont();
  tilted.entries[0].angle = 10;
  MakeFont(tilted);
  RecordingRenderer other;
  const GfxRect wide{0, 0, 99, 99};
  EXPECT_TRUE(DrawTextHorizontal(*font_, &other, ab, wide, 1));
  EXPECT_EQ(other.calls.size(), 2u);
  // This fails although the font has an entry of exactly 10 degrees, because turning starts from
  // the 0-degree spacing.
  EXPECT_FALSE(DrawTextRotated(*font_, &other, ab, wide, 1, 10));
  EXPECT_FALSE(MeasureTextRotated(*font_, nullptr, ab, 1, &width, &height, 10));
}

// An accent without a leading offset of its own (as generated fonts have them) must not move the
// letters after it: at every angle the b of "a, diaeresis, b" sits where the b of "ab" does, and
// the text measures the same. The marker of the missing offset used to be turned like a real
// offset, which at small negative angles dropped the rest of a road name by several pixels.
TEST_F(BitmapFontTest, AnAccentWithoutLeadingOffsetKeepsTheTurnedLineStraight) {
  FontSpec spec = LetterFont();
  // 0xFF09 is above 0xFF03, so adding it at the end keeps the codes in order. The pair -32766,
  // -32766 marks a missing leading offset and is no distance.
  spec.codes.push_back(0xFF09);
  spec.entries[0].leading.push_back({-32766, -32766});
  spec.entries[0].trailing.push_back({0, 0});
  MakeFont(spec);
  const std::uint16_t plain[] = {'a', 'b', 0};
  const std::uint16_t accented[] = {'a', 0xFF09, 'b', 0};
  const GfxRect rect{100, 100, 199, 199};
  for (const int angle : {-1, -3, -30, -89, 1, 30, 120, -150, 180}) {
    SCOPED_TRACE(angle);
    RecordingRenderer without;
    RecordingRenderer with;
    ASSERT_TRUE(DrawTextRotated(*font_, &without, plain, rect, 1, angle));
    ASSERT_TRUE(DrawTextRotated(*font_, &with, accented, rect, 1, angle));
    ASSERT_EQ(without.calls.size(), 2u);
    ASSERT_EQ(with.calls.size(), 3u);
    EXPECT_EQ(with.calls[0], without.calls[0]) << "a";
    // The accent is compared by position only, since its source cell differs from that of the a.
    EXPECT_EQ(with.calls[1].x, without.calls[0].x) << "the accent on the a";
    EXPECT_EQ(with.calls[1].y, without.calls[0].y) << "the accent on the a";
    EXPECT_EQ(with.calls[2], without.calls[1]) << "b";
    // Row 0 holds the plain text's width and height, row 1 those of the accented text.
    int size[2][2] = {};
    ASSERT_TRUE(MeasureTextRotated(*font_, nullptr, plain, 1, &size[0][0], &size[0][1], angle));
    ASSERT_TRUE(MeasureTextRotated(*font_, nullptr, accented, 1, &size[1][0], &size[1][1], angle));
    EXPECT_EQ(size[1][0], size[0][0]);
    EXPECT_EQ(size[1][1], size[0][1]);
  }
}

}  // namespace
