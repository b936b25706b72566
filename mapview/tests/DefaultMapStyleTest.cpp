// The program's map drawing style through the renderer's queries: widths by class and zoom value,
// colours by day and night in both colour sets, the bounds of the class tables.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/Colour.h"
#include "mapview/DefaultMapStyle.h"
#include "render/MapIcon.h"

namespace {

struct Rgba {
  int r, g, b, a;
};

::testing::AssertionResult Is(const Colour& c, Rgba want) {
  // The set mark counts as well as the channels, so a colour that was never filled in cannot pass
  // for an expected 0,0,0,0, such as the outline of an area.
  if (c.red == want.r && c.green == want.g && c.blue == want.b && c.alpha == want.a && c.set == 1) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "colour " << c << " is not " << want.r << "," << want.g << "," << want.b
                                       << "," << want.a << " (given)";
}

// Between two rows the values are interpolated: for class 3, zoom 100 lies halfway from 50 to 150,
// so the width is halfway from 2 to 0, which is 1. Where a row uses the line's factor, the width
// here is five times the factor: 3 gives 15 for class 0 and 2 gives 10 for class 6.
TEST(DefaultMapStyleTest, RoadWidthsFollowTheRowsOfTheirClass) {
  struct Case {
    int lineClass, zoom, factor, width, outline;
  } const cases[] = {
      {0, 1, 3, 15, 3},   // the line's own factor on a row that uses it
      {0, 1, 0, 10, 3},   // factor 0: the row's default
      {0, 20, 0, 4, 3},   // between the rows for 10 and 40
      {2, 7, 0, 4, 1},    // between 5 and 10
      {4, 100, 0, 0, 0},  // past the last row
      {3, 100, 0, 1, 0},  // between 50: 2, 0 and 150: 0, 0
      {12, 40, 0, 4, 2},  // class 12 shares class 0's rows
      {5, 3, 9, 2, 1},    // the row for 3 ignores the line's factor
      {6, 1, 2, 10, 0},
      {1, 200, 0, 2, 0},  // 150 and 280 hold the same values
      {14, 500, 0, 1, 0},
      {15, 5, 0, 1, 0},   // beyond the classes: width 1, no outline
      {-1, 5, 0, 1, 0},
  };
  DefaultMapStyle style;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.lineClass << " zoom " << c.zoom << " factor " << c.factor);
    // No case expects 99, so a query that left its results unwritten would fail.
    std::uint16_t width = 99, outline = 99;
    // The answer is true even past the last row and for classes outside the table. A line too far
    // out to be drawn shows by its width of 0, not by the answer.
    EXPECT_TRUE(style.GetRoadStyle(c.lineClass, c.zoom, width, outline, c.factor));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(outline, c.outline);
  }
}

TEST(DefaultMapStyleTest, ThinLinesFoldTheirOutlineIntoTheWidth) {
  // Class 7 at zoom 15: width 1, no outline; class 1 at 1500: 1 and 0. Class 2 at 280 (0 + 2 x 0).
  DefaultMapStyle style;
  std::uint16_t width = 0, outline = 0;
  style.GetRoadStyle(7, 15, width, outline, 0);
  // The outline runs along both sides, so it counts twice in the pixels covered. With the outline
  // at 0 the width itself must be 1, which the starting zeros could not give.
  EXPECT_EQ(width + 2 * outline, 1);
  EXPECT_EQ(outline, 0);
}

// With fixed at 0 the widths come from the road widths, bounded for the route or the arrow. With
// fixed at 1 they depend on the line class and the scale class of the zoom, and the outline is 0:
// zoom 700 is scale class 0, zoom 5 is 5 and zoom 2 is 7. Class 8 has no fixed width, and both
// queries then answer false.
TEST(DefaultMapStyleTest, RouteAndArrowWidths) {
  struct Case {
    const char* what;
    bool route;  // else the arrow segment
    int lineClass, zoom, fixed;
    bool answered;
    int width, outline;
  } const cases[] = {
      {"route, at least 3 and 2", true, 6, 20, 0, true, 3, 2},
      {"route, wide class close in", true, 0, 1, 0, true, 10, 3},
      {"route, fixed width", true, 0, 5, 1, true, 30, 0},   // scale class 5
      {"route, fixed far out", true, 3, 700, 1, true, 9, 0},  // scale class 0
      {"route, fixed close in", true, 7, 2, 1, true, 28, 0},  // scale class 7
      {"route, fixed class 8", true, 8, 5, 1, false, 0, 0},
      {"arrow at zoom 8", false, 0, 8, 0, true, 2, 1},       // 2 + 2 x 1 pixels
      {"arrow at zoom 15", false, 3, 15, 0, true, 2, 1},
      {"arrow close in", false, 0, 1, 0, true, 6, 2},     // width 10 - 3, at most 6
      {"arrow at zoom 4", false, 2, 4, 0, true, 4, 1},     // 5 - 1, at most 4
      {"arrow far out", false, 0, 40, 0, true, 1, 1},
      {"arrow fixed", false, 1, 5, 1, true, 19, 0},
      {"arrow fixed class 8", false, 8, 5, 1, false, 0, 0},
  };
  DefaultMapStyle style;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint16_t width = 0, outline = 0;
    const bool answered = c.route ? style.GetRouteStyle(c.lineClass, c.zoom, width, outline, 5, c.fixed)
                                  : style.GetArrowSegmentStyle(c.lineClass, c.zoom, 0, width, outline, 5, c.fixed);
    EXPECT_EQ(answered, c.answered);
    // After a refusal the widths mean nothing and are not compared.
    if (!c.answered) continue;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(outline, c.outline);
  }
}

// The zoom values stand on both sides of each boundary, so a limit moved by one fails: 334 to 666
// is class 1, and 333 already class 2. The class rises as the zoom value falls, up to 7 for zoom 2
// and 1.
TEST(DefaultMapStyleTest, ScaleClasses) {
  const int zooms[] = {667, 666, 334, 333, 101, 100, 27, 26, 14, 13, 5, 4, 3, 2, 1};
  const int classes[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
  // The bound is the length of both arrays, so a new pair must raise it too.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(DefaultMapStyle::ScaleClass(zooms[i]), classes[i]) << zooms[i];
}

// Unknown classes are treated differently by query: line classes 15 and 255 are refused, while
// area class 200 gets the same grey as class 13. Area class 18 is answered in one colour set and
// refused in the other. Icon labels swap their contrast, light text on dark by day and dark on
// light at night.
TEST(DefaultMapStyleTest, ColoursByDayAndNightInBothColourSets) {
  enum Query { kRoad, kArea, kRoute, kBackground, kLabelText, kLabelBack, kArrow };
  struct Case {
    const char* what;
    Query query;
    int arg;         // class, label kind or arrow flag
    int colourSet;   // 0 (set 2) or 1
    bool night;
    bool answered;
    Rgba fill, outline;  // outline unused for one-colour queries
  } const cases[] = {
      {"motorway by day", kRoad, 0, 0, false, true, {255, 255, 0, 255}, {255, 0, 0, 255}},
      {"motorway at night", kRoad, 0, 0, true, true, {255, 255, 0, 255}, {255, 0, 0, 255}},
      {"motorway, set 1", kRoad, 0, 1, false, true, {0, 115, 255, 255}, {220, 0, 115, 255}},
      {"class 3, set 1", kRoad, 3, 1, false, true, {255, 255, 255, 255}, {222, 0, 115, 255}},
      {"class 9 half transparent", kRoad, 9, 0, false, true, {96, 96, 96, 127}, {0, 0, 0, 255}},
      {"class 10, set 1", kRoad, 10, 1, true, true, {192, 192, 192, 255}, {0, 0, 0, 255}},
      {"class 11 at night", kRoad, 11, 0, true, true, {86, 127, 155, 255}, {0, 0, 0, 255}},
      {"class 12, set 1 at night", kRoad, 12, 1, true, true, {249, 252, 98, 255}, {160, 200, 64, 255}},
      {"class 14 at night", kRoad, 14, 0, true, true, {192, 64, 0, 255}, {192, 64, 0, 255}},
      {"line class 15", kRoad, 15, 0, false, false, {}, {}},
      {"line class 255", kRoad, 255, 0, false, false, {}, {}},
      {"water by day", kArea, 11, 0, false, true, {157, 199, 241, 255}, {0, 0, 0, 0}},
      {"water at night", kArea, 19, 0, true, true, {86, 127, 155, 255}, {0, 0, 0, 0}},
      {"woods", kArea, 21, 0, false, true, {161, 222, 98, 255}, {0, 0, 0, 0}},
      {"class 15 at night", kArea, 15, 0, true, true, {155, 155, 155, 255}, {0, 0, 0, 0}},
      {"class 18, set 2", kArea, 18, 0, false, true, {250, 195, 168, 255}, {0, 0, 0, 0}},
      {"class 18, set 1", kArea, 18, 1, false, false, {}, {}},
      {"class 13", kArea, 13, 0, false, true, {128, 128, 128, 255}, {0, 0, 0, 0}},
      {"class 200", kArea, 200, 0, true, true, {128, 128, 128, 255}, {0, 0, 0, 0}},
      {"route", kRoute, 0, 0, false, true, {0, 255, 255, 255}, {51, 0, 255, 255}},
      {"route, set 1", kRoute, 0, 1, true, true, {68, 218, 119, 255}, {26, 124, 112, 255}},
      {"background by day", kBackground, 0, 0, false, true, {255, 238, 187, 255}, {}},
      {"background at night", kBackground, 0, 0, true, true, {155, 138, 87, 255}, {}},
      {"icon text by day", kLabelText, 1, 0, false, true, {225, 225, 225, 255}, {}},
      {"icon text at night", kLabelText, 0, 0, true, true, {0, 0, 0, 255}, {}},
      {"icon text back by day", kLabelBack, 1, 0, false, true, {45, 45, 45, 255}, {}},
      {"icon text back at night", kLabelBack, 1, 0, true, true, {255, 255, 255, 255}, {}},
      {"road name at night", kLabelText, 2, 0, true, true, {225, 225, 225, 255}, {}},
      {"road name back", kLabelBack, 2, 0, false, true, {15, 15, 15, 160}, {}},
      {"label kind 3", kLabelText, 3, 0, false, false, {}, {}},
      {"label back kind 3", kLabelBack, 3, 0, false, false, {}, {}},
      {"arrow kind 1", kArrow, 1, 0, false, true, {35, 200, 70, 255}, {25, 70, 35, 255}},
      {"arrow kind 0", kArrow, 0, 0, true, true, {60, 255, 110, 255}, {35, 75, 40, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new style, so no flag or colour set carries over from the case before.
    DefaultMapStyle style(c.night ? 1 : 0);
    style.SetColourSet(c.colourSet);
    Colour fill, outline;
    bool answered = false;
    // The background and label queries fill one colour only. Their outline is never passed on, so
    // it must not be compared.
    bool twoColours = true;
    switch (c.query) {
      case kRoad:
        answered = style.GetRoadColours(c.arg, 5, fill, outline);
        break;
      case kArea:
        answered = style.GetAreaColours(c.arg, 5, fill, outline);
        break;
      case kRoute:
        answered = style.GetRouteColours(c.arg, 5, fill, outline);
        break;
      case kArrow:
        answered = style.GetArrowColours(255, 0x0BADC0DE, c.arg, fill, outline);
        break;
      case kBackground:
        answered = style.GetBackgroundColour(fill);
        twoColours = false;
        break;
      case kLabelText:
        answered = style.GetLabelTextColour(c.arg, fill);
        twoColours = false;
        break;
      case kLabelBack:
        answered = style.GetLabelBackColour(c.arg, fill);
        twoColours = false;
        break;
    }
    EXPECT_EQ(answered, c.answered);
    if (!c.answered) continue;
    EXPECT_TRUE(Is(fill, c.fill));
    if (twoColours) {
      EXPECT_TRUE(Is(outline, c.outline));
    }
  }
}

// Area class 20 has to match the background in both modes, or the edge of the land would show
// against it.
TEST(DefaultMapStyleTest, TheSurroundingLandIsTheBackground) {
  for (const std::uint32_t night : {0u, 1u}) {
    DefaultMapStyle style(night);
    Colour land, outline, background;
    ASSERT_TRUE(style.GetAreaColours(20, 5, land, outline));
    ASSERT_TRUE(style.GetBackgroundColour(background));
    EXPECT_TRUE(Is(land, Rgba{background.red, background.green, background.blue, background.alpha}));
  }
}

// The length is the same on both sides of the arrow's point. It shrinks as the zoom value grows
// and stays at 8 from 40 on, and zoom 0 is treated like 1.
TEST(DefaultMapStyleTest, ArrowLengthsAndHead) {
  struct Case {
    int zoom, size;
  } const cases[] = {{0, 28}, {1, 28}, {2, 20}, {4, 16}, {6, 14}, {9, 13}, {26, 10}, {40, 8}, {41, 8}, {5000, 8}};
  DefaultMapStyle style;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    int behind = -1, ahead = -1;
    EXPECT_TRUE(style.GetArrowLengths(255, c.zoom, 0, behind, ahead));
    EXPECT_EQ(behind, c.size);
    EXPECT_EQ(ahead, c.size);
  }
  int spacing = 0;
  EXPECT_TRUE(style.GetArrowHeadStyle(255, 5, spacing));
  EXPECT_EQ(spacing, 2);
}

class Sky : public MapIcon {
 public:
  int Width() const override { return 480; }
  int Height() const override { return 60; }
  // Right and bottom are the last pixels inside, not one past them: at 10, 5 the rectangle ends at
  // 489, 64.
  GfxRect ImageRectAt(int x, int y) const override { return GfxRect{x, y, x + 479, y + 59}; }
};

TEST(DefaultMapStyleTest, SkyByDayAndNightAndTheCopyKeepsEverything) {
  Sky day, night;
  DefaultMapStyle style;
  EXPECT_EQ(style.GetSkyImage(), nullptr);
  style.SetBitmap(0, &day);
  style.SetBitmap(1, &night);
  // The day icon is used here so that a write spilling into the night slot would show in the check
  // after SetNightFlag(1).
  style.SetBitmap(2, &day);  // no such slot
  style.SetColourSet(1);
  EXPECT_EQ(style.GetSkyImage(), &day);
  style.SetNightFlag(1);
  EXPECT_EQ(style.GetSkyImage(), &night);
  EXPECT_EQ(style.GetBitmapAt(2), nullptr);

  // Clone hands over a new object that the caller must delete, hence the unique_ptr. The copy
  // points to the same icons as the original, while its night flag can change without touching the
  // original's.
  std::unique_ptr<MapDrawStyle> copy(style.Clone());
  EXPECT_EQ(copy->GetNightFlag(), 1u);
  EXPECT_EQ(copy->GetColourSet(), 1u);
  EXPECT_EQ(copy->GetSkyImage(), &night);
  copy->SetNightFlag(0);
  EXPECT_EQ(copy->GetSkyImage(), &day);
  EXPECT_EQ(style.GetNightFlag(), 1u) << "the copy's flag is its own";
}

}  // namespace
