// The online settings on a fixture skin: the connection screen over a recording connection
// settings double (lists and switches shown, what closing writes, the error screen of a failed
// listing), the offboard route options (defaults, the run-only toggles, the stored values and
// their order, the raster-map switch at the unit's start) and the proxy input reached through the
// real "OpenKeyboard" target with the settings unit current, with the favourites view.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/OpenKeyboardAction.h"
#include "foundation/CommSettings.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SettingsStore.h"
#include "platform/Device.h"
#include "settings/AbroadConfigArea.h"
#include "settings/AbroadConfigAreaController.h"
#include "settings/CommConfigArea.h"
#include "settings/CommConfigAreaController.h"
#include "settings/LoadFavoritesFromExternalSettingsView.h"
#include "settings/ProxySettingsInput.h"
#include "settings/SettingSC.h"
#include "settings/SettingsScreens.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateButton.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

// A drop-down names its list and the form holding it: SkinnedConnectionList uses DialUpEntries
// inside DialUpPopup, so the names in both places must match. In AbroadConfigArea most toggles
// have a separate text element beside them; Ferries, RoadClass0 and OmitTollRoadsCheckBox have
// none.
constexpr char kOnlineForms[] = R"(Skins
{
  CommConfigArea
  {
    coordinates : 0,40,320,160;
    Title { class : skintext; id : 1; text : "Connection"; coordinates : 0,0,320,20; }
    AutoConfigButton { class : togglebutton; id : 105; coordinates : 0,20,100,20; }
    UseGPRSButton { class : togglebutton; id : 106; coordinates : 100,20,100,20; }
    GPRSAlwaysOn { class : togglebutton; id : 103; coordinates : 200,20,100,20; }
    ConnectionLabel { class : skintext; id : 2; text : "Dial-up"; coordinates : 0,50,100,20; }
    SkinnedConnectionList { class : dropdown; id : 100; coordinates : 100,50,200,20; listbox : DialUpEntries;
                            listboxform : DialUpPopup; }
    GPRSConnectionLabel { class : skintext; id : 3; text : "GPRS"; coordinates : 0,80,100,20; }
    SkinnedGPRSConnectionList { class : dropdown; id : 102; coordinates : 100,80,200,20; listbox : GprsEntries;
                                listboxform : GprsPopup; }
  }
  DialUpPopup { coordinates : 0,0,200,80; DialUpEntries { class : listbox; coordinates : 0,0,200,80; elemminheight : 20; } }
  GprsPopup { coordinates : 0,0,200,80; GprsEntries { class : listbox; coordinates : 0,0,200,80; elemminheight : 20; } }
  AbroadConfigArea
  {
    coordinates : 0,40,320,160;
    RequestKorridorInfoInland { class : togglebutton; id : 205; coordinates : 0,0,40,14; }
    RequestKorridorInfoTextInland { class : skintext; id : 206; coordinates : 40,0,100,14; }
    RequestKorridorInfoAusland { class : togglebutton; id : 208; coordinates : 0,14,40,14; }
    RequestKorridorInfoTextAusland { class : skintext; id : 209; coordinates : 40,14,100,14; }
    RequestStartRegionMap { class : togglebutton; id : 200; coordinates : 0,28,40,14; }
    RequestStartRegionMapText { class : skintext; id : 201; coordinates : 40,28,100,14; }
    RequestDestinationRegionMap { class : togglebutton; id : 202; coordinates : 0,42,40,14; }
    RequestDestinationRegionMapText { class : skintext; id : 203; coordinates : 40,42,100,14; }
    RequestOverviewMap { class : togglebutton; id : 204; coordinates : 0,56,40,14; }
    RequestOverviewMapText { class : skintext; id : 207; coordinates : 40,56,100,14; }
    AutoSwitch { class : togglebutton; id : 211; coordinates : 0,70,40,14; }
    AutoSwitchText { class : skintext; id : 212; coordinates : 40,70,100,14; }
    RequestPois { class : togglebutton; id : 213; coordinates : 0,84,40,14; }
    RequestPoisText { class : skintext; id : 214; coordinates : 40,84,100,14; }
    Ferries { class : togglebutton; id : 220; coordinates : 160,0,40,14; }
    RoadClass0 { class : togglebutton; id : 222; coordinates : 160,14,40,14; }
    OmitTollRoadsCheckBox { class : togglebutton; id : 197; coordinates : 160,28,40,14; }
  }
  LoadFavoritesFromExternalSettingsView
  {
    coordinates : 0,40,320,160;
    DeviceCode { class : skintext; id : 10230; coordinates : 0,0,320,20; }
    Proxy { class : skinbutton; id : 10231; coordinates : 0,20,320,20; }
    Port { class : skinbutton; id : 10232; coordinates : 0,40,320,20; }
  }
}
)";

// The route option texts come in pairs, the even number for on and the odd one for off. 30008 and
// 30037 are the two titles the connection screen switches between.
constexpr char kOnlineTexts[] =
    R"(20033 : "always on"; 20034 : "on demand"; 30008 : "Connection"; 30037 : "Choose entry";
6016 : "home on"; 6017 : "home off"; 6018 : "abroad on"; 6019 : "abroad off"; 6030 : "start on";
6031 : "start off"; 6032 : "dest on"; 6033 : "dest off"; 6034 : "overview on"; 6035 : "overview off";
6036 : "raster on"; 6037 : "raster off"; 6038 : "pois on"; 6039 : "pois off";
915 : "Proxy host"; 916 : "Proxy port";)";

// kOn goes with toggle state 0 and kOff with state 1, as the always-on toggle and the route
// options show. AutoConfigButton and UseGPRSButton run the other way round: on them kOn switches
// the option off, and kOff switches it on.
constexpr int kOn = 34, kOff = 33;

// The connection settings as the screen sees them: answers set by the test, every write logged.
class OnlineRecordingComm : public CommSettings {
 public:
  bool ListConnections(std::vector<String>* dialUp, std::vector<String>* gprs, int* dialUpIndex,
                       int* gprsIndex) override {
    // A failed listing returns before touching the caller's lists and indexes, so the controller
    // gets nothing but the false.
    if (!listable) return false;
    // The names are appended, not assigned, so the caller has to come with empty lists or the
    // entries of an earlier opening would appear again.
    for (const char16_t* name : dialUpNames) dialUp->push_back(String(name));
    for (const char16_t* name : gprsNames) gprs->push_back(String(name));
    *dialUpIndex = dialUpChosen;
    *gprsIndex = gprsChosen;
    return true;
  }
  String GetConnectionName() override { return String(connectionName); }
  // Setters only add to the log; the getters go on answering from the members below. What one
  // closing writes therefore never alters the next opening, unless the test changes a member.
  void SetConnectionName(const String& name) override { log.push_back("connection " + Text(name)); }
  String GetGprsConnectionName() override { return String(gprsName); }
  // The second argument is left out of the log. An empty name is logged as "gprs " with the
  // trailing space, which one case of the closing test expects.
  void SetGprsConnectionName(const String& name, const String&) override { log.push_back("gprs " + Text(name)); }
  int GetSimConnection() override { return sim; }
  bool GetGprsAlwaysOn() override { return alwaysOn; }
  void SetGprsAlwaysOn(bool on) override { log.push_back(std::string("always on ") + (on ? "1" : "0")); }
  void SetUseConnMgr(bool on) override { log.push_back(std::string("conn mgr ") + (on ? "1" : "0")); }
  bool GetUseAutoConfig() override { return autoConfig; }
  void SetUseAutoConfig(bool on) override { log.push_back(std::string("auto config ") + (on ? "1" : "0")); }
  bool GetUseGprs() override { return useGprs; }
  void SetUseGprs(bool on) override { log.push_back(std::string("use gprs ") + (on ? "1" : "0")); }

  static std::string Text(const String& name) {
    std::string text;
    // Each character is cut to one byte, enough for the plain ASCII names used here. A string
    // without text gives an empty result.
    for (const char16_t* p = name.GetWide(); p != nullptr && *p != 0; ++p) text += static_cast<char>(*p);
    return text;
  }

  bool listable = true;
  std::vector<const char16_t*> dialUpNames{u"Modem", u"SIM"};
  std::vector<const char16_t*> gprsNames{u"internet", u"wap"};
  // The chosen indexes agree with the stored names: 0 is "Modem" and 1 is "wap". Closing an
  // untouched screen thus finds the names unchanged; a test that alters one side makes them
  // differ.
  int dialUpChosen = 0;
  int gprsChosen = 1;
  const char16_t* connectionName = u"Modem";
  const char16_t* gprsName = u"wap";
  int sim = 0;
  bool alwaysOn = false;
  bool autoConfig = true;
  bool useGprs = true;
  std::vector<std::string> log;
};

// The settings as a list of the numbers written, in order.
class OnlineWriteLog : public MemorySettings {
 public:
  // Logs first and then really stores the value, so a later controller over the same settings
  // reads it back. The section is not part of the log entry.
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override {
    std::string text;
    for (char16_t c : name) text += static_cast<char>(c);
    writes.push_back(text + "=" + std::to_string(value));
    return MemorySettings::WriteDword(section, name, value);
  }
  std::vector<std::string> writes;
};

const AreaRect kOnlineRect{0, 319, 40, 199};

// The host, recording the forms opened and closed by name.
class OnlineLoggingHost : public SkinHost {
 public:
  using SkinHost::SkinHost;
  // The name is logged before the host tries to open the form, so an attempt that fails is logged
  // as well.
  bool OpenForm(const char* name, SkinForm* controller, const AreaRect* rect, SkinMessageHandler* handler,
                ElementFactory* factory, SkinElement* parent, int flag) override {
    forms.push_back(std::string("open ") + name);
    return SkinHost::OpenForm(name, controller, rect, handler, factory, parent, flag);
  }
  bool CloseForm(const char* name, int repaint) override {
    forms.push_back(std::string("close ") + name);
    return SkinHost::CloseForm(name, repaint);
  }
  std::vector<std::string> forms;
};

class OnlineScreensTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    WriteSkin(std::string(kAreaTexts) + kOnlineTexts, kOnlineForms);
    // host_ owns the object; logging_ is only a second pointer to it, for reading the recorded
    // names, and is valid as long as host_ keeps this host.
    logging_ = new OnlineLoggingHost(&settings_);
    host_.reset(logging_);
    ASSERT_TRUE(host_->Init());
    comm_.SetSkinHost(host_.get());
    comm_.SetConnectionSettings(&connection_);
  }
  void TearDown() override {
    // A test that stops at a failed assertion leaves its form open. It is destroyed here while the
    // host still exists, before the base class tears down.
    if (commForm_ != nullptr) comm_.DestroyForm(16, commForm_);
    SkinHostFixture::TearDown();
  }

  // The platform is set before the form is created, because it decides whether the automatic
  // button is operable. The default 3 is a platform with the manual choice. The result is null if
  // no form came about.
  CommConfigArea* OpenComm(int platform = 3) {
    comm_.SetPlatformId(platform);
    commForm_ = comm_.CreateForm(16, kOnlineRect);
    return dynamic_cast<CommConfigArea*>(commForm_);
  }
  void CloseComm() {
    // Also called after a failed opening, with a null form. Clearing the pointer keeps TearDown
    // from destroying the form a second time.
    comm_.DestroyForm(16, commForm_);
    commForm_ = nullptr;
  }
  SkinElement* In(SkinForm* form, const char* name) { return FindFormElement(form, name); }
  // An element missing from the form counts as not shown.
  bool Shown(const char* name) {
    SkinElement* element = In(commForm_, name);
    return element != nullptr && element->IsVisible();
  }
  // Hands the message straight to the handler, as if the named element had sent it; no tap on the
  // screen is played.
  void Send(SkinForm* form, SkinMessageHandler& handler, const char* name, int type) {
    SkinMessage message(type);
    handler.HandleMessage(In(form, name), &message);
  }
  // The answer -1 stands for a missing element or one that is not a toggle, and matches neither of
  // the states 0 and 1.
  int StateOf(SkinForm* form, const char* name) {
    auto* toggle = dynamic_cast<ToggleButton*>(In(form, name));
    return toggle != nullptr ? toggle->GetState() : -1;
  }

  OnlineLoggingHost* logging_ = nullptr;
  OnlineRecordingComm connection_;
  CommConfigAreaController comm_;
  SkinForm* commForm_ = nullptr;
};

TEST_F(OnlineScreensTest, ConnectionListsFollowTheSwitches) {
  struct Case {
    bool autoConfig, useGprs;
    int platform;
    bool dialUpShown, gprsShown, buttonEnabled;
    int autoState;
  };
  const Case cases[] = {
      {true, true, 3, false, false, true, 1},   // automatic: both lists and labels hidden
      {false, true, 3, true, true, true, 0},    // manual with GPRS: both lists
      {false, false, 3, true, false, true, 0},  // manual without GPRS: the dial-up list only
      {false, true, 0, true, true, false, 0},   // the platforms without manual choice
      {false, true, 1, true, true, false, 0},
      {false, true, 4, true, true, false, 0},
      {true, true, 0, false, false, true, 1},   // automatic stays operable there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoConfig << c.useGprs << " platform " << c.platform);
    // The switches have to be set before the opening, since the form takes its lists and states
    // from them when it is created; hence a new form for each case.
    connection_.autoConfig = c.autoConfig;
    connection_.useGprs = c.useGprs;
    ASSERT_NE(OpenComm(c.platform), nullptr);
    EXPECT_EQ(Shown("SkinnedConnectionList"), c.dialUpShown);
    EXPECT_EQ(Shown("ConnectionLabel"), c.dialUpShown);
    EXPECT_EQ(Shown("SkinnedGPRSConnectionList"), c.gprsShown);
    EXPECT_EQ(Shown("GPRSConnectionLabel"), c.gprsShown);
    EXPECT_EQ(StateOf(commForm_, "AutoConfigButton"), c.autoState);
    EXPECT_EQ(In(commForm_, "AutoConfigButton")->IsEnabled(), c.buttonEnabled);
    CloseComm();
  }
}

TEST_F(OnlineScreensTest, SwitchingAutomaticConfigurationOffShowsTheLists) {
  // The double starts with automatic configuration on, so the form opens with both lists hidden,
  // and what is shown afterwards is due to the message. With GPRS off, only the dial-up list may
  // appear at first.
  for (bool useGprs : {true, false}) {
    SCOPED_TRACE(useGprs);
    connection_.useGprs = useGprs;
    CommConfigArea* form = OpenComm();
    ASSERT_NE(form, nullptr);
    Send(form, *form, "AutoConfigButton", kOn);  // 34: now off
    EXPECT_TRUE(Shown("SkinnedConnectionList"));
    EXPECT_TRUE(Shown("ConnectionLabel"));
    EXPECT_EQ(Shown("SkinnedGPRSConnectionList"), useGprs);
    EXPECT_EQ(Shown("GPRSConnectionLabel"), useGprs);
    EXPECT_FALSE(comm_.GetAutoConfig());
    // GPRS allowed again shows its list now that the configuration is manual.
    Send(form, *form, "UseGPRSButton", kOff);
    EXPECT_TRUE(Shown("SkinnedGPRSConnectionList"));
    CloseComm();
  }
}

// The toggle's states carry no texts of their own: the text of its value must survive the state
// set at the opening, whichever the value.
TEST_F(OnlineScreensTest, TheAlwaysOnToggleOpensWithTheTextOfItsValue) {
  struct Case {
    bool alwaysOn;
    int state;
    const char* text;
  };
  for (const Case& c : {Case{true, 0, "always on"}, Case{false, 1, "on demand"}}) {
    SCOPED_TRACE(c.text);
    connection_.alwaysOn = c.alwaysOn;
    CommConfigArea* form = OpenComm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(StateOf(form, "GPRSAlwaysOn"), c.state);
    EXPECT_STREQ(In(form, "GPRSAlwaysOn")->GetText(), c.text);
    CloseComm();
  }
}

TEST_F(OnlineScreensTest, ConnectionScreenShowsItsEntriesAndTexts) {
  // With automatic configuration the lists would be hidden, so the manual one is set for reading
  // their entries.
  connection_.autoConfig = false;
  connection_.alwaysOn = true;
  CommConfigArea* form = OpenComm();
  ASSERT_NE(form, nullptr);
  auto* dialUp = dynamic_cast<DropDown*>(In(form, "SkinnedConnectionList"));
  auto* gprs = dynamic_cast<DropDown*>(In(form, "SkinnedGPRSConnectionList"));
  ASSERT_NE(dialUp, nullptr);
  ASSERT_NE(gprs, nullptr);
  EXPECT_EQ(dialUp->GetSelectedText(true).value_or(""), "Modem");
  EXPECT_EQ(gprs->GetSelectedText(true).value_or(""), "wap");
  EXPECT_EQ(StateOf(form, "GPRSAlwaysOn"), 0);
  EXPECT_STREQ(In(form, "GPRSAlwaysOn")->GetText(), "always on");
  Send(form, *form, "GPRSAlwaysOn", kOff);  // 33: kept up no longer
  EXPECT_STREQ(In(form, "GPRSAlwaysOn")->GetText(), "on demand");
  EXPECT_FALSE(comm_.GetGprsAlwaysOn());
  // The title reacts to either drop-down: opening the dial-up list asks for an entry, and the
  // closing message of the GPRS list brings the normal title back.
  Send(form, *form, "SkinnedConnectionList", DropDown::kOpened);
  EXPECT_STREQ(In(form, "Title")->GetText(), "Choose entry");
  Send(form, *form, "SkinnedGPRSConnectionList", DropDown::kClosing);
  EXPECT_STREQ(In(form, "Title")->GetText(), "Connection");
}

TEST_F(OnlineScreensTest, ClosingTheConnectionScreenWrites) {
  struct Case {
    const char* what;
    int sim;
    int dialUpChoice, gprsChoice;  // -1: leave the opening's selection
    bool noGprsEntries;
    std::vector<std::string> expected;
  };
  // These four are written at every closing, changed or not, in this order and after the
  // connection names. The values follow from the case setup: automatic off, always on off, GPRS in
  // use.
  const std::vector<std::string> switches{"auto config 0", "conn mgr 0", "always on 0", "use gprs 1"};
  // Puts the names a case expects in front of the four switches, so the cases list only what
  // differs. It takes the list by value and may therefore extend it.
  const auto with = [&switches](std::vector<std::string> first) {
    first.insert(first.end(), switches.begin(), switches.end());
    return first;
  };
  // A name is written when the selection differs from the stored one: "SIM" against "Modem",
  // "internet" against "wap". On the SIM connection the dial-up name is written even when
  // unchanged. Without GPRS entries the selected name is empty, which differs from "wap", so an
  // empty name is written.
  const Case cases[] = {
      {"unchanged", 0, -1, -1, false, with({})},
      {"unchanged on the SIM connection", 1, -1, -1, false, with({"connection Modem"})},
      {"others chosen", 0, 1, 0, false, with({"connection SIM", "gprs internet"})},
      {"no GPRS entry selectable", 0, -1, -1, true, with({"gprs "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    connection_.log.clear();
    connection_.autoConfig = false;
    connection_.sim = c.sim;
    connection_.gprsNames = c.noGprsEntries ? std::vector<const char16_t*>{} : std::vector<const char16_t*>{u"internet", u"wap"};
    // An empty list has no valid index, so the double reports -1 with it.
    connection_.gprsChosen = c.noGprsEntries ? -1 : 1;
    CommConfigArea* form = OpenComm();
    ASSERT_NE(form, nullptr);
    auto* dialUp = dynamic_cast<DropDown*>(In(form, "SkinnedConnectionList"));
    auto* gprs = dynamic_cast<DropDown*>(In(form, "SkinnedGPRSConnectionList"));
    // The choice is made in the drop-down's own list and has to happen before CloseComm, which
    // reads the selections.
    if (c.dialUpChoice >= 0) dialUp->GetList()->Select(c.dialUpChoice, true);
    if (c.gprsChoice >= 0) gprs->GetList()->Select(c.gprsChoice, true);
    CloseComm();
    EXPECT_EQ(connection_.log, c.expected);
    // The controller empties its name lists on closing. The next listing appends to them, so
    // leftovers would show up twice.
    EXPECT_TRUE(comm_.GetDialUpNames().empty());
    EXPECT_TRUE(comm_.GetGprsNames().empty());
  }
}

TEST_F(OnlineScreensTest, FailedListingGivesNoFormAndStoresNothing) {
  connection_.listable = false;
  // Drops what was logged before, so the log covers only the openings of this test.
  logging_->forms.clear();
  EXPECT_EQ(OpenComm(), nullptr);
  EXPECT_TRUE(comm_.IsFailed());
  // Closing without a form must neither write settings nor reach the host: both logs stay empty.
  CloseComm();
  EXPECT_TRUE(connection_.log.empty());
  EXPECT_TRUE(logging_->forms.empty());

  // The failure is not permanent: the next opening lists again and resets the flag. Its closing
  // writes exactly the four switches, because the names are untouched.
  connection_.listable = true;
  ASSERT_NE(OpenComm(), nullptr);
  EXPECT_FALSE(comm_.IsFailed());
  CloseComm();
  EXPECT_EQ(connection_.log.size(), 4u);
  EXPECT_EQ(logging_->forms, (std::vector<std::string>{"open CommConfigArea", "close CommConfigArea"}));

  // A controller without host and connection settings fails in the same way as one whose listing
  // failed.
  CommConfigAreaController unbound;
  EXPECT_EQ(unbound.CreateForm(16, kOnlineRect), nullptr);
  EXPECT_TRUE(unbound.IsFailed());
}

class OffboardScreenTest : public OnlineScreensTest {
 protected:
  AbroadConfigArea* OpenOffboard(AbroadConfigAreaController& controller) {
    // The controller belongs to the test, not to the fixture, so it gets the host here before it
    // can create its form.
    controller.SetSkinHost(host_.get());
    return dynamic_cast<AbroadConfigArea*>(controller.CreateForm(18, kOnlineRect));
  }
  // Lives in the fixture and so outlasts the controllers of a test; what is kept here is what a
  // new run finds.
  OnlineWriteLog stored_;
};

TEST_F(OffboardScreenTest, NothingStoredOpensWithTheDefaults) {
  AbroadConfigAreaController controller(&stored_);
  // Before anything is loaded the member holds 0. Opening the form loads the values, and with
  // nothing stored the default 1 takes its place, as the check at the end of this test shows.
  EXPECT_EQ(controller.GetAutoSwitchToRasterMap(), 0);
  AbroadConfigArea* form = OpenOffboard(controller);
  ASSERT_NE(form, nullptr);
  struct Shown {
    const char* toggle;
    int state;
    const char* textElement;
    const char* text;
  };
  // State 0 means on, so only the home corridor, the raster switch, the ferries and road class 0
  // start switched on. The toll road box asks the opposite question, so toll roads being on gives
  // it state 1.
  const Shown expected[] = {
      {"RequestKorridorInfoInland", 0, "RequestKorridorInfoTextInland", "home on"},
      {"RequestKorridorInfoAusland", 1, "RequestKorridorInfoTextAusland", "abroad off"},
      {"RequestStartRegionMap", 1, "RequestStartRegionMapText", "start off"},
      {"RequestDestinationRegionMap", 1, "RequestDestinationRegionMapText", "dest off"},
      {"RequestOverviewMap", 1, "RequestOverviewMapText", "overview off"},
      {"AutoSwitch", 0, "AutoSwitchText", "raster on"},
      {"RequestPois", 1, "RequestPoisText", "pois off"},
      {"Ferries", 0, nullptr, nullptr},
      {"RoadClass0", 0, nullptr, nullptr},
      {"OmitTollRoadsCheckBox", 1, nullptr, nullptr},  // toll roads on: not checked
  };
  for (const Shown& shown : expected) {
    SCOPED_TRACE(shown.toggle);
    EXPECT_EQ(StateOf(form, shown.toggle), shown.state);
    if (shown.textElement != nullptr) {
      EXPECT_STREQ(In(form, shown.textElement)->GetText(), shown.text);
    }
  }
  EXPECT_EQ(controller.GetAutoSwitchToRasterMap(), 1);
  controller.DestroyForm(18, form);
}

TEST_F(OffboardScreenTest, ClosingStoresTheSevenValuesButNotTheRoadToggles) {
  AbroadConfigAreaController controller(&stored_);
  // Loads the stored values before any form is open, as the settings unit's start would need them.
  controller.Bind();
  AbroadConfigArea* form = OpenOffboard(controller);
  ASSERT_NE(form, nullptr);
  Send(form, *form, "Ferries", kOff);
  Send(form, *form, "RequestPois", kOn);
  Send(form, *form, "AutoSwitch", kOff);
  // The box says omit, the field says use: checking it sets tollRoads to 0.
  Send(form, *form, "OmitTollRoadsCheckBox", kOn);  // checked: avoid toll roads
  EXPECT_STREQ(In(form, "RequestPoisText")->GetText(), "pois on");
  EXPECT_EQ(controller.tollRoads, 0);
  // Only the writes of the closing are of interest, so anything logged up to here is dropped.
  stored_.writes.clear();
  controller.DestroyForm(18, form);
  // All seven are written, including those the user never touched, such as UseCorridor with its
  // default 1. Ferries and toll roads were switched too but must not appear.
  const std::vector<std::string> order{"UseCorridor=1",        "UseCorridorAbroad=0",  "RequestStartRegionMap=0",
                                       "RequestDestinationRegionMap=0", "RequestOverviewMap=0",
                                       "AutoSwitchToRasterMap=0", "RequestPOIs=1"};
  EXPECT_EQ(stored_.writes, order);

  // Reopened: the ferries and toll roads keep their run-only values, the stored ones come back.
  form = OpenOffboard(controller);
  ASSERT_NE(form, nullptr);
  // State 1 is off for the ferries, and state 0 is checked for the toll road box: both come from
  // the controller's members, which outlive the form.
  EXPECT_EQ(StateOf(form, "Ferries"), 1);
  EXPECT_EQ(StateOf(form, "OmitTollRoadsCheckBox"), 0);
  EXPECT_EQ(StateOf(form, "RequestPois"), 0);
  EXPECT_EQ(StateOf(form, "AutoSwitch"), 1);
  controller.DestroyForm(18, form);

  // A new run (a new controller over the same settings): the road toggles are on again.
  AbroadConfigAreaController restarted(&stored_);
  restarted.Bind();
  EXPECT_EQ(restarted.ferries, 1);
  EXPECT_EQ(restarted.tollRoads, 1);
  EXPECT_EQ(restarted.requestPois, 1);
  EXPECT_EQ(restarted.GetAutoSwitchToRasterMap(), 0);
}

TEST_F(OffboardScreenTest, EightBitOptionsKeepTheLowByte) {
  // Only the lowest eight bits count for these two: 0x100 leaves 0 although the stored number is
  // not zero, and 0x201 leaves 1. The raster switch keeps its 2 and is not reduced to on or off.
  stored_.numbers[{u"RouteOptions", u"UseCorridor"}] = 0x100;
  stored_.numbers[{u"RouteOptions", u"RequestPOIs"}] = 0x201;
  stored_.numbers[{u"RouteOptions", u"AutoSwitchToRasterMap"}] = 2;
  AbroadConfigAreaController controller(&stored_);
  controller.Bind();
  EXPECT_EQ(controller.useCorridor, 0);
  EXPECT_EQ(controller.requestPois, 1);
  EXPECT_EQ(controller.GetAutoSwitchToRasterMap(), 2);
}

// The raster-map switch has three values (2: the turn-by-turn view, set on the map configuration
// screen) and this screen's toggle two: opening and closing it keeps a 2 until the user switches.
TEST_F(OffboardScreenTest, ARasterSwitchTheToggleCannotShowStaysUntilTheUserSwitches) {
  const std::pair<std::u16string, std::u16string> autoSwitch{u"RouteOptions", u"AutoSwitchToRasterMap"};
  stored_.numbers[autoSwitch] = 2;
  AbroadConfigAreaController controller(&stored_);
  controller.Bind();
  AbroadConfigArea* form = OpenOffboard(controller);
  ASSERT_NE(form, nullptr);
  // The toggle has no third state, so a 2 is shown as on. The controller's value stays 2, and
  // closing writes that value rather than one derived from the toggle.
  EXPECT_EQ(StateOf(form, "AutoSwitch"), 0);
  EXPECT_STREQ(In(form, "AutoSwitchText")->GetText(), "raster on");
  EXPECT_EQ(controller.GetAutoSwitchToRasterMap(), 2);
  controller.DestroyForm(18, form);
  EXPECT_EQ(stored_.numbers[autoSwitch], 2u);

  form = OpenOffboard(controller);
  ASSERT_NE(form, nullptr);
  // Switching off and on again ends at 1, not 2: the toggle can only produce 0 and 1, so the third
  // value is lost once the user touches it.
  Send(form, *form, "AutoSwitch", kOff);
  Send(form, *form, "AutoSwitch", kOn);
  controller.DestroyForm(18, form);
  EXPECT_EQ(stored_.numbers[autoSwitch], 1u);
}

// The settings unit with the proxy input, current on a screen manager that finds it by id 4.
class OnlineUnitScreens : public RecordingScreens {
 public:
  // The id matches the leading 4 of the keyboard parameters used below, which is how the action
  // reaches the unit. Other ids find nothing.
  void* GetObjectById(int id) override { return id == 4 ? unit : nullptr; }
  IFunctionUnit* unit = nullptr;
};

class ProxyInputTest : public OnlineScreensTest {
 protected:
  void SetUp() override {
    // The base class builds the skin and the host, which the unit needs. The settings folder is
    // created before the store that is to use it.
    OnlineScreensTest::SetUp();
    std::filesystem::create_directories(device_.HostFolder() + "/Settings");
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    access_ = std::make_unique<SettingsStoreAccess>(store_.get());
    unit_ = std::make_unique<SettingSC>(store_.get());
    unit_->SetSkinHost(host_.get());
    SettingsUnitContext context;
    context.screens = &screens_;
    context.connection = &connection_;
    unit_->Init(context);
    // The unit is made both findable by its id and current, because the keyboard is to open on top
    // of the settings unit.
    screens_.unit = unit_.get();
    screens_.current = unit_.get();
    // The action gets the same access to the store that the tests read and write through.
    action_ = std::make_unique<OpenKeyboardAction>(&screens_, access_.get());
  }
  void TearDown() override {
    // The form goes back to the unit that created it, so this must come before the unit is reset;
    // the unit in turn goes before the store it points to.
    if (keyboardForm_ != nullptr) unit_->DestroyKeyboardForm(unit_->GetKeyboardRequest(), keyboardForm_);
    unit_->Deactivate();
    unit_.reset();
    store_.reset();
    OnlineScreensTest::TearDown();
  }
  // The settings unit's action for the keyboard, then the keyboard form as the screen manager
  // opens it.
  void OpenFor(const char* parameters) {
    // A keyboard still open from an earlier call is closed first, while the unit's request is
    // still the one it was opened with; the action below then sets up the next one.
    if (keyboardForm_ != nullptr) unit_->DestroyKeyboardForm(unit_->GetKeyboardRequest(), keyboardForm_);
    keyboardForm_ = nullptr;
    // A failed assertion leaves only this helper, not the calling test; keyboardForm_ is then
    // still null and TearDown has nothing to destroy.
    ASSERT_TRUE(action_->OnAction(parameters, nullptr));
    keyboardForm_ = unit_->CreateKeyboardForm(unit_->GetKeyboardRequest(), kOnlineRect);
  }
  // Enters the text through the sink interface, as a confirmed keyboard would, so the target
  // chosen at the opening decides where it is stored.
  void Confirm(const char* text) { static_cast<IKeyboardTextSink&>(unit_->GetProxyInput()).AcceptText(text); }
  // "(none)" is returned for a value that was never stored, so a stored empty text can be told
  // apart from it.
  std::u16string Stored(const char16_t* name) {
    std::u16string value = u"(none)";
    access_->ReadString(u"ExternalSettings", name, value, u"(none)");
    return value;
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsStoreAccess> access_;
  std::unique_ptr<SettingSC> unit_;
  OnlineUnitScreens screens_;
  std::unique_ptr<OpenKeyboardAction> action_;
  SkinForm* keyboardForm_ = nullptr;
};

TEST_F(ProxyInputTest, LayoutTextsChooseTheValueAndTheTitle) {
  ProxySettingsInput& input = unit_->GetProxyInput();
  struct Case {
    const char* parameters;
    int target;
    const char* title;
  };
  // The third part of the parameters selects the value, and the number after it selects the title,
  // independently of each other. In the last case the field name is unknown, so the port of the
  // case before remains the target, while 915 still gives the title "Proxy host". The order of the
  // cases therefore matters.
  const Case cases[] = {
      {"4,AlphaBig,enterProxy,915.standardkeyboard", ProxySettingsInput::kProxyHost, "Proxy host"},
      {"4,Symbolic,enterPort,916.standardkeyboard", ProxySettingsInput::kProxyPort, "Proxy port"},
      {"4,AlphaBig,enterSomething,915.standardkeyboard", ProxySettingsInput::kProxyPort, "Proxy host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    OpenFor(c.parameters);
    EXPECT_EQ(input.GetTarget(), c.target);
    ASSERT_NE(input.GetKeyboard(), nullptr);
    EXPECT_STREQ(input.GetKeyboard()->GetHintText(), c.title);
  }
  // The unknown field kept the port: a confirmation writes the port.
  Confirm("3128");
  EXPECT_EQ(Stored(u"OrbinaPort"), u"3128");
  // The proxy must stay unwritten although the title shown last was the one for the host.
  EXPECT_EQ(Stored(u"OrbinaProxy"), u"(none)");
}

TEST_F(ProxyInputTest, OpeningPrefillsAndConfirmingStoresAsTyped) {
  ProxySettingsInput& input = unit_->GetProxyInput();
  access_->WriteString(u"ExternalSettings", u"OrbinaProxy", u"proxy.example");
  OpenFor("4,AlphaBig,enterProxy,915.standardkeyboard");
  EXPECT_STREQ(input.GetText(), "proxy.example");
  // Confirming an empty text stores it, which clears the proxy: the old value is neither kept nor
  // is the entry missing afterwards.
  Confirm("");
  EXPECT_EQ(Stored(u"OrbinaProxy"), u"");
  EXPECT_STREQ(input.GetText(), "");

  // Opens the second keyboard over the first one, which OpenFor closes. The target has to change
  // with it, or the number would end up in the proxy.
  OpenFor("4,Symbolic,enterPort,916.standardkeyboard");
  Confirm("8080");
  EXPECT_EQ(Stored(u"OrbinaPort"), u"8080");
}

TEST_F(ProxyInputTest, FavouritesViewShowsTheCodeAndTheStoredValues) {
  access_->WriteString(u"ExternalSettings", u"OrbinaProxy", u"10.0.0.1");
  access_->WriteString(u"ExternalSettings", u"OrbinaPort", u"8080");
  auto* view = new LoadFavoritesFromExternalSettingsView(access_.get());
  const std::string code(300, 'C');
  // The code of 300 characters is cut to 255 when shown. The null passed next is ignored: the code
  // set before remains.
  view->SetDeviceCode(code.c_str());
  view->SetDeviceCode(nullptr);
  ASSERT_TRUE(host_->OpenForm("LoadFavoritesFromExternalSettingsView", view, &kOnlineRect, nullptr, nullptr, nullptr, 1));
  EXPECT_EQ(std::string(In(view, "DeviceCode")->GetText()), std::string(255, 'C'));
  EXPECT_STREQ(In(view, "Proxy")->GetText(), "10.0.0.1");
  EXPECT_STREQ(In(view, "Port")->GetText(), "8080");
  // Closing the form does not delete the view, which the test created itself; it is deleted only
  // once the host has let go of it.
  host_->CloseForm("LoadFavoritesFromExternalSettingsView", 0);
  delete view;
}

// The unit hands the view the device's own code: a device of platform 7 has its fixed preset id,
// shown in hexadecimal.
TEST_F(ProxyInputTest, TheUnitShowsTheDevicesCodeInTheFavouritesView) {
  ce::DeviceConfig device;
  device.extendedPlatform = 7;
  ce::SetDeviceConfig(device);
  // Answers about the platform are cached, so the caches are reset after the device is changed,
  // before the unit asks for the code. The same is done at the end, so that later tests see the
  // default device again.
  ResetPlatformCaches();
  SkinForm* view = unit_->CreateArea(LoadFavoritesFromExternalSettingsView::kArea, kOnlineRect);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(In(view, "DeviceCode")->GetText(), "3331343135393236");
  unit_->DestroyArea(LoadFavoritesFromExternalSettingsView::kArea, view);
  ce::SetDeviceConfig(ce::DeviceConfig{});
  ResetPlatformCaches();
}

TEST_F(ProxyInputTest, TheUnitLoadsTheRasterSwitchAtItsStart) {
  // The unit of the fixture started with nothing stored: the read default, not the member's 0.
  EXPECT_EQ(unit_->GetOffboardController().GetAutoSwitchToRasterMap(), 1);
}

}  // namespace
