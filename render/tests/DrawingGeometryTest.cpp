#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/layers/FlaggedPoint.h"
#include "render/ChunkedPool.h"
#include "render/DrawingView.h"
#include "render/MapProjection.h"
#include "render/MapRenderer.h"
#include "render/PerspectiveView.h"
#include "render/PointGeometry.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;

struct ViewFixture {
  PerspectiveView view;
  DrawingView drawing;

  ViewFixture(bool threeD, int scale, std::int16_t heading = 0, MapIntPair centre = {}) {
    view.SetCamera(centre, MapIntPair{}, MapIntPair{}, threeD ? 45 : 0, heading, kWidth, kHeight, 1, 200,
                   static_cast<float>(scale));
    drawing.view = &view;
    drawing.threeD = threeD;
    drawing.centreX = centre.x;
    drawing.centreY = centre.y;
    drawing.scale = scale;
  }
};

// Counts what it hands out, so that a test can see the pool's memory come and go.
class CountingPool : public MemoryPoolAdapter {
 public:
  void* Allocate(std::size_t size) override {
    if (failAfter_ >= 0 && allocations_ >= failAfter_) return nullptr;
    ++allocations_;
    ++live_;
    return ::operator new(size);
  }
  void* Reallocate(void*, std::size_t) override { return nullptr; }
  void Free(void* block) override {
    if (block == nullptr) return;
    --live_;
    ::operator delete(block);
  }
  int allocations_ = 0;
  int live_ = 0;
  int failAfter_ = -1;
};

}  // namespace

TEST(ThickSegmentTest, CapsulePointCounts) {
  struct Case {
    int widthPixels;
    int length;  // map units east of the first end
    int points;
  };
  const Case cases[] = {{10, 0, 20}, {1, 50, 4}, {2, 50, 4}, {3, 50, 6}, {10, 50, 20}, {65, 50, 130}, {66, 50, 128}, {200, 50, 128}};
  ViewFixture fixture(false, 1);
  MapRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthPixels);
    EXPECT_EQ(renderer.DrawThickSegment(fixture.drawing, 0, 0, c.length, 0, c.widthPixels * 256), c.points);
    EXPECT_GE(renderer.PointBufferA().Capacity(), c.points);
  }
  EXPECT_EQ(renderer.DrawThickSegment(fixture.drawing, 0, 0, 50, 0, 0), 0);
}

TEST(ThickSegmentTest, RoundDotAndQuadrilateralShapes) {
  ViewFixture fixture(false, 1);
  MapRenderer renderer;
  // A dot of width 10 around the view centre: every point 5 pixels (1280 in 24.8) from it.
  ASSERT_EQ(renderer.DrawThickSegment(fixture.drawing, 0, 0, 0, 0, 10 * 256), 20);
  for (int i = 0; i < 20; ++i) {
    const ScreenPoint& p = renderer.PointBufferA()[i];
    const double d = std::hypot(p.x - kWidth / 2 * 256.0, p.y - kHeight / 2 * 256.0);
    EXPECT_NEAR(d, 1280.0, 40.0) << i;
  }
  // A road westwards of width 2 is drawn as the same quadrilateral as eastwards: the ends are
  // ordered, and the first corner lies north (up on the screen) of the western end.
  ASSERT_EQ(renderer.DrawThickSegment(fixture.drawing, 20, 0, -20, 0, 2 * 256), 4);
  const ScreenPoint expected[4] = {{(240 - 20) * 256, 135 * 256},
                                   {(240 - 20) * 256, 137 * 256},
                                   {(240 + 20) * 256, 137 * 256},
                                   {(240 + 20) * 256, 135 * 256}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(renderer.PointBufferA()[i], expected[i]) << i;
}

TEST(ThickSegmentTest, WideCapsuleAcrossAClipPlaneStaysInItsBuffer) {
  // Width 65 gives the largest capsule, 130 points; clipped in the tilted view it may need more
  // room than the 256 entries it starts with, and the buffer grows rather than overflows.
  ViewFixture fixture(true, 1);
  MapRenderer renderer;
  for (const int y : {-100, 0, 60}) {
    SCOPED_TRACE(y);
    const int n = renderer.DrawThickSegment(fixture.drawing, -4000, y, 4000, y + 30, 65 * 256);
    EXPECT_GT(n, 2);
    EXPECT_LE(n, renderer.PointBufferA().Capacity());
  }
  EXPECT_GE(renderer.PointBufferA().Capacity(), 260);
  // A segment wholly behind the camera draws nothing.
  EXPECT_EQ(renderer.DrawThickSegment(fixture.drawing, -50, -9000, 50, -9000, 10 * 256), 0);
}

TEST(FlaggedPointTest, CoordinatesSurviveEitherFlag) {
  for (const std::int32_t v : {-5, 0, 5, -(1 << 30), (1 << 30) - 1, -123456789}) {
    for (const bool flag : {false, true}) {
      SCOPED_TRACE(testing::Message() << v << " " << flag);
      const std::int32_t word = FlaggedPoint::Word(v, flag);
      EXPECT_EQ(FlaggedPoint::Value(word), v);
      EXPECT_EQ(FlaggedPoint::Flag(word), flag);
      // A new coordinate keeps the word's flag.
      EXPECT_EQ(FlaggedPoint::Flag(FlaggedPoint::Rewrite(word, 77)), flag);
    }
  }
  EXPECT_EQ(static_cast<std::uint32_t>(FlaggedPoint::Word(-5, false)), 0xBFFFFFFBu);
  EXPECT_EQ(static_cast<std::uint32_t>(FlaggedPoint::Word(-5, true)), 0xFFFFFFFBu);
  FlaggedPoint p = FlaggedPoint::Make(-5, 9, true, true);
  EXPECT_EQ(p.X(), -5);
  EXPECT_TRUE(p.XFlag());
  EXPECT_TRUE(p.EndOfRing());
}

TEST(PointGeometryTest, RotationByQuarterTurns) {
  struct Case {
    int angle;
    ScreenPoint expected;
  };
  const Case cases[] = {{90, {100, 60}}, {-90, {100, 40}}, {180, {90, 50}}, {0, {110, 50}}, {450, {100, 60}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ScreenPoint points[1] = {{110, 50}};
    RotatePoints(100.0, 50.0, c.angle, points, 1);
    EXPECT_EQ(points[0], c.expected);
    FlaggedPoint flagged[1] = {FlaggedPoint::Make(110, 50, true, true)};
    RotateFlaggedPoints(100.0, 50.0, c.angle, flagged, 1);
    EXPECT_EQ(flagged[0], FlaggedPoint::Make(c.expected.x, c.expected.y, true, true));
  }
  // Half a unit rounds away from zero: 45 degrees of (1, 0) about the origin gives 0.707.
  ScreenPoint halves[2] = {{-3, 0}, {3, 0}};
  RotatePoints(0.0, 0.0, 0, halves, 2);
  EXPECT_EQ(halves[0], (ScreenPoint{-3, 0}));
}

TEST(PointGeometryTest, FlaggedPolygonIntersectsTestsTheBoundingBox) {
  const IntRect rect(0, 100, 100, 0);  // map rectangle: top above bottom
  const FlaggedPoint inside[3] = {FlaggedPoint::Make(10, 10, false, false), FlaggedPoint::Make(20, 10, false, false),
                                  FlaggedPoint::Make(15, 20, false, true)};
  EXPECT_FALSE(FlaggedPolygonIntersects(rect, inside, 2));
  EXPECT_TRUE(FlaggedPolygonIntersects(rect, inside, 3));
  // Corners outside on every side, box around the rectangle.
  const FlaggedPoint around[3] = {FlaggedPoint::Make(-50, -50, false, false), FlaggedPoint::Make(150, -50, true, false),
                                  FlaggedPoint::Make(50, 150, false, true)};
  EXPECT_TRUE(FlaggedPolygonIntersects(rect, around, 3));
  const FlaggedPoint touching[3] = {FlaggedPoint::Make(100, 100, false, false), FlaggedPoint::Make(120, 100, false, false),
                                    FlaggedPoint::Make(120, 130, false, true)};
  EXPECT_TRUE(FlaggedPolygonIntersects(rect, touching, 3));
  const FlaggedPoint below[3] = {FlaggedPoint::Make(10, -10, false, false), FlaggedPoint::Make(20, -20, false, false),
                                 FlaggedPoint::Make(15, -1, false, true)};
  EXPECT_FALSE(FlaggedPolygonIntersects(rect, below, 3));
}

TEST(PointGeometryTest, AssembleRingFlagsTheLastPoint) {
  const ScreenPoint in[3] = {{FlaggedPoint::Word(-7, true), 1}, {2, FlaggedPoint::Word(3, true)}, {4, 5}};
  FlaggedPoint out[3];
  ASSERT_EQ(AssembleRing(out, in, 3), 3);
  EXPECT_EQ(out[0], FlaggedPoint::Make(-7, 1, false, false));
  EXPECT_EQ(out[1], FlaggedPoint::Make(2, 3, false, false));
  EXPECT_EQ(out[2], FlaggedPoint::Make(4, 5, false, true));
  ASSERT_EQ(AssembleRing(out, in + 2, 1), 1);
  EXPECT_TRUE(out[0].EndOfRing());
  EXPECT_EQ(AssembleRing(out, in, 0), 0);
}

TEST(MapProjectionTest, FlatProjectionsOfPolygonsAndPoints) {
  ViewFixture flat(false, 2, 0, MapIntPair{1000, 2000});
  // 10 pixels east and 5 north of the centre, in 26.6 and in 24.8.
  const ScreenPoint ring[1] = {{10 * 64, 5 * 64}};
  ScreenPoint out[1];
  ProjectRing2D(flat.view, ring, out, 1);
  EXPECT_EQ(out[0], (ScreenPoint{250 * 256, 131 * 256}));
  const ScreenPoint polygon[1] = {{10 * 256, 5 * 256}};
  ProjectPolygon2D(flat.view, polygon, out, 1);
  EXPECT_EQ(out[0], (ScreenPoint{250 * 256, 131 * 256}));
  std::int32_t x = 1020, y = 2010;
  ProjectPoint2D(flat.view, x, y);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 131);

  ViewFixture turned(false, 1, 90);
  const ScreenPoint east[1] = {{10 * 256, 0}};
  ProjectPolygon2D(turned.view, east, out, 1);
  EXPECT_EQ(out[0], (ScreenPoint{240 * 256, 126 * 256}));
}

TEST(MapProjectionTest, RejectedPointIsLeftUnchanged) {
  ViewFixture tilted(true, 1);
  for (const auto& p : {MapIntPair{0, -5000}, MapIntPair{90000, 0}, MapIntPair{-90000, 100}, MapIntPair{0, 500000}}) {
    std::int32_t x = p.x, y = p.y;
    EXPECT_FALSE(ProjectPoint3D(tilted.view, x, y));
    EXPECT_EQ(x, p.x);
    EXPECT_EQ(y, p.y);
  }
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(ProjectPoint3D(tilted.view, x, y));
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 136);
}

namespace {

// The 3D projection of one point that lies inside the clip planes, formed in 64 bits.
ScreenPoint ReferenceProject3D(const PerspectiveView& view, const ScreenPoint& in) {
  const FixedMatrix4& m = view.ProjectionFixed(PerspectiveView::kScreenSpace);
  std::int64_t c[4];
  for (int row = 0; row < 4; ++row) {
    c[row] = ((in.x * std::int64_t{m.m[row][0]}) >> 8) + ((in.y * std::int64_t{m.m[row][1]}) >> 8) +
             ((256 * std::int64_t{m.m[row][3]}) >> 8);
  }
  std::int64_t x = c[0], y = c[1];
  if (c[3] >= 256) {
    x /= c[3] >> 8;
    y /= c[3] >> 8;
  }
  return ScreenPoint{static_cast<std::int32_t>(((x * view.ScaleX() * 256) >> 8) + view.HalfWidth() * 256),
                     static_cast<std::int32_t>(((y * view.ScaleY() * 256) >> 8) + view.HalfHeight() * 256)};
}

}  // namespace

TEST(MapProjectionTest, ProjectionNearTheClipPlanesMatchesA64BitReference) {
  // A wide view and long coordinates: the 32-bit products of the matrix and of the projection
  // scale overflow for these points, which lie just inside the left and right planes.
  PerspectiveView view;
  view.SetCamera(MapIntPair{}, MapIntPair{}, MapIntPair{}, 10, 0, 8000, 6000, 1, 200, 1.0f);
  const FixedMatrix4& m = view.ProjectionFixed(PerspectiveView::kScreenSpace);
  std::vector<ScreenPoint> inside;
  for (const int side : {-1, 1}) {
    // Depths just behind the near plane (z 5), in the middle and before the far plane (z 200).
    for (const std::int64_t z : {1400, 25600, 50000}) {
      const std::int32_t y = static_cast<std::int32_t>(((z - m.m[2][3]) * 256) / m.m[2][1]);
      // Walk outwards while the point stays inside the side plane.
      std::int64_t x = 0;
      for (std::int64_t step = 1 << 26; step > 0; step >>= 1) {
        const std::int64_t probe = side * (x + step);
        const std::int64_t cx = ((probe * m.m[0][0]) >> 8) + ((y * std::int64_t{m.m[0][1]}) >> 8) + m.m[0][3];
        if (cx >= -64000 && cx <= 64000) x += step;
      }
      inside.push_back(ScreenPoint{static_cast<std::int32_t>(side * x), y});
    }
  }
  ASSERT_EQ(inside.size(), 6u);
  for (const ScreenPoint& p : inside) {
    SCOPED_TRACE(testing::Message() << p);
    // A triangle around the point, all inside, keeps its points in order.
    const ScreenPoint triangle[3] = {p, {p.x / 2, p.y}, {p.x / 4, p.y}};
    std::vector<ScreenPoint> out(6);
    int capacity = 6;
    ASSERT_TRUE(ProjectPolygon3D(view, triangle, out.data(), 3, capacity));
    ASSERT_EQ(capacity, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], ReferenceProject3D(view, triangle[i])) << i;
  }
}

TEST(MapProjectionTest, Polygon3DAsksForRoomFirst) {
  ViewFixture tilted(true, 1);
  ScreenPoint points[4] = {{0, 0}, {2560, 0}, {0, 2560}};
  int capacity = 5;
  EXPECT_FALSE(ProjectPolygon3D(tilted.view, points, points, 3, capacity));
  EXPECT_EQ(capacity, 6);
}

TEST(ChunkedPoolTest, AllocatesInOrderAndKeepsMemoryOnClear) {
  CountingPool memory;
  ChunkedSegmentPool pool(4, 2);
  EXPECT_EQ(pool.Allocate(1), nullptr);  // no allocator yet
  pool.SetAllocator(&memory);
  for (int i = 0; i < 9; ++i) {
    KeptSegment* s = pool.Allocate(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x1, 0);
    s->x1 = i;
  }
  EXPECT_EQ(pool.Count(), 9);
  EXPECT_EQ(pool.GrowthSteps(), 2);
  EXPECT_EQ(pool.ChunkCount(), 4);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pool.Get(i)->x1, i);
  EXPECT_EQ(pool.Get(9), nullptr);
  EXPECT_EQ(pool.Get(-1), nullptr);
  EXPECT_EQ(pool.Allocate(5), nullptr);  // larger than a chunk
  const int allocations = memory.allocations_;
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_EQ(pool.Get(0), nullptr);
  ASSERT_NE(pool.Allocate(1), nullptr);
  EXPECT_EQ(memory.allocations_, allocations);
}

TEST(ChunkedPoolTest, FailedGrowthLeavesThePoolUsable) {
  CountingPool memory;
  {
    ChunkedPointPool pool(2, 1);
    pool.SetAllocator(&memory);
    ASSERT_NE(pool.Allocate(2), nullptr);
    memory.failAfter_ = memory.allocations_ + 2;  // the next growth fails half-way
    EXPECT_EQ(pool.Allocate(1), nullptr);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_NE(pool.Get(1), nullptr);
  }
  EXPECT_EQ(memory.live_, 0);
}
