// POI and traffic icons end to end over a device image with the default skin and the map compiled
// from the Neubrandenburg extract.
// - As `mapframe --root` draws them: the engine created and started through the program's host
//   with the map catalogues read from that skin (its POI category file among them). A fuel station
//   near the town centre shows the fuel icon where the frame projects it, and the search service's
//   POI worker lists it under a tap there with the fuel type's icon id.
// - The skin's traffic event types and icons handed to the drive session's engine, over the map
//   compiled with its derived TMC table: a radio closure at the location nearest the Marktplatz,
//   delivered through the session's TMC input, shows the closure icon where the frame projects the
//   message, and the traffic worker lists it under a tap there with the type's icon id.
// - The same with the POI types too and map items placed, drawn with every layer the engine has
//   active: the frame finishes, with the closure's and the POIs' icons.
// The pictures stay in map-pictures/ beside the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/NavEngineHost.h"
#include "engine/ScopedLock.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/map/MapFeature.h"
#include "engine/layers/MapQueryProvider8.h"
#include "guidance/GuidanceInfo.h"
#include "foundation/TextFunctions.h"
#include "mapview/DynMapItemSearch.h"
#include "mapview/MapViewCatalogues.h"
#include "navengine/NavEngine.h"
#include "search/MapItemProvider.h"
#include "search/tests/support/MapItemReports.h"
#include "search/SearchServiceHolder.h"
#include "slow/DefaultDeviceImage.h"
#include "support/CompiledMap.h"
#include "platform/Paths.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapframe/HostMapSession.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/skinform/SkinFormSession.h"
#include "tools/skingen/PoiIconArtwork.h"
#include "tools/skingen/TrafficIconArtwork.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/tests/support/TmcTestReceiver.h"

namespace {

namespace fs = std::filesystem;

const GeoCoord kMapIconPictureMarketPlace(53.5575, 13.2610);
constexpr int kWidth = 480;
constexpr int kHeight = 272;

// The latitude and longitude of a map point.
GeoCoord GeoOf(const MapPoint& p) {
  GeoCoord where;
  where.SetFromMapPoint(p);
  return where;
}

// A colour of the artwork as the 5:6:5 surface keeps it.
std::uint32_t MapIconPictureReduced(ArtColour c) {
  return (std::uint32_t{c.red & 0xF8u} << 16) | (std::uint32_t{c.green & 0xFCu} << 8) | (c.blue & 0xF8u);
}

class MapIconPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!image_.Make("neubrandenburg-2016.osm.bz2", "icons", &why)) {
      if (image_.Extract().path.empty()) GTEST_SKIP() << why;
      FAIL() << why;
    }
    ASSERT_TRUE(map_.Load(image_.Extract().path));
    fs::create_directories(BesideTestProgram("map-pictures"));
  }

  // The pixels of a colour within `radius` of a point of the last frame, and their bounds.
  static int CountAround(const MapFrameDrawer& drawer, int x, int y, int radius, std::uint32_t colour, GfxRect& bounds) {
    int count = 0;
    bounds = GfxRect{x + radius, y + radius, x - radius, y - radius};
    for (int py = std::max(0, y - radius); py <= std::min(kHeight - 1, y + radius); ++py) {
      for (int px = std::max(0, x - radius); px <= std::min(kWidth - 1, x + radius); ++px) {
        if (drawer.PixelAt(px, py) != colour) continue;
        ++count;
        bounds = GfxRect{std::min(bounds.left, px), std::min(bounds.top, py), std::max(bounds.right, px),
                         std::max(bounds.bottom, py)};
      }
    }
    return count;
  }

  // The fuel station (category 1) of the map nearest the market place; with named, only one with a
  // name.
  const CompiledPoi* NearestFuelStation(bool named) const {
    MapPoint centre;
    centre.SetFromGeoCoord(kMapIconPictureMarketPlace);
    const CompiledPoi* station = nullptr;
    double best = std::numeric_limits<double>::max();
    for (const CompiledPoi& poi : map_.pois) {
      const double d = std::hypot(double(poi.x) - centre.x, double(poi.y) - centre.y);
      if (poi.category == 1 && (!named || !poi.name.empty()) && d < best) {
        best = d;
        station = &poi;
      }
    }
    return station;
  }

  DefaultDeviceImage image_;
  CompiledMap map_;
};

TEST_F(MapIconPictureTest, AFuelStationShowsItsIconAndIsListedUnderATap) {
  // The fuel station nearest the market place.
  const CompiledPoi* station = NearestFuelStation(false);
  ASSERT_NE(station, nullptr) << "a fuel station in the map";
  HostMapSession session_;
  ASSERT_TRUE(session_.Start(image_.Root())) << session_.Error();
  MapFrameDrawer drawer;
  PoiTypeTable& types = session_.GetCatalogues()->GetPoiLayerManager()->GetTypeTable();
  const PoiType* fuel = types.FindByCode(MapItem::kPoiKeyBase + 1, 0);
  ASSERT_NE(fuel, nullptr) << "the skin's POI category file was read";
  ASSERT_GT(fuel->GetIconId(), 0);

  std::string error;
  ASSERT_TRUE(drawer.Start(session_.GetEngine(), kWidth, kHeight, &error)) << error;
  MapFrameView view;
  view.centre = GeoOf(MapPoint(station->x, station->y));
  view.zoom = 4;
  view.route = false;
  view.pois = true;
  ASSERT_TRUE(drawer.Draw(view));
  EXPECT_TRUE(drawer.WritePng(BesideTestProgram("map-pictures/fuel-icon.png").string()));

  // The icon's fill lies around the station's projected position: most of a 20 x 20 icon whose
  // box holds the position.
  std::int32_t px = 0, py = 0;
  ASSERT_TRUE(drawer.Project(station->x, station->y, px, py));
  EXPECT_NEAR(px, kWidth / 2, 2);
  EXPECT_NEAR(py, kHeight / 2, 2);
  GfxRect bounds;
  const int filled = CountAround(drawer, px, py, kPoiIconSize, MapIconPictureReduced(PoiIconColour(1)), bounds);
  EXPECT_GT(filled, 150) << "the fuel icon's blue";
  EXPECT_LE(bounds.right - bounds.left, kPoiIconSize);
  EXPECT_LE(bounds.bottom - bounds.top, kPoiIconSize);
  EXPECT_TRUE(bounds.left <= px && px <= bounds.right && bounds.top <= py && py <= bounds.bottom)
      << bounds << " holds " << px << "," << py;

  // The tap there lists the station with the fuel type's icon.
  MapItemProvider* pois = session_.GetEngine()->GetSearchService()->GetPoiItemWorker();
  ASSERT_NE(pois, nullptr);
  MapItemReports reports;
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

// The map screen's item search over the engine's three providers: a tap on the fuel station
// nearest the market place lists it, by its name and the fuel type's icon, among the items of
// all providers.
TEST_F(MapIconPictureTest, TheItemSearchListsTheFuelStationUnderATap) {
  const CompiledPoi* station = NearestFuelStation(true);
  ASSERT_NE(station, nullptr) << "a named fuel station in the map";
  HostMapSession session;
  ASSERT_TRUE(session.Start(image_.Root())) << session.Error();
  const PoiType* fuel =
      session.GetCatalogues()->GetPoiLayerManager()->GetTypeTable().FindByCode(MapItem::kPoiKeyBase + 1, 0);
  ASSERT_NE(fuel, nullptr);
  SearchServiceHolder* service = session.GetEngine()->GetSearchService();
  DynMapItemSearch search(service->GetPoiItemWorker(), service->GetTrafficItemWorker(), service->GetRoadItemWorker());
  ASSERT_TRUE(search.Search(TapSquare(MapPoint(station->x, station->y), 4), {4, 4}));
  // The POI worker reports, then the road worker searches and reports.
  for (int i = 0; i < 3000 && search.IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(search.IsBusy());
  const int count = search.GetCount();
  ASSERT_GE(count, 1);
  bool listed = false;
  for (int i = 0; i < count; ++i) {
    DynMapItem item;
    ASSERT_TRUE(search.GetItem(i, item));
    // The map keeps names in capitals; the item has the name as written.
    if (item.kind == DynMapItem::kPoi && CompareTextsNoCase(station->name.c_str(), item.destination.GetName()) == 0) {
      listed = true;
      EXPECT_EQ(search.GetListOf(i), 1);
      EXPECT_EQ(item.iconId, fuel->GetIconId());
    }
  }
  EXPECT_TRUE(listed) << station->name << " among " << count << " items";
  EXPECT_EQ(search.GetCurrentIndex(), -1) << "nothing is shown before the user-interface thread runs";
}

// The map compiled with its derived TMC table, the skin's catalogues and a drive session over them
// with a radio closure at the location nearest the Marktplatz.
class RadioClosureTest : public MapIconPictureTest {
 protected:
  void SetUp() override {
    MapIconPictureTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The map again, with the TMC table the compiler derives from its roads.
    MapCompilerOptions options;
    options.inputs = {ExtractPath("neubrandenburg-2016.osm.bz2")};
    MapCompiler compiler;
    ASSERT_TRUE(compiler.Run(options, compilation_));
    ASSERT_EQ(compilation_->tmcTables.size(), 1u);
    tmcMap_ = BesideTestProgram("icons-tmc-neubrandenburg.psf").string();
    const std::vector<std::uint8_t> bytes = compilation_->writer.Build();
    ASSERT_TRUE(WriteFileWhole(tmcMap_, bytes.data(), bytes.size()));
    // The location nearest the Marktplatz with a stretch in some direction.
    MapPoint market;
    market.SetFromGeoCoord(kMapIconPictureMarketPlace);
    double best = std::numeric_limits<double>::max();
    for (const TmcDerivedLocation& l : compilation_->tmcTables[0].locations) {
      const double d = std::hypot(double(l.point.x) - market.x, double(l.point.y) - market.y);
      for (int way = 0; way < 2; ++way) {
        if (l.links[way].empty() || d >= best) continue;
        best = d;
        location_ = &l;
        direction_ = way;
      }
    }
    ASSERT_NE(location_, nullptr);
    RecordProperty("location", location_->road + " " + location_->name);

    // The program's skin and its catalogues, read as the host reads them at its start.
    ce::SetDeviceRoot(image_.Root());
    ce::SetModulePath(std::u16string(HostMapSession::kProgramFolder) + u"VelomarApp.exe");
    skin_ = std::make_unique<SkinFormSession>(kWidth, kHeight);
    std::string error;
    ASSERT_TRUE(skin_->LoadSkin("VMSkin.skn", "res\\gb\\", &error)) << error;
    catalogues_ = std::make_unique<MapViewCatalogues>(skin_->Manager());
    catalogues_->Load();
  }

  void TearDown() override {
    // The icons go before the skin whose bitmaps they hold.
    if (catalogues_) catalogues_->ClearIcons();
  }

  // Starts the session over the map with the skin's traffic event types and icons (and its POI
  // types with `pois`), delivers the closure, answers where the engine placed it and starts the
  // drawer (which must go before the session) on the engine.
  void StartWithClosure(DriveSession& session, MapFrameDrawer& drawer, bool pois, MapPoint& shown) {
    ASSERT_TRUE(session.OpenMap(tmcMap_)) << session.Error();
    session.SetTrafficEvents(catalogues_->GetTtiLayerManager());
    session.SetIcons(catalogues_->GetIconRegistry());
    if (pois) session.SetPoiTypes(&catalogues_->GetPoiLayerManager()->GetTypeTable());
    ASSERT_TRUE(session.Start()) << session.Error();
    TmcBroadcast broadcast;
    broadcast.loc = location_->code;
    broadcast.ld = static_cast<std::uint8_t>(direction_);
    broadcast.events = {{401, 0}};  // closed
    TmcTestReceiver receiver(session.GetTmcInput());
    ASSERT_EQ(receiver.Deliver({broadcast}), 1);
    ASSERT_TRUE(session.Settle());

    NavEngine* engine = session.GetEngine();
    bool placed = false;
    {
      ScopedLock hold(engine->GetGuidanceInfo()->lock);
      TrafficMessageStore& store = engine->GetTrafficHub()->store;
      MapPosition p = store.messages.GetStartPosition();
      while (p != nullptr && !placed) {
        std::int32_t id = 0;
        TrafficMessage* m = nullptr;
        store.messages.GetNextAssoc(p, id, m);
        if (m == nullptr || !m->detail || m->detail->situationKey != location_->code || !m->detail->position) continue;
        shown = *m->detail->position;
        placed = true;
      }
    }
    ASSERT_TRUE(placed) << "the closure was not placed on the map";
    MapPoint market;
    market.SetFromGeoCoord(kMapIconPictureMarketPlace);
    EXPECT_LT(std::hypot(double(shown.x) - market.x, double(shown.y) - market.y), 1000.0);
    std::string error;
    ASSERT_TRUE(drawer.Start(engine, kWidth, kHeight, &error)) << error;
  }

  // The triangle of a message off the route, with its orange edge, around the projected place.
  static void ExpectClosureIcon(const MapFrameDrawer& drawer, const MapPoint& shown) {
    std::int32_t px = 0, py = 0;
    ASSERT_TRUE(drawer.Project(shown.x, shown.y, px, py));
    GfxRect bounds;
    const int edge = CountAround(drawer, px, py, kTrafficIconWidth, MapIconPictureReduced(kTrafficOtherEdge), bounds);
    EXPECT_GT(edge, 40) << "the closure icon's edge";
    EXPECT_LE(bounds.right - bounds.left, kTrafficIconWidth);
    EXPECT_LE(bounds.bottom - bounds.top, kTrafficIconHeight);
    EXPECT_TRUE(bounds.left <= px && px <= bounds.right && bounds.top <= py && py <= bounds.bottom)
        << bounds << " holds " << px << "," << py;
  }

  std::unique_ptr<MapCompilation> compilation_;
  std::string tmcMap_;
  const TmcDerivedLocation* location_ = nullptr;
  int direction_ = 0;
  std::unique_ptr<SkinFormSession> skin_;
  std::unique_ptr<MapViewCatalogues> catalogues_;
};

TEST_F(RadioClosureTest, ARadioClosureAtTheMarktplatzShowsItsIconAndIsListedUnderATap) {
  const TtiEventType* closure = catalogues_->GetTtiLayerManager()->FindEventType(14);
  ASSERT_NE(closure, nullptr);
  ASSERT_GT(closure->GetBitmap(false), 0);
  DriveSession session;
  MapFrameDrawer drawer;
  MapPoint shown;
  StartWithClosure(session, drawer, false, shown);
  if (HasFatalFailure()) return;
  MapFrameView view;
  view.centre = GeoOf(shown);
  view.zoom = 4;
  view.route = false;
  view.traffic = true;
  ASSERT_TRUE(drawer.Draw(view));
  EXPECT_TRUE(drawer.WritePng(BesideTestProgram("map-pictures/traffic-closure.png").string()));
  ExpectClosureIcon(drawer, shown);

  // The tap there lists the message with the closure's icon for a message off the route.
  NavEngine* engine = session.GetEngine();
  MapItemProvider* messages = engine->GetSearchService()->GetTrafficItemWorker();
  ASSERT_NE(messages, nullptr);
  MapItemReports reports;
  ASSERT_TRUE(messages->Search(TapSquare(shown, 4), {4, 4}, &reports));
  ASSERT_TRUE(reports.Wait());
  ASSERT_EQ(reports.status, MapItemListener::kItems);
  ASSERT_EQ(reports.items.size(), 1u);
  EXPECT_EQ(reports.items[0].kind, DynMapItem::kTrafficMessage);
  EXPECT_EQ(reports.items[0].iconId, closure->GetBitmap(false));
  ASSERT_NE(reports.items[0].GetDetail(), nullptr);
  EXPECT_EQ(reports.items[0].GetDetail()->GetPosition(false), closure->GetPosition(false));
  engine->GetSearchService()->ShutdownWorkers();
}

// A frame of every layer the engine has active (the request names none), with the skin's traffic
// event types, POI types and icons, a radio closure and map items placed as the destination
// screens and a tap place them: it finishes, and the closure and the POIs around it show their
// icons.
TEST_F(RadioClosureTest, EveryActiveLayerShowsTheClosureAndThePoisAroundIt) {
  DriveSession session;
  MapFrameDrawer drawer;
  MapPoint shown;
  StartWithClosure(session, drawer, true, shown);
  if (HasFatalFailure()) return;
  NavEngine* engine = session.GetEngine();
  MapItemEditor* items = engine->GetProvider8Interface();
  ASSERT_NE(items, nullptr);
  for (const std::uint32_t key : {0xFF000001u, 0xFF000003u}) {
    MapItem item;
    item.key = key;
    item.x = shown.x + 200;
    item.y = shown.y;
    items->AddItem(item);
  }
  MapFrameView view;
  view.centre = GeoOf(shown);
  view.zoom = 4;
  view.everyActiveLayer = true;
  for (const bool perspective : {false, true}) {
    view.perspective = perspective;
    ASSERT_TRUE(drawer.Draw(view)) << "the frame did not finish, tilted " << perspective;
  }
  view.perspective = false;
  ASSERT_TRUE(drawer.Draw(view));
  EXPECT_TRUE(drawer.WritePng(BesideTestProgram("map-pictures/every-layer.png").string()));
  ExpectClosureIcon(drawer, shown);

  // The POIs of the map around the closure: those that show their icon's fill where the frame
  // projects them (icons that would overlap an earlier one are left out).
  int inView = 0, drawn = 0;
  for (const CompiledPoi& poi : map_.pois) {
    std::int32_t px = 0, py = 0;
    if (poi.category < 1 || poi.category > kPoiIcons || !drawer.Project(poi.x, poi.y, px, py) || px < 0 ||
        py < 0 || px >= kWidth || py >= kHeight) {
      continue;
    }
    ++inView;
    GfxRect bounds;
    const std::uint32_t fill = MapIconPictureReduced(PoiIconColour(poi.category));
    if (CountAround(drawer, px, py, kPoiIconSize / 2, fill, bounds) > 50) ++drawn;
  }
  RecordProperty("pois", std::to_string(drawn) + " of " + std::to_string(inView));
  ASSERT_GT(inView, 0);
  EXPECT_GE(drawn, inView / 5) << "of " << inView << " POIs in the view";
  engine->GetSearchService()->ShutdownWorkers();
}

}  // namespace
