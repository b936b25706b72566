// An address typed in full as the destination of a route request through the whole engine (the
// program's host services, the compiled Neubrandenburg map): the route point resolver's address
// search resolves Greifstraße 12 near its OSM position, and the engine calculates the route to it
// from the start of a recorded car drive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "routing/DestinationList.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// The extract serves twice: compiled in memory, it gives the address's own position as the
// yardstick, and as a map file it is what the session opens. The route's last point is then
// measured against that yardstick.
TEST(EngineAddressRouteTest, TheEngineRoutesToGreifstrasseTwelve) {
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
  const std::string extract = ExtractPath("neubrandenburg-2016.osm.bz2");
  if (drive.empty() || extract.empty()) GTEST_SKIP() << "the drive or the extract is missing";
  // Where OSM puts Greifstraße 12.
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {extract};
  std::unique_ptr<MapCompilation> c;
  ASSERT_TRUE(compiler.Run(options, c) && c) << compiler.Error();
  MapPoint twelve;
  bool known = false;
  for (const NetworkAddress& a : c->network.addresses) {
    // The street is compared in Latin-1 bytes, where \xDF is ß. The literal is split because E is
    // a hex digit and would otherwise be read as part of the escape.
    if (a.street == "GREIFSTRA\xDF" "E" && a.houseNumber == "12") {
      twelve = a.point;
      known = true;
    }
  }
  ASSERT_TRUE(known);

  DriveTrack track;
  ASSERT_TRUE(track.Read(drive)) << track.Error();
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.path.empty()) << map.error;
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(map.path)) << session.Error();
  ASSERT_TRUE(session.Start()) << session.Error();
  std::size_t fed = 0;
  // Up to five fixes go in before the request is made. The counter lives outside the loop so that
  // the later feeding goes on with the next fix of the drive.
  for (; fed < 5 && fed < track.fixes.size(); ++fed) ASSERT_TRUE(session.Feed(track.fixes[fed], fed));

  NavEngine* engine = session.GetEngine();
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  DestinationRecord typed;
  typed.poiSearchType = DestinationRecord::kSearchAddress;
  typed.geocodeType = DestinationRecord::kNoCoordinates;
  typed.countryCode = 49;
  typed.SetCity("Neubrandenburg");
  // Typed with ss where the map's name has ß, so the address search has to bridge the two
  // spellings.
  typed.SetStreet("Greifstrasse");
  typed.SetHouseNumber("12");
  DestinationList list;
  list.AddCopy(typed);
  ASSERT_TRUE(requests->StartWithDestinations(list, RouteOptions(), false));
  ASSERT_TRUE(session.Settle());
  requests->ContinueRequest();
  // The status is looked up and read under the guidance info's lock, and only the number leaves
  // it. A request without a status entry reads as -1.
  auto state = [&] {
    GuidanceInfo* info = engine->GetGuidanceInfo();
    ScopedLock hold(info->lock);
    const RouteRequestStatus* status = info->GetRouteRequestStatus(requests->GetId());
    return status != nullptr ? status->state : -1;
  };
  // The limit of 200 counts the fixes fed before the request too. The loop also ends when the
  // track runs out, so the state is checked again after it.
  for (; fed < 200 && fed < track.fixes.size() && state() != RouteRequestManager::kReady; ++fed) {
    ASSERT_TRUE(session.Feed(track.fixes[fed], fed));
  }
  EXPECT_EQ(state(), RouteRequestManager::kReady);
  ASSERT_FALSE(requests->routePoints.empty());
  const RoutePoint& destination = *requests->routePoints.back();
  MapPoint at;
  at.SetFromGeoCoord(GeoCoord(destination.latitude, destination.longitude));
  // The distance in map units is scaled by the cosine of the latitude to get metres: at a cosine
  // of 0.6, 150 units would be 90 metres and pass.
  const double metres = std::hypot(double(at.x) - twelve.x, double(at.y) - twelve.y) * at.GetCosLat();
  EXPECT_LE(metres, 100) << destination.GetStreet() << " " << destination.GetHouseNumber();
  EXPECT_STREQ(destination.GetHouseNumber(), "12");
  session.Stop();
}

}  // namespace
