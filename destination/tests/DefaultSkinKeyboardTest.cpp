// The standard keyboard on the default skin as the skin generator makes it, at 320 x 240: the
// "OpenKeyboard" action opens the contact-input keyboard as the unit's own area on the capital
// block; taps through the window stand-in type, delete and confirm; the allowed letters of a
// search leave only their keys enabled (picture kept beside the test program, keyboard-screens/);
// a result source fills the result list and its count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "destination/countries/CountryAliasTable.h"
#include "destination/keyboard/KeyboardElementMakers.h"
#include "destination/keyboard/OpenKeyboardAction.h"
#include "platform/Input.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "skin/VirtualDataTextListBox.h"
#include "support/KeyboardFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

class DefaultSkinKeyboardTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    StartHost();
    AddKeyboardElementMakers(host_->GetAppElementFactory());
    manager_->RegisterObject(1, unit_.get());
    action_ = std::make_unique<OpenKeyboardAction>(manager_.get(), &settings_);
    skin_->RegisterActionTarget("OpenKeyboard", action_.get());
  }
  void TearDown() override {
    skin_->UnregisterActionTarget("OpenKeyboard");
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }

  // A tap through the window stand-in, as a finger gives it.
  void Press(const char* name) {
    SkinElement* element = Find(name);
    ASSERT_NE(element, nullptr) << name;
    ASSERT_TRUE(element->IsVisible()) << name;
    const int x = element->GetScreenX() + element->GetWidth() / 2;
    const int y = element->GetScreenY() + element->GetHeight() / 2;
    ce::input::PointerDown(x, y);
    RunQueued();
    ce::input::PointerUp(x, y);
    RunQueued();
  }
  // The key of the open block that types the letter.
  const char* KeyOf(char letter) {
    for (const char* prefix : {"Big", "Small"}) {
      for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 10; ++column) {
          names_.push_back(std::string(prefix) + "Key" + std::to_string(row) + std::to_string(column));
          SkinElement* key = Find(names_.back().c_str());
          const char* letters = key ? key->GetProperty("letter") : nullptr;
          if (letters && letters[0] == letter && key->IsVisible()) return names_.back().c_str();
        }
      }
    }
    return "none";
  }
  int EnabledLetterKeys(const char* prefix, std::string& which) {
    int count = 0;
    for (int row = 1; row <= 3; ++row) {
      for (int column = 1; column <= 10; ++column) {
        SkinElement* key = Find((std::string(prefix) + "Key" + std::to_string(row) + std::to_string(column)).c_str());
        if (key && key->IsEnabled()) {
          ++count;
          which += key->GetProperty("letter");
        }
      }
    }
    return count;
  }

  std::unique_ptr<OpenKeyboardAction> action_;
  std::vector<std::string> names_;
};

TEST_F(DefaultSkinKeyboardTest, TypeDeleteAndConfirmOnTheContactInputKeyboard) {
  ASSERT_TRUE(skin_->InvokeAction("OpenKeyboard", "1,AlphaBig,City,900.standardkeyboard,VLMContInputKeyboard", nullptr));
  RunQueued();
  ASSERT_NE(Find("VLMContInputKeyboard"), nullptr);
  EXPECT_TRUE(unit_->GetKeyboardRequest().ownArea);
  EXPECT_STREQ(Standard()->GetCurrentBlock(), "KeyboardBlockAlphaBig");
  // A capital switches back to the small letters.
  Press(KeyOf('N'));
  EXPECT_STREQ(Standard()->GetCurrentBlock(), "KeyboardBlockAlphaSmall");
  Press(KeyOf('e'));
  Press(KeyOf('u'));
  Press(KeyOf('s'));
  EXPECT_STREQ(Typed(), "Neus");
  Press("SmallBack");
  EXPECT_STREQ(Typed(), "Neu");
  Press("CkbOk");
  EXPECT_EQ(input().accepted, std::vector<std::string>{"Neu"});
  EXPECT_FALSE(unit_->GetKeyboardRequest().show);
  EXPECT_EQ(Find("VLMContInputKeyboard"), nullptr);
}

// The computer's keyboard types every character that a key of the blocks types: names with
// dashes, blanks, a sharp s and umlauts, favourites' names with signs. Both letter pages carry the
// sharp s, which has no capital: on the capital page it types itself and switches to small letters.
TEST_F(DefaultSkinKeyboardTest, TheComputersKeyboardTypesWhatTheKeysType) {
  for (const char* form : {"VLMContInputKeyboard", "VLMKeyboard"}) {
    SCOPED_TRACE(form);
    ASSERT_TRUE(skin_->InvokeAction("OpenKeyboard", (std::string("1,AlphaBig,City,900.standardkeyboard,") + form).c_str(),
                                    nullptr));
    RunQueued();
    ASSERT_NE(Find(form), nullptr);
    Standard()->SetText("");
    ce::input::TypeText(u"Salvador-Allende-Stra\u00dfe 7/8, \u00c4u\u00dferes (N\u00f6rd.) & M\u00fchle+1!");
    RunQueued();
    EXPECT_STREQ(Typed(), "Salvador-Allende-Stra\xDF" "e 7/8, \xC4u\xDF" "eres (N\xF6rd.) & M\xFChle+1!");
    Standard()->SetText("");
    Standard()->SwitchBlock("KeyboardBlockAlphaBig");
    RunQueued();
    Press(KeyOf('\xDF'));
    EXPECT_STREQ(Typed(), "\xDF");
    EXPECT_STREQ(Standard()->GetCurrentBlock(), "KeyboardBlockAlphaSmall");
    Press(KeyOf('\xDF'));
    EXPECT_STREQ(Typed(), "\xDF\xDF");
    input().CloseKeyboard(0);
    RunQueued();
  }
}

TEST_F(DefaultSkinKeyboardTest, AllowedLettersLeaveOnlyTheirKeysEnabled) {
  ASSERT_TRUE(skin_->InvokeAction("OpenKeyboard", "1,AlphaBig,City,900.standardkeyboard,VLMContInputKeyboard", nullptr));
  RunQueued();
  for (int i = 0; i < 150; ++i) input().names.push_back("Bad " + std::to_string(i));
  Standard()->SetResultSource(&input());
  Standard()->SetText("Bad");
  AllowedLetters set{"BS", 2};
  unit_->GetNotifier()->Notify(reinterpret_cast<std::uintptr_t>(&set), 150, 0);
  RunQueued();
  std::string which;
  EXPECT_EQ(EnabledLetterKeys("Big", which), 2);
  EXPECT_EQ(which, "SB");
  EXPECT_FALSE(Find("BigSpace")->IsEnabled());
  auto* list = static_cast<VirtualDataTextListBox*>(Find("CkbResults"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsVisible());
  EXPECT_EQ(list->GetDataProvider()->GetEntryCount(), 150);
  EXPECT_STREQ(Find("NumberOfResults")->GetText(), ">100 matches");
  const fs::path kept = BesideTestProgram("keyboard-screens");
  fs::create_directories(kept);
  EXPECT_TRUE(ce::WriteScreenPng((kept / "allowed-letters-BS.png").string()));
  // An empty set leaves none, no set all.
  AllowedLetters none{"", 0};
  unit_->GetNotifier()->Notify(reinterpret_cast<std::uintptr_t>(&none), 0, 0);
  which.clear();
  EXPECT_EQ(EnabledLetterKeys("Big", which), 0);
  unit_->GetNotifier()->Notify(0, 1, 0);
  which.clear();
  EXPECT_EQ(EnabledLetterKeys("Big", which), 30);
  EXPECT_STREQ(Find("NumberOfResults")->GetText(), "1 match");
  // All characters with no count (the house number's keyboard): no number is shown.
  unit_->GetNotifier()->Notify(0, static_cast<std::uintptr_t>(-1), 0);
  EXPECT_STREQ(Find("NumberOfResults")->GetText(), "");
}

// A country list matches its entries on the name after the sort prefix: each must name its own
// country, or choosing it would choose another or none.
TEST_F(DefaultSkinKeyboardTest, EveryCountryTextNamesItsCountry) {
  CountryAliasTable countries;
  int found = 0;
  for (int number = 0; number < 1000; ++number) {
    const char* text = host_->GetSkinText(5000 + number);
    if (text == nullptr || *text == 0) continue;
    ++found;
    const char* hash = std::strchr(text, '#');
    EXPECT_EQ(countries.FindCountry(String(kEncodingWide, hash != nullptr ? hash + 1 : text)), number) << text;
  }
  EXPECT_GE(found, 2);
  const char* fallback = host_->GetSkinText(995);
  ASSERT_NE(fallback, nullptr);
  EXPECT_NE(host_->GetSkinText(5000 + std::atoi(fallback)), nullptr) << "the default country has a name";
}

}  // namespace
