// The route layer: the runs of the route line ahead of the vehicle with the manoeuvres marked on
// them, the leg-end symbols and their keys, the change flags, and the answers without a route.
// Map units are ground metres on hand-built routes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/LayerQueryOutput.h"
#include "navengine/MapQueryProvider7.h"
#include "guidance/GuidanceInfo.h"
#include "routing/tests/support/FollowRoute.h"

namespace {

// A run with its points resolved, so that a test can compare whole runs with == instead of looking
// up point indexes. A RouteRun only holds positions in the query's shared point list.
struct RunPoints {
  std::vector<MapListPoint> points;
  int manoeuvre;
  int flags;
  int symbolClass;
  friend bool operator==(const RunPoints&, const RunPoints&) = default;
};

// GoogleTest prints a mismatching run through this operator, so a failed comparison shows
// coordinates, not raw bytes.
std::ostream& operator<<(std::ostream& os, const RunPoints& r) {
  os << "{";
  for (const auto& p : r.points) os << "(" << p.x << "," << p.y << ")";
  return os << " manoeuvre " << r.manoeuvre << " flags " << r.flags << " class " << r.symbolClass << "}";
}

// Resolves the runs in list order. RouteRun's firstPoint and lastPoint are both inclusive, hence
// the <= in the loop: a run from 0 to 2 yields three points.
std::vector<RunPoints> Runs(const LayerQueryOutput& out) {
  std::vector<RunPoints> runs;
  for (std::uint32_t i = 0; i < out.routeRuns.GetCount(); ++i) {
    const RouteRun& r = out.routeRuns[i];
    RunPoints rp{{}, r.manoeuvre, r.flags, r.SymbolClass()};
    for (int k = r.firstPoint; k <= r.lastPoint; ++k) rp.points.push_back(out.routePoints[static_cast<std::uint32_t>(k)]);
    runs.push_back(rp);
  }
  return runs;
}

// Puts an active route layer on top of a fake job. Tests add legs with AddLeg, query with Draw and
// read the result from out, which Draw does not empty, so a test that draws again clears the point
// and run lists first.
class RouteLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    job.jobNumber = 1;
    access.job = &job;
    layer.Activate();
    // Despite its name, this call hands the layer its route source; with nullptr it takes the
    // source away again. The layer is activated before it gets the source.
    layer.ReleaseClient(&access);
  }
  // The leg ends at the last point of the last segment, so neither segs nor that segment's shape
  // may be empty. The fixture's routes own the Route; job.routes only gets the raw pointer, so the
  // two lists have to be cleared together. Numbers count from 1 in the order of adding.
  Route* AddLeg(const std::vector<Seg>& segs) {
    const MapPoint end = segs.back().shape.back();
    routes.push_back(MakeFollowRoute(&leg, segs, end, static_cast<std::int32_t>(routes.size() + 1)));
    job.routes.push_back(routes.back().get());
    job.legEnds.push_back(end);
    return routes.back().get();
  }
  int Draw(const IntRect& rect, std::uint16_t unitsPerPixel = 1, std::uint16_t level = 0) {
    LayerViewParams view;
    view.unitsPerPixel = unitsPerPixel;
    view.scale = 10;
    return layer.QueryType2(rect, view, level, &out);
  }

  GuidanceInfo guidance;
  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  std::vector<std::unique_ptr<Route>> routes;
  // Declared after guidance, factory, access, job and routes, so it is destroyed before the
  // objects it points to.
  MapQueryProvider7 layer{&guidance, &factory};
  LayerQueryOutput out{100, 20, 20};
};

// Corners are given as x, y, x, y with the larger y first: x runs from -1000 to 3000 and y from
// 1000 down to -1000.
const IntRect kWideView(-1000, 1000, 3000, -1000);

//  (0,0) -- (100,0) -- (200,0) | (300,0) | (400,0) | (500,0)
//        segment 0             |    1    |    2    |    3
TEST_F(RouteLayerTest, RunsSplitWhereTheAttributesChange) {
  // Just segment 2 varies, so a split has to show on both sides of it. Neighbouring runs share
  // their border point: (300,0) closes the first run and opens the second, otherwise the drawn
  // line would have a gap. Six route points thus become 4 + 2 + 2 in three runs.
  struct Case {
    const char* what;
    int valueByte2, nameType2;
    std::uint32_t flags2;  // of segment 2; segments 0, 1 and 3: value 0, type 3
    std::vector<RunPoints> expect;
  } cases[] = {
      {"all alike: one run", 0, 3, 0, {{{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}}, 0, 0, 0}}},
      {"another value byte",
       7, 3, 0,
       {{{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 0, 0, 0},
        {{{300, 0}, {400, 0}}, 0, 0, 0},
        {{{400, 0}, {500, 0}}, 0, 0, 0}}},
      {"another name type",
       0, 5, 0,
       {{{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 0, 0, 0},
        {{{300, 0}, {400, 0}}, 0, 0, 0},
        {{{400, 0}, {500, 0}}, 0, 0, 0}}},
      {"pass-over segment",
       0, 3, 0x20000,
       {{{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 0, 0, 0},
        {{{300, 0}, {400, 0}}, 0, RouteRun::kPassOver, 0},
        {{{400, 0}, {500, 0}}, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case with an empty job and empty output. Without this the new leg would be drawn
    // behind the earlier one and its runs appended to the old ones.
    routes.clear();
    job.routes.clear();
    job.legEnds.clear();
    out.routePoints.Clear();
    out.routeRuns.Clear();
    Route* route = AddLeg({{{Pt(0, 0), Pt(100, 0), Pt(200, 0)}},
                           {{Pt(200, 0), Pt(300, 0)}},
                           {{Pt(300, 0), Pt(400, 0)}, 2, c.flags2, false, 0, 49, nullptr, nullptr, c.nameType2},
                           {{Pt(400, 0), Pt(500, 0)}}});
    // Set on the finished route, before the query reads it.
    route->GetSegmentAt(2)->nameData.valueByte = static_cast<std::uint8_t>(c.valueByte2);
    EXPECT_EQ(Draw(kWideView), MapQueryProvider::kQueryFinished);
    EXPECT_EQ(Runs(out), c.expect);
    // The query must give back the hold on the route and the borrowed job once it is done.
    EXPECT_EQ(job.Holds(route), 0);
    EXPECT_EQ(access.lent, 0);
  }
}

TEST_F(RouteLayerTest, ManoeuvresAheadAreMarked) {
  //  segments 0..5 along x, 100 m each; manoeuvres at 1 (junction), 2 (none), 3 (roundabout),
  //  4 (junction type 16): a roundabout among them allows three.
  std::vector<Seg> segs;
  for (int i = 0; i < 6; ++i) segs.push_back({{Pt(100 * i, 0), Pt(100 * i + 100, 0)}});
  Route* route = AddLeg(segs);
  const int kinds[] = {0, 1, 0, 2, 16, 0};
  for (int i = 0; i < 6; ++i) {
    // Segment 2 has its manoeuvre set but with junction type 0. It must neither end a run nor use
    // up a number, so the second run goes on from 200 through 300 to 400, where the roundabout of
    // segment 3 ends it.
    route->GetSegmentAt(i)->manoeuvre.isSet = kinds[i] != 0 || i == 2 ? 1 : 0;
    route->GetSegmentAt(i)->manoeuvre.junction.junctionType = kinds[i];
  }
  Draw(kWideView);
  EXPECT_EQ(Runs(out), (std::vector<RunPoints>{
                           {{{0, 0}, {100, 0}, {200, 0}}, 1, RouteRun::kUpcomingManoeuvre, 1},
                           {{{200, 0}, {300, 0}, {400, 0}}, 2, RouteRun::kUpcomingManoeuvre, 2},
                           {{{400, 0}, {500, 0}}, 3, RouteRun::kUpcomingManoeuvre, 3},
                           {{{500, 0}, {600, 0}}, 0, 0, 0},
                       }));
  // From the vehicle on: nothing behind it is drawn.
  out.routePoints.Clear();
  out.routeRuns.Clear();
  // Numbering starts at the vehicle, not at the start of the route: segment 4 carried number 3
  // above and now carries 1.
  route->position.currentSegment = 4;
  route->GetSegmentAt(4)->manoeuvre.junction.junctionType = 1;
  Draw(kWideView);
  EXPECT_EQ(Runs(out), (std::vector<RunPoints>{{{{400, 0}, {500, 0}}, 1, RouteRun::kUpcomingManoeuvre, 1},
                                               {{{500, 0}, {600, 0}}, 0, 0, 0}}));
}

// The layer decides on visibility by whole sections, using their bounds, and does not clip the
// line at the view's edge.
TEST_F(RouteLayerTest, OnlyTheVisiblePartIsDrawn) {
  //  (0,0) ---- section 1 ---- (500,0) ---- section 2 ---- (1000,0) ---- section 3 ---- (1500,0)
  Route* route = AddLeg({{{Pt(0, 0), Pt(250, 0), Pt(500, 0)}, 2, 0, false, 0, 1},
                         {{Pt(500, 0), Pt(750, 0), Pt(1000, 0)}, 2, 0, false, 0, 2},
                         {{Pt(1000, 0), Pt(1250, 0), Pt(1500, 0)}, 2, 0, false, 0, 3}});
  // The last value differs per segment to give three sections; the steps below change section 1
  // and need it to exist.
  ASSERT_EQ(route->GetSectionCount(), 3);
  // The vehicle's section lies outside the view: the line starts in the next section that meets it.
  Draw(IntRect(600, 100, 900, -100));
  // The view covers x from 600 to 900, yet the run reaches from 500 to 1000, because a section
  // that meets the view is taken with its full shape.
  EXPECT_EQ(Runs(out), (std::vector<RunPoints>{{{{500, 0}, {750, 0}, {1000, 0}}, 0, 0, 0}}));
  // A section that does not meet the view is left out, and the line does not jump over it.
  out.routePoints.Clear();
  out.routeRuns.Clear();
  // Moves only the bounding box; the shape points stay where they were. The gap must split the run
  // even though the attributes on both sides are equal.
  route->GetSectionAt(1)->bounds = IntRect(5000, 5100, 5100, 5000);
  Draw(IntRect(-100, 100, 1600, -100));
  EXPECT_EQ(Runs(out), (std::vector<RunPoints>{{{{0, 0}, {250, 0}, {500, 0}}, 0, 0, 0},
                                               {{{1000, 0}, {1250, 0}, {1500, 0}}, 0, 0, 0}}));
  // Points closer than a pixel to the last one taken are skipped.
  out.routePoints.Clear();
  out.routeRuns.Clear();
  // The box of a level line has no height, and it must still count as meeting the view.
  route->GetSectionAt(1)->bounds = IntRect(500, 0, 1000, 0);
  // At 300 units per pixel, 250 lies too close to 0 and is skipped, while 500 is far enough. From
  // 500 the same happens with 750 and 1000, then with 1250 and 1500.
  Draw(IntRect(-100, 100, 1600, -100), 300);
  EXPECT_EQ(Runs(out), (std::vector<RunPoints>{{{{0, 0}, {500, 0}, {1000, 0}, {1500, 0}}, 0, 0, 0}}));
  // The vehicle in the middle of segment 1: the line starts at its current edge.
  out.routePoints.Clear();
  out.routeRuns.Clear();
  // The three indexes count from 0 and have to agree: segment 1 lies in section 1, and its edge 1
  // runs from 750 to 1000, so the line begins at 750.
  route->position.currentSegment = 1;
  route->position.shapeIndex = 1;
  route->position.currentSection = 1;
  Draw(IntRect(-100, 100, 1600, -100));
  EXPECT_EQ(Runs(out), (std::vector<RunPoints>{{{{750, 0}, {1000, 0}, {1250, 0}, {1500, 0}}, 0, 0, 0}}));
}

TEST_F(RouteLayerTest, EveryLegAheadIsDrawnUntilTheListsAreFull) {
  AddLeg({{{Pt(0, 0), Pt(100, 0), Pt(200, 0)}}});
  AddLeg({{{Pt(200, 0), Pt(200, 100), Pt(200, 200)}}});
  Draw(kWideView);
  // The second leg begins where the first ends and looks the same, but a run does not continue
  // across a leg border.
  EXPECT_EQ(out.routeRuns.GetCount(), 2u);
  // From the current leg on.
  out.routePoints.Clear();
  out.routeRuns.Clear();
  job.currentLeg = 1;
  Draw(kWideView);
  ASSERT_EQ(out.routeRuns.GetCount(), 1u);
  EXPECT_EQ(out.routePoints[0].x, 200);
  // A full point list ends the drawing; the query still finishes.
  LayerQueryOutput small(4, 20, 20);
  job.currentLeg = 0;
  LayerViewParams view;
  view.unitsPerPixel = 1;
  EXPECT_EQ(layer.QueryType2(kWideView, view, 0, &small), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(small.routePoints.GetCount(), 3u);  // the second leg's run did not fit
  EXPECT_EQ(small.routeRuns.GetCount(), 1u);
  EXPECT_EQ(access.lent, 0);
  // Stopping early on a full list must release the holds on both legs too.
  EXPECT_EQ(job.holds[routes[0].get()] + job.holds[routes[1].get()], 0);
}

// The final destination gets key 0xFF000000, and the ends before it count up from 0xFF000010. With
// three legs the keys are therefore ...10, ...11 and ...00.
TEST_F(RouteLayerTest, LegEndSymbols) {
  struct Case {
    int legs;
    std::vector<std::uint32_t> keys;
  } cases[] = {
      {1, {0xFF000000}},
      {3, {0xFF000010, 0xFF000011, 0xFF000000}},
      {17, {}},
      {18, {}},
  };
  // Sixteen numbered keys exist, 0xFF000010 to 0xFF00001F, which 17 legs use up exactly. With 18
  // legs the seventeenth end finds no number left and gets 0xFF000000, as the destination does.
  for (int i = 0; i < 16; ++i) cases[2].keys.push_back(0xFF000010 + static_cast<std::uint32_t>(i));
  cases[2].keys.push_back(0xFF000000);
  cases[3].keys = cases[2].keys;
  cases[3].keys.back() = 0xFF000000;
  cases[3].keys.push_back(0xFF000000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legs);
    job.legEnds.clear();
    // Only the leg ends are filled, no routes: the symbols do not depend on route geometry.
    for (int i = 0; i < c.legs; ++i) job.legEnds.push_back(Pt(10 * i, 5));
    LayerQueryOutput symbols(10, 10, 40);
    LayerViewParams view;
    EXPECT_EQ(layer.QueryType32(kWideView, view, 0, &symbols), MapQueryProvider::kQueryFinished);
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < symbols.items.GetCount(); ++i) {
      keys.push_back(symbols.items[i].key);
      EXPECT_EQ(symbols.items[i].label, -1);
      // Item i must sit at leg end i, so this also checks that the order of the legs is kept.
      EXPECT_EQ(symbols.items[i].x, static_cast<std::int32_t>(10 * i));
      EXPECT_EQ(symbols.items[i].y, 5);
    }
    EXPECT_EQ(keys, c.keys);
  }
  // Leg ends outside the view are left out; a full item list ends the list.
  job.legEnds = {Pt(0, 0), Pt(5000, 0), Pt(10, 0), Pt(20, 0)};
  // With room for one item only the first end is delivered, keyed as an intermediate stop because
  // more ends follow it.
  LayerQueryOutput symbols(10, 10, 1);
  LayerViewParams view;
  layer.QueryType32(IntRect(-100, 100, 100, -100), view, 0, &symbols);
  ASSERT_EQ(symbols.items.GetCount(), 1u);
  EXPECT_EQ(symbols.items[0].key, 0xFF000010u);
}

TEST_F(RouteLayerTest, NothingWithoutARouteSourceOrAtOtherLevels) {
  // A drawable leg is present, so the empty answers below come from the level or the absent
  // source, not from an empty job.
  AddLeg({{{Pt(0, 0), Pt(100, 0)}}});
  LayerViewParams view;
  EXPECT_EQ(Draw(kWideView, 1, 3), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.QueryType32(kWideView, view, 1, &out), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.routeRuns.GetCount(), 0u);
  EXPECT_EQ(out.items.GetCount(), 0u);
  // Taking the source away must also remove the layer's listener from it.
  layer.ReleaseClient(nullptr);
  EXPECT_TRUE(access.listeners.empty());
  EXPECT_EQ(Draw(kWideView), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.QueryType32(kWideView, view, 0, &out), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.routeRuns.GetCount(), 0u);
  EXPECT_EQ(out.items.GetCount(), 0u);
  // A source without a job.
  layer.ReleaseClient(&access);
  access.job = nullptr;
  EXPECT_EQ(Draw(kWideView), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.routeRuns.GetCount(), 0u);
}

TEST_F(RouteLayerTest, LevelsAndChangeFlags) {
  LayerViewParams view;
  view.scale = 40;
  // Both limits start at 1, a value none of the checks expect, so an answer that leaves them
  // unwritten shows up.
  std::uint16_t low = 1;
  std::uint16_t high = 1;
  LevelList levels;
  // The same list is passed in each time; expecting exactly {0} after the second pass shows that
  // GetLevels replaces its content and does not append.
  for (int pass : {2, 8}) {
    layer.GetLevels(pass, view, low, high, levels);
    EXPECT_EQ(levels, LevelList{0});
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 65535);
  }
  layer.GetLevels(1, view, low, high, levels);
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(high, 0);

  // A new source changes both passes; each query clears its own.
  EXPECT_EQ(layer.HasChanged(2), 1);
  EXPECT_EQ(layer.HasChanged(8), 1);
  Draw(kWideView);
  EXPECT_EQ(layer.HasChanged(2), 0);
  EXPECT_EQ(layer.HasChanged(8), 1);
  layer.QueryType32(kWideView, view, 0, &out);
  EXPECT_EQ(layer.HasChanged(8), 0);

  // A guidance update that moved the vehicle on the route, a route that became available, a route
  // taken away.
  guidance.BeginUpdate();
  // The change is marked between BeginUpdate and EndUpdate, and the layer's flag is checked once
  // the update has ended.
  guidance.changes.routePositionChanged = 1;
  guidance.EndUpdate();
  EXPECT_EQ(layer.HasChanged(2), 1);
  // Clears pass 2 again, so that the next check can only be met by the listener call.
  Draw(kWideView);
  ASSERT_EQ(access.listeners.size(), 1u);
  access.listeners[0]->OnRouteAvailable(1, 1);
  EXPECT_EQ(layer.HasChanged(2), 1);
  EXPECT_EQ(layer.HasChanged(8), 1);
  Draw(kWideView);
  layer.GetRouteHolder()->OnRouteRemoved(nullptr);
  EXPECT_EQ(layer.HasChanged(2), 1);

  // Switching off drops the listener as well, and pass 2, served until now, no longer gets a
  // level.
  layer.Deactivate();
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateOff);
  EXPECT_TRUE(access.listeners.empty());
  layer.GetLevels(2, view, low, high, levels);
  EXPECT_TRUE(levels.empty());
}

}  // namespace
