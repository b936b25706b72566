// A map render engine of the engine that follows a route: the route to the end of a recorded car
// drive over the compiled Neubrandenburg map, the first fixes of the drive fed, then a request
// around the car with the road and route layers draws the route above the roads.
#include <gtest/gtest.h>

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/MapPoint.h"
#include "engine/map/LabelPool.h"
#include "navengine/NavEngine.h"
#include "render/DetailLevelTable.h"
#include "render/MapRenderApi.h"
#include "render/tests/support/FakeRenderLayers.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

TEST(RenderRouteDriveTest, FollowedRouteIsDrawnAboveTheRoads) {
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
  DriveTrack track;
  if (drive.empty() || !track.Read(drive)) GTEST_SKIP() << "the drive is missing";
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.path.empty()) GTEST_SKIP() << map.error;
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(map.path)) << session.Error();
  ASSERT_TRUE(session.Start()) << session.Error();
  ASSERT_TRUE(session.RequestRoute(track.fixes.back().position)) << session.Error();
  // A few fixes of the moving car: the route is followed.
  std::size_t fed = 0;
  for (std::size_t i = 0; i < track.fixes.size() && fed < 40; ++i) {
    if (track.fixes[i].speedKmh < 10.0) continue;
    ASSERT_TRUE(session.Feed(track.fixes[i], i));
    ++fed;
    if (fed == 40) break;
  }
  NavEngine* engine = session.GetEngine();
  ASSERT_NE(engine, nullptr);
  engine->GetComponentRegistry()->Find(3)->Activate();
  MapRenderApi* api = engine->CreateMapRenderer(1, nullptr);
  ASSERT_NE(api, nullptr);

  MapPoint car;
  car.SetFromGeoCoord(track.fixes[track.fixes.size() / 50].position);
  for (const std::uint8_t perspective : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(int(perspective));
    rendertest::FakeCanvas canvas;
    rendertest::RecordingRenderListener listener;
    MapViewSettings view = rendertest::View();
    view.perspective = perspective;
    view.scale = 5;
    view.resolution = static_cast<std::uint16_t>(MetersToMapUnits(5, car.y));
    view.detailLayers.Assign(DetailLevelTable().Lookup(5));
    IdList ids;
    ids.Add(3);
    ids.Add(7);
    bool drawn = false;
    // The car's position on the route is the route layer's start: try the fixes fed.
    for (std::size_t at = 0; at < track.fixes.size() && !drawn; at += track.fixes.size() / 40) {
      MapPoint centre;
      centre.SetFromGeoCoord(track.fixes[at].position);
      view.centreX = centre.x;
      view.centreY = centre.y;
      canvas.Clear();
      const int done = listener.Done();
      ASSERT_EQ(api->SubmitRequest(&canvas, &view, &listener, &ids), MapRenderApi::kSubmitQueued);
      ASSERT_TRUE(rendertest::WaitFor([&] { return listener.Done() == done + 1; }, 30000));
      const std::vector<std::string>& calls = canvas.calls;
      // The basic style fills roads black and the route blue.
      int lastRoadFill = -1, firstRouteFill = -1;
      for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == "brush 0 0 0 255") lastRoadFill = static_cast<int>(i);
        if (calls[i] == "brush 0 0 255 255" && firstRouteFill < 0) firstRouteFill = static_cast<int>(i);
      }
      if (firstRouteFill < 0) continue;
      drawn = true;
      EXPECT_GT(firstRouteFill, lastRoadFill);
      EXPECT_GT(canvas.Count("polygon"), 10);
    }
    EXPECT_TRUE(drawn) << "no request drew the route";
  }
  EXPECT_EQ(engine->DestroyMapRenderer(api), 1);
  session.Stop();
}

}  // namespace
