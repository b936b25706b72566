// The audio screen, its volume pop-up and the speed limit screen on a fixture skin: the volume
// levels and the stored values, the two volume sets of the status table, the pop-up's life on the
// test clock, and the speed warning handed to the engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/frame/BtuComponent.h"
#include "app/frame/UnitManager.h"
#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "foundation/LevelSource.h"
#include "foundation/TimerManager.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "navengine/NavEngine.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "settings/AudioConfigArea.h"
#include "settings/AudioConfigAreaController.h"
#include "settings/SettingsScreens.h"
#include "settings/SpeedLimitWarningSettingsView.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateButton.h"
#include "skin/NStateIcon.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinMessage.h"

namespace {

// The tests find most elements by the ids given here, so an id must change in both places. The
// icons have 6 states, which makes 0 to 5 the range of level indexes. The pop-up form repeats id
// 88 but has no icon 91, so it shows channel 0 alone. The speed limit form shares the skin and
// also serves as the area beneath the pop-up.
constexpr char kForms[] = R"(Skins
{
  AudioConfigArea
  {
    coordinates : 0,40,320,160;
    Speech { class : nstateicon; id : 88; coordinates : 0,0,100,20; states : 6; }
    Other { class : nstateicon; id : 91; coordinates : 0,20,100,20; states : 6; }
    Delay { class : nstateicon; id : 89; coordinates : 0,40,100,20; states : 6; }
    Mute { class : togglebutton; id : 92; coordinates : 0,60,100,20; }
    DelayButton { class : skinbutton; id : 90; coordinates : 100,40,40,20; }
    SpeechButton { class : skinbutton; id : 85; coordinates : 100,0,40,20; }
    Down0 { class : skinbutton; id : 186; coordinates : 140,0,40,20; }
    Up0 { class : skinbutton; id : 187; coordinates : 180,0,40,20; }
    Down1 { class : skinbutton; id : 189; coordinates : 140,20,40,20; }
    Up1 { class : skinbutton; id : 190; coordinates : 180,20,40,20; }
    KeyDown { class : skinbutton; id : 86; coordinates : 220,0,40,20; }
    KeyUp { class : skinbutton; id : 87; coordinates : 260,0,40,20; }
    NoMuteLabel { class : skintext; id : 93; text : "no delay"; coordinates : 140,40,80,20; }
  }
  AudioConfigPopUpArea
  {
    coordinates : 60,80,200,40;
    Speech { class : nstateicon; id : 88; coordinates : 0,0,200,40; states : 6; }
  }
  SpeedLimitWarningSettingsView
  {
    coordinates : 0,40,320,160;
    SpeedWarningListBox { class : listbox; id : 94; coordinates : 0,0,320,160; elemminheight : 20; }
  }
}
)";

// The volume control as the audio screen sees it: every call in order.
class RecordingLevels : public LevelSource {
 public:
  // The answer is what GetValue returns; the tests use 1 for a control that allows index 0 on
  // channel 0, and 0 for one that does not.
  explicit RecordingLevels(int answer = 0) : answer_(answer) {}
  void SetValue(int channel, int value) override { values.emplace_back(channel, value); }
  int GetValue() override { return answer_; }
  void SetMuteDelay(int milliseconds) override { delays.push_back(milliseconds); }

  std::vector<std::pair<int, int>> values;
  std::vector<int> delays;

 private:
  int answer_;
};

// All three calls go into one list as text, so a comparison checks their order as well as their
// arguments.
class RecordingEngine : public FakeEngine {
 public:
  void SetSpeedWarningTolerance(std::int32_t value) override { calls.push_back("tolerance " + std::to_string(value)); }
  void SetSpeedWarningToleranceUnit(std::int32_t value) override { calls.push_back("unit " + std::to_string(value)); }
  int EnableSpeedWarning(bool on) override {
    calls.push_back(on ? "enable" : "disable");
    return 0;
  }
  std::vector<std::string> calls;
};

// The area beneath the pop-up.
class AreaScreens : public RecordingScreens {
 public:
  SkinElement* GetAreaFormElement() override { return area; }
  SkinElement* area = nullptr;
};

// The settings hold unsigned numbers, so a volume of -1 is stored and compared as 0xFFFFFFFF.
std::uint32_t Stored(int value) { return static_cast<std::uint32_t>(value); }

// Runs a real controller against recorded volume calls, a status table, a signal line and fake
// settings. A test calls Host first, then Bound, then Screen when it needs the full form, because
// each step uses what the one before it made.
class AudioSettingsTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    // The timer manager's tick starts with it: a new one on this test's clock.
    TimerManager::DestroyInstance();
    SkinHostFixture::SetUp();
  }
  void TearDown() override {
    // An open audio screen is closed through the same area number that created it, while a pop-up
    // is left to the controller's own end. The controller points at the host and must go before
    // the base class tears the fixture down.
    if (controller_ && controller_->GetForm() != nullptr && !controller_->IsPopupShown()) {
      controller_->DestroyForm(17, controller_->GetForm());
    }
    controller_.reset();
    SkinHostFixture::TearDown();
    // Destroyed again here, while clock_ still exists, so that the next test does not inherit this
    // test's timers.
    TimerManager::DestroyInstance();
  }

  // The extra texts are appended to the common ones, in the skin's own notation. ASSERT_TRUE needs
  // a function returning void, so the host is kept in a member instead of being returned.
  void Host(const std::string& texts = "") {
    WriteSkin(std::string(kAreaTexts) + texts, kForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
  }
  // Every collaborator is set before Bind, since Bind already sends the stored volumes and the
  // delay to the control and the mute state to the signal line. A test that calls this again
  // resets controller_ first: the old one would still point at the levels replaced here.
  AudioConfigAreaController& Bound(int levelAnswer = 0) {
    levels_ = std::make_unique<RecordingLevels>(levelAnswer);
    controller_ = std::make_unique<AudioConfigAreaController>(&settings_);
    controller_->SetSkinHost(host_.get());
    controller_->SetVolumeControl(levels_.get());
    controller_->SetStatusTable(&table_);
    controller_->SetBtu(&btu_);
    controller_->SetScreenManager(&screens_);
    controller_->Bind();
    return *controller_;
  }
  AudioConfigArea& Screen() {
    // The rectangle is the form's own area in inclusive edges: the skin's 0,40,320,160 spans 0 to
    // 319 across and 40 to 40 + 160 - 1 = 199 down.
    auto* form = dynamic_cast<AudioConfigArea*>(controller_->CreateForm(17, AreaRect{0, 319, 40, 199}));
    EXPECT_NE(form, nullptr);
    return *form;
  }
  template <class T>
  T* Element(int id) {
    // The cast gives null for a missing element and also for one of another class, so a wrong
    // class name in the skin shows up here.
    return dynamic_cast<T*>(FindFormElement(controller_->GetForm(), id));
  }
  // False means either that the form has no such element or that nobody handled the tap. A test
  // that expects false should therefore use an id known to exist.
  bool Click(int id) {
    SkinElement* element = FindFormElement(controller_->GetForm(), id);
    SkinMessage click(SkinMessage::kTapAction);
    return element != nullptr && controller_->GetForm()->HandleMessage(element, &click);
  }
  // Takes the name alone and keeps the braced key out of the test macros, where the preprocessor
  // would split it at its comma.
  std::uint32_t Number(const char16_t* name) { return settings_.numbers[{u"Audio", name}]; }

  // The controller is declared last, so it is destroyed before the table, the signal line, the
  // screens and the levels it points at, even without TearDown.
  ce::TestClock clock_;
  PriorityStateTable table_{6};
  BtuComponent btu_;
  AreaScreens screens_;
  std::unique_ptr<RecordingLevels> levels_;
  std::unique_ptr<AudioConfigAreaController> controller_;
};

TEST(AudioLevels, IndexesAndVolumesOfAnIcon) {
  struct Write {
    int index, states, volume;
  };
  // Index 0 is -1, index 1 is silence, and the top index is full volume. The step between is cut
  // to a whole number before it is multiplied: 65535 / 4 = 16383 with 6 states, so index 3 is 2 *
  // 16383 = 32766 and not 32767. The top is exactly 65535, where 4 * 16383 would give only 65532.
  const Write writes[] = {{0, 6, -1},    {1, 6, 0},     {2, 6, 16383}, {3, 6, 32766},
                          {4, 6, 49149}, {5, 6, 65535}, {2, 3, 65535}, {2, 4, 32767}};
  for (const Write& w : writes) {
    EXPECT_EQ(AudioConfigArea::VolumeOfLevel(w.index, w.states), w.volume) << w.index << " of " << w.states;
  }
  struct Read {
    int volume, states, unset, index;
  };
  // Reading rounds down: 30000 / 16383 is 1, plus 1 gives index 2, while 16382 is still index 1. A
  // volume of -1 gives the unset argument, 0 or 5 here. The case with 2 states guards against a
  // step count of 0, and 0x1FFFF checks that a volume above the range stays at the top index.
  const Read reads[] = {{30000, 6, 0, 2}, {16383, 6, 0, 2}, {16382, 6, 0, 1}, {65535, 6, 0, 5}, {0, 6, 0, 1},
                        {-1, 6, 0, 0},    {-1, 6, 5, 5},    {500, 2, 1, 1},   {65535, 3, 0, 2}, {0x1FFFF, 6, 0, 5}};
  for (const Read& r : reads) {
    EXPECT_EQ(AudioConfigArea::LevelOfVolume(r.volume, r.states, r.unset), r.index) << r.volume << " of " << r.states;
  }
  // Every written index reads back as itself.
  for (int states = 3; states <= 12; ++states) {
    // Index 0 stays out: it is written as -1, which reads back as whatever the unset argument
    // says.
    for (int index = 1; index < states; ++index) {
      EXPECT_EQ(AudioConfigArea::LevelOfVolume(AudioConfigArea::VolumeOfLevel(index, states), states, 0), index)
          << index << " of " << states;
    }
  }
}

TEST(AudioLevels, MinimumChannelZeroIndex) {
  struct Case {
    const char* text8004;
    int allowed, minimum;
  };
  // Without permission for index 0 the minimum is the text's number plus 1, and a missing or empty
  // text counts as 0. Only the answer 1 is permission: with text "2" an answer of 7 gives 3, just
  // as 0 does. With permission a missing text or "0" gives 0, and "2" gives 4.
  const Case cases[] = {{nullptr, 0, 1}, {"", 0, 1}, {"2", 0, 3}, {nullptr, 1, 0}, {"0", 1, 0}, {"2", 1, 4}, {"2", 7, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(AudioConfigArea::MinimumChannelZeroLevel(c.text8004, c.allowed), c.minimum)
        << (c.text8004 ? c.text8004 : "(none)") << " allowed " << c.allowed;
  }
}

TEST_F(AudioSettingsTest, NothingStoredGivesTopVolumesMuteOnAndTheDelayOfText8001) {
  struct Case {
    const char* texts;
    int delay, delayState;
  };
  // The delay icon moves one state per 200 ms: the default 600 is state 3, and the 400 of text
  // 8001 is state 2.
  const Case cases[] = {{"", 600, 3}, {R"(8001 : "400";)", 400, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts);
    // Each case must start with nothing stored, whatever the one before it left in the settings.
    settings_.numbers.clear();
    Host(c.texts);
    // Switched off first, so that finding it on after Bound proves that Bind did it.
    btu_.SetEnabled(0);
    Bound();
    EXPECT_EQ(levels_->values, (std::vector<std::pair<int, int>>{{0, 65535}, {1, 65535}}));
    EXPECT_EQ(levels_->delays, std::vector<int>{c.delay});
    EXPECT_TRUE(btu_.IsEnabled());
    Screen();
    EXPECT_EQ(Element<NStateIcon>(88)->GetState(), 5);
    EXPECT_EQ(Element<NStateIcon>(91)->GetState(), 5);
    EXPECT_EQ(Element<ToggleButton>(92)->GetState(), 1);
    EXPECT_EQ(Element<NStateIcon>(89)->GetState(), c.delayState);
    // The label stands for a delay of 0, so it is hidden with either default.
    EXPECT_FALSE(FindFormElement(controller_->GetForm(), "NoMuteLabel")->IsVisible());
    // The form goes first, then the controller, then the host, because each uses the next. The
    // next case writes another skin and needs a new host for it.
    controller_->DestroyForm(17, controller_->GetForm());
    controller_.reset();
    host_->Exit();
    host_.reset();
  }
}

TEST_F(AudioSettingsTest, StoredValuesShowAndBindPassesMuteAndDelayOn) {
  struct Case {
    int stored0, stored1, levelAnswer;
    const char* texts;
    int icon88, icon91;
  };
  // A stored 30000 lies between two indexes and shows as the lower one, 2. In the fourth case
  // 16383 alone would be index 2, but text 8004 raises the minimum to 2 + 1 = 3.
  const Case cases[] = {
      {30000, 30000, 0, "", 2, 2},
      {-1, -1, 0, "", 5, 0},                      // index 0 not allowed: channel 0 at the top
      {0, 0, 0, "", 1, 1},                        // silent, but never below the minimum
      {16383, 65535, 0, R"(8004 : "2";)", 3, 5},  // raised to text 8004 + 1
      {-1, 0, 1, "", 0, 1},                       // the control allows index 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored0 << " " << c.stored1 << " answer " << c.levelAnswer << " " << c.texts);
    // Mute and delay are stored as 0, the opposite of the defaults, so a value that was not read
    // from the settings would fail the checks below.
    settings_.numbers = {{{u"Audio", u"Audio1_0"}, Stored(c.stored0)}, {{u"Audio", u"Audio1_1"}, Stored(c.stored1)},
                         {{u"Audio", u"Mute"}, 0},                      {{u"Audio", u"MuteDelay"}, 0}};
    Host(c.texts);
    Bound(c.levelAnswer);
    // The stored volumes reach the control unchanged, 30000 as 30000. Rounding to an index and
    // raising to the minimum affect the icon, not what Bind sends.
    EXPECT_EQ(levels_->values, (std::vector<std::pair<int, int>>{{0, c.stored0}, {1, c.stored1}}));
    EXPECT_EQ(levels_->delays, std::vector<int>{0});
    EXPECT_FALSE(btu_.IsEnabled());
    Screen();
    EXPECT_EQ(Element<NStateIcon>(88)->GetState(), c.icon88);
    EXPECT_EQ(Element<NStateIcon>(91)->GetState(), c.icon91);
    EXPECT_EQ(Element<ToggleButton>(92)->GetState(), 0);
    EXPECT_EQ(Element<NStateIcon>(89)->GetState(), 0);
    EXPECT_TRUE(FindFormElement(controller_->GetForm(), "NoMuteLabel")->IsVisible());
    controller_->DestroyForm(17, controller_->GetForm());
    controller_.reset();
    host_->Exit();
    host_.reset();
  }
}

TEST_F(AudioSettingsTest, ButtonsStepAndWriteTheLevels) {
  settings_.numbers[{u"Audio", u"Audio1_0"}] = Stored(16383);  // index 2, one above the minimum
  Host();
  AudioConfigAreaController& controller = Bound();
  Screen();
  // Drops the volumes that Bind sent, so that the list holds the clicks alone.
  levels_->values.clear();
  // Down twice: the second is at the minimum and rewrites the same value.
  EXPECT_TRUE(Click(186));
  EXPECT_TRUE(Click(186));
  EXPECT_EQ(levels_->values, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(Element<NStateIcon>(88)->GetState(), 1);
  EXPECT_EQ(Number(u"Audio1_0"), 0u);
  levels_->values.clear();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Click(187));
  // Five clicks up from index 1 pass 2, 3 and 4 and reach 5 with the fourth; the fifth sends the
  // top value again.
  EXPECT_EQ(levels_->values,
            (std::vector<std::pair<int, int>>{{0, 16383}, {0, 32766}, {0, 49149}, {0, 65535}, {0, 65535}}));
  // Channel 1 goes down to index 0: the device volume stays as it is.
  levels_->values.clear();
  // Nothing is stored for channel 1, so it starts at index 5: five clicks reach 0 and the sixth
  // stays there. Unlike channel 0, it has no minimum of 1.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Click(189));
  EXPECT_EQ(levels_->values.back(), std::make_pair(1, -1));
  EXPECT_EQ(Number(u"Audio1_1"), Stored(-1));
  EXPECT_EQ(Element<NStateIcon>(91)->GetState(), 0);

  // The toggle: stored and passed to the signal line.
  ToggleButton* toggle = Element<ToggleButton>(92);
  // The test sets the state and then sends the message itself, so the toggle is already at 0 when
  // the handler runs.
  toggle->SetState(0, false);
  SkinMessage changed(34);
  EXPECT_TRUE(controller.GetForm()->HandleMessage(toggle, &changed));
  EXPECT_EQ(Number(u"Mute"), 0u);
  EXPECT_FALSE(btu_.IsEnabled());

  // The key buttons act on whichever focus holder has the focus; with none, nothing.
  EXPECT_FALSE(Click(86));
  // Nothing is stored for the delay either, so it starts at 600 and one step of 200 down gives
  // 400.
  FindFormElement(controller.GetForm(), "DelayButton")->SetFocus();
  levels_->delays.clear();
  EXPECT_TRUE(Click(86));
  EXPECT_EQ(levels_->delays, std::vector<int>{400});
  EXPECT_EQ(Number(u"MuteDelay"), 400u);
  // Three more steps go to 200, to 0, and stay at 0.
  EXPECT_TRUE(Click(86));
  EXPECT_TRUE(Click(86));
  EXPECT_TRUE(Click(86));
  EXPECT_EQ(levels_->delays.back(), 0) << "not below 0";
  EXPECT_TRUE(FindFormElement(controller.GetForm(), "NoMuteLabel")->IsVisible());
  FindFormElement(controller.GetForm(), "SpeechButton")->SetFocus();
  levels_->values.clear();
  // The same key now steps channel 0, which the clicks above left at the top: index 5 goes to 4,
  // which is 3 * 16383 = 49149.
  EXPECT_TRUE(Click(86));
  EXPECT_EQ(levels_->values, (std::vector<std::pair<int, int>>{{0, 49149}}));
}

TEST_F(AudioSettingsTest, StatusSlotZeroSwitchesTheVolumeSet) {
  // Four different volumes show which set was sent: 100 and 101 belong to set 1, 200 and 201 to
  // set 0.
  settings_.numbers = {{{u"Audio", u"Audio1_0"}, 100}, {{u"Audio", u"Audio1_1"}, 101},
                       {{u"Audio", u"Audio0_0"}, 200}, {{u"Audio", u"Audio0_1"}, 201}};
  Host();
  Bound();
  EXPECT_EQ(controller_->GetVolumeSet(), 1);
  struct Step {
    std::uint16_t slot0;
    std::vector<std::pair<int, int>> values;
  };
  // Slot value 0 selects set 1 and any other value here selects set 0. Only a change of set sends
  // volumes: going from 7 to 9 or from 0 to 0 sends nothing. The last step leaves set 0 current
  // for the check that follows.
  const Step steps[] = {{7, {{0, 200}, {1, 201}}}, {9, {}}, {0, {{0, 100}, {1, 101}}}, {0, {}}, {3, {{0, 200}, {1, 201}}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.slot0);
    levels_->values.clear();
    table_.SetSlot(0, step.slot0);
    EXPECT_EQ(levels_->values, step.values);
  }
  // A step writes into the current set.
  Screen();
  EXPECT_TRUE(Click(186));
  EXPECT_EQ(settings_.numbers[(std::pair<std::u16string, std::u16string>{u"Audio", u"Audio1_0"})], 100u);
  // The stored 200 reads as index 1, already the minimum, so the click writes that index's volume,
  // 0. The exact value is not the point here, only that Audio0_0 was written and Audio1_0 was not.
  EXPECT_NE(Number(u"Audio0_0"), 200u);
  // The slot still holds 3, so setting it to 0 would change the set and send 100 and 101 if the
  // controller were still observing the table.
  controller_->Reset();
  levels_->values.clear();
  table_.SetSlot(0, 0);
  EXPECT_TRUE(levels_->values.empty()) << "no observer after Reset";
}

TEST_F(AudioSettingsTest, PopupLivesThreeSecondsAfterTheLastVolumeAction) {
  Host();
  AudioConfigAreaController& controller = Bound();
  // Any open form would do as the area beneath. This one is taken because the skin has it and it
  // does not involve the controller.
  ScreenForm beneath;
  ASSERT_TRUE(host_->OpenForm("SpeedLimitWarningSettingsView", &beneath, nullptr, nullptr, nullptr, nullptr, 1));
  screens_.area = beneath.GetElement();

  controller.VolumeDown();
  ASSERT_TRUE(controller.IsPopupShown());
  AudioConfigArea* popup = controller.GetForm();
  ASSERT_NE(popup->GetElement(), nullptr);
  // Nothing is stored, so the level starts at 5 and the first key press makes it 4.
  EXPECT_EQ(popup->GetLevel(0), 4);
  // Two seconds pass so that a lifetime counted from the first press would end about one second
  // after the second. The bounds below can then tell whether the second press started the time
  // anew.
  EXPECT_TRUE(ce::RunFor(2000));
  controller.VolumeDown();
  EXPECT_EQ(controller.GetForm(), popup) << "one pop-up";
  EXPECT_EQ(Number(u"Audio1_0"), 32766u);
  const std::uint64_t second = clock_.Now();
  std::uint64_t closed = 0;
  // The clock moves in steps of 50 ms to find the moment of closing, and the limit of 4000 ends
  // the loop if the pop-up stays open.
  while (closed == 0 && clock_.Now() - second < 4000) {
    EXPECT_TRUE(ce::RunFor(50));
    if (!controller.IsPopupShown()) closed = clock_.Now();
  }
  EXPECT_GE(closed - second, 2750u);
  // This bound also catches a pop-up that never closed: closed is then still 0, and the unsigned
  // difference wraps to a huge number that passes the lower bound but fails here.
  EXPECT_LE(closed - second, 3000u);
  EXPECT_EQ(controller.GetForm(), nullptr);

  // Opening the audio screen closes a pop-up first.
  controller.VolumeUp();
  ASSERT_TRUE(controller.IsPopupShown());
  AudioConfigArea& screen = Screen();
  EXPECT_FALSE(controller.IsPopupShown());
  EXPECT_EQ(controller.GetForm(), &screen);
  // The two presses down ended at index 3 and the press up made it 4, so the full screen continues
  // from the level the pop-up showed.
  EXPECT_EQ(screen.GetLevel(0), 4);
  // The keys step the open screen without a pop-up.
  controller.VolumeUp();
  EXPECT_FALSE(controller.IsPopupShown());
  EXPECT_EQ(screen.GetLevel(0), 5);
  // The forms are closed here because beneath is a local object, and the host must not keep its
  // form open past the end of this function.
  controller.DestroyForm(17, &screen);
  host_->CloseForm("SpeedLimitWarningSettingsView", 0);
}

class SpeedLimitScreenTest : public SkinHostFixture {
 protected:
  // A missing entry or text becomes an empty row, so that row numbers still match list indexes.
  // Without a list there are no rows, which the callers' checks on size or on the list itself
  // catch.
  std::vector<std::string> Rows(ListBox* list) {
    std::vector<std::string> rows;
    for (int i = 0; list != nullptr && i < list->GetEntryCount(); ++i) {
      ListEntry* entry = list->GetEntry(i);
      rows.push_back(entry != nullptr && entry->text ? *entry->text : "");
    }
    return rows;
  }
};

TEST_F(SpeedLimitScreenTest, EntriesSelectionAndTheEngineCalls) {
  WriteSkin(std::string(kAreaTexts) + R"(51402 : "Warning at %s km/h"; 51403 : "Warning at %s mph";)", kForms);
  host_ = std::make_unique<SkinHost>(&settings_);
  ASSERT_TRUE(host_->Init());
  struct Case {
    int unitMode;
    std::uint32_t stored;
    int selected;  // what leaving stores
    std::vector<std::string> engine;
    // Rows 2 and 7, the smallest and the largest warning step: 1 * 5 and 6 * 5 km/h, or 1 * 3 and
    // 6 * 3 mph.
    std::vector<std::string> last;
  };
  // Stored 3 is the second step, (3 - 1) * 5 = 10. Stored 9 is past the eight entries, so the
  // screen selects 7, and leaving stores 7 and sends (7 - 1) * 3 = 18. Indexes 0 and 1 both
  // disable the warning with tolerance 65535, so to the engine they look the same.
  const Case cases[] = {
      {0, 3, 3, {"enable", "tolerance 10", "unit 1"}, {"Warning at 5 km/h", "Warning at 30 km/h"}},
      {1, 9, 7, {"enable", "tolerance 18", "unit 2"}, {"Warning at 3 mph", "Warning at 18 mph"}},
      {0, 1, 1, {"disable", "tolerance 65535", "unit 1"}, {"Warning at 5 km/h", "Warning at 30 km/h"}},
      {1, 0, 0, {"disable", "tolerance 65535", "unit 2"}, {"Warning at 3 mph", "Warning at 18 mph"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit mode " << c.unitMode << " stored " << c.stored);
    UnitManager units(settings_);
    units.SetUnitMode(c.unitMode);
    settings_.numbers[{u"CommonSettings", u"SpeedLimit"}] = c.stored;
    RecordingEngine engine;
    SpeedLimitWarningSettingsView view(&engine, &settings_, &units);
    ASSERT_TRUE(host_->OpenForm("SpeedLimitWarningSettingsView", &view, nullptr, nullptr, nullptr, nullptr, 1));
    auto* list = dynamic_cast<ListBox*>(FindFormElement(&view, "SpeedWarningListBox"));
    const std::vector<std::string> rows = Rows(list);
    // An ASSERT, because the rows are indexed up to 7 below.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Do not show");
    EXPECT_EQ(rows[1], "Show without warning");
    EXPECT_EQ(rows[2], c.last[0]);
    EXPECT_EQ(rows[7], c.last[1]);
    EXPECT_EQ(list->GetSelected(), c.selected);
    // Closing the form is what runs the view's OnHide, so the engine calls and the stored index
    // can be checked only after it.
    host_->CloseForm("SpeedLimitWarningSettingsView", 0);
    EXPECT_EQ(engine.calls, c.engine);
    EXPECT_EQ(settings_.numbers[(std::pair<std::u16string, std::u16string>{u"CommonSettings", u"SpeedLimit"})],
              static_cast<std::uint32_t>(c.selected));
  }
}

// The engine's warning as the host starts it from the stored choice is the one the settings screen
// shows as chosen over the same settings, in both units.
TEST_F(SpeedLimitScreenTest, TheHostStartsTheEngineWithTheToleranceTheScreenShowsChosen) {
  WriteSkin(std::string(kAreaTexts) + R"(51402 : "Warning at %s km/h"; 51403 : "Warning at %s mph";)", kForms);
  host_ = std::make_unique<SkinHost>(&settings_);
  ASSERT_TRUE(host_->Init());
  // The engine host below is given paths under this folder, so the folders are made before it is
  // created.
  ce::CreateDirectory(u"\\Nav", nullptr);
  ce::CreateDirectory(u"\\Nav\\MapRegions", nullptr);
  ce::AddStorageCard(u"SD");  // no wait for a card
  // All stored indexes are above 1, so each case expects an enabled warning. Unit mode 2 checks
  // that only mode 1 is imperial: index 3 gives (3 - 1) * 5 = 10 with unit 1.
  const struct {
    int unitMode;
    std::uint32_t stored;
    const char* shown;
    std::int32_t tolerance;
    std::int32_t unit;
  } cases[] = {{0, 2, "Warning at 5 km/h", 5, 1},   {0, 4, "Warning at 15 km/h", 15, 1},
               {0, 7, "Warning at 30 km/h", 30, 1}, {1, 2, "Warning at 3 mph", 3, 2},
               {1, 5, "Warning at 12 mph", 12, 2},  {2, 3, "Warning at 10 km/h", 10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit mode " << c.unitMode << " stored " << c.stored);
    settings_.numbers[{u"CommonSettings", u"SpeedLimit"}] = c.stored;
    NavEngineHost engineHost(&settings_, u"\\Nav\\Velomar.reg", u"\\Nav\\");
    ASSERT_TRUE(engineHost.Create());
    // The unit mode is passed to the host directly, while the screen gets it from a UnitManager
    // further down. Both must be given the same mode, or the comparison says nothing.
    engineHost.Start(false, c.unitMode);
    SpeedWarningRule* rule = engineHost.GetEngine()->GetSpeedWarningRule();
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->IsEnabled());
    EXPECT_EQ(rule->GetTolerance(), c.tolerance);
    EXPECT_EQ(rule->GetToleranceUnit(), c.unit);
    engineHost.Stop();

    UnitManager units(settings_);
    units.SetUnitMode(c.unitMode);
    RecordingEngine engine;
    SpeedLimitWarningSettingsView view(&engine, &settings_, &units);
    ASSERT_TRUE(host_->OpenForm("SpeedLimitWarningSettingsView", &view, nullptr, nullptr, nullptr, nullptr, 1));
    auto* list = dynamic_cast<ListBox*>(FindFormElement(&view, "SpeedWarningListBox"));
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> rows = Rows(list);
    // The selected index equals the stored one, so the row text checked next is the one the user
    // sees as chosen.
    ASSERT_EQ(list->GetSelected(), static_cast<int>(c.stored));
    EXPECT_EQ(rows[c.stored], c.shown);
    host_->CloseForm("SpeedLimitWarningSettingsView", 0);
  }
}

TEST_F(SpeedLimitScreenTest, AWarningFormatTakesOneTextOrShowsUnchanged) {
  struct Case {
    const char* format;
    const char* entry;  // for 10 km/h
  };
  // Text is put in for the first "%s" only: the second "%s" and the "%n" stay as written. A "%d"
  // cannot take a text, so the whole line is left alone, and "%%" becomes one percent sign once
  // the format is used.
  const Case cases[] = {{"", "Warning at 10"},  // missing: the built-in format
                        {"Warn %s km/h", "Warn 10 km/h"},
                        {"Warn %d km/h", "Warn %d km/h"},
                        {"Warn %s %s %n", "Warn 10 %s %n"},
                        {"100%% at %s", "100% at 10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The empty case leaves text 51402 out of the skin altogether instead of writing an empty one.
    const std::string strings = *c.format ? std::string("51402 : \"") + c.format + "\";" : std::string();
    WriteSkin(std::string(kAreaTexts) + strings, kForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    // Index 3 is the second warning step, 2 * 5 = 10.
    EXPECT_EQ(SpeedLimitWarningSettingsView::Entries(0)[3], c.entry);
    host_->Exit();
    host_.reset();
  }
}

// No skin host is started here, so the entries use the built-in format, which names no unit. That
// is why the expected text ends with the bare number.
TEST(SpeedLimitEntries, ScreenToleranceEqualsTheStartRule) {
  // The screen leaves the engine as the host's start sets it, for every index and unit mode.
  for (int unitMode : {0, 1, 2}) {
    for (std::uint32_t index = 0; index < 8; ++index) {
      const NavEngineHost::SpeedWarning warning = NavEngineHost::SpeedWarningFor(index, unitMode);
      const int step = unitMode == 1 ? 3 : 5;
      EXPECT_EQ(warning.enabled, index > 1);
      // Index 4 in unit mode 1 gives (4 - 1) * 3 = 9, and in modes 0 and 2 it gives 15. Indexes 0
      // and 1 carry 65535 along with a disabled warning.
      EXPECT_EQ(warning.tolerance, index > 1 ? static_cast<int>(index - 1) * step : 65535);
      EXPECT_EQ(warning.unit, unitMode == 1 ? 2 : 1);
      // The first two entries hold no number, so only the warning steps can be compared with the
      // tolerance.
      if (index > 1) {
        EXPECT_EQ(SpeedLimitWarningSettingsView::Entries(unitMode)[index],
                  "Warning at " + std::to_string(warning.tolerance));
      }
    }
  }
}

}  // namespace
