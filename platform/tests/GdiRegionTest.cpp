// Regions, clip regions, and clipping of every drawing call; device contexts of a surface part.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Gdi.h"
#include "platform/GdiSurfaceDc.h"
#include "platform/gdi/Region.h"
#include "support/GdiTestBitmaps.h"

using namespace ce;
using namespace ce::testsupport;
using ce::gdi::Region;

namespace {

// Two regions can cover the same pixels with differently cut rectangles, so comparing their lists
// would be too strict. One difference alone would accept a subset; both being empty proves
// equality, and two empty regions count as equal.
bool SamePixels(const Region& a, const Region& b) {
  return a.Subtract(b).IsEmpty() && b.Subtract(a).IsEmpty();
}

// Compares each pair once, with j starting past i because a rectangle always meets itself.
// Rectangles that only share an edge pass, as their intersection is empty, and so does a list of
// none or one.
bool Disjoint(const Region& r) {
  const auto& rects = r.Rects();
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      if (!gdi::IsEmptyRect(gdi::IntersectRects(rects[i], rects[j]))) return false;
    }
  }
  return true;
}

}  // namespace

// Both squares hold 100 pixels and share columns and rows 5 to 9, which is 25 pixels. That gives
// 100 - 25 = 75 for the difference, 200 - 25 = 175 for the union and 175 - 25 = 150 for xor. The
// hole takes 3 x 3 = 9 pixels out of 100.
TEST(GdiRegion, CombinationsKeepDisjointRectanglesAndTheRightPixels) {
  const Region a(RECT{0, 0, 10, 10});
  const Region b(RECT{5, 5, 15, 15});
  struct Case {
    const char* what;
    Region result;
    long long area;
    int type;
  } cases[] = {
      {"and", a.Intersect(b), 25, SIMPLEREGION},
      {"diff", a.Subtract(b), 75, COMPLEXREGION},
      {"or", a.Union(b), 175, COMPLEXREGION},
      {"xor", a.Xor(b), 150, COMPLEXREGION},
      {"diff of a hole", a.Subtract(Region(RECT{3, 3, 6, 6})), 91, COMPLEXREGION},
      {"diff to nothing", a.Subtract(Region(RECT{-1, -1, 11, 11})), 0, NULLREGION},
      {"and apart", a.Intersect(Region(RECT{20, 20, 30, 30})), 0, NULLREGION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Disjoint(c.result)) << c.result;
    EXPECT_EQ(c.result.Area(), c.area) << c.result;
    EXPECT_EQ(c.result.Type(), c.type) << c.result;
  }
  EXPECT_TRUE(a.Subtract(b).Contains(0, 9));
  EXPECT_FALSE(a.Subtract(b).Contains(5, 5));
  EXPECT_FALSE(a.Subtract(b).Contains(10, 0));  // right column excluded
  // Cut apart and put together again: one rectangle.
  const Region halves = Region(RECT{0, 0, 5, 10}).Union(Region(RECT{5, 0, 10, 10}));
  // The type is what proves the merge: two touching halves left unmerged would still pass the
  // pixel comparison below.
  EXPECT_EQ(halves.Type(), SIMPLEREGION);
  EXPECT_TRUE(SamePixels(halves, a));
}

TEST(GdiRegion, CallsCombineAndReportTypes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  RECT box{};
  EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);
  EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
  EXPECT_EQ(GetRgnBox(out, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  // What remains is an L: ten columns in rows 0 to 4 and five columns in rows 5 to 9. Its bounding
  // box is therefore still the whole of a, although the lower right corner is gone.
  EXPECT_EQ(CombineRgn(out, a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_EQ(GetRgnBox(out, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  // The L lies wholly inside a, so the result stays complex. If the destination were cleared
  // before the sources were read, this would come out as NULLREGION.
  EXPECT_EQ(CombineRgn(out, out, a, RGN_AND), COMPLEXREGION);  // destination as a source
  // RGN_COPY reads just the first source, so a null second one is accepted here, while RGN_AND
  // with the same arguments fails below.
  EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_EQ(CombineRgn(out, a, b, 9), RGN_ERROR);
  EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), RGN_ERROR);
  RECT inverted{10, 10, 0, 0};
  HRGN normalised = CreateRectRgnIndirect(&inverted);
  EXPECT_EQ(GetRgnBox(normalised, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  RECT r{10, 10, 20, 20};
  // Each edge moves outwards by 10, so 10..20 becomes 0..30 on both axes.
  InflateRect(&r, 10, 10);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 30);
  for (HRGN h : {a, b, out, normalised}) EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiRegion, ClipRegionIsCopiedOnSelectAndReportedBack) {
  TestDib dib(40, 30, DibKind::Rgb565);
  // GetClipRgn copies into a region that already exists, so the probe is created first. The result
  // is 1 when a clip region was copied and 0 when the DC has none.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dib.Dc(), probe), 0);  // none selected yet
  RECT box{};
  EXPECT_EQ(GetClipBox(dib.Dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 40);
  EXPECT_EQ(box.bottom, 30);

  // Reaches ten columns past the 40-pixel bitmap, so that the region as stored and the area that
  // can be drawn give different right edges.
  HRGN clip = CreateRectRgn(5, 5, 50, 10);
  EXPECT_EQ(SelectClipRgn(dib.Dc(), clip), SIMPLEREGION);
  EXPECT_TRUE(DeleteObject(clip));  // the DC keeps its own copy
  EXPECT_EQ(GetClipRgn(dib.Dc(), probe), 1);
  EXPECT_EQ(GetRgnBox(probe, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);  // the region as selected
  EXPECT_EQ(GetClipBox(dib.Dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 40);  // what can be drawn
  EXPECT_EQ(box.left, 5);

  // An empty clip region (an arc whose start and end meet) lets nothing through.
  HRGN empty = CreateRectRgn(7, 7, 7, 7);
  EXPECT_EQ(SelectClipRgn(dib.Dc(), empty), NULLREGION);
  EXPECT_EQ(GetClipBox(dib.Dc(), &box), NULLREGION);
  dib.Fill(RGB(0, 0, 0));
  // A white outline would show up on the black bitmap if the clip let it through; a black one
  // would go unnoticed.
  SelectObject(dib.Dc(), GetStockObject(WHITE_PEN));
  // Being clipped away entirely still counts as success for a shape, whereas SetPixel reports the
  // refused pixel with CLR_INVALID.
  EXPECT_TRUE(Ellipse(dib.Dc(), 0, 0, 40, 30));
  EXPECT_EQ(SetPixel(dib.Dc(), 7, 7, RGB(255, 255, 255)), CLR_INVALID);
  EXPECT_TRUE(dib.PixelsNot(RGB(0, 0, 0)).empty());
  DeleteObject(empty);

  // A null region removes the clip, unlike an empty region, which blocks everything.
  EXPECT_EQ(SelectClipRgn(dib.Dc(), nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dib.Dc(), probe), 0);
  DeleteObject(probe);
}

// Each primitive drawn through a clip region covers exactly what it covers unclipped, inside the
// region, and nothing else.
TEST(GdiRegion, EveryDrawingCallIsClippedByAndAndDiffRegions) {
  const POINT star[] = {{20, 2}, {30, 36}, {4, 14}, {36, 14}, {10, 36}};
  const POINT line[] = {{1, 1}, {38, 30}, {2, 38}};
  struct Primitive {
    const char* name;
    // Runs once on the unclipped canvas and once on the clipped one, so it must draw the same
    // thing both times and depend on nothing but the DC.
    std::function<void(HDC)> draw;
  } primitives[] = {
      {"Rectangle", [](HDC dc) { Rectangle(dc, 3, 3, 37, 37); }},
      {"RoundRect", [](HDC dc) { RoundRect(dc, 3, 3, 37, 37, 12, 8); }},
      {"Ellipse", [](HDC dc) { Ellipse(dc, 2, 4, 38, 36); }},
      {"Polygon", [&](HDC dc) { Polygon(dc, star, 5); }},
      {"Polyline", [&](HDC dc) { Polyline(dc, line, 3); }},
      {"SetPixel", [](HDC dc) { for (int i = 0; i < 40; ++i) SetPixel(dc, i, (i * 7) % 40, RGB(255, 0, 0)); }},
      {"BitBlt", [](HDC dc) {
         TestDib source(40, 40, DibKind::Rgb24);
         source.Fill(RGB(255, 0, 0));
         BitBlt(dc, 5, 5, 30, 30, source.Dc(), 0, 0, SRCCOPY);
       }},
      {"TransparentImage", [](HDC dc) {
         TestDib source(40, 40, DibKind::Rgb24);
         source.Fill(RGB(255, 0, 0));
         // This one pixel has the transparent colour. It lies inside the AND region, so there the
         // clipped copy must also leave the paper showing through.
         SetPixel(source.Dc(), 10, 10, RGB(0, 255, 0));
         TransparentImage(dc, 0, 0, 40, 40, source.Bitmap(), 0, 0, 40, 40, RGB(0, 255, 0));
       }},
  };
  struct Clip {
    const char* name;
    int mode;
  } clips[] = {{"AND", RGN_AND}, {"DIFF", RGN_DIFF}};
  for (const Primitive& p : primitives) {
    for (const Clip& c : clips) {
      // At width 5 the pen spreads to both sides of the outline, so the clip must cut the border
      // band as well as the fill.
      for (int width : {1, 5}) {
        SCOPED_TRACE(::testing::Message() << p.name << " " << c.name << " pen " << width);
        HPEN pen = CreatePen(PS_SOLID, width, RGB(255, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        TestDib reference(40, 40, DibKind::Rgb24);
        TestDib clipped(40, 40, DibKind::Rgb24);
        for (TestDib* d : {&reference, &clipped}) {
          // The primitives draw in red and blue only, so white always means an untouched pixel.
          d->Fill(RGB(255, 255, 255));
          SelectObject(d->Dc(), pen);
          SelectObject(d->Dc(), brush);
        }
        HRGN a = CreateRectRgn(0, 0, 25, 40);
        HRGN b = CreateRectRgn(10, 8, 40, 30);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(region, a, b, c.mode);
        SelectClipRgn(clipped.Dc(), region);
        p.draw(reference.Dc());
        p.draw(clipped.Dc());
        // The expected area is worked out apart from the region handles, so a wrong CombineRgn
        // result shows up too. AND leaves 15 x 22 = 330 pixels, DIFF leaves 25 x 40 - 330 = 670.
        Region allowed = c.mode == RGN_AND ? Region(RECT{10, 8, 25, 30})
                                           : Region(RECT{0, 0, 25, 40}).Subtract(Region(RECT{10, 8, 40, 30}));
        int drawnInside = 0;
        for (int y = 0; y < 40; ++y) {
          for (int x = 0; x < 40; ++x) {
            const COLORREF expected = allowed.Contains(x, y) ? reference.At(x, y) : RGB(255, 255, 255);
            ASSERT_EQ(clipped.At(x, y), expected) << "at " << x << "," << y;
            if (allowed.Contains(x, y) && expected != RGB(255, 255, 255)) ++drawnInside;
          }
        }
        // Without this, a primitive that drew nothing inside the region would pass, since both
        // canvases would simply stay white.
        EXPECT_GT(drawnInside, 0);
        // Pen and brush are selected into both DCs, and DeleteObject refuses a selected object, so
        // each DC has to let go of them first. The clip region needs no such step because the DC
        // holds a copy.
        SelectObject(reference.Dc(), GetStockObject(BLACK_PEN));
        SelectObject(clipped.Dc(), GetStockObject(BLACK_PEN));
        SelectObject(reference.Dc(), GetStockObject(WHITE_BRUSH));
        SelectObject(clipped.Dc(), GetStockObject(WHITE_BRUSH));
        for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(pen), reinterpret_cast<HGDIOBJ>(brush),
                          reinterpret_cast<HGDIOBJ>(a), reinterpret_cast<HGDIOBJ>(b),
                          reinterpret_cast<HGDIOBJ>(region)}) {
          EXPECT_TRUE(DeleteObject(o));
        }
      }
    }
  }
}

// A window's device context draws into its part of the screen surface, relative to the part's
// corner, never outside the part or its visible region.
TEST(GdiSurfaceDc, DrawsIntoItsAreaOfTheSurfaceOnly) {
  TestDib screen(60, 40, DibKind::Rgb24);
  screen.Fill(RGB(0, 0, 0));
  HDC window = CreateSurfaceDC(screen.Bitmap(), RECT{10, 5, 30, 25});
  ASSERT_NE(window, nullptr);
  HBRUSH white = static_cast<HBRUSH>(static_cast<void*>(GetStockObject(WHITE_BRUSH)));
  SelectObject(window, white);
  SelectObject(window, GetStockObject(NULL_PEN));
  EXPECT_TRUE(Rectangle(window, -100, -100, 100, 100));
  // The part is 20 x 20 pixels with its corner at 10,5. Box edges are inclusive, hence 29 and 24.
  EXPECT_EQ(BoundsOf(screen.PixelsOf(RGB(255, 255, 255))), (Box{10, 5, 29, 24}));
  EXPECT_EQ(GetPixel(window, 0, 0), RGB(255, 255, 255));
  // Column 20 of the window is column 30 of the screen, the first one past the part, although the
  // bitmap itself goes on to column 59.
  EXPECT_EQ(GetPixel(window, 20, 0), CLR_INVALID);
  RECT box{};
  EXPECT_EQ(GetClipBox(window, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);

  // Another window covers the lower half: the visible region leaves it out.
  screen.Fill(RGB(0, 0, 0));
  // The visible region is in surface coordinates, unlike the clip region below: rows up to 14
  // leave the part its upper ten rows, 5 to 14. Read as window rows, it would reach down to row
  // 19.
  HRGN visible = CreateRectRgn(0, 0, 60, 15);
  EXPECT_TRUE(SetSurfaceDCVisibleRgn(window, visible));
  DeleteObject(visible);
  // Clip regions are in the window's own coordinates.
  HRGN clip = CreateRectRgn(5, 0, 100, 100);
  SelectClipRgn(window, clip);
  DeleteObject(clip);
  Rectangle(window, -100, -100, 100, 100);
  // Visible region and clip region apply together. The clip starts at window column 5, which is 10
  // + 5 = 15 on the screen, and the visible region ends the rows at 14.
  EXPECT_EQ(BoundsOf(screen.PixelsOf(RGB(255, 255, 255))), (Box{15, 5, 29, 14}));
  EXPECT_EQ(SelectObject(window, screen.Bitmap()), nullptr);

  // Blits from a window DC read its part of the surface.
  TestDib copy(5, 5, DibKind::Rgb24);
  // Window position 5,0 is screen position 15,5, the first white pixel. If the part's corner were
  // ignored, the blit would read screen position 5,0, which is black.
  ASSERT_TRUE(BitBlt(copy.Dc(), 0, 0, 5, 5, window, 5, 0, SRCCOPY));
  EXPECT_EQ(copy.At(0, 0), RGB(255, 255, 255));
  EXPECT_TRUE(DeleteDC(window));
  EXPECT_EQ(CreateSurfaceDC(nullptr, RECT{0, 0, 1, 1}), nullptr);
}
