// Manoeuvre arrows at the end of the route pass: walking along the route, which manoeuvres get an
// arrow, when arrows are drawn at all, and the shape of the head.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/MapRenderer.h"
#include "support/RendererFixture.h"

namespace {

using rendertest::MapRendererTest;
using rendertest::RecordingStyle;

constexpr int kManoeuvre = RouteRun::kUpcomingManoeuvre;

class ManoeuvreArrowTest : public MapRendererTest {
 protected:
  ManoeuvreArrowTest() {
    RecordingStyle* s = Style();
    s->arrowBehind = 10;
    s->arrowAhead = 10;
    s->arrowWidth = 6;  // 6 + 2 x 2: width 10, inset 4
    s->arrowOutline = 2;
  }
  int InnerFills() { return static_cast<int>(canvas.Calls("brush 35 200 70 255").size()); }
  std::vector<std::vector<ScreenPoint>> Heads() const {
    std::vector<std::vector<ScreenPoint>> heads;
    for (const auto& p : canvas.polygons) {
      if (p.size() == 3) heads.push_back(p);
    }
    return heads;
  }
};

TEST_F(ManoeuvreArrowTest, WalkingAlongTheRoute) {
  // Record 0: (0,0) east to (30,0), then north to (30,40); record 1: on north to (30,100).
  AddRouteRun({{0, 0}, {30, 0}, {30, 40}});
  RouteRun* second = AddRouteRun({{30, 40}, {30, 100}});
  const int cx = frame.settings.centreX, cy = frame.settings.centreY;
  struct Case {
    const char* what;
    bool forward;
    int record, length;
    bool skip;
    bool ok;
    int x, y, outRecord;
  } const cases[] = {
      {"forward 0: the first point", true, 0, 0, false, true, 0, 0, 0},
      {"a step used up exactly: its far point", true, 0, 30, false, true, 30, 0, 0},
      {"within a step", true, 0, 50, false, true, 30, 20, 0},
      {"on into the next record", true, 0, 90, false, true, 30, 60, 1},
      {"beyond the route: its last point", true, 0, 1000, false, true, 30, 100, 1},
      {"backward 0: the last point", false, 1, 0, false, true, 30, 100, 1},
      {"backward within the record", false, 1, 10, false, true, 30, 90, 1},
      {"backward into the record before", false, 1, 100, false, true, 30, 0, 0},
      {"backward beyond the start", false, 1, 500, false, true, 0, 0, 0},
      {"no such record", true, 2, 10, false, false, 0, 0, 0},
      {"negative record", false, -1, 10, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapListPoint p;
    int record = -1, index = -1;
    const bool ok = c.forward ? renderer.WalkForward(c.record, c.length, c.skip, p, record, index)
                              : renderer.WalkBackward(c.record, c.length, c.skip, p, record, index);
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    EXPECT_EQ(p.x - cx, c.x);
    EXPECT_EQ(p.y - cy, c.y);
    EXPECT_EQ(record, c.outRecord);
  }
  // A record flagged not to be measured along is walked over.
  second->flags = RouteRun::kPassOver;
  MapListPoint p;
  int record = -1, index = -1;
  ASSERT_TRUE(renderer.WalkForward(0, 90, true, p, record, index));
  EXPECT_EQ(p.x - cx, 30);
  EXPECT_EQ(p.y - cy, 40) << "the route ends with record 0";
  EXPECT_EQ(record, 0);
}

TEST_F(ManoeuvreArrowTest, ArrowsUpToZoomValueForty) {
  // A manoeuvre at the end of record 0; the route goes on east.
  AddRouteRun({{-2000, 0}, {0, 0}}, 1, kManoeuvre, 1);
  AddRouteRun({{0, 0}, {2000, 0}});
  for (const int zoom : {40, 41}) {
    SCOPED_TRACE(zoom);
    frame.settings.scale = static_cast<std::uint16_t>(zoom);
    canvas.Clear();
    canvas.polygons.clear();
    ASSERT_GT(DrawAll(), 0);
    EXPECT_EQ(renderer.Arrows().size(), zoom <= 40 ? 1u : 0u);
    EXPECT_EQ(InnerFills() > 0, zoom <= 40);
  }
}

TEST_F(ManoeuvreArrowTest, WhichManoeuvresGetAnArrow) {
  struct Case {
    const char* what;
    int type, style;
    bool onLastRecord;
    std::size_t arrows;
  } const cases[] = {
      {"a manoeuvre with style 1", 1, 1, false, 1},
      {"type 3 with style 2 is of kind 1", 3, 2, false, 1},
      {"a manoeuvre on the last record", 1, 1, true, 0},
      {"a first arrow of another kind: none drawn, none kept", 1, 2, false, 0},
      {"type 2 only marks the manoeuvre", 2, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Out().routeRuns.Clear();
    Out().routePoints.Clear();
    canvas.Clear();
    AddRouteRun({{-300, 0}, {0, 0}}, c.onLastRecord ? 0 : c.type, c.onLastRecord ? 0 : kManoeuvre, c.style);
    AddRouteRun({{0, 0}, {300, 0}}, c.onLastRecord ? c.type : 0, c.onLastRecord ? kManoeuvre : 0, c.style);
    ASSERT_GT(DrawAll(), 0);
    EXPECT_EQ(renderer.Arrows().size(), c.arrows);
    EXPECT_EQ(InnerFills() > 0, c.arrows > 0);
  }
}

TEST_F(ManoeuvreArrowTest, AnArrowEndsWhereAShorterRouteEnds) {
  // 4 map units of route after the manoeuvre, 10 asked for: the tip is the route's end, the apex
  // 3 x 1 x 10 beyond it. At 1 unit per pixel the screen box spans from 10 behind to the apex,
  // grown by (3 x 10 + 2) >> 2 = 8.
  AddRouteRun({{-300, 0}, {0, 0}}, 1, kManoeuvre, 1);
  AddRouteRun({{0, 0}, {4, 0}});
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(renderer.Arrows().size(), 1u);
  const ArrowRecord& arrow = renderer.Arrows()[0];
  EXPECT_EQ(arrow.width, 10);
  EXPECT_EQ(arrow.inset, 4);
  EXPECT_EQ(arrow.box, (GfxRect{240 - 10 - 8, 136 - 8, 240 + 4 + 30 + 8, 136 + 8}));
}

TEST_F(ManoeuvreArrowTest, HeadsOfWidthTenWithInsetFour) {
  AddRouteRun({{-300, 0}, {0, 0}}, 1, kManoeuvre, 1);
  AddRouteRun({{0, 0}, {300, 0}});
  ASSERT_GT(DrawAll(), 0);
  const std::vector<std::vector<ScreenPoint>> heads = Heads();
  ASSERT_EQ(heads.size(), 2u) << "the border head, then the inner head";
  const std::vector<ScreenPoint>& border = heads[0];
  const std::vector<ScreenPoint>& inner = heads[1];
  // The arrow points east: the base points lie above and below the tip, the apex 30 beyond.
  EXPECT_EQ(std::abs(border[0].y - border[1].y), 2 * 12 * 256) << "half base 10 + 2";
  EXPECT_EQ(std::abs(inner[0].y - inner[1].y), 2 * 8 * 256) << "half base 6 + 2";
  EXPECT_EQ(inner[0].x - border[0].x, 2 * 256) << "the inner base moved 2 pixels towards the apex";
  EXPECT_EQ(border[2].x - inner[2].x, 2 * 256) << "the inner apex moved 2 pixels back";
  EXPECT_EQ(border[2].x - border[0].x, 30 * 256);
}

}  // namespace
