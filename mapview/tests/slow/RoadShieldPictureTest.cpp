// The road number shields end to end, as `mapframe --root` draws them: a device image with the
// default skin and the map compiled from the Neubrandenburg extract, the engine created and
// started through the program's host with the map catalogues read from that skin, and one frame
// on the B 96 drawn with the program's style. The Bundesstrasse's yellow shield lies on the road,
// with its number; the picture stays in map-pictures/ beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/NavEngineHost.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "mapview/MapViewCatalogues.h"
#include "render/RoadIconSet.h"
#include "support/CompiledMap.h"
#include "slow/DefaultDeviceImage.h"
#include "tools/mapframe/HostMapSession.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The Bundesstrasse shield's yellow as the 5:6:5 surface keeps it (255, 204, 0).
constexpr std::uint32_t kShieldYellow = (0xF8u << 16) | (0xCCu << 8);
// Where the B 96 leaves the town ring to the south.
const GeoCoord kNearB96(53.5535, 13.2587);

// The latitude and longitude of a map point (spherical Mercator metres, radius 6371000 m).
GeoCoord RoadShieldPictureGeoOf(const MapPoint& p) {
  constexpr double kRadius = 6371000.0, kDegrees = 180.0 / 3.14159265358979323846;
  return GeoCoord((2.0 * std::atan(std::exp(p.y / kRadius)) - 3.14159265358979323846 / 2) * kDegrees,
                  p.x / kRadius * kDegrees);
}

double RoadShieldPictureSegmentDistance(double ax, double ay, double bx, double by, double x, double y) {
  const double dx = bx - ax, dy = by - ay;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((x - ax) * dx + (y - ay) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(ax + t * dx - x, ay + t * dy - y);
}

class RoadShieldPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!image_.Make("neubrandenburg-2016.osm.bz2", "shields", &why)) {
      if (image_.Extract().path.empty()) GTEST_SKIP() << why;
      FAIL() << why;
    }
  }

  DefaultDeviceImage image_;
};

TEST_F(RoadShieldPictureTest, TheB96ShowsItsYellowShieldOnTheRoad) {
  CompiledMap map;
  ASSERT_TRUE(map.Load(image_.Extract().path));
  std::vector<const CompiledRoad*> b96;
  for (const CompiledRoad& road : map.roads) {
    if (std::find(road.numbers.begin(), road.numbers.end(), "B96") != road.numbers.end()) b96.push_back(&road);
  }
  ASSERT_FALSE(b96.empty());
  // The view's centre: the point of the B 96 nearest the ring's southern exit.
  MapPoint near;
  near.SetFromGeoCoord(kNearB96);
  MapPoint centre = b96.front()->points.front();
  double best = std::numeric_limits<double>::max();
  for (const CompiledRoad* road : b96) {
    for (const MapPoint& p : road->points) {
      const double d = std::hypot(double(p.x) - near.x, double(p.y) - near.y);
      if (d < best) {
        best = d;
        centre = p;
      }
    }
  }

  HostMapSession session;
  ASSERT_TRUE(session.Start(image_.Root())) << session.Error();
  // The host read the skin's road icon file: the Bundesstrasse's definition has its shields.
  ASSERT_NE(session.GetHost()->GetRoadIconSet(), nullptr);
  const RoadIconDef* bundesstrasse = session.GetHost()->GetRoadIconSet()->FindDefinition(4903);
  ASSERT_NE(bundesstrasse, nullptr);
  ASSERT_NE(bundesstrasse->FindVariant(2), nullptr);

  MapFrameDrawer drawer;
  std::string error;
  ASSERT_TRUE(drawer.Start(session.GetEngine(), 480, 272, &error)) << error;
  MapFrameView view;
  view.centre = RoadShieldPictureGeoOf(centre);
  view.zoom = 4;
  view.route = false;
  ASSERT_TRUE(drawer.Draw(view));
  fs::create_directories(BesideTestProgram("map-pictures"));
  EXPECT_TRUE(drawer.WritePng(BesideTestProgram("map-pictures/b96-shield.png").string()));

  // Each yellow pixel lies on a Bundesstrasse (within a shield's half length of its line: a
  // two-digit shield is 24 x 17 pixels, centred on a point of the road), and the B 96 has its
  // shield, with the number on it.
  auto projected = [&](const CompiledRoad& road) {
    std::vector<std::pair<double, double>> line;
    for (const MapPoint& p : road.points) {
      std::int32_t px = 0, py = 0;
      if (drawer.Project(p.x, p.y, px, py)) line.emplace_back(px, py);
    }
    return line;
  };
  auto distance = [](const std::vector<std::vector<std::pair<double, double>>>& lines, double x, double y) {
    double nearest = std::numeric_limits<double>::max();
    for (const auto& line : lines) {
      for (std::size_t k = 1; k < line.size(); ++k) {
        nearest = std::min(nearest, RoadShieldPictureSegmentDistance(line[k - 1].first, line[k - 1].second, line[k].first,
                                                    line[k].second, x, y));
      }
    }
    return nearest;
  };
  std::vector<std::vector<std::pair<double, double>>> b96Lines, bundesstrassen;
  for (const CompiledRoad& road : map.roads) {
    if (std::find(road.numberKinds.begin(), road.numberKinds.end(), 3) != road.numberKinds.end()) {
      bundesstrassen.push_back(projected(road));
    }
  }
  for (const CompiledRoad* road : b96) b96Lines.push_back(projected(*road));
  std::int32_t cx = 0, cy = 0;
  ASSERT_TRUE(drawer.Project(centre.x, centre.y, cx, cy));
  EXPECT_NEAR(cx, 240, 2);
  EXPECT_NEAR(cy, 136, 2);
  constexpr double kHalfShield = 15.0;
  int onB96 = 0, offBundesstrassen = 0;
  for (int y = 0; y < 272; ++y) {
    for (int x = 0; x < 480; ++x) {
      if (drawer.PixelAt(x, y) != kShieldYellow) continue;
      onB96 += distance(b96Lines, x, y) <= kHalfShield;
      offBundesstrassen += distance(bundesstrassen, x, y) > kHalfShield;
    }
  }
  EXPECT_GT(onB96, 150) << "a two-digit shield's yellow on the B 96";
  EXPECT_EQ(offBundesstrassen, 0) << "yellow pixels away from every Bundesstrasse";
  const auto& texts = drawer.Texts();
  const auto number = std::find_if(texts.begin(), texts.end(), [](const DrawnText& t) { return t.text == "96"; });
  ASSERT_NE(number, texts.end());
  EXPECT_LE(distance(b96Lines, (number->rect.left + number->rect.right) / 2.0, (number->rect.top + number->rect.bottom) / 2.0),
            kHalfShield);
}

}  // namespace
