// The phone keyboard on a small skin and the test clock: multi-tap on the hardware keys and on
// n-state key elements, the block switch between capitals and small letters, the pending letter's
// colour and the filter, backspace, the length limit, the letters label and the timer's lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "destination/keyboard/PhoneKeybdDisplay.h"
#include "destination/keyboard/PhoneKeyboard.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "skin/NStateButton.h"
#include "support/KeyboardFixture.h"

namespace {

const char kPhoneStrings[] = R"( 999 : "phonekeyboard"; )";

const char kPhoneForms[] = R"(Skins
{
  PhoneInputKeyboard
  {
    coordinates : 0,0,320,200; timer : 800; displaytextsize : 80;
    Display { class : phonekeybddisplay; id : 920; coordinates : 0,0,200,20; VCColor : 0,0,255; IVCColor : 200,10,20,255; }
    LettersLabel { class : skintext; id : 907; text : "%n%s%d%c%s"; coordinates : 200,20,100,20; }
    OkKey { class : skinbutton; id : 900; coordinates : 260,0,30,20; }
    CancelKey { class : skinbutton; id : 901; coordinates : 290,0,30,20; }
    Results { class : virtualdatatextlistbox; id : 904; coordinates : 0,40,160,60; entryheight : 20; }
  }
  KeyboardBlockAlphaBig
  {
    coordinates : 0,120,320,40;
    BackKey { class : skinbutton; id : 913; coordinates : 100,0,20,20; }
    KeyABC { class : nstatebutton; id : 1001; states : 3; letters : ABC; coordinates : 0,0,20,20; }
    KeyDEF { class : nstatebutton; id : 1002; states : 3; letters : DEF; coordinates : 20,0,20,20; }
  }
  KeyboardBlockAlphaSmall
  {
    coordinates : 0,120,320,40;
    BackKeySmall { class : skinbutton; id : 913; coordinates : 100,0,20,20; }
    Keyabc { class : nstatebutton; id : 1011; states : 3; letters : abc; BigID : 1001; coordinates : 0,0,20,20; }
    KeySpace { class : nstatebutton; id : 1012; states : 2; letters : " -"; BigID : 1001; coordinates : 20,0,20,20; }
  }
}
)";

class PhoneKeyboardTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    TimerManager::DestroyInstance();  // its tick starts on the clock it was made under
    KeyboardFixture::SetUp();
  }
  void TearDown() override {
    KeyboardFixture::TearDown();
    TimerManager::DestroyInstance();
  }
  void StartPhone() {
    Start(kPhoneStrings, kPhoneForms);
    ASSERT_TRUE(input().OpenKeyboard("phonekeyboard,PhoneInputKeyboard", "alphabig,City,900", 0, nullptr));
    RunQueued();
    ASSERT_NE(Phone(), nullptr);
    ASSERT_NE(Phone()->GetDisplay(), nullptr);
  }
  PhoneKeyboard* Phone() {
    bool found = false;
    return static_cast<PhoneKeyboard*>(input().GetKeyboardPool().GetKeyboard("phonekeyboard", found));
  }
  // A character from the device's keys, as the display receives it.
  void TypeHard(char c) {
    CharMessage message(static_cast<signed char>(c), 0, nullptr, nullptr);
    Phone()->GetDisplay()->SendMessage(&message);
  }
  // A tap on an n-state key: the state moves on and the key reports the state it left.
  void PressKeyElement(const char* name) {
    auto* key = static_cast<NStateButton*>(Find(name));
    ASSERT_NE(key, nullptr) << name;
    const int left = key->GetState();
    key->SetState(key->GetNextState(), false);
    SkinMessage message(SkinMessage::kFirstStateAction + left);
    key->SendMessage(&message);
  }
  void WaitOut() { ASSERT_TRUE(ce::RunFor(1100)); }
  std::string Text() { return Phone()->GetText() ? Phone()->GetText() : "(null)"; }
  std::string Pending() { return Phone()->GetDisplay()->GetPendingText(); }

  ce::TestClock clock_;
};

TEST_F(PhoneKeyboardTest, RepeatedPressesStepThroughTheKeyAndWaitingCommits) {
  StartPhone();
  for (const char* expected : {"A", "B", "C", "A"}) {
    TypeHard('A');
    EXPECT_EQ(Pending(), expected);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(Phone()->IsMultiTapActive());
  }
  ASSERT_TRUE(ce::RunFor(500));
  EXPECT_EQ(Pending(), "A") << "each press restarts the time";
  WaitOut();
  EXPECT_EQ(Text(), "A");
  EXPECT_EQ(Pending(), "");
  EXPECT_FALSE(Phone()->IsMultiTapActive());
  // Another key commits the pending letter; lower-case typing gives small letters.
  TypeHard('a');
  TypeHard('d');
  EXPECT_EQ(Text(), "Aa");
  EXPECT_EQ(Pending(), "d");
  WaitOut();
  EXPECT_EQ(Text(), "Aad");
  // OK commits what is pending.
  TypeHard('G');
  Tap("OkKey");
  ASSERT_FALSE(input().accepted.empty());
  EXPECT_EQ(input().accepted.back(), "AadG");
}

TEST_F(PhoneKeyboardTest, CapitalsSwitchToSmallLettersAndBackAfterABlank) {
  StartPhone();
  EXPECT_STREQ(Phone()->GetCurrentBlock(), "KeyboardBlockAlphaBig");
  PressKeyElement("KeyABC");
  PressKeyElement("KeyABC");
  EXPECT_EQ(Pending(), "B");
  WaitOut();
  EXPECT_EQ(Text(), "B");
  EXPECT_STREQ(Phone()->GetCurrentBlock(), "KeyboardBlockAlphaSmall");
  PressKeyElement("Keyabc");
  PressKeyElement("KeySpace");  // another key: "a" is committed, the blank waits
  EXPECT_EQ(Text(), "Ba");
  EXPECT_EQ(Pending(), " ");
  WaitOut();
  EXPECT_EQ(Text(), "Ba ");
  EXPECT_STREQ(Phone()->GetCurrentBlock(), "KeyboardBlockAlphaBig");
  EXPECT_EQ(static_cast<NStateButton*>(Find("KeyABC"))->GetState(), 0);
}

TEST_F(PhoneKeyboardTest, RefusedLetterShowsInItsColourAndIsDiscarded) {
  StartPhone();
  Phone()->SetAllowedLetters("B", 1, 1, 0, 1, true);
  TypeHard('A');
  EXPECT_EQ(Pending(), "A");
  EXPECT_EQ(Phone()->GetPendingMode(), 2);
  EXPECT_TRUE(ColourEquals(Phone()->GetDisplay()->GetPendingColour(), Phone()->GetDisplay()->GetRefusedColour()));
  EXPECT_EQ(Phone()->GetDisplay()->GetRefusedColour().red, 200);
  WaitOut();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Pending(), "");
  TypeHard('A');
  TypeHard('A');
  EXPECT_EQ(Phone()->GetPendingMode(), 1);
  EXPECT_TRUE(ColourEquals(Phone()->GetDisplay()->GetPendingColour(), Phone()->GetDisplay()->GetAcceptedColour()));
  EXPECT_EQ(Phone()->GetDisplay()->GetAcceptedColour().blue, 255);
  WaitOut();
  EXPECT_EQ(Text(), "B");
}

// A phone key stands for several letters and is pressed repeatedly to reach one: the allowed
// letters never disable a key or a hardware key group of the phone keyboard, whichever they are.
TEST_F(PhoneKeyboardTest, AllowedLettersDisableNoKey) {
  StartPhone();
  ASSERT_GT(Phone()->GetHardKeyCount(), 0);
  for (const char* allowed : {"B", "E", ""}) {
    SCOPED_TRACE(std::string("allowed \"") + allowed + "\"");
    Phone()->SetAllowedLetters(allowed, static_cast<int>(std::strlen(allowed)), 1, 0, 1, false);
    for (const char* key : {"KeyABC", "KeyDEF"}) EXPECT_TRUE(Find(key)->IsEnabled()) << key;
    for (int i = 0; i < Phone()->GetHardKeyCount(); ++i) EXPECT_EQ(Phone()->GetHardKey(i)->enabled, 1) << i;
  }
}

TEST_F(PhoneKeyboardTest, BackspaceDropsOnlyThePendingLetter) {
  StartPhone();
  TypeHard('A');
  WaitOut();
  TypeHard('D');
  Tap("BackKeySmall");  // the first letter switched to small letters
  EXPECT_EQ(Text(), "A");
  EXPECT_EQ(Pending(), "");
  EXPECT_FALSE(Phone()->IsMultiTapActive());
  WaitOut();
  EXPECT_EQ(Text(), "A") << "nothing is committed later";
  Tap("BackKeySmall");
  EXPECT_EQ(Text(), "");
}

TEST_F(PhoneKeyboardTest, FullTextShowsNoPendingLetter) {
  StartPhone();
  EXPECT_EQ(Phone()->GetMaxLength(), 50) << "the display holds 50 characters";
  const std::string full(50, 'X');
  Phone()->SetText(full.c_str());
  TypeHard('A');
  EXPECT_EQ(Pending(), "");
  WaitOut();
  EXPECT_EQ(Text(), full);
  Phone()->AppendChar('Y');
  EXPECT_EQ(Text(), std::string(49, 'X') + "Y");
}

TEST_F(PhoneKeyboardTest, LettersLabelFormatTakesOnlyItsThreeConversions) {
  StartPhone();
  EXPECT_STREQ(Phone()->GetLettersFormat(), "%n%s%d%c%s");
  SkinElement* label = Find("LettersLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->IsVisible());
  PressKeyElement("KeyDEF");
  PressKeyElement("KeyDEF");
  EXPECT_TRUE(label->IsVisible());
  EXPECT_STREQ(label->GetText(), "%nD%dEF");
  WaitOut();
  EXPECT_FALSE(label->IsVisible());
  EXPECT_STREQ(label->GetText(), "");
}

TEST(PhoneLettersFormatTest, SubstitutesInOrderAndCuts) {
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%s[%c]%s", "AB[C]DE"},
      {"%c%s%s", "%cAB%s"},  // out of order: the first "%s" takes the text before
      {"%%s%s", "%sAB"},
      {"%n%s%d%c%s%x", "%nAB%dCDE%x"},
      {"100%", "100%"},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "(null)");
    char out[PhoneKeyboard::kLettersFormatSize];
    FormatPhoneLetters(out, sizeof out, c.format, "AB", 'C', "DE");
    EXPECT_STREQ(out, c.expected);
  }
  const std::string longFormat = std::string(200, 'x') + "%s";
  char out[PhoneKeyboard::kLettersFormatSize];
  FormatPhoneLetters(out, sizeof out, longFormat.c_str(), "AB", 'C', "DE");
  EXPECT_EQ(std::string(out), std::string(129, 'x'));
}

TEST(PhoneKeyboardLifetimeTest, KeyboardDestroyedWhileChoosingLeavesNoTimer) {
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  ce::TestClock clock;
  TimerManager::DestroyInstance();
  HardKey key;
  std::strcpy(key.letters, "ABC");
  key.letterCount = 3;
  auto keyboard = std::make_unique<PhoneKeyboard>();
  keyboard->PressKey(nullptr, &key, 'A');
  ASSERT_TRUE(keyboard->IsMultiTapActive());
  keyboard.reset();
  EXPECT_TRUE(ce::RunFor(3000));  // a registered timer would call into the freed keyboard here
  TimerManager::DestroyInstance();
  ThreadBinding::SetUiThread(0);
}

}  // namespace
