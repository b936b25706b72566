/*
 * Checks the GDI renderer by drawing onto small bitmaps and reading the pixels back. The fixture
 * holds a surface and a renderer on it; a test opens drawing with Begin, sets pen and brush,
 * draws, and closes with End. Drawing calls need the device context that exists only in between,
 * and they report failure without it. Pen, brush and clip are state kept in the renderer across
 * calls, so a test sets what it depends on. Further tests cover refused sources, a failed point
 * buffer and a renderer destroyed while open.
 */
#include <gtest/gtest.h>

#include "graphics/raster/RingCoord.h"
#include "graphics/render/GdiRenderer.h"
#include "graphics/surface/DibSurface.h"
#include "platform/Gdi.h"
#include "support/MemorySurface.h"
#include "support/SurfaceReader.h"

namespace {

const Color4 kGdiRendererRed{255, 0, 0, 255};
const Color4 kGdiRendererWhite{255, 255, 255, 255};

TEST(CreateGdiRendererTest, NeedsABitmap) {
  EXPECT_EQ(CreateGdiRenderer(nullptr), nullptr);
  // This surface keeps its pixels in plain memory and has no GDI bitmap to select, so the factory
  // refuses it just as it refuses null.
  MemorySurface memoryOnly(4, 4, PixelFormats::kRgb565);
  EXPECT_EQ(CreateGdiRenderer(&memoryOnly), nullptr);
  DibSurface surface(4, 4, PixelFormats::kRgb565);
  Renderer* renderer = CreateGdiRenderer(&surface);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->GetKind(), Renderer::kKindGdi);
  EXPECT_EQ(*renderer->GetClip(), (GfxRect{0, 0, 3, 3}));
  renderer->Release();
}

// The member order matters: the renderer is constructed from the surface, and in reverse order it
// is destroyed first, while the bitmap it may still have selected exists.
class GdiFixture : public testing::Test {
 protected:
  explicit GdiFixture(PixelFormat format = PixelFormats::kRgb565) : surface(120, 110, format), renderer(&surface) {}

  void Pen(std::uint16_t width, Color4 colour, std::int32_t style = Pen::kSolid) {
    renderer.pen.width = width;
    renderer.pen.colour = colour;
    renderer.pen.style = style;
    // Pen attributes are plain fields, so the renderer learns of a change only through this flag;
    // without it a pen realised earlier could stay in use.
    renderer.pen.dirty = true;
  }
  void FillBrush(Color4 colour) {
    renderer.brush.style = Brush::kSolid;
    renderer.brush.colour = colour;
    renderer.brush.dirty = true;
  }

  DibSurface surface;
  GdiRenderer renderer;
};

// The inner Begin and End only count, so the device context stays the same until the outer End.
// One End too many doesn't upset the next pair: a single Begin opens drawing again and a single
// End closes it.
TEST_F(GdiFixture, BeginAndEndNestAndCountBelowZero) {
  EXPECT_FALSE(renderer.SetPixel(0, 0));
  ASSERT_TRUE(renderer.Begin());
  ce::HDC dc = renderer.GetDC();
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(renderer.Begin());
  renderer.End();
  EXPECT_EQ(renderer.GetDC(), dc);
  // Cleared by hand so that finding it set after the outer End proves that End marks it.
  renderer.pen.dirty = false;
  renderer.End();
  EXPECT_EQ(renderer.GetDC(), nullptr);
  EXPECT_TRUE(renderer.pen.dirty);  // realised again on next use
  EXPECT_TRUE(renderer.brush.dirty);
  renderer.End();  // count -1
  ASSERT_TRUE(renderer.Begin());
  EXPECT_NE(renderer.GetDC(), nullptr);
  renderer.End();
  EXPECT_EQ(renderer.GetDC(), nullptr);
}

// GDI's Rectangle leaves out the right and bottom edge and paints one pixel less again without a
// pen. The renderer has to make up for both, so corners 10 and 20 give the same painted box in the
// four cases.
TEST_F(GdiFixture, RectanglesCoverTheirInclusiveCornersWithAndWithoutOutline) {
  struct Case {
    const char* name;
    std::uint16_t penWidth;
    Color4 penColour;
    std::int32_t penStyle;
    bool outlined;
  };
  const Case cases[] = {
      {"solid pen", 1, kGdiRendererRed, Pen::kSolid, true},
      {"no pen", 1, kGdiRendererRed, Pen::kNone, false},
      {"alpha 0 pen", 1, {255, 0, 0, 0}, Pen::kSolid, false},
      {"width 0 pen", 0, kGdiRendererRed, Pen::kSolid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The surface is shared by the cases, and leftovers from one would hide a box that is too
    // small in the next.
    std::fill(surface.GetBits(), surface.GetBits() + surface.GetStride() * 110, 0);
    ASSERT_TRUE(renderer.Begin());
    Pen(c.penWidth, c.penColour, c.penStyle);
    FillBrush(kGdiRendererWhite);
    EXPECT_TRUE(renderer.DrawRectangle(10, 10, 20, 20));
    renderer.End();
    EXPECT_EQ(PaintedBox(surface), (GfxRect{10, 10, 20, 20}));
    // White comes back as 0xF8, 0xFC, 0xF8 because RGB565 keeps 5, 6 and 5 bits: 31 * 8 = 248 and
    // 63 * 4 = 252.
    EXPECT_EQ(ColourAt(surface, 15, 15), (Color4{0xF8, 0xFC, 0xF8, 255}));
    // The far corner belongs to the outline. A red pen leaves green at 0 there, while a missing
    // pen lets the white fill reach it.
    EXPECT_EQ(ColourAt(surface, 20, 20).green, c.outlined ? 0 : 0xFC);
  }
}

TEST_F(GdiFixture, RingListsDrawTheirFirstRingOnly) {
  const Point points[] = {{10, 10}, {30, 10},
                          {30, RingCoord::Encode(30, true)}, {10, RingCoord::Encode(30, true)},
                          {50, 50}, {90, 50}, {90, 90}, {50, 90}};
  ASSERT_TRUE(renderer.Begin());
  Pen(0, kGdiRendererRed, Pen::kNone);
  FillBrush(kGdiRendererWhite);
  EXPECT_TRUE(renderer.DrawPolygonIntRings(points, 8));
  renderer.End();
  const GfxRect box = PaintedBox(surface);
  EXPECT_LE(box.right, 30);
  EXPECT_LE(box.bottom, 30);
  // An unpainted surface could meet the two limits above, so this shows that the first ring, about
  // 20 by 20 pixels, was really filled.
  EXPECT_GT(PaintedCount(surface), 100);
}

TEST_F(GdiFixture, ClipSetBeforeBeginIsSelectedByBeginAndEmptyClipsStayEmpty) {
  // Without a device context the call returns false, yet the rectangle is kept, and the next Begin
  // applies it.
  EXPECT_FALSE(renderer.SetClip(0, 0, 4, 4));  // stored only
  EXPECT_EQ(*renderer.GetClip(), (GfxRect{0, 0, 4, 4}));
  ASSERT_TRUE(renderer.Begin());
  Pen(0, kGdiRendererRed, Pen::kNone);
  FillBrush(kGdiRendererWhite);
  EXPECT_TRUE(renderer.DrawRectangle(2, 2, 50, 50));
  EXPECT_EQ(PaintedBox(surface), (GfxRect{2, 2, 4, 4}));

  EXPECT_TRUE(renderer.SetClip(200, 10, 300, 20));  // right of the surface: empty
  // This would cover the whole surface if an empty clip were taken as no clip; the painted box
  // must stay as it was.
  EXPECT_TRUE(renderer.DrawRectangle(0, 0, 119, 109));
  EXPECT_EQ(PaintedBox(surface), (GfxRect{2, 2, 4, 4}));
  renderer.End();
}

TEST_F(GdiFixture, PixelsAndLines) {
  // 24-bit pixels keep eight bits a channel, so 8, 16, 24 can be compared exactly, without the
  // rounding of the fixture's RGB565.
  DibSurface rgb(8, 8, PixelFormats::kRgb24);
  GdiRenderer r(&rgb);
  ASSERT_TRUE(r.Begin());
  r.pen.colour = Color4{8, 16, 24, 255};
  r.pen.dirty = true;
  EXPECT_TRUE(r.SetPixel(3, 4));
  Color4 colour;
  EXPECT_TRUE(r.GetPixel(3, 4, &colour));
  EXPECT_EQ(colour, (Color4{8, 16, 24, 255}));
  EXPECT_FALSE(r.GetPixel(30, 4, &colour));
  r.pen.width = 1;
  r.pen.style = Pen::kSolid;
  r.pen.dirty = true;
  EXPECT_TRUE(r.DrawLine(0, 0, 7, 0));
  EXPECT_EQ(ColourAt(rgb, 5, 0), (Color4{8, 16, 24, 255}));
  r.End();
}

// The arc's ellipse is clipped to the swept part of its box.
TEST_F(GdiFixture, ArcsKeepToTheirQuadrants) {
  struct Case {
    const char* name;
    int startX, startY, endX, endY;
    bool upperRightOnly;
  };
  const Case cases[] = {
      {"quarter from east to north", 100, 50, 50, 0, true},
      {"three quarters from north to east", 50, 0, 100, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(surface.GetBits(), surface.GetBits() + surface.GetStride() * 110, 0);
    ASSERT_TRUE(renderer.Begin());
    Pen(1, kGdiRendererWhite);
    EXPECT_TRUE(renderer.DrawArc(0, 0, 100, 100, c.startX, c.startY, c.endX, c.endY, 1));
    renderer.End();
    int upperRight = 0, elsewhere = 0;
    for (int y = 0; y < 110; ++y) {
      for (int x = 0; x < 120; ++x) {
        if (ColourAt(surface, x, y).red == 0) continue;
        // Pixels within one of the centre lines count for neither side, as an arc's ends may touch
        // them.
        if (x > 51 && y < 49) {
          ++upperRight;
        } else if (x < 49 || y > 51) {
          ++elsewhere;
        }
      }
    }
    if (c.upperRightOnly) {
      // A thin quarter circle of radius 50 has about 71 pixels, so 40 and, for three quarters, 120
      // leave room for rounding and the skipped band.
      EXPECT_GT(upperRight, 40);
      EXPECT_EQ(elsewhere, 0);
    } else {
      EXPECT_EQ(upperRight, 0);
      EXPECT_GT(elsewhere, 120);
    }
  }
  std::fill(surface.GetBits(), surface.GetBits() + surface.GetStride() * 110, 0);
  ASSERT_TRUE(renderer.Begin());
  // GDI's own Arc draws a full ellipse when both points are equal; here the call succeeds and
  // paints nothing.
  EXPECT_TRUE(renderer.DrawArc(0, 0, 100, 100, 100, 50, 100, 50, 1));  // an empty wedge
  renderer.End();
  EXPECT_EQ(PaintedCount(surface), 0);
  EXPECT_FALSE(renderer.DrawArc(0, 0, 100, 100, 100, 50, 50, 0, 1));  // no device context
}

TEST_F(GdiFixture, BlitsFromBitmaps) {
  DibSurface source(4, 4, PixelFormats::kRgb565);
  std::fill(source.GetBits(), source.GetBits() + source.GetStride() * 4, 0xFF);
  MemorySurface memoryOnly(4, 4, PixelFormats::kRgb565);
  ASSERT_TRUE(renderer.Begin());
  EXPECT_FALSE(renderer.Blit(&memoryOnly, 0, 0, 4, 4, 0, 0));
  EXPECT_FALSE(renderer.FillMask(&kGdiRendererWhite, 0, 0, 4, 4, 0, 0, &source));
  EXPECT_FALSE(renderer.MaskBlit(&source, 0, 0, 4, 4, 0, 0, &source));  // mask not of format 1
  EXPECT_FALSE(renderer.TransparentBlit(&source, 0, 0, 4, 4, 0, 0, nullptr));
  EXPECT_TRUE(renderer.Blit(&source, 5, 6, 2, 3, 0, 0));
  const Color4 black{0, 0, 0, 255};
  EXPECT_TRUE(renderer.TransparentBlit(&source, 20, 20, 4, 4, 0, 0, &black));
  renderer.End();
  // The blits add 2 * 3 and 4 * 4 pixels. The source is white throughout and the key is black, so
  // no pixel is skipped, and the exact count also shows that the refused calls painted nothing.
  EXPECT_EQ(PaintedCount(surface), 6 + 16);
  EXPECT_EQ(ColourAt(surface, 6, 8), (Color4{0xF8, 0xFC, 0xF8, 255}));
}

}  // namespace

#include "support/FailingAllocator.h"

namespace {

TEST_F(GdiFixture, PointBufferFailureDrawsNothing) {
  const Point square[] = {{2, 2}, {40, 2}, {40, 40}, {2, 40}};
  ASSERT_TRUE(renderer.Begin());
  Pen(0, kGdiRendererRed, Pen::kNone);
  FillBrush(kGdiRendererWhite);
  FailingAllocator::FailAfter(0);
  EXPECT_FALSE(renderer.DrawPolygonInt(square, 4));
  FailingAllocator::Disarm();
  EXPECT_EQ(PaintedCount(surface), 0);
  // The same call works once memory is available, so the failure left the renderer usable.
  EXPECT_TRUE(renderer.DrawPolygonInt(square, 4));
  EXPECT_GT(PaintedCount(surface), 0);
  renderer.End();
}

// A renderer destroyed while drawing is open gives the surface's bitmap back.
TEST(GdiRendererLifeTest, DestroyedWhileOpenReleasesTheBitmap) {
  DibSurface surface(8, 8, PixelFormats::kRgb565);
  {
    GdiRenderer renderer(&surface);
    ASSERT_TRUE(renderer.Begin());
    renderer.pen.width = 1;
    renderer.pen.style = Pen::kSolid;
    // Drawing a line has the pen realised, so the destructor meets a device context that has been
    // used.
    ASSERT_TRUE(renderer.DrawLine(0, 0, 3, 3));
  }
  ce::HDC dc = ce::CreateCompatibleDC(nullptr);
  ce::HGDIOBJ old = ce::SelectObject(dc, surface.GetBitmapHandle());
  // GDI lets a bitmap be selected into only one device context at a time and returns null
  // otherwise, so a non-null result proves that the renderer let go of it.
  EXPECT_NE(old, nullptr);
  ce::SelectObject(dc, old);
  ce::DeleteDC(dc);
}

}  // namespace
