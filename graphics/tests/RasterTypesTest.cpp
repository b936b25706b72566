/*
 * Pins down the number and rectangle rules the rasteriser types follow: rounding and wrapping in
 * Fixed8, the flag bit in RingCoord and inclusive edges in GfxRect. The tests are independent
 * tables and single checks that share only the helper F.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/raster/Fixed8.h"
#include "graphics/raster/GfxRect.h"
#include "graphics/raster/RingCoord.h"

namespace {

// Takes raw units of 1/256, so F(384) is 1.5.
Fixed8 F(std::int32_t raw) { return Fixed8::FromRaw(raw); }

TEST(Fixed8Test, FloorCeilAndWholePart) {
  struct Case {
    // The first three are raw units, while whole is a plain integer. Rounding goes down, not
    // toward zero: raw -128 (-0.5) has floor -256 and whole part -1.
    std::int32_t raw, floor, ceil, whole;
  };
  const Case cases[] = {
      {640, 512, 768, 2},      // 2.5
      {-640, -768, -512, -3},  // -2.5
      {512, 512, 512, 2},      // whole numbers stay
      {-128, -256, 0, -1},     // -0.5
      {1, 0, 256, 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(F(c.raw).Floor(), F(c.floor));
    EXPECT_EQ(F(c.raw).Ceil(), F(c.ceil));
    EXPECT_EQ(F(c.raw).WholePart(), c.whole);
  }
}

// Products drop and quotients add a factor of 256: 384 x 512 / 256 = 768, and 768 x 256 / 512 =
// 384. A quotient below one raw unit becomes zero, as 1 / 512 shows.
TEST(Fixed8Test, Arithmetic) {
  EXPECT_EQ(F(384) * F(512), F(768));    // 1.5 x 2.0 = 3.0
  EXPECT_EQ(F(-384) * F(512), F(-768));
  EXPECT_EQ(F(768) / F(512), F(384));    // 3.0 / 2.0 = 1.5
  EXPECT_EQ(F(-640) / F(512), F(-320));  // -1.25, truncated toward zero
  EXPECT_EQ(F(1) / F(512), F(0));
  EXPECT_EQ(F(300) + F(-400), F(-100));
  EXPECT_EQ(F(300) - F(-400), F(700));
  EXPECT_EQ(F(-5).Abs(), F(5));
  EXPECT_EQ(F(5).Abs(), F(5));
  EXPECT_EQ(Fixed8::FromInt(3), F(768));
  EXPECT_EQ(Fixed8::kHalf, F(128));
  EXPECT_EQ(Fixed8::kEpsilon, F(1));
}

// Code using these results cannot rely on their sign: Abs of the smallest value is still negative.
TEST(Fixed8Test, OutOfRangeResultsWrapInsteadOfOverflowing) {
  EXPECT_EQ(F(INT32_MAX) + F(1), F(INT32_MIN));
  EXPECT_EQ(F(INT32_MIN) - F(1), F(INT32_MAX));
  // (2^24 x 2^16) does not fit 32 bits: the product wraps before the shift.
  EXPECT_EQ(F(1 << 24) * F(1 << 16), F(0));
  EXPECT_EQ(F(INT32_MIN).Abs(), F(INT32_MIN));
}

// Bit 30 holds the flag and the sign bit stands in for it on decoding, so values run from -2^30 to
// 2^30 - 1. A negative number must go through Encode to count as unflagged.
TEST(RingCoordTest, DecodeAndFlag) {
  struct Case {
    std::int32_t raw, value;
    bool flagged;
  };
  const Case cases[] = {
      {5, 5, false},
      {static_cast<std::int32_t>(5u | (1u << 30)), 5, true},
      {static_cast<std::int32_t>(static_cast<std::uint32_t>(-5) & ~(1u << 30)), -5, false},
      {-5, -5, true},  // plain two's complement has bit 30 set
      {RingCoord::Encode(-1000, true), -1000, true},
      {RingCoord::Encode(1000, false), 1000, false},
      {RingCoord::Encode((1 << 30) - 1, true), (1 << 30) - 1, true},
      {RingCoord::Encode(-(1 << 30), false), -(1 << 30), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(RingCoord::Decode(c.raw), c.value);
    EXPECT_EQ(RingCoord::IsFlagged(c.raw), c.flagged);
  }
}

// The bottom row belongs to the rectangle, so top 10 and height 5 give 10 + 5 - 1 = 14. Height 0
// gives the same bottom as height 1.
TEST(GfxRectTest, SetHeight) {
  GfxRect r{0, 10, 0, 0};
  r.SetHeight(5);
  EXPECT_EQ(r.bottom, 14);
  r.SetHeight(1);
  EXPECT_EQ(r.bottom, 10);
  r.SetHeight(0);
  EXPECT_EQ(r.bottom, 10);
}

// Edges are inclusive, so touching at pixel 9 overlaps while 9 and 10 do not. Disjoint rectangles
// yield all zeros, which also describes the single pixel at the origin; only Intersects tells the
// two apart.
TEST(GfxRectTest, IntersectsAndIntersection) {
  struct Case {
    GfxRect a, b;
    bool intersects;
    GfxRect intersection;
  };
  const Case cases[] = {
      {{0, 0, 9, 9}, {9, 9, 20, 20}, true, {9, 9, 9, 9}},  // shared corner pixel
      {{0, 0, 9, 9}, {10, 0, 20, 9}, false, {0, 0, 0, 0}},
      {{0, 0, 9, 9}, {5, -5, 20, 5}, true, {5, 0, 9, 5}},
      {{0, 0, 9, 9}, {0, 10, 9, 20}, false, {0, 0, 0, 0}},
      {{2, 2, 3, 3}, {0, 0, 9, 9}, true, {2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
    EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
    EXPECT_EQ(c.a.Intersection(c.b), c.intersection);
  }
}

// Left exceeds right and top exceeds bottom here, and the values must be neither swapped nor
// clamped.
TEST(GfxRectTest, SetFromRefsStoresAsGiven) {
  GfxRect r;
  const std::int32_t left = 9, top = 8, right = 1, bottom = -2;
  RectSetFromRefs(r, left, top, right, bottom);
  EXPECT_EQ(r, (GfxRect{9, 8, 1, -2}));
}

}  // namespace
