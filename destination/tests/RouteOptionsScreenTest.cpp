// The route options screen on the default skin as the skin generator makes it (320 x 240), with a
// fixture form beside it that offers the toggles, the three radio buttons and the three-state mode
// button instead of the drop-downs: the registry values read and written (defaults, the inverted
// DontUse values, the traffic alert), the changed flag, the motorbike rule of the mode list, the
// motor-vehicle controls that pedestrians and cyclists do not see, the traffic drop-down that
// needs reception, the interval steps, the values forced when a control is missing, the mode
// button's round of states, the two forms writing the same values for the same choices, and the
// destination line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/AppComponents.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "destination/routeoptions/RouteOptionsScreen.h"
#include "destination/routeoptions/RouteOptionsSettings.h"
#include "engine/Lockable.h"
#include "foundation/MainThreadInvoker.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "routing/DestinationRecord.h"
#include "routing/RouteOptions.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateButton.h"
#include "skin/RadioButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"

namespace {

namespace fs = std::filesystem;

// The toggles, the radio buttons and the mode button, as a skin without drop-downs offers them.
constexpr char kToggleForm[] = R"(
  RouteOptionsToggles
  {
    DestinationRepeat { class : skintext; coordinates : 0,0,300,16; }
    VInfoCheckBox { class : togglebutton; id : 195; coordinates : 0,20,60,20; text1 : "on"; text2 : "off"; }
    OmitTollRoadsCheckBox { class : togglebutton; id : 197; coordinates : 60,20,60,20; text1 : "avoid"; text2 : "use"; }
    ShortestOrFastestPath { class : togglebutton; id : 199; coordinates : 120,20,60,20; text1 : "fast"; text2 : "short"; }
    FastestOrShortestMirror { class : togglebutton; id : 210; coordinates : 180,20,60,20; text1 : "short"; text2 : "fast"; }
    RequestKorridorInfo { class : togglebutton; id : 201; coordinates : 0,44,60,20; text1 : "on"; text2 : "off"; }
    RequestKorridorInfoAbroad { class : togglebutton; id : 203; coordinates : 60,44,60,20; text1 : "on"; text2 : "off"; }
    Ferries { class : togglebutton; id : 220; coordinates : 120,44,60,20; text1 : "use"; text2 : "avoid"; }
    RoadClass0 { class : togglebutton; id : 222; coordinates : 180,44,60,20; text1 : "use"; text2 : "avoid"; }
    FastestPath { class : RadioButton; id : 206; groupid : 9; coordinates : 0,68,60,20; text : "fast"; }
    ShortestPath { class : RadioButton; id : 207; groupid : 9; coordinates : 60,68,60,20; text : "short"; }
    VInfoRadioBox { class : RadioButton; id : 208; groupid : 9; coordinates : 120,68,60,20; text : "traffic"; }
    NaviModeButton { class : tristatebutton; id : 10065; coordinates : 0,92,60,20; text1 : "car"; text2 : "bike"; text3 : "foot"; }
  }
  RouteOptionsBare
  {
    Nothing { class : skintext; coordinates : 0,0,300,16; }
  }
}
)";

constexpr AreaRect kRouteOptionsScreenRect = {0, 319, 0, 143};

// A recursive lock that counts how deep it is held.
class CountingLock : public Lockable {
 public:
  int Lock() override {
    ++depth;
    ++taken;
    return 0;
  }
  int Unlock() override {
    --depth;
    return 0;
  }
  int depth = 0;
  int taken = 0;
};

// The TMC component's answer, as a test sets it.
class FakeTmc : public TmcComponent {
 public:
  bool Create(AppCore&) override { return true; }
  bool Start(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
};

using Values = std::map<std::u16string, std::uint32_t>;

class RouteOptionsScreenTest : public SkinHostFixture {
 protected:
  static void SetUpTestSuite() {
    skin_folder_ = new fs::path(fs::temp_directory_path() / ("velomar-route-options-" + std::to_string(::getpid())));
    fs::remove_all(*skin_folder_);
    fs::create_directories(*skin_folder_);
    generated_ = CopyDefaultSkin(*skin_folder_);
    // The fixture forms join the default skin's forms.
    const fs::path forms = *skin_folder_ / "VMForms.skn";
    std::string text;
    {
      std::ifstream in(forms, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t end = text.rfind('}');
    if (end != std::string::npos) text = text.substr(0, end) + kToggleForm;
    std::ofstream(forms, std::ios::binary) << text;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*skin_folder_, ignored);
    delete skin_folder_;
  }

  void SetUp() override {
    SkinHostFixture::SetUp();
    ASSERT_TRUE(generated_) << "the default skin was not made";
    const fs::path folder = fs::path(device_.HostFolder()) / "Storage" / "Velomar";
    fs::create_directories(folder.parent_path());
    fs::copy(*skin_folder_, folder, fs::copy_options::recursive);
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    settings_.texts.erase({u"SkinResources", u"Path"});
    ResetSkinFileSearch();
    skin_->SetSkinTexts("\\Storage\\Velomar\\", "res\\gb\\");
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    options_.lock = &lock_;
    tmc_.SetTrafficAvailable(true);
  }
  void TearDown() override {
    CloseScreen();
    if (host_ && host_->IsInitialised()) host_->Exit();
    SkinHostFixture::TearDown();
    ce::SetModulePath(u"");
  }

  // No screen, an empty registry and default options (their changed flag stays as it was).
  void Fresh() {
    CloseScreen();
    settings_.numbers.clear();
    options_ = RouteOptions();
    options_.lock = &lock_;
  }
  // Opens the form with a new screen on the test's options and registry.
  RouteOptionsScreen* Open(const char* form) {
    CloseScreen();
    screen_ = std::make_unique<RouteOptionsScreen>();
    screen_->SetRouteOptions(&options_);
    screen_->SetSettings(&settings_);
    screen_->SetTmc(&tmc_);
    screen_->SetDestination(destination_);
    if (!host_->OpenForm(form, screen_.get(), &kRouteOptionsScreenRect, screen_.get(), nullptr, nullptr, 1)) {
      screen_.reset();
      return nullptr;
    }
    formName_ = form;
    return screen_.get();
  }
  // Stores and closes, as the destination controller does.
  void CloseScreen() {
    if (!screen_) return;
    screen_->OnStore();
    host_->CloseForm(formName_.c_str(), 0);
    screen_.reset();
  }

  SkinElement* Element(int id) {
    auto* root = dynamic_cast<SkinContainer*>(screen_->GetElement());
    return root ? root->FindChildById(id) : nullptr;
  }
  SkinElement* Element(const char* name) {
    auto* root = dynamic_cast<SkinContainer*>(screen_->GetElement());
    return root ? root->FindChildByName(name) : nullptr;
  }
  int Selected(int dropDown) {
    auto* box = dynamic_cast<DropDown*>(Element(dropDown));
    return box && box->GetList() ? box->GetList()->GetSelected() : -2;
  }
  // The user's choice in a drop-down's list.
  void Choose(int dropDown, int index) {
    auto* box = dynamic_cast<DropDown*>(Element(dropDown));
    ASSERT_NE(box, nullptr) << dropDown;
    box->GetList()->Select(index, true);
  }
  int ToggleState(const char* name) {
    auto* button = dynamic_cast<NStateButton*>(Element(name));
    return button ? button->GetState() : -1;
  }
  // A tap on a multi-state button: it moves on and sends the message of the state it was in.
  void Tap(const char* name) {
    auto* button = dynamic_cast<NStateButton*>(Element(name));
    ASSERT_NE(button, nullptr) << name;
    const int was = button->GetState();
    button->SetState(button->GetNextState(), false);
    SkinMessage message(SkinMessage::kFirstStateAction + was);
    button->SendMessage(&message);
  }
  void Click(const char* name) {
    SkinElement* element = Element(name);
    ASSERT_NE(element, nullptr) << name;
    SkinMessage message(SkinMessage::kTapAction);
    element->SendMessage(&message);
  }
  bool Visible(int id) {
    SkinElement* element = Element(id);
    return element != nullptr && element->IsVisible();
  }
  void Store(const char16_t* name, std::uint32_t value) { settings_.numbers[{u"RouteOptions", name}] = value; }
  std::uint32_t Stored(const char16_t* name, const char16_t* section = u"RouteOptions") {
    auto it = settings_.numbers.find({section, name});
    return it == settings_.numbers.end() ? 0xFFFFFFFFu : it->second;
  }
  Values AllStored() {
    Values values;
    for (const auto& [key, value] : settings_.numbers) values[key.first + u"/" + key.second] = value;
    return values;
  }

  static fs::path* skin_folder_;
  static bool generated_;
  RouteOptions options_;
  CountingLock lock_;
  FakeTmc tmc_;
  const DestinationRecord* destination_ = nullptr;
  std::unique_ptr<RouteOptionsScreen> screen_;
  std::string formName_;
};

fs::path* RouteOptionsScreenTest::skin_folder_ = nullptr;
bool RouteOptionsScreenTest::generated_ = false;

TEST_F(RouteOptionsScreenTest, AnEmptyRegistryGivesTheDefaultsAndTheDropDownsShowThem) {
  options_.useTollRoads = false;
  options_.useTrafficInfo = false;
  options_.optimisation = 0;
  options_.naviMode = RouteOptions::kBicycle;
  ASSERT_NE(Open("RouteOptionsArea"), nullptr);
  EXPECT_TRUE(options_.useTollRoads);
  EXPECT_TRUE(options_.useCorridor);
  EXPECT_TRUE(options_.useTrafficInfo);
  EXPECT_EQ(options_.optimisation, RouteOptions::kFastest);
  EXPECT_TRUE(options_.useFerries);
  EXPECT_TRUE(options_.useTunnels);
  EXPECT_TRUE(options_.useRoadClass0);
  EXPECT_EQ(options_.naviMode, RouteOptions::kCar);
  EXPECT_EQ(options_.trafficUpdateTime, 0);
  EXPECT_TRUE(options_.changed);
  // Traffic information on without an interval, and without avoiding jams ("DynamicMode" 0).
  const std::map<int, int> shown = {{10074, 0}, {10073, 0}, {10206, 0}, {10208, 0}, {10207, 0}, {10251, 2}, {10072, 0}};
  for (const auto& [id, index] : shown) EXPECT_EQ(Selected(id), index) << id;
  EXPECT_EQ(lock_.depth, 0);
  EXPECT_GT(lock_.taken, 0);
}

TEST_F(RouteOptionsScreenTest, TheRegistryMakesTheRoundTripWithItsInvertedValues) {
  struct Case {
    const char* what;
    Values stored;  // RouteOptions values before the screen is shown
    Values written; // section/name: value after it closed (only the ones checked)
  };
  const Case cases[] = {
      {"toll roads: 1 allows them, not inverted", {{u"OmitTollRoads", 1}}, {{u"RouteOptions/OmitTollRoads", 1}}},
      {"toll roads avoided", {{u"OmitTollRoads", 0}}, {{u"RouteOptions/OmitTollRoads", 0}}},
      {"ferries avoided", {{u"DontUseFerries", 1}}, {{u"RouteOptions/DontUseFerries", 1}}},
      {"tunnels avoided (no control)", {{u"DontUseTunnels", 1}}, {{u"RouteOptions/DontUseTunnels", 1}}},
      {"road class 0 avoided", {{u"DontUseRoadClass0", 1}}, {{u"RouteOptions/DontUseRoadClass0", 1}}},
      {"shortest", {{u"RouteOptimation", 0}}, {{u"RouteOptions/RouteOptimation", 0}}},
      {"the third choice", {{u"RouteOptimation", 2}}, {{u"RouteOptions/RouteOptimation", 2}}},
      {"pedestrian", {{u"NaviMode", 1}}, {{u"RouteOptions/NaviMode", 1}}},
      {"motorbike", {{u"NaviMode", 3}}, {{u"RouteOptions/NaviMode", 3}}},
      {"traffic every 30 min, avoiding jams",
       {{u"UseDynamicInfo", 1}, {u"TTIUpdateTime", 1800}, {u"DynamicMode", 1}},
       {{u"RouteOptions/UseDynamicInfo", 1}, {u"RouteOptions/TTIUpdateTime", 1800}, {u"RouteOptions/DynamicMode", 1},
        {u"CommonSettings/ShowTrafficAlert", 1}}},
      {"traffic without avoiding jams: no alert",
       {{u"UseDynamicInfo", 1}, {u"TTIUpdateTime", 900}, {u"DynamicMode", 0}},
       {{u"RouteOptions/UseDynamicInfo", 1}, {u"RouteOptions/DynamicMode", 0}, {u"CommonSettings/ShowTrafficAlert", 0}}},
      {"traffic off: no alert", {{u"UseDynamicInfo", 0}, {u"DynamicMode", 1}},
       {{u"RouteOptions/UseDynamicInfo", 0}, {u"CommonSettings/ShowTrafficAlert", 0}}},
      {"the map requests are kept",
       {{u"RequestStartRegionMap", 1}, {u"RequestDestinationRegionMap", 1}, {u"RequestOverviewMap", 1}},
       {{u"RouteOptions/RequestStartRegionMap", 1}, {u"RouteOptions/RequestDestinationRegionMap", 1},
        {u"RouteOptions/RequestOverviewMap", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    for (const auto& [name, value] : c.stored) Store(name.c_str(), value);
    ASSERT_NE(Open("RouteOptionsArea"), nullptr);
    CloseScreen();
    const Values all = AllStored();
    for (const auto& [name, value] : c.written) {
      auto it = all.find(name);
      ASSERT_NE(it, all.end()) << std::string(name.begin(), name.end());
      EXPECT_EQ(it->second, value) << std::string(name.begin(), name.end());
    }
  }
}

TEST_F(RouteOptionsScreenTest, AValueReadThatEqualsTheOptionLeavesTheChangedFlagAlone) {
  struct Case {
    const char* what;
    const char16_t* name;
    std::uint32_t stored;
    bool changed;
  };
  // The options start as the defaults of an empty registry; the toggles form offers every control
  // that sets the flag, so nothing is forced.
  const Case cases[] = {
      {"equal values", nullptr, 0, false},
      {"toll roads avoided", u"OmitTollRoads", 0, true},
      {"ferries avoided", u"DontUseFerries", 1, true},
      {"shortest", u"RouteOptimation", 0, true},
      {"bicycle", u"NaviMode", 2, true},
      {"corridor abroad", u"UseCorridorAbroad", 1, true},
      {"traffic interval (no route option)", u"TTIUpdateTime", 900, false},
      {"overview map (no route option)", u"RequestOverviewMap", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    options_.useTrafficInfo = true;
    options_.trafficJamAvoidanceMode = 0;
    options_.changed = false;
    if (c.name != nullptr) Store(c.name, c.stored);
    screen_ = std::make_unique<RouteOptionsScreen>();
    screen_->SetRouteOptions(&options_);
    screen_->SetSettings(&settings_);
    screen_->ReadSettings();
    EXPECT_EQ(options_.changed, c.changed);
    screen_.reset();
  }
}

TEST_F(RouteOptionsScreenTest, MotorbikeInTheModeListSwitchesRoadClassZeroOffAndCarRestoresTheChoice) {
  struct Case {
    const char* what;
    int roadClassBefore;  // index chosen in 10207 before motorbike
  };
  for (const Case& c : {Case{"road class 0 used", 0}, Case{"road class 0 avoided", 1}}) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_NE(Open("RouteOptionsArea"), nullptr);
    Choose(10207, c.roadClassBefore);
    EXPECT_EQ(options_.useRoadClass0, c.roadClassBefore == 0);
    options_.changed = false;
    Choose(10073, 3);
    EXPECT_EQ(options_.naviMode, RouteOptions::kMotorcycle);
    EXPECT_EQ(Selected(10207), 1);
    EXPECT_FALSE(options_.useRoadClass0);
    EXPECT_EQ(screen_->GetSavedRoadClassIndex(), c.roadClassBefore);
    EXPECT_EQ(screen_->GetNaviModeIndex(), 3);
    EXPECT_EQ(options_.changed, true);
    Choose(10073, 0);
    EXPECT_EQ(options_.naviMode, RouteOptions::kCar);
    EXPECT_EQ(Selected(10207), c.roadClassBefore);
    EXPECT_EQ(options_.useRoadClass0, c.roadClassBefore == 0);
    EXPECT_EQ(lock_.depth, 0);
    CloseScreen();
    EXPECT_EQ(Stored(u"NaviMode"), 0u);
    EXPECT_EQ(Stored(u"DontUseRoadClass0"), c.roadClassBefore == 0 ? 0u : 1u);
  }
  // A stored motorbike forgets the road-class choice: leaving it uses road class 0 again.
  CloseScreen();
  settings_.numbers.clear();
  Store(u"NaviMode", 3);
  Store(u"DontUseRoadClass0", 1);
  ASSERT_NE(Open("RouteOptionsArea"), nullptr);
  EXPECT_EQ(screen_->GetNaviModeIndex(), 3);
  EXPECT_EQ(screen_->GetSavedRoadClassIndex(), 0);
  Choose(10073, 2);
  EXPECT_EQ(options_.naviMode, RouteOptions::kPedestrian);
  EXPECT_TRUE(options_.useRoadClass0);
}

TEST_F(RouteOptionsScreenTest, PedestriansAndCyclistsDoNotSeeTheMotorVehicleControls) {
  struct Case {
    const char* what;
    int modeIndex;
    bool reception;
    bool motorControls;
    bool trafficMode;
  };
  const Case cases[] = {
      {"car with reception", 0, true, true, true},
      {"car without reception", 0, false, true, false},
      {"bicycle", 1, true, false, false},
      {"pedestrian", 2, true, false, false},
      {"motorbike without reception", 3, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    tmc_.SetTrafficAvailable(c.reception);
    ASSERT_NE(Open("RouteOptionsArea"), nullptr);
    Choose(10073, c.modeIndex);
    for (int id : {10074, 10206, 10207, 10072}) EXPECT_EQ(Visible(id), c.motorControls) << id;
    EXPECT_EQ(Visible(10251), c.trafficMode);
    EXPECT_TRUE(Visible(10073));
    EXPECT_TRUE(Visible(10208));
    // Each label goes with its drop-down: none stands beside an empty place.
    for (const char* label : {"RouteLabel", "TollLabel", "RoadClassLabel", "IntervalLabel"}) {
      EXPECT_EQ(Element(label)->IsVisible(), c.motorControls) << label;
    }
    EXPECT_EQ(Element("TrafficLabel")->IsVisible(), c.trafficMode);
    EXPECT_TRUE(Element("VehicleLabel")->IsVisible());
    // Back in the car, the controls return; the traffic drop-down only with reception.
    Choose(10073, 0);
    for (int id : {10074, 10206, 10207, 10072}) EXPECT_TRUE(Visible(id)) << id;
    EXPECT_EQ(Visible(10251), c.reception);
    EXPECT_EQ(Element("TrafficLabel")->IsVisible(), c.reception);
  }
  // The toggles of the fixture form follow too.
  CloseScreen();
  settings_.numbers.clear();
  Store(u"NaviMode", 1);
  ASSERT_NE(Open("RouteOptionsToggles"), nullptr);
  EXPECT_FALSE(Element("OmitTollRoadsCheckBox")->IsVisible());
  EXPECT_FALSE(Element("RoadClass0")->IsVisible());
  EXPECT_TRUE(Element("Ferries")->IsVisible());
}

TEST_F(RouteOptionsScreenTest, TheTrafficDropDownsSetTheIntervalAndTheJamMode) {
  struct Case {
    const char* what;
    bool reception;
    int interval;     // index chosen in 10072
    int trafficMode;  // index chosen in 10251
    bool useTraffic;
    int seconds;
    int jamMode;
    std::uint32_t storedSeconds = 0;  // "TTIUpdateTime" before: the interval shown at load
  };
  const Case cases[] = {
      // A hidden mode drop-down leaves the jam mode as read ("DynamicMode" 0 when missing).
      {"index 3 is 2700 s (hidden mode drop-down)", false, 3, 0, true, 2700, 0},
      {"index 0 is off", false, 0, 1, false, 0, 0, 1800},
      {"index 4 is an hour", false, 4, 0, true, 3600, 0},
      {"the mode drop-down decides while shown: off", true, 2, 0, false, 1800, 1},
      {"avoiding jams", true, 1, 1, true, 900, 1},
      {"without avoiding jams", true, 0, 2, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    tmc_.SetTrafficAvailable(c.reception);
    if (c.storedSeconds != 0) Store(u"TTIUpdateTime", c.storedSeconds);
    ASSERT_NE(Open("RouteOptionsArea"), nullptr);
    Choose(10072, c.interval);
    if (c.reception) Choose(10251, c.trafficMode);
    CloseScreen();
    EXPECT_EQ(options_.useTrafficInfo, c.useTraffic);
    EXPECT_EQ(options_.trafficUpdateTime, c.seconds);
    EXPECT_EQ(options_.trafficJamAvoidanceMode, c.jamMode);
    EXPECT_EQ(Stored(u"TTIUpdateTime"), static_cast<std::uint32_t>(c.seconds));
    EXPECT_EQ(Stored(u"ShowTrafficAlert", u"CommonSettings"), c.useTraffic && c.jamMode != 0 ? 1u : 0u);
  }
  // The user event that stores the choices takes them at once; others do not.
  CloseScreen();
  settings_.numbers.clear();
  tmc_.SetTrafficAvailable(false);
  ASSERT_NE(Open("RouteOptionsArea"), nullptr);
  auto* interval = dynamic_cast<DropDown*>(Element(10072));
  ASSERT_NE(interval, nullptr);
  interval->GetList()->Select(2, true);
  options_.trafficUpdateTime = 0;
  SEV_USER other;
  other.first = 1;
  screen_->OnUserEvent(&other);
  EXPECT_EQ(options_.trafficUpdateTime, 0);
  SEV_USER store;
  store.first = RouteOptionsScreen::kStoreEvent;
  screen_->OnUserEvent(&store);
  EXPECT_EQ(options_.trafficUpdateTime, 1800);
}

// Opening the screen and closing it without a choice changes no setting. What the traffic
// drop-downs show at load is no choice: traffic information on without an interval shows "Off" in
// the interval drop-down (which, taken as a choice, switched traffic information off on every
// device without reception), and traffic information off shows no jam mode.
TEST_F(RouteOptionsScreenTest, OpeningAndClosingWithoutAChoiceChangesNoSetting) {
  struct Case {
    const char* what;
    bool reception;
    Values stored;  // the section "RouteOptions" before
    bool useTraffic;
  };
  const Case cases[] = {
      {"factory settings, no reception", false, {}, true},
      {"factory settings, reception", true, {}, true},
      {"on without an interval, no reception", false, {{u"UseDynamicInfo", 1}, {u"TTIUpdateTime", 0}, {u"DynamicMode", 1}}, true},
      {"off avoiding jams, reception", true, {{u"UseDynamicInfo", 0}, {u"DynamicMode", 1}}, false},
      {"off without avoiding jams, reception", true, {{u"UseDynamicInfo", 0}, {u"DynamicMode", 0}}, false},
      {"off with an interval kept, no reception", false, {{u"UseDynamicInfo", 0}, {u"TTIUpdateTime", 1800}}, false},
      {"every 45 min avoiding jams, reception", true,
       {{u"UseDynamicInfo", 1}, {u"TTIUpdateTime", 2700}, {u"DynamicMode", 1}}, true},
  };
  for (const char* form : {"RouteOptionsArea", "RouteOptionsAreaMapMenu"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form) + ": " + c.what);
      Fresh();
      tmc_.SetTrafficAvailable(c.reception);
      for (const auto& [name, value] : c.stored) Store(name.c_str(), value);
      ASSERT_NE(Open(form), nullptr);
      CloseScreen();
      EXPECT_EQ(options_.useTrafficInfo, c.useTraffic);
      EXPECT_EQ(Stored(u"UseDynamicInfo"), c.useTraffic ? 1u : 0u);
      for (const auto& [name, value] : c.stored) {
        EXPECT_EQ(Stored(name.c_str()), value) << std::string(name.begin(), name.end());
      }
      // A second visit finds the same and leaves the same.
      const Values first = AllStored();
      ASSERT_NE(Open(form), nullptr);
      CloseScreen();
      EXPECT_EQ(AllStored(), first);
    }
  }
}

TEST_F(RouteOptionsScreenTest, AControlMissingFromTheFormForcesItsFixedValue) {
  // A form without any control: every option with a fixed value takes it.
  options_.useTollRoads = false;
  options_.useTrafficInfo = false;
  options_.optimisation = 0;
  options_.useCorridor = false;
  options_.useCorridorAbroad = true;
  options_.useFerries = false;
  options_.useRoadClass0 = false;
  options_.naviMode = RouteOptions::kPedestrian;
  // The registry holds the same, so that only the missing controls change them.
  for (const auto& [name, value] : Values{{u"OmitTollRoads", 0}, {u"UseDynamicInfo", 0}, {u"RouteOptimation", 0},
                                          {u"UseCorridor", 0}, {u"UseCorridorAbroad", 1}, {u"DontUseFerries", 1},
                                          {u"DontUseRoadClass0", 1}, {u"NaviMode", 1}}) {
    Store(name.c_str(), value);
  }
  ASSERT_NE(Open("RouteOptionsBare"), nullptr);
  EXPECT_TRUE(options_.useTollRoads);
  EXPECT_TRUE(options_.useTrafficInfo);
  EXPECT_EQ(options_.optimisation, RouteOptions::kFastest);
  EXPECT_TRUE(options_.useCorridor);
  EXPECT_FALSE(options_.useCorridorAbroad);
  EXPECT_TRUE(options_.useFerries);
  EXPECT_TRUE(options_.useRoadClass0);
  EXPECT_EQ(options_.naviMode, RouteOptions::kCar);
  EXPECT_TRUE(options_.changed);
  // Forced values that already hold leave the flag alone.
  CloseScreen();
  options_.changed = false;
  ASSERT_NE(Open("RouteOptionsBare"), nullptr);
  EXPECT_FALSE(options_.changed);
}

TEST_F(RouteOptionsScreenTest, TheTogglesLoadFromTheOptionsAndSetThemWhenTapped) {
  struct Case {
    const char* toggle;
    int stateWhenOn;  // the state that stands for the option on
    bool RouteOptions::*flag;
  };
  const Case cases[] = {
      {"VInfoCheckBox", 0, &RouteOptions::useTrafficInfo},
      {"OmitTollRoadsCheckBox", 1, &RouteOptions::useTollRoads},
      {"RequestKorridorInfo", 0, &RouteOptions::useCorridor},
      {"RequestKorridorInfoAbroad", 0, &RouteOptions::useCorridorAbroad},
      {"Ferries", 0, &RouteOptions::useFerries},
      {"RoadClass0", 0, &RouteOptions::useRoadClass0},
  };
  for (const Case& c : cases) {
    for (bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.toggle) + (on ? " on" : " off"));
      Fresh();
      options_.*c.flag = on;
      WriteRouteOptionsSettings(settings_, options_);
      ASSERT_NE(Open("RouteOptionsToggles"), nullptr);
      EXPECT_EQ(options_.*c.flag, on);
      EXPECT_EQ(ToggleState(c.toggle), on ? c.stateWhenOn : 1 - c.stateWhenOn);
      Tap(c.toggle);
      EXPECT_EQ(options_.*c.flag, !on);
      Tap(c.toggle);
      EXPECT_EQ(options_.*c.flag, on);
      EXPECT_EQ(lock_.depth, 0);
    }
  }
}

TEST_F(RouteOptionsScreenTest, TheOptimisationToggleAndItsMirrorFollowEachOther) {
  Store(u"RouteOptimation", 0);
  Store(u"UseDynamicInfo", 0);
  ASSERT_NE(Open("RouteOptionsToggles"), nullptr);
  EXPECT_EQ(ToggleState("ShortestOrFastestPath"), 1);
  EXPECT_EQ(ToggleState("FastestOrShortestMirror"), 0);
  // Shortest without traffic: the radio buttons agree.
  EXPECT_TRUE(dynamic_cast<RadioButton*>(Element("ShortestPath"))->IsChecked());
  Tap("ShortestOrFastestPath");
  EXPECT_EQ(options_.optimisation, RouteOptions::kFastest);
  EXPECT_EQ(ToggleState("FastestOrShortestMirror"), 1);
  Tap("FastestOrShortestMirror");
  EXPECT_EQ(options_.optimisation, RouteOptions::kShortest);
  EXPECT_EQ(ToggleState("ShortestOrFastestPath"), 1);
  // The radio buttons: traffic, fastest, shortest.
  Click("VInfoRadioBox");
  EXPECT_TRUE(options_.useTrafficInfo);
  EXPECT_EQ(options_.optimisation, RouteOptions::kFastest);
  Click("ShortestPath");
  EXPECT_FALSE(options_.useTrafficInfo);
  EXPECT_EQ(options_.optimisation, RouteOptions::kShortest);
  Click("FastestPath");
  EXPECT_EQ(options_.optimisation, RouteOptions::kFastest);
  EXPECT_EQ(lock_.depth, 0);
}

TEST_F(RouteOptionsScreenTest, TheModeButtonLoadsAndClicksRoundItsThreeStates) {
  struct Load {
    std::uint32_t stored;
    int state;
  };
  for (const Load& load : {Load{0, 0}, Load{1, 2}, Load{2, 1}, Load{3, 0}}) {
    SCOPED_TRACE(load.stored);
    CloseScreen();
    settings_.numbers.clear();
    Store(u"NaviMode", load.stored);
    ASSERT_NE(Open("RouteOptionsToggles"), nullptr);
    EXPECT_EQ(ToggleState("NaviModeButton"), load.state);
    EXPECT_EQ(options_.naviMode, static_cast<std::int32_t>(load.stored)) << "loading keeps the mode";
  }
  // From car: bicycle, pedestrian, car; each stored and shown the same way on the next load.
  CloseScreen();
  settings_.numbers.clear();
  ASSERT_NE(Open("RouteOptionsToggles"), nullptr);
  const std::int32_t round[] = {RouteOptions::kBicycle, RouteOptions::kPedestrian, RouteOptions::kCar};
  for (std::int32_t mode : round) {
    SCOPED_TRACE(mode);
    options_.changed = false;
    Tap("NaviModeButton");
    EXPECT_EQ(options_.naviMode, mode);
    EXPECT_TRUE(options_.changed);
    const int state = ToggleState("NaviModeButton");
    CloseScreen();
    ASSERT_NE(Open("RouteOptionsToggles"), nullptr);
    EXPECT_EQ(ToggleState("NaviModeButton"), state) << "the next load shows what the click chose";
  }
}

TEST_F(RouteOptionsScreenTest, TheDefaultFormAndTheToggleFormWriteTheSameValuesForTheSameChoices) {
  struct Choice {
    const char* what;
    std::vector<std::pair<int, int>> dropDowns;  // id, index on the default form
    std::vector<const char*> taps;               // toggles tapped on the fixture form
    std::vector<const char*> clicks;             // radio buttons clicked on the fixture form
  };
  // The traffic drop-downs need reception; without it, traffic is the check box's and the
  // interval's business, which the two forms do not share: it is left as it is.
  tmc_.SetTrafficAvailable(false);
  const Choice choices[] = {
      {"nothing changed", {}, {}, {}},
      {"toll roads and ferries avoided", {{10206, 1}, {10208, 1}}, {"OmitTollRoadsCheckBox", "Ferries"}, {}},
      {"shortest without motorways", {{10074, 1}, {10207, 1}}, {"ShortestOrFastestPath", "RoadClass0"}, {}},
      {"by bicycle", {{10073, 1}}, {"NaviModeButton"}, {}},
      {"on foot", {{10073, 2}}, {"NaviModeButton", "NaviModeButton"}, {}},
  };
  const Values start = {{u"UseDynamicInfo", 1}, {u"TTIUpdateTime", 900}};
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.what);
    Values written[2];
    for (int form = 0; form < 2; ++form) {
      Fresh();
      for (const auto& [name, value] : start) Store(name.c_str(), value);
      ASSERT_NE(Open(form == 0 ? "RouteOptionsArea" : "RouteOptionsToggles"), nullptr);
      if (form == 0) {
        for (const auto& [id, index] : c.dropDowns) Choose(id, index);
      } else {
        for (const char* toggle : c.taps) Tap(toggle);
        for (const char* radio : c.clicks) Click(radio);
      }
      CloseScreen();
      written[form] = AllStored();
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(written[0].size(), 15u);
  }
}

TEST_F(RouteOptionsScreenTest, TheDestinationLineShowsWhatTheDestinationHas) {
  struct Case {
    const char* what;
    const char* city;
    const char* street;
    const char* name;
    const char* zip;
    bool poi;
    const char* separator;
    const char* line;
  };
  const Case cases[] = {
      {"the home destination", RouteOptionsScreen::kHomeCity, "Marktplatz", "", "", false, ", ", "Home"},
      {"a POI with a city", "Neubrandenburg", "", "Bahnhof", "", true, ", ", "Bahnhof, Neubrandenburg"},
      {"a POI without a city", "", "", "Bahnhof", "", true, ", ", "Bahnhof"},
      {"a street and its city", "Neubrandenburg", "Marktplatz", "", "", false, " - ", "Marktplatz - Neubrandenburg"},
      {"a city only", "Neubrandenburg", "", "", "", false, ", ", "Neubrandenburg"},
      {"a street without a city: the postcode", "", "Marktplatz", "", "17033", false, ", ", "17033"},
      {"an address with only a name", "", "", "Tankstelle", "", false, ", ", "Tankstelle"},
      {"nothing", "", "", "", "", false, ", ", "No destination"},
      {"a separator with written line breaks", "Neubrandenburg", "Marktplatz", "", "", false, "\\n-\\r",
       "Marktplatz - Neubrandenburg"},
      {"a separator with control line breaks", "Neubrandenburg", "Marktplatz", "", "", false, "\n", "Marktplatz Neubrandenburg"},
      {"a lone backslash stays", "Neubrandenburg", "Marktplatz", "", "", false, "\\", "Marktplatz\\Neubrandenburg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DestinationRecord record;
    record.SetCity(c.city);
    record.SetStreet(c.street);
    record.SetName(c.name);
    record.SetZip(c.zip);
    record.poiSearchType = c.poi ? 1 : 0;
    EXPECT_EQ(RouteOptionsScreen::DestinationLine(record, c.separator, "Home", "No destination"), c.line);
  }
  // The map's names in the screens' code page: under the Cyrillic page the map's sharp s is spelt
  // out, as the route list and the map spell it, never drawn as the page's own letter.
  {
    ASSERT_TRUE(ce::SetACP(ce::kCodePageCyrillic));
    DestinationRecord record;
    record.SetCity("Neubrandenburg");
    record.SetStreet("FRIEDLANDER STRA\xDF" "E");
    EXPECT_EQ(RouteOptionsScreen::DestinationLine(record, ", ", "Home", "No destination"),
              "FRIEDLANDER STRASSE, Neubrandenburg");
    ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
  }
  // On the form, from the skin's texts; the settings' screen without a destination shows none.
  DestinationRecord record;
  record.SetCity("Neubrandenburg");
  record.SetStreet("Marktplatz");
  destination_ = &record;
  ASSERT_NE(Open("RouteOptionsArea"), nullptr);
  ASSERT_NE(Element("DestinationRepeat"), nullptr);
  EXPECT_STREQ(Element("DestinationRepeat")->GetText(), "Marktplatz, Neubrandenburg");
  destination_ = nullptr;
  ASSERT_NE(Open("RouteOptionsAreaMapMenu"), nullptr);
  const char* none = Element("DestinationRepeat")->GetText();
  EXPECT_TRUE(none == nullptr || none[0] == 0);
}

}  // namespace
