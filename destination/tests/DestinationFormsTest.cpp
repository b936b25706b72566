// The destination controller as form factory, with a skin host that records the forms opened and
// closed and the elements enabled: the menu of each type with its enabled elements, the form of
// each area type with its handler and the list source it leaves chosen, the keyboards of the
// destination start and of the keyboard areas, the clean-up of every area, and the options that
// the route options area hands on when it closes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/screen/IInputArea.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/screens/DestinationInfoForm.h"
#include "destination/screens/RouteInfoScreen.h"
#include "skin/SkinContainer.h"
#include "support/DestinationControllerFixture.h"

namespace {

using namespace destination_test;

constexpr AreaRect kRect = {0, 479, 0, 167};

// The keyboard calls of the unit's input area.
class RecordingInputArea : public IInputArea {
 public:
  bool OpenKeyboard(const char* keyboardSpec, const char* blockSpec, int mode, SkinElement* element) override {
    calls.push_back(std::string("open ") + keyboardSpec + " | " + blockSpec + " | " + std::to_string(mode) +
                    (element ? " | element" : ""));
    return true;
  }
  bool RetargetKeyboard(const char*, SkinElement*) override { return true; }
  bool CloseKeyboard(int mode) override {
    calls.push_back("close " + std::to_string(mode));
    if (log) log->push_back("keyboard text taken");
    if (mode == 2 && handOver) handOver();
    return true;
  }
  bool AlwaysTrue() override { return true; }
  std::vector<std::string> calls;
  std::vector<std::string>* log = nullptr;
  // What handing the text over does (the address keyboard writes it into its field).
  std::function<void()> handOver;
};

// A form that notes when it stores its values.
class StoringForm : public ScreenForm {
 public:
  explicit StoringForm(std::vector<std::string>& log) : log_(log) {}
  void OnStore() override { log_.push_back("store"); }

 private:
  std::vector<std::string>& log_;
};

// A list source with a fixed entry.
class FixedSource : public ChosenListSource {
 public:
  bool FillRecord(DestinationRecord& record) override {
    record.CopyAssign(entry);
    return true;
  }
  DestinationRecord entry;
};

class DestinationFormsTest : public DestinationControllerTest {
 protected:
  std::unique_ptr<TestController> MakeShown() {
    auto controller = Make();
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    host_.forms.clear();
    host_.enabled.clear();
    return controller;
  }
  void Keyboard(const char16_t* value) {
    settings_.strings[ControllerSettings::Key(u"CommonSettings", u"Keyboard")] = value;
  }
};

TEST_F(DestinationFormsTest, EveryMenuTypeOpensItsFormAndEnablesItsElements) {
  struct Case {
    const char* what;
    int type;
    int state;
    bool idle, retryAllowed;
    bool skinHasSelectMenu;
    const char* form;  // null: no menu
    std::map<int, bool> enabled;
  };
  const Case cases[] = {
      {"exit, idle", 0, 2, true, false, false, "DestinationExitMenu", {{65, true}, {58, true}}},
      {"exit, calculating", 0, 2, false, false, false, "DestinationExitMenu", {{65, true}, {58, false}}},
      {"type 1 has none", 1, 2, true, false, false, nullptr, {}},
      {"select menu missing: the plain one", 2, 2, true, false, false, "PrevNextMenu", {{65, true}, {58, true}}},
      {"select menu of the skin", 2, 2, true, false, true, "DPrevSelectMenu", {}},
      {"prev next, calculating", 3, 2, false, false, false, "PrevNextMenu", {{65, true}, {58, false}}},
      {"save in state 11", 4, 11, true, false, false, "PrevNextSaveMenu", {{65, true}, {58, true}, {78, true}}},
      {"save elsewhere", 4, 10, true, false, false, "PrevNextSaveMenu", {{65, true}, {58, true}, {78, false}}},
      {"delete", 5, 5, false, false, false, "PrevNextDeleteMenu", {{65, true}, {58, false}}},
      {"retry allowed and idle", 6, 17, true, true, false, "CancelRetryMenu", {{73, true}, {74, true}}},
      {"retry allowed, calculating", 6, 17, false, true, false, "CancelRetryMenu", {{73, true}, {74, false}}},
      {"state 21 always retries", 6, 21, false, false, false, "CancelRetryMenu", {{73, true}, {74, true}}},
      {"yes no", 7, 0, true, false, false, "YesNoMenu", {}},
      {"type 8 has none", 8, 2, true, false, false, nullptr, {}},
      {"connect", 9, 14, true, false, false, "ConnectCancelMenu", {{80, true}, {65, true}}},
      {"unknown type", 10, 2, true, false, false, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.missing.clear();
    if (!c.skinHasSelectMenu) host_.missing.insert("DPrevSelectMenu");
    auto controller = MakeShown();
    controller->GotoState(c.state, false, false);
    controller->SetRequestFlags(c.idle, c.retryAllowed);
    host_.forms.clear();
    host_.enabled.clear();
    SkinForm* menu = controller->CreateMenu(c.type, kRect);
    if (c.form == nullptr) {
      EXPECT_EQ(menu, nullptr);
      EXPECT_TRUE(host_.forms.empty());
      continue;
    }
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(host_.forms.empty());
    EXPECT_EQ(host_.forms.back().name, c.form);
    std::map<int, bool> enabled;
    for (const auto& [key, on] : host_.enabled) {
      EXPECT_EQ(key.first, c.form);
      enabled[key.second] = on;
    }
    EXPECT_EQ(enabled, c.enabled);
    controller->DestroyMenu(c.type, menu);
    EXPECT_EQ(host_.forms.back().what, "close");
    EXPECT_EQ(host_.forms.back().name, c.form);
  }
}

TEST_F(DestinationFormsTest, EveryAreaTypeOpensItsFormAndChoosesItsListSource) {
  enum Source { kUnchanged, kFreeTarget, kFreeCountry, kContacts, kRecent, kStored, kPoi };
  struct Case {
    int type;
    const char* form;   // null: no area
    const char* label;  // the placeholder's label; null for the skin's own forms
    bool clickDispatcher;
    Source source;
  };
  const Case cases[] = {
      {10, "TourPlanElementSelectionArea", nullptr, false, kUnchanged},
      {11, "FreeTargetArea", nullptr, false, kFreeTarget},
      {12, "ContactDestinationArea", nullptr, false, kContacts},
      {13, "SelectAgentArea", nullptr, false, kUnchanged},
      {14, "AgentProgressArea", nullptr, false, kUnchanged},
      {15, "AmbiguityArea", nullptr, false, kUnchanged},
      {16, "AmbiguityArea", nullptr, false, kUnchanged},
      {17, "AmbiguityListEntryInfoArea", nullptr, false, kUnchanged},
      // The route options screen takes its own messages.
      {18, "RouteOptionsArea", nullptr, false, kUnchanged},
      {19, "RouteOptionsAreaMapMenu", nullptr, false, kUnchanged},
      {20, "ConfirmConnectionArea", nullptr, true, kUnchanged},
      {21, "ConfirmRouteCalculationArea", nullptr, true, kUnchanged},
      {22, "ShowAgentErrorArea", nullptr, false, kUnchanged},
      {23, nullptr, nullptr, false, kUnchanged},
      {24, "ContinueRouteArea", nullptr, false, kUnchanged},
      {25, "RecentDestinationArea", nullptr, false, kRecent},
      {26, "StoredDestinationArea", nullptr, false, kStored},
      {27, "DestinationDeleteArea", nullptr, false, kUnchanged},
      {28, "DestinationStartScreen", nullptr, false, kFreeCountry},
      {29, "POIDestinationStartScreen", nullptr, false, kPoi},
      {30, "POINameDestinationArea", nullptr, false, kPoi},
      {31, "POIAmbitDestinationArea", nullptr, false, kPoi},
      {32, "FreeTargetArea", nullptr, false, kFreeTarget},
      {33, nullptr, nullptr, false, kUnchanged},
      {34, "ConfirmOffboardArea", nullptr, false, kUnchanged},
      {35, "ExternalDestinationArea", nullptr, false, kUnchanged},
      {36, "VLMContInputKeyboard", nullptr, false, kUnchanged},
      {41, "VLMContInputKeyboard", nullptr, false, kUnchanged},
      {42, "VLMContInputKeyboard", nullptr, false, kUnchanged},
      {43, "VoicInputScreen", nullptr, true, kUnchanged},
      // No voice-input service on this device: no voice input screens.
      {44, nullptr, nullptr, false, kUnchanged},
      {45, nullptr, nullptr, false, kUnchanged},
      {46, "TripInfoView", nullptr, false, kUnchanged},
      {47, "StopOverArea", nullptr, false, kUnchanged},
      {48, "TourOptionsArea", nullptr, true, kUnchanged},
      {49, nullptr, nullptr, false, kUnchanged},
  };
  auto controller = MakeShown();
  FixedSource before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::map<Source, ChosenListSource*> sources = {
        {kUnchanged, &before},
        {kFreeTarget, &controller->GetFreeTarget()},
        {kFreeCountry, &controller->GetFreeCountry()},
        {kContacts, &controller->GetContacts()},
        {kRecent, &controller->GetRecent()},
        {kStored, &controller->GetStored()},
        {kPoi, &controller->GetPoi()},
    };
    controller->SetChosenListSource(&before);
    host_.forms.clear();
    SkinForm* area = controller->CreateArea(c.type, kRect);
    EXPECT_EQ(controller->GetChosenListSource(), sources.at(c.source));
    if (c.form == nullptr) {
      EXPECT_EQ(area, nullptr);
      EXPECT_TRUE(host_.forms.empty());
      continue;
    }
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(host_.forms.size(), 1u);
    EXPECT_EQ(host_.forms[0].name, c.form);
    EXPECT_EQ(host_.forms[0].label, c.label ? c.label : "");
    // The keyboard areas take the address keyboard's keyboard as their handler; a form that
    // handles messages itself (the route options, POI, country and free input screens) is its own
    // handler.
    KeyboardBase* keyboard = c.type >= 36 && c.type <= 42 ? controller->GetAddressKeyboard().GetKeyboard() : nullptr;
    EXPECT_EQ(host_.forms[0].handler,
              c.clickDispatcher ? static_cast<SkinMessageHandler*>(static_cast<ClickDispatcher*>(controller.get()))
              : keyboard != nullptr ? static_cast<SkinMessageHandler*>(keyboard)
                                    : dynamic_cast<SkinMessageHandler*>(area));
    controller->DestroyArea(c.type, area);
    ASSERT_EQ(host_.forms.size(), 2u);
    EXPECT_EQ(host_.forms[1].what, "close");
    EXPECT_EQ(host_.forms[1].name, c.form);
  }
}

TEST_F(DestinationFormsTest, EveryAreaStoresItsValuesBeforeItCloses) {
  auto controller = MakeShown();
  RecordingInputArea input;
  controller->SetUserData(&input);
  std::vector<std::string> log;
  input.log = &log;
  host_.onClose = [&log](const char* name) { log.push_back(std::string("close ") + name); };
  const int types[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29,
                       30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};
  for (int type : types) {
    SCOPED_TRACE(type);
    log.clear();
    controller->DestroyArea(type, new StoringForm(log));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "store");
    EXPECT_EQ(log.back().rfind("close ", 0), 0u) << log.back();
    if (type >= 36 && type <= 42) {
      // The keyboard hands over its text (and stays shown) before its area goes.
      EXPECT_EQ(log, (std::vector<std::string>{"store", "keyboard text taken", "close VLMKeyboard"}));
    }
  }
  log.clear();
  controller->DestroyArea(11, nullptr);
  EXPECT_TRUE(log.empty()) << "a null form is ignored";
}

TEST_F(DestinationFormsTest, TheStartOfATourIsAskedBeforeTheCountry) {
  auto controller = MakeShown();
  controller->SetTourMode(TourPlanModel::kModeTour, false);
  controller->GetTourPlan().SetCurrentIndex(0);
  FixedSource before;
  controller->SetChosenListSource(&before);
  host_.forms.clear();
  SkinForm* area = controller->CreateArea(28, kRect);
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(host_.forms.size(), 1u);
  EXPECT_EQ(host_.forms[0].name, "SpecifyStartScreen");
  EXPECT_EQ(host_.forms[0].handler, static_cast<ClickDispatcher*>(controller.get()));
  EXPECT_EQ(controller->GetChosenListSource(), &before) << "neither the country nor the free input was asked";
  controller->DestroyArea(28, area);
  EXPECT_EQ(host_.forms.back().name, "SpecifyStartScreen");

  // Past the start, the country selection.
  controller->GetTourPlan().AddEmptyElement();
  controller->GetTourPlan().SetCurrentIndex(1);
  host_.forms.clear();
  area = controller->CreateArea(28, kRect);
  ASSERT_FALSE(host_.forms.empty());
  EXPECT_EQ(host_.forms[0].name, "DestinationStartScreen");
  controller->DestroyArea(28, area);
}

TEST_F(DestinationFormsTest, APendingKeyboardOpensInsteadOfTheDestinationStart) {
  struct Case {
    const char* what;
    int field;
    bool poi;
    const char* street;
    int category;
    const char16_t* keyboardSetting;
    const char* keyboard;  // null: the entry goes on without a keyboard
    int nextField;
  };
  const Case cases[] = {
      {"city, standard", 0, false, "", 0, u"standardkeyboard",
       "1,AlphaBig,City,900.standardkeyboard,VLMContInputKeyboard", 4},
      {"city, phone", 0, false, "", 0, u"phonekeyboard",
       "1,PhoneAlphaBig,City,900.phonekeyboard,PhoneContInputKeyboard", 4},
      {"street", 4, false, "", 0, u"standardkeyboard", "1,AlphaBig,Street,901.standardkeyboard,VLMContInputKeyboard",
       2},
      {"POI name", 4, true, "", 0, u"phonekeyboard",
       "1,PhoneAlphaBig,poiname,907.phonekeyboard,PhoneContInputKeyboard", 2},
      {"house number", 2, false, "Treptower Strasse", 0, u"standardkeyboard",
       "1,Numeric,Hnr,903.standardkeyboard,VLMContInputKeyboard", 1},
      {"house number, phone", 2, false, "Treptower Strasse", 0, u"phonekeyboard",
       "1,PhoneKeyboardBlockNumeric,Hnr,903.phonekeyboard,PhoneContInputKeyboard", 1},
      {"side street of a crossing", 2, false, "Treptower Strasse", 101, u"standardkeyboard",
       "1,AlphaBig,Sidestreet,905.standardkeyboard,VLMContInputKeyboard", 3},
      {"street missing", 2, false, "", 0, u"standardkeyboard", nullptr, 2},
      {"street of a POI input", 2, true, "Treptower Strasse", 0, u"standardkeyboard", nullptr, 2},
      {"house number given", 1, false, "", 0, u"standardkeyboard", nullptr, 1},
      {"side street given", 3, false, "", 0, u"standardkeyboard", nullptr, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keyboard(c.keyboardSetting);
    auto controller = MakeShown();
    FreeTargetProvider& input = controller->GetFreeTarget();
    input.keyboardPending = true;
    controller->SetInputField(c.field);
    controller->SetPoiInput(c.poi);
    input.streetText.AssignNarrow(c.street);
    input.pendingText.AssignNarrow("Neubr");
    controller->SetPoiCategory(c.category);
    SkinForm* area = controller->CreateArea(11, kRect);
    EXPECT_EQ(area, nullptr);
    EXPECT_TRUE(host_.forms.empty()) << "no area while the keyboard is shown";
    EXPECT_EQ(controller->GetInputField(), c.nextField);
    if (c.keyboard != nullptr) {
      EXPECT_EQ(controller->keyboards, std::vector<std::string>{c.keyboard});
      EXPECT_TRUE(input.keyboardPending);
    } else {
      EXPECT_TRUE(controller->keyboards.empty());
      EXPECT_FALSE(input.keyboardPending);
      EXPECT_EQ(input.pendingText.IsEmpty(), c.field == 2 && !c.poi);
    }
  }
}

// Input finished (state 106) once only wrote its two steps to the trace: the keyboard's text now
// reaches its field before the next step builds the destination from it, and the keyboard pending
// for the destination start is dropped, so that the start shows the free input again.
TEST_F(DestinationFormsTest, InputFinishedTakesTheKeyboardTextBeforeTheNextStep) {
  auto controller = MakeShown();
  RecordingInputArea input;
  controller->SetUserData(&input);
  FreeTargetController& free = controller->GetFreeInput();
  free.street = String("Ringstrasse");
  input.handOver = [&free] { free.street = String("Hauptstrasse"); };
  FreeTargetProvider& start = controller->GetFreeTarget();
  start.keyboardPending = true;
  controller->SetChosenListSource(&start);
  controller->GotoState(104, false, false);
  controller->GotoState(106, true, false);
  EXPECT_EQ(input.calls, std::vector<std::string>{"close 2"});
  EXPECT_STREQ(controller->GetWorkingRecord().GetStreet(), "Hauptstrasse") << "built from the text handed over";
  EXPECT_FALSE(start.keyboardPending);
  host_.forms.clear();
  SkinForm* area = controller->CreateArea(11, kRect);
  ASSERT_NE(area, nullptr);
  ASSERT_FALSE(host_.forms.empty());
  EXPECT_EQ(host_.forms[0].name, "FreeTargetArea");
  controller->DestroyArea(11, area);
}

// The free input's areas (the destination start and the driving hint's) first make sure of a
// request and its address input: the free input's record then becomes the current record. Only the
// step's line in the trace was written once, and without a selected request (as in state 2) the
// record went nowhere.
TEST_F(DestinationFormsTest, TheFreeInputsAreasHandItsRecordToARequest) {
  RouteRequestManager* request = AddRequest(1);
  for (const int type : {11, 32}) {
    SCOPED_TRACE(type);
    auto controller = MakeShown();
    ASSERT_EQ(controller->GetSelectedRequest(), nullptr);
    controller->GetFreeTarget().record = At(53.5575, 13.2615, "Neubrandenburg");
    SkinForm* area = controller->CreateArea(type, kRect);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(controller->GetSelectedRequest(), request);
    ASSERT_NE(controller->GetCurrentRecord(), nullptr);
    EXPECT_STREQ(controller->GetCurrentRecord()->GetCity(), "Neubrandenburg");
    controller->DestroyArea(type, area);
    controller->Deactivate();
  }
}

TEST_F(DestinationFormsTest, TheDestinationStartRemembersTheFocusOfItsFields) {
  auto controller = MakeShown();
  auto formWithFirst = [](SkinContainer& root, const char* name) {
    auto* first = new SkinElement();
    first->SetName(name);
    root.AddChild(first);
    auto* form = new ScreenForm();
    form->Attach(&root, 0);
    return form;
  };
  SkinContainer street, next, country;
  controller->DestroyArea(11, formWithFirst(street, "StreetEdit"));
  ASSERT_EQ(controller->GetRememberedFocus().count(11), 1u);
  EXPECT_EQ(controller->GetRememberedFocus().at(11), "StreetEdit");
  controller->DestroyArea(11, formWithFirst(next, "NextButton"));
  controller->DestroyArea(11, formWithFirst(country, "CountryCodeTextListBox"));
  EXPECT_EQ(controller->GetRememberedFocus().at(11), "StreetEdit");
}

TEST_F(DestinationFormsTest, KeyboardAreasConfigureTheUnitsInput) {
  struct Case {
    int type;
    bool assisted;
    const char16_t* keyboardSetting;
    const char* call;  // null: the input is not configured
  };
  const Case cases[] = {
      {36, true, u"standardkeyboard", "open standardkeyboard,VLMAssistedCountryKeyboard | AlphaBig,City,900 | 2"},
      {36, true, u"phonekeyboard",
       "open phonekeyboard,AssistedCountryPhoneInputKeyboard | PhoneAlphaBig,City,900 | 2"},
      {36, false, u"standardkeyboard", "open standardkeyboard,VLMContInputKeyboard | AlphaBig,City,900 | 2"},
      {37, true, u"standardkeyboard", "open standardkeyboard,VLMAssistedCountryKeyboard | Symbolic,ZipCode,902 | 2"},
      {37, false, u"phonekeyboard",
       "open phonekeyboard,PhoneContInputKeyboard | PhoneKeyboardBlockNumeric,ZipCode,902 | 2"},
      {38, true, u"phonekeyboard", "open phonekeyboard,AssistedPhoneInputKeyboard | PhoneAlphaBig,Street,901 | 2"},
      {38, false, u"standardkeyboard", "open standardkeyboard,VLMContInputKeyboard | AlphaBig,Street,901 | 2"},
      // The assisted side street does not read the setting.
      {39, true, u"phonekeyboard", "open standardkeyboard,VLMAssistedKeyboard | AlphaBig,Sidestreet,905 | 2"},
      {39, false, u"phonekeyboard", "open phonekeyboard,PhoneContInputKeyboard | PhoneAlphaBig,Sidestreet,905 | 2"},
      {40, true, u"standardkeyboard", "open standardkeyboard,VLMContInputKeyboard | Numeric,Hnr,903 | 2"},
      {40, false, u"phonekeyboard",
       "open phonekeyboard,PhoneContInputKeyboard | PhoneKeyboardBlockNumeric,Hnr,903 | 2"},
      {41, true, u"standardkeyboard", nullptr},
      {42, true, u"phonekeyboard", "open phonekeyboard,PhoneContInputKeyboard | PhoneAlphaBig,poiname,907 | 2"},
      {42, false, u"standardkeyboard", "open standardkeyboard,VLMContInputKeyboard | AlphaBig,poiname,907 | 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.assisted ? " assisted" : ""));
    Keyboard(c.keyboardSetting);
    auto controller = MakeShown();
    RecordingInputArea input;
    controller->SetUserData(&input);
    controller->SetAssistedInput(c.assisted);
    controller->GetFreeTarget().countryValue = 49;
    controller->GetFreeTarget().countryText.AssignNarrow("Deutschland");
    SkinForm* area = controller->CreateArea(c.type, kRect);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(input.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    // Only the city and postcode keyboards offer the countries.
    EXPECT_EQ(controller->GetAddressKeyboard().GetCountryValue(), c.type == 36 || c.type == 37 ? 49 : 0);
    controller->DestroyArea(c.type, area);
    EXPECT_EQ(input.calls.back(), "close 2");
    controller->SetUserData(nullptr);
  }
}

TEST_F(DestinationFormsTest, ClosingChangedRouteOptionsHandsThemToTheFollowedRoute) {
  RouteRequestManager* request = AddRequest(1);
  engine_.guidance = &guidance_;
  auto controller = MakeShown();
  FollowRoute(request);
  // Opening the area starts with unchanged options.
  controller->GetRouteOptions().changed = true;
  SkinForm* area = controller->CreateArea(19, kRect);
  EXPECT_FALSE(controller->GetRouteOptions().changed);
  controller->DestroyArea(19, area);
  EXPECT_TRUE(request->GetOptions().useTollRoads) << "unchanged options stay where they are";

  area = controller->CreateArea(19, kRect);
  controller->GetRouteOptions().useTollRoads = false;
  controller->GetRouteOptions().changed = true;
  controller->DestroyArea(19, area);
  EXPECT_FALSE(request->GetOptions().useTollRoads);
  EXPECT_FALSE(controller->GetRouteOptions().changed);

  // The route options area of the destination workflow (18) hands on nothing.
  area = controller->CreateArea(18, kRect);
  controller->GetRouteOptions().useTollRoads = true;
  controller->GetRouteOptions().changed = true;
  controller->DestroyArea(18, area);
  EXPECT_FALSE(request->GetOptions().useTollRoads);

  // Once the destination is reached no route is followed: nothing to hand them to.
  EndRoute(true);
  area = controller->CreateArea(19, kRect);
  controller->GetRouteOptions().useTollRoads = true;
  controller->GetRouteOptions().changed = true;
  controller->DestroyArea(19, area);
  EXPECT_FALSE(request->GetOptions().useTollRoads);
  controller->Deactivate();
}

TEST_F(DestinationFormsTest, AListEntryChosenBeforeFillsTheFreeInput) {
  auto controller = MakeShown();
  FixedSource source;
  source.entry = At(53.5575, 13.2615, "Neubrandenburg");
  source.entry.SetStreet("Treptower Strasse 12");
  struct Case {
    const char* what;
    int from;
    bool filled;
  };
  const Case cases[] = {
      {"from the recent destinations", 4, true},
      {"from the contacts", 6, true},
      {"from the stored destinations", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller->GetFreeTarget().record = DestinationRecord();
    controller->GotoState(c.from, false, false);
    controller->SetChosenListSource(&source);
    controller->GotoState(26, true, false);
    EXPECT_EQ(controller->GetFreeTarget().title, 30032);
    const DestinationRecord& taken = controller->GetFreeTarget().record;
    if (c.filled) {
      EXPECT_STREQ(taken.GetCity(), "Neubrandenburg");
      EXPECT_STREQ(taken.GetStreet(), "Treptower Strasse");
      EXPECT_STREQ(taken.GetHouseNumber(), "12");
    } else {
      EXPECT_STREQ(taken.GetCity(), "");
    }
  }
}

// The screens of one destination: the entry's information screen is a tour stop (adds the stop,
// shows no distance) unless the plan is a single destination, a search around, or a tour whose
// last stop is being entered after a valid start.
TEST_F(DestinationFormsTest, TheInformationScreensAndTheirTourFlag) {
  DestinationRecord valid;
  valid.latitude = 53.5575;
  valid.longitude = 13.2615;
  valid.geocodeType = 1;
  valid.SetCity("Neubrandenburg");
  struct Case {
    const char* name;
    std::int32_t mode;
    bool startValid;
    int currentIndex;
    bool tourElement;
  } cases[] = {
      {"single", TourPlanModel::kModeSingle, false, 1, false},
      {"search around", TourPlanModel::kModeSearchAround, true, 0, false},
      {"tour, last stop after a valid start", TourPlanModel::kModeTour, true, 2, false},
      {"tour, last stop without a start", TourPlanModel::kModeTour, false, 2, true},
      {"tour, a stop before the last", TourPlanModel::kModeTour, true, 1, true},
      {"mode 1", 1, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = MakeShown();
    TourPlanModel& plan = controller->GetTourPlan();
    while (plan.GetLastIndex() < 2) plan.AddEmptyElement();
    plan.SetMode(c.mode);
    plan.SetElementAt(0, c.startValid ? valid : DestinationRecord());
    plan.SetCurrentIndex(c.currentIndex);
    SkinForm* form = controller->CreateArea(17, kRect);
    auto* info = dynamic_cast<DestinationInfoForm*>(form);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->IsTourElement(), c.tourElement);
    controller->DestroyArea(17, form);
  }
  auto controller = MakeShown();
  for (int type : {24, 35}) {
    SCOPED_TRACE(type);
    SkinForm* form = controller->CreateArea(type, kRect);
    EXPECT_NE(dynamic_cast<RouteInfoScreen*>(form), nullptr);
    EXPECT_EQ(dynamic_cast<RouteInfoChoiceScreen*>(form) != nullptr, type == 35);
    controller->DestroyArea(type, form);
  }
}

// The address keyboard is the unit's input area and the second pair of listener parts (its
// driving hint); the field entry decides whether it empties the field it opens for.
TEST_F(DestinationFormsTest, TheAddressKeyboardIsTheUnitsInputAndItsSecondListenerPair) {
  auto controller = Make();
  AddressKeyboardController& keyboard = controller->GetAddressKeyboard();
  EXPECT_EQ(controller->GetUserData(), static_cast<IInputArea*>(&keyboard));
  EXPECT_EQ(controller->GetPairedPositionListener(1), static_cast<PositionListener*>(&keyboard));
  EXPECT_EQ(controller->GetPairedStatusObserver(1), static_cast<PriorityStateObserver*>(&keyboard));
  EXPECT_NE(controller->GetPairedPositionListener(2), static_cast<PositionListener*>(&keyboard));
  // Its keyboard-area listener opens the keyboard from the free input's fields.
  EXPECT_EQ(controller->GetFreeInput().GetKeyboardAreaListener(),
            static_cast<SkinMessageHandler*>(&keyboard.GetOpenKeyboardListener()));

  // Entering a field empties it on opening when the skin asks for match lists (text 8022), unless
  // the entry comes back with its text.
  struct Case {
    bool text8022;
    bool argument;
    bool clearOnOpen;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.text8022) + std::to_string(c.argument));
    if (c.text8022) {
      host_.texts[8022] = "1";
    } else {
      host_.texts.erase(8022);
    }
    controller->GotoState(2, false, false);
    keyboard.SetClearOnOpen(!c.clearOnOpen);
    controller->GotoState(101, false, c.argument);
    EXPECT_EQ(keyboard.GetClearOnOpen(), c.clearOnOpen);
  }
}

// A country confirmed on the country screen is the one the free input starts with; without a
// confirmation the free input keeps its own.
TEST_F(DestinationFormsTest, TheConfirmedCountryGoesToTheFreeInput) {
  // (The free input then keeps its country one of the maps', which this controller has none of;
  // the free input's stand-in keeps the text it was given.)
  auto controller = MakeShown();
  controller->GetFreeTarget().countryText = String(u"Deutschland");
  controller->GetCountryInput().freeCountry = String(u"Liechtenstein");
  controller->GetCountryInput().countryConfirmed = false;
  SkinForm* area = controller->CreateArea(11, kRect);
  EXPECT_EQ(controller->GetFreeTarget().countryText.Compare(String(u"Deutschland")), 0);
  controller->DestroyArea(11, area);
  controller->GetCountryInput().countryConfirmed = true;
  area = controller->CreateArea(11, kRect);
  EXPECT_EQ(controller->GetFreeTarget().countryText.Compare(String(u"Liechtenstein")), 0);
  controller->DestroyArea(11, area);
}

}  // namespace
