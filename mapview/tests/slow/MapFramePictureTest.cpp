// Whole map frames: the real engine following the route of a recorded drive over the compiled
// Neubrandenburg map, its render engine drawing with the program's style through the map canvas
// adapter into a 480 x 272 5:6:5 surface: the town centre flat and tilted, by day and by night,
// and the Tollensesee. The pictures stay in map-pictures/ beside the test program for people to look
// at; the tests check what a person would: the background where nothing lies, the road colour on
// a named street, the route colour along the route ahead and the water colour in the lake.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/MapPoint.h"
#include "foundation/Colour.h"
#include "mapview/DefaultMapStyle.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapc/MapCompilerStages.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "support/CompiledMap.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

const GeoCoord kMarketPlace(53.5575, 13.2610);
const GeoCoord kTollensesee(53.5200, 13.2150);
// The finest overview level, the one under the roads, holds every area in full.
constexpr std::uint32_t kDetailLevel = std::size(kOverviewLevels) - 1;

// A colour as the 5:6:5 surface keeps it, as 0xRRGGBB with the low bits cleared.
std::uint32_t Reduced(const Colour& c) {
  return (std::uint32_t{c.red & 0xF8u} << 16) | (std::uint32_t{c.green & 0xFCu} << 8) | (c.blue & 0xF8u);
}

std::uint32_t Reduced(int r, int g, int b) {
  Colour c;
  c.SetRgba(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255);
  return Reduced(c);
}

std::string Hex(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

bool InsideRing(const std::vector<MapPoint>& ring, std::int32_t x, std::int32_t y) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

double SegmentDistance(const MapPoint& a, const MapPoint& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

class MapFramePictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    track_ = new DriveTrack;
    if (drive.empty() || !track_->Read(drive)) {
      skip_ = "the drive is missing";
      return;
    }
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    if (map.path.empty()) {
      skip_ = map.error;
      return;
    }
    session_ = new DriveSession;
    ASSERT_TRUE(session_->OpenMap(map.path)) << session_->Error();
    ASSERT_TRUE(session_->Start()) << session_->Error();
    ASSERT_TRUE(session_->RequestRoute(track_->fixes.back().position)) << session_->Error();
    // The car drives in from the north-east and stops just east of the town ring; the route
    // ahead crosses the centre.
    for (std::size_t i = 0; i < 800 && i < track_->fixes.size(); ++i) {
      if (track_->fixes[i].speedKmh < 10.0 && i + 1 < 800) continue;
      ASSERT_TRUE(session_->Feed(track_->fixes[i], i));
    }
    map_ = new CompiledMap;
    ASSERT_TRUE(map_->Load(session_->MapFile()));
    drawer_ = new MapFrameDrawer;
    std::string error;
    ASSERT_TRUE(drawer_->Start(session_->GetEngine(), 480, 272, &error)) << error;
    std::filesystem::create_directories(BesideTestProgram("map-pictures"));
  }
  static void TearDownTestSuite() {
    delete drawer_;
    if (session_ != nullptr) session_->Stop();
    delete session_;
    delete map_;
    delete track_;
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_NE(drawer_, nullptr);
  }

  // Draws the view and keeps its picture.
  void Draw(const MapFrameView& view, const std::string& name) {
    ASSERT_TRUE(drawer_->Draw(view)) << name;
    EXPECT_TRUE(drawer_->WritePng(BesideTestProgram("map-pictures/" + name + ".png").string()));
  }
  // No text of the last frame overlaps another, and each lies whole within the view (in the
  // tilted view below the horizon band).
  void ExpectTextsApartAndInView(bool perspective) {
    const std::vector<DrawnText>& texts = drawer_->Texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i].text);
      const GfxRect& r = texts[i].rect;
      EXPECT_TRUE(r.left >= 0 && r.right <= 480 && r.top >= 0 && r.bottom <= 272) << r;
      if (perspective) {
        EXPECT_GE(r.top, (272 / 5) * 2 - 5) << "below the horizon band";
      }
      for (std::size_t k = 0; k < i; ++k) EXPECT_FALSE(r.Intersects(texts[k].rect)) << texts[k].text;
    }
  }
  // The pixel of a map point in the last frame; false when it is not on the surface.
  bool Pixel(const MapPoint& p, std::uint32_t& colour) {
    std::int32_t x = 0, y = 0;
    if (!drawer_->Project(p.x, p.y, x, y) || x < 0 || y < 0 || x >= 480 || y >= 272) return false;
    colour = drawer_->PixelAt(x, y);
    return true;
  }

  static MapFrameView Centre(bool perspective, bool night) {
    MapFrameView view;
    view.centre = kMarketPlace;
    view.zoom = 5;
    view.perspective = perspective;
    view.night = night;
    return view;
  }

  static DriveTrack* track_;
  static DriveSession* session_;
  static CompiledMap* map_;
  static MapFrameDrawer* drawer_;
  static std::string skip_;
};

DriveTrack* MapFramePictureTest::track_ = nullptr;
DriveSession* MapFramePictureTest::session_ = nullptr;
CompiledMap* MapFramePictureTest::map_ = nullptr;
MapFrameDrawer* MapFramePictureTest::drawer_ = nullptr;
std::string MapFramePictureTest::skip_;

TEST_F(MapFramePictureTest, TheCentreByDayAndNightFlatAndTilted) {
  for (const bool night : {false, true}) {
    DefaultMapStyle style(night ? 1 : 0);
    Colour background, fill, outline;
    style.GetBackgroundColour(background);
    style.GetRouteColours(0, 5, fill, outline);
    const std::uint32_t routeColour = Reduced(fill);
    // The manoeuvre arrows lie on the route at its turns.
    Colour inner, border;
    style.GetArrowColours(255, 0, 1, inner, border);
    const std::uint32_t arrowColours[2] = {Reduced(inner), Reduced(border)};
    for (const bool perspective : {false, true}) {
      const std::string name = std::string("centre-") + (perspective ? "3d" : "2d") + (night ? "-night" : "-day");
      SCOPED_TRACE(name);
      Draw(Centre(perspective, night), name);

      // The route ahead of the car: its shape points lie under the route's fill.
      const std::vector<GeoCoord> ahead = session_->RouteAhead(3000);
      ASSERT_GT(ahead.size(), 10u);
      int onScreen = 0, routeColoured = 0, arrowColoured = 0;
      for (std::size_t i = 1; i < ahead.size(); ++i) {
        MapPoint p;
        p.SetFromGeoCoord(ahead[i]);
        std::uint32_t colour = 0;
        if (!Pixel(p, colour)) continue;
        ++onScreen;
        routeColoured += colour == routeColour;
        arrowColoured += colour == arrowColours[0] || colour == arrowColours[1];
      }
      EXPECT_GT(onScreen, 10);
      EXPECT_GE((routeColoured + arrowColoured) * 10, onScreen * 9)
          << routeColoured << " and " << arrowColoured << " of " << onScreen << " route points";
      EXPECT_GE(routeColoured * 2, onScreen);

      // Road names show up to zoom value 5.
      EXPECT_GT(drawer_->Texts().size(), 3u);
      ExpectTextsApartAndInView(perspective);

      if (perspective) continue;
      // Away from every road and area of the map lies the background.
      MapPoint centre;
      centre.SetFromGeoCoord(kMarketPlace);
      const int resolution = drawer_->Settings(Centre(false, night)).resolution;
      int empty = 0, backgroundColoured = 0;
      for (int gy = 8; gy < 272; gy += 16) {
        for (int gx = 8; gx < 480; gx += 16) {
          const double x = centre.x + (gx - 240) * resolution, y = centre.y - (gy - 136) * resolution;
          bool clear = true;
          for (const CompiledRoad& road : map_->roads) {
            for (std::size_t k = 1; k < road.points.size() && clear; ++k) {
              clear = SegmentDistance(road.points[k - 1], road.points[k], x, y) > 12.0 * resolution;
            }
            if (!clear) break;
          }
          for (const CompiledArea& area : map_->areas) {
            if (!clear) break;
            clear = area.level != kDetailLevel || !InsideRing(area.points, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
          }
          if (!clear) continue;
          ++empty;
          backgroundColoured += drawer_->PixelAt(gx, gy) == Reduced(background);
        }
      }
      EXPECT_GT(empty, 3) << "empty places in the view";
      EXPECT_EQ(backgroundColoured, empty);
    }
  }
}

TEST_F(MapFramePictureTest, ANamedStreetIsDrawnInItsRoadColour) {
  // The Marktplatz in the middle of the ring: one road colour lies at every inner node of its
  // links, within 2 pixels: its lines are 2 pixels wide, and the renderer joins pieces of a road
  // shorter than a few pixels into one segment, which leaves a node a pixel or two aside.
  Draw(Centre(false, false), "centre-street");
  DefaultMapStyle style;
  std::set<std::uint32_t> roadColours;  // the fill of every line class
  for (int c = 0; c < DefaultMapStyle::kLineClasses; ++c) {
    Colour fill, outline;
    style.GetRoadColours(c, 5, fill, outline);
    roadColours.insert(Reduced(fill));
  }
  std::map<std::uint32_t, int> nodesWith;  // road colour -> nodes it lies at
  int nodes = 0;
  for (const CompiledRoad& road : map_->roads) {
    if (road.name != "MARKTPLATZ") continue;  // the map keeps road names in capitals
    for (std::size_t k = 1; k + 1 < road.points.size(); ++k) {
      std::int32_t x = 0, y = 0;
      if (!drawer_->Project(road.points[k].x, road.points[k].y, x, y) || x < 2 || y < 2 || x > 477 || y > 269) continue;
      ++nodes;
      std::set<std::uint32_t> around;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) around.insert(drawer_->PixelAt(x + dx, y + dy));
      }
      for (const std::uint32_t c : around) nodesWith[c] += roadColours.count(c);
    }
  }
  ASSERT_GT(nodes, 2) << "nodes of the street in view";
  int everywhere = 0;
  for (const auto& [colour, count] : nodesWith) everywhere += count == nodes;
  EXPECT_EQ(everywhere, 1) << "one road colour at all " << nodes << " nodes";
}

TEST_F(MapFramePictureTest, AManoeuvreArrowLiesOnTheRoute) {
  // The first turn of the route ahead, west of the ring, close up.
  MapFrameView view;
  view.centre = GeoCoord(53.5571, 13.2534);
  view.zoom = 2;
  Draw(view, "arrow-2d-day");
  DefaultMapStyle style;
  Colour inner, border;
  style.GetArrowColours(255, 0, 1, inner, border);
  int innerPixels = 0;
  for (int y = 0; y < 272; ++y) {
    for (int x = 0; x < 480; ++x) innerPixels += drawer_->PixelAt(x, y) == Reduced(inner);
  }
  EXPECT_GT(innerPixels, 50) << "the arrow's inner colour";
  // Close up the names of the streets around it show, whole.
  EXPECT_GT(drawer_->Texts().size(), 3u);
  ExpectTextsApartAndInView(false);
}

TEST_F(MapFramePictureTest, TheTollenseseeIsWater) {
  MapPoint lake;
  lake.SetFromGeoCoord(kTollensesee);
  bool mapped = false;
  for (const CompiledArea& area : map_->areas) {
    mapped = mapped || (area.level == kDetailLevel && area.style == 3 && InsideRing(area.points, lake.x, lake.y));
  }
  ASSERT_TRUE(mapped) << "the point lies in a mapped lake";
  for (const bool night : {false, true}) {
    MapFrameView view;
    view.centre = kTollensesee;
    view.zoom = 20;
    view.night = night;
    view.route = false;
    Draw(view, night ? "tollensesee-night" : "tollensesee-day");
    std::uint32_t colour = 0;
    ASSERT_TRUE(Pixel(lake, colour));
    EXPECT_EQ(Hex(colour), Hex(night ? Reduced(86, 127, 155) : Reduced(157, 199, 241)));
  }
}

}  // namespace
