// The traffic list and detail end to end: the whole engine following the route of a recorded car
// drive over the Neubrandenburg map compiled with its derived TMC table (the drive session), the
// default skin's event types handed to the engine, and radio messages delivered through the
// session's TMC input: two on locations the route uses ahead of the car and one on a location far
// from the route. The default skin's "TTIOverviewArea" lists them in the filter's order (the
// messages on the route first, nearest ahead first, then the other one), and the detail of the
// first shows its section, event and the distance to it. Both screens are kept as reviewed
// images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/frame/UnitManager.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/LinkId.h"
#include "engine/ScopedLock.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidanceui/TrafficListEntry.h"
#include "guidanceui/TrafficMessageFilter.h"
#include "guidanceui/TrafficMessageListView.h"
#include "guidanceui/TrafficMessageView.h"
#include "mapview/MapViewCatalogues.h"
#include "navengine/NavEngine.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/SkinContainer.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/skinform/SkinFormSession.h"
#include "tools/skingen/SkinGenerator.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/tests/support/TmcTestReceiver.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTrafficDriveWidth = 480;
constexpr int kTrafficDriveHeight = 272;
// Fixes of the drive: from here on the car follows the route out of the town.
constexpr std::size_t kTrafficDriveStart = 200;
// Where on the route ahead the messages go.
constexpr double kTrafficDriveNearest = 300.0;
constexpr double kTrafficDriveFarthest = 6000.0;

class TrafficListDriveTest : public ::testing::Test {
 protected:
  static std::string TmcMap() { return BesideTestProgram("traffic-list-tmc-neubrandenburg.psf").string(); }

  static void SetUpTestSuite() {
    const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    auto table = std::make_unique<TmcDerivedTable>();
    if (drive.empty() || !CompileExtractWithTmcTable("neubrandenburg-2016.osm.bz2", TmcMap(), *table)) return;
    table_ = table.release();
    drivePath_ = new std::string(drive);
  }
  static void TearDownTestSuite() {
    delete table_;
    table_ = nullptr;
    delete drivePath_;
    drivePath_ = nullptr;
  }

  void SetUp() override {
    if (table_ == nullptr) GTEST_SKIP() << "the drive or the map extract is missing, or the extract did not compile";
    ASSERT_TRUE(track_.Read(*drivePath_)) << track_.Error();
    ASSERT_TRUE(session_.OpenMap(TmcMap())) << session_.Error();
    // The default skin in the program folder, and its event types for the engine, as the program
    // hands them over. The engine takes the types when it starts, and the session makes its device
    // at the start: the skin is read from a device of the test's own first, and the same skin
    // stands in the session's device after the start for what the screens load later.
    ce::SetModulePath(u"\\Nav\\Velomar.exe");
    std::string error;
    ASSERT_TRUE(GenerateDefaultSkin(std::string(VELOMAR_SOURCE_DIR) + "/data/skin", ce::MapDevicePath(u"\\Nav"), &error))
        << error;
    screen_ = std::make_unique<SkinFormSession>(kTrafficDriveWidth, kTrafficDriveHeight);
    ASSERT_TRUE(screen_->LoadSkin("VMSkin.skn", "res\\gb\\", &error)) << error;
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    catalogues_ = std::make_unique<MapViewCatalogues>(screen_->Manager());
    catalogues_->Load();
    ASSERT_NE(catalogues_->GetTtiLayerManager()->FindEventType(1), nullptr) << "the skin's event types";
    session_.SetTrafficEvents(catalogues_->GetTtiLayerManager());
    session_.SetIcons(catalogues_->GetIconRegistry());
    ASSERT_TRUE(session_.Start()) << session_.Error();
    ASSERT_TRUE(GenerateDefaultSkin(std::string(VELOMAR_SOURCE_DIR) + "/data/skin", ce::MapDevicePath(u"\\Nav"), &error))
        << error;
    ASSERT_TRUE(session_.RequestRoute(track_.fixes.back().position)) << session_.Error();
  }
  void TearDown() override {
    if (!open_.empty()) screen_->Manager()->UnloadForm(open_.c_str(), 0);
    ce::RunUntilIdle();
    list_.reset();
    detail_.reset();
    session_.Stop();
    MainThreadInvoker::Instance()->Destroy();
    catalogues_.reset();
    screen_.reset();
  }

  void DriveTo(std::size_t end) {
    for (; next_ < end && next_ < track_.fixes.size(); ++next_) {
      ASSERT_TRUE(session_.Feed(track_.fixes[next_], next_)) << session_.Error();
      ce::RunUntilIdle();
    }
  }

  // Derived locations whose links the route ahead uses, in the route's direction, between the
  // nearest and farthest distances, each with the distance of its first such link and that
  // direction, nearest first; one per road name, so that the rows tell them apart.
  struct Ahead {
    const TmcDerivedLocation* location = nullptr;
    double metres = 0;
    int direction = 0;
  };
  std::vector<Ahead> LocationsAhead() {
    std::map<std::uint32_t, double> onRoute;  // directed link -> distance
    for (const DriveRouteLink& l : session_.RouteLinksAhead(1e9)) onRoute.emplace(l.link, l.metres);
    std::vector<Ahead> found;
    for (const TmcDerivedLocation& location : table_->locations) {
      Ahead best;
      for (int d = 0; d < 2; ++d) {
        for (const std::uint32_t link : location.links[d]) {
          const auto it = onRoute.find(link);
          if (it == onRoute.end() || it->second < kTrafficDriveNearest || it->second > kTrafficDriveFarthest) continue;
          if (best.location == nullptr || it->second < best.metres) best = {&location, it->second, d};
        }
      }
      if (best.location != nullptr) found.push_back(best);
    }
    std::sort(found.begin(), found.end(), [](const Ahead& a, const Ahead& b) { return a.metres < b.metres; });
    std::vector<Ahead> distinct;
    std::set<std::string> roads;
    for (const Ahead& a : found) {
      if (roads.insert(a.location->road).second) distinct.push_back(a);
    }
    return distinct;
  }
  // A location with a stretch that the route never comes near.
  const TmcDerivedLocation* LocationOffTheRoute(const std::set<std::string>& usedRoads) {
    std::set<std::uint32_t> route;
    for (const DriveRouteLink& l : session_.RouteLinksAhead(1e9)) route.insert(l.link & ~link_id::kDirectionBit);
    for (const TmcDerivedLocation& location : table_->locations) {
      if (location.links[0].empty() || usedRoads.count(location.road) != 0 || location.road.empty()) continue;
      if (std::none_of(location.links[0].begin(), location.links[0].end(),
                       [&](std::uint32_t link) { return route.count(link & ~link_id::kDirectionBit) != 0; })) {
        return &location;
      }
    }
    return nullptr;
  }

  template <typename View>
  void Open(const char* form, View* view, SkinMessageHandler* handler) {
    DisplayRect area;
    ASSERT_TRUE(screen_->AreaOf(102, area.xFrom, area.xTo, area.yFrom, area.yTo));
    FormBuildRequest request;
    request.name = form;
    request.form = view;
    request.handler = handler;
    request.repaint = true;
    request.rect = &area;
    ASSERT_EQ(screen_->Manager()->LoadForm(request), SkinManager::kOk);
    open_ = form;
    ce::RunUntilIdle();
  }
  void Close() {
    screen_->Manager()->UnloadForm(open_.c_str(), 0);
    open_.clear();
    ce::RunUntilIdle();
  }

  // The screen as a person sees it, against its reviewed image. The element's box, when given, is
  // painted black first: the time of the last update comes from the wall clock.
  void Shot(const std::string& name, SkinElement* changing = nullptr) {
    const fs::path shot = BesideTestProgram(name + ".png");
    std::string error;
    ASSERT_TRUE(screen_->WritePng(shot.string(), &error)) << error;
    if (changing != nullptr) {
      Picture picture;
      ASSERT_TRUE(picture.Read(shot));
      for (int y = changing->GetScreenY(); y < changing->GetScreenY() + changing->GetHeight(); ++y) {
        for (int x = changing->GetScreenX(); x < changing->GetScreenX() + changing->GetWidth(); ++x) {
          if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
          std::fill_n(picture.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * picture.width + x) * 3, 3, 0);
        }
      }
      ASSERT_TRUE(picture.Write(shot));
    }
    const fs::path golden = fs::path(VELOMAR_SOURCE_DIR) / "guidanceui" / "tests" / "data" / (name + ".png");
    if (std::getenv("VELOMAR_UPDATE_GOLDEN")) fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(CheckShot(shot, golden, {}, name), "");
  }

  static std::string* drivePath_;
  static TmcDerivedTable* table_;
  ce::TestDeviceRoot skinDevice_;  // the test's own device, made before the session's
  DriveTrack track_;
  DriveSession session_;
  std::unique_ptr<SkinFormSession> screen_;
  std::unique_ptr<MapViewCatalogues> catalogues_;
  std::unique_ptr<TrafficMessageListView> list_;
  std::unique_ptr<TrafficMessageView> detail_;
  std::int32_t selection_ = -1;
  std::int32_t top_ = 0;
  TrafficMessage selected_;
  // Kilometres, with the skin's unit texts.
  MemorySettings unitSettings_;
  UnitManager units_{unitSettings_, [](int number) -> const char* {
                       SkinManager* skin = SkinManager::Instance();
                       return skin != nullptr ? skin->GetText(number) : nullptr;
                     }};
  std::string open_;
  std::size_t next_ = 0;
};

std::string* TrafficListDriveTest::drivePath_ = nullptr;
TmcDerivedTable* TrafficListDriveTest::table_ = nullptr;

TEST_F(TrafficListDriveTest, ListsTheRadioMessagesInTheFiltersOrderAndShowsADetail) {
  DriveTo(kTrafficDriveStart);
  ASSERT_EQ(session_.Steps().back().followState, 1) << session_.Steps().back();
  const std::vector<Ahead> ahead = LocationsAhead();
  ASSERT_GE(ahead.size(), 2u) << "derived locations on the route ahead";
  const Ahead near = ahead.front();
  const Ahead far = ahead.back();
  const TmcDerivedLocation* off = LocationOffTheRoute({near.location->road, far.location->road});
  ASSERT_NE(off, nullptr);
  RecordProperty("near", near.location->road + " " + near.location->name);
  RecordProperty("far", far.location->road + " " + far.location->name);
  RecordProperty("off", off->road + " " + off->name);

  // Slow traffic for 2 km near, roadworks for 4 km farther on, stationary traffic for 1 km off the
  // route: none closes the road, so the route stays as it is.
  TmcBroadcast slow, works, queue;
  slow.loc = near.location->code;
  slow.ld = static_cast<std::uint8_t>(near.direction);
  slow.events = {{117, 0}};
  works.loc = far.location->code;
  works.ld = static_cast<std::uint8_t>(far.direction);
  works.events = {{705, 0}};
  queue.loc = off->code;
  queue.events = {{102, 0}};
  TmcTestReceiver receiver(session_.GetTmcInput());
  ASSERT_EQ(receiver.Deliver({queue, works, slow}), 3);
  ASSERT_TRUE(session_.Settle());
  DriveTo(kTrafficDriveStart + 3);

  GuidanceInfo* info = session_.GetEngine()->GetGuidanceInfo();
  list_ = std::make_unique<TrafficMessageListView>(info, catalogues_->GetTtiLayerManager(),
                                                   TrafficListSelection{&selection_, &top_, &selected_});
  list_->SetUnitManager(&units_);
  Open(TrafficMessageListView::kFormName, list_.get(), list_.get());
  ListBox* rows = list_->GetList();
  ASSERT_NE(rows, nullptr);

  // The rows' messages are the filter's choice and order over the store: the two on the route,
  // nearest first, then the one off it (a country header may stand before it).
  std::vector<std::int32_t> listed;
  for (int i = 0; i < rows->GetEntryCount(); ++i) {
    const auto* record = reinterpret_cast<const TrafficListEntryRecord*>(rows->GetEntry(i)->userData);
    if (record != nullptr && record->messageId != 0) listed.push_back(record->messageId);
  }
  std::vector<std::int32_t> filtered;
  std::map<std::uint16_t, std::int32_t> idOfLocation;
  std::map<std::int32_t, bool> onRoute;
  std::map<std::int32_t, std::string> roadOf;
  {
    ScopedLock hold(info->lock);
    const TrafficMessageStore& store = session_.GetEngine()->GetTrafficHub()->store;
    TrafficMessageFilter filter(info->countryCode);
    TrafficMessageList chosen;
    ASSERT_TRUE(filter.Apply(store, TrafficListSettings(), chosen));
    for (const TrafficMessage* m : chosen) {
      filtered.push_back(m->id);
      ASSERT_TRUE(m->detail) << "message " << m->id << " was not placed";
      idOfLocation[m->detail->situationKey] = m->id;
      onRoute[m->id] = m->detail->onRoute != 0;
      roadOf[m->id] = m->detail->roadNumber;
    }
  }
  EXPECT_EQ(listed, filtered);
  ASSERT_EQ(filtered.size(), 3u);
  EXPECT_EQ(filtered[0], idOfLocation[near.location->code]);
  EXPECT_EQ(filtered[1], idOfLocation[far.location->code]);
  EXPECT_EQ(filtered[2], idOfLocation[off->code]);
  EXPECT_TRUE(onRoute[filtered[0]]);
  EXPECT_TRUE(onRoute[filtered[1]]);
  EXPECT_FALSE(onRoute[filtered[2]]);
  auto* listRoot = static_cast<SkinContainer*>(list_->GetRootContainer());
  SkinElement* notAvailable = listRoot->FindChildByName("TTINotAvailable");
  ASSERT_NE(notAvailable, nullptr);
  EXPECT_FALSE(notAvailable->IsVisible());
  // The first row names its road.
  const std::string firstRow = rows->GetEntry(0)->text.value_or("");
  EXPECT_FALSE(roadOf[filtered[0]].empty());
  EXPECT_NE(firstRow.find(roadOf[filtered[0]]), std::string::npos) << firstRow;
  Shot("traffic-list-drive-480x272", listRoot->FindChildByName("TimeInfo"));

  // The first row's detail: the copy the list keeps in the navigation unit.
  rows->SetSelected(0);
  list_->StoreSelection();
  EXPECT_EQ(selected_.id, filtered[0]);
  ASSERT_TRUE(selected_.detail);
  Close();
  detail_ = std::make_unique<TrafficMessageView>(info, &selected_, catalogues_->GetTtiLayerManager());
  detail_->SetUnitManager(&units_);
  Open(TrafficMessageView::kDetailFormName, detail_.get(), nullptr);
  auto* root = static_cast<SkinContainer*>(detail_->GetRootContainer());
  SkinElement* road = root->FindChildByName("TTIStreetIdentifier");
  SkinElement* text = root->FindChildByName("TTIText");
  ASSERT_NE(road, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(road->GetText(), selected_.detail->roadNumber);
  EXPECT_STRNE(road->GetText(), "");
  const std::string composed = text->GetText() != nullptr ? text->GetText() : "";
  const char* distanceLabel = screen_->Manager()->GetText(16004);
  ASSERT_NE(distanceLabel, nullptr);
  EXPECT_NE(composed.find(distanceLabel), std::string::npos) << "a distance line: " << composed;
  Shot("traffic-detail-drive-480x272");
}

}  // namespace
