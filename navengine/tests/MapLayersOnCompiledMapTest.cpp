// The map layers on the map compiled from the real Neubrandenburg extract (the map compiler runs
// in the test, about two seconds): the road layer's runs for a 480 x 272 view at three scales
// against the compiler's own links (every visible stretch drawn, nothing invisible, labels by the
// German name category), the overview areas and lines, POIs in draw-level order against the
// compiler's POIs, traffic symbols on the drawn roads with their headings, and the host's map
// items.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "engine/GeoCoord.h"
#include "engine/NameCodec.h"
#include "engine/ScopedLock.h"
#include "engine/layers/FlaggedPoint.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/layers/MapQueryProvider3.h"
#include "engine/layers/MapQueryProvider5.h"
#include "engine/layers/MapQueryProvider8.h"
#include "engine/layers/OverviewBlock.h"
#include "navengine/MapQueryProvider6.h"
#include "engine/tests/support/LayerTestKit.h"
#include "guidance/GuidanceInfo.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/OsmTagMapping.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

using namespace layerkit;

namespace {

constexpr std::uint8_t kGermany = 49;

// The compiled map and what the compiler made of the extract, shared by the tests of this program.
struct CompiledNeubrandenburg {
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<MapCompilation> compilation;
  std::string error;

  static const CompiledNeubrandenburg& Get() {
    static const CompiledNeubrandenburg map = Compile();
    return map;
  }

 private:
  static CompiledNeubrandenburg Compile() {
    CompiledNeubrandenburg map;
    // The copy of the extract that the device image is compiled from.
    const std::filesystem::path extract = std::filesystem::path(VELOMAR_SOURCE_DIR) / "data" / "neubrandenburg-2016.osm.bz2";
    if (!std::filesystem::exists(extract)) {
      map.error = "missing " + extract.string();
      return map;
    }
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {extract.string()};
    if (!compiler.Run(options, map.compilation)) {
      map.error = compiler.Error();
      return map;
    }
    map.bytes = map.compilation->writer.Build();
    return map;
  }
};

// A view of 480 x 272 pixels around a point.
struct View {
  std::uint16_t scale;
  std::uint16_t unitsPerPixel;
  IntRect rect;
};

View ViewAround(const MapPoint& centre, std::uint16_t scale, std::uint16_t unitsPerPixel) {
  const int w = 240 * unitsPerPixel, h = 136 * unitsPerPixel;
  return {scale, unitsPerPixel, IntRect(centre.x - w, centre.y + h, centre.x + w, centre.y - h)};
}

// The length of the part of a stretch inside the view (the compiler may cut a long stretch into
// pieces, of which only those that meet the view are drawn).
double VisibleLength(const IntRect& view, int x1, int y1, int x2, int y2) {
  if (!view.ClipLine(x1, y1, x2, y2)) return 0;
  return std::hypot(double(x2) - x1, double(y2) - y1);
}

class CompiledMapLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledNeubrandenburg& map = CompiledNeubrandenburg::Get();
    if (!map.error.empty() && map.bytes.empty()) GTEST_SKIP() << map.error;
    compilation = map.compilation.get();
    stack = std::make_unique<MapStack>(std::vector<std::vector<std::uint8_t>>{map.bytes});
    ASSERT_TRUE(stack->Usable());
    // The town centre of Neubrandenburg.
    centre.SetFromGeoCoord(GeoCoord(53.5570, 13.2610));
    ASSERT_TRUE(compilation->network.bounds.ContainsPoint(centre.x, centre.y));
  }

  const MapCompilation* compilation = nullptr;
  std::unique_ptr<MapStack> stack;
  MapPoint centre;
};

TEST_F(CompiledMapLayersTest, RoadLayerDrawsEveryVisibleStretchWithLabelsAtThreeScales) {
  MapQueryProvider3 roads;
  roads.Bind(&stack->cache, stack->Info(), &stack->locks);
  roads.Activate();
  // Views of 480 x 272 pixels at 2, 8 and 40 map units per pixel, at scales of five, four and four
  // road levels up to the widest the road layer draws. The queries pass over no point (tolerance
  // 0), so the drawn length is the compiler's length.
  const View views[] = {ViewAround(centre, 15, 2), ViewAround(centre, 30, 8), ViewAround(centre, 39, 40)};
  std::set<std::string> allNumberLabels;
  std::map<std::string, std::set<int>> kindsOfNumber;  // as the labels carry them
  for (std::size_t v = 0; v < 3; ++v) {
    const View& view = views[v];
    SCOPED_TRACE(::testing::Message() << "scale " << view.scale << " view " << view.rect);
    LevelList levels;
    std::uint16_t minScale = 0, maxScale = 0;
    roads.GetLevels(1, LayerViewParams{0, view.scale}, minScale, maxScale, levels);
    ASSERT_FALSE(levels.empty());
    Output out(100000, 30000, 100, 4000);
    for (std::uint8_t level : levels) {
      ASSERT_EQ(roads.QueryType1(view.rect, LayerViewParams{0, view.scale}, level, &out.lists),
                MapQueryProvider::kQueryFinished);
    }
    ASSERT_LT(out.lists.features.GetCount(), out.lists.features.GetCapacity());

    // What the compiler put on those levels and the view shows of it.
    double expectedLength = 0;
    std::set<std::string> visibleNames, visibleNumbers;
    std::size_t visibleLinks = 0;
    for (const RoadLink& link : compilation->links) {
      const NetworkRoad& road = compilation->network.roads[link.road];
      if (std::find(levels.begin(), levels.end(), road.attributes.level) == levels.end()) continue;
      bool seen = false;
      for (std::size_t i = 1; i < link.points.size(); ++i) {
        const MapPoint& a = link.points[i - 1];
        const MapPoint& b = link.points[i];
        if (!view.rect.ClipLineVarArgs(a.x, a.y, b.x, b.y)) continue;
        expectedLength += VisibleLength(view.rect, a.x, a.y, b.x, b.y);
        seen = true;
      }
      if (!seen) continue;
      ++visibleLinks;
      if (!road.name.empty()) visibleNames.insert(road.name);
      for (const std::string& ref : road.refs) visibleNumbers.insert(ref);
    }

    double drawnLength = 0;
    std::set<std::string> numberLabels, nameLabels;
    for (std::uint32_t i = 0; i < out.lists.features.GetCount(); ++i) {
      const MapFeature& f = out.lists.features[i];
      const std::vector<MapListPoint> points = RunPoints(out.lists, f);
      for (std::size_t k = 1; k < points.size(); ++k) {
        // Every stretch of a run meets the view.
        EXPECT_TRUE(view.rect.ClipLineVarArgs(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y))
            << f << " stretch " << k;
        drawnLength += VisibleLength(view.rect, points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
      }
      EXPECT_GE(f.kind, 1);
      EXPECT_LE(f.kind, 7);
      if (f.LabelKind() == MapFeature::kNumberLabel) {
        const std::uint8_t* label = out.pool.numberLabels.Get(static_cast<std::uint32_t>(f.label));
        // Category 1 is the name part's country; road numbers are typed names of their
        // road-number class.
        EXPECT_EQ(label[1], kGermany);
        numberLabels.insert(LabelText(label, 2));
        kindsOfNumber[LabelText(label, 2)].insert(label[2]);
      } else if (f.LabelKind() == MapFeature::kNameLabel) {
        nameLabels.insert(LabelText(out.pool.nameLabels.Get(static_cast<std::uint32_t>(f.label)), 0));
      }
    }
    // (clipping rounds each cut end to whole map units)
    EXPECT_NEAR(drawnLength, expectedLength, expectedLength * 1e-3 + 2);
    EXPECT_GE(out.lists.features.GetCount(), visibleLinks);

    // German road numbers show without their letter ("B96" as "96") and carry the class of that
    // letter; every street name is the title-cased name of a visible road.
    for (const std::string& number : numberLabels) {
      bool found = false;
      for (const std::string& ref : visibleNumbers) {
        found = found || (ref.substr(1) == number && kindsOfNumber[number].count(RoadNumberClass(kGermany, ref)) != 0);
      }
      EXPECT_TRUE(found) << "[" << number << "] " << ::testing::PrintToString(visibleNumbers);
      allNumberLabels.insert(number);
    }
    std::set<std::string> titled;
    for (std::string name : visibleNames) {
      TitleCaseName(name.data());
      titled.insert(name.c_str());
    }
    for (const std::string& name : nameLabels) EXPECT_TRUE(titled.count(name)) << name;
    if (v == 0) {
      EXPECT_FALSE(nameLabels.empty());
      EXPECT_GT(nameLabels.size(), titled.size() / 2);
    }
  }
  // The B 96 and the B 104 cross the town (the extract types them "B 96" and "B 104", the map
  // stores "B96" and "B104").
  EXPECT_TRUE(allNumberLabels.count("96")) << ::testing::PrintToString(allNumberLabels);
  EXPECT_TRUE(allNumberLabels.count("104")) << ::testing::PrintToString(allNumberLabels);
  // Both are Bundesstrassen: class 3, the yellow shield's.
  EXPECT_EQ(kindsOfNumber["96"], std::set<int>{3});
  EXPECT_EQ(kindsOfNumber["104"], std::set<int>{3});
}

TEST_F(CompiledMapLayersTest, OverviewAreasAndLinesOfTheWholeTown) {
  for (std::uint8_t flag : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "flag " << int(flag));
    MapQueryProvider2 overview(flag);
    overview.Bind(&stack->cache, stack->Info(), &stack->locks);
    overview.Activate();
    // Overview levels 2 and 3, which show the whole town with its land use, lake and main roads
    // (the coarser ones, for views of a country, leave out what is smaller than a few kilometres).
    for (const std::uint16_t scale : {std::uint16_t{200}, std::uint16_t{100}}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale);
      const View view = ViewAround(centre, scale, 60);
      LevelList levels;
      std::uint16_t minScale = 0, maxScale = 0;
      overview.GetLevels(1, LayerViewParams{60, scale}, minScale, maxScale, levels);
      ASSERT_EQ(levels, LevelList{5});
      EXPECT_LE(minScale, scale);
      EXPECT_GE(maxScale, scale);
      Output out(60000, 8000, 500, 2000);
      ASSERT_EQ(overview.QueryType32(view.rect, LayerViewParams{60, scale}, 5, &out.lists),
                MapQueryProvider::kQueryFinished);
      ASSERT_GT(out.lists.areas.GetCount(), 0u);
      std::map<int, int> styles;
      for (std::uint32_t i = 0; i < out.lists.areas.GetCount(); ++i) {
        const MapAreaItem& a = out.lists.areas[i];
        ++styles[a.style];
        ASSERT_GE(a.pointCount, 3);
        IntRect box(INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX);
        for (int k = 0; k < a.pointCount; ++k) {
          const FlaggedPoint& p = out.lists.areaPoints[static_cast<std::uint32_t>(a.firstPoint + k)];
          box.left = std::min(box.left, FlaggedPoint::Value(p.x));
          box.right = std::max(box.right, FlaggedPoint::Value(p.x));
          box.bottom = std::min(box.bottom, FlaggedPoint::Value(p.y));
          box.top = std::max(box.top, FlaggedPoint::Value(p.y));
        }
        EXPECT_TRUE(box.Intersects(view.rect)) << a;
      }
      // Water (the Tollensesee), forest and built-up land: styles 11, 21 and 16.
      EXPECT_GT(styles[11], 0);
      EXPECT_GT(styles[21], 0);
      EXPECT_GT(styles[16], 0);
      EXPECT_EQ(styles.size(), 3u);
      // Major roads are overview lines numbered with the first country's category.
      ASSERT_GT(out.lists.features.GetCount(), 0u);
      int numbered = 0, bundesstrassen = 0;
      std::set<std::string> numbers;
      for (std::uint32_t i = 0; i < out.lists.features.GetCount(); ++i) {
        const MapFeature& f = out.lists.features[i];
        if (f.LabelKind() != MapFeature::kNumberLabel) continue;
        const std::uint8_t* label = out.pool.numberLabels.Get(static_cast<std::uint32_t>(f.label));
        EXPECT_EQ(label[1], kGermany);
        // Road-number classes 2 to 5 (A, B, L and K numbers).
        EXPECT_GE(label[2], 2);
        EXPECT_LE(label[2], 5);
        ++numbered;
        bundesstrassen += label[2] == 3;
        numbers.insert(LabelText(label, 2));
      }
      EXPECT_GT(numbered, 0);
      EXPECT_GT(bundesstrassen, 0);
      // Without their letter, as the road layer shows them.
      EXPECT_TRUE(numbers.count("96")) << ::testing::PrintToString(numbers);
    }
  }
}

TEST_F(CompiledMapLayersTest, PoisComeInDrawLevelOrderAsTheCompilerPlacedThem) {
  // Draw levels that run against the category codes: higher codes are drawn first.
  PoiCatalog catalog;
  for (std::uint16_t code = 1; code <= 30; ++code) catalog.AddCategory(code, static_cast<std::uint8_t>(31 - code));
  MapQueryProvider5 pois(&catalog);
  pois.Bind(&stack->cache, stack->Info(), &stack->locks);
  pois.Activate();
  const View view = ViewAround(centre, 30, 4);
  Output out(100, 100, 4000);
  ASSERT_EQ(pois.QueryType8(view.rect, LayerViewParams{4, 30}, 10, &out.lists), MapQueryProvider::kQueryFinished);
  ASSERT_GT(out.lists.items.GetCount(), 20u);
  ASSERT_LT(out.lists.items.GetCount(), out.lists.items.GetCapacity());
  std::map<std::uint16_t, int> drawn;
  std::uint32_t previousCode = 31;
  for (std::uint32_t i = 0; i < out.lists.items.GetCount(); ++i) {
    const MapItem& item = out.lists.items[i];
    const std::uint32_t code = item.key - MapItem::kPoiKeyBase;
    EXPECT_LE(code, previousCode) << "item " << i;
    previousCode = code;
    EXPECT_TRUE(view.rect.ContainsPoint(item.x, item.y));
    ++drawn[static_cast<std::uint16_t>(code)];
  }
  // The compiler's POIs in the view, category by category.
  std::map<std::uint16_t, int> placed;
  for (const NetworkPoi& poi : compilation->network.pois) {
    if (poi.category >= 1 && poi.category <= 30 && view.rect.ContainsPoint(poi.point.x, poi.point.y)) {
      ++placed[poi.category];
    }
  }
  EXPECT_EQ(drawn, placed);
}

TEST_F(CompiledMapLayersTest, TrafficSymbolsSitOnDrawnRoadsWithTheirHeadings) {
  const View view = ViewAround(centre, 30, 2);
  MapQueryProvider3 roads;
  roads.Bind(&stack->cache, stack->Info(), &stack->locks);
  roads.Activate();
  Output drawn(30000, 8000, 100, 4000);
  for (std::uint16_t level = 0; level < 4; ++level) {
    ASSERT_EQ(roads.QueryType1(view.rect, LayerViewParams{2, 30}, level, &drawn.lists), MapQueryProvider::kQueryFinished);
  }
  ASSERT_GT(drawn.lists.features.GetCount(), 5u);

  // A message on the first stretch of some drawn runs, pointing along the road.
  RecursiveLock snapshotLock;
  GuidanceInfo guidance;
  guidance.lock = &snapshotLock;
  TrafficMessageStore store;
  store.SetLockable(&snapshotLock);
  TtiCatalog catalog;
  catalog.Add(101);
  Locks locks;
  MapQueryProvider6 traffic(&locks, &catalog);
  traffic.SetGuidanceInfo(&guidance);
  traffic.Activate();
  std::vector<std::unique_ptr<TrafficMessage>> messages;
  std::map<std::pair<int, int>, int> expectedHeading;
  for (std::uint32_t i = 0; i < drawn.lists.features.GetCount() && messages.size() < 12; i += 3) {
    const std::vector<MapListPoint> points = RunPoints(drawn.lists, drawn.lists.features[i]);
    if (!view.rect.ContainsPoint(points[0].x, points[0].y) || expectedHeading.count({points[0].x, points[0].y})) continue;
    const MapPoint from(points[0].x, points[0].y), to(points[1].x, points[1].y);
    auto m = std::make_unique<TrafficMessage>();
    m->id = static_cast<std::int32_t>(messages.size() + 1);
    m->events.Add(TrafficEvent{0, 255, 101});
    m->detail = std::make_unique<TrafficMessageDetail>();
    m->detail->position = std::make_unique<MapPoint>(from);
    m->detail->heading = static_cast<std::int16_t>(to.HeadingTo(from));
    {
      ScopedLock hold(&snapshotLock);
      TrafficChangeSet changes;
      store.AddMessage(m.get(), changes);
    }
    // The symbol's heading is the compass heading of the road from its first point.
    const double compass = std::atan2(double(to.x) - from.x, double(to.y) - from.y) * 180.0 / M_PI;
    expectedHeading[{from.x, from.y}] = static_cast<int>(std::lround(compass < 0 ? compass + 360 : compass)) % 360;
    messages.push_back(std::move(m));
  }
  ASSERT_GE(messages.size(), 5u);
  guidance.SetTrafficStore(&store, 1);
  EXPECT_EQ(traffic.HasChanged(16), 1);

  Output out;
  ASSERT_EQ(traffic.QueryType16(view.rect, LayerViewParams{2, 30}, 20, &out.lists), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(out.lists.trafficItems.GetCount(), messages.size());
  for (std::uint32_t i = 0; i < out.lists.trafficItems.GetCount(); ++i) {
    const TrafficItem& item = out.lists.trafficItems[i];
    SCOPED_TRACE(item);
    ASSERT_TRUE(expectedHeading.count({item.x, item.y}));
    const int expected = expectedHeading[{item.x, item.y}];
    const int difference = std::abs(item.heading % 360 - expected);
    EXPECT_LE(std::min(difference, 360 - difference), 1);
    EXPECT_EQ(item.eventCode, 101u);
  }
  traffic.Deactivate();
}

TEST_F(CompiledMapLayersTest, HostItemsAtPoisOfTheMap) {
  // The host marks the first POIs of the view, then takes some of them away again.
  PoiCatalog catalog;
  for (std::uint16_t code = 1; code <= 30; ++code) catalog.AddCategory(code, 1, 1, 50);
  const std::uint32_t kMarker = 0x05000000;
  catalog.Add(kMarker, 1, 1, 100);
  const View view = ViewAround(centre, 30, 4);
  MapQueryProvider5 pois(&catalog);
  pois.Bind(&stack->cache, stack->Info(), &stack->locks);
  pois.Activate();
  Output found(100, 100, 4000);
  ASSERT_EQ(pois.QueryType8(view.rect, LayerViewParams{4, 30}, 10, &found.lists), MapQueryProvider::kQueryFinished);
  ASSERT_GE(found.lists.items.GetCount(), 20u);

  Locks locks;
  MapQueryProvider8 items(&locks, &catalog);
  items.Activate();
  MapItemEditor* edit = items.GetEditor();
  for (std::uint32_t i = 0; i < 20; ++i) {
    MapItem marker = found.lists.items[i];
    if (i % 2 == 1) marker.key = kMarker;
    edit->AddItem(marker);
  }
  EXPECT_EQ(items.GetItemCount(), 16u);
  EXPECT_EQ(items.HasChanged(8), 1);
  Output out;
  ASSERT_EQ(items.QueryType8(view.rect, LayerViewParams{4, 80}, 0, &out.lists), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.items.GetCount(), 8u);  // the POI types end at 50: only the markers
  edit->RemoveByKey(kMarker);
  out.Clear();
  ASSERT_EQ(items.QueryType8(view.rect, LayerViewParams{4, 30}, 0, &out.lists), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(out.lists.items.GetCount(), 8u);
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(out.lists.items[i], found.lists.items[2 * i]);
}

}  // namespace
