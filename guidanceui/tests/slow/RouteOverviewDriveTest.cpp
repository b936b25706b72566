// The route overview end to end: the whole engine following the route of a recorded car drive
// over the compiled Neubrandenburg map (the drive session), and the default skin's
// "RouteOverviewArea" at the three screen sizes in the main area with the road colours read from the skin's
// road icon file. The overview lists the route's streets in driving order, the first row
// shrinks as the car advances, and the rows of Bundesstrassen are black on yellow. The screen is
// kept as a reviewed image.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "routing/follow/RouteSegmentName.h"
#include "guidanceui/RouteListEntry.h"
#include "guidanceui/RouteListEntryRecord.h"
#include "guidanceui/RouteOverviewView.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/RoadIconFile.h"
#include "navengine/NavEngine.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/skinform/SkinFormSession.h"
#include "tools/skingen/SkinGenerator.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

namespace fs = std::filesystem;

constexpr char kForm[] = "RouteOverviewArea";
// Fixes of the drive: from the first look on the car follows the route, and at the shot the
// Bundesstrassen are among the first rows.
constexpr std::size_t kFirstLook = 200;
constexpr std::size_t kShot = 230;

struct Row {
  std::string name;
  int distance = 0;
  int legIndex = 0;
  bool yellow = false;
};

struct ScreenSize {
  int width;
  int height;
};

std::string SizeName(const ScreenSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

class RouteOverviewDriveTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    map_ = CompileExtract("neubrandenburg-2016.osm.bz2");
    if (drive.empty() || map_.path.empty()) GTEST_SKIP() << "the drive or the map extract is missing";
    ASSERT_TRUE(track_.Read(drive)) << track_.Error();
    ASSERT_TRUE(session_.OpenMap(map_.path)) << session_.Error();
    ASSERT_TRUE(session_.Start()) << session_.Error();
    // The default skin in the program folder of the session's device.
    std::string error;
    ASSERT_TRUE(GenerateDefaultSkin(std::string(VELOMAR_SOURCE_DIR) + "/data/skin", ce::MapDevicePath(u"\\Nav"), &error))
        << error;
    screen_ = std::make_unique<SkinFormSession>(GetParam().width, GetParam().height);
    ASSERT_TRUE(screen_->LoadSkin("VMSkin.skn", "res\\gb\\", &error)) << error;
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    roadIcons_ = std::make_unique<RoadIconFile>(icons_.get(), screen_->Manager());
    ASSERT_TRUE(roadIcons_->Load());
    ASSERT_TRUE(session_.RequestRoute(track_.fixes.back().position)) << session_.Error();
  }
  void TearDown() override {
    if (open_) screen_->Manager()->UnloadForm(kForm, 0);
    ce::RunUntilIdle();
    view_.reset();
    session_.Stop();
    MainThreadInvoker::Instance()->Destroy();
    roadIcons_.reset();
    icons_.reset();
    screen_.reset();
  }

  void OpenOverview() {
    NavEngine* engine = session_.GetEngine();
    view_ = std::make_unique<RouteOverviewView>(engine->GetGuidanceInfo(), engine);
    view_->SetRoadIconSet(roadIcons_->GetRoadIconSet());
    DisplayRect area;
    ASSERT_TRUE(screen_->AreaOf(102, area.xFrom, area.xTo, area.yFrom, area.yTo));
    FormBuildRequest request;
    request.name = kForm;
    request.form = view_.get();
    request.handler = view_.get();
    request.repaint = true;
    request.rect = &area;
    ASSERT_EQ(screen_->Manager()->LoadForm(request), SkinManager::kOk);
    open_ = true;
    ce::RunUntilIdle();
    ASSERT_NE(view_->GetStreetList(), nullptr);
  }

  // Hands in the fixes up to (not including) the index; the screen's loop runs after each.
  void DriveTo(std::size_t end) {
    for (; next_ < end && next_ < track_.fixes.size(); ++next_) {
      ASSERT_TRUE(session_.Feed(track_.fixes[next_], next_)) << session_.Error();
      ce::RunUntilIdle();
    }
  }

  std::vector<Row> Rows() {
    std::vector<Row> rows;
    ListBox* list = view_->GetStreetList();
    for (int i = 0; i < list->GetEntryCount(); ++i) {
      const auto* record = reinterpret_cast<const RouteListEntryRecord*>(list->GetEntry(i)->userData);
      Row row;
      row.name = record->name.value_or("");
      row.distance = record->distance;
      row.legIndex = record->legIndex;
      row.yellow = record->backColour && record->backColour->red == 255 && record->backColour->green == 204 &&
                   record->backColour->blue == 0;
      rows.push_back(row);
    }
    return rows;
  }

  CompiledExtract map_;
  DriveTrack track_;
  DriveSession session_;
  std::unique_ptr<SkinFormSession> screen_;
  std::unique_ptr<IconRegistryImpl> icons_ = std::make_unique<IconRegistryImpl>();
  std::unique_ptr<RoadIconFile> roadIcons_;
  std::unique_ptr<RouteOverviewView> view_;
  std::size_t next_ = 0;
  bool open_ = false;
};

TEST_P(RouteOverviewDriveTest, ListsTheStreetsAheadInDrivingOrderWithBRoadsInYellow) {
  OpenOverview();
  DriveTo(kFirstLook);
  // From here on the car follows the route through the villages north of the town; the first
  // row is the street under the car and shrinks with every 100 m it drives along it.
  std::string firstName;
  int firstDistance = -1, shrinks = 0;
  for (std::size_t fix = kFirstLook; fix <= kShot; ++fix) {
    SCOPED_TRACE(fix);
    const std::vector<Row> rows = Rows();
    ASSERT_FALSE(rows.empty());
    if (rows.front().name == firstName) {
      EXPECT_LE(rows.front().distance, firstDistance);
      shrinks += rows.front().distance < firstDistance;
    }
    firstName = rows.front().name;
    firstDistance = rows.front().distance;
    DriveTo(fix + 1);
  }
  EXPECT_GE(shrinks, 2);

  // The rows are the route's streets in driving order; their lengths add up to the distance
  // still to drive on the leg.
  const std::vector<Row> rows = Rows();
  GuidanceInfo* info = session_.GetEngine()->GetGuidanceInfo();
  std::vector<std::string> streets;
  int remaining = 0;
  {
    ScopedLock hold(info->lock);
    ASSERT_NE(info->currentLegRecord, nullptr);
    for (const auto& item : info->currentLegRecord->entries) streets.push_back(item->text);
    remaining = info->remainingDistance;
  }
  std::vector<std::string> names;
  int sum = 0;
  for (const Row& row : rows) {
    names.push_back(row.name);
    sum += row.distance;
  }
  EXPECT_EQ(names, streets);
  EXPECT_EQ(sum, remaining);
  EXPECT_GT(rows.size(), 10u);

  // Bundesstrassen (B 96, B 104, ...) are black on yellow, every other row is not.
  int bRoads = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool bRoad = row.name.size() > 1 && row.name[0] == 'B' && std::isdigit(static_cast<unsigned char>(row.name[1]));
    bRoads += bRoad;
    EXPECT_EQ(row.yellow, bRoad);
  }
  EXPECT_GE(bRoads, 3);

  // The screen as a person sees it: the reviewed image, and yellow rows on it.
  const std::string name = "route-overview-drive-" + SizeName(GetParam());
  const fs::path shot = BesideTestProgram(name + ".png");
  std::string error;
  ASSERT_TRUE(screen_->WritePng(shot.string(), &error)) << error;
  const fs::path golden = fs::path(VELOMAR_SOURCE_DIR) / "guidanceui" / "tests" / "data" / (name + ".png");
  if (std::getenv("VELOMAR_UPDATE_GOLDEN")) fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(CheckShot(shot, golden, {}, name), "");
  Picture picture;
  ASSERT_TRUE(picture.Read(shot));
  int yellow = 0;
  for (std::size_t k = 0; k + 2 < picture.rgb.size(); k += 3) {
    yellow += picture.rgb[k] > 240 && picture.rgb[k + 1] > 190 && picture.rgb[k + 1] < 215 && picture.rgb[k + 2] < 20;
  }
  EXPECT_GT(yellow, 1000) << "yellow pixels of the B road rows";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RouteOverviewDriveTest,
                         ::testing::Values(ScreenSize{480, 272}, ScreenSize{320, 240}, ScreenSize{240, 320}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
