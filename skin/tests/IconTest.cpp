// Icons of a skin form: state counts and texts, icon rows carried by texts, the progress bar's
// states, and the animation's timer on the test clock with its show and hide coupling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TimerManager.h"
#include "skin/BitmapReference.h"
#include "skin/NStateIcon.h"
#include "skin/NStateIconAnimation.h"
#include "skin/ProgressBar.h"
#include "skin/SkinIcon.h"
#include "support/ButtonSkin.h"

namespace {

// Each element isolates one rule. Strip and Labelled differ in iconhasnotext and in whether their
// text carries a number. Three names no second bitmap and no third text, so its gaps can be
// checked, while its second text comes from string 7. Empty gives no state count, and Still has
// the same first and last state. Twice and Endless give no interval, yet the tests below step
// Twice every 250 ms.
constexpr char kIcons[] = R"(System { framename : Icons; }
Strings { 7 : "Seven"; }
Skins
{
  Icons
  {
    coordinates : 0,0,320,240;
    Strip { class : skinicon; coordinates : 10,10,100,20; bitmapreference : "strip.png,0,0,16,16";
            texthasiconindex : yes; iconhasnotext : yes; text : "1#Hidden"; }
    Labelled { class : skinicon; coordinates : 10,40,100,20; bitmapreference : "strip.png,0,0,16,16";
               texthasiconindex : yes; text : "Plain"; }
    Three { class : tristateicon; coordinates : 10,70,40,20; text1 : "one"; textid2 : 7;
            bitmapreference1 : "strip.png,0,0,16,16"; bitmapreference3 : "strip.png,0,32,16,16"; }
    Five { class : tristateicon; coordinates : 60,70,40,20; states : 5; }
    Bar { class : progressbar; coordinates : 10,100,100,10; states : 5; }
    Empty { class : progressbar; coordinates : 10,120,100,10; }
    Spinner { class : nstateiconanimation; coordinates : 10,140,20,20; states : 4; interval : 250; }
    Still { class : nstateiconanimation; coordinates : 40,140,20,20; states : 4; firststate : 2; laststate : 2; }
    Twice { class : nstateiconanimation; coordinates : 70,140,20,20; states : 3; cyclicruns : 2; }
    Endless { class : nstateiconanimation; coordinates : 100,140,20,20; states : 2; cyclicruns : 512; }
  }
}
)";

class IconTest : public LoadedFormTest {
 protected:
  void SetUp() override {
    LoadedFormTest::SetUp();
    // The strip is three 16 by 16 icons on top of each other, so icon row n starts at y = 16 * n:
    // 0, 16 and 32. The bitmap checks below rest on these numbers. It is written before the skin
    // is loaded so that the file exists by the time the bitmap references are resolved.
    std::vector<std::uint8_t> strip = SolidPixels(16, 48, {10, 20, 30});
    ASSERT_TRUE(WriteDevicePng("\\Skins\\strip.png", 16, 48, 3, strip));
    LoadSkin(kIcons, "Icons");
  }
};

TEST_F(IconTest, IconsNeverTakeTheFocus) {
  SkinElement* strip = Find("Strip");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetKind(), SkinIcon::kKind);
  EXPECT_FALSE(strip->CanFocus());
}

TEST_F(IconTest, TextsCarryingTheIconRow) {
  // The text "1#Hidden" splits at the hash: the number picks the icon row, and the rest would be
  // the label.
  auto* strip = Find<SkinIcon>("Strip");
  // "iconhasnotext": texts only pick the row and leave the element's text as it was.
  EXPECT_EQ(strip->GetIconIndex(), 1);
  EXPECT_EQ(strip->GetIconBitmap()->GetSource().y1, 16);
  // GetText may give null for an element without text, so both readings map null to an empty
  // string before they are compared.
  const std::string before = strip->GetText() ? strip->GetText() : "";
  strip->SetText("2#Label", true);
  EXPECT_EQ(strip->GetIconIndex(), 2);
  EXPECT_EQ(strip->GetIconBitmap()->GetSource().y1, 32);
  EXPECT_EQ(strip->GetText() ? strip->GetText() : "", before);

  auto* labelled = Find<SkinIcon>("Labelled");
  // Without a number and a hash in front, the whole text is the label. The index stays -1, and the
  // text starts at the left edge because no icon takes up room.
  EXPECT_EQ(labelled->GetIconIndex(), -1);
  EXPECT_STREQ(labelled->GetText(), "Plain");
  EXPECT_EQ(labelled->GetTextRect().x1, 0);
  labelled->SetText("0#Beside", true);
  EXPECT_STREQ(labelled->GetText(), "Beside");
  // Row 0 is a real row, unlike -1: its 16 pixel wide bitmap pushes the start of the text from 0
  // to 15.
  EXPECT_EQ(labelled->GetTextRect().x1, 15);
  // The extent covers the shown bitmap.
  EXPECT_GE(labelled->GetExtentRect().y2, 15);
}

TEST_F(IconTest, StateCountsTextsAndBitmaps) {
  auto* three = Find<NStateIcon>("Three");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->GetKind(), TriStateIcon::kKind);
  // A tristateicon has three states when the skin gives no count, and a states property replaces
  // that number, as in Five.
  EXPECT_EQ(three->GetStateCount(), 3);
  EXPECT_EQ(Find<NStateIcon>("Five")->GetStateCount(), 5);
  EXPECT_EQ(three->GetStateText(0), "one");
  EXPECT_EQ(three->GetStateText(1), "Seven");  // by text number
  EXPECT_EQ(three->GetStateText(2), "");       // neither given
  EXPECT_STREQ(three->GetText(), "one");
  // The shown text and bitmap are those of the current state, which is 0 after loading.
  EXPECT_EQ(three->GetIconBitmap(), three->GetStateBitmap(0));
  three->SetState(1, true);
  EXPECT_STREQ(three->GetText(), "Seven");
  // State 1 has no bitmapreference2. It shows no bitmap at all, and does not keep the one of state
  // 0.
  EXPECT_EQ(three->GetIconBitmap(), nullptr);
  three->SetState(2, true);
  EXPECT_EQ(three->GetIconBitmap()->GetSource().y1, 32);
  // Valid states run from 0 to 2. The first values outside on either side are ignored, not
  // clamped, so -1 does not lead to state 0.
  for (int outside : {-1, 3}) {
    three->SetState(outside, true);
    EXPECT_EQ(three->GetState(), 2);
  }
  // State 2 is current, so its new text shows at once. The new text of state 0 is only stored, and
  // the shown text stays "third".
  three->SetStateText("third", 2);
  EXPECT_STREQ(three->GetText(), "third");
  three->SetStateText("first", 0);
  EXPECT_STREQ(three->GetText(), "third");
  // It also works the other way round: SetText on the icon overwrites the text of the current
  // state.
  three->SetText("typed", true);
  EXPECT_EQ(three->GetStateText(2), "typed");
}

TEST_F(IconTest, ProgressBarStatesFromPercentages) {
  auto* bar = Find<ProgressBar>("Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetKind(), ProgressBar::kKind);
  struct Case {
    int percent;
    int state;
  };
  // With five states the last index is 4, and the expected state is percent * 4 / 100 rounded
  // down: 49 gives 1.96 and so 1, 74 gives 2.96 and so 2, 75 gives exactly 3. Percentages below 0
  // or above 100 count as 0 or 100, so 150 ends on state 4.
  for (const Case& c : {Case{49, 1}, Case{50, 2}, Case{100, 4}, Case{0, 0}, Case{-5, 0}, Case{150, 4}, Case{74, 2},
                        Case{75, 3}}) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(bar->SetPercent(c.percent, true), c.state);
    EXPECT_EQ(bar->GetState(), c.state);
  }
  auto* empty = Find<ProgressBar>("Empty");
  // Without a states property there is nothing to step through, so 80 percent still gives state 0.
  EXPECT_EQ(empty->SetPercent(80, true), 0);
  EXPECT_EQ(empty->GetState(), 0);
}

TEST_F(IconTest, AnAnimationStepsThroughItsStatesWhileShown) {
  auto* spinner = Find<NStateIconAnimation>("Spinner");
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetKind(), NStateIconAnimation::kKind);
  // A visible animation runs from its creation.
  EXPECT_TRUE(spinner->IsRunning());
  std::vector<int> seen;
  // Each round advances the test clock by exactly one interval of Spinner, so each entry in seen
  // is one step. The first entry is 1 because state 0 was showing from the start, and after state
  // 3 the animation wraps to 0.
  for (int tick = 0; tick < 5; ++tick) {
    ASSERT_TRUE(ce::RunFor(250));
    seen.push_back(spinner->GetState());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
  spinner->Hide(true);
  EXPECT_FALSE(spinner->IsRunning());
  EXPECT_FALSE(spinner->IsVisible());
  ASSERT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(spinner->GetState(), 1);
  spinner->Show(true);
  EXPECT_TRUE(spinner->IsRunning());
  EXPECT_EQ(spinner->GetState(), 0);  // starts over
}

TEST_F(IconTest, AnAnimationWithoutStatesBetweenFirstAndLastStartsNoTimer) {
  auto* still = Find<NStateIconAnimation>("Still");
  EXPECT_FALSE(still->IsRunning());
  EXPECT_EQ(still->GetState(), 2);
  // An explicit request is refused as well: with firststate and lastate both 2 there is no step to
  // make, so no timer starts and the icon rests on state 2.
  still->Start();
  EXPECT_FALSE(still->IsRunning());
  ASSERT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(still->GetState(), 2);
}

TEST_F(IconTest, CyclicRunsLimitTheCyclesUnlessTheirLowBitsAreZero) {
  auto* twice = Find<NStateIconAnimation>("Twice");
  auto* endless = Find<NStateIconAnimation>("Endless");
  // Two cycles of three states: 0 1 2, 0 1 2, then it stops on the last state.
  std::vector<int> seen;
  for (int tick = 0; tick < 8; ++tick) {
    ASSERT_TRUE(ce::RunFor(250));
    seen.push_back(twice->GetState());
  }
  // State 0 is showing before the first tick, so the six states of two cycles take only five
  // ticks. The other three ticks find the icon unchanged on state 2.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2, 2, 2, 2}));
  EXPECT_FALSE(twice->IsRunning());
  // Running out of cycles ends the timer but does not hide the icon, since Twice does not ask for
  // hideonstopping.
  EXPECT_TRUE(twice->IsVisible());
  EXPECT_TRUE(endless->IsRunning());
}

// Counts the requests that reach Start and Stop.
class CountingAnimation : public NStateIconAnimation {
 public:
  using NStateIconAnimation::NStateIconAnimation;
  // The call is counted before it is handed on, so calls that the base class makes back into Start
  // or Stop while it shows or hides the element are counted too.
  void Start() override {
    ++starts;
    NStateIconAnimation::Start();
  }
  void Stop() override {
    ++stops;
    NStateIconAnimation::Stop();
  }
  int starts = 0;
  int stops = 0;
};

// Start may show the element and Show starts it, just as Stop may hide it and Hide stops it. Each
// pair could call each other in circles. The counts of exactly 1 prove that a request passes
// through once, for all four combinations of the two properties.
TEST_F(IconTest, ShowOnStartingAndHideOnStoppingRunOncePerRequest) {
  struct Case {
    bool showOnStarting;
    bool hideOnStopping;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.showOnStarting) + std::to_string(c.hideOnStopping));
    Properties properties{{"coordinates", "200,10,20,20"}, {"states", "3"}, {"visibility", "hidden"}};
    if (c.showOnStarting) properties.push_back({"showonstarting", "yes"});
    if (c.hideOnStopping) properties.push_back({"hideonstopping", "yes"});
    SkinNode* node = Node(properties);
    // The animation has to be built hidden, because a visible one would already be running before
    // the first Start.
    node->visible = false;
    auto* animation = new CountingAnimation(node);
    Adopt(animation, nullptr);
    EXPECT_FALSE(animation->IsVisible());
    // Building and adopting may already have reached Start or Stop. Clearing both counters makes
    // the counts below belong to a single request.
    animation->starts = animation->stops = 0;

    animation->Start();
    EXPECT_EQ(animation->starts, 1);
    EXPECT_TRUE(animation->IsRunning());
    // Running and being visible are separate: without showonstarting the timer runs while the
    // element stays hidden.
    EXPECT_EQ(animation->IsVisible(), c.showOnStarting);
    animation->Stop();
    EXPECT_EQ(animation->stops, 1);
    EXPECT_FALSE(animation->IsRunning());

    // From here on the request comes from the other side. Show and Hide must start and stop the
    // timer whatever the two properties say.
    animation->starts = animation->stops = 0;
    animation->Show(true);
    EXPECT_EQ(animation->starts, 1);
    EXPECT_TRUE(animation->IsVisible());
    EXPECT_TRUE(animation->IsRunning());
    animation->Hide(true);
    EXPECT_EQ(animation->stops, 1);
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsRunning());
    // The test deletes the animation itself, and calls Destroy first, before the next case builds
    // its own.
    animation->Destroy();
    delete animation;
  }
}

}  // namespace
