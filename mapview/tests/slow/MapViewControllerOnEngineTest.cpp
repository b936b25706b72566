// The map view controller and state on a whole engine: the compiled Neubrandenburg map, the route
// to the end of a recorded car drive, its fixes fed through the drive session with autozoom,
// heading up and the look-ahead on, as the program's map settings give them. After 30 seconds of
// the drive the map looks ahead of the car along its course at a scale its road allows; the route
// overview then frames the route's extent and renders it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "engine/ComponentRegistry.h"
#include "engine/GeoMath.h"
#include "engine/IntRect.h"
#include "engine/Lockable.h"
#include "engine/MapQueryProvider.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/DefaultMapStyle.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewState.h"
#include "mapview/ZoomClass.h"
#include "mapview/tests/support/FakeMapViewElement.h"
#include "navengine/NavEngine.h"
#include "render/MapRenderApi.h"
#include "search/SearchServiceHolder.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapframe/MapFonts.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

constexpr int kMapViewControllerOnEngineWidth = 480;
constexpr int kMapViewControllerOnEngineHeight = 272;

// The engine's render engine drawing the roads and the areas only, whatever layers the engine
// activates while it drives: with its overlay, overview, traffic and item layers a request of this
// session never completes.
class RoadsAndAreas : public MapRenderApi {
 public:
  // Wraps a renderer it does not own, so the inner one must outlive it. Only the layer list of a
  // submission is replaced; key, canvas and listener pass through unchanged, so a cancel still
  // finds the request that was submitted under the same key.
  explicit RoadsAndAreas(MapRenderApi* inner) : inner_(inner) {
    layers_.Add(MapFrameDrawer::kRoadLayer);
    layers_.Add(MapFrameDrawer::kAreaLayer);
  }
  int SubmitRequest(MapCanvas* key, const MapViewSettings* settings, RenderListener* listener,
                    const IdList*) override {
    // The caller's own list is dropped. The inner engine gets a pointer to the member list, which
    // stays valid as long as this wrapper lives.
    return inner_->SubmitRequest(key, settings, listener, &layers_);
  }
  int CancelRequest(MapCanvas* key, RenderListener* listener, bool running, bool synchronous) override {
    return inner_->CancelRequest(key, listener, running, synchronous);
  }
  int DeferRequestsOfKey(MapCanvas* key) override { return inner_->DeferRequestsOfKey(key); }
  void ClearCanvas(MapCanvas* canvas) override { inner_->ClearCanvas(canvas); }
  IconRegistry* GetIconRegistry() override { return inner_->GetIconRegistry(); }
  MapDrawStyle* GetStyle() override { return inner_->GetStyle(); }

 private:
  MapRenderApi* inner_;
  IdList layers_;
};

// Polls on the calling thread every 5 ms for up to 60 seconds. The condition is tested before the
// clock, so one that already holds returns true without a sleep.
bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// What the snapshot says after the last fix, read under its lock.
struct Guidance {
  GpsFix matched;
  std::int32_t roadClass = 255;
};

// Both fields are copied under one hold of the lock, so the position and the road class belong to
// the same state of the guidance. The caller then works on the copy without the lock.
Guidance ReadGuidance(GuidanceInfo* info) {
  Guidance g;
  info->lock->Lock();
  g.matched = info->matchedPosition;
  g.roadClass = info->roadClassCurrent;
  info->lock->Unlock();
  return g;
}

}  // namespace

TEST(MapViewControllerOnEngineTest, TheMapLooksAheadOfTheCarAlongItsCourseAndTheOverviewFramesTheRoute) {
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
  DriveTrack track;
  // Missing test data skips the test instead of failing it; the file is read only if its path was
  // found.
  if (drive.empty() || !track.Read(drive)) GTEST_SKIP() << "the drive is missing";
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.path.empty()) GTEST_SKIP() << map.error;
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(map.path)) << session.Error();
  ASSERT_TRUE(session.Start()) << session.Error();
  ASSERT_TRUE(session.RequestRoute(track.fixes.back().position)) << session.Error();
  NavEngine* engine = session.GetEngine();
  for (const int layer : {MapFrameDrawer::kRoadLayer, MapFrameDrawer::kAreaLayer}) {
    if (MapQueryProvider* provider = engine->GetComponentRegistry()->Find(layer)) provider->Activate();
  }
  DefaultMapStyle style;
  MapRenderApi* renderer = engine->CreateMapRenderer(1, &style);
  ASSERT_NE(renderer, nullptr);
  MapFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Make(&error)) << error;
  {
    // The inner block ends the life of everything that points to the renderer before the renderer
    // is destroyed below. Within it the controller goes first, then the state, then the wrapper
    // and the element the state was given.
    FakeMapViewElement element(kMapViewControllerOnEngineWidth, kMapViewControllerOnEngineHeight);
    RoadsAndAreas limited(renderer);
    MapViewState state;
    state.SetRenderEngine(&limited);
    state.SetFontSource(&fonts);
    state.SetMapElement(&element);
    state.SetViewOptions(true, false);
    ASSERT_TRUE(state.Attach());
    ASSERT_TRUE(state.HasLookAhead());
    MapViewController controller(&state);
    // ReadGuidance later reads this same object, so the expected values come from the source the
    // controller follows.
    controller.SetGuidanceInfo(engine->GetGuidanceInfo());
    controller.SetExtentSource(engine->GetSearchService());
    controller.SetRotationMode(MapViewController::kHeadingUp);
    ASSERT_TRUE(controller.Start());
    // A fifth of the shorter side: 272 / 5 gives 54 pixels, and the autozoom works with 54 + 15 =
    // 69.
    const int margin = std::min(kMapViewControllerOnEngineWidth, kMapViewControllerOnEngineHeight) / 5;
    EXPECT_EQ(controller.GetAutozoomPixels(), margin + 15);

    // 30 seconds of the drive from its first fix.
    const std::int64_t end = track.fixes.front().timeMs + 30000;
    // The loop ends at the first fix later than the limit, which relies on the fixes being in
    // order of time. A fix exactly 30 seconds after the first is still fed.
    for (std::size_t i = 0; i < track.fixes.size() && track.fixes[i].timeMs <= end; ++i) {
      ASSERT_TRUE(session.Feed(track.fixes[i], i));
    }
    const Guidance g = ReadGuidance(engine->GetGuidanceInfo());
    ASSERT_EQ(g.matched.fixKind, 2);
    // Taken as a copy, so the values can be compared after EndEdit has closed the edit.
    MapViewSettings wanted = state.BeginEdit();
    state.EndEdit();
    // Cut to whole degrees, the form in which the heading is compared.
    const int course = static_cast<int>(g.matched.course);
    EXPECT_EQ(wanted.heading, course) << "heading up turns the map with the course";
    std::int32_t aheadX = 0;
    std::int32_t aheadY = 0;
    // The expected centre uses the resolution the controller itself chose, so this checks the
    // offset alone; the scale is checked further down.
    OffsetAlongHeading(aheadX, aheadY, g.matched.mercatorX, g.matched.mercatorY, wanted.resolution, course, margin,
                       margin);
    EXPECT_EQ(wanted.centreX, aheadX);
    EXPECT_EQ(wanted.centreY, aheadY);
    // In plain terms: the margin's pixels away, towards the course.
    const double dx = wanted.centreX - g.matched.mercatorX;
    const double dy = wanted.centreY - g.matched.mercatorY;
    // Checks the distance without the helper used above. At 10 map units per pixel the centre must
    // lie 540 units from the car, give or take 20, which leaves two pixels for rounding.
    EXPECT_NEAR(std::hypot(dx, dy), double{margin} * wanted.resolution, 2.0 * wanted.resolution);
    const int bearing = IntPointHeading(g.matched.mercatorX, g.matched.mercatorY, wanted.centreX, wanted.centreY);
    // Brings the difference into -180 to 179 before taking its size, so north is no jump. Bearing
    // 0 and course 359 give -359, then 181 after adding 540, and at last 1.
    EXPECT_LE(std::abs(((bearing - course) % 360 + 540) % 360 - 180), 1) << bearing << " " << course;
    // The scale the road allows.
    const int zoomClass = ZoomClassOf(g.roadClass);
    ASSERT_NE(zoomClass, kNoZoomClass) << "on a road";
    EXPECT_EQ(controller.GetUpperZoomClass(), zoomClass);
    EXPECT_LE(wanted.scale, ZoomClassUpperLimit(zoomClass));
    // The lower limit comes from the controller's lower zoom class, which need not be the class of
    // the current road.
    EXPECT_GE(wanted.scale, ZoomClassLowerLimit(controller.GetLowerZoomClass()));
    // Mercator stretches with latitude, so the metres are converted at the centre's own y and not
    // at the car's.
    EXPECT_EQ(wanted.resolution, MetresToMapUnits(wanted.scale, wanted.centreY));
    std::cout << "after 30 s: road class " << g.roadClass << ", scale " << wanted.scale << " m/px (class limits "
              << ZoomClassLowerLimit(zoomClass) << " to " << ZoomClassUpperLimit(zoomClass) << "), course " << course
              << ", distance " << controller.GetAutozoomDistance() << " m\n";

    // The route overview.
    IntRect route;
    ASSERT_TRUE(engine->GetSearchService()->GetRouteExtent(route));
    ASSERT_TRUE(controller.ShowRouteOverview());
    wanted = state.BeginEdit();
    state.EndEdit();
    // The sum is formed in 64 bits so that it cannot overflow, and the halving cuts towards zero.
    EXPECT_EQ(wanted.centreX, (std::int64_t{route.left} + route.right) / 2);
    EXPECT_EQ(wanted.centreY, (std::int64_t{route.top} + route.bottom) / 2);
    const int across = std::abs(route.right - route.left);
    const int along = std::abs(route.top - route.bottom);
    // The view less 100 pixels is 380 x 172. A route of 7600 x 5160 units gives 7600 / 380 + 1 =
    // 21 and 5160 / 172 + 1 = 31, and the larger one, 31, fits both ways. The added 1 makes up for
    // the fraction the integer division drops.
    EXPECT_EQ(wanted.resolution, std::max(across / (kMapViewControllerOnEngineWidth - 100) + 1, along / (kMapViewControllerOnEngineHeight - 100) + 1));
    EXPECT_LE(across / wanted.resolution, kMapViewControllerOnEngineWidth - 100) << "the route fits in the view with a border";
    EXPECT_LE(along / wanted.resolution, kMapViewControllerOnEngineHeight - 100);
    EXPECT_EQ(wanted.heading, 0);
    EXPECT_EQ(controller.GetViewFlags(), 0);
    // The settings of the finished picture are read only once no render is pending; before that
    // they could still belong to an earlier view.
    ASSERT_TRUE(WaitUntil([&] { return !state.IsRenderPending(); }));
    MapViewSettings rendered;
    state.GetRenderedSettings(rendered);
    EXPECT_EQ(rendered.centreX, wanted.centreX) << "rendered";
    EXPECT_EQ(rendered.resolution, wanted.resolution);
    // Taken down in the reverse order of Attach and Start.
    controller.Stop();
    state.Detach();
  }
  engine->DestroyMapRenderer(renderer);
  session.Stop();
}
