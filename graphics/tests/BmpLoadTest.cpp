// The BMP load strategy on bitmaps written by the test in each variant: row order, palettes (grey
// and colour), bit fields, header versions, and the damaged and unsupported ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"
#include "graphics/surface/Surface.h"
#include "support/ImageFixtures.h"
#include "support/SurfaceReader.h"

namespace {

// Five columns give 24-bit, 16-bit and 8-bit rows of 15, 10 and 5 bytes, none a multiple of four,
// so the padding that BMP puts after a row has to be stepped over.
constexpr int kW = 5;
constexpr int kH = 3;

struct SurfaceDeleter {
  void operator()(Surface* s) const {
    if (s != nullptr) s->Release();
  }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// An empty pointer stands for a refusal. Most callers pass a temporary vector that is gone before
// they read the pixels, so a loaded surface must not point into the file bytes.
SurfacePtr Decode(const std::vector<std::uint8_t>& bytes) {
  GraphicsLib_BMP_LoadStrategy bmp;
  return SurfacePtr(bmp.Load(bytes.data(), static_cast<int>(bytes.size())));
}

// The fixture picture in the packing of a bit count: colours, or for palette images the index of
// the colour in kPalette.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00, 0x00FFFF};

// Lists the 15 pixels from the top row down, whatever sign the height gets later; the same picture
// is expected from both row orders.
std::vector<std::uint32_t> Picture(std::uint32_t (*pack)(std::uint32_t)) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) pixels.push_back(pack(FixtureColour(x, y)));
  }
  return pixels;
}
std::uint32_t AsIs(std::uint32_t rgb) { return rgb; }
// A colour that is missing from kPalette falls back to index 0, the same as red, so a new fixture
// colour has to be added to the table as well.
std::uint32_t PaletteIndex(std::uint32_t rgb) {
  for (std::uint32_t i = 0; i < kPalette.size(); ++i) {
    if (kPalette[i] == rgb) return i;
  }
  return 0;
}
// Sets the top byte, which the 8:8:8 masks do not cover.
std::uint32_t Pack8888(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// A negative height asks for top-down rows. Palette, colour count, header size and gap keep the
// defaults of BmpSpec until the caller changes them.
BmpSpec Spec(int height, int bits, std::uint32_t compression, std::vector<std::uint32_t> masks,
             std::vector<std::uint32_t> pixels) {
  BmpSpec spec;
  spec.width = kW;
  spec.height = height;
  spec.bitCount = bits;
  spec.compression = compression;
  spec.masks = std::move(masks);
  spec.pixels = std::move(pixels);
  return spec;
}

Color4 Rgb(std::uint32_t rgb) {
  return Color4{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
}

// The bits of a colour that a pixel format keeps.
Color4 Quantised(Color4 c, int format) {
  // Blue shares this mask with red. In format 5 a red of 0xFF is compared as 0xF8, so it does not
  // matter how the dropped low bits are filled when a pixel is read back.
  const std::uint8_t red = format == 4 ? 0xF0 : format == 5 ? 0xF8 : 0xFF;
  const std::uint8_t green = format == 4 ? 0xF0 : format == 5 ? 0xFC : 0xFF;
  return Color4{static_cast<std::uint8_t>(c.red & red), static_cast<std::uint8_t>(c.green & green),
                static_cast<std::uint8_t>(c.blue & red), 255};
}

struct ColourVariant {
  const char* name;
  BmpSpec spec;
  int format;
};

std::vector<ColourVariant> ColourVariants() {
  std::vector<ColourVariant> v;
  v.push_back({"24-bit bottom-up", Spec(kH, 24, 0, {}, Picture(AsIs)), 6});
  v.push_back({"24-bit top-down", Spec(-kH, 24, 0, {}, Picture(AsIs)), 6});
  BmpSpec palette = Spec(kH, 8, 0, {}, Picture(PaletteIndex));
  palette.palette = kPalette;
  palette.palette.resize(256);  // a colour count of 0 means the full table
  v.push_back({"8-bit palette, colour count 0", palette, 5});
  // The earlier variant holds its own copy, so the same spec can now be cut down to its six real
  // colours and turned top-down.
  palette.colourCount = 6;
  palette.palette.resize(6);
  palette.height = -kH;
  v.push_back({"8-bit palette of 6, top-down", palette, 5});
  v.push_back({"16-bit 5:6:5 fields, colour count 0", Spec(kH, 16, 3, {0xF800, 0x07E0, 0x001F}, Picture(Pack565)),
               5});
  v.push_back({"16-bit 4:4:4 fields, top-down", Spec(-kH, 16, 3, {0x0F00, 0x00F0, 0x000F}, Picture(Pack444)), 4});
  v.push_back({"32-bit 8:8:8 fields", Spec(kH, 32, 3, {0xFF0000, 0xFF00, 0xFF}, Picture(Pack8888)), 7});
  BmpSpec v4 = Spec(kH, 16, 3, {0xF800, 0x07E0, 0x001F}, Picture(Pack565));
  v4.infoSize = 108;  // the masks sit inside the longer header
  v.push_back({"16-bit fields in a 108-byte header", v4, 5});
  BmpSpec gap = Spec(kH, 24, 0, {}, Picture(AsIs));
  // The pixels no longer follow the header directly, so the loader has to use the pixel offset
  // stored in the file.
  gap.gapBeforePixels = 6;
  v.push_back({"24-bit with bytes between header and pixels", gap, 6});
  return v;
}

TEST(BmpLoadTest, EveryVariantDecodesItsPixelsTopRowFirst) {
  for (const ColourVariant& variant : ColourVariants()) {
    SCOPED_TRACE(variant.name);
    SurfacePtr surface = Decode(WriteBmp(variant.spec));
    // Ends the test here on a refusal, since the checks below use the surface.
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), kW);
    EXPECT_EQ(surface->GetHeight(), kH);
    EXPECT_EQ(surface->GetFormat(), variant.format);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(Quantised(ColourAt(*surface, x, y), variant.format), Quantised(Rgb(FixtureColour(x, y)), variant.format))
            << "at " << x << "," << y;
      }
    }
  }
}

// Coverage images: a grey table whose size is given keeps the grey levels in an 8-bit surface.
TEST(BmpLoadTest, GreyPaletteWithColourCountKeepsGreyLevels) {
  BmpSpec spec = Spec(kH, 8, 0, {}, {});
  for (std::uint32_t i = 0; i < 256; ++i) spec.palette.push_back(i * 0x010101u);
  // Levels run 0, 17, 34 up to 238, so each pixel has its own value and a shifted or flipped row
  // shows up.
  for (int i = 0; i < kW * kH; ++i) spec.pixels.push_back(static_cast<std::uint32_t>(i * 17));
  spec.colourCount = 256;
  SurfacePtr grey = Decode(WriteBmp(spec));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetFormat(), 2);
  for (int i = 0; i < kW * kH; ++i) {
    // The stride may be longer than the five pixels of a row, so the row start is worked out from
    // it. Pixel 7 is row 1, column 2, with level 119.
    EXPECT_EQ(grey->GetBits()[(i / kW) * grey->GetStride() + i % kW], i * 17) << "pixel " << i;
  }

  spec.colourCount = 0;  // the same table without its size is decoded as colour
  SurfacePtr colour = Decode(WriteBmp(spec));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetFormat(), 5);
  EXPECT_EQ(ColourAt(*colour, 4, 2).red, 238 & 0xF8);  // pixel 14: level 238 in five bits
}

TEST(BmpLoadTest, UnsupportedAndDamagedHeadersAreRefused) {
  struct Case {
    const char* name;
    BmpSpec spec;
  };
  std::vector<Case> cases;
  BmpSpec oneBit = Spec(kH, 1, 0, {}, {});
  oneBit.palette = {0, 0xFFFFFF};
  cases.push_back({"1-bit", oneBit});
  BmpSpec fourBit = Spec(kH, 4, 0, {}, {});
  fourBit.palette = kPalette;
  cases.push_back({"4-bit", fourBit});
  BmpSpec rle = Spec(kH, 8, 1, {}, {});
  rle.palette = kPalette;
  cases.push_back({"run-length 8-bit", rle});
  cases.push_back({"16-bit 5:5:5 fields", Spec(kH, 16, 3, {0x7C00, 0x03E0, 0x001F}, {})});
  cases.push_back({"16-bit plain", Spec(kH, 16, 0, {}, {})});
  cases.push_back({"32-bit plain", Spec(kH, 32, 0, {}, {})});
  // The masks of the accepted 32-bit variant with red and blue exchanged: the file must be
  // refused, not loaded with swapped colours.
  cases.push_back({"32-bit other fields", Spec(kH, 32, 3, {0xFF, 0xFF00, 0xFF0000}, {})});
  cases.push_back({"24-bit fields", Spec(kH, 24, 3, {0xFF0000, 0xFF00, 0xFF}, {})});
  cases.push_back({"height 0", Spec(0, 24, 0, {}, {})});
  BmpSpec negativeWidth = Spec(kH, 24, 0, {}, {});
  // A sign has a meaning for the height alone; a negative width is an error.
  negativeWidth.width = -kW;
  cases.push_back({"negative width", negativeWidth});
  BmpSpec manyColours = Spec(kH, 8, 0, {}, {});
  // An 8-bit pixel can address 256 entries at most. The table really has 300, so the count is what
  // is wrong here, not a table shorter than promised.
  manyColours.colourCount = 300;
  manyColours.palette.assign(300, 0);
  cases.push_back({"8-bit with 300 colours", manyColours});
  BmpSpec core = Spec(kH, 24, 0, {}, {});
  core.infoSize = 12;
  cases.push_back({"12-byte header", core});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(WriteBmp(c.spec)), nullptr);
  }
}

// Sizes that promise more pixels than the file holds, and every cut of whole files.
TEST(BmpLoadTest, TruncatedAndOversizedFilesAreRefused) {
  // No pixels are listed, yet the uncut file has to decode below, so the writer must supply the
  // rows itself.
  BmpSpec grey = Spec(-kH, 8, 0, {}, {});
  grey.palette.assign(256, 0x808080);
  grey.colourCount = 256;
  for (const BmpSpec& spec : {Spec(kH, 24, 0, {}, Picture(AsIs)), grey,
                              Spec(kH, 16, 3, {0xF800, 0x07E0, 0x001F}, Picture(Pack565))}) {
    const std::vector<std::uint8_t> bytes = WriteBmp(spec);
    // Shows that the whole file loads, so that the refusals below can be put down to the cut.
    ASSERT_NE(Decode(bytes), nullptr);
    // Cuts run from an empty file to one that lacks its last byte. In the 24-bit file a row is 15
    // bytes and one of padding, so losing that padding byte alone is already enough for a refusal.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      GraphicsLib_BMP_LoadStrategy bmp;
      Surface* s = bmp.Load(bytes.data(), static_cast<int>(cut));
      EXPECT_EQ(s, nullptr) << "cut at " << cut;
      if (s != nullptr) s->Release();
    }
  }
  // All three need far more than the stored rows of five pixels. For 0x40000000 the bits in a row,
  // 24 times the width, are a multiple of 2^32, so a 32-bit product would come out as 0 and seem
  // to fit.
  for (std::int32_t width : {100000, 0x40000000, 16385}) {
    SCOPED_TRACE(width);
    std::vector<std::uint8_t> bytes = WriteBmp(Spec(kH, 24, 0, {}, Picture(AsIs)));
    // Overwrites the width in the finished file: four bytes, lowest first, at offset 18, behind
    // the 14-byte file header and the 4-byte header size. 100000 becomes A0 86 01 00.
    for (int i = 0; i < 4; ++i) bytes[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    EXPECT_EQ(Decode(bytes), nullptr);
  }
}

TEST(BmpLoadTest, RecognisesBmOfAtLeastEightBytes) {
  GraphicsLib_BMP_LoadStrategy bmp;
  const std::uint8_t bytes[] = {'B', 'M', 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(bmp.CanLoad(bytes, 8));
  EXPECT_FALSE(bmp.CanLoad(bytes, 7));
  EXPECT_FALSE(bmp.CanLoad(nullptr, 8));
  // Recognition looks at less than loading does: the same eight bytes pass CanLoad but hold no
  // complete header.
  EXPECT_EQ(bmp.Load(bytes, 8), nullptr);
  EXPECT_STREQ(bmp.GetName(), "GraphicsLib_BMP_LoadStrategy");
}

}  // namespace
