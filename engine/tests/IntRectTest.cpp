/*
 * Checks an integer rectangle given as left, top, right, bottom, with y growing upwards, so top is
 * at least bottom in a non-empty one. All four edges belong to the rectangle, and this rule runs
 * through size, containment, intersection and clipping. Distances and clipping are also tried with
 * coordinates so large that 32-bit arithmetic would overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/IntRect.h"

namespace {

TEST(IntRectTest, EmptinessAndSize) {
  EXPECT_TRUE(IntRect().IsEmpty());
  EXPECT_TRUE(IntRect(10, 0, 0, 5).IsEmpty());   // right < left
  EXPECT_TRUE(IntRect(0, 0, 10, 5).IsEmpty());   // top < bottom
  EXPECT_FALSE(IntRect(0, 5, 0, 5).IsEmpty());   // a single point
  // Both edges count, so a size is the difference plus one: 3 - 3 + 1 = 1 wide and 9 - 1 + 1 = 9
  // high.
  EXPECT_EQ(IntRect(3, 9, 3, 1).Width(), 1);
  EXPECT_EQ(IntRect(3, 9, 3, 1).Height(), 9);
  EXPECT_EQ(IntRect(-5, 0, 5, 0).CenterX(), 0.0);
  EXPECT_EQ(IntRect(0, 3, 3, 0).CenterX(), 1.0);   // integer division
  EXPECT_EQ(IntRect(-3, 0, 0, -3).CenterY(), -1.0);  // towards zero
}

TEST(IntRectTest, ContainmentIncludesEdges) {
  const IntRect r(0, 10, 20, 0);
  EXPECT_TRUE(r.ContainsPoint(0, 0));
  EXPECT_TRUE(r.ContainsPoint(20, 10));
  EXPECT_FALSE(r.ContainsPoint(21, 5));
  EXPECT_FALSE(r.ContainsPoint(5, -1));
  // The margin widens every side, giving x from -2 to 22 and y from -2 to 12, again with the edges
  // included.
  EXPECT_TRUE(r.ContainsPointWithMargin(22, -2, 2));
  EXPECT_FALSE(r.ContainsPointWithMargin(23, 5, 2));
  EXPECT_TRUE(r.ContainsRect(IntRect(0, 10, 20, 0)));
  EXPECT_TRUE(r.ContainsRect(IntRect(5, 6, 7, 4)));
  EXPECT_FALSE(r.ContainsRect(IntRect(5, 11, 7, 4)));
}

TEST(IntRectTest, IntersectionAndUnion) {
  struct Case {
    IntRect a, b;
    bool intersects;
    IntRect common;
  } cases[] = {
      {IntRect(0, 10, 10, 0), IntRect(5, 15, 15, 5), true, IntRect(5, 10, 10, 5)},
      {IntRect(0, 10, 10, 0), IntRect(10, 10, 20, 0), true, IntRect(10, 10, 10, 0)},  // shared edge: width 0
      {IntRect(0, 10, 10, 0), IntRect(0, 20, 10, 10), true, IntRect(0, 10, 10, 10)},
      {IntRect(0, 10, 10, 0), IntRect(11, 10, 20, 0), false, IntRect()},
      {IntRect(0, 10, 10, 0), IntRect(2, 8, 8, 2), true, IntRect(2, 8, 8, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " & " << c.b);
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
    // Starts out non-empty so that the disjoint case shows Intersection resetting the output
    // instead of leaving old values in it.
    IntRect out(1, 1, 1, 1);
    c.a.Intersection(c.b, out);
    EXPECT_EQ(out, c.common);
  }

  IntRect u;
  // An empty rectangle adds nothing to a union. If its zeros counted as a point, the result would
  // reach down to (0, 0).
  u.Union(IntRect(5, 6, 7, 4));
  EXPECT_EQ(u, IntRect(5, 6, 7, 4));
  u.Union(IntRect(-1, 2, 3, -8));
  // The smaller left and bottom and the larger top and right win: -1 and -8, 6 and 7.
  EXPECT_EQ(u, IntRect(-1, 6, 7, -8));
  IntRect b;
  // The arguments are four x, y pairs: (3, 1), (-2, 7), (5, -4) and (0, 0). The x values span -2
  // to 5, the y values -4 to 7.
  EXPECT_EQ(b.SetBoundsOf4(3, 1, -2, 7, 5, -4, 0, 0), 1);
  EXPECT_EQ(b, IntRect(-2, 7, 5, -4));
}

TEST(IntRectTest, SquaredDistanceAndOutCodes) {
  const IntRect r(0, 10, 10, 0);
  EXPECT_EQ(r.SquaredDistanceTo(5, 5), 0u);
  // The nearest point is the corner (10, 10), so the offsets are 3 and 4. The result stays
  // squared, 25 rather than 5.
  EXPECT_EQ(r.SquaredDistanceTo(13, 14), 9u + 16u);
  EXPECT_EQ(r.SquaredDistanceTo(-3, 5), 9u);
  // Far points need 64 bits.
  EXPECT_EQ(IntRect(0, 0, 0, 0).SquaredDistanceTo(2000000000, 0), 4000000000000000000ull);
  // A rectangle of a damaged index about 2^32 units away: the offsets' squares fill 64 bits and
  // their sum is held at the largest distance instead of overflowing.
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  EXPECT_EQ(IntRect(hi, hi, hi, hi).SquaredDistanceTo(lo, hi), 0xFFFFFFFFull * 0xFFFFFFFFull);
  EXPECT_EQ(IntRect(hi, hi, hi, hi).SquaredDistanceTo(lo, lo), std::numeric_limits<std::uint64_t>::max());
  // Zero means inside. Each side has its own bit: 1 above, 2 below, 4 right, 8 left. A corner
  // region combines two, such as 1 + 4 = 5 above and to the right.
  EXPECT_EQ(r.OutCode(5, 5), 0);
  EXPECT_EQ(r.OutCode(5, 11), 1);
  EXPECT_EQ(r.OutCode(5, -1), 2);
  EXPECT_EQ(r.OutCode(11, 5), 4);
  EXPECT_EQ(r.OutCode(-1, 5), 8);
  EXPECT_EQ(r.OutCode(11, 11), 5);
  EXPECT_EQ(r.OutCode(-1, -1), 10);
}

TEST(IntRectTest, ClipLine) {
  const IntRect r(0, 100, 100, 0);
  struct Case {
    int x1, y1, x2, y2;
    bool visible;
    int cx1, cy1, cx2, cy2;
  } cases[] = {
      {10, 10, 90, 90, true, 10, 10, 90, 90},          // inside
      {-50, 50, 150, 50, true, 0, 50, 100, 50},        // through, horizontal
      {50, 150, 50, -50, true, 50, 100, 50, 0},        // through, vertical
      {-10, -10, 110, 110, true, 0, 0, 100, 100},      // diagonal through corners
      {-10, 200, -5, -200, false, 0, 0, 0, 0},         // left of the rectangle
      {150, 120, 200, 50, false, 0, 0, 0, 0},          // outside, crossing no edge
      {50, 50, 150, 50, true, 50, 50, 100, 50},        // second point moved
      {-100, 60, 60, 220, false, 0, 0, 0, 0},          // passes the corner outside
      {-100, 0, 50, 150, true, 0, 100, 0, 100},        // touches the corner (0, 100) only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    // ClipLine moves the end points in place, so it gets copies of the const table values.
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(r.ClipLine(x1, y1, x2, y2), c.visible);
    EXPECT_EQ(r.ClipLineVarArgs(c.x1, c.y1, c.x2, c.y2), c.visible);
    // For an invisible line only the return value is checked; the zeros in the table are not
    // expected coordinates. The line from (-100, 60) to (60, 220) has y = x + 160, so it is
    // already at 160 when it reaches x = 0, above the top edge.
    if (c.visible) {
      EXPECT_EQ(x1, c.cx1);
      EXPECT_EQ(y1, c.cy1);
      EXPECT_EQ(x2, c.cx2);
      EXPECT_EQ(y2, c.cy2);
    }
  }
  // Huge coordinates need 64-bit products.
  int x1 = -2000000000, y1 = -2000000000, x2 = 2000000000, y2 = 2000000000;
  // The line is y = x, and its span of 4000000000 on each axis already exceeds a 32-bit int before
  // anything is multiplied.
  ASSERT_TRUE(r.ClipLine(x1, y1, x2, y2));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 100);
  EXPECT_EQ(y2, 100);
}

}  // namespace
