// The display of the item under a tap: its texts by kind and the icon's place as tables, and on a
// fixture form (the program's maker, an icon registry, the skin's fixed bitmaps 20 and 21 drawn by
// the skin generator) the counter and the icon choices.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/screen/AppElementFactory.h"
#include "guidanceui/DynMapItemDisplay.h"
#include "guidanceui/GuidanceElementMakers.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/NamedSkinBitmap.h"
#include "mapview/TtiEventType.h"
#include "platform/MessageLoop.h"
#include "platform/Png.h"
#include "skin/BitmapReference.h"
#include "skin/SkinIcon.h"
#include "support/GoldenScreen.h"
#include "support/GuidanceFormFixture.h"
#include "tools/skingen/MapArtwork.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"

namespace {

constexpr char kItemDisplayForms[] = R"(Bitmaps { 20 : "ItemInfo.png"; 21 : "ItemStrip.png"; }
Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Items
  {
    coordinates : 0,40,320,160;
    DynMapItemViewSubform { form : DynMapItemViewSubform; coordinates : 10,10,300,50; }
  }
  DynMapItemViewSubform
  {
    class : DynMapItemDisplay;
    DynMapItemIcon { class : skinicon; coordinates : 0,0,40,40; halign : center; valign : center; }
    bgcolor : 255,255,255; bgmode : opaque;
    DynMapItemText { class : skintext; coordinates : 40,0,200,50; textcolor : 0,0,0; valign : center; wordbreak : yes; }
    DynMapItemXofNText { class : skintext; coordinates : 240,0,60,50; textcolor : 0,0,0; align : right; valign : center; }
  }
}
)";

DynMapItem ItemOfKind(int kind, std::int32_t icon = -1) {
  DynMapItem item;
  item.kind = kind;
  item.iconId = icon;
  return item;
}

TEST(DynMapItemDisplayText, TextsByKind) {
  DynMapItem poi = ItemOfKind(1);
  poi.destination.SetName("Aral");
  DynMapItem poiAtStreet = poi;
  poiAtStreet.destination.SetStreet("Neustrelitzer Strasse");
  poiAtStreet.destination.SetHouseNumber("12");
  poiAtStreet.destination.SetCity("Neubrandenburg");
  DynMapItem road = ItemOfKind(2);
  road.destination.SetZip("17033");
  road.destination.SetCity("Neubrandenburg");
  DynMapItem roadWithStreet = road;
  roadWithStreet.destination.SetStreet("Treptower Strasse");
  DynMapItem info = ItemOfKind(4);
  info.destination.SetPoiAdditionalInfo("Open 24 h");
  const struct {
    const DynMapItem* item;
    const char* text;
  } cases[] = {
      {&poi, "Aral"},
      {&poiAtStreet, "Aral^n^Neustrelitzer Strasse 12, Neubrandenburg"},
      {&road, "^n^17033 Neubrandenburg"},
      {&roadWithStreet, "Treptower Strasse^n^17033 Neubrandenburg"},
      {&info, "Open 24 h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DynMapItemDisplay::ItemText(*c.item, nullptr, nullptr, nullptr), c.text);
  }
  DynMapItem empty;
  EXPECT_EQ(DynMapItemDisplay::ItemText(empty, nullptr, nullptr, nullptr), "");
  DynMapItem longInfo = ItemOfKind(4);
  longInfo.destination.SetPoiAdditionalInfo(std::string(250, 'a').c_str());
  EXPECT_EQ(DynMapItemDisplay::ItemText(longInfo, nullptr, nullptr, nullptr).size(), DynMapItemDisplay::kTextRoom);
}

// A traffic item on the road "A 20" between two places, with its event type and first value.
DynMapItem TrafficItem(std::int32_t value, const char* from, const char* to) {
  TrafficMessage message;
  message.detail = std::make_unique<TrafficMessageDetail>();
  TrafficMessageDetail::CopyName(message.detail->startRoad, "A 20");
  TrafficMessageDetail::CopyName(message.detail->startLocation, from);
  TrafficMessageDetail::CopyName(message.detail->endLocation, to);
  message.events.SetSize(1);
  message.events[0].value = value;
  DynMapItem item = ItemOfKind(0);
  item.SetTrafficMessage(message);
  TtiEventType type;
  type.SetKeyword(51101);
  item.SetDetail(type);
  return item;
}

TEST(DynMapItemDisplayText, TrafficTextsTakeTheirFormatsFromTheSkinSafely) {
  const DynMapItem both = TrafficItem(0, "Neubrandenburg", "Friedland");
  // A zero value fills the keyword's place with a blank.
  EXPECT_EQ(DynMapItemDisplay::ItemText(both, nullptr, nullptr, "Jam%s"), "A 20, Neubrandenburg - Friedland^n^Jam ");
  EXPECT_EQ(DynMapItemDisplay::ItemText(both, "%s to %s", nullptr, "Jam"), "A 20, Neubrandenburg to Friedland^n^Jam");
  // One place: the "at" format; a format asking for more than it gets prints the rest as written.
  const DynMapItem from = TrafficItem(0, "Neubrandenburg", "");
  EXPECT_EQ(DynMapItemDisplay::ItemText(from, nullptr, "at %s %s", nullptr), "A 20, at Neubrandenburg %s^n^");
  // The distance goes in once; "%n" is printed as it stands.
  const DynMapItem twelve = TrafficItem(12, "", "");
  const std::string text = DynMapItemDisplay::ItemText(twelve, nullptr, nullptr, "%s%n");
  EXPECT_EQ(text.rfind("A 20, ^n^", 0), 0u) << text;
  EXPECT_NE(text.find("12"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "%n") << text;
  // No message copy: no text.
  EXPECT_EQ(DynMapItemDisplay::ItemText(ItemOfKind(0), nullptr, nullptr, "%s"), "");
}

TEST(DynMapItemDisplayText, IconPlacementByAlignment) {
  // The icon's rectangle 0..39 x 0..29; a bitmap of 10 x 8.
  const SkinRect rect{0, 39, 0, 29};
  const struct {
    int kind, flags, x, y;
  } cases[] = {
      {1, 0, 0, 0},    {1, 2, 20, 0},  {1, 4, 35, 0},  {1, 16, 0, 15}, {1, 32, 0, 26}, {1, 2 | 4 | 16 | 32, 20, 15},
      {2, 0, 0, 0},    {2, 2, 15, 0},  {2, 4, 30, 0},  {2, 16, 0, 11}, {2, 32, 0, 22}, {0, 2 | 16, 15, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", flags " << c.flags);
    int x = -1;
    int y = -1;
    DynMapItemDisplay::PlaceIcon(c.kind, rect, c.flags, 10, 8, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

class DynMapItemDisplayTest : public GuidanceFormFixture {
 protected:
  void TearDown() override {
    if (host_ && host_->IsInitialised()) host_->CloseForm("Items", 0);
    ce::RunUntilIdle();
    // Its icons hold skin bitmaps: they go before the skin.
    registry_.reset();
    GuidanceFormFixture::TearDown();
  }
  void Open() {
    const std::string skins = device_.HostFolder() + "/Skins";
    WriteSkin(kAreaTexts, kItemDisplayForms);
    SurfacePtr info = DrawItemInfoIcon();
    SurfacePtr strip = DrawItemIconStrip();
    ASSERT_TRUE(info != nullptr && ce::WriteBitmapPng(info->GetBitmapHandle(), skins + "/ItemInfo.png"));
    ASSERT_TRUE(strip != nullptr && ce::WriteBitmapPng(strip->GetBitmapHandle(), skins + "/ItemStrip.png"));
    host_ = std::make_unique<SkinHost>(&settings_);
    AppElementFactory& factory = host_->GetAppElementFactory();
    AddGuidanceElementMakers(factory, sources_);
    factory.SetIconRegistry(static_cast<IconRegistry*>(registry_.get()));
    ASSERT_TRUE(host_->Init());
    // A POI icon registered under 20, the number of the fixed information bitmap: a part of the strip.
    ASSERT_TRUE(registry_->Add(20, NamedSkinBitmap::Create("ItemStrip.png,0,828,30,18,0,0,255,0,255", skin_)));
    ASSERT_TRUE(host_->OpenForm("Items", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    ce::RunUntilIdle();
    display_ = dynamic_cast<DynMapItemDisplay*>(skin_->FindElement("DynMapItemViewSubform"));
    ASSERT_NE(display_, nullptr);
    icon_ = dynamic_cast<SkinIcon*>(skin_->FindElement("DynMapItemIcon"));
    ASSERT_NE(icon_, nullptr);
  }
  void Show(const DynMapItem& item, int index, int count) {
    display_->ShowItem(item, index, count);
    ce::RunUntilIdle();
  }
  std::string Text(const char* name) {
    SkinElement* element = skin_->FindElement(name);
    return element != nullptr && element->GetText() != nullptr ? element->GetText() : "(none)";
  }

  std::unique_ptr<IconRegistryImpl> registry_ = std::make_unique<IconRegistryImpl>();
  DynMapItemDisplay* display_ = nullptr;
  SkinIcon* icon_ = nullptr;
};

TEST_F(DynMapItemDisplayTest, CounterTextAndIconChoices) {
  ASSERT_NO_FATAL_FAILURE(Open());
  DynMapItem poi = ItemOfKind(1, 20);
  poi.destination.SetName("Aral");
  Show(poi, 2, 5);
  EXPECT_EQ(Text("DynMapItemXofNText"), "2/5");
  EXPECT_EQ(Text("DynMapItemText"), "Aral");
  ASSERT_NE(icon_->GetIconBitmap(), nullptr);
  EXPECT_EQ(icon_->GetIconBitmap()->GetSource().y1, 828) << "the registered icon, not the fixed bitmap 20";

  // Two kind-4 items in a row: the information bitmap is made once.
  Show(ItemOfKind(4), 3, 5);
  BitmapReference* infoIcon = icon_->GetIconBitmap();
  ASSERT_NE(infoIcon, nullptr);
  EXPECT_EQ(infoIcon->GetSource().y1, 0);
  EXPECT_EQ(infoIcon->GetSource().y2 - infoIcon->GetSource().y1 + 1, kItemInfoSize);
  Show(ItemOfKind(4), 4, 5);
  EXPECT_EQ(icon_->GetIconBitmap(), infoIcon);

  // The POI whose registry id is 20 after the kind-4 item: its own icon again, centred in the icon
  // (kind 1 places the bitmap's centre).
  Show(poi, 5, 5);
  ASSERT_NE(icon_->GetIconBitmap(), nullptr);
  EXPECT_EQ(icon_->GetIconBitmap()->GetSource().y1, 828);
  EXPECT_EQ(icon_->GetIconBitmap()->GetOffsetX(), 20);
  EXPECT_EQ(icon_->GetIconBitmap()->GetOffsetY(), 20);

  // An icon nobody registered clears the icon; the empty item clears the counter.
  Show(ItemOfKind(1, 77), 1, 1);
  EXPECT_EQ(icon_->GetIconBitmap(), nullptr);
  Show(DynMapItem(), 0, 0);
  EXPECT_EQ(Text("DynMapItemXofNText"), "");
  EXPECT_EQ(Text("DynMapItemText"), "");
}

// The fuel station the item search lists under a tap at Neubrandenburg's market place (see the
// map view's compiled-map test), as the display shows it: icon, name and street, "1/2".
TEST_F(DynMapItemDisplayTest, TheFuelStationUnderATapAsShown) {
  ASSERT_NO_FATAL_FAILURE(Open());
  DynMapItem station = ItemOfKind(1, 20);
  station.destination.SetName("Shell");
  station.destination.SetStreet("Sponholzer Strasse");
  station.destination.SetCity("Neubrandenburg");
  Show(station, 1, 2);
  display_->Invalidate();
  ce::RunUntilIdle();
  EXPECT_EQ(GoldenScreenDifferences("dyn_map_item_display.png"), 0);
}

}  // namespace
