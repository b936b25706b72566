/*
 * Draws polygons through twelve PolygonFill entry points, six point kinds each filled or blended,
 * and checks the painted pixels, the result and the use of scratch memory. An Outline is given in
 * whole pixels; Make converts it to the point list a Kind needs, the free Draw picks the matching
 * entry point, and Canvas supplies the surface, brush and scratch. Draws on one Canvas share its
 * pixels and its scratch, so tests of growth, reuse and recovery depend on the order of their
 * draws. Expected spans are inclusive at both ends and listed row by row, left to right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "graphics/raster/PolygonFill.h"
#include "graphics/raster/PolygonScratch.h"
#include "graphics/raster/RingCoord.h"
#include "graphics/render/PixelKernels.h"
#include "support/FailingAllocator.h"
#include "support/MemorySurface.h"
#include "support/Spans.h"
#include "support/TestDirectRenderer.h"

namespace {

// Only FixedRings and IntRings read ring-end flags; the other kinds take the whole list as one
// outline. Fixed and FloatCentred are the half-unit kinds: a square from 0 to 10 paints columns 0
// to 9 with them, and 0 to 10 with the rest.
enum class Kind { FixedRings, Float, IntRings, Fixed, FloatCentred, Int };

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::FixedRings: return "FixedRings";
    case Kind::Float: return "Float";
    case Kind::IntRings: return "IntRings";
    case Kind::Fixed: return "Fixed";
    case Kind::FloatCentred: return "FloatCentred";
    case Kind::Int: return "Int";
  }
  return "?";
}

using PointList = std::variant<std::vector<Point>, std::vector<FloatPoint>, std::vector<Fixed8Point>>;

// Whole-pixel outline given once, turned into each point kind. Ring ends are marked by index.
struct Outline {
  std::vector<Point> points;
  std::vector<int> ringEnds;  // indices whose y carries the ring-end flag
};

// Ring ends are encoded only for the two ring kinds; for the others outline.ringEnds is ignored.
// An index in ringEnds beyond the last point simply never matches.
PointList Make(Kind kind, const Outline& outline) {
  auto flagged = [&](std::size_t i) {
    for (int end : outline.ringEnds) {
      if (static_cast<std::size_t>(end) == i) return true;
    }
    return false;
  };
  switch (kind) {
    case Kind::Int:
      return outline.points;
    case Kind::IntRings: {
      std::vector<Point> points;
      for (std::size_t i = 0; i < outline.points.size(); ++i) {
        const Point& p = outline.points[i];
        // Both coordinates go through Encode, but only y may carry the flag, and it does so on the
        // last point of a ring.
        points.push_back(Point{RingCoord::Encode(p.x, false), RingCoord::Encode(p.y, flagged(i))});
      }
      return points;
    }
    case Kind::Float:
    case Kind::FloatCentred: {
      std::vector<FloatPoint> points;
      for (const Point& p : outline.points) points.push_back(FloatPoint{float(p.x), float(p.y)});
      return points;
    }
    case Kind::Fixed:
    case Kind::FixedRings: {
      std::vector<Fixed8Point> points;
      for (std::size_t i = 0; i < outline.points.size(); ++i) {
        const Point& p = outline.points[i];
        const bool flag = kind == Kind::FixedRings && flagged(i);
        // One pixel is 256 raw units, so 10 becomes 2560. Kind::Fixed also passes through Encode,
        // which leaves non-negative values readable as plain numbers but clears bit 30 of negative
        // ones, so outlines used with that kind must stay non-negative.
        points.push_back(Fixed8Point{Fixed8::FromRaw(p.x * 256), Fixed8::FromRaw(RingCoord::Encode(p.y * 256, flag))});
      }
      return points;
    }
  }
  return {};
}

// The list must come from the same kind: std::get throws if the variant holds another vector type.
// Int and IntRings share vector<Point>, as Fixed and FixedRings share vector<Fixed8Point>, so a
// mix-up within those pairs is not caught and the flags would be read as part of the number, or
// missed.
template <class Fmt>
bool Draw(PolygonScratch& scratch, Kind kind, bool blended, const PointList& list) {
  using PF = PolygonFill<Fmt>;
  auto n = [](const auto& v) { return static_cast<unsigned>(v.size()); };
  switch (kind) {
    case Kind::FixedRings: {
      const auto& v = std::get<std::vector<Fixed8Point>>(list);
      return blended ? PF::BlendPolygonFixedRings(scratch, v.data(), n(v)) : PF::FillPolygonFixedRings(scratch, v.data(), n(v));
    }
    case Kind::Float: {
      const auto& v = std::get<std::vector<FloatPoint>>(list);
      return blended ? PF::BlendPolygonFloat(scratch, v.data(), n(v)) : PF::FillPolygonFloat(scratch, v.data(), n(v));
    }
    case Kind::IntRings: {
      const auto& v = std::get<std::vector<Point>>(list);
      return blended ? PF::BlendPolygonIntRings(scratch, v.data(), n(v)) : PF::FillPolygonIntRings(scratch, v.data(), n(v));
    }
    case Kind::Fixed: {
      const auto& v = std::get<std::vector<Fixed8Point>>(list);
      return blended ? PF::BlendPolygonFixed(scratch, v.data(), n(v)) : PF::FillPolygonFixed(scratch, v.data(), n(v));
    }
    case Kind::FloatCentred: {
      const auto& v = std::get<std::vector<FloatPoint>>(list);
      return blended ? PF::BlendPolygonFloatCentred(scratch, v.data(), n(v))
                     : PF::FillPolygonFloatCentred(scratch, v.data(), n(v));
    }
    case Kind::Int: {
      const auto& v = std::get<std::vector<Point>>(list);
      return blended ? PF::BlendPolygonInt(scratch, v.data(), n(v)) : PF::FillPolygonInt(scratch, v.data(), n(v));
    }
  }
  return false;
}

// A renderer over a black surface with a realised white brush (opaque or translucent).
template <class Fmt>
struct Canvas {
  // The brush is realised last because it needs the format's style and colour already set. An
  // alpha below 255 matters only to tests that blend; the opaque entry points are used with 255.
  explicit Canvas(int width = 16, int height = 12, std::uint8_t alpha = 255)
      : surface(width, height, Fmt::kFormat), renderer(&surface) {
    renderer.Begin();
    renderer.brush.style = Brush::kSolid;
    renderer.brush.colour = Color4{255, 255, 255, alpha};
    PixelKernels<Fmt>::RealiseBrush(renderer);
  }
  // Runs before the members are destroyed, so the renderer ends while its surface still exists.
  ~Canvas() { renderer.End(); }
  bool Draw(Kind kind, const PointList& list, bool blended = false) {
    // The leading :: is needed because this member hides the free function of the same name. The
    // scratch belongs to the renderer, so capacity gained in one draw is there for the next on the
    // same canvas.
    return ::Draw<Fmt>(*renderer.GetPolygonScratch(), kind, blended, list);
  }
  // Must be declared before renderer, which is constructed with a pointer to it; members are
  // destroyed in reverse, so the surface also outlives the renderer.
  MemorySurface surface;
  TestDirectRenderer renderer;
};

// Both row bounds are inclusive: Rows(0, 2, 0, 10) gives three spans of eleven pixels each.
std::vector<Span> Rows(int first, int last, int left, int right) {
  std::vector<Span> spans;
  for (int row = first; row <= last; ++row) spans.push_back(Span{row, left, right});
  return spans;
}

const Outline kSquare{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {3}};
const Outline kTriangle{{{0, 0}, {10, 5}, {0, 5}}, {2}};
// Both rings run the same way round, so the hole stays empty only if crossings are paired
// alternately; a non-zero winding rule would fill it.
const Outline kSquareWithHole{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}}, {3, 7}};
// Same points without the flag on index 7, to show that the end of the list closes the last ring.
const Outline kHoleUnflagged{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}}, {3}};

// The hole runs from 3 to 7 both ways. Its bottom row is not part of it, so rows 3 to 6 are split
// and row 7 is whole again. Edge pixels count as painted, which leaves only columns 4 to 6 empty.
std::vector<Span> HoleSpans() {
  std::vector<Span> spans = Rows(0, 2, 0, 10);
  for (int row = 3; row <= 6; ++row) {
    spans.push_back(Span{row, 0, 3});
    spans.push_back(Span{row, 7, 10});
  }
  for (const Span& s : Rows(7, 9, 0, 10)) spans.push_back(s);
  return spans;
}

std::vector<Span> PaintedSpansOfSquare(Kind kind) {
  const bool halfUnit = kind == Kind::Fixed || kind == Kind::FloatCentred;
  return Rows(0, 9, 0, halfUnit ? 9 : 10);
}

struct GoldenCase {
  const char* name;
  Kind kind;
  Outline outline;
  GfxRect clip;  // right < 0: the whole surface
  std::vector<Span> spans;
};

// The slanted side of the triangle is x = 2y, so its right ends show how each kind samples a row.
// In row 4 the truncating kind ends at 2y = 8, Fixed8 rings at 2y + 1 = 9 and the half-unit kinds
// at 2y - 1 = 7, with row 0 dropped altogether. The integer kinds step more slowly, 0, 1, 3, 4, 6.
// Shapes without area or outside the clip expect no spans, yet the draw must still report success.
std::vector<GoldenCase> GoldenCases() {
  const GfxRect whole{0, 0, -1, -1};
  return {
      {"square, integer", Kind::Int, kSquare, whole, Rows(0, 9, 0, 10)},
      {"square, integer rings", Kind::IntRings, kSquare, whole, Rows(0, 9, 0, 10)},
      {"square, truncating", Kind::Float, kSquare, whole, Rows(0, 9, 0, 10)},
      {"square, Fixed8 rings", Kind::FixedRings, kSquare, whole, Rows(0, 9, 0, 10)},
      {"square, Fixed8 half-unit", Kind::Fixed, kSquare, whole, Rows(0, 9, 0, 9)},
      {"square, float half-unit", Kind::FloatCentred, kSquare, whole, Rows(0, 9, 0, 9)},
      {"triangle, integer", Kind::Int, kTriangle, whole, {{0, 0, 0}, {1, 0, 1}, {2, 0, 3}, {3, 0, 4}, {4, 0, 6}}},
      {"triangle, integer rings", Kind::IntRings, kTriangle, whole,
       {{0, 0, 0}, {1, 0, 1}, {2, 0, 3}, {3, 0, 4}, {4, 0, 6}}},
      {"triangle, Fixed8 one ring", Kind::Fixed, kTriangle, whole, {{1, 0, 1}, {2, 0, 3}, {3, 0, 5}, {4, 0, 7}}},
      {"triangle, Fixed8 rings", Kind::FixedRings, kTriangle, whole,
       {{0, 0, 1}, {1, 0, 3}, {2, 0, 5}, {3, 0, 7}, {4, 0, 9}}},
      {"triangle, truncating", Kind::Float, kTriangle, whole, {{0, 0, 0}, {1, 0, 2}, {2, 0, 4}, {3, 0, 6}, {4, 0, 8}}},
      {"triangle, float half-unit", Kind::FloatCentred, kTriangle, whole,
       {{1, 0, 1}, {2, 0, 3}, {3, 0, 5}, {4, 0, 7}}},
      {"hole, integer rings", Kind::IntRings, kSquareWithHole, whole, HoleSpans()},
      {"hole, trailing ring closes itself", Kind::IntRings, kHoleUnflagged, whole, HoleSpans()},
      {"hole, Fixed8 rings", Kind::FixedRings, kSquareWithHole, whole, HoleSpans()},
      {"clipped top, integer", Kind::Int, kTriangle, {0, 2, 15, 11}, {{2, 0, 3}, {3, 0, 4}, {4, 0, 6}}},
      {"clipped top, integer rings", Kind::IntRings, kTriangle, {0, 2, 15, 11}, {{2, 0, 3}, {3, 0, 4}, {4, 0, 6}}},
      {"clipped left and right", Kind::Int, kSquare, {2, 0, 5, 11}, Rows(0, 9, 2, 5)},
      {"clipped bottom", Kind::Int, kSquare, {0, 0, 15, 3}, Rows(0, 3, 0, 10)},
      {"one point", Kind::Int, {{{4, 4}}, {}}, whole, {}},
      {"all on one row", Kind::Int, {{{1, 4}, {5, 4}, {9, 4}}, {}}, whole, {}},
      {"all on one row, half-unit", Kind::Fixed, {{{1, 4}, {5, 4}, {9, 4}}, {}}, whole, {}},
      {"above the clip", Kind::Int, kTriangle, {0, 6, 15, 11}, {}},
      {"beside the clip", Kind::Int, kTriangle, {12, 0, 15, 11}, {}},
  };
}

TEST(PolygonFillTest, GoldenSpansInEveryFormat) {
  for (const GoldenCase& c : GoldenCases()) {
    for (bool blended : {false, true}) {
      auto run = [&]<class Fmt>() {
        SCOPED_TRACE(testing::Message() << c.name << " (" << Name(c.kind) << ") format " << Fmt::kFormat
                                        << (blended ? " blended" : " opaque"));
        // Blending uses a half-transparent brush, and the spans must match the opaque ones, so
        // coverage may not depend on how pixels are written.
        Canvas<Fmt> canvas(16, 12, blended ? 128 : 255);
        if (c.clip.right >= 0) canvas.renderer.SetClip(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        EXPECT_TRUE(canvas.Draw(c.kind, Make(c.kind, c.outline), blended));
        EXPECT_EQ(PaintedSpans(canvas.surface), c.spans);
      };
      FOR_EACH_DIRECT_FORMAT(run);
    }
  }
}

TEST(PolygonFillTest, OpaqueSpansCarryTheBrushPixelAndBlendedOnesTheBlend) {
  Canvas<Pixel565> opaque;
  ASSERT_TRUE(opaque.Draw(Kind::Int, Make(Kind::Int, kSquare)));
  EXPECT_EQ(PixelBytes::ReadWord(opaque.surface.PixelAt(5, 5)), 0xFFFF);

  Canvas<Pixel565> blended(16, 12, 128);
  ASSERT_TRUE(blended.Draw(Kind::Int, Make(Kind::Int, kSquare), true));
  // Half of white over black in 5-6-5 bits: 31 x 128 >> 8 = 15 and 63 x 128 >> 8 = 31, which pack
  // to 0x7BEF.
  EXPECT_EQ(PixelBytes::ReadWord(blended.surface.PixelAt(5, 5)), 0x7BEF);
}

// Column 5 is the right end of the first ring's span and the left end of the second's, so it is
// written twice. The painted spans alone look like one rectangle; only a translucent brush makes
// the second write visible.
TEST(PolygonFillTest, SharedEdgeOfTwoRingsIsBlendedTwice) {
  const Outline twoRings{{{0, 0}, {5, 0}, {5, 4}, {0, 4}, {5, 0}, {10, 0}, {10, 4}, {5, 4}}, {3, 7}};
  Canvas<Pixel24> canvas(16, 12, 128);
  ASSERT_TRUE(canvas.Draw(Kind::IntRings, Make(Kind::IntRings, twoRings), true));
  EXPECT_EQ(PaintedSpans(canvas.surface), Rows(0, 3, 0, 10));
  EXPECT_EQ(canvas.surface.PixelAt(4, 2)[0], 127);
  EXPECT_EQ(canvas.surface.PixelAt(5, 2)[0], 191);  // 127 + (255 - 127) x 128 >> 8
  EXPECT_EQ(canvas.surface.PixelAt(6, 2)[0], 127);
}

TEST(PolygonFillTest, ScratchGrowsForLargerPolygonsOnly) {
  Canvas<Pixel565> canvas;
  PolygonScratch& scratch = *canvas.renderer.GetPolygonScratch();
  ASSERT_TRUE(canvas.Draw(Kind::IntRings, Make(Kind::IntRings, kSquareWithHole)));
  // The shape has eight points, and both arrays grow to exactly that count. The triangle's three
  // points then fit, so the capacity neither grows nor shrinks.
  EXPECT_EQ(scratch.OrderCapacity(), 8u);
  EXPECT_EQ(scratch.LinkCapacity(), 8u);
  ASSERT_TRUE(canvas.Draw(Kind::Int, Make(Kind::Int, kTriangle)));
  EXPECT_EQ(scratch.OrderCapacity(), 8u);
  // A steady stream of polygons no larger than the largest so far allocates nothing.
  FailingAllocator::ResetCount();
  // Make builds its vectors after the reset, so the count must cover the scratch allocations and
  // not those of std::vector. The same holds while FailAfter is armed in the next test.
  for (Kind kind : {Kind::Int, Kind::IntRings}) ASSERT_TRUE(canvas.Draw(kind, Make(kind, kSquare)));
  EXPECT_EQ(FailingAllocator::Count(), 0);
}

// Runs each kind with the first, second or third scratch allocation failing. A failed draw must
// leave the surface untouched and the scratch usable.
TEST(PolygonFillTest, AllocationFailureDrawsNothing) {
  // Three points, fewer than the four or eight drawn later, so a warm scratch still has to grow.
  const Outline kSmall{{{0, 0}, {2, 0}, {0, 2}}, {2}};
  for (Kind kind : {Kind::Int, Kind::IntRings, Kind::Float, Kind::FloatCentred, Kind::Fixed, Kind::FixedRings}) {
    const bool rings = kind == Kind::IntRings || kind == Kind::FixedRings;
    // The shape with a hole needs ring ends, so kinds that ignore them use the plain square.
    const Outline& outline = rings ? kSquareWithHole : kSquare;
    for (bool warm : {false, true}) {
      // Fresh scratch: vertex order, ring links, the edge list record. Warm scratch (a smaller
      // polygon came first): vertex order, ring links, the larger edge storage.
      for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(testing::Message() << Name(kind) << (warm ? " warm" : " fresh") << " allocation " << failing);
        Canvas<Pixel565> canvas(16, 12);
        if (warm) {
          ASSERT_TRUE(canvas.Draw(kind, Make(kind, kSmall)));
          // Blackens the warm-up triangle again, 16 pixels x 2 bytes x 12 rows = 384 bytes, or its
          // pixels would be taken for output of the failed draw.
          std::fill(canvas.surface.GetBits(), canvas.surface.GetBits() + 16 * 2 * 12, 0);
        }
        FailingAllocator::FailAfter(failing);
        EXPECT_FALSE(canvas.Draw(kind, Make(kind, outline)));
        // Must come before the second draw, which has to allocate what the first could not.
        FailingAllocator::Disarm();
        EXPECT_EQ(PaintedSpans(canvas.surface), std::vector<Span>{});
        EXPECT_TRUE(canvas.Draw(kind, Make(kind, outline)));  // and recovers
        EXPECT_EQ(PaintedSpans(canvas.surface), rings ? HoleSpans() : PaintedSpansOfSquare(kind));
      }
    }
  }
}

TEST(PolygonFillTest, RefusesWithoutPixelMemoryOrBrushRow) {
  Canvas<Pixel565> canvas;
  canvas.renderer.End();
  EXPECT_FALSE(canvas.Draw(Kind::Int, Make(Kind::Int, kSquare)));
  // Pixel access is back from here on, so the next refusal is due to the missing brush row alone.
  canvas.renderer.Begin();
  canvas.renderer.brushRow.reset();
  EXPECT_FALSE(canvas.Draw(Kind::Int, Make(Kind::Int, kSquare)));
  EXPECT_TRUE(canvas.Draw(Kind::Int, Make(Kind::Int, kSquare), true));  // blending needs no row
}

TEST(PolygonFillTest, EmptyListDrawsNothingAndAllocatesNothing) {
  Canvas<Pixel565> canvas;
  FailingAllocator::ResetCount();
  // Called directly so that the pointer is certainly null; data() of an empty vector need not be.
  EXPECT_TRUE(PolygonFill<Pixel565>::FillPolygonInt(*canvas.renderer.GetPolygonScratch(), nullptr, 0));
  EXPECT_EQ(FailingAllocator::Count(), 0);
  EXPECT_EQ(canvas.renderer.GetPolygonScratch()->OrderCapacity(), 0u);
}

// One bad coordinate refuses the whole polygon, whether it is NaN in y or infinity in x, and
// nothing is painted before the refusal.
TEST(PolygonFillTest, NonFiniteFloatCoordinatesAreRefused) {
  Canvas<Pixel565> canvas;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (Kind kind : {Kind::Float, Kind::FloatCentred}) {
    EXPECT_FALSE(canvas.Draw(kind, std::vector<FloatPoint>{{0, 0}, {10, nan}, {0, 5}}));
    EXPECT_FALSE(canvas.Draw(kind, std::vector<FloatPoint>{{0, 0}, {inf, 5}, {0, 5}}));
  }
  EXPECT_EQ(PaintedSpans(canvas.surface), std::vector<Span>{});
}

// Corners between rows, as round shapes scaled to the screen have them: short, nearly level edges
// cross a row line but end before the row's sample line. Every painted pixel stays within the
// polygon's bounding box.
TEST(PolygonFillTest, CornersBetweenRowsPaintNothingOutsideTheBoundingBox) {
  // A point every 5 degrees around (20.3, 15.6) with radius 9.7, so the steps near the top and
  // bottom are short and almost level.
  std::vector<FloatPoint> circle;
  for (int i = 0; i < 72; ++i) {
    const double a = i * 2 * 3.14159265358979 / 72;
    circle.push_back(FloatPoint{static_cast<float>(20.3 + 9.7 * std::cos(a)), static_cast<float>(15.6 + 9.7 * std::sin(a))});
  }
  struct Case {
    const char* name;
    std::vector<FloatPoint> points;
  };
  const Case cases[] = {
      {"level edge crossing a row line near its end", {{2, 2.9f}, {30, 3.1f}, {30, 8}, {2, 8}}},
      {"level edge ending past a row's sample line after a step", {{2, 2.9f}, {30, 4.2f}, {30, 8}, {2, 8}}},
      {"level edge rising to the left", {{2, 8}, {30, 8}, {30, 3.4f}, {2, 3.2f}}},
      {"diamond with corners on no row", {{20.2f, 2.7f}, {37.6f, 15.3f}, {20.4f, 28.1f}, {3.3f, 15.45f}}},
      {"72-point circle", circle},
  };
  for (const Case& c : cases) {
    float minX = c.points[0].x, maxX = minX, minY = c.points[0].y, maxY = minY;
    for (const FloatPoint& p : c.points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    for (Kind kind : {Kind::Float, Kind::FloatCentred}) {
      SCOPED_TRACE(testing::Message() << c.name << " (" << Name(kind) << ")");
      // Larger than the bounding box of every case, so the surface edge cannot hide a pixel
      // painted too far out.
      Canvas<Pixel565> canvas(48, 40);
      ASSERT_TRUE(canvas.Draw(kind, c.points));
      const std::vector<Span> spans = PaintedSpans(canvas.surface);
      // Without this the checks below would pass for a polygon that paints nothing.
      EXPECT_FALSE(spans.empty());
      for (const Span& span : spans) {
        SCOPED_TRACE(testing::Message() << span);
        // The box is widened to whole pixels. The diamond, from 3.3 to 37.6 across and 2.7 to 28.1
        // down, may touch columns 3 to 38 and rows 2 to 29.
        EXPECT_GE(span.row, std::floor(minY));
        EXPECT_LE(span.row, std::ceil(maxY));
        EXPECT_GE(span.left, std::floor(minX));
        EXPECT_LE(span.right, std::ceil(maxX));
      }
    }
  }
}

// Coordinates far outside the surface (as a zoomed-in map gives) are clipped, never written
// outside the surface.
TEST(PolygonFillTest, HugeCoordinatesStayInsideTheClip) {
  // Close to the largest float, so the width of an edge, big - (-big), is already infinite in
  // float arithmetic although each coordinate is finite and must be accepted.
  const float big = 3.0e38f;
  Canvas<Pixel565> canvas;
  canvas.renderer.SetClip(2, 2, 13, 9);
  EXPECT_TRUE(canvas.Draw(Kind::Float, std::vector<FloatPoint>{{-big, -big}, {big, -big}, {big, big}, {-big, big}}));
  EXPECT_TRUE(canvas.Draw(Kind::FloatCentred, std::vector<FloatPoint>{{-big, -big}, {big, big}, {-big, big}}));
  // Fits in 32 bits, but the difference of two such values, 4000000000, does not. As a raw Fixed8
  // it is 7812500 pixels.
  const int huge = 2000000000;
  EXPECT_TRUE(canvas.Draw(Kind::Int, std::vector<Point>{{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}}));
  EXPECT_TRUE(canvas.Draw(Kind::Fixed, std::vector<Fixed8Point>{{Fixed8::FromRaw(-huge), Fixed8::FromRaw(-huge)},
                                                               {Fixed8::FromRaw(huge), Fixed8::FromRaw(-huge)},
                                                               {Fixed8::FromRaw(huge), Fixed8::FromRaw(huge)}}));
  for (const Span& span : PaintedSpans(canvas.surface)) {
    EXPECT_GE(span.row, 2);
    EXPECT_LE(span.row, 9);
    EXPECT_GE(span.left, 2);
    EXPECT_LE(span.right, 13);
  }
  // All four shapes paint on the same surface, so this checks their union: the clip is filled
  // completely and nothing lies outside it.
  EXPECT_EQ(PaintedSpans(canvas.surface), Rows(2, 9, 2, 13));
}

}  // namespace
