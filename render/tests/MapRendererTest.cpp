/*
 * Runs whole draw passes through the fixture and judges them by the canvas log, a list of text
 * lines such as "polygon" or "brush 10 10 10 255". The add helpers put records in the scratch
 * buffers, a frame is reset, draw calls run until the passes are done, and the log is then
 * searched by position, count or exact text. Brush colours tell which layer drew. The log keeps
 * growing, so a test with a second scene clears it first, while the frame settings changed earlier
 * stay in force. The BasicMapStyle tests at the end need no fixture and query the style directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/BasicMapStyle.h"
#include "render/DetailLevelTable.h"
#include "render/MapRenderer.h"
#include "render/RenderFrame.h"
#include "render/RenderScratchBuffers.h"
#include "support/RecordingCanvas.h"
#include "support/RendererFixture.h"

using rendertest::RecordingCanvas;

using rendertest::MapRendererTest;
using rendertest::RecordingStyle;
using rendertest::Rgba;

// The order is proved by comparing log positions. An entry that must come first is asserted to be
// at 0 or above beforehand, so that a missing entry cannot pass as an early one.
TEST_F(MapRendererTest, FrameDrawsAreasThenRoadOutlinesThenFillsThenTheRoute) {
  AddArea(20, -100);
  AddRoad(-200, 200, 0, 3);
  AddRoad(-200, 200, 50, 4);
  AddRoute(-150, 150, 20);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_TRUE(frame.PassesDone());
  const int area = IndexOf("rings 4 1");
  const int firstOutline = IndexOf("brush 10 10 10 255");
  const int firstFill = IndexOf("brush 200 200 200 255");
  const int routeOutline = IndexOf("brush 51 0 255 255");
  const int routeFill = IndexOf("brush 0 255 255 255");
  ASSERT_GE(area, 0);
  ASSERT_GE(firstOutline, 0);
  ASSERT_GE(firstFill, 0);
  ASSERT_GE(routeOutline, 0);
  EXPECT_LT(area, firstOutline);
  EXPECT_LT(firstOutline, firstFill);
  // Both outlines come before the first fill: two polygons between them.
  int polygons = 0;
  // rfind with position 0 matches only at the start of the text, so this is a prefix test whose
  // bool adds 0 or 1.
  for (int i = firstOutline; i < firstFill; ++i) polygons += canvas.calls[static_cast<std::size_t>(i)].rfind("polygon", 0) == 0;
  EXPECT_EQ(polygons, 2);
  EXPECT_LT(firstFill, routeOutline);
  EXPECT_LT(routeOutline, routeFill);
  EXPECT_EQ(canvas.Count("begin"), canvas.Count("end"));

  // Drawing mode 1 puts the route first, below areas and roads.
  canvas.Clear();
  frame.settings.reserved8 = 1;
  ASSERT_GT(DrawAll(), 0);
  EXPECT_LT(IndexOf("brush 0 255 255 255"), IndexOf("rings"));
  // The last route fill is compared with the first road outline, so the whole route must be
  // finished before a road starts, not just begun.
  EXPECT_LT(LastIndexOf("brush 0 255 255 255"), IndexOf("brush 10 10 10 255"));
}

TEST_F(MapRendererTest, BudgetsSpreadThePassesOverCalls) {
  // Both values fit the percentage of the items plus one: 10 * 20 / 100 + 1 = 3 and 100 * 20 / 100
  // + 1 = 21.
  EXPECT_EQ(MapRenderer::StepBudget(10, 20), 3);
  EXPECT_EQ(MapRenderer::StepBudget(100, 20), 21);
  for (int i = 0; i < 10; ++i) AddArea(20, -200 + 40 * i);
  ResetFrame();
  int calls = 0;
  // The limit of 20 ends the loop even if the pass never reports done. With a budget of 3, the ten
  // areas go as 3, 3, 3 and 1, hence four calls.
  while (!frame.areaPassDone && calls < 20) {
    renderer.DrawFrame(frame, 20);
    ++calls;
  }
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(canvas.Count("rings"), 10);

  // 50 roads, 100 line items: 21 records per outline call, the fills in the call of the last.
  buffers.ClearGroup(RenderScratchBuffers::kGroupArea);
  for (int i = 0; i < 50; ++i) AddRoad(-100, 100, -100 + 4 * i, 3);
  // The area pass was completed above, so the frame has to start afresh for the new records to be
  // drawn.
  ResetFrame();
  std::vector<int> polygonsPerCall;
  while (!frame.progress.roadPassDone && polygonsPerCall.size() < 20) {
    // Clearing before each call makes the count belong to that call alone. The 50 outlines split
    // into 21, 21 and 8, and the 50 fills join the last 8.
    canvas.Clear();
    renderer.DrawFrame(frame, 20);
    polygonsPerCall.push_back(canvas.Count("polygon"));
  }
  // The first call finds no areas and ends the area pass.
  EXPECT_EQ(polygonsPerCall, (std::vector<int>{0, 21, 21, 8 + 50}));
}

TEST_F(MapRendererTest, ShortPiecesMergeIntoOneSegment) {
  // Three shape points within 2.5 pixels of the start: one segment from start to end.
  AddRoad(0, 100, 0, 3, {1, 2, 2});
  ResetFrame();
  // The road step is called directly, with the area and route passes marked done, so the polygons
  // counted below are the road's own.
  frame.areaPassDone = true;
  frame.progress.routePassDone = true;
  renderer.DrawRoadStep(MapRenderer::VisibleMapRect(frame, false), frame, 100);
  EXPECT_EQ(canvas.Count("polygon"), 2);  // its outline and its fill
  EXPECT_EQ(renderer.KeptSegments().Count(), 1);
  const KeptSegment* kept = renderer.KeptSegments().Get(0);
  ASSERT_NE(kept, nullptr);
  // The ends are checked relative to the view centre because the helper takes its coordinates as
  // offsets from it.
  EXPECT_EQ(kept->x1, frame.settings.centreX);
  EXPECT_EQ(kept->x2, frame.settings.centreX + 100);
}

// The log line gives the point count, then the ring count: two rings of four points read "rings 8
// 2", where a plain area gives "rings 4 1".
TEST_F(MapRendererTest, AreaWithTwoRingsIsOneCall) {
  AddArea(20, 0, true);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_EQ(canvas.Calls("rings"), (std::vector<std::string>{"rings 8 2"}));
  // In the 3D view too.
  canvas.Clear();
  frame.settings.perspective = 1;
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(canvas.Count("rings"), 1);
  // Only the last two characters are compared, which fixes the ring count and leaves the number of
  // points after projection open.
  EXPECT_EQ(canvas.Calls("rings")[0].substr(canvas.Calls("rings")[0].size() - 2), " 2");
}

TEST_F(MapRendererTest, SkyBandsOfA240PixelView) {
  frame.settings.width = 320;
  frame.settings.height = 240;
  frame.settings.perspective = 1;
  ASSERT_GT(DrawAll(), 0);
  // The numbers are left, top, right and bottom with both edges included: one band ends at 12 and
  // the next starts at 13. The last ends at 72, three tenths of the height of 240.
  EXPECT_EQ(canvas.Calls("rect"), (std::vector<std::string>{"rect 0 6 320 12", "rect 0 13 320 30", "rect 0 31 320 60",
                                                            "rect 0 61 320 66", "rect 0 67 320 72"}));
  EXPECT_GE(IndexOf("brush 138 163 215 250"), 0);
  // The flat view has no sky.
  canvas.Clear();
  frame.settings.perspective = 0;
  ASSERT_GT(DrawAll(), 0);
  EXPECT_EQ(canvas.Count("rect"), 0);
}

TEST_F(MapRendererTest, HeadingOf90SwapsTheVisibleExtents) {
  frame.settings.resolution = 2;
  const IntRect north = MapRenderer::VisibleMapRect(frame, true);
  // The extents count both edges: 961 is 2 * 480 + 1 and 545 is 2 * 272 + 1.
  EXPECT_EQ(north.Width(), 961);
  EXPECT_EQ(north.Height(), 545);
  frame.settings.heading = 90;
  const IntRect east = MapRenderer::VisibleMapRect(frame, true);
  EXPECT_EQ(east.Width(), 545);
  EXPECT_EQ(east.Height(), 961);
  // With false as second argument the heading is left out, so the result equals the north-up
  // rectangle although the heading is still 90.
  EXPECT_EQ(MapRenderer::VisibleMapRect(frame, false), north);
}

TEST_F(MapRendererTest, EmptyRequestFinishesInFewCalls) {
  const int calls = DrawAll();
  EXPECT_GT(calls, 0);
  EXPECT_LE(calls, 3);
  EXPECT_EQ(canvas.Count("polygon"), 0);
}

TEST_F(MapRendererTest, ClassesTheStyleRefusesAreSkipped) {
  Style()->refused = 4;
  // The classes run 3, 4, 4, 3 so that the two refused records are neighbours and the border
  // between two calls falls between them.
  AddRoad(-100, 100, 0, 3);
  AddRoad(-100, 100, 10, 4);
  AddRoad(-100, 100, 20, 4);
  AddRoad(-100, 100, 30, 3);
  ASSERT_GT(DrawAll(), 0);
  // Outline and fill of the two roads of class 3 only; class 4 asked once for its run of records.
  EXPECT_EQ(canvas.Count("polygon"), 4);
  // Records are walked from the end, two per call (8 line items at 20 %): 3, 4 in the first call,
  // 4, 3 in the second (each call asks for its first record), then once for the fills.
  EXPECT_EQ(Style()->roadQueries, 5);
  // A class outside the detail set is not drawn either.
  canvas.Clear();
  // No class is refused any more, so class 4 is drawn this time. Taking class 3 out of the detail
  // set leaves two roads, again four polygons.
  Style()->refused = -1;
  frame.settings.detailLayers.Set(3, false);
  ASSERT_GT(DrawAll(), 0);
  EXPECT_EQ(canvas.Count("polygon"), 4);
}

TEST(BasicMapStyleTest, ConstantAnswersDayAndNight) {
  BasicMapStyle style;
  for (const std::uint32_t night : {0u, 1u}) {
    SCOPED_TRACE(night);
    style.SetNightFlag(night);
    EXPECT_EQ(style.GetNightFlag(), night);
    // The start values differ from the expected answers, so a query that leaves its outputs
    // untouched fails.
    std::uint16_t width = 9, outline = 9;
    EXPECT_TRUE(style.GetRoadStyle(3, 10, width, outline, 0));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(outline, 0);
    EXPECT_TRUE(style.GetRouteStyle(1, 10, width, outline, 0, 0));
    EXPECT_EQ(width, 1);
    Colour fill, line;
    struct ColourCase {
      const char* query;
      bool answer;
      Colour fill, line;
    };
    ColourCase cases[4];
    // Elements of a braced list are evaluated from left to right, so the query has filled both
    // colours before they are copied into the case. Moving the call behind them would store the
    // colours of the previous query.
    cases[0] = {"road", style.GetRoadColours(3, 10, fill, line), fill, line};
    cases[1] = {"route", style.GetRouteColours(3, 10, fill, line), fill, line};
    cases[2] = {"area", style.GetAreaColours(20, 10, fill, line), fill, line};
    cases[3] = {"arrow", style.GetArrowColours(255, 0x0BADC0DE, 1, fill, line), fill, line};
    const Colour expectedFill[4] = {Rgba(0, 0, 0), Rgba(0, 0, 255), Rgba(128, 128, 128), Rgba(128, 128, 128)};
    const Colour expectedLine[4] = {Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 0), Rgba(0, 0, 0), Rgba(0, 0, 0)};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(cases[i].query);
      EXPECT_TRUE(cases[i].answer);
      EXPECT_EQ(cases[i].fill.red, expectedFill[i].red);
      EXPECT_EQ(cases[i].fill.blue, expectedFill[i].blue);
      EXPECT_EQ(cases[i].fill.alpha, expectedFill[i].alpha);
      EXPECT_EQ(cases[i].line.alpha, expectedLine[i].alpha);
      EXPECT_EQ(cases[i].fill.set, 1);
    }
    Colour background;
    EXPECT_TRUE(style.GetBackgroundColour(background));
    EXPECT_EQ(background.red, 255);
    EXPECT_EQ(background.green, 238);
    EXPECT_EQ(background.blue, 187);
    EXPECT_TRUE(style.GetLabelTextColour(2, fill));
    EXPECT_EQ(fill.red, 0);
    EXPECT_TRUE(style.GetLabelBackColour(1, fill));
    EXPECT_EQ(fill.red, 255);
    std::uint16_t areaOutline = 7;
    EXPECT_TRUE(style.GetAreaOutlineWidth(20, 10, areaOutline));
    EXPECT_EQ(areaOutline, 0);
    int behind = 0, ahead = 0;
    EXPECT_FALSE(style.GetArrowLengths(255, 10, 0, behind, ahead));
    EXPECT_EQ(style.GetSkyImage(), nullptr);
    // The clone belongs to the caller, and the unique_ptr deletes it at the end of each round.
    std::unique_ptr<MapDrawStyle> copy(style.Clone());
    EXPECT_EQ(copy->GetNightFlag(), night);
  }
}

TEST(BasicMapStyleTest, RendererWithoutAStyleUsesTheBasicOne) {
  MapRenderer renderer;
  ASSERT_NE(renderer.GetStyle(), nullptr);
  RecordingCanvas canvas;
  renderer.ClearCanvas(&canvas);
  // Pen and brush are set before "begin", and the brush has the basic style's background colour,
  // 255 238 187.
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"penstyle 1", "penwidth 0", "brushstyle 0", "brush 255 238 187 255",
                                                     "begin", "clear", "end"}));
  // A renderer keeps its own copy of the style it is given.
  BasicMapStyle night;
  night.SetNightFlag(1);
  MapRenderer copying(&night);
  // A different address with the same night flag shows that the state was copied, not the pointer.
  ASSERT_NE(copying.GetStyle(), &night);
  EXPECT_EQ(copying.GetStyle()->GetNightFlag(), 1u);
}
