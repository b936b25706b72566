/*
 * Checks how colours become pixels in four formats, how pen and brush turn into ready-made pixels,
 * and which points a line visits. The pure conversions are compared with exact bytes. The drawing
 * kernels run on a small 5:6:5 surface held by a fixture, and the painted spans are read back from
 * it. Pen and brush must be realised before their packed pixels are used, and a dirty flag decides
 * whether that work is done again. The line walker is tested without a surface, by collecting its
 * points.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "graphics/render/DdaLine.h"
#include "graphics/render/PixelKernels.h"
#include "support/FailingAllocator.h"
#include "support/MemorySurface.h"
#include "support/Spans.h"
#include "support/TestDirectRenderer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Points = std::vector<std::pair<int, int>>;

// Low byte first, the order in which 16-bit pixels lie in memory: 0xFC00 becomes {0x00, 0xFC}.
Bytes Word(std::uint16_t w) { return Bytes{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)}; }

TEST(PixelKernelsTest, PackingExamples) {
  // Each component keeps its top bits. For 444, 255 gives F and 128 gives 8. For 565, 255 >> 3 =
  // 31 lands in bits 11 to 15 and 128 >> 2 = 32 in bits 5 to 10, together 0xFC00.
  EXPECT_EQ(Pack444(255, 128, 0), 0x0F80);
  EXPECT_EQ(Pack565(255, 128, 0), 0xFC00);
  std::uint8_t p[4] = {};
  // Memory order is blue, green, red, alpha. The 24-bit form stops after red, so three bytes are
  // compared there.
  Pixel32::Pack(Color4{1, 2, 3, 4}, p);
  EXPECT_EQ(Bytes(p, p + 4), (Bytes{3, 2, 1, 4}));
  Pixel24::Pack(Color4{1, 2, 3, 4}, p);
  EXPECT_EQ(Bytes(p, p + 3), (Bytes{3, 2, 1}));
}

TEST(PixelKernelsTest, UnpackingLeavesLowBitsZero) {
  struct Case {
    const char* name;
    Color4 (*unpack)(const std::uint8_t*);
    Bytes pixel;
    Color4 colour;
  };
  // The lost low bits are not filled up, so 565 white comes back as F8, FC, F8 and not as 255.
  // Blending starts from these values, so rounding them up would change the golden bytes below.
  // Formats without alpha report 255.
  const Case cases[] = {
      {"444 pure red", Pixel444::Unpack, Word(0x0F00), {0xF0, 0, 0, 255}},
      {"444 mixed", Pixel444::Unpack, Word(0x0F84), {0xF0, 0x80, 0x40, 255}},
      {"444 ignores bits 12-15", Pixel444::Unpack, Word(0xF000), {0, 0, 0, 255}},
      {"565 pure red", Pixel565::Unpack, Word(0xF800), {0xF8, 0, 0, 255}},
      {"565 white", Pixel565::Unpack, Word(0xFFFF), {0xF8, 0xFC, 0xF8, 255}},
      {"24", Pixel24::Unpack, Bytes{1, 2, 3}, {3, 2, 1, 255}},
      {"32 keeps alpha", Pixel32::Unpack, Bytes{1, 2, 3, 4}, {3, 2, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.unpack(c.pixel.data()), c.colour);
  }
}

// Golden bytes of the blend d + ((s - d) x a >> 8) in every format.
TEST(PixelKernelsTest, BlendGoldenBytes) {
  struct Case {
    const char* name;
    void (*blend)(std::uint8_t*, const Color4&);
    Bytes before;
    Color4 colour;
    Bytes after;
  };
  // Negative differences round down. With d = 200, s = 100 and a = 128, -12800 >> 8 = -50 gives
  // 150, and with a = 1, -100 >> 8 = -1 gives 199, a whole step for the smallest alpha. Upwards
  // the blend falls short: 255 * 255 >> 8 = 254. Grey hides swapped channels, so the "per
  // component" row uses three different values; there each channel meets at 100.
  const Color4 grey100a128{100, 100, 100, 128};
  const Color4 grey100a1{100, 100, 100, 1};
  const Case cases[] = {
      {"565 white half black", BlendInto<Pixel565>, Word(0xFFFF), {0, 0, 0, 128}, Word(0x7BEF)},
      // d = 200 in every component (0xCE59), s = 100.
      {"565 a=128", BlendInto<Pixel565>, Word(0xCE59), grey100a128, Word(0x94B2)},
      {"565 a=1", BlendInto<Pixel565>, Word(0xCE59), grey100a1, Word(0xC638)},
      // d = 0xC0 in every component, bits 12-15 = 0xA are kept.
      {"444 a=128", BlendInto<Pixel444>, Word(0xACCC), grey100a128, Word(0xA999)},
      {"444 a=1", BlendInto<Pixel444>, Word(0xACCC), grey100a1, Word(0xABBB)},
      {"24 a=128", BlendInto<Pixel24>, Bytes{200, 200, 200}, grey100a128, Bytes{150, 150, 150}},
      {"24 a=1", BlendInto<Pixel24>, Bytes{200, 200, 200}, grey100a1, Bytes{199, 199, 199}},
      {"24 a=255 falls one short", BlendInto<Pixel24>, Bytes{0, 0, 0}, {255, 255, 255, 255}, Bytes{254, 254, 254}},
      {"24 a=0 keeps", BlendInto<Pixel24>, Bytes{7, 8, 9}, {255, 255, 255, 0}, Bytes{7, 8, 9}},
      {"32 keeps alpha byte", BlendInto<Pixel32>, Bytes{200, 200, 200, 0x33}, grey100a128, Bytes{150, 150, 150, 0x33}},
      {"32 a=1", BlendInto<Pixel32>, Bytes{200, 200, 200, 0x33}, grey100a1, Bytes{199, 199, 199, 0x33}},
      {"32 per component", BlendInto<Pixel32>, Bytes{0, 100, 200, 9}, {0, 100, 200, 128}, Bytes{100, 100, 100, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pixel = c.before;
    c.blend(pixel.data(), c.colour);
    EXPECT_EQ(pixel, c.after);
  }
}

class KernelFixture : public testing::Test {
 protected:
  // Begin and End bracket each test, so the bodies can call the kernels directly.
  KernelFixture() : surface(16, 8, PixelFormats::kRgb565), renderer(&surface) { renderer.Begin(); }
  ~KernelFixture() override { renderer.End(); }

  std::uint16_t WordAt(int x, int y) const { return PixelBytes::ReadWord(surface.PixelAt(x, y)); }

  using K = PixelKernels<Pixel565>;
  // Declared before the renderer, which takes its address; members are destroyed in reverse order,
  // so the surface also outlives the renderer.
  MemorySurface surface;
  TestDirectRenderer renderer;
};

TEST_F(KernelFixture, RealisePenModes) {
  struct Case {
    const char* name;
    std::uint8_t alpha;
    std::uint16_t width;
    std::int32_t style;
    std::int32_t mode;
  };
  const Case cases[] = {
      {"alpha 0", 0, 3, Pen::kSolid, Pen::kNone},
      {"width 0", 255, 0, Pen::kSolid, Pen::kNone},
      {"translucent dashed", 128, 1, Pen::kDashed, Pen::kDashed},
      {"solid", 255, 1, Pen::kSolid, Pen::kSolid},
      {"style none", 255, 1, Pen::kNone, Pen::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.pen.colour = Color4{255, 128, 0, c.alpha};
    renderer.pen.width = c.width;
    renderer.pen.style = c.style;
    // The fields are written directly, so the flag must be raised by hand or RealisePen would keep
    // the previous case's result.
    renderer.pen.dirty = true;
    // Wiped so that a 0xFC00 left by an earlier case cannot satisfy the check. The same value is
    // expected for alpha 128 and 255, as the packed pen ignores alpha.
    std::memset(renderer.penPixel, 0, sizeof renderer.penPixel);
    K::RealisePen(renderer);
    EXPECT_FALSE(renderer.pen.dirty);
    EXPECT_EQ(renderer.penMode, c.mode);
    if (c.mode != Pen::kNone) {
      EXPECT_EQ(PixelBytes::ReadWord(renderer.penPixel), 0xFC00);
    }
  }
  // A clean pen is not repacked.
  renderer.pen.style = Pen::kSolid;
  // The last case left the mode at kNone. With a solid style but no dirty flag the mode stays
  // there, which shows that a clean pen is skipped.
  renderer.pen.dirty = false;
  K::RealisePen(renderer);
  EXPECT_EQ(renderer.penMode, Pen::kNone);
}

TEST_F(KernelFixture, RealiseBrushFillsTheRowAndAlphaZeroLeavesIt) {
  renderer.brush.style = Brush::kSolid;
  renderer.brush.colour = Color4{255, 0, 0, 255};
  ASSERT_TRUE(K::RealiseBrush(renderer));
  EXPECT_EQ(renderer.brushMode, Brush::kSolid);
  ASSERT_TRUE(renderer.brushRow);
  // The row holds one packed pixel for each of the 16 columns, two bytes apiece; pure red packs to
  // 0xF800.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(PixelBytes::ReadWord(renderer.brushRow.get() + 2 * x), 0xF800);

  renderer.brush.colour = Color4{0, 255, 0, 0};
  renderer.brush.dirty = true;
  // An invisible brush counts as success. It sets the mode to kNone and does not touch the row, so
  // the red from before is still there.
  ASSERT_TRUE(K::RealiseBrush(renderer));
  EXPECT_EQ(renderer.brushMode, Brush::kNone);
  EXPECT_EQ(PixelBytes::ReadWord(renderer.brushRow.get()), 0xF800);
}

TEST_F(KernelFixture, BrushRowAllocationFailureKeepsTheBrushDirty) {
  renderer.brush.style = Brush::kSolid;
  FailingAllocator::FailAfter(0);
  EXPECT_FALSE(K::RealiseBrush(renderer));
  // Disarmed before the retry, which needs the row allocation to succeed.
  FailingAllocator::Disarm();
  EXPECT_TRUE(renderer.brush.dirty);
  EXPECT_EQ(renderer.brushMode, Brush::kNone);
  // Nothing raises the dirty flag in between, so this works because the failed call left the brush
  // dirty. Clearing the flag too early would lose the brush after one failed allocation.
  EXPECT_TRUE(K::RealiseBrush(renderer));
  EXPECT_EQ(renderer.brushMode, Brush::kSolid);
}

TEST_F(KernelFixture, FillBrushRowWritesOnlyWholePixels) {
  MemorySurface odd(3, 1, PixelFormats::kRgb24);  // 9 bytes padded to 12: four whole pixels
  TestDirectRenderer r(&odd);
  const std::uint8_t pixel[4] = {1, 2, 3, 0};
  // The row is filled to the padded stride, not to the visible width: 12 / 3 = 4 pixels on a
  // surface 3 wide. The fourth byte of the source pixel must not show up in it.
  ASSERT_TRUE(PixelKernels<Pixel24>::FillBrushRow(r, pixel));
  EXPECT_EQ(Bytes(r.brushRow.get(), r.brushRow.get() + 12), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST_F(KernelFixture, FillRect) {
  const std::uint8_t pixel[2] = {0x34, 0x12};
  // Reversed corners are not swapped; they mean an empty rectangle.
  K::FillRect(renderer, 5, 1, 4, 2, pixel);  // x1 > x2
  K::FillRect(renderer, 1, 3, 2, 2, pixel);  // y1 > y2
  EXPECT_EQ(PaintedSpans(surface), std::vector<Span>{});
  K::FillRect(renderer, 3, 3, 3, 3, pixel);
  EXPECT_EQ(PaintedSpans(surface), (std::vector<Span>{{3, 3, 3}}));
  K::FillRect(renderer, 10, 5, 15, 7, pixel);
  // Spans read as row, first column, last column. Both corners are inclusive, so a rectangle with
  // equal corners is one pixel, and (15, 7) is the surface's last column and row.
  EXPECT_EQ(PaintedSpans(surface), (std::vector<Span>{{3, 3, 3}, {5, 10, 15}, {6, 10, 15}, {7, 10, 15}}));
  EXPECT_EQ(WordAt(15, 7), 0x1234);
}

TEST_F(KernelFixture, SetPixelOpaqueHonoursTheInclusiveClip) {
  // The clip covers columns 2 to 5 and rows 2 to 4 with the edges included. The four rejected
  // pixels each lie one step beyond a different edge.
  renderer.SetClip(2, 2, 5, 4);
  const std::uint8_t pixel[2] = {0xFF, 0xFF};
  K::SetPixelOpaque(renderer, 5, 4, pixel);  // right and bottom edge
  K::SetPixelOpaque(renderer, 2, 2, pixel);
  K::SetPixelOpaque(renderer, 6, 4, pixel);
  K::SetPixelOpaque(renderer, 5, 5, pixel);
  K::SetPixelOpaque(renderer, 1, 2, pixel);
  K::SetPixelBlended(renderer, 2, 1, Color4{255, 255, 255, 128});
  EXPECT_EQ(PaintedSpans(surface), (std::vector<Span>{{2, 2, 2}, {4, 5, 5}}));
}

TEST_F(KernelFixture, FreshPackOf444HasZeroHighBitsAndBlendKeepsThem) {
  // Starts from all ones so that the zero high bits must come from Pack itself. Blending instead
  // carries the existing bits 12 to 15 over.
  std::uint8_t p[2] = {0xFF, 0xFF};
  Pixel444::Pack(Color4{255, 255, 255, 255}, p);
  EXPECT_EQ(PixelBytes::ReadWord(p), 0x0FFF);
  PixelBytes::WriteWord(p, 0xF000);
  BlendInto<Pixel444>(p, Color4{255, 255, 255, 128});
  EXPECT_EQ(PixelBytes::ReadWord(p) & 0xF000, 0xF000);
}

// Keeps the points in the order of the walk, so comparing two results checks the order too.
Points WalkLine(const GfxRect& clip, int x1, int y1, int x2, int y2) {
  Points points;
  DdaLine::Walk(clip, x1, y1, x2, y2, [&](int x, int y) { points.emplace_back(x, y); });
  return points;
}

TEST(DdaLineTest, GoldenPoints) {
  const GfxRect wide{-100, -100, 100, 100};
  struct Case {
    const char* name;
    GfxRect clip;
    int x1, y1, x2, y2;
    Points points;
  };
  // The walk runs upwards along the longer axis, so swapping the ends gives the same points. From
  // (0, 0) to (4, 1), y is 0.5 at x = 2 and rounds up to 1. In the steep case x grows by 0x5555, a
  // third in 16.16 fixed point: it is about 0.33 at y = 1, which rounds to 0, and about 0.67 at y
  // = 2, which rounds to 1.
  const Case cases[] = {
      {"x-major rounds halves up", wide, 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"y-major step 0x5555", wide, 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"diagonal is x-major", wide, 0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {"single point", wide, 3, 4, 3, 4, {{3, 4}}},
      {"vertical", wide, 1, 1, 1, 3, {{1, 1}, {1, 2}, {1, 3}}},
      {"horizontal shortened at the clip's right edge", {0, 0, 3, 9}, 1, 2, 8, 2, {{1, 2}, {2, 2}, {3, 2}}},
      {"horizontal starting right of the clip", {0, 0, 3, 9}, 5, 2, 8, 2, {}},
      {"leftwards tick", {0, 0, 9, 9}, 5, 2, 2, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
      {"reverse gives the same points", wide, 4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"rising line", wide, 0, 3, 1, 0, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
      // Clipped lines keep their slope: the clip only removes points.
      {"clipped keeps slope", {0, 0, 2, 9}, 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}}},
      {"clipped at the top", {0, 1, 9, 9}, 0, 0, 4, 1, {{2, 1}, {3, 1}, {4, 1}}},
      {"empty clip", {5, 5, 4, 4}, 0, 0, 9, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WalkLine(c.clip, c.x1, c.y1, c.x2, c.y2), c.points);
  }
}

// Every line, in both directions and whatever the clip, visits exactly the points of the whole
// line that lie inside the clip.
TEST(DdaLineTest, ClippingOnlyRemovesPoints) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(20);
  std::uniform_int_distribution<int> coordinate(-40, 60);
  for (int round = 0; round < 3000; ++round) {
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    GfxRect clip{coordinate(random) / 2, coordinate(random) / 2, 0, 0};
    // The added size runs from -20 to 30. A negative one puts right before left, so empty clips
    // are covered as well.
    clip.right = clip.left + coordinate(random) / 2;
    clip.bottom = clip.top + coordinate(random) / 2;
    const GfxRect everything{-1000, -1000, 1000, 1000};
    Points expected;
    // The expectation comes from the same walker under a clip too wide to cut lines between -40
    // and 60. This test therefore proves clipping alone; the golden points pin down the line
    // itself.
    for (const auto& p : WalkLine(everything, x1, y1, x2, y2)) {
      if (p.first >= clip.left && p.first <= clip.right && p.second >= clip.top && p.second <= clip.bottom) {
        expected.push_back(p);
      }
    }
    SCOPED_TRACE(testing::Message() << "(" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2 << ") clip " << clip);
    ASSERT_EQ(WalkLine(clip, x1, y1, x2, y2), expected);
    ASSERT_EQ(WalkLine(clip, x2, y2, x1, y1), expected);
  }
}

TEST(DdaLineTest, FarEndPointsStayInsideTheClip) {
  const GfxRect clip{0, 0, 479, 271};
  // The x distance is 4,000,000,000, more than a 32-bit int can hold. The line passes close to the
  // origin with a slope of about one half, so it does cross the clip; the exact points are left
  // open.
  const Points points = WalkLine(clip, -2000000000, -1000000000, 2000000000, 1000000001);
  ASSERT_FALSE(points.empty());
  for (const auto& p : points) {
    ASSERT_GE(p.first, 0);
    ASSERT_LE(p.first, 479);
    ASSERT_GE(p.second, 0);
    ASSERT_LE(p.second, 271);
  }
}

TEST_F(KernelFixture, LinesWriteThePenPixelOrBlendThePenColour) {
  renderer.pen.colour = Color4{255, 255, 255, 255};
  renderer.pen.width = 1;
  renderer.pen.style = Pen::kSolid;
  // DrawLineOpaque writes the packed pen pixel, so the pen has to be realised first. The blended
  // lines further down take pen.colour as it is, and the new alpha needs no such call.
  K::RealisePen(renderer);
  K::DrawLineOpaque(renderer, 0, 0, 4, 1);
  EXPECT_EQ(PaintedSpans(surface), (std::vector<Span>{{0, 0, 1}, {1, 2, 4}}));
  EXPECT_EQ(WordAt(4, 1), 0xFFFF);

  renderer.pen.colour = Color4{255, 255, 255, 128};
  K::DrawLineBlended(renderer, 10, 5, 10, 7);
  EXPECT_EQ(WordAt(10, 6), 0x7BEF);  // black blended half way to white
  K::DrawLineBlended(renderer, 10, 5, 10, 5);
  // The second blend starts from the unpacked 0x7BEF, that is 120, 124, 120. Red: 120 + (135 * 128
  // >> 8) = 187, which packs to 23; green: 124 + 65 = 189, which packs to 47; together 0xBDF7.
  EXPECT_EQ(WordAt(10, 5), 0xBDF7);  // twice
}

}  // namespace
