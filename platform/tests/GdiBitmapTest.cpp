// DIB sections, pixel conversion between formats, blits, colour keys and single pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "support/GdiTestBitmaps.h"

using namespace ce;
using namespace ce::testsupport;

namespace {

constexpr DibKind kAllKinds[] = {DibKind::Mono1,  DibKind::Palette4, DibKind::Palette8,
                                 DibKind::Grey8,  DibKind::Rgb444,   DibKind::Rgb565,
                                 DibKind::Rgb555, DibKind::Rgb24,    DibKind::Rgb32};
// Kinds whose pixels hold a colour or grey level directly, with no index into a table.
constexpr DibKind kColourKinds[] = {DibKind::Grey8, DibKind::Rgb444, DibKind::Rgb565,
                                    DibKind::Rgb555, DibKind::Rgb24, DibKind::Rgb32};

// Grey8 is not a palette kind here although it has 8 bits: its byte is the level itself.
bool IsPalette(DibKind k) {
  return k == DibKind::Mono1 || k == DibKind::Palette4 || k == DibKind::Palette8;
}

// The default covers the three 16-bit kinds; 4:4:4 and 5:5:5 fill a whole word too and leave their
// top bits unused.
int BitsOf(DibKind k) {
  switch (k) {
    case DibKind::Mono1: return 1;
    case DibKind::Palette4: return 4;
    case DibKind::Palette8:
    case DibKind::Grey8: return 8;
    case DibKind::Rgb24: return 24;
    case DibKind::Rgb32: return 32;
    default: return 16;
  }
}

// Eight samples, so that a row fits one byte at one bit per pixel. Several have low bits that the
// narrower formats drop, for example 17 and 99.
const COLORREF kSamples[] = {RGB(255, 128, 0), RGB(17, 200, 99), RGB(0, 0, 255), RGB(255, 255, 255),
                             RGB(0, 0, 0),     RGB(100, 100, 100), RGB(8, 16, 24), RGB(250, 3, 129)};

// Puts the samples into the first row of a source: colours for colour kinds, palette indexes
// 0, 1, ... for palette kinds. Returns the colour each pixel holds.
std::vector<COLORREF> FillSamples(TestDib& dib) {
  std::vector<COLORREF> held;
  const int count = static_cast<int>(std::size(kSamples));
  for (int i = 0; i < count; ++i) {
    if (IsPalette(dib.Kind())) {
      // The index wraps at the size of the table. One bit per pixel gives 0, 1, 0, 1 and so on,
      // while the larger tables hold all eight indexes.
      const int index = i % (1 << BitsOf(dib.Kind()));
      unsigned char* row = dib.Bits();
      if (dib.Kind() == DibKind::Palette8) row[i] = static_cast<unsigned char>(index);
      // The left pixel of a pair is in the high four bits: pixel 3 goes into the low half of byte
      // 1. The bits are OR-ed in, so the row must still be zero when this runs.
      if (dib.Kind() == DibKind::Palette4) row[i / 2] |= static_cast<unsigned char>(index << (i % 2 ? 0 : 4));
      // The leftmost pixel is bit 7.
      if (dib.Kind() == DibKind::Mono1) row[0] |= static_cast<unsigned char>(index << (7 - i));
      held.push_back(PaletteColour(dib.Kind(), index));
    } else {
      EXPECT_NE(SetPixel(dib.Dc(), i, 0, kSamples[i]), CLR_INVALID);
      // Records the colour after the format has cut it, since that is what a blit can read from
      // the source.
      held.push_back(StoredColour(dib.Kind(), kSamples[i]));
    }
  }
  return held;
}

}  // namespace

TEST(GdiDibSection, StrideAndLayoutFollowWidthAndBits) {
  // Rows are padded to whole 32-bit units: ((width * bits + 31) / 32) * 4. For 33 pixels of one
  // bit that is 64 / 32 * 4 = 8 bytes, and for 3 pixels of 24 bits 103 / 32 = 3 units, or 12
  // bytes.
  struct Case {
    DibKind kind;
    int width;
    int stride;
  } cases[] = {{DibKind::Rgb565, 1, 4},  {DibKind::Rgb24, 3, 12}, {DibKind::Grey8, 5, 8},
               {DibKind::Mono1, 33, 8},  {DibKind::Palette4, 9, 8}, {DibKind::Rgb32, 3, 12},
               {DibKind::Rgb444, 3, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TestDib dib(c.width, 2, c.kind);
    ASSERT_TRUE(dib.Valid());
    BITMAP bm{};
    // GetObject returns the number of bytes it filled in, so a full BITMAP is required before its
    // fields are compared.
    ASSERT_EQ(GetObject(dib.Bitmap(), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidthBytes, c.stride);
    EXPECT_EQ(bm.bmBitsPixel, BitsOf(c.kind));
    EXPECT_EQ(bm.bmBits, dib.Bits());
    EXPECT_EQ(bm.bmHeight, 2);
  }
}

TEST(GdiDibSection, TopDownKeepsTopRowFirstBottomUpLast) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    TestDib dib(3, 4, DibKind::Grey8, topDown);
    ASSERT_TRUE(dib.Valid());
    SetPixel(dib.Dc(), 1, 0, RGB(200, 200, 200));  // top row
    // Three grey bytes, padded to four.
    const int stride = 4;
    // Bottom-up memory starts with the lowest row, so with four rows the top one begins at byte 12
    // and pixel (1, 0) is byte 13.
    const int topRowOffset = topDown ? 0 : 3 * stride;
    EXPECT_EQ(dib.Bits()[topRowOffset + 1], 200);
    // The memory of the bottom row, written directly, is what GetPixel sees at y = 3.
    dib.Bits()[(topDown ? 3 * stride : 0) + 2] = 77;
    // Checks the opposite direction: memory is written first, then read through the device
    // context.
    EXPECT_EQ(GetPixel(dib.Dc(), 2, 3), RGB(77, 77, 77));
  }
}

TEST(GdiDibSection, BlitBetweenBottomUpAndTopDownKeepsTheImageUpright) {
  TestDib up(4, 4, DibKind::Rgb24, false);
  TestDib down(4, 4, DibKind::Rgb565, true);
  SetPixel(up.Dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(up.Dc(), 3, 3, RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(down.Dc(), 0, 0, 4, 4, up.Dc(), 0, 0, SRCCOPY));
  // 255 cut to five bits is 31, and widened with zero low bits it is 31 * 8 = 248.
  EXPECT_EQ(down.At(0, 0), RGB(248, 0, 0));
  EXPECT_EQ(down.At(3, 3), RGB(0, 0, 248));
  // Top-left pixel of a top-down image is the first byte of its memory: 0xF800 little-endian.
  EXPECT_EQ(down.Bits()[0], 0x00);
  EXPECT_EQ(down.Bits()[1], 0xF8);
}

TEST(GdiDibSection, RefusesDescriptionsItCannotHold) {
  // Some cases in numbers: 0xF800 and 0x0FE0 share bit 11; 0xF100 has a gap between bits 12 and 8;
  // 0x1F800 reaches bit 16; 16384 x 16384 at four bytes per pixel would need 1 GiB.
  struct Case {
    const char* what;
    int width, height, bits;
    DWORD compression;
    DWORD masks[3];
  } cases[] = {
      {"zero width", 0, 4, 24, BI_RGB, {}},
      {"zero height", 4, 0, 24, BI_RGB, {}},
      {"two bits per pixel", 4, 4, 2, BI_RGB, {}},
      {"bit fields at 24 bits", 4, 4, 24, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}},
      {"overlapping masks", 4, 4, 16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F}},
      {"mask with a hole", 4, 4, 16, BI_BITFIELDS, {0xF100, 0x07E0, 0x001F}},
      {"mask beyond 16 bits", 4, 4, 16, BI_BITFIELDS, {0x1F800, 0x07E0, 0x001F}},
      {"zero mask", 4, 4, 32, BI_BITFIELDS, {0xFF0000, 0, 0xFF}},
      {"run-length code", 4, 4, 8, 1, {}},
      {"huge", 16384, 16384, 32, BI_RGB, {}},
      {"wider than the limit", 100000, 1, 8, BI_RGB, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BITMAPINFO info{};
    // The negated height asks for a top-down image, except for the zero height, which stays zero.
    info.bmiHeader = {40, c.width, -c.height, 1, WORD(c.bits), c.compression, 0, 0, 0, 0, 0};
    std::memcpy(info.bmiMasks, c.masks, sizeof c.masks);
    // Starts as a non-null marker, so the check below shows that a refused call clears the
    // caller's pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  // A missing description is refused as well, here with no place to return the bits.
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

// Every format into every colour format: the destination holds the source's colour as the
// source unpacks it (fields widened with zero low bits), cut to the destination's fields; an
// 8-bit destination holds the grey level.
TEST(GdiBitBlt, ConvertsBetweenAllFormats) {
  for (DibKind from : kAllKinds) {
    for (DibKind to : kAllKinds) {
      SCOPED_TRACE(::testing::Message() << from << " -> " << to);
      TestDib source(8, 1, from);
      TestDib dest(8, 1, to);
      const std::vector<COLORREF> held = FillSamples(source);
      ASSERT_TRUE(BitBlt(dest.Dc(), 0, 0, 8, 1, source.Dc(), 0, 0, SRCCOPY));
      for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const COLORREF got = dest.At(i, 0);
        // The destination's table plays no part in choosing the index: the source colour is
        // reduced to its grey level and that number is stored. Between two 8-bit palette images
        // the index itself is copied.
        if (to == DibKind::Palette8) {
          // Grey level as the index, looked up in the destination's table.
          const BYTE grey = from == to ? BYTE(i % 256) : StoredColour(DibKind::Grey8, held[i]) & 0xFF;
          EXPECT_EQ(got, PaletteColour(to, grey));
        } else if (IsPalette(to)) {
          // For the small tables the test does not say which entry must be chosen, just that the
          // result is one of them. Between equal kinds the colour has to match exactly.
          bool inTable = false;
          for (int e = 0; e < (1 << BitsOf(to)); ++e) inTable = inTable || got == PaletteColour(to, e);
          EXPECT_TRUE(inTable);
          if (from == to) {
            EXPECT_EQ(got, held[i]);
          }
        } else {
          EXPECT_EQ(got, StoredColour(to, held[i]));
        }
      }
    }
  }
}

TEST(GdiBitBlt, RoundTripsThroughWiderFormatsAreLossless) {
  // A bytesPerPixel of 0 marks the one pair that loses bits on the way and is compared
  // differently.
  struct Case {
    DibKind narrow;
    DibKind wide;
    int bytesPerPixel;
  } cases[] = {{DibKind::Rgb565, DibKind::Rgb32, 2}, {DibKind::Rgb565, DibKind::Rgb24, 2},
               {DibKind::Rgb444, DibKind::Rgb565, 2}, {DibKind::Rgb555, DibKind::Rgb565, 2},
               {DibKind::Rgb24, DibKind::Rgb32, 3},  {DibKind::Grey8, DibKind::Rgb24, 1},
               {DibKind::Grey8, DibKind::Rgb444, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.narrow << " <-> " << c.wide);
    const int width = 256;
    TestDib original(width, 256, c.narrow);
    TestDib wide(width, 256, c.wide);
    TestDib back(width, 256, c.narrow);
    // Same padding rule as for any DIB row: 256 pixels of 16 bits take 512 bytes, of 24 bits 768.
    const int stride = ((width * BitsOf(c.narrow) + 31) / 32) * 4;
    // Every 16-bit value once (the unused bit 15 of 5:5:5 and bits 12-15 of 4:4:4 cleared).
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < stride; ++x) {
        unsigned v = static_cast<unsigned>(y * 256 + x);
        // Words are little-endian, so odd bytes are the high ones. Unused bits must be zero in the
        // original because the way through the wide format does not carry them, and the memcmp
        // below compares whole bytes.
        if (c.narrow == DibKind::Rgb555 && x % 2 == 1) v &= 0x7F;
        if (c.narrow == DibKind::Rgb444 && x % 2 == 1) v &= 0x0F;
        original.Bits()[y * stride + x] = static_cast<unsigned char>(c.narrow == DibKind::Rgb24 ? v * 7 : v);
      }
    }
    ASSERT_TRUE(BitBlt(wide.Dc(), 0, 0, width, 256, original.Dc(), 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(back.Dc(), 0, 0, width, 256, wide.Dc(), 0, 0, SRCCOPY));
    // A level such as 0xAB becomes 0xA in four bits and comes back as 0xA0.
    if (c.bytesPerPixel == 0) {
      // Grey through 4:4:4 keeps the top four bits of each level.
      for (int x = 0; x < width; ++x) EXPECT_EQ(back.Bits()[x], original.Bits()[x] & 0xF0);
      continue;
    }
    EXPECT_EQ(std::memcmp(original.Bits(), back.Bits(), static_cast<size_t>(stride) * 256), 0);
  }
}

TEST(GdiBitBlt, GreyCoverageSurvivesAnAllZeroColourTable) {
  // An 8-bit image with a grey palette blitted into the graphics library's grey surface (all-zero
  // table) keeps its levels; blitted on into 5:6:5 it shows as grey.
  BITMAPINFO info{};
  info.bmiHeader = {40, 256, -1, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  // Entry i is grey level i, so looking up an index gives the same number back.
  for (int i = 0; i < 256; ++i) info.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  void* bits = nullptr;
  HBITMAP greyPalette = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(greyPalette, nullptr);
  // One pixel for each level from 0 to 255.
  for (int i = 0; i < 256; ++i) static_cast<unsigned char*>(bits)[i] = static_cast<unsigned char>(i);
  HDC sourceDc = CreateCompatibleDC(nullptr);
  SelectObject(sourceDc, greyPalette);
  TestDib coverage(256, 1, DibKind::Grey8);
  TestDib screen(256, 1, DibKind::Rgb565);
  ASSERT_TRUE(BitBlt(coverage.Dc(), 0, 0, 256, 1, sourceDc, 0, 0, SRCCOPY));
  ASSERT_TRUE(BitBlt(screen.Dc(), 0, 0, 256, 1, coverage.Dc(), 0, 0, SRCCOPY));
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(coverage.Bits()[i], i);
    // Red and blue keep five bits and green six: level 100 (0x64) reads back as 0x60, 0x64, 0x60.
    ASSERT_EQ(screen.At(i, 0), RGB(BYTE(i & 0xF8), BYTE(i & 0xFC), BYTE(i & 0xF8)));
  }
  // The bitmap is still selected into this device context, so the context has to go before the
  // bitmap is deleted.
  DeleteDC(sourceDc);
  DeleteObject(greyPalette);
}

TEST(GdiBitBlt, ThirtyTwoBitsCopyTheFourthByteAndConversionsMakeItOpaque) {
  TestDib a(2, 1, DibKind::Rgb32);
  TestDib b(2, 1, DibKind::Rgb32);
  TestDib c(2, 1, DibKind::Rgb565);
  const unsigned char pixel[4] = {0, 0, 255, 128};  // blue, green, red, alpha
  std::memcpy(a.Bits(), pixel, 4);
  // Equal formats copy the raw four bytes, so the 128 survives.
  ASSERT_TRUE(BitBlt(b.Dc(), 0, 0, 2, 1, a.Dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(std::memcmp(b.Bits(), pixel, 4), 0);
  EXPECT_EQ(GetPixel(b.Dc(), 0, 0), RGB(255, 0, 0));  // the fourth byte is not a colour
  SetPixel(c.Dc(), 1, 0, RGB(0, 255, 0));
  ASSERT_TRUE(BitBlt(b.Dc(), 0, 0, 2, 1, c.Dc(), 0, 0, SRCCOPY));
  // Byte 7 is the fourth byte of pixel 1. The 5:6:5 source has no such value, so it is set to 255.
  EXPECT_EQ(b.Bits()[7], 255);
  // Byte 5 is the green of pixel 1: 255 in six bits is 63, widened to 252.
  EXPECT_EQ(b.Bits()[5], 252);
}

TEST(GdiBitBlt, SourceIsClippedToItsBitmap) {
  TestDib source(4, 4, DibKind::Rgb24);
  TestDib dest(10, 10, DibKind::Rgb24);
  source.Fill(RGB(255, 0, 0));
  dest.Fill(RGB(0, 0, 255));
  // Source x = -3: the first three columns do not exist and leave the destination alone.
  ASSERT_TRUE(BitBlt(dest.Dc(), 2, 2, 8, 8, source.Dc(), -3, 0, SRCCOPY));
  // Source columns -3 to -1 would land on x 2 to 4. The real columns 0 to 3 land on 5 to 8 and the
  // four rows on y 2 to 5; the box includes both edges.
  EXPECT_EQ(BoundsOf(dest.PixelsOf(RGB(255, 0, 0))), (Box{5, 2, 8, 5}));
  // Wholly outside the source: nothing changes, still a success.
  TestDib untouched(10, 10, DibKind::Rgb24);
  untouched.Fill(RGB(0, 0, 255));
  EXPECT_TRUE(BitBlt(untouched.Dc(), 0, 0, 5, 5, source.Dc(), 10, 10, SRCCOPY));
  EXPECT_TRUE(untouched.PixelsNot(RGB(0, 0, 255)).empty());
}

TEST(GdiBitBlt, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  TestDib dib(8, 1, DibKind::Grey8);
  for (int x = 0; x < 8; ++x) dib.Bits()[x] = static_cast<unsigned char>(x * 10);
  ASSERT_TRUE(BitBlt(dib.Dc(), 2, 0, 6, 1, dib.Dc(), 0, 0, SRCCOPY));
  // A plain left-to-right copy would read pixels it had just written and repeat 0, 10 to the end.
  // The old values 0 to 50 must arrive shifted by two.
  const unsigned char expected[8] = {0, 10, 0, 10, 20, 30, 40, 50};
  EXPECT_EQ(std::memcmp(dib.Bits(), expected, 8), 0);
}

TEST(GdiBitBlt, RefusesOtherOperationsAndMissingSources) {
  TestDib a(2, 2, DibKind::Rgb24);
  TestDib b(2, 2, DibKind::Rgb24);
  // The sources and sizes are valid here, so the operation code alone is the reason for the
  // refusal.
  EXPECT_FALSE(BitBlt(a.Dc(), 0, 0, 2, 2, b.Dc(), 0, 0, 0x00EE0086 /* SRCPAINT */));
  EXPECT_FALSE(BitBlt(a.Dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, b.Dc(), 0, 0, SRCCOPY));
}

// The key is compared in the source's own format: colours that the format cannot tell from the
// key are transparent too, and only those.
TEST(GdiTransparentImage, KeyIsComparedInTheSourceFormat) {
  struct Case {
    DibKind kind;
    COLORREF key;
    COLORREF sameInFormat;  // differs from the key but stores the same value
    COLORREF different;     // stores another value
  } cases[] = {
      {DibKind::Rgb565, RGB(255, 0, 255), RGB(250, 3, 249), RGB(255, 4, 255)},
      {DibKind::Rgb444, RGB(255, 0, 255), RGB(241, 15, 240), RGB(255, 16, 255)},
      {DibKind::Rgb24, RGB(255, 0, 255), RGB(255, 0, 255), RGB(254, 0, 255)},
      {DibKind::Rgb32, RGB(255, 0, 255), RGB(255, 0, 255), RGB(255, 1, 255)},
      {DibKind::Grey8, RGB(255, 255, 255), RGB(255, 255, 255), RGB(254, 254, 254)},
  };
  // In 5:6:5, 250 and 249 both become 31 like 255, and green 3 becomes 0, so that colour equals
  // the key; green 4 becomes 1 and does not. In 4:4:4 the step lies between green 15 and 16. The
  // 24-bit, 32-bit and grey kinds tell neighbouring values apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TestDib source(3, 1, c.kind);
    TestDib dest(3, 1, DibKind::Rgb24);
    SetPixel(source.Dc(), 0, 0, c.key);
    SetPixel(source.Dc(), 1, 0, c.sameInFormat);
    SetPixel(source.Dc(), 2, 0, c.different);
    // A colour that the source does not hold, so a pixel still showing it was skipped as
    // transparent.
    dest.Fill(RGB(1, 2, 3));
    ASSERT_TRUE(TransparentImage(dest.Dc(), 0, 0, 3, 1, source.Bitmap(),
                                 0, 0, 3, 1, c.key));
    EXPECT_EQ(dest.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(dest.At(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(dest.At(2, 0), StoredColour(c.kind, c.different));
  }
}

TEST(GdiTransparentImage, PaletteSourcesCompareTheEntryColourAndFourthByteIsIgnored) {
  TestDib palette(2, 1, DibKind::Palette8);
  palette.Bits()[0] = 3;
  palette.Bits()[1] = 4;
  TestDib dest(2, 1, DibKind::Rgb24);
  dest.Fill(RGB(1, 2, 3));
  // The source is given as a device context here and as a bitmap in other calls; both forms must
  // work. The key is the colour of entry 3, not its index.
  ASSERT_TRUE(TransparentImage(dest.Dc(), 0, 0, 2, 1, palette.Dc(), 0, 0,
                               2, 1, PaletteColour(DibKind::Palette8, 3)));
  EXPECT_EQ(dest.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(dest.At(1, 0), PaletteColour(DibKind::Palette8, 4));

  TestDib argb(1, 1, DibKind::Rgb32);
  // The key colour with 7 in the fourth byte. Comparing all 32 bits would draw this pixel.
  const unsigned char keyWithAlpha[4] = {255, 0, 255, 7};
  std::memcpy(argb.Bits(), keyWithAlpha, 4);
  dest.Fill(RGB(1, 2, 3));
  ASSERT_TRUE(TransparentImage(dest.Dc(), 0, 0, 1, 1, argb.Bitmap(), 0, 0,
                               1, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dest.At(0, 0), RGB(1, 2, 3));
}

TEST(GdiTransparentImage, StretchesByNearestPixelAndStaysInsideTheSource) {
  TestDib source(2, 2, DibKind::Rgb24);
  SetPixel(source.Dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(source.Dc(), 1, 0, RGB(0, 255, 0));
  SetPixel(source.Dc(), 0, 1, RGB(0, 0, 255));
  SetPixel(source.Dc(), 1, 1, RGB(255, 255, 255));
  TestDib dest(4, 4, DibKind::Rgb24);
  ASSERT_TRUE(TransparentImage(dest.Dc(), 0, 0, 4, 4, source.Bitmap(), 0,
                               0, 2, 2, RGB(255, 255, 255)));
  // At twice the size each source pixel covers a 2 x 2 block, which gives 4 pixels per colour.
  EXPECT_EQ(dest.PixelsOf(RGB(255, 0, 0)).size(), 4u);
  EXPECT_EQ(BoundsOf(dest.PixelsOf(RGB(0, 255, 0))), (Box{2, 0, 3, 1}));
  // Nothing filled this destination, so the count relies on a new TestDib being black where the
  // key was skipped.
  EXPECT_EQ(dest.PixelsOf(RGB(0, 0, 0)).size(), 4u);  // white was the key
  TestDib edge(4, 1, DibKind::Rgb24);
  edge.Fill(RGB(9, 9, 9));
  // Starts at source column 1 and asks for four columns, of which one exists. The key matches no
  // source pixel, so a pixel left alone here is due to the clipping.
  ASSERT_TRUE(TransparentImage(edge.Dc(), 0, 0, 4, 1, source.Bitmap(), 1,
                               0, 4, 1, RGB(1, 1, 1)));
  EXPECT_EQ(edge.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(edge.At(1, 0), RGB(9, 9, 9));  // beyond the source: untouched
}

TEST(GdiMaskBlt, MaskBitsChooseBetweenForegroundAndBackgroundOperations) {
  BITMAPINFO info{};
  info.bmiHeader = {40, 4, -1, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
  // Entry 0 stays black from the zeroed structure and entry 1 is white.
  info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HBITMAP mask = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(mask, nullptr);
  static_cast<unsigned char*>(bits)[0] = 0xA0;  // 1, 0, 1, 0
  TestDib source(4, 1, DibKind::Rgb24);
  source.Fill(RGB(255, 0, 0));
  TestDib dest(4, 1, DibKind::Rgb24);
  dest.Fill(RGB(0, 255, 0));
  // MAKEROP4 takes the operation for mask bits 1 first and the one for bits 0 second: red is
  // copied at x = 0 and 2, and the green destination is kept at 1 and 3.
  ASSERT_TRUE(MaskBlt(dest.Dc(), 0, 0, 4, 1, source.Dc(), 0, 0, mask, 0, 0,
                      MAKEROP4(SRCCOPY, DSTCOPY)));
  EXPECT_EQ(dest.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dest.At(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dest.At(2, 0), RGB(255, 0, 0));
  // A plain SRCCOPY has the background operation 0: black where the mask is 0.
  ASSERT_TRUE(MaskBlt(dest.Dc(), 0, 0, 4, 1, source.Dc(), 0, 0, mask, 0, 0, SRCCOPY));
  EXPECT_EQ(dest.At(1, 0), RGB(0, 0, 0));
  TestDib notMono(4, 1, DibKind::Grey8);
  // The mask must have one bit per pixel; an 8-bit image is refused.
  EXPECT_FALSE(MaskBlt(dest.Dc(), 0, 0, 4, 1, source.Dc(), 0, 0, notMono.Bitmap(), 0, 0, SRCCOPY));
  DeleteObject(mask);
}

TEST(GdiPixels, SetAndGetPixelInsideAndOutside) {
  for (DibKind kind : kColourKinds) {
    SCOPED_TRACE(kind);
    TestDib dib(4, 3, kind);
    const COLORREF c = RGB(8, 16, 24);
    // SetPixel returns the colour as stored, not as asked for: in 4:4:4, RGB(8, 16, 24) becomes
    // RGB(0, 16, 16).
    EXPECT_EQ(SetPixel(dib.Dc(), 3, 2, c), StoredColour(kind, c));
    EXPECT_EQ(GetPixel(dib.Dc(), 3, 2), StoredColour(kind, c));
    // One point just beyond each edge; x = 4 and y = 3 equal the width and height and are already
    // outside.
    for (POINT p : {POINT{-1, 0}, POINT{4, 0}, POINT{0, 3}, POINT{0, -1}}) {
      EXPECT_EQ(SetPixel(dib.Dc(), p.x, p.y, c), CLR_INVALID) << p;
      EXPECT_EQ(GetPixel(dib.Dc(), p.x, p.y), CLR_INVALID) << p;
    }
  }
  // The 4:4:4 word 0x0F84 reads as red 0xF0, green 0x80, blue 0x40.
  TestDib dib(1, 1, DibKind::Rgb444);
  // The low byte comes first in memory, so these two bytes form the word 0x0F84.
  dib.Bits()[0] = 0x84;
  dib.Bits()[1] = 0x0F;
  EXPECT_EQ(GetPixel(dib.Dc(), 0, 0), RGB(0xF0, 0x80, 0x40));
  SetPixel(dib.Dc(), 0, 0, RGB(255, 128, 0));
  // 255 becomes F, 128 becomes 8 and 0 stays 0, with the top four bits left clear.
  EXPECT_EQ(dib.Bits()[1] * 256 + dib.Bits()[0], 0x0F80);
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}
