// Buttons of a skin form driven through the device's pointer and keys: push buttons with their
// semantics, keys and icon texts, shape hit testing, radio groups, n-state buttons and the
// multi-action buttons on the test clock; and a picture of every look for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Png.h"
#include "skin/BitmapReference.h"
#include "skin/NStateButton.h"
#include "skin/RadioButton.h"
#include "skin/SkinButton.h"
#include "skin/SkinElementFactory.h"
#include "skin/UniversalButton.h"
#include "support/ButtonSkin.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

using Lines = std::vector<std::string>;

// The properties nearly all buttons here share. Its last entry ends in a semicolon, so the run can
// be appended directly before a button's closing brace.
constexpr char kLooks[] =
    "enabled : \"enabled.png\"; pushed : \"pushed.png\"; focussed : \"focussed.png\"; disabled : \"disabled.png\"; "
    "selected : \"selected.png\"; font : 1; textcolor : 0,0,0; pushedtextcolor : 255,255,255; "
    "pxoffset : 1; pyoffset : 1;";

// Builds the skin text by joining raw string pieces with the shared looks. The tests find the
// buttons by name, and some use fixed offsets inside them, so a changed size or icon rectangle can
// change expected values. Toggle and Sticky name their bitmaps per state instead of taking the
// shared looks, and the two Shape buttons have only the bitmap that also decides their click area.
std::string ButtonsSkin() {
  const std::string looks = kLooks;
  return R"(System { framename : Buttons; defaultkpush : enter; bgcolor : 230,230,230; }
Fonts { 0 : "Tahoma,12"; 1 : "sans.bf"; }
Skins
{
  Buttons
  {
    coordinates : 0,0,320,240; bgcolor : 230,230,230; bgmode : opaque;
    Plain { class : skinbutton; coordinates : 10,10,60,24; action : "Target.tap"; text : "Plain"; )" +
         looks + R"( }
    Down { class : pushbutton; coordinates : 80,10,60,24; action : "Target.down.ignored"; Semantics : DOWN; text : "Down"; )" +
         looks + R"( }
    Keyed { class : skinbutton; coordinates : 150,10,60,24; kpush : "enter"; action : "Target.keyed"; text : "Keyed"; )" +
         looks + R"( }
    ToMenu { class : skinbutton; coordinates : 220,10,60,24; kpush : "enter@MainMenu.5"; action : "Target.menu"; text : "Menu"; )" +
         looks + R"( }
    Iconed { class : skinbutton; coordinates : 10,44,100,24; icon : "icons.png,0,0,16,16"; texthasiconindex : yes;
             text : "3#Label"; )" +
         looks + R"( }
    Shape565 { class : skinbutton; coordinates : 120,44,20,20; useShapeAreaAsClickArea : yes;
               enabled : "key565.png,0,0,20,20,255,0,255"; action : "Target.shape565"; }
    ShapeAlpha { class : skinbutton; coordinates : 150,44,20,20; useShapeAreaAsClickArea : yes;
                 enabled : "alpha.png"; action : "Target.shapealpha"; }
    HotKeyed { class : skinbutton; coordinates : 180,44,60,24; kpush : "hk1"; hkpush : "hk2"; action : "Target.hot";
               text : "Hot"; )" +
         looks + R"( }
    Radio1 { class : radiobutton; coordinates : 10,78,60,24; groupid : 1; action : "Target.r1"; text : "One"; )" +
         looks + R"( }
    Radio2 { class : radiobutton; coordinates : 80,78,60,24; groupid : 1; action : "Target.r2"; text : "Two"; )" +
         looks + R"( }
    Toggle { class : togglebutton; coordinates : 150,78,60,24; text1 : "On"; text2 : "Off"; action1 : "Target.on";
             action2 : "Target.off"; enabled1 : "enabled.png"; enabled2 : "selected.png"; font : 1; }
    Sticky { class : togglebutton; coordinates : 220,78,60,24; statechangeontap : Disable; action1 : "Target.stay";
             action2 : "Target.never"; text1 : "Stay"; enabled1 : "enabled.png"; font : 1; }
    Double { class : doubleclickbutton; coordinates : 10,112,60,24; action : "Target.tap";
             doubleclickaction : "Target.double"; text : "Double"; )" +
         looks + R"( }
    Hold { class : secondmeaningbutton; coordinates : 80,112,60,24; action : "Target.tap";
           secondmeaningaction : "Target.hold"; text : "Hold"; )" +
         looks + R"( }
    Off { class : skinbutton; coordinates : 150,112,60,24; enabledstate : disabled; text : "Off"; )" +
         looks + R"( }
    Lit { class : skinbutton; coordinates : 220,112,60,24; text : "Lit"; )" +
         looks + R"( }
  }
}
)";
}

// Each test starts with a freshly loaded form. Actions sent by the buttons are read back through
// recorder_, and Take() also empties it, so every expectation covers just what happened since the
// previous Take().
class ButtonTest : public LoadedFormTest {
 protected:
  // The font and all bitmaps have to be on the device before LoadSkin, because the skin text
  // refers to them by file name. A failed write ends the setup there, before any form is loaded.
  void SetUp() override {
    LoadedFormTest::SetUp();
    ASSERT_TRUE(WriteGeneratedFont("\\Skins\\sans.bf"));
    ASSERT_TRUE(WriteDevicePng("\\Skins\\enabled.png", 60, 24, 3, SolidPixels(60, 24, {170, 200, 240})));
    ASSERT_TRUE(WriteDevicePng("\\Skins\\pushed.png", 60, 24, 3, SolidPixels(60, 24, {30, 60, 160})));
    ASSERT_TRUE(WriteDevicePng("\\Skins\\focussed.png", 60, 24, 3, SolidPixels(60, 24, {250, 190, 80})));
    ASSERT_TRUE(WriteDevicePng("\\Skins\\disabled.png", 60, 24, 3, SolidPixels(60, 24, {160, 160, 160})));
    ASSERT_TRUE(WriteDevicePng("\\Skins\\selected.png", 60, 24, 3, SolidPixels(60, 24, {120, 210, 120})));
    // Four icon rows of 16 x 16: red, green, blue, black.
    std::vector<std::uint8_t> icons;
    // Each colour adds one 16 x 16 block below the last, which gives an image 16 wide and 64 high.
    // Icon index n therefore starts at row 16 * n: index 1 at 16, index 3 at 48.
    for (const std::vector<std::uint8_t>& colour :
         {std::vector<std::uint8_t>{220, 0, 0}, {0, 160, 0}, {0, 0, 220}, {0, 0, 0}}) {
      const std::vector<std::uint8_t> row = SolidPixels(16, 16, colour);
      icons.insert(icons.end(), row.begin(), row.end());
    }
    ASSERT_TRUE(WriteDevicePng("\\Skins\\icons.png", 16, 64, 3, icons));
    // Left half the key colour (magenta), right half red; stored as 5:6:5.
    std::vector<std::uint8_t> keyed;
    std::vector<std::uint8_t> alpha;
    // Both shape bitmaps split at x = 10, so one pair of offsets tests them both. The first marks
    // its left half by colour in three bytes a pixel, the second by an alpha of 0 in four bytes a
    // pixel.
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool left = x < 10;
        keyed.insert(keyed.end(), {static_cast<std::uint8_t>(left ? 255 : 200), 0, static_cast<std::uint8_t>(left ? 255 : 0)});
        alpha.insert(alpha.end(), {0, 0, 200, static_cast<std::uint8_t>(left ? 0 : 255)});
      }
    }
    ASSERT_TRUE(WriteDevicePng("\\Skins\\key565.png", 20, 20, 3, keyed));
    ASSERT_TRUE(WriteDevicePng("\\Skins\\alpha.png", 20, 20, 4, alpha));
    LoadSkin(ButtonsSkin(), "Buttons");
    // The name has to match the one after "@" in ToMenu's "kpush", since that is how the key finds
    // its target.
    AddTarget("MainMenu", &menu_);
  }

  // Kept apart from recorder_, so that a test can tell an action sent to a key's own target from
  // one sent by the button.
  RecordingTarget menu_;
};

// Pressing only changes the push state; the action waits for the release. The release belongs to
// the button that was pressed, not to the element under the pointer.
TEST_F(ButtonTest, ATapSendsTheActionOnReleaseWhereverTheReleaseIs) {
  auto* plain = Find<SkinButton>("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetKind(), SkinButton::kKind);
  Press(plain);
  EXPECT_EQ(plain->GetPushState(), 1);
  EXPECT_EQ(recorder_.Take(), Lines{});
  Release(plain);
  EXPECT_EQ(plain->GetPushState(), 0);
  EXPECT_EQ(recorder_.Take(), Lines{"Plain 30 Target.tap"});

  // Pressed here and released over another element (or outside the frame).
  Press(plain);
  // Radio2 lies under the release but was never pressed, so it adds no line of its own.
  Release(Find("Radio2"));
  EXPECT_EQ(recorder_.Take(), Lines{"Plain 30 Target.tap"});
  EXPECT_FALSE(plain->IsButtonPressed());
  Press(plain);
  // A negative x lies left of the frame. The pressed button must still hear of the release, or it
  // would stay pushed.
  ReleaseAt(-5, 20);
  EXPECT_EQ(recorder_.Take(), Lines{"Plain 30 Target.tap"});
}

// With DOWN semantics the action goes out on the press, and the release only resets the push
// state. A second line after the release would mean that the button acted twice for one tap.
TEST_F(ButtonTest, SemanticsDownActsOnPressOnly) {
  auto* down = Find<SkinButton>("Down");
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->GetSemantics(), SkinButton::kActOnPress);
  Press(down);
  // The part after a second "." is dropped.
  EXPECT_EQ(recorder_.Take(), Lines{"Down 30 Target.down"});
  Release(down);
  EXPECT_EQ(recorder_.Take(), Lines{});
  EXPECT_EQ(down->GetPushState(), 0);
}

TEST_F(ButtonTest, PushKeysAndTheDefaultPushKey) {
  // Codes as the button's push key table stores them. They are not the virtual key codes passed to
  // Key(): enter is 6 here but 0x0D there.
  const int enter = 6, hk1 = 192;
  HotKeyRecord record;
  // No "kpush": the skin's default push key, without target.
  EXPECT_TRUE(Find<SkinButton>("Plain")->GetPushKeys().Find(enter, record));
  EXPECT_FALSE(record.hasTarget);
  auto* hotKeyed = Find<SkinButton>("HotKeyed");
  // A button's own "kpush" replaces the default push key instead of adding to it, so enter does
  // nothing for HotKeyed.
  EXPECT_FALSE(hotKeyed->GetPushKeys().Find(enter, record));
  EXPECT_TRUE(hotKeyed->GetPushKeys().Find(hk1, record));

  // "enter" without target: pressed while the key is down, acting when it comes up.
  auto* keyed = Find<SkinButton>("Keyed");
  // The button needs the focus first, because the key is meant for the focused element.
  keyed->SetFocus();
  ASSERT_TRUE(keyed->HasFocus());
  Key(0x0D, true);
  EXPECT_EQ(keyed->GetPushState(), 1);
  EXPECT_EQ(recorder_.Take(), Lines{});
  Key(0x0D, false);
  EXPECT_EQ(keyed->GetPushState(), 0);
  EXPECT_EQ(recorder_.Take(), Lines{"Keyed 30 Target.keyed"});
  EXPECT_EQ(menu_.actions, Lines{});

  // "enter@MainMenu.5": the key's own target takes action 5 (on the press and on the release);
  // the button itself is never pushed.
  auto* toMenu = Find<SkinButton>("ToMenu");
  // Keyed and ToMenu both answer to enter, so moving the focus decides which of them gets the next
  // key.
  toMenu->SetFocus();
  Key(0x0D, true);
  EXPECT_EQ(toMenu->GetPushState(), 0);
  Key(0x0D, false);
  EXPECT_EQ(menu_.actions, (Lines{"ToMenu 5", "ToMenu 5"}));
  // The button's own action "Target.menu" must not go out as well; the key's target takes its
  // place.
  EXPECT_EQ(recorder_.Take(), Lines{});
}

TEST_F(ButtonTest, APushHotKeyTapsTheButton) {
  // The focus is put on another button to show that a hot key reaches HotKeyed without it.
  Find("Plain")->SetFocus();
  // The high word of a WM_HOTKEY lParam carries the virtual key and the low word the modifiers.
  // One message stands for a whole tap, so no release follows.
  ce::SendMessage(frame_->GetOwnForm()->GetWindow(), ce::WM_HOTKEY, 0xC2, ce::MAKELPARAM(8, 0xC2));  // hk2
  ce::RunUntilIdle();
  EXPECT_EQ(recorder_.Take(), Lines{"HotKeyed 30 Target.hot"});
}

TEST_F(ButtonTest, TextsCarryingTheIconIndex) {
  auto* iconed = Find<SkinButton>("Iconed");
  ASSERT_NE(iconed, nullptr);
  // A plain pointer into the button's bitmaps. The checks below read the source rectangle again
  // through it after each text change, so it relies on SetText moving the rectangle of this same
  // object rather than replacing it.
  BitmapReference* icon = iconed->GetStateBitmaps()->icon.get();
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(iconed->GetText(), "Label");
  EXPECT_EQ(iconed->GetIconIndex(), 3);
  // The number before "#" selects the icon row: 3 * 16 = 48. Only what follows "#" is shown as
  // text.
  EXPECT_EQ(icon->GetSource().y1, 48);
  // The text stands beside the icon.
  EXPECT_EQ(iconed->GetTextRect().x1, 15);
  iconed->SetText("1#Other", true);
  // A new text moves the source rectangle along with the index: 1 * 16 = 16.
  EXPECT_EQ(iconed->GetIconIndex(), 1);
  EXPECT_EQ(icon->GetSource().y1, 16);
  EXPECT_STREQ(iconed->GetText(), "Other");
  // Without "#" the icon hides and the text starts at the left edge.
  iconed->SetText("Whole", true);
  EXPECT_EQ(iconed->GetIconIndex(), -1);
  EXPECT_STREQ(iconed->GetText(), "Whole");
  EXPECT_EQ(iconed->GetTextRect().x1, 0);
  // An index set from outside is ignored while the texts carry it, unless forced.
  iconed->SetIconIndex(2, false);
  EXPECT_EQ(iconed->GetIconIndex(), -1);
  iconed->SetIconIndex(2, true);
  EXPECT_EQ(iconed->GetIconIndex(), 2);
}

// Each bitmap is tapped once in its left half and once in its right. At dx 3 the pixel is key
// coloured or fully transparent, so the tap misses and nothing is recorded; at dx 15 the pixel is
// solid and the action goes out.
TEST_F(ButtonTest, ShapeHitTestingMissesKeyColouredAndTransparentPixels) {
  struct Case {
    const char* button;
    int dx;
    bool hits;
  };
  for (const Case& c : {Case{"Shape565", 3, false}, Case{"Shape565", 15, true}, Case{"ShapeAlpha", 3, false},
                        Case{"ShapeAlpha", 15, true}}) {
    SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.dx));
    SkinButton* button = Find<SkinButton>(c.button);
    ASSERT_NE(button, nullptr);
    TapOn(button, c.dx, 5);
    // The sixth character tells the two buttons apart: "Shape565" has a '5' there, "ShapeAlpha" an
    // 'A'.
    const std::string expected = std::string(c.button) + " 30 Target." + (c.button[5] == '5' ? "shape565" : "shapealpha");
    EXPECT_EQ(recorder_.Take(), c.hits ? Lines{expected} : Lines{});
  }
}

// The first argument selects how exactly the two colours must agree.
TEST_F(ButtonTest, KeyColoursCompareByTheBitmapsFormat) {
  Colour pixel, key;
  // In 5:6:5 the low bits are lost: 250 and 253 both become 31, as 255 does, and 2 becomes 0.
  // Format 3 therefore takes this pixel for magenta, while format 4 still sees the difference.
  pixel.SetRgba(250, 2, 253, 255);  // the same 5:6:5 value as magenta
  key.SetRgba(255, 0, 255, 255);
  EXPECT_TRUE(SkinButton::SameKeyColour(3, pixel, key));
  EXPECT_FALSE(SkinButton::SameKeyColour(4, pixel, key));
  EXPECT_TRUE(SkinButton::SameKeyColour(4, key, key));
  // Differs from the key in alpha alone, so the mismatch shows that format 5 compares alpha too.
  Colour translucent = key;
  translucent.alpha = 128;
  EXPECT_FALSE(SkinButton::SameKeyColour(5, translucent, key));
  EXPECT_TRUE(SkinButton::SameKeyColour(5, key, key));
  // For format 1 even identical colours do not match, so such a bitmap has no key-coloured pixels.
  EXPECT_FALSE(SkinButton::SameKeyColour(1, key, key));
}

// At most one button of the group is checked, and checking one unchecks the other. The checked
// button cannot take the focus; it can again as soon as it loses the check.
TEST_F(ButtonTest, RadioButtonsOfOneGroup) {
  auto* one = Find<RadioButton>("Radio1");
  auto* two = Find<RadioButton>("Radio2");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->GetKind(), RadioButton::kKind);
  TapOn(one);
  EXPECT_TRUE(one->IsChecked());
  EXPECT_FALSE(one->CanFocus());
  EXPECT_EQ(recorder_.Take(), Lines{"Radio1 30 Target.r1"});
  TapOn(two);
  EXPECT_FALSE(one->IsChecked());
  EXPECT_TRUE(one->CanFocus());
  EXPECT_TRUE(two->IsChecked());
  EXPECT_FALSE(two->CanFocus());
  // Released outside the frame: the button still acts, but nothing is checked.
  Press(one);
  ReleaseAt(-5, 90);
  EXPECT_FALSE(one->IsChecked());
  EXPECT_TRUE(two->IsChecked());
  // Checking from code follows the same group rule as a tap: Radio2 loses its check.
  one->Select(true);
  EXPECT_TRUE(one->IsChecked());
  EXPECT_FALSE(two->IsChecked());
  // Called on one member, it leaves the group with nothing checked, a state that taps alone do not
  // produce here.
  one->ClearGroup();
  EXPECT_FALSE(one->IsChecked());
  EXPECT_TRUE(one->CanFocus());
}

// The group remembers its checked button by pointer. Destroying that button has to clear the
// pointer, or the next Select() would try to uncheck a button that is gone.
TEST_F(ButtonTest, ADestroyedCheckedRadioButtonLeavesItsGroup) {
  auto* one = Find<RadioButton>("Radio1");
  auto* two = Find<RadioButton>("Radio2");
  auto* group = dynamic_cast<RadioGroupHandler*>(one->GetGroup());
  ASSERT_NE(group, nullptr);
  one->Select(true);
  EXPECT_EQ(group->GetChecked(), one);
  one->Destroy();
  EXPECT_EQ(group->GetChecked(), nullptr);
  two->Select(true);
  EXPECT_TRUE(two->IsChecked());
}

// The action belongs to the state the button was in when tapped, not the one it enters. The first
// tap, in state 0, sends action1 and then shows "Off"; the second, in state 1, sends action2 and
// goes back to "On".
TEST_F(ButtonTest, ToggleButtonsAlternateAndActForTheStateTheyWereIn) {
  auto* toggle = Find<NStateButton>("Toggle");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->GetKind(), ToggleButton::kKind);
  EXPECT_EQ(toggle->GetStateCount(), 2);
  EXPECT_STREQ(toggle->GetText(), "On");
  TapOn(toggle);
  EXPECT_EQ(toggle->GetState(), 1);
  EXPECT_STREQ(toggle->GetText(), "Off");
  TapOn(toggle);
  EXPECT_EQ(toggle->GetState(), 0);
  EXPECT_EQ(recorder_.Take(), (Lines{"Toggle 33 Target.on", "Toggle 34 Target.off"}));
  // The second state took the first state's looks it lacks.
  EXPECT_NE(toggle->GetStateBitmaps(), nullptr);

  // With "statechangeontap" disabled the button stays in state 0, so both taps send action1 and
  // action2 is not reached.
  auto* sticky = Find<NStateButton>("Sticky");
  TapOn(sticky);
  TapOn(sticky);
  EXPECT_EQ(sticky->GetState(), 0);
  EXPECT_EQ(recorder_.Take(), (Lines{"Sticky 33 Target.stay", "Sticky 33 Target.stay"}));

  // Released outside the frame: no state change, no action.
  Press(toggle);
  ReleaseAt(-5, 90);
  EXPECT_EQ(toggle->GetState(), 0);
  EXPECT_EQ(recorder_.Take(), Lines{});
  EXPECT_FALSE(toggle->IsButtonPressed());
}

TEST_F(ButtonTest, NStateTextsAndStates) {
  auto* toggle = Find<NStateButton>("Toggle");
  // Stepping wraps round: with two states, both the next and the previous of state 0 are state 1.
  EXPECT_EQ(toggle->GetNextState(), 1);
  EXPECT_EQ(toggle->GetPreviousState(), 1);
  // Changing the text of a state that is not showing leaves the visible text alone until that
  // state is entered.
  toggle->SetStateText("Later", 1);
  EXPECT_STREQ(toggle->GetText(), "On");
  toggle->SetState(1, true);
  EXPECT_STREQ(toggle->GetText(), "Later");
  // SetText writes to the current state, here 1, so the new text is kept for that state and
  // replaces "Later".
  toggle->SetText("Shown", true);
  EXPECT_STREQ(toggle->GetStateText(1), "Shown");
  // States count from 0, so index 2 is already past the end and gives null.
  EXPECT_EQ(toggle->GetStateText(2), nullptr);
  // A state out of range is ignored and the current one stays, neither clamped nor wrapped.
  toggle->SetState(5, true);
  EXPECT_EQ(toggle->GetState(), 1);
}

// The first tap acts at once rather than waiting to see whether a second follows, so a double
// click always sends the plain action first. The second tap sends the double-click action in place
// of another tap.
TEST_F(ButtonTest, ADoubleClickSendsTheTapThenTheDoubleClickAction) {
  auto* button = Find<UniversalButton>("Double");
  ASSERT_NE(button, nullptr);
  TapOn(button);
  EXPECT_EQ(recorder_.Take(), Lines{"Double 30 Target.tap"});
  // 100 ms is well within the 600 ms double-click time, so the next tap counts as the second of a
  // pair.
  ASSERT_TRUE(ce::RunFor(100));
  TapOn(button);
  EXPECT_EQ(recorder_.Take(), Lines{"Double 31 Target.double"});
  EXPECT_EQ(button->GetPushState(), 0);
  // Long after: nothing more (the first tap's confirmation was cancelled).
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(recorder_.Take(), Lines{});
}

// The tap action comes at once; the confirmation that no second tap followed comes later as a line
// of its own, without an action text.
TEST_F(ButtonTest, ASingleTapIsConfirmedAfterTheDoubleClickTime) {
  auto* button = Find<UniversalButton>("Double");
  TapOn(button);
  EXPECT_EQ(recorder_.Take(), Lines{"Double 30 Target.tap"});
  // The timers count on a shared tick of 250 ms: 600 ms pass within 500 to 1000 ms.
  ASSERT_TRUE(ce::RunFor(400));
  EXPECT_EQ(recorder_.Take(), Lines{});
  // Makes 1000 ms in all, the latest point at which a 600 ms timer can be due on the shared tick.
  ASSERT_TRUE(ce::RunFor(600));
  EXPECT_EQ(recorder_.Take(), Lines{"Double 20"});
}

// The hold is reported while the pointer is still down, but its action waits for the release and
// replaces the tap action.
TEST_F(ButtonTest, ALongPressSendsTheSecondMeaningInsteadOfTheTap) {
  auto* button = Find<UniversalButton>("Hold");
  ASSERT_NE(button, nullptr);
  Press(button);
  ASSERT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(recorder_.Take(), Lines{"Hold 21"});
  Release(button);
  EXPECT_EQ(recorder_.Take(), Lines{"Hold 32 Target.hold"});

  // Released before the time: the tap action only, and no late message.
  Press(button);
  ASSERT_TRUE(ce::RunFor(200));
  Release(button);
  EXPECT_EQ(recorder_.Take(), Lines{"Hold 30 Target.tap"});
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(recorder_.Take(), Lines{});

  // Dragged off and released elsewhere: nothing at all.
  Press(button);
  int x = 0, y = 0;
  // The pointer is moved onto another button before the release. Leaving the button gives up both
  // the tap and the hold, and the long wait shows that no hold timer is still running.
  PointOf(Find("Off"), x, y);
  ce::input::PointerMove(x, y);
  ce::RunUntilIdle();
  ReleaseAt(x, y);
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(recorder_.Take(), Lines{});
}

// Both buttons are destroyed with a timer still pending. Unless destruction cancels the timers,
// they would fire during the wait and call into freed buttons.
TEST_F(ButtonTest, AMultiActionButtonDestroyedWhileItsTimersWaitIsNotCalledLater) {
  auto* button = Find<UniversalButton>("Double");
  TapOn(button);  // a click timer waits
  recorder_.Take();
  auto* hold = Find<UniversalButton>("Hold");
  Press(hold);  // a hold timer waits
  // Destroy() comes first and the test then frees the buttons itself.
  button->Destroy();
  hold->Destroy();
  delete button;
  delete hold;
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(recorder_.Take(), Lines{});
}

TEST(ButtonFactoryTest, ButtonAndIconClassNames) {
  SkinElementFactory factory;
  struct Case {
    const char* className;
    int kind;
  };
  // Class names are matched without regard to case. The three multi-action names all make kind 8,
  // and a name the factory does not know gives null, counted here as -1.
  for (const Case& c : {Case{"SkinButton", 4}, Case{"PUSHBUTTON", 4}, Case{"radiobutton", 11},
                        Case{"LetterRadioButton", 12}, Case{"nstatebutton", 5}, Case{"togglebutton", 6},
                        Case{"tristatebutton", 7}, Case{"universalbutton", 8}, Case{"doubleclickbutton", 8},
                        Case{"secondmeaningbutton", 8}, Case{"skinicon", 16}, Case{"nstateicon", 17},
                        Case{"twostateicon", 18}, Case{"tristateicon", 19}, Case{"progressbar", 20},
                        Case{"nstateiconanimation", 38}, Case{"launchfromregistrybutton", -1}}) {
    SCOPED_TRACE(c.className);
    SkinNode node(nullptr);
    node.AddProperty("class", c.className);
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    EXPECT_EQ(element ? element->GetKind() : -1, c.kind);
  }
  // The general class name turns on both extra actions, and the double-click time is 600 ms when
  // the skin gives none.
  SkinNode both(nullptr);
  both.AddProperty("class", "universalbutton");
  std::unique_ptr<SkinElement> universal(factory.CreateElement(&both));
  auto* button = dynamic_cast<UniversalButton*>(universal.get());
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->HasDoubleClick());
  EXPECT_TRUE(button->HasSecondMeaning());
  EXPECT_EQ(button->GetDoubleClickTime(), 600);
}

// A "states" count beyond the bound is refused with a log line naming the element; counts up to
// it make their states.
TEST(ButtonFactoryTest, AStateCountBeyondTheBoundIsRefused) {
  SkinElementFactory factory;
  struct Case {
    const char* className;
    const char* states;
    int made;  // states of the button made; -1: refused
  };
  // 64 is the last count accepted and 65 the first refused. The same bound holds for classes with
  // a fixed usual count, and an empty string here means that the property is left out, which gives
  // a toggle button its usual two states.
  const Case cases[] = {
      {"nstatebutton", "3", 3},          {"nstatebutton", "64", 64},        {"nstatebutton", "65", -1},
      {"nstatebutton", "2000000000", -1}, {"togglebutton", "100000", -1},   {"tristatebutton", "99999999", -1},
      {"togglebutton", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.states);
    SkinNode node(nullptr);
    node.SetName("Many");
    node.AddProperty("class", c.className);
    if (*c.states != 0) node.AddProperty("states", c.states);
    // A new capture for each case, so that a line logged for an earlier count cannot pass for this
    // one.
    ce::DebugOutputCapture capture;
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    // A refused element is null, and the cast of a null pointer is null as well, so refusal needs
    // no check of its own.
    auto* button = dynamic_cast<NStateButton*>(element.get());
    EXPECT_EQ(button != nullptr ? button->GetStateCount() : -1, c.made);
    bool logged = false;
    for (const std::u16string& text : capture.Texts(ce::DebugOutputCapture::kDebugger)) {
      const std::string narrow(text.begin(), text.end());
      if (narrow.find("Many") != std::string::npos && narrow.find("states") != std::string::npos) logged = true;
    }
    // Checks both directions: a refused count must be logged, and an accepted one must not be.
    EXPECT_EQ(logged, c.made < 0);
  }
}

// Every look of the buttons in one screenshot, compared with the reviewed picture: enabled,
// pushed, focused, disabled, checked, highlighted, and icon rows beside texts.
TEST_F(ButtonTest, PictureOfEveryLook) {
  // Each call puts a different button into one look, so that a single picture holds them all. The
  // disabled look needs no call, since the skin already disables Off.
  Find<RadioButton>("Radio2")->Select(true);
  Find<SkinButton>("Lit")->SetHighlight(true);
  Find<SkinButton>("Iconed")->SetText("0#Red row", true);
  Press(Find("Plain"));
  // Comes after the press, so that Keyed ends up with the focus while Plain stays pushed.
  Find("Keyed")->SetFocus();
  // Redraws the whole form and lets the painting finish before the screen is read.
  root_->Invalidate();
  ce::RunUntilIdle();
  const char* env = std::getenv("VELOMAR_PICTURES");
  // An empty environment variable counts as unset, and the pictures then go to a folder beside the
  // test program.
  const std::filesystem::path folder = env && *env ? std::filesystem::path(env) : BesideTestProgram("skin-pictures");
  std::filesystem::create_directories(folder);
  // Written before the comparison, so the new picture is there to look at when the two differ.
  EXPECT_TRUE(ce::WriteScreenPng((folder / "buttons.png").string()));
  EXPECT_EQ(ScreenDifferences("buttons.png"), 0) << "the reviewed picture in skin/tests/data";
  Release(Find("Plain"));
}

}  // namespace
