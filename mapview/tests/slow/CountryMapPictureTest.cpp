// Wide frames of a map made of many tiles, as a country map is: every tile holds the same lake with
// a finely drawn shore and a motorway runs east through each row of tiles. Drawn wide, every
// tile must show its lake in the water colour and the roads must show, as in a view of one tile;
// the frame's output lists only hold so many area points, so a view that reads each shore point
// by point loses the lakes of the tiles read last. The pictures stay in map-pictures/ beside the
// test program for people to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "foundation/Colour.h"
#include "mapview/DefaultMapStyle.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/OsmFixture.h"

namespace {

constexpr int kColumns = 6;
constexpr int kRows = 4;
constexpr double kTileSteps = 100;  // grid steps between tiles (about 6.6 km east, 11 km north)
constexpr double kLakeRadius = 20;  // grid steps
constexpr int kShorePoints = 3000;  // per lake, every other one 0.3 grid steps further out
constexpr double kRoadRow = 35;     // the road's row within its tile, north of the lake

// A colour as the 5:6:5 surface keeps it, as 0xRRGGBB with the low bits cleared.
std::uint32_t SurfaceColour(const Colour& c) {
  return (std::uint32_t{c.red & 0xF8u} << 16) | (std::uint32_t{c.green & 0xFCu} << 8) | (c.blue & 0xF8u);
}

class CountryMapPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    osm_ = std::make_unique<OsmFixture>();
    std::int64_t node = 1, way = 1;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        std::vector<std::int64_t> shore;
        for (int i = 0; i < kShorePoints; ++i, ++node) {
          const double angle = 2 * 3.14159265358979 * i / kShorePoints;
          const double radius = kLakeRadius + (i % 2) * 0.3;
          osm_->Node(node, row * kTileSteps + radius * std::sin(angle), column * kTileSteps + radius * std::cos(angle));
          shore.push_back(node);
        }
        shore.push_back(shore.front());
        osm_->Way(way++, shore, {{"natural", "water"}});
      }
      std::vector<std::int64_t> road;
      for (double column = -0.5 * kTileSteps; column <= (kColumns - 0.5) * kTileSteps; column += 10, ++node) {
        osm_->Node(node, row * kTileSteps + kRoadRow, column);
        road.push_back(node);
      }
      osm_->Way(way++, road, {{"highway", "motorway"}, {"ref", "A" + std::to_string(10 + row)}});
    }
    MapCompilerOptions options;
    options.inputs = {osm_->Write("tiles.osm")};
    options.output = osm_->Folder() + "/tiles.psf";
    MapCompiler compiler;
    CompileSummary summary;
    ASSERT_TRUE(compiler.Compile(options, summary)) << compiler.Error();
    session_ = std::make_unique<DriveSession>();
    ASSERT_TRUE(session_->OpenMap(options.output) && session_->Start()) << session_->Error();
    auto drawer = std::make_unique<MapFrameDrawer>();
    std::string error;
    ASSERT_TRUE(drawer->Start(session_->GetEngine(), 480, 272, &error)) << error;
    drawer_ = std::move(drawer);
    std::filesystem::create_directories(BesideTestProgram("map-pictures"));
  }
  // The drawer ends before the engine it draws from.
  static void TearDownTestSuite() {
    drawer_.reset();
    if (session_) session_->Stop();
    session_.reset();
    osm_.reset();
  }
  void SetUp() override { ASSERT_NE(drawer_, nullptr); }

  // The colour of the last frame at a grid position; false when it is not on the surface.
  static bool Pixel(double row, double column, std::uint32_t& colour) {
    const MapPoint p = OsmFixture::Point(row, column);
    std::int32_t x = 0, y = 0;
    if (!drawer_->Project(p.x, p.y, x, y) || x < 0 || y < 0 || x >= 480 || y >= 272) return false;
    colour = drawer_->PixelAt(x, y);
    return true;
  }

  // Whether a pixel next to the grid position (within one) is not the background.
  static bool RoadNear(double row, double column, std::uint32_t background) {
    const MapPoint p = OsmFixture::Point(row, column);
    std::int32_t x = 0, y = 0;
    if (!drawer_->Project(p.x, p.y, x, y)) return false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < 480 && py < 272 && drawer_->PixelAt(px, py) != background) return true;
      }
    }
    return false;
  }

  static std::unique_ptr<OsmFixture> osm_;
  static std::unique_ptr<DriveSession> session_;
  static std::unique_ptr<MapFrameDrawer> drawer_;
};

std::unique_ptr<OsmFixture> CountryMapPictureTest::osm_;
std::unique_ptr<DriveSession> CountryMapPictureTest::session_;
std::unique_ptr<MapFrameDrawer> CountryMapPictureTest::drawer_;

TEST_F(CountryMapPictureTest, EveryTileShowsItsLakeAndRoadInAWideView) {
  DefaultMapStyle style(0);
  Colour background, water, outline;
  style.GetBackgroundColour(background);
  style.GetAreaColours(11, 300, water, outline);
  MapFrameView view;
  view.centre = GeoCoord(OsmFixture::kLat + (kRows - 1) * kTileSteps / 2 * OsmFixture::kStep,
                         OsmFixture::kLon + (kColumns - 1) * kTileSteps / 2 * OsmFixture::kStep);
  view.route = false;
  for (const int zoom : {60, 150, 300, 1000}) {
    SCOPED_TRACE(zoom);
    view.zoom = zoom;
    ASSERT_TRUE(drawer_->Draw(view));
    EXPECT_TRUE(drawer_->WritePng(BesideTestProgram("map-pictures/tiles-" + std::to_string(zoom) + ".png").string()));
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        SCOPED_TRACE("tile " + std::to_string(column) + "," + std::to_string(row));
        std::uint32_t lake = 0;
        if (!Pixel(row * kTileSteps, column * kTileSteps, lake)) continue;  // out of the view
        EXPECT_EQ(lake, SurfaceColour(water));
        const double roadRow = row * kTileSteps + kRoadRow, roadColumn = (column + 0.5) * kTileSteps;
        std::uint32_t road = 0;
        if (Pixel(roadRow, roadColumn, road)) {
          EXPECT_TRUE(RoadNear(roadRow, roadColumn, SurfaceColour(background)));
        }
      }
    }
  }
}

}  // namespace
