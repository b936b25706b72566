// The position hardware and discovery screens on a fixture skin, served by the settings unit's own
// provider configuration over doubles of the equipment: what the screens show of the choice, the
// search and its list, and the position manager's device, which is stopped while they are open.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/tests/support/SkinHostFixture.h"
#include "devices/position/PosEquipment.h"
#include "devices/tests/support/EquipmentOwner.h"
#include "settings/HWConfigDiscoverArea.h"
#include "settings/HardwareConfigArea.h"
#include "settings/SettingSC.h"
#include "settings/SettingsScreens.h"
#include "settings/tests/support/PosEquipmentDoubles.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateButton.h"
#include "skin/SkinMessage.h"

namespace {

constexpr char kHardwareScreensForms[] = R"(Skins
{
  HardwareConfigArea
  {
    HWConfigTypeList { class : dropdown; id : 115; coordinates : 0,0,320,30; listbox : TypeEntries;
                       listboxform : TypePopup; }
    CurrentPosProviderLabel { class : skintext; id : 11; text : Device; coordinates : 0,40,60,30; }
    ConcretePosProvider { class : tristatebutton; id : 1; coordinates : 60,40,200,30; statechangeontap : disable; }
    StatusText { class : skintext; id : 12; text : busy; coordinates : 260,40,60,30; visibility : hidden; }
  }
  TypePopup { coordinates : 0,0,320,80; TypeEntries { class : listbox; coordinates : 0,0,320,80; elemminheight : 20; } }
  HWConfigDiscoverArea
  {
    PosProviderListBox { class : listbox; id : 114; coordinates : 0,0,320,100; elemminheight : 20; }
    HWNothingFound { class : skintext; coordinates : 0,0,320,100; text : none; visibility : hiddenenabled; }
  }
}
)";

constexpr char kTexts[] = R"(7460 : "COM4 9600"; 7461 : "COM4 38400"; 20143 : "None chosen";)";

// Opens and closes the unit's forms as the screen manager does: the menu first, then the area.
class FormSwitchingScreens : public RecordingScreens {
 public:
  bool RefreshScreen(IFunctionUnit* unit) override {
    IFormFactory* factory = unit->GetFormFactory();
    if (factory == nullptr) return false;
    const AreaRect rect{0, 319, 40, 199};
    if (unit->GetMenuType() != menuType) {
      if (menuType != -1) factory->DestroyMenu(menuType, menu);
      menuType = unit->GetMenuType();
      menu = factory->CreateMenu(menuType, rect);
    }
    if (unit->GetAreaType() != areaType) {
      if (areaType != -1) factory->DestroyArea(areaType, area);
      areaType = unit->GetAreaType();
      area = factory->CreateArea(areaType, rect);
    }
    return true;
  }
  // Closes what is open, as the screen manager does before the unit goes.
  void CloseAll(IFormFactory& factory) {
    if (menuType != -1) factory.DestroyMenu(menuType, menu);
    if (areaType != -1) factory.DestroyArea(areaType, area);
    menuType = areaType = -1;
    menu = area = nullptr;
  }
  int menuType = -1, areaType = -1;
  SkinForm* menu = nullptr;
  SkinForm* area = nullptr;
};

struct Entry {
  ScriptedDiscovery* discovery = nullptr;
  ScriptedProvider* provider = nullptr;
  CountingDevice device;
};

class HardwareScreensTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    owner_.settings = &settings_;
  }
  void TearDown() override {
    if (unit_) screens_.CloseAll(*unit_);
    if (unit_) unit_->Deactivate();
    unit_.reset();
    SkinHostFixture::TearDown();
  }

  // Entry n uses device 100 + n and is named "entry n"; only some have a discovery.
  Entry& AddEntry(std::int32_t id, bool discovers) {
    auto discovery = discovers ? std::make_unique<ScriptedDiscovery>() : nullptr;
    auto provider = std::make_unique<ScriptedProvider>();
    Entry& entry = entries_[id];
    entry.discovery = discovery.get();
    entry.provider = provider.get();
    owned_.push_back(std::make_unique<PosEquipment>(id, -1, 100 + id, std::move(discovery), std::move(provider)));
    owned_.back()->SetOwner(&owner_);
    owner_.equipment.Add(id, static_cast<EquipmentEntry*>(owned_.back().get()));
    owner_.devices.Add(100 + id, static_cast<PositionDevice*>(&entry.device));
    owner_.texts[7370 + id] = "entry " + std::to_string(id);
    return entry;
  }
  PosEquipment& Equipment(std::int32_t id) {
    return *static_cast<PosEquipment*>(static_cast<EquipmentEntry*>(owner_.equipment.Get(id)));
  }

  // The unit, finished with its start, while entry `running` delivers positions.
  SettingSC& Make(std::int32_t running) {
    settings_.numbers[{u"PosEquipmentConfig", u"PosEquipment"}] = static_cast<std::uint32_t>(running);
    owner_.positions.SetDevice(&entries_[running].device, nullptr);
    owner_.positions.StartDevice();
    WriteSkin(std::string(kAreaTexts) + kTexts, kHardwareScreensForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    EXPECT_TRUE(host_->Init());
    unit_ = std::make_unique<SettingSC>(nullptr);
    unit_->SetSkinHost(host_.get());
    SettingsUnitContext context;
    context.screens = &screens_;
    context.positions = &owner_.positions;
    context.equipment = &owner_.equipment;
    unit_->Init(context);
    unit_->StartupStep(9);
    return *unit_;
  }

  HardwareConfigArea* Hardware() { return dynamic_cast<HardwareConfigArea*>(screens_.area); }
  SkinElement* Element(const char* name) { return FindFormElement(screens_.area, name); }
  std::vector<std::string> Rows(ListBoxBase* list) {
    std::vector<std::string> rows;
    for (int i = 0; list != nullptr && i < list->GetEntryCount(); ++i) {
      ListEntry* entry = list->GetEntry(i);
      rows.push_back(entry != nullptr && entry->text ? *entry->text : "");
    }
    return rows;
  }
  ListBox* TypeList() {
    auto* box = dynamic_cast<DropDown*>(Element("HWConfigTypeList"));
    return box != nullptr ? box->GetList() : nullptr;
  }
  NStateButton* DeviceButton() { return dynamic_cast<NStateButton*>(Element("ConcretePosProvider")); }

  std::map<std::int32_t, Entry> entries_;
  TestEquipmentOwner owner_;
  std::vector<std::unique_ptr<PosEquipment>> owned_;
  FormSwitchingScreens screens_;
  std::unique_ptr<SettingSC> unit_;
};

}  // namespace

TEST_F(HardwareScreensTest, DeviceAndRowTextsOfDescriptors) {
  MakeHost(std::string(kAreaTexts) + kTexts);
  struct Case {
    std::int32_t id;
    const char* name;
    const char* device;  // on the hardware screen
    const char* row;     // in the discovery list
  };
  const Case cases[] = {
      {1, "GPS\\00:11:22", "00:11:22", "00:11:22 (GPS\\)"},
      {1, "Bluetooth\\GPS\\Mouse", "Mouse", "Mouse (Bluetooth\\GPS\\)"},
      {7461, "COM4:", "COM4:", "COM4: (\\)"},
      {7461, "", "COM4 38400", "COM4 38400"},
      {9999, "", "None chosen", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PosEquipmentDescriptor descriptor(c.id, String(c.name), String());
    EXPECT_EQ(HardwareConfigArea::DeviceText(descriptor), c.device);
    EXPECT_EQ(HWConfigDiscoverArea::RowText(descriptor), c.row);
  }
}

TEST_F(HardwareScreensTest, SearchChooseAndLeaveRunTheChosenDevice) {
  AddEntry(2, false);
  Entry& com = AddEntry(5, true);
  AddEntry(0, true);
  Equipment(5).GetPersisted() = PosEquipmentDescriptor(7460, String(), String("11"));
  SettingSC& unit = Make(5);

  ASSERT_TRUE(unit.OnAction("37", nullptr));
  ASSERT_NE(Hardware(), nullptr);
  EXPECT_EQ(com.device.stops, 1) << "stopped while the screen is open";
  // The entries in registry order, the running one selected; its device as configured.
  EXPECT_EQ(Rows(TypeList()), (std::vector<std::string>{"entry 0", "entry 5", "entry 2"}));
  EXPECT_EQ(TypeList()->GetSelected(), 1);
  ASSERT_NE(DeviceButton(), nullptr);
  EXPECT_STREQ(DeviceButton()->GetStateText(DeviceButton()->GetState()), "COM4 9600");
  EXPECT_EQ(DeviceButton()->GetState(), HardwareConfigArea::kConfigured);
  EXPECT_FALSE(Element("StatusText")->IsVisible());

  // Search: the discovery screen with the stop menu; the list grows as devices are found and the
  // menu offers a new search once the discovery is done.
  ASSERT_TRUE(unit.OnElementEvent(DeviceButton(), SkinMessage::kTapAction));
  EXPECT_EQ(unit.GetAreaType(), SettingSC::kDiscoveryArea);
  EXPECT_EQ(unit.GetMenuType(), 5);
  EXPECT_EQ(com.discovery->discovers, 1);
  auto* list = dynamic_cast<ListBox*>(Element("PosProviderListBox"));
  ASSERT_NE(list, nullptr);
  com.discovery->Find({7461, String(), String("12")}, false);
  com.discovery->Find({7460, String(), String("11")}, false);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"COM4 38400", "COM4 9600"}));
  EXPECT_EQ(list->GetSelected(), 1) << "the configured port";
  EXPECT_EQ(unit.GetMenuType(), 5);
  com.discovery->Find({9999, String("GPS\\Mouse"), String()}, true);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"COM4 38400", "COM4 9600", "Mouse (GPS\\)"}));
  EXPECT_EQ(unit.GetMenuType(), 6);
  EXPECT_FALSE(Element(HWConfigDiscoverArea::kNothingFound)->IsVisible()) << "devices were found";
  EXPECT_EQ(com.device.starts, 1) << "no resume between the screens";

  // The first row: configured, back on the hardware screen with the new device.
  ASSERT_TRUE(list->Select(0, true));
  ASSERT_TRUE(unit.OnElementEvent(list, ListBoxBase::kExecuteMessage));
  EXPECT_EQ(unit.GetAreaType(), SettingSC::kHardwareArea);
  EXPECT_EQ(com.provider->configures, 1);
  EXPECT_EQ(Equipment(5).GetPersisted().id, 7461);
  EXPECT_STREQ(DeviceButton()->GetStateText(DeviceButton()->GetState()), "COM4 38400");
  EXPECT_EQ(com.device.starts, 1);

  // Leaving the settings runs the device again.
  unit.GoBack();
  EXPECT_EQ(screens_.areaType, SettingSC::kAudioArea);
  EXPECT_EQ(com.device.starts, 2);
  EXPECT_EQ(com.device.stops, 1);
}

// A search that ends without a device says so; while it runs it does not (nor when it found one,
// above).
TEST_F(HardwareScreensTest, ASearchThatFindsNothingSaysSo) {
  Entry& com = AddEntry(5, true);
  SettingSC& unit = Make(5);
  ASSERT_TRUE(unit.OnAction("37", nullptr));
  ASSERT_NE(DeviceButton(), nullptr);
  ASSERT_TRUE(unit.OnElementEvent(DeviceButton(), SkinMessage::kTapAction));
  ASSERT_EQ(unit.GetAreaType(), SettingSC::kDiscoveryArea);
  SkinElement* none = Element(HWConfigDiscoverArea::kNothingFound);
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->IsVisible()) << "still searching";
  com.discovery->Finish();
  EXPECT_TRUE(none->IsVisible());
  EXPECT_EQ(unit.GetMenuType(), 6) << "a new search is offered";
}

TEST_F(HardwareScreensTest, TheScreenShowsABusyProviderAndHidesTheDeviceOfAnEntryWithoutDiscovery) {
  AddEntry(2, false);
  Entry& com = AddEntry(5, true);
  SettingSC& unit = Make(5);
  ASSERT_TRUE(unit.OnAction("37", nullptr));
  ASSERT_NE(DeviceButton(), nullptr);
  EXPECT_STREQ(DeviceButton()->GetStateText(0), "None chosen");
  EXPECT_EQ(DeviceButton()->GetState(), HardwareConfigArea::kNotConfigured);

  // Choosing the entry without discovery hides the device, its label and the status.
  auto* box = dynamic_cast<DropDown*>(Element("HWConfigTypeList"));
  ASSERT_TRUE(TypeList()->Select(1, true));
  ASSERT_TRUE(unit.OnElementEvent(box, DropDown::kClosing));
  EXPECT_EQ(entries_[2].provider->selects, 1);
  EXPECT_FALSE(DeviceButton()->IsVisible());
  EXPECT_FALSE(Element("CurrentPosProviderLabel")->IsVisible());
  EXPECT_FALSE(Element("StatusText")->IsVisible());

  // Back to the COM port entry, whose provider answers later: busy until it does.
  com.provider->answerLater = true;
  ASSERT_TRUE(TypeList()->Select(0, true));
  ASSERT_TRUE(unit.OnElementEvent(box, DropDown::kClosing));
  EXPECT_TRUE(DeviceButton()->IsVisible());
  EXPECT_TRUE(Element("StatusText")->IsVisible());
  EXPECT_EQ(DeviceButton()->GetState(), HardwareConfigArea::kBusy);
  EXPECT_FALSE(box->IsEnabled());
  ASSERT_NE(com.provider->pending, nullptr);
  com.provider->pending->OnListChanged(PosProvider::kConfiguredCode);
  EXPECT_FALSE(Element("StatusText")->IsVisible());
  EXPECT_TRUE(box->IsEnabled());
  EXPECT_EQ(DeviceButton()->GetState(), HardwareConfigArea::kNotConfigured);
}
