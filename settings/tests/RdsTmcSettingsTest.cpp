// The RDS-TMC settings screens on a fixture skin: the icon arithmetic of the reception and signal
// icons, the main screen following the TMC service's reports (and showing the kept station when it
// opens again), the mode and selection drop-downs and what they store, the traffic policy stored
// when the screen closes, the port and mode lists, the "RdsTmc" action target, and the settings
// unit's wiring (listener from start to end, the port commit before the receiver reopens).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TmcNotification.h"
#include "app/frame/AppComponents.h"
#include "app/frame/TmcServiceInterface.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "app/tests/support/MemorySettings.h"
#include "foundation/SettingsStore.h"
#include "guidance/GuidanceInfo.h"
#include "routing/RouteOptions.h"
#include "settings/RdsTmcCommands.h"
#include "settings/SelectRdsTmc.h"
#include "settings/SelectRdsTmcController.h"
#include "settings/SelectTmcListControllers.h"
#include "settings/SelectTmcListViews.h"
#include "settings/SettingSC.h"
#include "settings/SettingsScreens.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateIcon.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

// The tests reach the elements by these ids. Reception has five states and Signal six, and the
// icon numbers expected from the open screen rest on those counts. Dynamic, Ports and Modes name a
// text range for their entries; Mode, Unused and Selection name none.
constexpr char kRdsTmcForms[] = R"(Skins
{
  SelectRdsTmc
  {
    coordinates : 0,40,320,160;
    Station { class : skintext; id : 10161; text : "none"; coordinates : 0,0,200,20; }
    Up { class : skinbutton; id : 10162; text : up; coordinates : 200,0,40,20; }
    Down { class : skinbutton; id : 10163; text : down; coordinates : 240,0,40,20; }
    Reception { class : nstateicon; id : 10164; states : 5; coordinates : 280,0,20,20; }
    Signal { class : nstateicon; id : 10222; states : 6; coordinates : 300,0,20,20; }
    Mode { class : dropdown; id : 10186; coordinates : 0,30,150,20; listbox : ModeEntries; listboxform : ModePopup; }
    Unused { class : dropdown; id : 10217; coordinates : 160,30,150,20; listbox : UnusedEntries;
             listboxform : UnusedPopup; }
    Dynamic { class : dropdown; id : 10252; coordinates : 0,60,150,20; listbox : DynamicEntries;
              listboxform : DynamicPopup; firsttextid : 15900; lasttextid : 15902; }
    Selection { class : dropdown; id : 10293; coordinates : 160,60,150,20; listbox : SelectionEntries;
                listboxform : SelectionPopup; }
  }
  ModePopup { coordinates : 0,0,150,60; ModeEntries { class : listbox; coordinates : 0,0,150,60; elemminheight : 20; } }
  UnusedPopup { coordinates : 0,0,150,60; UnusedEntries { class : listbox; coordinates : 0,0,150,60; elemminheight : 20; } }
  DynamicPopup { coordinates : 0,0,150,60; DynamicEntries { class : listbox; coordinates : 0,0,150,60; elemminheight : 20; } }
  SelectionPopup { coordinates : 0,0,150,60;
                   SelectionEntries { class : listbox; coordinates : 0,0,150,60; elemminheight : 20; } }
  SelectTmcPortView
  {
    coordinates : 0,40,320,160;
    Ports { class : listbox; id : 10190; coordinates : 0,0,320,160; elemminheight : 20; firsttextid : 15910;
            lasttextid : 15914; }
  }
  SelectTmcRdsModeView
  {
    coordinates : 0,40,320,160;
    Modes { class : listbox; id : 10185; coordinates : 0,0,320,160; elemminheight : 20; firsttextid : 20195;
            lasttextid : 20197; }
  }
}
)";

// The port texts hold a second "COM 1" for "com1" (the last one is chosen) and a text without a
// display field.
constexpr char kRdsTmcTexts[] =
    R"(20195 : "auto,Automatic"; 20196 : "halfautomatic,Half-automatic"; 20197 : "manual,Manual";
20410 : "0,Paid"; 20411 : "1,Free"; 20412 : "2,All";
15900 : "Off"; 15901 : "Avoid"; 15902 : "Inform";
15910 : "com1,COM 1"; 15911 : "com2,COM 2"; 15912 : "simulation"; 15913 : "com1,COM 1"; 15914 : "com3,COM 3";)";

// The settings, with every write logged as "name=value".
class RdsTmcWriteLog : public MemorySettings {
 public:
  // The write is logged and then carried out, so later reads see the new value. Tests that preset
  // the texts or numbers maps directly bypass the log, which leaves it with just the writes made
  // by the code under test.
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override {
    writes.push_back(Narrow(name) + "=" + std::to_string(value));
    return MemorySettings::WriteDword(section, name, value);
  }
  bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) override {
    writes.push_back(Narrow(name) + "=" + Narrow(text));
    return MemorySettings::WriteString(section, name, text);
  }
  // Copies character by character, which is right for ASCII names and values such as "RdsTmcMode"
  // and would garble others.
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
  std::vector<std::string> writes;
};

// Matches the skin's "0,40,320,160" when read as left, right, top and bottom with inclusive edges:
// 0 to 319 is 320 wide and 40 to 199 is 160 high.
const AreaRect kRdsTmcRect{0, 319, 40, 199};

// Runs the three controllers against a skin host and the logging store. A test presets the store,
// opens a screen, acts on its elements and closes it, then compares the elements, the writes and
// the actions sent to "SettingSC".
class RdsTmcScreenTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    WriteSkin(std::string(kAreaTexts) + kRdsTmcTexts, kRdsTmcForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    controller_.SetSkinHost(host_.get());
    port_.SetSkinHost(host_.get());
    mode_.SetSkinHost(host_.get());
    skin_->RegisterActionTarget("SettingSC", &settingsTarget_);
  }
  void TearDown() override {
    skin_->UnregisterActionTarget("SettingSC");
    Close();
    port_.DestroyForm(45, nullptr);
    mode_.DestroyForm(46, nullptr);
    SkinHostFixture::TearDown();
  }

  SelectRdsTmc* Open() {
    controller_.CreateForm(39, kRdsTmcRect);
    return controller_.GetForm();
  }
  // OnStore comes first because it is a method of the form, and DestroyForm ends that form. A
  // closed screen has no form and skips it, which lets TearDown call this again.
  void Close() {
    if (controller_.GetForm() != nullptr) controller_.GetForm()->OnStore();
    controller_.DestroyForm(39, controller_.GetForm());
  }
  SkinElement* Element(int id) { return FindFormElement(controller_.GetForm(), id); }
  DropDown* Drop(int id) { return dynamic_cast<DropDown*>(Element(id)); }
  int IconState(int id) {
    auto* icon = dynamic_cast<NStateIcon*>(Element(id));
    return icon != nullptr ? icon->GetState() : -1;
  }
  std::string StationText() {
    // "(none)" marks a missing element or text and differs from the skin's own "none", which a
    // reset screen shows.
    SkinElement* text = Element(SelectRdsTmcController::kStationText);
    return text != nullptr && text->GetText() != nullptr ? text->GetText() : "(none)";
  }
  // Chooses the entry of the drop-down and lets its list close.
  bool Choose(int id, int entry) {
    DropDown* dropDown = Drop(id);
    if (dropDown == nullptr || dropDown->GetList() == nullptr) return false;
    // The form learns of the choice through a kListClosed message from the drop-down, so that
    // message is sent by hand after the selection and the form's answer is returned.
    dropDown->GetList()->Select(entry, true);
    SkinMessage closed(SelectRdsTmc::kListClosed);
    return controller_.GetForm()->HandleMessage(dropDown, &closed);
  }
  void Report(int id, const char* text, int tmcHealth, int rdsHealth) {
    controller_.OnStationInfo(TmcNotification(id, text, tmcHealth, static_cast<std::int16_t>(rdsHealth)));
  }

  // The order of these members matters: the target is built on actions_ and the controllers on the
  // address of store_, so both must be declared before their users.
  std::vector<std::string> actions_;
  RecordingTarget settingsTarget_{actions_, "SettingSC"};
  RdsTmcWriteLog store_;
  SelectRdsTmcController controller_{&store_};
  SelectTmcPortViewController port_{&store_};
  SelectTmcRdsModeViewController mode_{&store_};
};

// The third argument is the state the icon has now. The loop passes 7, which no row expects, so a
// health that was wrongly left alone would show. Read a row by health: with three states, health 3
// gives 0 and health 4 gives 2, while five states map each health to itself.
TEST(RdsTmcIconTest, ReceptionIconFoldsTheHealthOntoItsStates) {
  struct Case {
    int states;
    int expected[5];  // for TMC health 0 to 4
  };
  const Case cases[] = {
      {2, {0, 0, 1, 0, 1}},  // state 1 only for 2 and 4
      {3, {0, 1, 2, 0, 2}},
      {4, {0, 1, 2, 3, 2}},
      {5, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    for (int health = 0; health <= 4; ++health) {
      SCOPED_TRACE(testing::Message() << c.states << " states, health " << health);
      EXPECT_EQ(SelectRdsTmcController::ReceptionIconState(health, c.states, 7), c.expected[health]);
    }
  }
  EXPECT_EQ(SelectRdsTmcController::ReceptionIconState(5, 5, 3), 3) << "another health leaves the icon";
  EXPECT_EQ(SelectRdsTmcController::ReceptionIconState(-1, 5, 3), 3);
}

// For healths 11 to 99 the rows fit 1 + (health - 10) / step with step = 90 / (states - 1), both
// in whole numbers; up to 10 gives 0 and 100 the last state. Six states step by 18: 27 gives 1 +
// 17/18 = 1 and 28 gives 1 + 18/18 = 2. Eight states step by 12: 98 gives 1 + 88/12 = 8, which is
// cut to 7. A step of 0, as with 92 states, counts as 1.
TEST(RdsTmcIconTest, SignalIconStepsEvenlyAndStaysWithinItsStates) {
  struct Case {
    int states, health, expected;
  };
  const Case cases[] = {
      {6, 0, 0},   {6, 10, 0},  {6, 11, 1},  {6, 27, 1}, {6, 28, 2}, {6, 45, 2}, {6, 46, 3}, {6, 99, 5},
      {6, 100, 5}, {6, -5, 0},
      // Eight states step by 12: 99 would be state 8, one past the last.
      {8, 98, 7},  {8, 99, 7},  {8, 100, 7}, {8, 21, 1}, {8, 22, 2},
      {2, 11, 1},  {2, 100, 1},
      // More states than levels: each level past 10 a state of its own, the last at the top.
      {92, 11, 2}, {120, 99, 90}, {120, 100, 119},
      {6, 150, 5},  // out of range: the last state
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.states << " states, health " << c.health);
    EXPECT_EQ(SelectRdsTmcController::SignalIconState(c.health, c.states, 3), c.expected);
  }
  // With one state the step above would be a division by zero, and with none there is nothing to
  // show, so the state passed in comes back.
  for (int health : {0, 50, 100}) {
    EXPECT_EQ(SelectRdsTmcController::SignalIconState(health, 1, 0), 0) << "one state: left alone";
    EXPECT_EQ(SelectRdsTmcController::SignalIconState(health, 0, 4), 4) << "no states: left alone";
  }
}

TEST_F(RdsTmcScreenTest, TheScreenFollowsTheReportsAndKeepsTheLastStation) {
  // Reports before the screen opens are kept and shown at the opening.
  Report(2, "NDR 2^n^94.50 MHz", 4, 30);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(StationText(), "NDR 2^n^94.50 MHz");
  EXPECT_EQ(IconState(SelectRdsTmcController::kReceptionIcon), 4);
  EXPECT_EQ(IconState(SelectRdsTmcController::kSignalIcon), 2);

  struct Step {
    int id;
    const char* text;
    int tmc, rds;
    const char* shown;
    int reception, signal;
  };
  // The rows run in order on one open screen: a row that keeps text or icons expects what the rows
  // before it left. With six signal states the 20 in the second row gives 1 + 10/18 = 1, and the
  // 60 in the fourth 1 + 50/18 = 3.
  const Step steps[] = {
      {2, "Tuning^n^95.10 MHz", 1, 100, "Tuning^n^95.10 MHz", 1, 5},
      {4, "", 3, 20, "Tuning^n^95.10 MHz", 3, 1},          // a message: the values follow, the text stays
      {2, "", 2, 0, "Tuning^n^95.10 MHz", 2, 0},           // an empty text leaves the shown one
      {2, "NDR 2^n^94.50 MHz", 4, 60, "NDR 2^n^94.50 MHz", 4, 3},
      {8, "", 0, 0, " ", 4, 3},                            // lost: blank, the icons stay
      {7, "", 0, 0, " ", 4, 3},                            // found again: the same
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "notification " << step.id << " " << step.text);
    Report(step.id, step.text, step.tmc, step.rds);
    EXPECT_EQ(StationText(), step.shown);
    EXPECT_EQ(IconState(SelectRdsTmcController::kReceptionIcon), step.reception);
    EXPECT_EQ(IconState(SelectRdsTmcController::kSignalIcon), step.signal);
  }
  Close();
  EXPECT_EQ(controller_.GetTmcHealth(), 4) << "7 and 8 keep the values";
  Report(2, "WDR 4^n^101.30 MHz", 2, 90);  // closed: only kept
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(StationText(), "WDR 4^n^101.30 MHz") << "the reopened screen shows the kept station";
  EXPECT_EQ(IconState(SelectRdsTmcController::kReceptionIcon), 2);
  EXPECT_EQ(IconState(SelectRdsTmcController::kSignalIcon), 5);
  Close();
  controller_.Reset();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(StationText(), "none") << "reset forgets the station";
}

TEST_F(RdsTmcScreenTest, TheStoredModeChoosesTheEntryAndTheTuningButtons) {
  // The entry and the buttons are two separate decisions on the stored text: the first needs a
  // matching entry, the second just compares with "auto". That is why "scan" shows Automatic
  // together with the tuning buttons. With nothing stored the screen behaves as for "auto".
  struct Case {
    const char16_t* stored;  // null: none stored
    const char* shown;
    bool tuning;
  };
  const Case cases[] = {
      {nullptr, "Automatic", false},
      {u"manual", "Manual", true},
      {u"HalfAutomatic", "Half-automatic", true},
      {u"AUTO", "Automatic", false},  // "auto" in any case hides the tuning buttons
      {u"scan", "Automatic", true},   // no match: the first entry, and the buttons shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    store_.texts.clear();
    if (c.stored != nullptr) store_.texts[{u"CommonSettings", u"RdsTmcMode"}] = c.stored;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Drop(SelectRdsTmc::kModeDropDown)->GetSelectedText(true).value_or(""), c.shown);
    EXPECT_EQ(Drop(SelectRdsTmc::kModeDropDown)->GetList()->GetEntryCount(), 3);
    EXPECT_EQ(Element(SelectRdsTmc::kTuneUpButton)->IsVisible(), c.tuning);
    EXPECT_EQ(Element(SelectRdsTmc::kTuneDownButton)->IsVisible(), c.tuning);
    EXPECT_FALSE(Element(SelectRdsTmc::kUnusedDropDown)->IsVisible());
    Close();
  }
}

TEST_F(RdsTmcScreenTest, ChoosingAModeStoresOnlyAChangeAndAsksForIt) {
  // Preset in another case than the entry's "manual", so the first choice tests that the
  // comparison ignores case.
  store_.texts[{u"CommonSettings", u"RdsTmcMode"}] = u"Manual";
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Choose(SelectRdsTmc::kModeDropDown, 2));  // "manual", stored as "Manual"
  EXPECT_TRUE(store_.writes.empty());
  EXPECT_TRUE(actions_.empty()) << "an unchanged mode sends no 10181";
  EXPECT_TRUE(Choose(SelectRdsTmc::kModeDropDown, 0));
  // What is stored is the part of the text before the comma, "auto" from "auto,Automatic"; the
  // part after it is what the list shows.
  EXPECT_EQ(store_.writes, std::vector<std::string>{"RdsTmcMode=auto"});
  EXPECT_EQ(actions_, std::vector<std::string>{"SettingSC 10181"});
  EXPECT_FALSE(Element(SelectRdsTmc::kTuneUpButton)->IsVisible());
  EXPECT_TRUE(Choose(SelectRdsTmc::kModeDropDown, 1));
  EXPECT_EQ(store_.writes.back(), "RdsTmcMode=halfautomatic");
  EXPECT_TRUE(Element(SelectRdsTmc::kTuneDownButton)->IsVisible());
  EXPECT_EQ(actions_.size(), 2u);
  // Other messages and elements are not the screen's.
  SkinMessage opened(DropDown::kOpened);
  // The form answered true for kListClosed from its mode drop-down. The same drop-down with
  // another message, or that message from the traffic drop-down, gets false.
  EXPECT_FALSE(controller_.GetForm()->HandleMessage(Drop(SelectRdsTmc::kModeDropDown), &opened));
  SkinMessage closed(SelectRdsTmc::kListClosed);
  EXPECT_FALSE(controller_.GetForm()->HandleMessage(Drop(SelectRdsTmc::kDynamicDropDown), &closed));
}

// Unlike the mode, the selection is stored even when it does not change. With nothing stored the
// screen shows "All"; a stored number without an entry, such as 7, shows the first entry, "Paid".
TEST_F(RdsTmcScreenTest, TheStationSelectionIsAlwaysWritten) {
  struct Case {
    std::uint32_t stored;  // 99: none stored
    const char* shown;
  };
  const Case cases[] = {{99, "All"}, {0, "Paid"}, {1, "Free"}, {7, "Paid"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store_.numbers.clear();
    if (c.stored != 99) store_.numbers[{u"CommonSettings", u"RdsTmcSelection"}] = c.stored;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Drop(SelectRdsTmc::kSelectionDropDown)->GetSelectedText(true).value_or(""), c.shown);
    Close();
  }
  store_.numbers[{u"CommonSettings", u"RdsTmcSelection"}] = 1;
  ASSERT_NE(Open(), nullptr);
  // The log is emptied after the opening so that it holds just the two choices; the first picks
  // the 1 that is already stored and still gives a write.
  store_.writes.clear();
  EXPECT_TRUE(Choose(SelectRdsTmc::kSelectionDropDown, 1));
  EXPECT_TRUE(Choose(SelectRdsTmc::kSelectionDropDown, 2));
  EXPECT_EQ(store_.writes, (std::vector<std::string>{"RdsTmcSelection=1", "RdsTmcSelection=2"}));
}

// The three entries stand for a pair of route options. Opening reads the pair: no traffic info
// selects 0, traffic info with jam mode 1 or 3 selects 1, with jam mode 0 it selects 2. Closing
// writes it back: entry 0 gives false and 1, entry 1 gives true and 1, entry 2 gives true and 0.
// ShowTrafficAlert is 1 for entry 1 alone.
TEST_F(RdsTmcScreenTest, ClosingStoresTheTrafficPolicyOnlyWithRouteOptions) {
  GuidanceInfo guidance;
  // guidance is local to the test, so the controller must be given null again before the test
  // ends; TearDown still uses the controller.
  controller_.SetGuidance(&guidance);
  // Without route options the drop-down is hidden and closing writes nothing.
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Drop(SelectRdsTmc::kDynamicDropDown)->IsVisible());
  Close();
  EXPECT_TRUE(store_.writes.empty());

  struct Case {
    bool useTraffic;
    int jamMode;
    int shown;   // the entry selected at the opening
    int chosen;  // -1: hide the drop-down before closing
    std::vector<std::string> writes;
    bool useAfter;
    int jamAfter;
  };
  const Case cases[] = {
      {false, 0, 0, 0, {"UseDynamicInfo=0", "DynamicMode=1", "ShowTrafficAlert=0"}, false, 1},
      {true, 1, 1, 1, {"UseDynamicInfo=1", "DynamicMode=1", "ShowTrafficAlert=1"}, true, 1},
      {true, 3, 1, 2, {"UseDynamicInfo=1", "DynamicMode=0", "ShowTrafficAlert=0"}, true, 0},
      {true, 0, 2, 0, {"UseDynamicInfo=0", "DynamicMode=1", "ShowTrafficAlert=0"}, false, 1},
      {true, 0, 2, -1, {}, true, 0},  // hidden: nothing stored, the options unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.useTraffic << "/" << c.jamMode << " → " << c.chosen);
    RouteOptions options;
    options.useTrafficInfo = c.useTraffic;
    options.trafficJamAvoidanceMode = c.jamMode;
    controller_.SetRouteOptions(&options);
    store_.writes.clear();
    ASSERT_NE(Open(), nullptr);
    DropDown* dynamic = Drop(SelectRdsTmc::kDynamicDropDown);
    ASSERT_TRUE(dynamic->IsVisible());
    EXPECT_EQ(dynamic->GetList()->GetEntryCount(), 3);
    EXPECT_EQ(dynamic->GetList()->GetSelected(), c.shown);
    if (c.chosen < 0) {
      dynamic->Hide(false);
    } else {
      // Select without a list-closed message is enough here, since the policy is taken from the
      // list when the screen closes.
      dynamic->GetList()->Select(c.chosen, true);
    }
    Close();
    EXPECT_EQ(store_.writes, c.writes);
    EXPECT_EQ(options.useTrafficInfo, c.useAfter);
    EXPECT_EQ(options.trafficJamAvoidanceMode, c.jamAfter);
    // options lives for one round of the loop, so the pointer is taken back before it dangles.
    controller_.SetRouteOptions(nullptr);
  }

  // Without a guidance state the options change, but nothing is written.
  RouteOptions options;
  controller_.SetRouteOptions(&options);
  controller_.SetGuidance(nullptr);
  store_.writes.clear();
  ASSERT_NE(Open(), nullptr);
  Drop(SelectRdsTmc::kDynamicDropDown)->GetList()->Select(1, true);
  Close();
  EXPECT_TRUE(options.useTrafficInfo);
  EXPECT_TRUE(store_.writes.empty());
  controller_.SetRouteOptions(nullptr);
}

// Five port texts give four entries, since "simulation" has no display field: com1, com2, com1,
// com3 at 0 to 3. Hence com3 is entry 3 although its text is the fifth. If nothing matches, entry
// 0 is selected.
TEST_F(RdsTmcScreenTest, TheListsShowTheirRangeAndSelectTheStoredValue) {
  struct Case {
    const char16_t* stored;  // null: the default "com1"
    int selected;
  };
  const Case cases[] = {
      {nullptr, 2},     // both "COM 1" entries are candidates: the last
      {u"COM2", 1},     // any case
      {u"com3", 3},
      {u"simulation", 0},  // its text has no display field: no entry, so the first
      {u"com9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    store_.texts.clear();
    if (c.stored != nullptr) store_.texts[{u"CommonSettings", u"RdsTmcPort"}] = c.stored;
    ASSERT_NE(port_.CreateForm(45, kRdsTmcRect), nullptr);
    auto* list = dynamic_cast<ListBox*>(FindFormElement(port_.GetForm(), SelectTmcPortView::kList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetEntryCount(), 4);
    EXPECT_EQ(list->GetSelected(), c.selected);
    port_.DestroyForm(45, port_.GetForm());
    EXPECT_EQ(port_.GetForm(), nullptr);
  }
  store_.texts[{u"CommonSettings", u"RdsTmcMode"}] = u"manual";
  ASSERT_NE(mode_.CreateForm(46, kRdsTmcRect), nullptr);
  auto* modes = dynamic_cast<ListBox*>(FindFormElement(mode_.GetForm(), SelectTmcRdsModeView::kList));
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->GetSelectedText(true).value_or(""), "Manual");
  // An entry other than the stored "manual" is chosen, so a mode list that saved its choice would
  // show up in the log. The log also covers the port rounds above, as this test never clears it.
  modes->Select(0, true);
  mode_.DestroyForm(46, mode_.GetForm());
  EXPECT_TRUE(store_.writes.empty()) << "the mode list stores nothing";
}

// CommitPort compares the entry chosen in the open list with the stored port. Entries 0 and 2 both
// mean com1, and "COM1" counts as the same port, so neither row writes; with no form there is no
// choice to take.
TEST_F(RdsTmcScreenTest, ThePortCommitWritesOnlyAChange) {
  struct Case {
    const char16_t* stored;
    int chosen;  // -1: no form
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {u"com1", 0, {}},
      {u"COM1", 2, {}},  // the same port in other letters
      {u"com1", 1, {"RdsTmcPort=com2"}},
      {u"simulation", 3, {"RdsTmcPort=com3"}},
      {u"com2", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    store_.writes.clear();
    store_.texts[{u"CommonSettings", u"RdsTmcPort"}] = c.stored;
    if (c.chosen >= 0) {
      ASSERT_NE(port_.CreateForm(45, kRdsTmcRect), nullptr);
      dynamic_cast<ListBox*>(FindFormElement(port_.GetForm(), SelectTmcPortView::kList))->Select(c.chosen, true);
    }
    // The commit must run before DestroyForm, as the choice lives in the form's list.
    port_.CommitPort();
    EXPECT_EQ(store_.writes, c.writes);
    port_.DestroyForm(45, port_.GetForm());
  }
}

// A function unit that records what it is asked to show.
class RdsTmcRecordingUnit : public FunctionUnit {
 public:
  void SetMenuAndArea(int menu, int area) override { shown.push_back(std::to_string(menu) + "/" + std::to_string(area)); }
  std::vector<std::string> shown;
};

// "selectMode" and "selectPort" bring the unit to the front and switch it to area 46 or 45 of menu
// 13. The other four known names are accepted and change nothing on the screens. Names are
// compared with case, so "selectmode" fails like the empty and the null name.
TEST(RdsTmcCommandsTest, OpensTheModeAndPortScreensAndAcceptsTheListActions) {
  struct Case {
    const char* action;
    bool result;
    const char* shown;  // null: nothing
  };
  const Case cases[] = {
      {"selectMode", true, "13/46"}, {"selectPort", true, "13/45"}, {"frequenzUp", true, nullptr},
      {"frequenzDown", true, nullptr}, {"modeChanged", true, nullptr}, {"portChanged", true, nullptr},
      {"selectmode", false, nullptr}, {"", false, nullptr},           {nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action != nullptr ? c.action : "(null)");
    RdsTmcRecordingUnit unit;
    RecordingScreens screens;
    RdsTmcCommands commands(&unit, &screens);
    EXPECT_EQ(commands.OnAction(c.action, nullptr), c.result);
    if (c.shown != nullptr) {
      EXPECT_EQ(screens.log, std::vector<std::string>{"activate push"});
      EXPECT_EQ(screens.current, &unit);
      EXPECT_EQ(unit.shown, std::vector<std::string>{c.shown});
    } else {
      EXPECT_TRUE(screens.log.empty());
      EXPECT_TRUE(unit.shown.empty());
    }
  }
}

// The TMC service as the settings unit uses it: listeners and commands recorded.
class RdsTmcRecordingService : public ITmcService {
 public:
  void SetReceiver(TmcReceiver*) override {}
  void SetStateObserver(TmcInputEvents*) override {}
  // Duplicates are kept, so the count of one in the unit test also shows that the controller was
  // added just once.
  void AddListener(TmcInputListener* listener) override { listeners.push_back(listener); }
  void RemoveListener(TmcInputListener* listener) override { std::erase(listeners, listener); }
  int GetListenerCount() override { return static_cast<int>(listeners.size()); }
  void Command(std::int32_t code) override { commands.push_back(code); }
  void SetKindValidity(std::uint32_t, std::uint32_t) override {}
  TmcInputListener* AsReceiverListener() override { return nullptr; }
  std::vector<TmcInputListener*> listeners;
  std::vector<int> commands;
};

class RdsTmcUnitTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    std::string forms = kRdsTmcForms;
    // rfind finds the brace that closes the Skins block, so the extra form lands inside it, after
    // the last form of the shared script.
    forms.insert(forms.rfind('}'), "  BackToSettingsMenu { B { class : skintext; id : 10077; text : back; } }\n");
    WriteSkin(std::string(kAreaTexts) + kRdsTmcTexts, forms);
    std::filesystem::create_directories(device_.HostFolder() + "/Settings");
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    unit_ = std::make_unique<SettingSC>(store_.get());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    unit_->SetSkinHost(host_.get());
    unit_->SetTmcService(&service_);
    SettingsUnitContext context;
    context.screens = &screens_;
    unit_->Init(context);
  }
  void TearDown() override {
    // Deactivate ends the listening while service_ is still there, and the unit goes before the
    // store it points to. The test below deactivates the unit itself, so this call is then the
    // second one.
    if (unit_) unit_->Deactivate();
    unit_.reset();
    store_.reset();
    SkinHostFixture::TearDown();
  }
  std::u16string Port() {
    std::u16string port;
    // Reads through a new access on the unit's store, so the value seen is the stored one and not
    // the list's selection; "(none)" would show a missing value.
    SettingsStoreAccess(store_.get()).ReadString(u"CommonSettings", u"RdsTmcPort", port, u"(none)");
    return port;
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingSC> unit_;
  RecordingScreens screens_;
  RdsTmcRecordingService service_;
};

TEST_F(RdsTmcUnitTest, TheUnitListensFromStartToEndAndCommitsThePortBeforeTheReopening) {
  ASSERT_EQ(service_.listeners.size(), 1u);
  // The controller itself is registered, not the form, which lets reports arrive while the screen
  // is closed.
  EXPECT_EQ(service_.listeners[0], &unit_->GetRdsTmcController());

  // The areas of the three screens.
  for (int area : {39, 45, 46}) {
    SCOPED_TRACE(area);
    SkinForm* form = unit_->CreateArea(area, kRdsTmcRect);
    EXPECT_NE(form, nullptr);
    unit_->DestroyArea(area, form);
  }

  // The first pair is spelled out so that the list's type can be deduced; the others are converted
  // to it. Action 10181 sends command 1, 10183 sends 2 and 10184 sends 3.
  for (const auto& [action, code] : {std::pair{"10181", 1}, {"10183", 2}, {"10184", 3}}) {
    service_.commands.clear();
    EXPECT_TRUE(unit_->OnAction(action, nullptr));
    EXPECT_EQ(service_.commands, std::vector<int>{code}) << action;
  }

  // Confirming the port list: the choice is stored, then the receiver reopens on it, and the
  // main RDS-TMC screen comes back.
  unit_->SetMenuAndArea(13, 45);
  SkinForm* ports = unit_->CreateArea(45, kRdsTmcRect);
  ASSERT_NE(ports, nullptr);
  dynamic_cast<ListBox*>(FindFormElement(ports, SelectTmcPortView::kList))->Select(3, true);
  service_.commands.clear();
  EXPECT_TRUE(unit_->OnAction("10182", nullptr));
  EXPECT_EQ(Port(), u"com3");
  EXPECT_EQ(service_.commands, std::vector<int>{0});
  EXPECT_EQ(unit_->GetAreaType(), 39);
  // The unit has already moved on to area 39, but the port form was created by this test and is
  // still the test's to destroy.
  unit_->DestroyArea(45, ports);

  unit_->Deactivate();
  EXPECT_TRUE(service_.listeners.empty());
}

}  // namespace
