// The settings unit on a fixture skin: its forms by menu and area type, its element events, its
// actions and back history, and the about, error and start screens. Sub-controllers that are not
// built are doubles (provider configuration, TMC station source, region choice), the screen
// manager records, and the exit handler and launcher record or start the launch probe.
#include "settings/SettingSC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/TmcNotification.h"
#include "app/frame/AppComponents.h"
#include "app/frame/TmcServiceInterface.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "foundation/SettingsStore.h"
#include "platform/Paths.h"
#include "settings/SettingsScreens.h"
#include "settings/TmcStation.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/SkinElement.h"
#include "skin/SkinNode.h"

namespace {

// The ids here are the ones looked up further down, such as 10191 in UpdateReminderArea and 2 in
// FatalErrorArea. Some forms are left out on purpose, for example OnBoardMapConfigArea, so that
// the null results can be checked; adding one here changes the expected tables. The texts "none"
// and "old" are placeholders that the unit has to replace.
constexpr char kSettingsForms[] = R"(
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  ConfigExitMenu { Audio { class : RadioButton; id : 36; coordinates : 0,0,60,40; }
                   About { class : RadioButton; id : 38; coordinates : 60,0,60,40; }
                   Quit { class : RadioButton; id : 33; coordinates : 120,0,60,40; } }
  ConfigMenu2 { Maps { class : RadioButton; id : 40; coordinates : 0,0,60,40; } }
  YesNoMenu_2 { B { class : skintext; id : 70; text : yes; } }
  PrevStopMenu { B { class : skintext; id : 81; text : stop; } }
  PrevNewSearchMenu { B { class : skintext; id : 82; text : search; } }
  QuitNextMenu { B { class : skintext; id : 78; text : next; } }
  CancelSaveMenu { B { class : skintext; id : 99; text : cancel; } }
  ConfigBackMenu { B { class : skintext; id : 99; text : back; } }
  ExitMenu { B { class : skintext; id : 121; text : quit; } }
  HardwareConfigArea { B { class : skintext; id : 1; text : search; }
                       HWQuitNextSub { form : HWQuitNextSub; }
                       HWBackMenuSub { form : HWBackMenuSub; } }
  HWQuitNextSub { N { class : skintext; id : 78; text : next; } }
  HWBackMenuSub { Back { class : skintext; id : 99; text : back; } }
  HWConfigDiscoverArea { HWPrevStopSub { form : HWPrevStopSub; }
                         HWPrevSearchSub { form : HWPrevSearchSub; } }
  HWPrevStopSub { S { class : skintext; id : 81; text : stop; } }
  HWPrevSearchSub { S { class : skintext; id : 82; text : again; } }
  AboutArea { VersionText { class : skintext; id : 2; text : "Version 100%"; }
              UniqueIDText { class : skintext; id : 3; text : id; visibility : hidden; } }
  SettingErrorArea { Title { class : skintext; id : 1; text : none; } ErrorMessage { class : skintext; id : 2; text : none; } }
  FatalErrorArea { Title { class : skintext; id : 1; text : none; } ErrorMessage { class : skintext; id : 2; text : none; } }
  EulaArea { T { class : skintext; id : 1; text : eula; } }
  UpdateReminderArea { T { class : skintext; id : 10191; text : old; } }
)";

// Kept apart from the other forms because Make can leave this block out. Its absence moves the
// default screen from area 31 to 17 and makes menus 9, 10 and 13 yield null.
constexpr char kStartScreens[] = R"(
  SettingStartScreen { Tmc { class : skintext; id : 10159; text : tmc; } About { class : skintext; id : 38; text : about; } }
  SettingStartScreen2 { Tmc { class : skintext; id : 10159; text : tmc; } }
  SPrevNextMenu { B { class : skintext; id : 119; text : next; } }
  PrevNextQuitMenu { B { class : skintext; id : 119; text : next; } }
  BackToSettingsMenu { B { class : skintext; id : 10077; text : back; } }
)";

// Text ids the unit resolves at run time: error area 36 shows 3007 as its message and 30045 as its
// title, and the reminder shows 61002.
constexpr char kSettingSCTexts[] =
    R"(3001 : "no connection"; 20070 : "Connection"; 3007 : "no map"; 30045 : "Maps"; 61002 : "update";)";

// The skin host, recording the forms it opens: name, event target and whether in a rectangle.
class LoggingHost : public SkinHost {
 public:
  // The dispatcher is held only for pointer comparison, so the host has to be built after the unit
  // that owns the dispatcher.
  LoggingHost(SettingsAccess* settings, const SkinMessageHandler* dispatcher)
      : SkinHost(settings), dispatcher_(dispatcher) {}
  // Records first and then passes the call on unchanged, so a form the skin lacks is logged too if
  // the unit asks for it; the entry proves the request, and the returned form proves the success.
  bool OpenForm(const char* name, SkinForm* controller, const AreaRect* rect, SkinMessageHandler* handler,
                ElementFactory* factory, SkinElement* parent, int flag) override {
    // Null is tested first, then identity with the unit's click dispatcher; a handler that is
    // neither, such as the audio controller's own, counts as "other".
    const char* target = handler == nullptr ? "none" : handler == dispatcher_ ? "dispatcher" : "other";
    opened.push_back(std::string(name) + " " + target + (rect ? " rect" : ""));
    return SkinHost::OpenForm(name, controller, rect, handler, factory, parent, flag);
  }
  std::vector<std::string> opened;

 private:
  const SkinMessageHandler* dispatcher_;
};

// A receiver whose two answers the tests set by hand: open alone is not enough for action 40,
// which also needs state 1 here.
class FakeTmc : public TmcComponent {
 public:
  bool Create(AppCore&) override { return true; }
  bool Start(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
  bool IsReceiverOpen() override { return open; }
  std::uint32_t GetReceiverState() override { return state; }
  bool open = false;
  std::uint32_t state = 0;
};

// The TMC service: the start page's registration (the RDS-TMC screen's controller listens from
// the unit's start on) and the commands.
class RecordingStations : public ITmcService {
 public:
  void SetReceiver(TmcReceiver*) override {}
  void SetStateObserver(TmcInputEvents*) override {}
  void AddListener(TmcInputListener* l) override {
    // The cast filters by type, so a registration by some other kind of listener neither replaces
    // the recorded one nor shows up in the count.
    if (dynamic_cast<TmcStationListener*>(l) != nullptr) listener = l;
  }
  void RemoveListener(TmcInputListener* l) override {
    // Removing a listener that was not recorded leaves the recorded one in place, so a null here
    // means that the start page itself signed off.
    if (listener == l) listener = nullptr;
  }
  int GetListenerCount() override { return listener != nullptr ? 1 : 0; }
  void Command(std::int32_t code) override { commands.push_back(code); }
  void SetKindValidity(std::uint32_t, std::uint32_t) override {}
  TmcInputListener* AsReceiverListener() override { return nullptr; }
  TmcInputListener* listener = nullptr;
  std::vector<int> commands;
};

// Writes each command into one log, so the order of calls can be compared. The two flags are
// answers given to the unit: idle decides whether state changes take effect, and selected is what
// taking a device reports.
class RecordingProvider : public PosProviderControl {
 public:
  void Configure(PositionManager*, ServiceRegistry*, ProviderStateListener*) override { log.push_back("configure"); }
  bool IsIdle() override { return idle; }
  void SetSwitchPending() override { log.push_back("pending"); }
  void StartDiscovery() override { log.push_back("discover"); }
  void StopDiscovery() override { log.push_back("stop"); }
  bool TakeSelectedDevice(SkinElement*) override {
    log.push_back("take");
    return selected;
  }
  void SelectProviderAt(SkinElement*) override { log.push_back("select"); }
  // A null form is logged with " none" after the area number, which tells detaching from
  // attaching: "attach 14" against "attach 14 none".
  void Attach(int area, SkinForm* form) override {
    log.push_back("attach " + std::to_string(area) + (form ? "" : " none"));
  }
  void Reset() override { log.push_back("reset"); }
  bool idle = true;
  bool selected = true;
  std::vector<std::string> log;
};

// An element of that id, outside any form.
struct LooseElement {
  // The element is built on the address of the node member, so node is declared before element: it
  // is constructed first and destroyed last.
  explicit LooseElement(int id) : node(nullptr) {
    node.id = id;
    element = std::make_unique<SkinElement>(&node);
  }
  SkinNode node;
  std::unique_ptr<SkinElement> element;
};

class SettingSCTest : public SkinHostFixture {
 protected:
  // The unit goes before the store and the host, because it was given plain pointers to both. The
  // null check is needed since some tests reset the unit themselves.
  void TearDown() override {
    if (unit_) unit_->Deactivate();
    unit_.reset();
    store_.reset();
    SkinHostFixture::TearDown();
  }

  // The unit over a skin with the settings forms, with or without the start screens.
  SettingSC& Make(bool startScreen, const std::string& extraStrings = "") {
    // The forms have to stand inside one Skins block, so the optional start screens are inserted
    // before its closing brace.
    std::string forms = std::string("Skins\n{\n") + kSettingsForms + (startScreen ? kStartScreens : "") + "}\n";
    WriteSkin(std::string(kAreaTexts) + kSettingSCTexts + extraStrings, forms);
    // The folder is created before the store is, since the store keeps its file under this path.
    std::filesystem::create_directories(device_.HostFolder() + "/Settings");
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    unit_ = std::make_unique<SettingSC>(store_.get());
    // The host needs the address of the unit's dispatcher, which fixes the order: store, unit,
    // host. host_ takes ownership, and logging_ is a second pointer to the same object for reading
    // its log.
    auto* host = new LoggingHost(&settings_, &unit_->GetClickDispatcher());
    host_.reset(host);
    logging_ = host;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a reference.
    EXPECT_TRUE(host_->Init());
    unit_->SetSkinHost(host_.get());
    unit_->SetTmcService(&stations_);
    unit_->SetProviderControl(&provider_);
    // Both handlers just record, so a restart action does not end the test process and a launch
    // starts no program.
    unit_->SetExitHandler([this](int code) { exits_.push_back(code); });
    unit_->SetLauncher([this](const std::string& path) {
      launched_.push_back(path);
      return true;
    });
    SettingsUnitContext context;
    context.screens = &screens_;
    context.tmc = &tmc_;
    // Init comes last, after the host, the services and the handlers are set, so the unit finds
    // them in place when it starts up.
    unit_->Init(context);
    return *unit_;
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingSC> unit_;
  // Borrowed from host_ and valid only until host_ is reset or replaced.
  LoggingHost* logging_ = nullptr;
  RecordingScreens screens_;
  FakeTmc tmc_;
  RecordingStations stations_;
  RecordingProvider provider_;
  std::vector<int> exits_;
  std::vector<std::string> launched_;
  const AreaRect rect_{0, 319, 40, 199};
};

}  // namespace

TEST_F(SettingSCTest, EveryAreaTypeOpensItsFormWithItsTargetAndPlace) {
  SettingSC& unit = Make(true);
  struct Case {
    int type;
    const char* opened;  // null: no form
  };
  // Each expected entry has the logged form: name, handler kind, then "rect" if a rectangle was
  // passed. Areas 15, 16 and 19 open without the rectangle even though CreateArea is given one.
  const Case cases[] = {
      {14, "HardwareConfigArea dispatcher rect"},
      {15, "AboutArea none"},
      {16, "SettingErrorArea none"},  // no connection screen: the error screen in its place
      {17, "AudioConfigArea other rect"},  // the audio controller's form, its own handler, kept even unopened
      {57, nullptr},  // the skin lacks "SpeedLimitWarningSettingsView"
      {19, "SettingErrorArea none"},
      {20, nullptr},
      {21, nullptr},  // the skin lacks "OnBoardMapConfigArea"
      {26, "HWConfigDiscoverArea dispatcher rect"},
      {31, "SettingStartScreen dispatcher rect"},
      {34, "EulaArea none rect"},
      {35, nullptr},  // the skin lacks "StVOArea"
      {36, "FatalErrorArea none rect"},
      {40, "UpdateReminderArea none rect"},
      {49, "SettingStartScreen2 none rect"},
      {2, nullptr},
      {99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Cleared for each case, so an entry left by the previous area cannot satisfy the check of the
    // last one.
    logging_->opened.clear();
    SkinForm* form = unit.CreateArea(c.type, rect_);
    EXPECT_EQ(form != nullptr, c.opened != nullptr);
    if (c.opened) {
      ASSERT_FALSE(logging_->opened.empty());
      EXPECT_EQ(logging_->opened.back(), c.opened);
    }
    // Asking for 16 ends in 19: the form returned is the error form, and the unit's own area type
    // changes with it.
    if (c.type == 16) {
      EXPECT_EQ(unit.GetAreaType(), 19) << "switched to the error screen";
    }
    // The start form registers itself as a station listener while it is being created, and the
    // check after DestroyArea expects it to have signed off.
    if (c.type == 31) {
      EXPECT_EQ(stations_.listener, unit.GetStartForm()) << "listens while open";
    }
    if (c.type == 14 || c.type == 26) {
      EXPECT_EQ(provider_.log.back(), "attach " + std::to_string(c.type));
    }
    // Also called with a null form for the types that open none, so DestroyArea has to accept
    // null. For 16 it gets the requested type, although the unit now stands on 19.
    unit.DestroyArea(c.type, form);
    if (c.type == 31) {
      EXPECT_EQ(stations_.listener, nullptr);
    }
  }
  // Checks both halves of the fatal error: the text ids the form holds and the strings resolved
  // from them, 3007 to "no map" and 30045 to "Maps", which replace the skin's "none".
  auto* error = dynamic_cast<SettingErrorArea*>(unit.CreateArea(36, rect_));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetMessageText(), 3007);
  EXPECT_EQ(error->GetTitleText(), 30045);
  EXPECT_STREQ(host_->FindElement("FatalErrorArea", 2)->GetText(), "no map");
  EXPECT_STREQ(host_->FindElement("FatalErrorArea", 1)->GetText(), "Maps");
  unit.DestroyArea(36, error);
  SkinForm* reminder = unit.CreateArea(40, rect_);
  EXPECT_STREQ(host_->FindElement("UpdateReminderArea", 10191)->GetText(), "update");
  unit.DestroyArea(40, reminder);
}

TEST_F(SettingSCTest, EveryMenuTypeOpensItsFormAndScreensCarryTheirOwnMenus) {
  SettingSC& unit = Make(true);
  struct Case {
    int type;
    const char* opened;
  };
  // Menu 12 is the one here with a handler other than the dispatcher. Types 2 and 14 open no form
  // while neither the discovery nor the hardware screen is open.
  const Case cases[] = {
      {1, "ConfigExitMenu dispatcher rect"}, {3, "ConfigMenu2 dispatcher rect"}, {4, "YesNoMenu_2 dispatcher rect"},
      {5, "PrevStopMenu dispatcher rect"},   {7, "QuitNextMenu dispatcher rect"}, {9, "SPrevNextMenu dispatcher rect"},
      {12, "ExitMenu other rect"},           {13, "BackToSettingsMenu dispatcher rect"}, {2, nullptr}, {14, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    logging_->opened.clear();
    SkinForm* form = unit.CreateMenu(c.type, rect_);
    EXPECT_EQ(form != nullptr, c.opened != nullptr);
    if (c.opened) {
      EXPECT_EQ(logging_->opened.back(), c.opened);
    }
    // Menus 1 and 3 are the two pages of the settings menu, and creating one makes it the
    // remembered page, which GetMenuForArea can return later.
    if (c.type == 1 || c.type == 3) {
      EXPECT_EQ(unit.GetMenuPage(), c.type);
    }
    unit.DestroyMenu(c.type, form);
  }

  // With the discovery and hardware screens open, menus 5, 6, 7 and 11 are their sub-forms.
  SkinForm* discovery = unit.CreateArea(26, rect_);
  // Both screens stay open through the loop below, because the menus asked for there are parts of
  // these two forms.
  SkinForm* hardware = unit.CreateArea(14, rect_);
  ASSERT_NE(discovery, nullptr);
  ASSERT_NE(hardware, nullptr);
  struct SubCase {
    int type;
    const char* form;
    const char* shown;
    const char* hidden;
  };
  // The cases run in pairs on the same form, so the second reverses the first: 5 shows
  // HWPrevStopSub and hides HWPrevSearchSub, then 6 does the opposite.
  const SubCase subs[] = {{5, "HWConfigDiscoverArea", "HWPrevStopSub", "HWPrevSearchSub"},
                          {6, "HWConfigDiscoverArea", "HWPrevSearchSub", "HWPrevStopSub"},
                          {7, "HardwareConfigArea", "HWQuitNextSub", "HWBackMenuSub"},
                          {11, "HardwareConfigArea", "HWBackMenuSub", "HWQuitNextSub"}};
  for (const SubCase& c : subs) {
    SCOPED_TRACE(c.type);
    logging_->opened.clear();
    // Null is the success result here: the menu is shown by switching the visibility of a
    // sub-form, so there is no separate form to return or destroy.
    EXPECT_EQ(unit.CreateMenu(c.type, rect_), nullptr);
    EXPECT_TRUE(logging_->opened.empty()) << "no menu form";
    SkinForm* owner = c.type <= 6 ? discovery : hardware;
    EXPECT_TRUE(FindFormElement(owner, c.shown)->IsVisible());
    EXPECT_FALSE(FindFormElement(owner, c.hidden)->IsVisible());
  }
  unit.DestroyArea(14, hardware);
  unit.DestroyArea(26, discovery);
}

TEST_F(SettingSCTest, MenusWhoseFormsTheSkinLacksYieldNothing) {
  // Built without the start screens block, which holds the forms these three types need.
  SettingSC& unit = Make(false);
  for (int type : {9, 10, 13}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(unit.CreateMenu(type, rect_), nullptr);
  }
}

TEST_F(SettingSCTest, TheStartScreenDecidesTheDefaultScreenAndMenus) {
  struct Case {
    bool startScreen;
    int area, menu, audioMenu;
  };
  // With a start screen the unit begins on area 31, and the audio screen gets the back menu 11.
  // Without one the audio screen, 17, is itself the default and keeps the page menu 1.
  const Case cases[] = {{true, 31, 1, 11}, {false, 17, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startScreen);
    SettingSC& unit = Make(c.startScreen);
    EXPECT_EQ(unit.GetAreaType(), c.area);
    EXPECT_EQ(unit.GetMenuType(), c.menu);
    EXPECT_EQ(unit.GetMenuForArea(17), c.audioMenu);
    EXPECT_EQ(unit.GetStartArea(31), 1);
    unit.OnAction("58", nullptr);
    // Creating menu 3 and destroying it at once is enough to make it the last page shown. Without
    // a start screen, area 17 then answers 3 instead of 1; with one, it still answers 11.
    unit.DestroyMenu(3, unit.CreateMenu(3, rect_));
    EXPECT_EQ(unit.GetMenuForArea(17), c.startScreen ? 11 : 3) << "the page last shown";
    // Make runs again in the next round, so the unit is taken down by hand before the host and the
    // store it points to are replaced.
    unit_->Deactivate();
    unit_.reset();
    host_->Exit();
    host_.reset();
  }
}

// The second start page is the last: its menu only goes back (a "Next" there would lead nowhere).
TEST_F(SettingSCTest, TheSecondStartPageHasTheBackMenuAndGoesBackToTheFirst) {
  SettingSC& unit = Make(true);
  // Moves from 31 with menu 1 to 49 with menu 11. Action 10077 then pops that step, and both the
  // area and its menu return together.
  unit.OnAction("98", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 49);
  EXPECT_EQ(unit.GetMenuType(), 11);
  unit.OnAction("10077", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 31);
  EXPECT_EQ(unit.GetMenuType(), 1);
}

TEST_F(SettingSCTest, TheHistoryGoesBackInPairsAndEmptyHandsOverToTheScreenManager) {
  SettingSC& unit = Make(true);
  // With nothing in the history the unit changes no screen of its own and passes the request to
  // the screen manager.
  unit.GoBack();
  EXPECT_EQ(screens_.log, std::vector<std::string>{"back"});
  EXPECT_EQ(unit.GetAreaType(), 31);
  unit.OnAction("38", nullptr);  // about, pushed
  // A second step, so the history now holds 31 with menu 1 and, above it, 15 with menu 13. The two
  // steps back below have to bring them out in reverse order.
  unit.OnAction("10157", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 38);
  unit.OnAction("10077", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 15);
  EXPECT_EQ(unit.GetMenuType(), 13);
  unit.GoBack();
  EXPECT_EQ(unit.GetAreaType(), 31);
  EXPECT_EQ(unit.GetMenuType(), 1);
  EXPECT_TRUE(unit.GetAreaHistory().empty());
  // Still the single "back" from the first call: the later steps were served from the history and
  // did not reach the screen manager.
  EXPECT_EQ(screens_.log.size(), 1u);
}

TEST_F(SettingSCTest, TheHiddenSequenceNeedsItsThreeActionsInARowOnTheAboutScreen) {
  SettingSC& unit = Make(true);
  const int b = SettingSC::kHiddenBlock;
  struct Case {
    std::vector<int> actions;
    bool shown;
  };
  // The progress counts b+1, b+2, b+3 in order, and b sets it back. In the third case b falls
  // after b+1, so b+2 finds no progress to continue and the id stays hidden; b at the front, as in
  // the last case, does no harm.
  const Case cases[] = {
      {{b + 1, b + 2, b + 3}, true},       {{b + 1, b + 3}, false},       {{b + 1, b, b + 2, b + 3}, false},
      {{b + 1, 36, b + 2, b + 3}, true},  // other actions leave the progress alone
      {{b, b + 1, b + 2, b + 3}, true},
  };
  for (const Case& c : cases) {
    SkinForm* about = unit.CreateArea(15, rect_);
    ASSERT_NE(about, nullptr);
    // Actions out of order are still reported as handled, so the return value says nothing about
    // the progress.
    for (int action : c.actions) EXPECT_TRUE(unit.OnAction(std::to_string(action).c_str(), nullptr));
    EXPECT_EQ(FindFormElement(about, "UniqueIDText")->IsVisible(), c.shown);
    unit.DestroyArea(15, about);
    // The progress belongs to the unit and not to the about form, so destroying the form does not
    // clear it; b does that before the next case.
    unit.OnAction(std::to_string(b).c_str(), nullptr);
  }
  // Without the about screen the progress stays at its end.
  for (int action : {b + 1, b + 2, b + 3}) unit.OnAction(std::to_string(action).c_str(), nullptr);
  EXPECT_EQ(unit.GetHiddenProgress(), 3);
}

TEST_F(SettingSCTest, ActionsSwitchScreensAskTheirTargetsAndEndWithRestarts) {
  SettingSC& unit = Make(true);
  std::vector<std::string> targets;
  // Both targets write into the same list, so it shows which target was asked, with what, and in
  // which order.
  RecordingTarget keyboard(targets, "OpenKeyboard"), mapMenu(targets, "MapMenu");
  skin_->RegisterActionTarget("OpenKeyboard", &keyboard);
  skin_->RegisterActionTarget("MapMenu", &mapMenu);

  // 40 only with an open receiver that found a station; 10159 in every case.
  unit.OnAction("40", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 31);
  tmc_.open = true;
  unit.OnAction("40", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 31) << "open, no station";
  tmc_.state = 1;
  unit.OnAction("40", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 39);
  tmc_.open = false;
  unit.OnAction("10159", nullptr);
  // One entry from the accepted 40 and one from 10159. The two refused attempts pushed nothing.
  EXPECT_EQ(unit.GetAreaHistory().size(), 2u);

  // 10170: the region choice in and outside the start-up, changed or not.
  struct RegionCase {
    int step;
    bool changed;
    int area;
    int exit;
    const char* sent;
  };
  // At step 17 the initial region screen waits for the choice: a start after a region change
  // with a new list of regions. Kept, the sequence runs on to its end.
  const RegionCase regions[] = {{17, true, -1, 99, nullptr}, {17, false, 31, -1, nullptr},
                                {9, true, 48, -1, nullptr},  {9, false, -1, -1, "MapMenu back"}};
  unit.SetRegionListCheck([] { return true; });
  for (const RegionCase& c : regions) {
    SCOPED_TRACE(std::to_string(c.step) + (c.changed ? " changed" : " kept"));
    exits_.clear();
    targets.clear();
    if (c.step == 17) {
      // Written before each Start at step 17, because the flag together with the region list check
      // is what makes the sequence stop on area 44.
      store_->WriteDword(String(u"CommonSettings"), String(u"MapRegionRestart"), 1);
      unit.Start();
      ASSERT_EQ(unit.GetStartupStep(), 17);
      ASSERT_EQ(unit.GetAreaType(), 44);
    } else {
      unit.StartupStep(c.step);
    }
    unit.SetRegionChoice([&] { return c.changed; });
    // Taken after the start-up step was set, so a case with area -1 is compared with the screen
    // shown just before the action.
    const int before = unit.GetAreaType();
    EXPECT_TRUE(unit.OnAction("10170", nullptr));
    EXPECT_EQ(unit.GetAreaType(), c.area < 0 ? before : c.area);
    EXPECT_EQ(exits_, c.exit < 0 ? std::vector<int>{} : std::vector<int>{c.exit});
    EXPECT_EQ(targets, c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
    if (c.step == 17 && c.changed) {
      // Starts at 0 and is read with default 0, so a 1 can only come from the store: the flag has
      // to survive for the next start.
      std::uint32_t restart = 0;
      store_->ReadDword(String(u"CommonSettings"), String(u"MapRegionRestart"), restart, 0);
      EXPECT_EQ(restart, 1u);
      EXPECT_FALSE(store_->IsSavePending()) << "saved before the exit";
    }
    if (c.step == 9 && !c.changed) {
      EXPECT_TRUE(unit.GetAreaHistory().empty());
    }
    if (c.step == 17 && !c.changed) {
      // The step numbers do not follow the running order: the sequence goes on from 17 and
      // finishes at 9.
      EXPECT_EQ(unit.GetStartupStep(), 9);
      EXPECT_TRUE(unit.IsStartupFinished());
    }
  }

  // Restarts: the language, and the settings alone.
  for (const char* action : {"10188", "10189"}) {
    exits_.clear();
    // Leaves a change waiting to be saved, so the check below fails unless the action itself saved
    // the store before asking for the exit.
    store_->WriteDword(String(u"CommonSettings"), String(u"Probe"), 1);
    unit.SetChosenLanguage(3);
    EXPECT_TRUE(unit.OnAction(action, nullptr));
    EXPECT_EQ(exits_, std::vector<int>{99});
    EXPECT_FALSE(store_->IsSavePending());
  }
  std::uint32_t language = 0;
  store_->ReadDword(String(u"CommonSettings"), String(u"LangID"), language, 0);
  EXPECT_EQ(language, 3u);

  // The keyboards follow `Keyboard`.
  targets.clear();
  // No Keyboard value has been written yet, so the standard keyboard is expected; after the write
  // below, the next action has to name the phone keyboard.
  unit.OnAction("10231", nullptr);
  store_->WriteString(String(u"CommonSettings"), String(u"Keyboard"), String(u"phonekeyboard"));
  unit.OnAction("10232", nullptr);
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "OpenKeyboard 4,AlphaBig,enterProxy,915.standardkeyboard",
                         "OpenKeyboard 4,PhoneKeyboardBlockNumeric,enterPort,916.phonekeyboard,PhoneInputKeyboard"}));

  // Text without a number, an unknown number and a negative one are all reported as not handled.
  for (const char* unknown : {"12345", "abc", "", "  -7"}) EXPECT_FALSE(unit.OnAction(unknown, nullptr)) << unknown;
  // Leading space and a plus sign are accepted and reading stops at the first character that is
  // not a digit, so " +38x" gives 38 and opens area 15.
  EXPECT_TRUE(unit.OnAction(" +38x", nullptr)) << "read as 38";
  EXPECT_EQ(unit.GetAreaType(), 15);
  // The targets are local objects while the skin belongs to the fixture, so they are signed off
  // before they go out of scope.
  skin_->UnregisterActionTarget("OpenKeyboard");
  skin_->UnregisterActionTarget("MapMenu");
}

// The viewer started by 10251 reads the settings file when it starts: the finishing step's
// deletion is already in the file then.
TEST_F(SettingSCTest, TheHelpViewerStartsAfterTheFinishingStepWasSaved) {
  const std::string probe = device_.HostFolder() + "/Help.exe";
  // The probe program stands in for the help viewer under the device folder, where the skin's
  // "\Help.exe" is looked up.
  std::filesystem::create_symlink(SETTINGS_LAUNCH_PROBE, probe);
  SettingSC& unit = Make(true);
  const int step = unit.GetStartupStep();
  // The step must not be 9 yet, or the later check for 9 would not show that the action finished
  // the start-up.
  ASSERT_NE(step, 9);
  EXPECT_TRUE(unit.OnAction("10251", nullptr)) << "without HelpApp nothing happens";
  EXPECT_TRUE(launched_.empty());
  EXPECT_EQ(unit.GetStartupStep(), step) << "nor is the start-up finished";
  unit_->Deactivate();
  unit_.reset();
  host_->Exit();
  host_.reset();

  WriteSkin(std::string(kAreaTexts) + kSettingSCTexts, std::string("Skins\n{\n") + kSettingsForms + kStartScreens + "}\n");
  const std::string skinFile = device_.HostFolder() + "/Skins/VMSkin.skn";
  std::string text;
  {
    std::ifstream in(skinFile);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  // 20 is the exact length of "framename : Velomar;", so the entry is replaced whole and HelpApp
  // follows it. If the text were not found, replace would throw.
  text.replace(text.find("framename : Velomar;"), 20, "framename : Velomar; HelpApp : \\Help.exe;");
  Make(true);
  // Written after Make, because Make writes the skin file anew. The temporary stream closes at the
  // end of the statement, so the file is complete before the next host reads it.
  std::ofstream(skinFile) << text;
  unit_->Deactivate();
  unit_.reset();
  host_->Exit();
  host_.reset();
  // Built by hand, since Make would overwrite the edited skin. No launcher is set, so the unit
  // starts the program itself. The explicit return type keeps the result a reference.
  SettingSC& second = [&]() -> SettingSC& {
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    unit_ = std::make_unique<SettingSC>(store_.get());
    host_ = std::make_unique<SkinHost>(&settings_);
    EXPECT_TRUE(host_->Init());
    unit_->SetSkinHost(host_.get());
    SettingsUnitContext context;
    context.screens = &screens_;
    unit_->Init(context);
    return *unit_;
  }();
  // Put into the file by the flush, so that its absence later proves both the deletion by the
  // finishing step and the saving of it.
  store_->WriteString(String(u"CommonSettings"), String(u"StartupFunctionUnitName"), String(u"Nobody"));
  store_->Flush();
  EXPECT_TRUE(second.OnAction("10251", nullptr));
  EXPECT_EQ(second.GetStartupStep(), 9);
  const std::string launched = device_.HostFolder() + "/launched.txt";
  // The viewer is a separate process, so its marker file is awaited for at most 200 times 25 ms,
  // which is 5 seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(launched); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(std::filesystem::exists(launched)) << "the viewer started";
  // The file on disk is read instead of the store, whose values in memory would not show whether
  // the deletion was saved.
  std::ifstream in(ce::MapDevicePath(std::u16string(store_->GetRegistryFile().GetWide())));
  std::stringstream file;
  file << in.rdbuf();
  // Guards the next check: a missing or empty file would not contain the name either.
  EXPECT_FALSE(file.str().empty());
  EXPECT_EQ(file.str().find("StartupFunctionUnitName"), std::string::npos) << file.str();
}

TEST_F(SettingSCTest, ElementEventsStartDiscoveriesChooseDevicesAndBecomeActions) {
  SettingSC& unit = Make(true);
  LooseElement button(1), list(114), dropDown(115), audio(36), maps(40), other(77777);
  EXPECT_TRUE(unit.OnElementEvent(button.element.get(), 35));
  EXPECT_EQ(unit.GetMenuType(), 5);
  EXPECT_EQ(unit.GetAreaType(), 26);
  EXPECT_EQ(provider_.log.back(), "discover");
  // A new search from the discovery screen switches no screen, so it marks no switch.
  provider_.log.clear();
  unit.OnElementEvent(button.element.get(), 30);
  EXPECT_EQ(provider_.log, std::vector<std::string>{"discover"});

  provider_.log.clear();
  unit.OnElementEvent(list.element.get(), 29);
  unit.OnElementEvent(dropDown.element.get(), 23);
  // Event 29 on the list takes the device and, as selected is true, marks the switch; event 23 on
  // the drop-down adds just "select".
  EXPECT_EQ(provider_.log, (std::vector<std::string>{"take", "pending", "select"}));
  EXPECT_EQ(unit.GetStartupStep(), 7);

  unit.OnElementEvent(audio.element.get(), 30);
  EXPECT_EQ(unit.GetAreaType(), 17) << "36 is the action 36";
  EXPECT_EQ(unit.GetMenuType(), 13);
  unit.OnElementEvent(maps.element.get(), 30);
  // The receiver is closed here, so action 40 would have been refused; a click on the element with
  // id 40 follows a different path to 21. The area type is set even though the skin has no form
  // for it.
  EXPECT_EQ(unit.GetAreaType(), 21) << "40 goes to the click map";
  EXPECT_EQ(unit.GetMenuType(), 11);
  EXPECT_FALSE(unit.OnElementEvent(other.element.get(), 30));

  // The provider's state changes act only when it is idle.
  unit.SetMenuAndArea(5, 26);
  // While the provider is busy the notice is dropped and menu 5 stays. The same notice with the
  // provider idle moves the discovery screen on to menu 6.
  provider_.idle = false;
  unit.OnProviderStateChanged(1);
  EXPECT_EQ(unit.GetMenuType(), 5);
  provider_.idle = true;
  unit.OnProviderStateChanged(1);
  EXPECT_EQ(unit.GetMenuType(), 6);
}

TEST_F(SettingSCTest, DeactivateReleasesWhatInitBound) {
  SettingSC& unit = Make(true);
  // Makes the unit the current screen, which is why Deactivate has to ask the manager to activate
  // none. TearDown deactivates the same unit once more, so a second call has to be harmless.
  screens_.current = &unit;
  provider_.log.clear();
  unit.Deactivate();
  EXPECT_EQ(screens_.log, std::vector<std::string>{"activate none push"});
  EXPECT_EQ(provider_.log, std::vector<std::string>{"reset"});
  EXPECT_EQ(unit.GetAreaType(), -1);
  EXPECT_EQ(unit.GetFormFactory(), nullptr);
}

TEST(AboutAreaTest, TheVersionTextAppendsTheMapsNameAndKeepsTheSkinTextAsWritten) {
  struct Case {
    const char* skin;
    const char* map;
    const char* expected;
  };
  // The part of the map name before the first underscore is appended: "A_B_C" gives "A", while a
  // name without an underscore adds nothing. The percent signs in the last case would be changed
  // if the skin text were used as a format string.
  const Case cases[] = {
      {"Version", "NEUBRANDENBURG_2016", "Version 2.3A-4332 NEUBRANDENBURG"},
      {"Version", "NEUBRANDENBURG", "Version 2.3A-4332"},
      {"Version", "", "Version 2.3A-4332"},
      {"Version", nullptr, "Version 2.3A-4332"},
      {"100% %s %n", "A_B_C", "100% %s %n 2.3A-4332 A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    EXPECT_EQ(AboutArea::VersionText(c.skin, c.map), c.expected);
  }
  // 300 characters do not fit, and the result stops at 255, which leaves room for a terminator in
  // 256.
  EXPECT_EQ(AboutArea::VersionText(std::string(300, 'x').c_str(), "A_B").size(), 255u) << "cut to the buffer";
  EXPECT_EQ(AboutArea::MapIdentification(nullptr), "");
}

TEST_F(SettingSCTest, TheStartPageFollowsTheReceiversStationNotices) {
  SettingSC& unit = Make(true);
  SkinForm* start = unit.CreateArea(31, rect_);
  ASSERT_NE(start, nullptr);
  SkinElement* tmc = FindFormElement(start, 10159);
  ASSERT_NE(tmc, nullptr);
  EXPECT_FALSE(tmc->IsVisible()) << "closed receiver";
  ASSERT_NE(stations_.listener, nullptr);
  // The notices are sent straight to the recorded listener, and the first argument decides: 7
  // shows the element, 5 leaves it shown, 8 hides it. The receiver double stays closed meanwhile,
  // so the change comes from the notice alone.
  stations_.listener->OnStationInfo(TmcNotification(7, "", 0, 0));
  EXPECT_TRUE(tmc->IsVisible());
  stations_.listener->OnStationInfo(TmcNotification(5, "", 2, 50));
  EXPECT_TRUE(tmc->IsVisible());
  stations_.listener->OnStationInfo(TmcNotification(8, "", 0, 0));
  EXPECT_FALSE(tmc->IsVisible());
  unit.DestroyArea(31, start);
  tmc_.open = true;
  tmc_.state = 1;
  // The form is created anew because this checks the initial visibility, which is taken from the
  // receiver's state without a notice.
  start = unit.CreateArea(31, rect_);
  EXPECT_TRUE(FindFormElement(start, 10159)->IsVisible()) << "a station found";
  unit.DestroyArea(31, start);
}
