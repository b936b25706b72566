// Icons and shields after the geometry of a frame, with doubles of the program's icon registry,
// road icon set and type catalogues: traffic arrows, shields with and without a text box, POI
// icons (overlap, reserved types, a full list), named icons by order key, and drawing order.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/tests/support/LayerTestKit.h"
#include "render/IconRegistry.h"
#include "render/MapIcon.h"
#include "render/MapRenderer.h"
#include "render/RoadIconSet.h"
#include "support/RendererFixture.h"

namespace {

using rendertest::MapRendererTest;

// An icon of a size, centred on the point it is drawn at.
class Icon : public MapIcon {
 public:
  Icon(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // The edges are inclusive, hence the - 1. An even size has its spare pixel left of and above the
  // centre: 20 x 16 at (240, 136) covers 230 to 249 and 128 to 143.
  GfxRect ImageRectAt(int x, int y) const override { return GfxRect{x - w_ / 2, y - h_ / 2, x - w_ / 2 + w_ - 1, y - h_ / 2 + h_ - 1}; }

 private:
  int w_, h_;
};

class Registry : public IconRegistry {
 public:
  void Add(std::int32_t id, int w, int h) { icons_[id] = std::make_unique<Icon>(w, h); }
  // An unknown id gives null. The registry keeps ownership, and a found pointer holds until Add is
  // called again for the same id, which destroys the old icon.
  const MapIcon* FindIcon(std::int32_t id) override {
    auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second.get();
  }
  void Lock() override { ++locks; }
  void Unlock() override { --locks; }
  // Lock adds one and Unlock takes one away, so zero after a frame means the calls balance. The
  // order of the calls is not checked.
  int locks = 0;

 private:
  std::map<std::int32_t, std::unique_ptr<Icon>> icons_;
};

class ShieldDef : public RoadIconDef {
 public:
  const RoadIconVariant* GetVariant(int index) const override {
    return index >= 0 && index < static_cast<int>(variants.size()) ? &variants[static_cast<std::size_t>(index)] : nullptr;
  }
  // Takes the first variant in list order that has room, not the tightest: with capacities 4 and 2
  // in that order, a request for 2 gets the 4. List variants by rising capacity if the tightest is
  // wanted.
  const RoadIconVariant* FindVariant(int characters) const override {
    for (const RoadIconVariant& v : variants) {
      if (v.characters >= characters) return &v;
    }
    return nullptr;
  }
  Colour GetTextColour() const override { return textColour; }
  Colour GetTextBackgroundColour() const override { return Colour(); }
  int GetFont() const override { return font; }
  std::vector<RoadIconVariant> variants;
  Colour textColour;
  int font = 0;
};

class Shields : public RoadIconSet {
 public:
  // Looks up with find, so an unknown key gives null and adds no empty definition, as defs[key]
  // would.
  const RoadIconDef* FindDefinition(int key) override {
    auto it = defs.find(key);
    return it == defs.end() ? nullptr : &it->second;
  }
  std::map<int, ShieldDef> defs;
};

constexpr std::uint32_t kPoi = MapItem::kPoiKeyBase + 7;

class IconPlacementTest : public MapRendererTest {
 protected:
  // Expected pixels in the tests follow from these sizes. The 30 x 20 shield, for example, gives
  // the offsets -15 and -10, so a changed size needs changed expectations.
  IconPlacementTest() {
    renderer.SetResources(&shields, &registry, &poiTypes, &ttiTypes);
    registry.Add(1, 20, 16);  // traffic
    registry.Add(2, 12, 12);  // POI
    registry.Add(3, 30, 20);  // shield
    registry.Add(4, 16, 16);  // named icon
    registry.Add(5, 4, 4);    // small POI
  }
  // Offsets are map units from the view's centre, with dy growing upwards on the screen. Only key
  // and position are set here; the item is returned so that a test can add a label.
  MapItem* AddItem(std::uint32_t key, int dx, int dy, bool area = false) {
    MapItem* item = area ? Out().areaItems.Next() : Out().items.Next();
    item->key = key;
    item->x = frame.settings.centreX + dx;
    item->y = frame.settings.centreY + dy;
    return item;
  }
  // The screen pixel of a point relative to the centre in the flat view (1 unit per pixel).
  static std::pair<int, int> Pixel(int dx, int dy) { return {240 + dx, 136 - dy}; }
  std::vector<std::string> Images() { return canvas.Calls("image"); }

  Registry registry;
  Shields shields;
  layerkit::PoiCatalog poiTypes;
  layerkit::TtiCatalog ttiTypes;
};

TEST_F(IconPlacementTest, ATrafficArrowPointsDownWhenItsHeadingIsTheMaps) {
  layerkit::TtiType& type = ttiTypes.Add(101);
  // Both icons get the same id, so the image does not depend on whether the message lies on the
  // route; the brush colour checked below does.
  type.icon = type.onRouteIcon = 1;
  frame.settings.heading = 30;
  TrafficItem* t = Out().trafficItems.Next();
  t->eventCode = 101;
  t->heading = 30;
  t->x = frame.settings.centreX;
  t->y = frame.settings.centreY;
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(buffers.placement.trafficIcons.size(), 1u);
  // The outline's points are read by index below, so their number must hold first. Point 4 is the
  // tip and point 0 lies level with the icon's centre.
  ASSERT_EQ(canvas.lastFlagged.size(), 7u);
  // L = max(20, 16) + 5: the tip 25 pixels straight below the icon's centre.
  EXPECT_EQ(canvas.lastFlagged[4].X(), 240);
  EXPECT_EQ(canvas.lastFlagged[4].Y(), 136 + 25);
  EXPECT_EQ(canvas.lastFlagged[0].Y(), 136);
  EXPECT_GE(IndexOf("brush 128 128 128 255"), 0) << "grey: not on the route";
  EXPECT_LT(IndexOf("flagged"), IndexOf("image 230 128")) << "the icon covers the arrow's root";

  // A message 90 degrees more than the map (newly placed): the arrow turns a quarter.
  t->heading = 120;
  // Drops the entry placed by the first frame, so that the item is placed afresh with its new
  // heading.
  buffers.placement.trafficIcons.clear();
  ASSERT_GT(DrawAll(), 0);
  // 120 - 30 = 90 degrees turns the 25 pixels from vertical to horizontal. The absolute value
  // accepts either side.
  EXPECT_EQ(std::abs(canvas.lastFlagged[4].X() - 240), 25);
  EXPECT_EQ(canvas.lastFlagged[4].Y(), 136);
  EXPECT_EQ(registry.locks, 0) << "every lock released";
}

TEST_F(IconPlacementTest, ShieldsWriteTheirNumberIntoTheTextBoxOrTheImage) {
  struct Case {
    const char* what;
    bool textBox;
    GfxRect expected;  // relative to the anchor's pixel
  } const cases[] = {
      {"no text box: the image's rectangle", false, {-15, -10, 14, 9}},
      {"a 20 x 10 text box, centred", true, {-10, -5, 9, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadIconVariant two;
    two.imageId = 3;
    two.hasTextBox = c.textBox;
    // The box is 20 x 10 with inclusive edges (2 to 21, 3 to 12). Only its size shows in the
    // expected rectangle: kept at its place in the image it would start at -15 + 2 = -13, not at
    // -10.
    two.boxLeft = 2;
    two.boxTop = 3;
    two.boxRight = 21;
    two.boxBottom = 12;
    shields.defs[102].variants = {RoadIconVariant{}, two};  // one character: none; two: this
    shields.defs[102].textColour = rendertest::Rgba(0, 0, 200);
    shields.defs[102].font = 33;
    // Both cases share one fixture, so the first case's road, label, placed shield and recorded
    // calls must go. Otherwise features[0] below would still be the old road and the counts of one
    // would cover both cases.
    Out().features.Clear();
    Out().points.Clear();
    buffers.GetBlockSet()->numberLabels.Empty();
    buffers.placement.shields.clear();
    canvas.Clear();
    canvas.textRects.clear();
    PascalName number;
    number.AssignWithCodes(1, 2, "96");
    AddRoad(-100, 100, 0, 3);
    Out().features[0].SetKind32(buffers.GetBlockSet()->numberLabels.Add(number.Data()));
    ASSERT_GT(DrawAll(), 0);
    ASSERT_EQ(buffers.placement.shields.size(), 1u);
    const ShieldLabel& shield = buffers.placement.shields[0];
    // The anchor is read back from the placement, so the test fixes the layout around it but not
    // where along the road the shield lands.
    const auto [px, py] = Pixel(shield.anchorX - frame.settings.centreX, shield.anchorY - frame.settings.centreY);
    EXPECT_EQ(canvas.Calls("image"), (std::vector<std::string>{"image " + std::to_string(px - 15) + " " + std::to_string(py - 10)}));
    ASSERT_EQ(canvas.Calls("text 96").size(), 1u);
    EXPECT_EQ(canvas.textRects.back(), (GfxRect{px + c.expected.left, py + c.expected.top, px + c.expected.right,
                                                py + c.expected.bottom}));
    EXPECT_GE(IndexOf("font 33"), 0);
    EXPECT_GE(IndexOf("pen 0 0 200 255"), 0);
    for (const ShieldCandidate& s : renderer.ShieldCandidates()) EXPECT_EQ(s.total + s.best, 0u) << "cleared after the frame";
  }
}

TEST_F(IconPlacementTest, PoiIconsLeaveOutOverlapsButReservedItemsAlwaysShow) {
  poiTypes.Add(kPoi, 10, 1, 65535).iconId = 2;
  poiTypes.Add(0xFF000001, 10, 1, 65535).iconId = 2;
  AddItem(kPoi, 0, 0);
  // Icon 2 is 12 pixels wide: centred at 240 it spans 234 to 245, at 245 it spans 239 to 250. The
  // next one, at 280, starts at 274 and is clear of both.
  AddItem(kPoi, 5, 0);    // overlaps the first
  AddItem(kPoi, 40, 0);   // free
  // At 243 it spans 237 to 248 and would fail the same overlap test. It goes into specialItems
  // instead, so poiIcons stays at two.
  AddItem(0xFF000001, 3, 0);  // a reserved type, over the others
  ASSERT_GT(DrawAll(), 0);
  EXPECT_EQ(buffers.placement.poiIcons.size(), 2u);
  ASSERT_EQ(buffers.placement.specialItems.size(), 1u);
  // POI icons from the last entry to the first, the special item last of all.
  const std::vector<std::string> images = Images();
  ASSERT_EQ(images.size(), 3u);
  // POI images are recorded at the item's own pixel, 240 + 40, without the half size that the
  // traffic and shield images have taken off.
  EXPECT_EQ(images[0], "image 280 136");
  EXPECT_EQ(images[1], "image 240 136");
  EXPECT_EQ(images[2], "image 243 136");
}

TEST_F(IconPlacementTest, AFullPoiListEndsTheStep) {
  poiTypes.Add(kPoi, 10, 1, 65535).iconId = 5;
  const int limit = buffers.GetLimits().poiIcons;
  int lookups[2] = {0, 0};
  for (const int items : {limit + 10, limit + 60}) {
    // The list filled in the first round has to be emptied too, or the second round would start at
    // the limit.
    Out().items.Clear();
    buffers.placement.poiIcons.clear();
    // A grid of 46 columns, 10 pixels apart, from x = 10 to 460; item 46 starts the second row.
    // The 4 x 4 icons never touch, so only the limit can keep one out.
    for (int i = 0; i < items; ++i) AddItem(kPoi, -230 + (i % 46) * 10, 120 - (i / 46) * 10);
    poiTypes.lookups = 0;
    ASSERT_GT(DrawAll(), 0);
    EXPECT_EQ(static_cast<int>(buffers.placement.poiIcons.size()), limit);
    // The comparison serves as the index: 0 for the shorter list, 1 for the one with 50 more
    // items.
    lookups[items != limit + 10] = poiTypes.lookups;
  }
  EXPECT_EQ(lookups[0], lookups[1]) << "the items after the limit are not looked at";
}

TEST_F(IconPlacementTest, ANamedIconOfAHigherOrderKeyPushesOutLowerOnes) {
  poiTypes.Add(0xFF0000C9, 20, 1, 65535).iconId = 4;
  poiTypes.Add(0xFF0000D0, 10, 1, 65535).iconId = 4;
  PascalString church, castle;
  church.AssignSymbol(0, "Church");
  castle.AssignSymbol(0, "Castle");
  LabelTable& texts = buffers.GetBlockSet()->symbolLabels;
  // The label is the value Add returned for the text, so the text has to be in the table first.
  // The last argument puts the item into areaItems.
  AddItem(0xFF0000C9, 0, 0, true)->label = static_cast<std::int16_t>(texts.Add(church.Data()));
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(buffers.placement.namedIcons.size(), 1u);
  EXPECT_EQ(buffers.placement.namedIcons[0].typeLow, 0xFF0000C9u);
  EXPECT_EQ(canvas.Calls("text Church").size(), 1u);

  // The 16 pixel icons overlap: 232 to 247 for the church, 236 to 251 for the castle. The church
  // stays in areaItems and its placed entry is not cleared, so the second frame itself has to
  // replace it.
  AddItem(0xFF0000D0, 4, 2, true)->label = static_cast<std::int16_t>(texts.Add(castle.Data()));
  // Forgets the first frame's calls, as its "text Church" would break the check that the name is
  // gone.
  canvas.Clear();
  ASSERT_GT(DrawAll(), 0);
  ASSERT_EQ(buffers.placement.namedIcons.size(), 1u);
  EXPECT_EQ(buffers.placement.namedIcons[0].typeLow, 0xFF0000D0u);
  EXPECT_EQ(canvas.Calls("text Castle").size(), 1u);
  EXPECT_TRUE(canvas.Calls("text Church").empty());
  // The icon is drawn before the road names, its text after everything but the special items.
  EXPECT_LT(IndexOf("image"), IndexOf("text Castle"));
}

TEST_F(IconPlacementTest, WithoutServicesNothingIsPlaced) {
  renderer.SetResources(nullptr, nullptr, nullptr, nullptr);
  poiTypes.Add(kPoi, 10, 1, 65535).iconId = 2;
  AddItem(kPoi, 0, 0);
  TrafficItem* t = Out().trafficItems.Next();
  t->eventCode = 101;
  t->x = frame.settings.centreX;
  t->y = frame.settings.centreY;
  // The frame itself must still be drawn: absent services cost the icons, not the map.
  ASSERT_GT(DrawAll(), 0);
  EXPECT_TRUE(buffers.placement.poiIcons.empty());
  EXPECT_TRUE(buffers.placement.trafficIcons.empty());
  EXPECT_TRUE(Images().empty());
}

}  // namespace
