// The address keyboard controller: which field each input name selects, what the keyboard shows
// when it opens, where a confirmed text goes in standard and assisted input, favourites' names
// through the list maintenance stand-in, the second OK key and the result list of the fields
// without completions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordingListMaintenance.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/freeinput/PoiInputState.h"
#include "destination/screens/AddressKeyboardController.h"
#include "foundation/String.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinMessage.h"
#include "support/KeyboardFixture.h"

namespace {

// Stands in for the POI input. The POI texts come from the base class and the two overrides leave
// them alone, so a changed text can only come from the controller.
class PoiFields : public PoiInputState {
 public:
  void LoadPoiName() override {}
  bool BuildDestination(DestinationRecord&) override { return true; }
};

// The texts the controller writes, with their values before the keyboard opens.
struct Model {
  FreeTargetController freeTarget;
  PoiFields poi;
  RecordingListMaintenance lists;

  // The texts all differ, and the assisted ones carry a leading "a", so a text read from or
  // written to the wrong field shows in a comparison. The last edited field starts as kUnset,
  // which lets a test expect that the controller left it alone.
  Model() {
    freeTarget.city = String("Bonn");
    freeTarget.street = String("Markt");
    freeTarget.postcode = String("53111");
    freeTarget.houseNumber = String("7");
    freeTarget.sideStreet = String("Ring");
    freeTarget.assistedCity = String("aBonn");
    freeTarget.assistedStreet = String("aMarkt");
    freeTarget.assistedHouseNumber = String("a7");
    freeTarget.assistedCrossing = String("aRing");
    poi.poiCity = String("Koeln");
    poi.poiAreaCode = String("50667");
    poi.poiName = String("Dom");
    freeTarget.lastEditedField = kUnset;
  }
  // Hands out addresses of this model's own members, so the model must stay in place for as long
  // as the controller is used.
  void Wire(AddressKeyboardController& input) {
    input.SetFreeTarget(&freeTarget);
    input.SetPoiController(&poi);
    input.SetListMaintenance(&lists);
  }
  // The order counts: Texts() walks this list, so index i means the same field in both. The field
  // test uses that to change one expected text.
  std::vector<String*> All() {
    return {&freeTarget.city,         &freeTarget.street,          &freeTarget.postcode,
            &freeTarget.houseNumber,  &freeTarget.sideStreet,      &freeTarget.assistedCity,
            &freeTarget.assistedStreet, &freeTarget.assistedHouseNumber, &freeTarget.assistedCrossing,
            &poi.poiCity,             &poi.poiAreaCode,            &poi.poiName};
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (String* text : All()) texts.push_back(Narrow(*text));
    return texts;
  }
  // Converts first, since the text may be held wide. A null result becomes "", because a
  // std::string must not be built from a null pointer.
  static std::string Narrow(const String& text) {
    const String narrow(kEncodingNarrow, text);
    return narrow.GetNarrow() ? narrow.GetNarrow() : "";
  }
  static constexpr int kUnset = -1;
};

// Each row opens a field, checks the text shown, confirms "Neu" and then compares all twelve texts
// of the model. A text that also lands in a second field therefore fails just as one that misses
// its own.
TEST(AddressKeyboardControllerTest, EachInputNameOpensAndFillsItsField) {
  using Where = String* (*)(Model&);
  // A row names its target by a function, because the model it points into is only made inside the
  // loop. The lambdas capture nothing and so convert to the plain function pointer.
  struct Case {
    const char* spec;
    bool assisted;
    AddressKeyboardController::Field field;
    const char* shown;  // the text the keyboard opens with; null: the text before stays
    Where target;       // where the confirmed text goes; null: to a favourite's name
    int lastEdited;     // the free input's last edited field afterwards
  };
  // The keyboard opens with the standard text in both modes, and the mode decides only where the
  // confirmed text goes. An assisted city opens with "Bonn", yet "Neu" goes to assistedCity and
  // the last edited field stays unset. The postcode has one field for both modes. The POI name
  // counts as an edit of the street field, and "Hnr" and "HNR" select the same field.
  const Case cases[] = {
      {"AlphaBig,City,900", false, AddressKeyboardController::kCity, "Bonn",
       [](Model& m) { return &m.freeTarget.city; }, FreeTargetController::kCityField},
      {"AlphaBig,City,900", true, AddressKeyboardController::kCity, "Bonn",
       [](Model& m) { return &m.freeTarget.assistedCity; }, Model::kUnset},
      {"AlphaBig,Street,901", false, AddressKeyboardController::kStreet, "Markt",
       [](Model& m) { return &m.freeTarget.street; }, FreeTargetController::kStreetField},
      {"AlphaBig,Street,901", true, AddressKeyboardController::kStreet, "Markt",
       [](Model& m) { return &m.freeTarget.assistedStreet; }, Model::kUnset},
      {"Symbolic,ZipCode,902", false, AddressKeyboardController::kZipCode, "53111",
       [](Model& m) { return &m.freeTarget.postcode; }, FreeTargetController::kPostcodeField},
      {"Symbolic,ZipCode,902", true, AddressKeyboardController::kZipCode, "53111",
       [](Model& m) { return &m.freeTarget.postcode; }, FreeTargetController::kPostcodeField},
      {"Symbolic,Hnr,903", false, AddressKeyboardController::kHouseNumber, "7",
       [](Model& m) { return &m.freeTarget.houseNumber; }, FreeTargetController::kHouseNumberField},
      {"Symbolic,HNR,903", true, AddressKeyboardController::kHouseNumber, "7",
       [](Model& m) { return &m.freeTarget.assistedHouseNumber; }, Model::kUnset},
      {"AlphaBig,Sidestreet,905", false, AddressKeyboardController::kSideStreet, "Ring",
       [](Model& m) { return &m.freeTarget.sideStreet; }, FreeTargetController::kCrossingField},
      {"AlphaBig,Sidestreet,905", true, AddressKeyboardController::kSideStreet, "Ring",
       [](Model& m) { return &m.freeTarget.assistedCrossing; }, Model::kUnset},
      {"AlphaBig,poicity,900", false, AddressKeyboardController::kPoiCity, "Koeln",
       [](Model& m) { return &m.poi.poiCity; }, Model::kUnset},
      {"Symbolic,poiarea,902", true, AddressKeyboardController::kPoiArea, "50667",
       [](Model& m) { return &m.poi.poiAreaCode; }, Model::kUnset},
      {"AlphaBig,poiname,904", false, AddressKeyboardController::kPoiName, "Dom",
       [](Model& m) { return &m.poi.poiName; }, FreeTargetController::kStreetField},
      {"AlphaBig,poiname,904", true, AddressKeyboardController::kPoiName, "Dom",
       [](Model& m) { return &m.poi.poiName; }, FreeTargetController::kStreetField},
      {"AlphaBig,saveDest,904", false, AddressKeyboardController::kSaveDest, nullptr, nullptr, Model::kUnset},
      {"AlphaBig,savePos,904", false, AddressKeyboardController::kSavePos, nullptr, nullptr, Model::kUnset},
      {"AlphaBig,retrySaveDest,904", false, AddressKeyboardController::kRetrySaveDest, nullptr, nullptr, Model::kUnset},
      {"AlphaBig,retrySavePos,904", false, AddressKeyboardController::kRetrySavePos, nullptr, nullptr, Model::kUnset},
      // An input name nobody knows: the text stays in the controller.
      {"AlphaBig,Country,900", false, AddressKeyboardController::kNoField, nullptr, nullptr, Model::kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + (c.assisted ? " assisted" : ""));
    // Made anew for each row, so that a "Neu" confirmed in one row is not the starting text of the
    // next.
    Model model;
    model.freeTarget.assistedMode = c.assisted;
    AddressKeyboardController input;
    model.Wire(input);
    // Tells a field that loads its own text from one that loads none: where a row gives no shown
    // text, "before" must still stand after opening.
    input.SetText("before");
    input.SetBlockMode(c.spec);
    EXPECT_EQ(input.GetCurrentField(), c.field);
    EXPECT_STREQ(input.GetText(), c.shown ? c.shown : "before");

    // Taken after opening and before confirming, so the comparison covers just what confirming
    // changes. For the standard city, entry 0 turns from "Bonn" into "Neu" and the other eleven
    // must stay.
    std::vector<std::string> expected = model.Texts();
    if (c.target != nullptr) {
      const std::vector<String*> all = model.All();
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == c.target(model)) expected[i] = "Neu";
      }
    }
    input.AcceptText("Neu");
    EXPECT_STREQ(input.GetText(), "Neu");
    EXPECT_EQ(model.Texts(), expected);
    EXPECT_EQ(model.freeTarget.lastEditedField, c.lastEdited);
    // Needs the four save fields to stand at kSaveDest or above in the enum, and the other fields,
    // kNoField included, below it.
    const bool favourite = c.field >= AddressKeyboardController::kSaveDest;
    EXPECT_EQ(model.lists.GetSavedNames(), favourite ? std::vector<std::string>{"Neu"} : std::vector<std::string>{});
  }
}

// Only the free input is left unwired. The POI fields and the list maintenance are both there, yet
// neither receives the text, which stays in the controller alone.
TEST(AddressKeyboardControllerTest, WithoutTheFreeInputNothingIsRouted) {
  Model model;
  AddressKeyboardController input;
  input.SetPoiController(&model.poi);
  input.SetListMaintenance(&model.lists);
  const std::vector<std::string> before = model.Texts();
  // One spec aims at a POI text and one at a favourite's name. Both targets are wired, so a
  // missing target cannot be why nothing arrives.
  for (const char* spec : {"AlphaBig,poiname,904", "AlphaBig,saveDest,904"}) {
    SCOPED_TRACE(spec);
    input.SetBlockMode(spec);
    input.AcceptText("Neu");
    EXPECT_STREQ(input.GetText(), "Neu");
  }
  EXPECT_EQ(model.Texts(), before);
  EXPECT_TRUE(model.lists.GetSavedNames().empty());
}

// Separates what is shown from what is stored. A single blank opens as an empty keyboard but stays
// in the city field, two blanks are shown as they are, and clearing on open empties the field as
// well as the keyboard.
TEST(AddressKeyboardControllerTest, ClearOnOpenEmptiesTheFieldAndALoneBlankOpensEmpty) {
  struct Case {
    bool clearOnOpen;
    const char* city;
    const char* shown;
    const char* cityAfter;
  } cases[] = {
      {true, "Bonn", "", ""},
      {false, " ", "", " "},
      {false, "  ", "  ", "  "},
      {false, "Bonn", "Bonn", "Bonn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clearOnOpen ? "clear " : "") + "'" + c.city + "'");
    Model model;
    model.freeTarget.city = String(c.city);
    AddressKeyboardController input;
    model.Wire(input);
    // Set before SetBlockMode, because the clearing happens when the field opens.
    input.SetClearOnOpen(c.clearOnOpen);
    input.SetBlockMode("AlphaBig,City,900");
    EXPECT_STREQ(input.GetText(), c.shown);
    EXPECT_EQ(Model::Narrow(model.freeTarget.city), c.cityAfter);
    // Only the field opened is emptied.
    EXPECT_EQ(Model::Narrow(model.freeTarget.street), "Markt");
  }
}

// The steps build on each other in one model. "Zuhause" is stored first, so confirming "ZUHAUSE"
// must keep the old spelling, hold the new one as pending and bring up the question. The later
// steps expect that stored and pending state.
TEST(AddressKeyboardControllerTest, ATakenNameInAnotherCaseAsksWhetherToOverwrite) {
  Model model;
  AddressKeyboardController input;
  model.Wire(input);
  // Ends the test on failure, since without a stored name there is nothing to clash with.
  ASSERT_EQ(model.lists.SaveWithName("Zuhause", false), ListMaintenanceAccess::SaveResult::kSaved);
  input.SetBlockMode("AlphaBig,saveDest,904");
  input.AcceptText("ZUHAUSE");
  EXPECT_EQ(model.lists.GetSavedNames(), std::vector<std::string>{"Zuhause"});
  EXPECT_EQ(model.lists.GetPendingName(), "ZUHAUSE");
  EXPECT_EQ(model.lists.GetMenuType(), 0);
  EXPECT_EQ(model.lists.GetAreaType(), 8);
  EXPECT_EQ(model.lists.GetOverlayInfo().priority, 2147483646);
  EXPECT_FALSE(model.lists.GetOverlayInfo().modal);

  // A new name is saved without a question; a null text saves nothing.
  RecordingListMaintenance& lists = model.lists;
  // Wipes the menu and area left by the first question. Otherwise the area would still read 8, and
  // the check for -1 could not show that "Arbeit" raised no question.
  lists.SetMenuAndArea(-1, -1);
  input.SetBlockMode("AlphaBig,retrySaveDest,904");
  input.AcceptText("Arbeit");
  input.AcceptText(nullptr);
  EXPECT_EQ(lists.GetSavedNames(), (std::vector<std::string>{"Zuhause", "Arbeit"}));
  EXPECT_EQ(lists.GetAreaType(), -1);

  // A store that takes nothing (a full or read-only card) is no name taken: no question.
  lists.failWrites = true;
  // No field is opened again, so this name goes the same way as "Arbeit" did; only the failing
  // store makes the difference.
  input.AcceptText("Garage");
  EXPECT_EQ(lists.GetSavedNames(), (std::vector<std::string>{"Zuhause", "Arbeit"}));
  // Still the name from the first question. A failed write taken for a clash would have put
  // "Garage" here.
  EXPECT_EQ(lists.GetPendingName(), "ZUHAUSE");
  EXPECT_EQ(lists.GetAreaType(), -1);
}

// ---- On a skin: the keyboard form, its hint, its result list, its keys.

const char kStrings[] =
    R"( 999 : "standardkeyboard"; 900 : "City?"; 901 : "Street?"; 902 : "Postcode?"; 903 : "Number?";
        904 : "Name?"; 905 : "Crossing?"; 7350 : "Please stop to type"; )";

// The tests find elements by the names in this text, so a renamed element needs its tests changed
// too. In a spec such as "AlphaBig,City,900" the first part goes with the block
// KeyboardBlockAlphaBig, and the last is the string id of the hint, here "City?".
const char kForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  MainMenuSmall { coordinates : 0,0,320,40; SmallLabel { class : skintext; id : 1; text : small; coordinates : 0,0,320,40; } }
  VLMKeyboard
  {
    coordinates : 0,0,320,200;
    Display { class : standardkeybddisplay; id : 920; coordinates : 0,0,200,20; ShowCursor : no; }
    Hint { class : skintext; id : 905; text : hint; coordinates : 200,0,60,20; }
    OkKey { class : skinbutton; id : 900; coordinates : 260,0,30,20; }
    CancelKey { class : skinbutton; id : 901; coordinates : 290,0,30,20; }
    SecondOkKey { class : skinbutton; id : 10166; coordinates : 260,20,60,20; }
    Results { class : virtualdatatextlistbox; id : 904; coordinates : 0,40,160,60; entryheight : 20; }
    CityMatchesOneButton { class : skinbutton; id : 930; coordinates : 0,100,20,20; }
    MoreCityMatchesButton { class : skinbutton; id : 933; coordinates : 60,100,20,20; }
    CityCenterButton { class : skinbutton; id : 934; coordinates : 80,100,20,20; }
    StreetMatchesOneButton { class : skinbutton; id : 940; coordinates : 100,100,20,20; }
    MoreStreetMatchesButton { class : skinbutton; id : 943; coordinates : 120,100,20,20; }
    StreetCenterButton { class : skinbutton; id : 935; coordinates : 140,100,20,20; }
    MoreHnrMatchesButton { class : skinbutton; id : 944; coordinates : 160,100,20,20; }
    POIMatchesButton { class : skinbutton; id : 936; coordinates : 180,100,20,20; }
  }
  KeyboardBlockAlphaBig
  {
    coordinates : 0,120,320,40;
    KeyB { class : skinbutton; id : 1001; letter : B; coordinates : 0,0,20,20; }
  }
  KeyboardBlockSymbolic
  {
    coordinates : 0,120,320,40;
    Key1 { class : skinbutton; id : 1101; letter : 1; coordinates : 0,0,20,20; }
  }
  VLMKeyboardDrivingHint { coordinates : 0,0,320,200; HintButton { class : skinbutton; id : 950; coordinates : 0,0,100,40; } }
}
)";

// Every prefix matches: the result list shows unless the controller hides it.
class EverythingMatches : public IKeyboardResultSource {
 public:
  // Serves a window of three fixed matches: first 0 and count 5 give match0 to match2, first 2
  // gives match2 alone, and first 3 gives none. The limit must agree with CountMatches.
  int GetMatches(const char*, int first, int count, std::vector<std::string>& out) override {
    for (int i = first; i < first + count && i < 3; ++i) out.push_back("match" + std::to_string(i));
    return static_cast<int>(out.size());
  }
  int CountMatches(const char*) override { return 3; }
};

// A destination-input unit with its address keyboard over the model.
class AddressUnit : public FunctionUnit, public IFormFactory {
 public:
  // The unit is its own form factory, so a request for the keyboard form comes back to
  // CreateKeyboardForm and from there reaches the controller. The members are already built when
  // this body runs, so their addresses can be passed on.
  explicit AddressUnit(IScreenManager* manager) {
    screenManager_ = manager;
    formFactory_ = this;
    SetUserData(&input);
    model.Wire(input);
  }
  // Menus and areas play no part in these tests, so their factories return null and only the
  // keyboard form is real.
  SkinForm* CreateMenu(int, const AreaRect&) override { return nullptr; }
  void DestroyMenu(int, SkinForm*) override {}
  SkinForm* CreateArea(int, const AreaRect&) override { return nullptr; }
  void DestroyArea(int, SkinForm*) override {}
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) override {
    return input.OpenKeyboardArea(request, rect);
  }
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override {
    input.CloseKeyboardArea(request, form);
  }

  // Declared before input and therefore destroyed after it, as input holds pointers into the
  // model.
  Model model;
  AddressKeyboardController input;
};

class AddressKeyboardOnSkinTest : public KeyboardFixture {
 protected:
  // The order matters. The host is started before the screen manager takes it, and the manager
  // exists before the unit. The controller has its host, unit and settings before Init, and the
  // unit is activated last, when its controller can answer requests.
  void SetUp() override {
    KeyboardFixture::SetUp();
    StartHostAlone(kStrings, kForms);
    manager_ = std::make_unique<ScreenManager>(host_.get(), &menu_, &menu_);
    unit = std::make_unique<AddressUnit>(manager_.get());
    unit->input.SetSkinHost(host_.get());
    unit->input.SetUnit(unit.get());
    unit->input.SetSettings(&settings_);
    unit->input.Init();
    manager_->Activate(unit.get(), false, false);
  }
  // Takes things down in reverse: the unit is deactivated while it and the host still exist, then
  // the host exits, and then the unit is destroyed. The null checks matter because TearDown also
  // runs after a SetUp that failed halfway.
  void TearDown() override {
    if (manager_) manager_->Activate(nullptr, false, false);
    if (host_ && host_->IsInitialised()) host_->Exit();
    unit.reset();
    KeyboardFixture::TearDown();
  }
  // Opens the keyboard for the block spec; the source, when given, answers the result list.
  void Open(const char* blockSpec, IKeyboardResultSource* source = nullptr) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(unit->input.OpenKeyboard("standardkeyboard,VLMKeyboard", blockSpec, 2, nullptr));
    // Set before RunQueued, so that the queued work which brings up the form already finds the
    // source.
    if (source != nullptr) Standard()->SetResultSource(source);
    unit->input.SetKeyboardShown(true);
    RunQueued();
    ASSERT_NE(Find("VLMKeyboard"), nullptr);
  }
  // Runs the queue after closing as well, so that a loop can open its next spec on a settled
  // screen.
  void Close() {
    unit->input.CloseKeyboard(0);
    RunQueued();
  }
  StandardKeyboard* Standard() {
    bool found = false;
    // The cast holds only while this name stands for a StandardKeyboard. It must also match the
    // name that Open passes, or the tests would look at another keyboard.
    return static_cast<StandardKeyboard*>(unit->input.GetKeyboardPool().GetKeyboard("standardkeyboard", found));
  }

  std::unique_ptr<AddressUnit> unit;
};

// The city starts as "Bonn", so an empty keyboard here comes from the clearing and not from an
// empty field. The hint is checked both in the keyboard and in the skin element that shows it.
TEST_F(AddressKeyboardOnSkinTest, ClearOnOpenShowsTheHintOnAnEmptyKeyboard) {
  unit->input.SetClearOnOpen(true);
  Open("AlphaBig,City,900");
  EXPECT_STREQ(Standard()->GetText(), "");
  EXPECT_STREQ(Standard()->GetHintText(), "City?");
  EXPECT_TRUE(Find("Hint")->IsVisible());
  EXPECT_STREQ(Find("Hint")->GetText(), "City?");
  EXPECT_TRUE(unit->model.freeTarget.city.IsEmpty());
}

TEST_F(AddressKeyboardOnSkinTest, FieldsWithoutCompletionsHideTheResultList) {
  // Answers every row with matches, so a hidden list can only be the controller's choice for that
  // field.
  EverythingMatches source;
  struct Case {
    const char* spec;
    bool listShown;
  } cases[] = {
      {"AlphaBig,City,900", true},      {"AlphaBig,Street,901", true},  {"Symbolic,ZipCode,902", false},
      {"Symbolic,Hnr,903", false},      {"AlphaBig,Sidestreet,905", true}, {"AlphaBig,poicity,900", true},
      {"Symbolic,poiarea,902", false},  {"AlphaBig,poiname,904", false}, {"AlphaBig,saveDest,904", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    // Gives the saveDest row a record to save; the address and POI rows take their texts from the
    // model.
    unit->model.lists.SetSaveRecord(DestinationRecord());
    Open(c.spec, &source);
    ASSERT_NE(Find("Results"), nullptr);
    EXPECT_EQ(Find("Results")->IsVisible(), c.listShown);
    Close();
  }
}

TEST_F(AddressKeyboardOnSkinTest, TheSaveNameIsThatOfTheRecordAboutToBeSaved) {
  // The current destination's name must not be offered for a position being saved.
  DestinationRecord position;
  position.SetName("10.12.2026, 17:05");
  struct Case {
    const char* spec;
    bool pending;
    const char* shown;
  } cases[] = {
      {"AlphaBig,savePos,904", true, "10.12.2026, 17:05"},
      {"AlphaBig,saveDest,904", true, "10.12.2026, 17:05"},
      {"AlphaBig,saveDest,904", false, ""},
      // A second try keeps what the user typed.
      {"AlphaBig,retrySaveDest,904", true, "typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + (c.pending ? " pending" : ""));
    if (c.pending) {
      unit->model.lists.SetSaveRecord(position);
    } else {
      // All rows share one list maintenance, so a row without a pending record must remove the one
      // set by the row before.
      unit->model.lists.ClearSaveRecord();
    }
    // Put in before each opening so that leftovers show. The save specs must replace it with the
    // record's name, or with an empty text when no record is pending, while the retry keeps it
    // although a record is pending.
    unit->input.SetText("typed");
    Open(c.spec);
    EXPECT_STREQ(Standard()->GetText(), c.shown);
    Close();
  }
}

TEST_F(AddressKeyboardOnSkinTest, TheSecondOkKeyIsRememberedUntilTheNextTap) {
  Open("AlphaBig,City,900");
  struct Step {
    const char* element;
    bool flag;
  } steps[] = {{"SecondOkKey", true}, {"KeyB", false}, {"SecondOkKey", true}, {"Display", false}};
  // Each tap decides the flag anew. SecondOkKey comes twice so that the flag is set again before
  // the Display step, which would otherwise have nothing to clear.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.element);
    SkinElement* element = Find(step.element);
    ASSERT_NE(element, nullptr);
    SkinMessage tap(SkinMessage::kTapAction);
    unit->input.HandleMessage(element, &tap);
    EXPECT_EQ(unit->model.freeTarget.element10166, step.flag);
  }
  // Other messages leave the flag alone, and none is consumed.
  SkinMessage other(SkinMessage::kClickConfirmed);
  // The last step left the flag false, so this message is sent to SecondOkKey itself: if it
  // counted as a tap, the flag would turn true.
  EXPECT_FALSE(unit->input.HandleMessage(Find("SecondOkKey"), &other));
  EXPECT_FALSE(unit->model.freeTarget.element10166);
}

// What the destination controller shows of the matches: an empty text shows no city or street
// matches (for streets, the city centre when allowed).
TEST_F(AddressKeyboardOnSkinTest, MatchButtonsFollowTheTypedText) {
  Open("AlphaBig,City,900");
  AddressKeyboardController& input = unit->input;
  // The order fixes the digits of each row: "00000100" is StreetCenterButton alone, and "00100001"
  // is CityCenterButton with POIMatchesButton. A button added here needs a digit in each row and a
  // higher loop limit.
  const char* names[] = {"CityMatchesOneButton", "MoreCityMatchesButton", "CityCenterButton", "StreetMatchesOneButton",
                         "MoreStreetMatchesButton", "StreetCenterButton", "MoreHnrMatchesButton", "POIMatchesButton"};
  struct Case {
    const char* name;
    const char* typed;
    // A std::function, because the lambdas capture the controller and so cannot become plain
    // function pointers.
    std::function<void()> show;
    const char* shown;  // one digit per button above
  } cases[] = {
      {"hide", "B", [&] { input.HideMatchButtons(); }, "00000100"},
      {"cities", "B", [&] { input.ShowCityMatches("Bonn", "", nullptr); }, "11000000"},
      {"cities, nothing typed", "", [&] { input.ShowCityMatches("Bonn", "", nullptr); }, "00000000"},
      {"streets", "M", [&] { input.ShowStreetMatches("Markt", nullptr, nullptr); }, "00011000"},
      {"streets, nothing typed", "", [&] { input.ShowStreetMatches("Markt", nullptr, nullptr); }, "00100000"},
      {"house numbers", "1", [&] { input.ShowMoreHouseNumberMatches(); }, "00000010"},
      {"city centre and POIs", "", [&] { input.ShowCityCenterAndPoiMatches(); }, "00100001"},
      {"no city centre", "", [&] { input.NoMatchesWithoutCityCenter(); }, "00000000"},
      {"streets after that", "", [&] { input.ShowStreetMatches("Markt", nullptr, nullptr); }, "00000000"},
  };
  // The rows share one keyboard and their order counts. ShowStreetMatches with nothing typed first
  // gives "00100000"; after NoMatchesWithoutCityCenter the same call gives "00000000", since the
  // city centre is no longer allowed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the call, which looks at the typed text: ShowCityMatches gives "11000000"
    // after "B" and "00000000" after an empty text.
    Standard()->SetText(c.typed);
    c.show();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Find(names[i])->IsVisible(), c.shown[i] == '1') << names[i];
  }
  // Gives the controller a text, so that ClearText has something to empty.
  input.SetText("Bonn");
  input.ClearText();
  EXPECT_STREQ(input.GetText(), "");
  EXPECT_STREQ(Standard()->GetText(), "");
}


TEST_F(AddressKeyboardOnSkinTest, TheDrivingHintButtonDoesNothingHere) {
  // Set before opening, because the request decides which form is made.
  unit->GetKeyboardRequest().drivingHint = true;
  // Does not go through Open, which ends by expecting the VLMKeyboard form, while this request
  // brings up the driving hint.
  ASSERT_TRUE(unit->input.OpenKeyboard("standardkeyboard,VLMKeyboard", "AlphaBig,City,900", 0, nullptr));
  RunQueued();
  ASSERT_NE(Find("VLMKeyboardDrivingHint"), nullptr);
  SkinMessage tap(SkinMessage::kTapAction);
  EXPECT_FALSE(unit->input.HandleMessage(Find("HintButton"), &tap));
  // Lets anything the tap may have queued take effect; without it, a queued closing would go
  // unnoticed by the checks below.
  RunQueued();
  EXPECT_TRUE(unit->input.IsKeyboardOpen());
  EXPECT_TRUE(unit->GetKeyboardRequest().show);
  EXPECT_NE(Find("VLMKeyboardDrivingHint"), nullptr);
}

}  // namespace
