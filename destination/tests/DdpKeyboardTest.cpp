// The character-picker keyboard on a small skin and the test clock: stepping the picker with key
// messages that carry the hot-key position, the repeat while a key is held, choosing a character,
// the length limit, backspace and OK.
#include <gtest/gtest.h>

#include <string>

#include "destination/keyboard/DdpKeybdDisplay.h"
#include "destination/keyboard/DdpKeyboard.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "skin/NStateButton.h"
#include "support/KeyboardFixture.h"

namespace {

const char kDdpStrings[] = R"( 999 : "ddpkeyboard"; )";

const char kDdpForms[] = R"(Skins
{
  DdpInputKeyboard
  {
    coordinates : 0,0,320,200; timer : 300; jumpsteps : 5;
    Display { class : ddpkeybddisplay; id : 920; coordinates : 0,0,200,20; }
    OkKey { class : skinbutton; id : 900; coordinates : 260,0,30,20; }
    BackKey { class : skinbutton; id : 913; coordinates : 230,0,30,20; }
  }
  KeyboardBlockAlphaBig
  {
    coordinates : 0,120,320,40;
    Picker { class : nstatebutton; id : 919; states : 26; characters : ABCDEFGHIJKLMNOPQRSTUVWXYZ; coordinates : 0,0,40,40; }
  }
}
)";

class DdpKeyboardTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    TimerManager::DestroyInstance();  // its tick starts on the clock it was made under
    KeyboardFixture::SetUp();
  }
  void TearDown() override {
    KeyboardFixture::TearDown();
    TimerManager::DestroyInstance();
  }
  void StartDdp(const char* forms = kDdpForms) {
    Start(kDdpStrings, forms);
    ASSERT_TRUE(input().OpenKeyboard("ddpkeyboard,DdpInputKeyboard", "alphabig,City,900", 0, nullptr));
    RunQueued();
    ASSERT_NE(Ddp(), nullptr);
    ASSERT_NE(Ddp()->GetDisplay(), nullptr);
    ASSERT_NE(Picker(), nullptr);
  }
  DdpKeyboard* Ddp() {
    bool found = false;
    return static_cast<DdpKeyboard*>(input().GetKeyboardPool().GetKeyboard("ddpkeyboard", found));
  }
  NStateButton* Picker() {
    SkinElement* picker = Ddp()->GetPicker();
    return picker && picker->GetKind() == NStateButton::kKind ? static_cast<NStateButton*>(picker) : nullptr;
  }
  // A key message as a hot key at the given position of the element's list would send it.
  static bool Key(SkinElement* element, int position, bool down) {
    KeyMessage message(0, down ? 1 : 0, 0, nullptr, nullptr, position);
    return element->SendMessage(&message);
  }
  void Choose() {
    SkinMessage message(SkinMessage::kFirstStateAction + Picker()->GetState());
    Picker()->SendMessage(&message);
  }
  std::string Text() { return Ddp()->GetText() ? Ddp()->GetText() : "(null)"; }

  ce::TestClock clock_;
};

TEST_F(DdpKeyboardTest, KeysStepThePickerAndHeldKeysRepeat) {
  StartDdp();
  EXPECT_EQ(Ddp()->GetOwnController()->GetJumpSteps(), 5);
  struct Case {
    const char* name;
    int from;
    int position;
    int expected;
  } cases[] = {
      {"back one", 0, 2, 25},
      {"forward one", 25, 4, 0},
      {"jump back", 2, 3, 23},
      {"jump forward", 23, 5, 2},
      {"no position, as the toolkit sends", 7, -1, 7},
      {"unknown position", 7, 9, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picker()->SetState(c.from, false);
    Key(Picker(), c.position, true);
    EXPECT_EQ(Picker()->GetState(), c.expected);
    Key(Picker(), c.position, false);
    EXPECT_FALSE(Ddp()->GetOwnController()->IsRepeating());
  }
  // Held: one step at once, then one per interval until the key comes up.
  Picker()->SetState(0, false);
  Key(Picker(), 5, true);
  EXPECT_EQ(Picker()->GetState(), 5);
  ASSERT_TRUE(ce::RunFor(1050));  // 300 ms runs on the shared 250 ms tick: every 500 ms
  EXPECT_EQ(Picker()->GetState(), 15);
  Key(Picker(), 5, false);
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(Picker()->GetState(), 15);
  // Losing the focus stops the repeat too.
  Key(Picker(), 3, true);
  EXPECT_EQ(Picker()->GetState(), 10);
  SkinMessage lost(SkinMessage::kFocusLost);
  Picker()->SendMessage(&lost);
  EXPECT_FALSE(Ddp()->GetOwnController()->IsRepeating());
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(Picker()->GetState(), 10);
}

TEST_F(DdpKeyboardTest, ChosenCharactersMakeTheTextUpToFifty) {
  StartDdp();
  EXPECT_EQ(Text(), "");
  EXPECT_STREQ(Ddp()->GetDisplay()->GetText(), "|");
  Picker()->SetState(21, false);
  Choose();
  Picker()->SetState(4, false);
  Choose();
  EXPECT_EQ(Text(), "VE");
  EXPECT_STREQ(Ddp()->GetDisplay()->GetText(), "VE|");
  Tap("BackKey");
  EXPECT_EQ(Text(), "V");
  const std::string full(50, 'X');
  Ddp()->SetText(full.c_str());
  Choose();
  EXPECT_EQ(Text(), std::string(49, 'X') + "E") << "the 51st character replaces the 50th";
  EXPECT_EQ(std::string(Ddp()->GetDisplay()->GetText()), std::string(49, 'X') + "E|");
  // Position 1 on the backspace key clears; position -1 changes nothing.
  EXPECT_FALSE(Key(Find("BackKey"), -1, true));
  EXPECT_EQ(Text().size(), 50u);
  Key(Find("BackKey"), 1, true);
  EXPECT_EQ(Text(), "");
  Picker()->SetState(14, false);
  Choose();
  Tap("OkKey");
  ASSERT_FALSE(input().accepted.empty());
  EXPECT_EQ(input().accepted.back(), "O") << "the text without the cursor";
}

TEST_F(DdpKeyboardTest, PositionOneHidesThePickerForTheOkKey) {
  StartDdp();
  Key(Picker(), 1, true);
  EXPECT_FALSE(Find("Picker")->IsVisible());
  EXPECT_TRUE(Find("OkKey")->HasFocus());
}

// The keyboard form holds the picker itself and names no key block of its own: the letter block
// the request names must not be opened over it, and the picker must still reach its controller.
const char kDdpFormPickerForms[] = R"(Skins
{
  DdpInputKeyboard
  {
    coordinates : 0,0,320,200; jumpsteps : 5;
    Display { class : ddpkeybddisplay; id : 920; coordinates : 0,0,200,20; }
    OkKey { class : skinbutton; id : 900; coordinates : 260,0,30,20; }
    BackKey { class : skinbutton; id : 913; coordinates : 230,0,30,20; }
    FormPicker { class : nstatebutton; id : 919; states : 26; characters : ABCDEFGHIJKLMNOPQRSTUVWXYZ; coordinates : 0,120,40,40; }
  }
  KeyboardBlockAlphaBig
  {
    coordinates : 0,120,320,40;
    QKey { class : skinbutton; id : 1001; letter : "Q"; coordinates : 0,0,40,40; }
  }
}
)";

TEST_F(DdpKeyboardTest, APickerInTheKeyboardFormTypesWithoutAKeyBlock) {
  StartDdp(kDdpFormPickerForms);
  EXPECT_EQ(Find("QKey"), nullptr) << "the letter block was opened over the picker";
  ASSERT_EQ(Ddp()->GetPicker(), Find("FormPicker"));
  EXPECT_TRUE(Picker()->HasFocus());
  // A tap steps the picker on and takes the character it then shows.
  Picker()->OnPointerDown(5, 125);
  Picker()->OnPointerUp(5, 125);
  EXPECT_EQ(Text(), "B");
  EXPECT_EQ(Picker()->GetState(), 1);
  Key(Picker(), 5, true);
  Key(Picker(), 5, false);
  EXPECT_EQ(Picker()->GetState(), 6);
  Choose();
  EXPECT_EQ(Text(), "BG");
  Tap("OkKey");
  ASSERT_FALSE(input().accepted.empty());
  EXPECT_EQ(input().accepted.back(), "BG");
}

}  // namespace
