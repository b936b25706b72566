// The keyboard machinery on a small skin: the keyboard and block specs, the keyboard area through
// the screen manager, typing on the standard keyboard, the allowed-letters filter, the hard keys,
// the country list, the match buttons, the result list and the driving hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/PositionRecord.h"
#include "app/frame/PositionManager.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/keyboard/KeyboardElementMakers.h"
#include "destination/keyboard/OpenKeyboardAction.h"
#include "destination/keyboard/StandardKeybdDisplay.h"
#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Screen.h"
#include "skin/DropDown.h"
#include "skin/KeyNames.h"
#include "skin/ListBox.h"
#include "skin/PriorityStateTable.h"
#include "skin/VirtualDataTextListBox.h"
#include "support/KeyboardFixture.h"

namespace {

const char kKeyboardStrings[] =
    R"( 999 : "standardkeyboard"; 7350 : "Please stop to type"; 10083 : "match"; 10084 : "matches";
        10085 : "<name>"; 5043 : "Austria#A"; 5049 : "Germany#D"; 5032 : "Belgium#B"; 7001 : "X\Y\Z"; )";

// The keyboard forms: the capital and small blocks, the input form with display, keys, hint,
// result list, count label, match buttons and country drop-down, the plain keyboard form and the
// driving hint.
const char kKeyboardForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  MainMenuSmall { coordinates : 0,0,320,40; SmallLabel { class : skintext; id : 1; text : small; coordinates : 0,0,320,40; } }
  VLMContInputKeyboard
  {
    coordinates : 0,0,320,200; hkbackspace : back; deletemode : all; EmptyStringNotAllowed : 1;
    Display { class : standardkeybddisplay; id : 920; coordinates : 0,0,200,20; ShowCursor : no; }
    Edit2 { class : standardkeybddisplay; id : 921; coordinates : 0,180,100,20; ShowCursor : no; }
    Hint { class : skintext; id : 905; text : hint; coordinates : 200,0,60,20; }
    OkKey { class : skinbutton; id : 900; coordinates : 260,0,30,20; }
    CancelKey { class : skinbutton; id : 901; coordinates : 290,0,30,20; }
    SmallKey { class : skinbutton; id : 910; blockskin : KeyboardBlockAlphaSmall; coordinates : 60,20,30,20; }
    BigKey { class : skinbutton; id : 911; blockskin : KeyboardBlockAlphaBig; coordinates : 90,20,30,20; }
    Results { class : virtualdatatextlistbox; id : 904; coordinates : 0,40,160,60; entryheight : 20; }
    NumberOfResults { class : skintext; id : 906; coordinates : 160,40,100,20; }
    CityMatchesOneButton { class : skinbutton; id : 930; coordinates : 0,100,20,20; }
    CityMatchesTwoButton { class : skinbutton; id : 931; coordinates : 20,100,20,20; }
    CityMatchesThreeButton { class : skinbutton; id : 932; coordinates : 40,100,20,20; }
    MoreCityMatchesButton { class : skinbutton; id : 933; coordinates : 60,100,20,20; }
    CityCenterButton { class : skinbutton; id : 934; coordinates : 80,100,20,20; }
    StreetCenterButton { class : skinbutton; id : 935; coordinates : 100,100,20,20; }
    POIMatchesButton { class : skinbutton; id : 936; coordinates : 120,100,20,20; }
    CountryCodeData { class : dropdown; id : 68; coordinates : 160,60,150,20; listbox : CountryList; listboxform : CountryPopup; }
  }
  CountryPopup { coordinates : 0,0,150,60; CountryList { class : listbox; coordinates : 0,0,150,60; elemminheight : 20; border : 0; } }
  KeyboardBlockAlphaBig
  {
    coordinates : 0,120,320,40;
    BackKey { class : skinbutton; id : 913; coordinates : 100,0,20,20; }
    BackAllKey { class : skinbutton; id : 913; deletemode : ALL; coordinates : 120,0,20,20; }
    KeyB { class : skinbutton; id : 1001; letter : B; coordinates : 0,0,20,20; }
    KeyS { class : skinbutton; id : 1002; letter : S; coordinates : 20,0,20,20; }
    KeyN { class : skinbutton; id : 1003; letter : N; Switchback : KeyboardBlockAlphaSmall; coordinates : 40,0,20,20; }
    KeyE { class : skinbutton; id : 1004; letter : E; coordinates : 60,0,20,20; }
    KeyX { class : skinbutton; id : 1005; lettersid : 7001; coordinates : 80,0,20,20; }
  }
  KeyboardBlockAlphaSmall
  {
    coordinates : 0,120,320,40;
    BackKeySmall { class : skinbutton; id : 913; coordinates : 100,0,20,20; }
    Keyb { class : skinbutton; id : 1011; letter : b; coordinates : 0,0,20,20; }
    Keye { class : skinbutton; id : 1012; letter : e; coordinates : 20,0,20,20; }
    Keyu { class : skinbutton; id : 1013; letter : u; coordinates : 40,0,20,20; }
  }
  Edits
  {
    coordinates : 0,40,320,100; keyboard : "standardkeyboard,VLMKeyboard";
    StreetEdit { class : skintext; id : 60; text : Main; OpenKeyboard : "AlphaBig,Street,901"; coordinates : 0,0,100,20; }
    CityEdit { class : skintext; id : 61; text : Bonn; OpenKeyboard : "AlphaSmall,City,900"; coordinates : 0,20,100,20; }
    PlainEdit { class : skintext; id : 62; text : plain; coordinates : 0,40,100,20; }
    ProgramDisplay { class : StandardKeybdDisplay; id : 63; coordinates : 0,60,100,20; }
  }
  VLMKeyboard { coordinates : 0,0,320,200; PlainDisplay { class : standardkeybddisplay; id : 920; coordinates : 0,0,200,20; } }
  VLMKeyboardDrivingHint { coordinates : 0,0,320,200; HintButton { class : skinbutton; id : 950; coordinates : 0,0,100,40; } }
}
)";

class KeyboardTest : public KeyboardFixture {
 protected:
  void StartKeyboard(const char* blockSpec = "AlphaBig,City,900") {
    Start(kKeyboardStrings, kKeyboardForms);
    ASSERT_TRUE(input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", blockSpec, 0, nullptr));
    RunQueued();
    ASSERT_NE(Find("VLMContInputKeyboard"), nullptr);
  }
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) Tap((std::string("Key") + *k).c_str());
  }
  bool Enabled(const char* name) { return Find(name) && Find(name)->IsEnabled(); }
  bool Shown(const char* name) { return Find(name) && Find(name)->IsVisible(); }
};

TEST_F(KeyboardTest, KeyboardSpecsChooseKeyboardAreaAndOwnArea) {
  struct Case {
    const char* spec;
    bool attached;
    const char* area;
    bool ownArea;
  } cases[] = {
      {"standardkeyboard,VLMContInputKeyboard", true, "VLMContInputKeyboard", true},
      {"standardkeyboard,VLMContInputKeyboard,other", true, "VLMContInputKeyboard", false},
      {"standardkeyboard,VLMContInputKeyboard,OWNAREA", true, "VLMContInputKeyboard", true},
      {"phonekeyboard,PhoneInputKeyboard", true, "PhoneInputKeyboard", true},
      {"standardkeyboard", true, "VLMKeyboard", true},
      {"nokeyboard,Area", false, "Area", false},
      {"nokeyboard,Area,ownarea", false, "Area", true},
      {nullptr, true, "VLMKeyboard", true},  // the skin's text 999 names the standard keyboard
  };
  Start(kKeyboardStrings, kKeyboardForms);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec ? c.spec : "(null)");
    input().OpenKeyboard(c.spec, "AlphaBig", 2, nullptr);
    EXPECT_EQ(input().GetKeyboard() != nullptr, c.attached);
    EXPECT_STREQ(input().GetKeyboardAreaName(), c.area);
    EXPECT_EQ(unit_->GetKeyboardRequest().ownArea, c.ownArea);
    EXPECT_FALSE(unit_->GetKeyboardRequest().show);  // mode 2 leaves showing to the caller
    EXPECT_TRUE(input().CloseKeyboard(2));
  }
  // Opening another keyboard without closing: only the one attached hears the allowed letters.
  input().OpenKeyboard("standardkeyboard", "AlphaBig", 2, nullptr);
  input().OpenKeyboard("phonekeyboard", "AlphaBig", 2, nullptr);
  EXPECT_EQ(unit_->GetNotifier()->GetCount(), 1u);
  input().CloseKeyboard(2);
  EXPECT_EQ(unit_->GetNotifier()->GetCount(), 0u);
}

TEST_F(KeyboardTest, BlockSpecsChooseTheKeyBlock) {
  struct Case {
    const char* spec;
    const char* block;
  } cases[] = {
      {"numeric", "KeyboardBlockNumeric"},           {"NUMERICONLY,x", "KeyboardBlockNumericOnly"},
      {"AlphaSmall,City,900", "KeyboardBlockAlphaSmall"}, {"Symbolic,enterPort,916", "KeyboardBlockSymbolic"},
      {"KeyboardBlockNumeric", "KeyboardBlockNumeric"}, {"phonealphabig", "PhoneKeyboardBlockAlpha"},
      {"PhoneNumericOnly", "PhoneKeyboardBlockNumericOnly"}, {"phonenumeric", "PhoneKeyboardBlockNumeric"},
      {"hex", "KeyboardBlockAlphaBig"},               {"", "KeyboardBlockAlphaBig"},
      {nullptr, "KeyboardBlockAlphaBig"},
  };
  Start(kKeyboardStrings, kKeyboardForms);
  input().OpenKeyboard("standardkeyboard", "numeric", 2, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec ? c.spec : "(null)");
    input().SetBlockMode(c.spec);
    EXPECT_STREQ(input().GetKeyboard()->GetBlockName(), c.block);
  }
}

TEST_F(KeyboardTest, BuiltInInputPanelOpensNoFormButTheSmallMainMenu) {
  settings_.texts[{u"CommonSettings", u"Keyboard"}] = u"builtinsip";
  Start(kKeyboardStrings, kKeyboardForms);
  ASSERT_TRUE(input().OpenKeyboard(nullptr, "AlphaBig", 0, nullptr));
  RunQueued();
  EXPECT_EQ(input().GetKeyboard(), nullptr);
  EXPECT_FALSE(unit_->GetKeyboardRequest().ownArea);
  EXPECT_TRUE(unit_->GetKeyboardRequest().show);
  EXPECT_EQ(Find("VLMKeyboard"), nullptr);
  EXPECT_TRUE(skin_->GetDisplay().IsSipWanted());
  EXPECT_TRUE(input().CloseKeyboard(0));
  EXPECT_FALSE(input().CloseKeyboard(0));  // not open any more
  EXPECT_FALSE(input().RetargetKeyboard("AlphaBig", nullptr));
}

TEST_F(KeyboardTest, TypingBackspaceAndOkHandTheTextOver) {
  StartKeyboard();
  EXPECT_TRUE(unit_->GetKeyboardRequest().show);
  EXPECT_TRUE(unit_->GetKeyboardRequest().ownArea);
  EXPECT_STREQ(Standard()->GetCurrentBlock(), "KeyboardBlockAlphaBig");
  // The form does not allow an empty text: OK appears with the first letter.
  EXPECT_FALSE(Shown("OkKey"));
  EXPECT_TRUE(Shown("Hint"));
  Type("B");
  EXPECT_STREQ(Typed(), "B");
  EXPECT_TRUE(Shown("OkKey"));
  EXPECT_FALSE(Shown("Hint"));
  // N switches back to the small letters.
  Type("N");
  EXPECT_STREQ(Standard()->GetCurrentBlock(), "KeyboardBlockAlphaSmall");
  Type("e");
  Type("u");
  EXPECT_STREQ(Typed(), "BNeu");
  Tap("BackKeySmall");
  EXPECT_STREQ(Typed(), "BNe");
  Tap("BigKey");
  EXPECT_STREQ(Standard()->GetCurrentBlock(), "KeyboardBlockAlphaBig");
  Tap("OkKey");
  EXPECT_EQ(input().accepted, std::vector<std::string>{"BNe"});
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
  EXPECT_EQ(Find("VLMContInputKeyboard"), nullptr);
  EXPECT_STREQ(input().GetText(), "BNe");
}

TEST_F(KeyboardTest, BackspaceHeldOrWithDeleteModeAllClearsTheText) {
  StartKeyboard();
  struct Case {
    const char* how;
    const char* left;
  } cases[] = {{"click", "BS"}, {"held", ""}, {"click with deletemode all", ""}, {"hard key, form's deletemode all", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Standard()->SetText("BSE");
    const std::string how = c.how;
    if (how == "click") Tap("BackKey");
    if (how == "held") Send(Find("BackKey"), SkinMessage::kPointerHeld);
    if (how == "click with deletemode all") Tap("BackAllKey");
    if (how == "hard key, form's deletemode all") {
      HotKeyMessage key(KeyNameToCode("back"), nullptr, nullptr, -1);
      Standard()->HandleMessage(Standard()->GetRoot(), &key);
    }
    EXPECT_STREQ(Typed(), c.left);
  }
  // The last character goes; an empty text stays empty; OK hides again.
  Standard()->SetText("B");
  Tap("BackKey");
  EXPECT_STREQ(Typed(), "");
  EXPECT_FALSE(Shown("OkKey"));
  Tap("BackKey");
  EXPECT_STREQ(Typed(), "");
  input().SetAcceptEmptyText(true);
  Standard()->SetText("");
  EXPECT_TRUE(Shown("OkKey"));
}

TEST_F(KeyboardTest, LongTextsAndThePlaceholder) {
  StartKeyboard();
  const std::string full(StandardKeyboard::kMaxLength, 'a');
  Standard()->SetText(full.c_str());
  Type("B");
  EXPECT_EQ(std::string(Typed()), full.substr(0, full.size() - 1) + "B");
  Standard()->SetText("<name>");
  Type("S");
  EXPECT_STREQ(Typed(), "S");
}

TEST_F(KeyboardTest, CancelClosesWithoutHandingOver) {
  StartKeyboard();
  Type("BE");
  Tap("CancelKey");
  EXPECT_TRUE(input().accepted.empty());
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
  // The area took the typed text when it closed.
  EXPECT_STREQ(input().GetText(), "BE");
}

TEST_F(KeyboardTest, CloseKeyboardModeTwoHandsTheTextOverAndStaysShown) {
  StartKeyboard();
  Type("BE");
  EXPECT_TRUE(input().CloseKeyboard(2));
  EXPECT_EQ(input().accepted, std::vector<std::string>{"BE"});
  EXPECT_TRUE(unit_->GetKeyboardRequest().show);
  EXPECT_FALSE(input().IsKeyboardOpen());
}

TEST_F(KeyboardTest, AllowedLettersEnableKeysByFilterMode) {
  StartKeyboard();
  struct Case {
    const char* letters;  // null: every letter
    int mode;
    bool verbatim;
    const char* enabled;  // keys of the capital block that stay enabled
  } cases[] = {
      {"BS", 2, false, "BS"},   {"bs", 2, false, "BS"},  {"bs", 1, false, ""},    {"bs", 2, true, ""},  // verbatim: the capitals are not in "bs"
      {"", 2, false, ""},       {nullptr, 2, false, "BSNEX"}, {"XE", 2, false, "EX"}, {"bs", 3, false, "BS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letters ? c.letters : "(all)") + " mode " + std::to_string(c.mode));
    AllowedLetters set{c.letters, c.letters ? static_cast<int>(std::strlen(c.letters)) : 0};
    unit_->GetNotifier()->Notify(c.letters ? reinterpret_cast<std::uintptr_t>(&set) : 0, 3, 0);
    // The notifier list always gives kind 2; other modes are set directly.
    if (c.mode != 2 || c.verbatim) Standard()->SetAllowedLetters(c.letters, set.count, 3, 0, c.mode, c.verbatim);
    for (const char* key : {"B", "S", "N", "E", "X"}) {
      EXPECT_EQ(Enabled((std::string("Key") + key).c_str()), std::strchr(c.enabled, *key) != nullptr) << key;
    }
  }
  // Mode 3 lower-cases: the small block's keys follow it.
  Tap("SmallKey");
  Standard()->SetAllowedLetters("BU", 2, 3, 0, 3, false);
  EXPECT_TRUE(Enabled("Keyb"));
  EXPECT_TRUE(Enabled("Keyu"));
  EXPECT_FALSE(Enabled("Keye"));
}

TEST_F(KeyboardTest, LongFilterIsCutAndUnknownModesAllowNothing) {
  StartKeyboard();
  const std::string many(300, 'Q');
  Standard()->SetAllowedLetters((many + "B").c_str(), 301, 0, 0, 2, false);
  EXPECT_EQ(std::strlen(Standard()->GetAllowedLetters()), static_cast<std::size_t>(KeyboardBase::kMaxFilterLetters));
  EXPECT_FALSE(Enabled("KeyB"));
  Standard()->SetAllowedLetters("B", 1, 0, 0, 7, false);
  EXPECT_FALSE(Standard()->IsLetterAllowed('B', 0));
  EXPECT_FALSE(Standard()->IsAnyLetterAllowed("B", 0));
}

TEST_F(KeyboardTest, HardKeyGroups) {
  StartKeyboard();
  KeyboardBase* keyboard = Standard();
  // The standard keyboard's default: one key per letter and digit.
  EXPECT_EQ(keyboard->GetHardKeyCount(), 36);
  keyboard->Close();
  keyboard->SetHardKeyLetters("ABC\\DEF");
  input().CloseKeyboard(0);
  RunQueued();
  input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig", 0, nullptr);
  RunQueued();
  ASSERT_EQ(keyboard->GetHardKeyCount(), 2);
  EXPECT_STREQ(keyboard->GetHardKey(0)->letters, "ABC");
  EXPECT_EQ(keyboard->GetHardKey(1)->letterCount, 3);
  EXPECT_EQ(keyboard->FindHardKey('e'), keyboard->GetHardKey(1));
  EXPECT_EQ(keyboard->FindHardKey('Z'), nullptr);
  keyboard->SetAllowedLetters("E", 1, 0, 0, 2, false);
  EXPECT_EQ(keyboard->GetHardKey(0)->enabled, 0);
  EXPECT_EQ(keyboard->GetHardKey(1)->enabled, 1);
  // A typed character on the display: an enabled group types its letter, in the typed case; a
  // disabled one types nothing, unless its state is that of an earlier text, whose next letters
  // the owner still searches.
  CharMessage typed('d', 0, nullptr, nullptr);
  keyboard->HandleMessage(Standard()->GetCursorElement(), &typed);
  CharMessage blocked('A', 0, nullptr, nullptr);
  keyboard->HandleMessage(Standard()->GetCursorElement(), &blocked);
  CharMessage keyless('Z', 0, nullptr, nullptr);
  keyboard->HandleMessage(Standard()->GetCursorElement(), &keyless);
  EXPECT_STREQ(Typed(), "d");
  struct Searching : KeyboardTextListener {
    void OnKeyboardText(const char*) override {}
    void OnCountryText(const String&) override {}
    bool SearchesNextLetters() const override { return searching; }
    bool searching = true;
  } owner;
  keyboard->SetSubController(&owner);
  keyboard->HandleMessage(Standard()->GetCursorElement(), &blocked);
  owner.searching = false;
  keyboard->HandleMessage(Standard()->GetCursorElement(), &blocked);
  keyboard->SetSubController(nullptr);
  EXPECT_STREQ(Typed(), "dA");
  // A group longer than 60 letters is cut; its given length is kept.
  keyboard->Close();
  keyboard->SetHardKeyLetters(std::string(70, 'K').c_str());
  input().CloseKeyboard(0);
  RunQueued();
  input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig", 0, nullptr);
  RunQueued();
  ASSERT_EQ(keyboard->GetHardKeyCount(), 1);
  EXPECT_EQ(std::strlen(keyboard->GetHardKey(0)->letters), static_cast<std::size_t>(HardKey::kMaxLetters));
  EXPECT_EQ(keyboard->GetHardKey(0)->letterCount, 70);
}

TEST_F(KeyboardTest, MatchButtonRows) {
  StartKeyboard();
  KeyboardBase* keyboard = Standard();
  // The result list gives way while any match button is shown over the row, and comes back after.
  const char* names[] = {"CityMatchesOneButton", "CityMatchesTwoButton", "CityMatchesThreeButton",
                         "MoreCityMatchesButton", "CityCenterButton", "StreetCenterButton", "POIMatchesButton",
                         "Results"};
  struct Case {
    const char* row;
    const char* shown;  // one digit per name above
  } cases[] = {
      {"hide", "00000001"},          {"city Bonn", "10010000"},     {"city all", "11110000"},
      {"center", "00001000"},        {"center not allowed", "00000001"}, {"street center", "00000100"},
      {"center and poi", "00001010"}, {"hide", "00000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string row = c.row;
    keyboard->SetCityCenterAllowed(true);
    if (row == "hide") keyboard->HideMatchButtons();
    if (row == "city Bonn") keyboard->ShowCityMatches("Bonn", "", nullptr);
    if (row == "city all") keyboard->ShowCityMatches("Bonn", "Berlin", "Bremen");
    if (row == "center") keyboard->ShowCityCenterOnly();
    if (row == "center not allowed") {
      keyboard->SetCityCenterAllowed(false);
      keyboard->ShowCityCenterOnly();
    }
    if (row == "street center") keyboard->ShowStreetCenterOnly();
    if (row == "center and poi") keyboard->ShowCityCenterAndPoiMatches();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Shown(names[i]), c.shown[i] == '1') << names[i];
  }
  EXPECT_STREQ(Find("CityMatchesTwoButton")->GetText(), "Berlin");
  // A list hidden before the matches (a field without results) stays hidden after them.
  Find("Results")->Hide(false);
  keyboard->ShowCityMatches("Bonn", "", nullptr);
  keyboard->HideMatchButtons();
  EXPECT_FALSE(Shown("Results"));
}

// A shown match reaches to the next shown one, the last to the button listing them all (slots of
// 20 pixels from x = 0, that button at 60): in turn one, two, three and again one match.
TEST_F(KeyboardTest, AMatchTakesTheRoomOfTheEmptySlotsAfterIt) {
  StartKeyboard();
  KeyboardBase* keyboard = Standard();
  const struct {
    const char* t1;
    const char* t2;
    const char* t3;
    int widths[3];  // of the shown buttons, 0 for a hidden one
  } cases[] = {
      {"Neubrandenburg", "", nullptr, {60, 0, 0}},
      {"Bonn", "Berlin", nullptr, {20, 40, 0}},
      {"Bonn", "Berlin", "Bremen", {20, 20, 20}},
      {"Neubrandenburg", nullptr, nullptr, {60, 0, 0}},
  };
  const char* names[] = {"CityMatchesOneButton", "CityMatchesTwoButton", "CityMatchesThreeButton"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.t1) + " " + (c.t2 ? c.t2 : "-") + " " + (c.t3 ? c.t3 : "-"));
    keyboard->ShowCityMatches(c.t1, c.t2, c.t3);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Shown(names[i]), c.widths[i] > 0) << names[i];
      if (c.widths[i] > 0) {
        EXPECT_EQ(Find(names[i])->GetWidth(), c.widths[i]) << names[i];
      }
    }
  }
}

// A match takes the skin's one-line font, the larger, where its whole text stands on one line of
// its button, and the button's own smaller font, in which its lines break, where it does not: a
// long name alone has the room of the empty slots after it and shows in the larger font, beside
// two others it breaks in the smaller one, and a short name beside it keeps the larger.
TEST_F(KeyboardTest, AMatchShowsInTheLargerFontWhereItStandsWholeOnOneLine) {
  std::string forms = std::string("Fonts { 0 : \"Tahoma,10\"; 7 : \"Tahoma,20\"; }\n") + kKeyboardForms;
  const std::string slots[] = {"0,100,20,20", "20,100,20,20", "40,100,20,20", "60,100,20,20"};
  const std::string fonts = "; font : 0; onelinefont : 7; wordbreak : yes";
  const std::string wide[] = {"0,100,70,30" + fonts, "70,100,70,30" + fonts, "140,100,70,30" + fonts, "210,100,30,30"};
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = forms.find(slots[i]);
    ASSERT_NE(at, std::string::npos) << slots[i];
    forms.replace(at, slots[i].size(), wide[i]);
  }
  Start(kKeyboardStrings, forms);
  ASSERT_TRUE(input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig,City,900", 0, nullptr));
  RunQueued();
  KeyboardBase* keyboard = Standard();
  const struct {
    const char* t1;
    const char* t2;
    const char* t3;
    int fonts[3];  // of the shown buttons, -1 for a hidden one
  } cases[] = {
      {"Neubrandenburg", "", nullptr, {7, -1, -1}},
      {"Neubrandenburg", "Bonn", "Ulm", {0, 7, 7}},
      {"Bonn", nullptr, nullptr, {7, -1, -1}},
      {"Neubrandenburg", nullptr, nullptr, {7, -1, -1}},
  };
  const char* names[] = {"CityMatchesOneButton", "CityMatchesTwoButton", "CityMatchesThreeButton"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.t1) + " " + (c.t2 ? c.t2 : "-") + " " + (c.t3 ? c.t3 : "-"));
    keyboard->ShowCityMatches(c.t1, c.t2, c.t3);
    RunQueued();
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Shown(names[i]), c.fonts[i] >= 0) << names[i];
      if (c.fonts[i] >= 0) {
        EXPECT_EQ(Find(names[i])->GetFontId(), c.fonts[i]) << names[i];
      }
    }
  }
}

// A match whose button keeps its place and font while its text changes is painted anew: the
// letter typed after "WAL" left "Waldmeisterweg" and "Walter-Gotsmann-Weg" on the screen while the
// buttons held "Walter-Gotsmann-Weg" and "Walter-Karbe-Weg", and a tap took the one not shown.
TEST_F(KeyboardTest, AMatchWhoseTextChangesIsPaintedAnew) {
  StartKeyboard();
  KeyboardBase* keyboard = Standard();
  // Whether the screen's changes cover the button.
  const auto covers = [&](const std::vector<ce::RECT>& changes, const char* name) {
    SkinElement* button = Find(name);
    const int x = button->GetScreenX(), y = button->GetScreenY();
    for (const ce::RECT& r : changes) {
      if (r.left <= x && r.top <= y && r.right >= x + button->GetWidth() && r.bottom >= y + button->GetHeight()) return true;
    }
    return false;
  };
  const char* names[] = {"CityMatchesOneButton", "CityMatchesTwoButton"};
  const struct {
    const char* t1;
    const char* t2;
    bool painted[2];
  } cases[] = {
      {"Waldmeisterweg", "Walter", {true, true}},  // shown
      {"Walter", "Karbe", {true, true}},           // new texts in the same places
      {"Walter", "Karbe", {false, false}},         // nothing changed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.t1) + " " + c.t2);
    ce::screen::TakeChanges();
    keyboard->ShowCityMatches(c.t1, c.t2, nullptr);
    RunQueued();
    const std::vector<ce::RECT> changes = ce::screen::TakeChanges();
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(Shown(names[i]));
      EXPECT_EQ(covers(changes, names[i]), c.painted[i]) << names[i];
    }
  }
}

TEST_F(KeyboardTest, ResultListAndNumberOfResults) {
  Start(kKeyboardStrings, kKeyboardForms);
  for (int i = 0; i < 150; ++i) input().names.push_back("Berg" + std::to_string(i));
  input().names.push_back("Sonne");
  input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig", 0, nullptr);
  Standard()->SetResultSource(&input());
  RunQueued();
  auto* list = static_cast<VirtualDataTextListBox*>(Find("Results"));
  ASSERT_NE(list, nullptr);
  Standard()->SetText("Berg");
  EXPECT_EQ(Standard()->GetEntryCount(), 150);
  EXPECT_TRUE(list->IsVisible());
  Standard()->SetText("Q");
  EXPECT_FALSE(list->IsVisible());
  struct Case {
    int matches;
    const char* label;
  } cases[] = {{150, ">100 matches"}, {1, "1 match"}, {0, "0 matches"}, {100, "100 matches"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matches);
    Standard()->SetAllowedLetters("B", 1, c.matches, 0, 2, false);
    EXPECT_STREQ(Find("NumberOfResults")->GetText(), c.label);
  }
}

TEST_F(KeyboardTest, CountryListSelectsTheCurrentCountryOrTheFirst) {
  Start(kKeyboardStrings, kKeyboardForms);
  CountryAliasTable aliases;
  // 7 has no text; the list ends with 0.
  const int numbers[] = {49, 43, 7, 32, 0};
  input().SetCountryList(&aliases, numbers);
  struct Case {
    const char* current;
    const char* selected;
  } cases[] = {{"D", "Germany#D"}, {"F", "Austria#A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig", 2, nullptr);
    input().SetCountryName(std::make_unique<String>(c.current));
    KeyboardRequest request;
    request.show = request.ownArea = request.withCountryList = true;
    AreaRect rect{0, 319, 0, 199};
    SkinForm* form = input().OpenKeyboardArea(request, rect);
    auto* drop = static_cast<DropDown*>(Find("CountryCodeData"));
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->IsVisible());
    EXPECT_EQ(drop->GetSelectedText(true).value_or(""), c.selected);
    input().CloseKeyboardArea(request, form);
  }
  // Without the country list the drop-down is hidden.
  input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig", 0, nullptr);
  RunQueued();
  EXPECT_FALSE(Shown("CountryCodeData"));
}

TEST_F(KeyboardTest, FocusMovesRetargetAndADestroyedElementHandsItsTextOver) {
  Start(kKeyboardStrings, kKeyboardForms);
  AddKeyboardElementMakers(host_->GetAppElementFactory());
  OpenKeyboardListener& listener = input().GetOpenKeyboardListener();
  ASSERT_TRUE(host_->OpenForm("Edits", nullptr, nullptr, &listener, nullptr, nullptr, 0));
  SkinElement* street = Find("StreetEdit");
  SkinElement* city = Find("CityEdit");
  SkinElement* plain = Find("PlainEdit");
  // The program's factory makes the display class by its name.
  EXPECT_NE(dynamic_cast<StandardKeybdDisplay*>(Find("ProgramDisplay")), nullptr);
  SkinMessage focus(SkinMessage::kFocusGained);
  // Focus on a field without the property while nothing is open changes nothing.
  listener.HandleMessage(plain, &focus);
  EXPECT_FALSE(input().IsKeyboardOpen());
  // The first field opens the keyboard its parent names, shown once the invoker runs.
  listener.HandleMessage(street, &focus);
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
  RunQueued();
  EXPECT_TRUE(unit_->GetKeyboardRequest().show);
  EXPECT_STREQ(input().GetKeyboardAreaName(), "VLMKeyboard");
  EXPECT_EQ(Standard()->GetCursorElement(), street);
  Standard()->SetText("Main");
  // The second field takes over without closing: the first one's text is handed over.
  const int forms = unit_->keyboardForms;
  listener.HandleMessage(city, &focus);
  RunQueued();
  EXPECT_EQ(input().accepted, std::vector<std::string>{"Main"});
  EXPECT_TRUE(unit_->GetKeyboardRequest().show);
  EXPECT_EQ(unit_->keyboardForms, forms);
  EXPECT_EQ(Standard()->GetCursorElement(), city);
  EXPECT_STREQ(Standard()->GetBlockName(), "KeyboardBlockAlphaSmall");
  EXPECT_STREQ(Typed(), "Bonn");
  EXPECT_STREQ(street->GetText(), "Main");
  // The current field goes: its text is handed over and the keyboard closes.
  SkinMessage gone(SkinMessage::kDestroyed);
  listener.HandleMessage(city, &gone);
  RunQueued();
  EXPECT_EQ(input().accepted, (std::vector<std::string>{"Main", "Bonn"}));
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
}

// Fixes delivered on a thread of their own, as the position device does.
class FixSource {
 public:
  KeyboardInputBase::PositionRegistration Registration() {
    return [this](PositionListener* listener, bool add) {
      if (add) {
        listeners.push_back(listener);
      } else {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
      }
    };
  }
  void Deliver(double kmh) {
    PositionRecord record;
    record.SetSpeed(kmh);
    std::thread device([&] {
      for (PositionListener* listener : listeners) listener->OnPosition(record);
    });
    device.join();
  }
  std::vector<PositionListener*> listeners;
};

TEST_F(KeyboardTest, DrivingHintFollowsTheMovingStateAndTheFixState) {
  StartKeyboard();
  FixSource fixes;
  PriorityStateTable states(3);
  input().StartDrivingWatch(fixes.Registration(), &states);
  ASSERT_TRUE(input().IsDrivingHintEnabled());
  fixes.Deliver(30.0);
  // Nothing changes before the user-interface thread runs the posted call.
  EXPECT_FALSE(unit_->GetKeyboardRequest().drivingHint);
  RunQueued();
  EXPECT_TRUE(unit_->GetKeyboardRequest().drivingHint);
  EXPECT_NE(Find("VLMKeyboardDrivingHint"), nullptr);
  EXPECT_EQ(Find("VLMContInputKeyboard"), nullptr);
  fixes.Deliver(2.0);
  RunQueued();
  EXPECT_FALSE(unit_->GetKeyboardRequest().drivingHint);
  EXPECT_EQ(Find("VLMKeyboardDrivingHint"), nullptr);
  EXPECT_NE(Find("VLMContInputKeyboard"), nullptr);
  // A lost fix withdraws the hint.
  fixes.Deliver(50.0);
  RunQueued();
  ASSERT_NE(Find("VLMKeyboardDrivingHint"), nullptr);
  states.SetSlot(2, 1);
  RunQueued();
  EXPECT_EQ(Find("VLMKeyboardDrivingHint"), nullptr);
  states.SetSlot(2, 0);
  // The hint's button closes the keyboard.
  fixes.Deliver(50.0);
  RunQueued();
  Tap("HintButton");
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
  EXPECT_EQ(Find("VLMKeyboardDrivingHint"), nullptr);
  input().StopDrivingWatch();
  EXPECT_TRUE(fixes.listeners.empty());
}

// The keyboards of the map and of the favourites follow the program's position manager: its
// fixes switch the hint until the watch ends.
TEST_F(KeyboardTest, WatchingThePositionManagerFollowsItsFixesUntilTheWatchEnds) {
  StartKeyboard();
  PositionManager positions;
  input().WatchDriving(&positions);
  PositionRecord record;
  record.fixStatus = PositionRecord::kValidFix;
  record.latitude = 53.55;
  record.longitude = 13.26;
  record.latitudeValid = record.longitudeValid = 1;
  record.SetSpeed(40.0);
  positions.OnPosition(record);
  RunQueued();
  EXPECT_TRUE(unit_->GetKeyboardRequest().drivingHint);
  input().StopDrivingWatch();
  record.SetSpeed(1.0);
  positions.OnPosition(record);
  RunQueued();
  EXPECT_TRUE(unit_->GetKeyboardRequest().drivingHint) << "no longer watching";
}

TEST_F(KeyboardTest, WithoutText7350MovingChangesNothing) {
  Start("", kKeyboardForms);
  ASSERT_TRUE(input().OpenKeyboard("standardkeyboard,VLMContInputKeyboard", "AlphaBig", 0, nullptr));
  FixSource fixes;
  input().StartDrivingWatch(fixes.Registration(), nullptr);
  EXPECT_FALSE(input().IsDrivingHintEnabled());
  fixes.Deliver(80.0);
  RunQueued();
  EXPECT_FALSE(unit_->GetKeyboardRequest().drivingHint);
  EXPECT_NE(Find("VLMContInputKeyboard"), nullptr);
  input().StopDrivingWatch();  // the fix source goes first
}

// A call posted to an input that goes before the invoker runs it must not run: it would run on
// the freed input (the sanitizer build reports it if it did).
TEST_F(KeyboardTest, AnInputDestroyedWithCallsQueuedRunsNothing) {
  Start(kKeyboardStrings, kKeyboardForms);
  FixSource fixes;
  PriorityStateTable states(3);
  const int before = InvokeRequest::LiveCount();
  auto doomed = std::make_unique<RecordingInput>();
  doomed->SetSkinHost(host_.get());
  doomed->SetUnit(unit_.get());
  doomed->Init();
  doomed->StartDrivingWatch(fixes.Registration(), &states);
  fixes.Deliver(40.0);                                                    // posts "hint on"
  doomed->OpenKeyboard("standardkeyboard,VLMKeyboard", "AlphaBig", 1, nullptr);  // posts "show"
  EXPECT_EQ(InvokeRequest::LiveCount(), before + 2);
  doomed.reset();
  EXPECT_TRUE(fixes.listeners.empty());
  EXPECT_EQ(InvokeRequest::LiveCount(), before);
  RunQueued();
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
  EXPECT_FALSE(unit_->GetKeyboardRequest().drivingHint);
  // The table no longer calls it either.
  states.SetSlot(0, 1);
}

TEST(KeyboardRequestTest, TheCountryListTakesNoPartInCopiesAndComparisons) {
  KeyboardRequest a;
  KeyboardRequest b;
  b.withCountryList = true;
  EXPECT_EQ(a, b);
  b.ownArea = true;
  EXPECT_NE(a, b);
  a.Assign(b);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.withCountryList);
}

}  // namespace
