/*
 * Tests clipping against the near, far, left and right planes in its two forms, float and fixed
 * point with 256 for 1.0. Most shapes go through both, with ToFixed or written-out values giving
 * the same polygon. ClipFloat and ClipInt work in place: they take the array, the point count and
 * the room in the array, and return the new count, which is 0 if nothing is left or the result
 * does not fit. Exact point order is checked as well, since it shows how the edges are walked.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/PolygonClipper.h"

namespace {

// The arguments are near, far, left and right, as the first test below confirms.
PolygonClipper MakeViewClipper() { return PolygonClipper(5.0f, 200.0f, -250.0f, 250.0f); }

// The casts cut towards zero, and the scaled value must fit 32 bits, so coordinates have to stay
// below about 8.3 million in size. The far-out cases further down are therefore written directly
// in fixed point.
ClipPointI ToFixed(const ClipPointF& p) {
  return ClipPointI{static_cast<std::int32_t>(p.x * 256), static_cast<std::int32_t>(p.y * 256),
                    static_cast<std::int32_t>(p.z * 256), static_cast<std::int32_t>(p.w * 256)};
}

}  // namespace

TEST(PolygonClipperTest, PlaneValuesAndTheirFixedCopies) {
  const PolygonClipper clipper = MakeViewClipper();
  EXPECT_EQ(clipper.NearFixed(), 1280);
  EXPECT_EQ(clipper.FarFixed(), 51200);
  EXPECT_EQ(clipper.LeftFixed(), -64000);
  EXPECT_EQ(clipper.RightFixed(), 64000);
  // Even a huge y counts as inside, because no plane limits y.
  for (const float y : {-1e9f, 0.0f, 3e8f}) {
    EXPECT_TRUE(clipper.IsInsideFloat(ClipPointF{-249.0f, y, 5.0f, 5.0f}));
    // Points exactly on a plane are inside, here on the right and far planes at once.
    EXPECT_TRUE(clipper.IsInsideFloat(ClipPointF{250.0f, y, 200.0f, 200.0f}));
  }
  EXPECT_FALSE(clipper.IsInsideFloat(ClipPointF{0, 0, 4.9f, 4.9f}));
  EXPECT_FALSE(clipper.IsInsideFloat(ClipPointF{0, 0, 200.1f, 200.1f}));
  EXPECT_FALSE(clipper.IsInsideFloat(ClipPointF{-250.1f, 0, 50, 50}));
  // 64001 is a single fixed step, 1/256, beyond the right plane at 64000, which itself still
  // counts as inside.
  EXPECT_FALSE(clipper.IsInsideInt(ClipPointI{64001, 0, 12800, 12800}));
  EXPECT_TRUE(clipper.IsInsideInt(ClipPointI{64000, 0, 1280, 1280}));
}

TEST(PolygonClipperTest, SquareInsideStaysAsItIs) {
  PolygonClipper clipper = MakeViewClipper();
  const ClipPointF square[4] = {{-100, -100, 50, 50}, {100, -100, 50, 50}, {100, 100, 80, 80}, {-100, 100, 80, 80}};
  ClipPointF floats[8];
  std::copy(square, square + 4, floats);
  ASSERT_EQ(clipper.ClipFloat(floats, 4, 8), 4);
  ClipPointI ints[8];
  for (int i = 0; i < 4; ++i) ints[i] = ToFixed(square[i]);
  ASSERT_EQ(clipper.ClipInt(ints, 4, 8), 4);
  for (int i = 0; i < 4; ++i) {
    // Exact equality shows that points inside are passed through without rounding and keep their
    // order and starting point.
    EXPECT_EQ(floats[i], square[i]);
    EXPECT_EQ(ints[i], ToFixed(square[i]));
  }
}

TEST(PolygonClipperTest, PolygonBehindTheCameraVanishes) {
  PolygonClipper clipper = MakeViewClipper();
  // The w of 10 lies beyond the near distance of 5, yet the polygon goes, because the near test
  // looks at z.
  ClipPointF floats[8] = {{-10, 0, -5, 10}, {10, 0, -5, 10}, {0, 10, -20, 10}};
  EXPECT_EQ(clipper.ClipFloat(floats, 3, 8), 0);
  ClipPointI ints[8] = {{-2560, 0, -1280, 2560}, {2560, 0, -1280, 2560}, {0, 2560, -5120, 2560}};
  EXPECT_EQ(clipper.ClipInt(ints, 3, 8), 0);
}

TEST(PolygonClipperTest, EdgeParallelToTheNearPlaneIntersectsAtItsStart) {
  // The near plane is tested on z but intersected on w: with equal w the intersection is the
  // edge's first point.
  PolygonClipper clipper = MakeViewClipper();
  const ClipPointF p0{0, 0, 2, 10}, p1{10, 0, 10, 10}, p2{0, 10, 10, 10};
  ClipPointF floats[6] = {p0, p1, p2};
  // Only p0, with z 2, is outside. The walk begins with the closing edge: p2 to p0 leaves and
  // gives p2, p0 to p1 enters and gives p0 and then p1, and p1 to p2 gives p2. That makes four
  // points in the order checked below.
  ASSERT_EQ(clipper.ClipFloat(floats, 3, 6), 4);
  EXPECT_EQ(floats[0], p2);
  EXPECT_EQ(floats[1], p0);
  EXPECT_EQ(floats[2], p1);
  EXPECT_EQ(floats[3], p2);
  ClipPointI ints[6] = {ToFixed(p0), ToFixed(p1), ToFixed(p2)};
  ASSERT_EQ(clipper.ClipInt(ints, 3, 6), 4);
  EXPECT_EQ(ints[0], ToFixed(p2));
  EXPECT_EQ(ints[1], ToFixed(p0));
  EXPECT_EQ(ints[2], ToFixed(p1));
  EXPECT_EQ(ints[3], ToFixed(p2));
}

TEST(PolygonClipperTest, ClippedFormThatDoesNotFitItsRoomIsDropped) {
  // A comb across the right plane: 4 teeth inside, 8 crossings, 12 points after clipping.
  PolygonClipper clipper = MakeViewClipper();
  std::vector<ClipPointI> comb;
  // Even points lie at x 0 and odd ones at 500 units, twice the right limit, so each of the eight
  // edges crosses the plane.
  for (int i = 0; i < 8; ++i) comb.push_back(ClipPointI{i % 2 == 0 ? 0 : 128000, i * 2560, 25600, 25600});
  std::vector<ClipPointI> tight = comb;
  EXPECT_EQ(clipper.ClipInt(tight.data(), 8, 8), 0);
  std::vector<ClipPointI> roomy = comb;
  // The resize keeps the eight comb points and adds free places behind them, enough for the twelve
  // results.
  roomy.resize(16);
  EXPECT_EQ(clipper.ClipInt(roomy.data(), 8, 16), 12);
  for (int i = 0; i < 12; ++i) EXPECT_LE(roomy[static_cast<std::size_t>(i)].x, 64000);
}

TEST(PolygonClipperTest, RandomPolygonsStayWithinTheirRoom) {
  // Each array is exactly as large as the room given, so a write past it is caught by the
  // address sanitizer.
  PolygonClipper clipper = MakeViewClipper();
  std::mt19937 random(11);
  std::uniform_int_distribution<int> count(1, 40);
  std::uniform_real_distribution<float> coord(-800.0f, 800.0f);
  std::uniform_real_distribution<float> depth(-50.0f, 300.0f);
  for (int round = 0; round < 500; ++round) {
    const int n = count(random);
    // The room ranges from no spare place to twice the count, so some rounds may be dropped for
    // lack of it. That is why only the bounds of the result are checked.
    const int capacity = std::uniform_int_distribution<int>(n, 2 * n)(random);
    std::vector<ClipPointF> floats(static_cast<std::size_t>(capacity));
    std::vector<ClipPointI> ints(static_cast<std::size_t>(capacity));
    for (int i = 0; i < n; ++i) {
      const float z = depth(random);
      // Depths from -50 to 300 and x up to 800 either way reach beyond all four planes. Using one
      // value for z and w makes the near test and the near intersection agree.
      floats[static_cast<std::size_t>(i)] = ClipPointF{coord(random), coord(random), z, z};
      ints[static_cast<std::size_t>(i)] = ToFixed(floats[static_cast<std::size_t>(i)]);
    }
    const int floatCount = clipper.ClipFloat(floats.data(), n, capacity);
    const int intCount = clipper.ClipInt(ints.data(), n, capacity);
    EXPECT_GE(floatCount, 0);
    EXPECT_LE(floatCount, capacity);
    EXPECT_GE(intCount, 0);
    EXPECT_LE(intCount, capacity);
  }
}

namespace {

// The intersection of an edge with the right plane, formed in 64 bits.
ClipPointI ReferenceRightIntersection(const ClipPointI& a, const ClipPointI& b) {
  // The fraction along the edge is kept in 1/256 steps. From x 2000000000 to 0 it is 255, so x
  // becomes 2000000000 - 1992187500 = 7812500: x is interpolated like the other fields, not set to
  // the plane. The ends must have different x, which holds for an edge that crosses the plane.
  const std::int64_t t = ((std::int64_t{64000} - a.x) * 256) / (std::int64_t{b.x} - a.x);
  auto at = [&](std::int32_t from, std::int32_t to) {
    // The shift rounds negative products down, whereas a division by 256 would round them towards
    // zero and could differ by one.
    return static_cast<std::int32_t>(from + (((std::int64_t{to} - from) * t) >> 8));
  };
  return ClipPointI{at(a.x, b.x), at(a.y, b.y), at(a.z, b.z), at(a.w, b.w)};
}

}  // namespace

TEST(PolygonClipperTest, IntersectionsFarFromTheOriginMatchA64BitReference) {
  PolygonClipper clipper = MakeViewClipper();
  struct Case {
    ClipPointI outside, inside;
  };
  // Some differences here exceed 32 bits, such as 4000000000 between the y values of the second
  // case. All depths lie between near and far, so only the right plane cuts.
  const Case cases[] = {
      {{2000000000, 1500000000, 25600, 25600}, {0, -1000000000, 25600, 25600}},
      {{1000000000, -2000000000, 40000, 40000}, {-60000, 2000000000, 30000, 30000}},
      {{2100000000, 7, 25600, 25600}, {-63999, 5, 25600, 25600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outside << " " << c.inside);
    // A sliver whose third point sits just inside, next to the inner end.
    const ClipPointI third{c.inside.x, c.inside.y + 1, c.inside.z, c.inside.w};
    ClipPointI points[6] = {c.outside, c.inside, third};
    const int n = clipper.ClipInt(points, 3, 6);
    ASSERT_EQ(n, 4);
    // The ends are given in walking order. Because the fraction is cut to 1/256 steps, swapping
    // them changes the result: from x 0 towards 2000000000 the fraction is 0 and the intersection
    // stays at the start.
    EXPECT_EQ(points[0], ReferenceRightIntersection(third, c.outside));
    EXPECT_EQ(points[1], ReferenceRightIntersection(c.outside, c.inside));
    EXPECT_EQ(points[2], c.inside);
    EXPECT_EQ(points[3], third);
  }
}
