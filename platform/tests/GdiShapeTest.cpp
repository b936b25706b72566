// Coverage of the shapes, checked as properties: bounds, excluded edges, the null-pen shrink,
// closed outlines, even-odd holes, dashed and wide pens, arcs cut out by clip regions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "platform/Gdi.h"
#include "support/GdiPng.h"
#include "support/GdiTestBitmaps.h"

using namespace ce;
using namespace ce::testsupport;

namespace {

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(255, 0, 0);
constexpr COLORREF kFill = RGB(0, 0, 255);

using Pixels = std::set<std::pair<int, int>>;

// A 24-bit canvas with a pen and a brush selected.
class Canvas {
 public:
  Canvas(int width, int height, int penStyle, int penWidth, bool brush = true)
      : dib_(width, height, DibKind::Rgb24) {
    dib_.Fill(kPaper);
    pen_ = CreatePen(penStyle, penWidth, kInk);
    brush_ = brush ? CreateSolidBrush(kFill) : nullptr;
    SelectObject(dib_.Dc(), pen_);
    SelectObject(dib_.Dc(), brush_ ? reinterpret_cast<HGDIOBJ>(brush_) : GetStockObject(NULL_BRUSH));
  }
  ~Canvas() {
    SelectObject(dib_.Dc(), GetStockObject(BLACK_PEN));
    SelectObject(dib_.Dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }
  HDC Dc() const { return dib_.Dc(); }
  TestDib& Dib() { return dib_; }
  Pixels Drawn() const { return dib_.PixelsNot(kPaper); }
  Pixels Ink() const { return dib_.PixelsOf(kInk); }
  Pixels FillPixels() const { return dib_.PixelsOf(kFill); }

 private:
  TestDib dib_;
  HPEN pen_;
  HBRUSH brush_;
};

bool MirrorSymmetric(const Pixels& p, int sumX, int sumY) {
  for (const auto& [x, y] : p) {
    if (!p.count({sumX - x, y}) || !p.count({x, sumY - y})) return false;
  }
  return true;
}

// Every pixel of a closed one-pixel outline has at least two outline pixels among its eight
// neighbours, and the fill never touches the paper (the outline encloses it).
void ExpectClosedOutline(const Pixels& ink, const Pixels& fill, const Pixels& drawn) {
  for (const auto& [x, y] : ink) {
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && ink.count({x + dx, y + dy});
    }
    EXPECT_GE(neighbours, 2) << x << "," << y;
  }
  for (const auto& [x, y] : fill) {
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      EXPECT_TRUE(drawn.count({x + dx, y + dy})) << "fill at " << x << "," << y << " touches paper";
    }
  }
}

}  // namespace

// Boxes cover their left column and top row, not their right column and bottom row; without an
// outline one column and one row less.
TEST(GdiShapes, BoxesCoverTheirRectangleLessRightAndBottomEdges) {
  enum Shape { kRect, kRound, kEllipse };
  struct Case {
    const char* what;
    Shape shape;
    int penStyle;
  } cases[] = {{"Rectangle", kRect, PS_SOLID},   {"Rectangle null pen", kRect, PS_NULL},
               {"RoundRect", kRound, PS_SOLID},  {"RoundRect null pen", kRound, PS_NULL},
               {"Ellipse", kEllipse, PS_SOLID},  {"Ellipse null pen", kEllipse, PS_NULL},
               {"Ellipse dashed", kEllipse, PS_DASH}};
  for (const Case& c : cases) {
    for (RECT box : {RECT{10, 10, 21, 21}, RECT{5, 8, 45, 30}, RECT{12, 12, 16, 40}}) {
      SCOPED_TRACE(::testing::Message() << c.what << " " << box);
      Canvas canvas(60, 50, c.penStyle, 1);
      switch (c.shape) {
        case kRect: ASSERT_TRUE(Rectangle(canvas.Dc(), box.left, box.top, box.right, box.bottom)); break;
        case kRound:
          ASSERT_TRUE(RoundRect(canvas.Dc(), box.left, box.top, box.right, box.bottom, 8, 6));
          break;
        case kEllipse: ASSERT_TRUE(Ellipse(canvas.Dc(), box.left, box.top, box.right, box.bottom)); break;
      }
      const int shrink = c.penStyle == PS_NULL ? 2 : 1;
      const Pixels drawn = canvas.Drawn();
      EXPECT_EQ(BoundsOf(drawn), (Box{box.left, box.top, box.right - shrink, box.bottom - shrink}));
      EXPECT_TRUE(MirrorSymmetric(drawn, box.left + box.right - shrink, box.top + box.bottom - shrink));
      if (c.penStyle == PS_NULL) {
        EXPECT_TRUE(canvas.Ink().empty());
      } else if (c.penStyle == PS_SOLID) {
        ExpectClosedOutline(canvas.Ink(), canvas.FillPixels(), drawn);
      }
      if (c.shape != kRect) {
        // Rounded corners leave the box's corner pixels out.
        EXPECT_FALSE(drawn.count({box.left, box.top}));
        EXPECT_FALSE(drawn.count({box.right - shrink, box.bottom - shrink}));
      } else {
        EXPECT_EQ(drawn.size(), size_t(box.right - box.left - shrink + 1) * (box.bottom - box.top - shrink + 1));
      }
    }
  }
}

TEST(GdiShapes, RectangleOutlineIsOnePixelInsideTheCoveredBox) {
  Canvas canvas(30, 30, PS_SOLID, 1);
  Rectangle(canvas.Dc(), 10, 10, 21, 21);
  EXPECT_EQ(canvas.Dib().At(10, 15), kInk);
  EXPECT_EQ(canvas.Dib().At(20, 15), kInk);
  EXPECT_EQ(canvas.Dib().At(15, 20), kInk);
  EXPECT_EQ(BoundsOf(canvas.FillPixels()), (Box{11, 11, 19, 19}));
  // Inverted corners draw the same box.
  Canvas inverted(30, 30, PS_SOLID, 1);
  Rectangle(inverted.Dc(), 21, 21, 10, 10);
  EXPECT_EQ(inverted.Drawn(), canvas.Drawn());
  // Degenerate boxes: one pixel with a pen, nothing without.
  Canvas dot(5, 5, PS_SOLID, 1);
  Rectangle(dot.Dc(), 2, 2, 3, 3);
  EXPECT_EQ(dot.Drawn().size(), 1u);
  Canvas none(5, 5, PS_NULL, 1);
  EXPECT_TRUE(Rectangle(none.Dc(), 2, 2, 3, 3));
  EXPECT_TRUE(none.Drawn().empty());
}

TEST(GdiShapes, PolygonFillsEvenOddAndLeavesRightAndBottomEdgesToThePen) {
  // A square: without a pen the fill covers 0..9; the outline adds column and row 10.
  const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Canvas noPen(20, 20, PS_NULL, 1);
  ASSERT_TRUE(Polygon(noPen.Dc(), square, 4));
  EXPECT_EQ(BoundsOf(noPen.Drawn()), (Box{0, 0, 9, 9}));
  EXPECT_EQ(noPen.Drawn().size(), 100u);
  Canvas withPen(20, 20, PS_SOLID, 1);
  ASSERT_TRUE(Polygon(withPen.Dc(), square, 4));
  EXPECT_EQ(BoundsOf(withPen.Drawn()), (Box{0, 0, 10, 10}));
  EXPECT_EQ(BoundsOf(withPen.FillPixels()), (Box{1, 1, 9, 9}));
  ExpectClosedOutline(withPen.Ink(), withPen.FillPixels(), withPen.Drawn());

  // A five-pointed star drawn in one stroke: the pentagon in the middle crosses the outline
  // twice and stays empty under the even-odd rule; the points are filled.
  const POINT star[] = {{50, 2}, {79, 92}, {2, 36}, {98, 36}, {21, 92}};
  Canvas canvas(100, 100, PS_NULL, 1);
  ASSERT_TRUE(Polygon(canvas.Dc(), star, 5));
  EXPECT_EQ(canvas.Dib().At(50, 55), kPaper);
  EXPECT_EQ(canvas.Dib().At(50, 20), kFill);
  EXPECT_EQ(canvas.Dib().At(15, 38), kFill);
  // A hole drawn as a second ring through a zero-width bridge.
  const POINT ring[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10},
                        {20, 20}, {20, 40}, {40, 40}, {40, 20}, {20, 20}};
  Canvas holed(60, 60, PS_NULL, 1);
  ASSERT_TRUE(Polygon(holed.Dc(), ring, 10));
  EXPECT_EQ(holed.Dib().At(30, 30), kPaper);
  EXPECT_EQ(holed.Dib().At(15, 30), kFill);
  EXPECT_FALSE(Polygon(holed.Dc(), ring, 1));
}

TEST(GdiShapes, PolylineOmitsItsLastPixel) {
  struct Case {
    const char* what;
    std::vector<POINT> points;
    size_t pixels;
    POINT last;
  } cases[] = {
      {"horizontal", {{2, 5}, {12, 5}}, 10, {12, 5}},
      {"leftwards", {{12, 5}, {2, 5}}, 10, {2, 5}},
      {"vertical up", {{5, 20}, {5, 3}}, 17, {5, 3}},
      {"diagonal", {{0, 0}, {9, 9}}, 9, {9, 9}},
      {"shallow", {{0, 0}, {4, 1}}, 4, {4, 1}},
      {"bent", {{0, 0}, {5, 5}, {10, 0}}, 10, {10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(30, 30, PS_SOLID, 1);
    ASSERT_TRUE(Polyline(canvas.Dc(), c.points.data(), static_cast<int>(c.points.size())));
    const Pixels ink = canvas.Ink();
    EXPECT_EQ(ink.size(), c.pixels);
    EXPECT_FALSE(ink.count({c.last.x, c.last.y}));
    EXPECT_TRUE(ink.count({c.points[0].x, c.points[0].y}));
    for (size_t i = 1; i + 1 < c.points.size(); ++i) EXPECT_TRUE(ink.count({c.points[i].x, c.points[i].y}));
  }
  Canvas canvas(10, 10, PS_SOLID, 1);
  const POINT one[] = {{1, 1}};
  EXPECT_FALSE(Polyline(canvas.Dc(), one, 1));
}

TEST(GdiShapes, DashedPenLeavesGapsOnTheSolidLineAtWidthOneOnly) {
  const POINT line[] = {{0, 10}, {150, 40}};
  Canvas solid(160, 60, PS_SOLID, 1);
  Canvas dashed(160, 60, PS_DASH, 1);
  Polyline(solid.Dc(), line, 2);
  Polyline(dashed.Dc(), line, 2);
  const Pixels s = solid.Ink(), d = dashed.Ink();
  for (const auto& p : d) EXPECT_TRUE(s.count(p));
  EXPECT_LT(d.size(), s.size() * 9 / 10);
  EXPECT_GT(d.size(), s.size() / 2);
  // The dashes run on around a closed outline too.
  Canvas dashedBox(100, 100, PS_DASH, 1, false);
  Canvas solidBox(100, 100, PS_SOLID, 1, false);
  Rectangle(dashedBox.Dc(), 10, 10, 90, 90);
  Rectangle(solidBox.Dc(), 10, 10, 90, 90);
  EXPECT_LT(dashedBox.Ink().size(), solidBox.Ink().size());
  for (const auto& p : dashedBox.Ink()) EXPECT_TRUE(solidBox.Ink().count(p));
  // Wider dashed pens draw solid.
  Canvas wideDashed(160, 60, PS_DASH, 3);
  Canvas wideSolid(160, 60, PS_SOLID, 3);
  Polyline(wideDashed.Dc(), line, 2);
  Polyline(wideSolid.Dc(), line, 2);
  EXPECT_EQ(wideDashed.Ink(), wideSolid.Ink());
}

TEST(GdiShapes, WidePensAreCentredOnTheOutline) {
  for (int width : {2, 3, 4, 5, 8}) {
    SCOPED_TRACE(width);
    const int outward = width / 2;  // the odd pixel of an even width goes inwards
    // A horizontal line: each column away from the ends covers `width` rows around y = 30.
    Canvas line(80, 60, PS_SOLID, width);
    const POINT points[] = {{10, 30}, {70, 30}};
    Polyline(line.Dc(), points, 2);
    Pixels column;
    for (const auto& p : line.Ink()) {
      if (p.first == 40) column.insert(p);
    }
    EXPECT_EQ(column.size(), size_t(width));
    EXPECT_LE(std::abs(BoundsOf(column).top + BoundsOf(column).bottom - 60), 1);
    // Round ends reach about half the width beyond the end points.
    EXPECT_LE(std::abs(BoundsOf(line.Ink()).left - (10 - width / 2)), 1);

    // A rectangle's border band straddles the one-pixel outline.
    Canvas box(80, 80, PS_SOLID, width);
    Rectangle(box.Dc(), 20, 20, 61, 61);
    Pixels row;
    for (const auto& p : box.Ink()) {
      if (p.second == 40) row.insert(p);
    }
    EXPECT_EQ(BoundsOf(box.Ink()), (Box{20 - outward, 20 - outward, 60 + outward, 60 + outward}));
    EXPECT_EQ(row.size(), size_t(2 * width));
    EXPECT_TRUE(row.count({20 - outward, 40}));
    EXPECT_TRUE(row.count({20 + (width - 1) / 2, 40}));
    EXPECT_EQ(box.Dib().At(20 + (width - 1) / 2 + 1, 40), kFill);

    // An ellipse's ring is about `width` thick on both axes.
    Canvas ellipse(100, 100, PS_SOLID, width);
    Ellipse(ellipse.Dc(), 20, 20, 81, 81);
    Pixels middle;
    for (const auto& p : ellipse.Ink()) {
      if (p.second == 50 && p.first < 50) middle.insert(p);
    }
    EXPECT_EQ(middle.size(), size_t(width));
    EXPECT_TRUE(middle.count({20, 50}));
    EXPECT_TRUE(MirrorSymmetric(ellipse.Ink(), 100, 100));
  }
}

// Arcs are ellipses drawn through a clip region that lets only the wanted part through (a
// quadrant box for a small arc, the grown box less that quadrant for a large one).
TEST(GdiShapes, ArcsAreEllipsesCutByQuadrantRegions) {
  Canvas whole(120, 120, PS_SOLID, 3, false);
  Ellipse(whole.Dc(), 10, 10, 111, 111);
  const Pixels all = whole.Ink();

  Canvas small(120, 120, PS_SOLID, 3, false);
  HRGN quadrant = CreateRectRgn(60, 10, 111, 61);  // upper right
  SelectClipRgn(small.Dc(), quadrant);
  Ellipse(small.Dc(), 10, 10, 111, 111);
  Pixels expected;
  for (const auto& [x, y] : all) {
    if (x >= 60 && x < 111 && y >= 10 && y < 61) expected.insert({x, y});
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(small.Ink(), expected);

  Canvas large(120, 120, PS_SOLID, 3, false);
  RECT grown{10, 10, 111, 111};
  InflateRect(&grown, 10, 10);
  HRGN outer = CreateRectRgnIndirect(&grown);
  HRGN rest = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(rest, outer, quadrant, RGN_DIFF), COMPLEXREGION);
  SelectClipRgn(large.Dc(), rest);
  Ellipse(large.Dc(), 10, 10, 111, 111);
  Pixels both = large.Ink();
  both.insert(expected.begin(), expected.end());
  EXPECT_EQ(both, all);
  for (const auto& p : large.Ink()) EXPECT_FALSE(expected.count(p));
  for (HRGN r : {quadrant, outer, rest}) DeleteObject(r);
}

TEST(GdiShapes, HugeCoordinatesAreClippedCheaply) {
  Canvas canvas(50, 50, PS_SOLID, 1);
  EXPECT_TRUE(Rectangle(canvas.Dc(), -2000000000, -2000000000, 2000000000, 2000000000));
  EXPECT_EQ(canvas.FillPixels().size(), 2500u);
  const POINT far[] = {{-2000000000, 25}, {2000000000, 25}, {25, 2000000000}};
  EXPECT_TRUE(Polygon(canvas.Dc(), far, 3));
  EXPECT_TRUE(Polyline(canvas.Dc(), far, 3));
  EXPECT_TRUE(Ellipse(canvas.Dc(), -2000000000, -1000, 2000000000, 1000));
  EXPECT_TRUE(RoundRect(canvas.Dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 7));
  TestDib source(4, 4, DibKind::Rgb24);
  for (int far : {INT32_MIN, INT32_MAX - 1}) {
    EXPECT_TRUE(BitBlt(canvas.Dc(), far, far, INT32_MAX, INT32_MAX, source.Dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(canvas.Dc(), 0, 0, 10, 10, source.Dc(), far, far, SRCCOPY));
    EXPECT_TRUE(BitBlt(canvas.Dc(), far, far, INT32_MAX, INT32_MAX, nullptr, 0, 0, BLACKNESS));
    EXPECT_TRUE(TransparentImage(canvas.Dc(), far, far, INT32_MAX, INT32_MAX, source.Bitmap(), far, far,
                                 INT32_MAX, INT32_MAX, 0));
  }
}

// A picture of every shape, for people to look at (gdi-pictures/shapes.png).
TEST(GdiShapes, WritesASamplePicture) {
  TestDib dib(240, 160, DibKind::Rgb565);
  dib.Fill(RGB(240, 240, 230));
  HDC dc = dib.Dc();
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 160));
  HPEN wide = CreatePen(PS_SOLID, 6, RGB(200, 0, 0));
  HBRUSH green = CreateSolidBrush(RGB(60, 180, 60));
  HGDIOBJ oldPen = SelectObject(dc, thin);
  HGDIOBJ oldBrush = SelectObject(dc, green);
  Rectangle(dc, 10, 10, 60, 50);
  RoundRect(dc, 70, 10, 130, 50, 20, 20);
  Ellipse(dc, 140, 10, 230, 50);
  SelectObject(dc, dash);
  const POINT star[] = {{40, 60}, {60, 120}, {10, 82}, {70, 82}, {20, 120}};
  Polygon(dc, star, 5);
  SelectObject(dc, wide);
  const POINT zigzag[] = {{90, 70}, {120, 120}, {150, 70}, {180, 120}};
  Polyline(dc, zigzag, 4);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 190, 70, 230, 110);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(thin), reinterpret_cast<HGDIOBJ>(dash),
                    reinterpret_cast<HGDIOBJ>(wide), reinterpret_cast<HGDIOBJ>(green)}) {
    EXPECT_TRUE(DeleteObject(o));
  }
  EXPECT_TRUE(dib.WritePng("shapes"));
}
