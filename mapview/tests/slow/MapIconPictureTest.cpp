// POI icons end to end, as `mapframe --root` draws them: a device image with the default skin and
// the map compiled from the Neubrandenburg extract, the engine created and started through the
// program's host with the map catalogues read from that skin (its POI category file among them).
// A fuel station near the town centre shows the fuel icon where the frame projects it, and the
// search service's POI worker lists it under a tap there with the fuel type's icon id. The
// pictures stay in map-pictures/ beside the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "app/NavEngineHost.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/map/MapFeature.h"
#include "mapview/MapViewCatalogues.h"
#include "navengine/NavEngine.h"
#include "search/MapItemProvider.h"
#include "search/SearchServiceHolder.h"
#include "slow/DefaultDeviceImage.h"
#include "support/CompiledMap.h"
#include "tools/mapframe/HostMapSession.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/skingen/PoiIconArtwork.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

const GeoCoord kMarketPlace(53.5575, 13.2610);
constexpr int kWidth = 480;
constexpr int kHeight = 272;

// The latitude and longitude of a map point (spherical Mercator metres, radius 6371000 m).
GeoCoord GeoOf(const MapPoint& p) {
  constexpr double kRadius = 6371000.0, kDegrees = 180.0 / 3.14159265358979323846;
  return GeoCoord((2.0 * std::atan(std::exp(p.y / kRadius)) - 3.14159265358979323846 / 2) * kDegrees,
                  p.x / kRadius * kDegrees);
}

// A colour of the artwork as the 5:6:5 surface keeps it.
std::uint32_t Reduced(ArtColour c) {
  return (std::uint32_t{c.red & 0xF8u} << 16) | (std::uint32_t{c.green & 0xFCu} << 8) | (c.blue & 0xF8u);
}

// The map view's tap square: 38 x 38 pixels around the tapped point.
IntRect TapSquare(const MapPoint& tap, int unitsPerPixel) {
  const int left = tap.x - (38 * unitsPerPixel + 1) / 2, top = tap.y + (38 * unitsPerPixel + 1) / 2;
  return IntRect(left, top, left + 38 * unitsPerPixel, top - 38 * unitsPerPixel);
}

class Reports : public MapItemListener {
 public:
  void OnResults(MapItemProvider*, const DynMapItemArray& found, int s) override {
    std::lock_guard<std::mutex> lock(mutex);
    items = found;
    status = s;
    cv.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return status == 1 || status == 3; });
  }
  std::mutex mutex;
  std::condition_variable cv;
  DynMapItemArray items;
  int status = -1;
};

class MapIconPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!image_.Make("neubrandenburg-2016.osm.bz2", "icons", &why)) {
      if (image_.Extract().path.empty()) GTEST_SKIP() << why;
      FAIL() << why;
    }
    ASSERT_TRUE(map_.Load(image_.Extract().path));
    ASSERT_TRUE(session_.Start(image_.Root())) << session_.Error();
    fs::create_directories(BesideTestProgram("map-pictures"));
  }

  // The pixels of a colour within `radius` of a point of the last frame, and their bounds.
  int CountAround(int x, int y, int radius, std::uint32_t colour, GfxRect& bounds) {
    int count = 0;
    bounds = GfxRect{x + radius, y + radius, x - radius, y - radius};
    for (int py = std::max(0, y - radius); py <= std::min(kHeight - 1, y + radius); ++py) {
      for (int px = std::max(0, x - radius); px <= std::min(kWidth - 1, x + radius); ++px) {
        if (drawer_.PixelAt(px, py) != colour) continue;
        ++count;
        bounds = GfxRect{std::min(bounds.left, px), std::min(bounds.top, py), std::max(bounds.right, px),
                         std::max(bounds.bottom, py)};
      }
    }
    return count;
  }

  DefaultDeviceImage image_;
  CompiledMap map_;
  HostMapSession session_;
  MapFrameDrawer drawer_;
};

TEST_F(MapIconPictureTest, AFuelStationShowsItsIconAndIsListedUnderATap) {
  // The fuel station nearest the market place.
  MapPoint centre;
  centre.SetFromGeoCoord(kMarketPlace);
  const CompiledPoi* station = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const CompiledPoi& poi : map_.pois) {
    const double d = std::hypot(double(poi.x) - centre.x, double(poi.y) - centre.y);
    if (poi.category == 1 && d < best) {
      best = d;
      station = &poi;
    }
  }
  ASSERT_NE(station, nullptr) << "a fuel station in the map";
  PoiTypeTable& types = session_.GetCatalogues()->GetPoiLayerManager()->GetTypeTable();
  const PoiType* fuel = types.FindByCode(MapItem::kPoiKeyBase + 1, 0);
  ASSERT_NE(fuel, nullptr) << "the skin's POI category file was read";
  ASSERT_GT(fuel->GetIconId(), 0);

  std::string error;
  ASSERT_TRUE(drawer_.Start(session_.GetEngine(), kWidth, kHeight, &error)) << error;
  MapFrameView view;
  view.centre = GeoOf(MapPoint(station->x, station->y));
  view.zoom = 4;
  view.route = false;
  view.pois = true;
  ASSERT_TRUE(drawer_.Draw(view));
  EXPECT_TRUE(drawer_.WritePng(BesideTestProgram("map-pictures/fuel-icon.png").string()));

  // The icon's fill lies around the station's projected position: most of a 20 x 20 icon whose
  // box holds the position.
  std::int32_t px = 0, py = 0;
  ASSERT_TRUE(drawer_.Project(station->x, station->y, px, py));
  EXPECT_NEAR(px, kWidth / 2, 2);
  EXPECT_NEAR(py, kHeight / 2, 2);
  GfxRect bounds;
  const int filled = CountAround(px, py, kPoiIconSize, Reduced(PoiIconColour(1)), bounds);
  EXPECT_GT(filled, 150) << "the fuel icon's blue";
  EXPECT_LE(bounds.right - bounds.left, kPoiIconSize);
  EXPECT_LE(bounds.bottom - bounds.top, kPoiIconSize);
  EXPECT_TRUE(bounds.left <= px && px <= bounds.right && bounds.top <= py && py <= bounds.bottom)
      << bounds << " holds " << px << "," << py;

  // The tap there lists the station with the fuel type's icon.
  MapItemProvider* pois = session_.GetEngine()->GetSearchService()->GetPoiItemWorker();
  ASSERT_NE(pois, nullptr);
  Reports reports;
  ASSERT_TRUE(pois->Search(TapSquare(MapPoint(station->x, station->y), 4), {4, 4}, &reports));
  ASSERT_TRUE(reports.Wait());
  ASSERT_EQ(reports.status, MapItemListener::kItems);
  int fuelItems = 0;
  for (const DynMapItem& item : reports.items) {
    const PoiTypeRangeList& ranges = item.destination.GetPoiTypeRanges();
    if (item.kind != DynMapItem::kPoi || ranges.GetSize() != 1 || !ranges.GetAt(0).Holds(MapItem::kPoiKeyBase + 1)) continue;
    ++fuelItems;
    EXPECT_EQ(item.iconId, fuel->GetIconId());
  }
  EXPECT_GE(fuelItems, 1);
}

}  // namespace
