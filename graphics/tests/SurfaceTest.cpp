/*
 * Checks the size rules of the pixel formats and the DIB surfaces built on them, setting the
 * surface's own answers against what GDI reports for the same bitmap. Creation hands back an
 * object even when no bitmap could be made, so the tests look at the handle and the pixel pointer
 * to tell success from failure. The last test writes through GDI and reads memory, then goes the
 * other way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/surface/DibSurface.h"
#include "platform/Gdi.h"

namespace {

// A surface is given back through Release, so the unique_ptr must not use its usual delete.
struct DibDeleter {
  void operator()(Surface* s) const { s->Release(); }
};
using DibSurfacePtr = std::unique_ptr<Surface, DibDeleter>;

TEST(PixelFormatTest, BitsAndBytesPerPixel) {
  struct Case {
    PixelFormat format;
    int bits, bytes;
  };
  // Formats outside 2 to 7 give 0 bits, and 0 bits give 0 bytes. BytesPerPixel takes the bit
  // count, not the format.
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 8, 1}, {3, 8, 1}, {4, 16, 2},
                        {5, 16, 2}, {6, 24, 3}, {7, 32, 4}, {8, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(PixelFormats::BitsPerPixel(c.format), c.bits);
    EXPECT_EQ(PixelFormats::BytesPerPixel(c.bits), c.bytes);
  }
}

TEST(SurfaceTest, StrideTable) {
  struct Case {
    int width;
    PixelFormat format;
    int stride, bitsPerPixel, bytesPerPixel;
  };
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits need 9 bytes and get 12, 321
  // need 963 and get 964, while 480 pixels of 16 bits fill 960 exactly.
  const Case cases[] = {
      {1, 5, 4, 16, 2},     {3, 6, 12, 24, 3},    {5, 2, 8, 8, 1},      {4, 2, 4, 8, 1},
      {2, 4, 4, 16, 2},     {3, 4, 8, 16, 2},     {1, 7, 4, 32, 4},     {480, 5, 960, 16, 2},
      {321, 6, 964, 24, 3}, {7, 3, 8, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " format " << c.format);
    DibSurfacePtr surface(CreateDibSurface(c.width, 2, c.format));
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->GetBitmapHandle(), nullptr);
    ASSERT_NE(surface->GetBits(), nullptr);
    EXPECT_EQ(surface->GetStride(), c.stride);
    EXPECT_EQ(surface->GetBitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(surface->GetBytesPerPixel(), c.bytesPerPixel);
    EXPECT_EQ(surface->GetWidth(), c.width);
    EXPECT_EQ(surface->GetHeight(), 2);
    EXPECT_EQ(surface->GetFormat(), c.format);
    EXPECT_EQ(surface->GetCapabilities(), 3);
    EXPECT_EQ(surface->GetBits2(), surface->GetBits());
    ce::BITMAP info{};
    // GDI must report the same row length and address, or its drawing and the direct pixel code
    // would disagree about where a row starts.
    ASSERT_NE(ce::GetObject(surface->GetBitmapHandle(), sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidthBytes, c.stride);
    EXPECT_EQ(info.bmBits, surface->GetBits());
  }
}

TEST(SurfaceTest, UnsupportedFormatsGiveAnEmptySurface) {
  for (PixelFormat format : {0, 1, 8, 100, -3}) {
    SCOPED_TRACE(format);
    DibSurfacePtr surface(NewDibSurface(10, 10, format));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetBitmapHandle(), nullptr);
    EXPECT_EQ(surface->GetBits(), nullptr);
    EXPECT_EQ(surface->GetFormat(), 0);
    EXPECT_EQ(surface->GetWidth(), 0);
    EXPECT_EQ(surface->GetHeight(), 0);
    EXPECT_EQ(surface->GetBitsPerPixel(), 0);
    EXPECT_EQ(surface->GetStride(), 0);
    EXPECT_EQ(surface->GetCapabilities(), 3);
  }
}

TEST(SurfaceTest, RefusedBitmapKeepsSizeAndFormat) {
  DibSurfacePtr surface(CreateDibSurface(0, 5, 5));  // the platform refuses a zero width
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetBitmapHandle(), nullptr);
  EXPECT_EQ(surface->GetBits(), nullptr);
  // Unlike an unsupported format, a refused size leaves format and height set, so these do not
  // prove that there are pixels.
  EXPECT_EQ(surface->GetFormat(), 5);
  EXPECT_EQ(surface->GetHeight(), 5);
}

// GDI and the direct pixel access see the same memory, top row first, in the documented layout.
TEST(SurfaceTest, GdiAndPixelMemoryAgree) {
  struct Case {
    PixelFormat format;
    // In memory order, low byte first. Format 7 lists three bytes, so the loops below neither
    // check nor write its fourth.
    std::vector<std::uint8_t> redBytes;
  };
  const Case cases[] = {
      {4, {0x00, 0x0F}},           // 0x0F00
      {5, {0x00, 0xF8}},           // 0xF800
      {6, {0x00, 0x00, 0xFF}},     // blue, green, red
      {7, {0x00, 0x00, 0xFF}},     // blue, green, red (the fourth byte is not GDI's)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    DibSurfacePtr surface(CreateDibSurface(4, 3, c.format));
    ASSERT_NE(surface->GetBits(), nullptr);
    ce::HDC dc = ce::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // GDI draws into the bitmap only while it is selected; the previous one is kept to be put
    // back.
    ce::HGDIOBJ old = ce::SelectObject(dc, surface->GetBitmapHandle());
    ASSERT_NE(old, nullptr);
    ce::SetPixel(dc, 0, 0, ce::RGB(255, 0, 0));
    const std::uint8_t* first = surface->GetBits();
    for (std::size_t i = 0; i < c.redBytes.size(); ++i) EXPECT_EQ(first[i], c.redBytes[i]) << i;
    // A pixel written through memory is what GDI reads, in the bottom row.
    std::uint8_t* bottomRight = surface->GetBits() + 2 * surface->GetStride() + 3 * surface->GetBytesPerPixel();
    for (std::size_t i = 0; i < c.redBytes.size(); ++i) bottomRight[i] = c.redBytes[i];
    // GetPixel widens a short component with zero bits: a full 4-bit red reads as 0xF0, a full
    // 5-bit red as 0xF8.
    EXPECT_EQ(ce::GetPixel(dc, 3, 2), ce::RGB(c.format == 4 ? 0xF0 : (c.format == 5 ? 0xF8 : 0xFF), 0, 0));
    // The surface frees its bitmap at the end of the pass, and GDI does not delete a bitmap that
    // is still selected.
    ce::SelectObject(dc, old);
    ce::DeleteDC(dc);
  }
}

}  // namespace
