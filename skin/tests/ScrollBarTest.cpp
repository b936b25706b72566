// Scroll bars: the thumb follows the owner's scroll state, the bar and its indicators show the
// state, and dragging the thumb or tapping the track scrolls a container with a viewport.
#include "skin/LogicalScrollBar.h"
#include "skin/SimpleScrollBar.h"
#include "skin/SkinScrollBarButton.h"
#include "skin/SkinElementFactory.h"
#include "skin/SkinMessage.h"
#include "support/FrameTest.h"

namespace {

// An owner that records what its bars tell it.
class RecordingOwner : public ScrollableElement {
 public:
  // The bars are given their owner by name, so the name is set here, before a bar is added.
  RecordingOwner(CallLog& log, const char* name) : log_(log) {
    SetName(name);
    rect_ = {0, 99, 0, 99};
  }
  void OnScrollBarShown(SkinElement*) override { log_.push_back("owner: bar shown"); }
  void OnScrollBarHidden(SkinElement*) override { log_.push_back("owner: bar hidden"); }
  // The numbers are logged in the order kind, position, direction. Returning true reports the
  // scroll as carried out.
  bool OnScroll(ScrollMessage* message) override {
    log_.push_back("owner: scroll " + std::to_string(message->kind) + " " + std::to_string(message->position) + " " +
                   std::to_string(message->direction));
    return true;
  }

 private:
  CallLog& log_;
};

class ScrollBarTest : public FrameTest {
 protected:
  // A bar of the class on the root at the rectangle, created and loaded.
  template <typename Bar>
  Bar* AddBar(SkinRect rect, Properties properties) {
    auto* bar = new Bar(Node(properties));
    bar->SetName("Bar");
    // Name and rectangle are in place before Adopt creates and loads the bar. The elements that
    // its properties name are adopted before it in these tests.
    bar->SetRect(rect.x1, rect.x2, rect.y1, rect.y2);
    Adopt(bar, nullptr);
    return bar;
  }
  RecordingOwner* AddOwner() {
    auto* owner = new RecordingOwner(log_, "Owner");
    Adopt(owner, nullptr);
    return owner;
  }
  // Hiding an element disables it too.
  static std::string Looks(SkinElement* element) {
    if (!element->IsVisible()) return "hidden";
    return element->IsEnabled() ? "shown enabled" : "shown disabled";
  }
};

// Start and length are first and visible scaled to the track and rounded down: 75 of 100 gives 75
// * 101 / 100 = 75. A thumb that shows the end of the content runs to the last pixel instead, here
// 101 - 75 = 26. The drawn rectangle is at least 4 long and is pushed back to stay on the track,
// so a start of 100 is drawn from 97 to 100.
TEST_F(ScrollBarTest, TheThumbCoversTheVisiblePartOfTheTrack) {
  struct Case {
    const char* name;
    int total, first, visible;
    int start, length;  // stored
    SkinRect drawn;
  };
  // A 101-pixel vertical track, 10 pixels wide.
  const Case cases[] = {
      {"a quarter at the top", 100, 0, 25, 0, 25, {0, 9, 0, 24}},
      {"the last quarter grows to the last pixel", 100, 75, 25, 75, 26, {0, 9, 75, 100}},
      {"a thumb under 4 pixels is drawn 4 long", 1000, 500, 2, 50, 0, {0, 9, 50, 53}},
      {"a short thumb at the very end moves back", 1000, 999, 1, 100, 1, {0, 9, 97, 100}},
      {"nothing to scroll: no thumb", 0, 0, 0, 0, 0, {0, 9, 0, 3}},
  };
  // The mode keeps the bar shown, only disabled, in the case where there is nothing to scroll.
  SimpleScrollBar* bar = AddBar<SimpleScrollBar>({200, 209, 0, 100}, {{"scrollbardisabledmode", "disable"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->SetScrollInfo(c.total, c.first, c.visible);
    EXPECT_EQ(bar->GetThumbStart(), c.start);
    EXPECT_EQ(bar->GetThumbLength(), c.length);
    EXPECT_EQ(bar->GetThumbRect(), c.drawn);
  }
  // A size change places the thumb anew.
  bar->SetScrollInfo(100, 0, 25);
  bar->Resize(10, 201);
  ce::RunUntilIdle();
  // The track is now 201 long, so a quarter of it is 201 * 25 / 100 = 50, rounded down.
  EXPECT_EQ(bar->GetThumbLength(), 50);
}

TEST_F(ScrollBarTest, TheBarAndItsIndicatorsShowWhatCanBeScrolled) {
  // The total is 100 in every step, so first and visible alone decide the expected looks.
  struct Step {
    int first, visible;
    const char *bar, *up, *down;
  };
  struct Case {
    const char* name;
    Properties properties;
    std::vector<Step> steps;
  };
  // Up can be used when first is above 0, and down when first + visible is below 100. At 40 and 25
  // both apply; at 75 and 25 the end is reached and down goes off.
  const Case cases[] = {
      {"hidden when everything fits",
       {},
       {{0, 100, "hidden", "hidden", "hidden"},
        {0, 25, "shown enabled", "shown disabled", "shown enabled"},
        {40, 25, "shown enabled", "shown enabled", "shown enabled"},
        {75, 25, "shown enabled", "shown enabled", "shown disabled"},
        {0, 100, "hidden", "hidden", "hidden"}}},
      {"disabled instead of hidden",
       {{"scrollbardisabledmode", "disable"}},
       {{0, 100, "shown disabled", "shown disabled", "shown disabled"},
        {75, 25, "shown enabled", "shown enabled", "shown disabled"}}},
      {"indicators hidden instead of disabled",
       {{"indicatordisabledmode", "hide"}},
       {{0, 25, "shown enabled", "hidden", "shown enabled"},
        {75, 25, "shown enabled", "shown enabled", "hidden"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOwner* owner = AddOwner();
    Probe* up = Add("Up", {110, 119, 0, 9});
    Probe* down = Add("Down", {110, 119, 90, 99});
    Properties properties = c.properties;
    // The two indicators are named through properties of different form, upindicator and
    // downbutton, and the bar has to take both.
    properties.push_back({"scrollbarowner", "Owner"});
    properties.push_back({"upindicator", "Up"});
    properties.push_back({"downbutton", "Down"});
    auto* bar = AddBar<LogicalScrollBar>({100, 109, 0, 99}, properties);
    ASSERT_EQ(bar->GetOwner(), owner);
    ASSERT_EQ(owner->GetVerticalBars(), std::vector<SkinElement*>{bar});
    ASSERT_EQ(bar->GetFirstIndicator(), up);
    ASSERT_EQ(bar->GetSecondIndicator(), down);
    for (const Step& step : c.steps) {
      // Set on the owner and not on the bar, so the step covers the whole way from the owner
      // through its bar to both indicators.
      owner->SetVerticalScroll(100, step.first, step.visible, 1, 0);
      EXPECT_EQ(Looks(bar), step.bar) << step.first << "/" << step.visible;
      EXPECT_EQ(Looks(up), step.up) << step.first << "/" << step.visible;
      EXPECT_EQ(Looks(down), step.down) << step.first << "/" << step.visible;
    }
    // The next case makes elements with the same names and finds them by name, so these four must
    // be gone first.
    for (SkinElement* element : std::vector<SkinElement*>{bar, up, down, owner}) {
      element->Destroy();
      delete element;
    }
  }
}

TEST_F(ScrollBarTest, TheOwnerHearsWhenTheBarComesAndGoes) {
  RecordingOwner* owner = AddOwner();
  // Here the owner is named through "listbox", which has to work like "scrollbarowner".
  auto* bar = AddBar<LogicalScrollBar>({100, 109, 0, 99}, {{"listbox", "Owner"}});
  log_.clear();
  // Each state comes twice in kind: two with everything visible, then two that can scroll. Only
  // the changes between hidden and shown reach the owner, so there are two lines and not four.
  bar->SetScrollInfo(100, 0, 100);
  bar->SetScrollInfo(100, 0, 100);
  bar->SetScrollInfo(100, 10, 25);
  bar->SetScrollInfo(100, 20, 25);
  EXPECT_EQ(LinesStartingWith(log_, "owner"), (CallLog{"owner: bar hidden", "owner: bar shown"}));
  // The owner going first leaves the bar without it, not with a dangling pointer.
  owner->Destroy();
  delete owner;
  EXPECT_EQ(bar->GetOwner(), nullptr);
  // The bar would hide here and tell its owner, so this must work with no owner left.
  bar->SetScrollInfo(100, 0, 100);
  bar->Destroy();
}

TEST_F(ScrollBarTest, DraggingTheThumbAndTappingTheTrackScrollTheContainer) {
  // 100 pixels of a 400-pixel column seen through the viewport; the bar's track is 101 long.
  auto* view = new SkinContainer(Node({{"viewport", "enabled"}}));
  view->SetName("View");
  view->SetRect(0, 49, 0, 99);
  view->AddChild(new Probe(log_, "Column", {0, 49, 0, 399}));
  Adopt(view, nullptr);
  auto* bar = AddBar<SimpleScrollBar>({100, 109, 0, 100}, {{"scrollbarowner", "View"}});
  // The bar came after the view was loaded, so the view works out its viewport again to pass on
  // its numbers. The thumb length is then 100 * 101 / 400 = 25, rounded down.
  view->RecalcViewport();
  ASSERT_EQ(bar->GetTotal(), 400);
  ASSERT_EQ(bar->GetThumbLength(), 25);

  // Pressing the thumb and dragging it half way down the track.
  Post(Mouse(SEV_MOUSE::kDown, 105, 10));
  Post(Mouse(SEV_MOUSE::kMove, 105, 60));
  ce::RunUntilIdle();
  EXPECT_TRUE(bar->IsDragging());
  EXPECT_EQ(bar->GetThumbStart(), 50);
  EXPECT_EQ(view->GetViewportY(), 198) << "the thumb's place over the track, as a position of the column";
  // Past the end of the track: the last page.
  Post(Mouse(SEV_MOUSE::kMove, 105, 100));
  Post(Mouse(SEV_MOUSE::kUp, 105, 100));
  ce::RunUntilIdle();
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(view->GetViewportY(), 300);
  // Placing the thumb from position 300 would give 300 * 101 / 400 = 75, so 76 shows that the
  // drag's own place was kept.
  EXPECT_EQ(bar->GetThumbStart(), 76) << "left where it was dragged to, at the end of the track";

  // A tap on the track above the thumb scrolls back by the tap units.
  Tap(105, 5);
  EXPECT_EQ(view->GetViewportY(), 299);
  // Dragged off the bar and released there, the drag ends where the pointer left it.
  Post(Mouse(SEV_MOUSE::kDown, 105, 90));
  Post(Mouse(SEV_MOUSE::kMove, 105, 80));
  // This move is outside the bar and must not scroll. The move to 80 put the thumb at 65, which
  // gives 65 * 400 / 101 = 257; following the pointer to 40 would have given 99.
  Post(Mouse(SEV_MOUSE::kMove, 160, 40));
  Post(Mouse(SEV_MOUSE::kUp, 160, 40));
  ce::RunUntilIdle();
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(view->GetViewportY(), 257);
}

TEST_F(ScrollBarTest, ScrollBarButtonsAreTheBarsIndicatorsAndStepItsOwner) {
  auto* view = new SkinContainer(Node({{"viewport", "enabled"}}));
  view->SetName("View");
  view->SetRect(0, 49, 0, 99);
  view->AddChild(new Probe(log_, "Column", {0, 49, 0, 399}));
  Adopt(view, nullptr);
  auto* bar = AddBar<SimpleScrollBar>({100, 109, 20, 79}, {{"scrollbarowner", "View"}});
  // The buttons look for their bar by the name that AddBar gives it, so the bar is added first.
  // The type is read without regard to case, as "up" and "Down" show.
  auto* up = new SkinScrollBarButton(Node({{"scrollbar", "Bar"}, {"type", "up"}}));
  up->SetRect(100, 109, 0, 19);
  Adopt(up, nullptr);
  auto* down = new SkinScrollBarButton(Node({{"scrollbar", "Bar"}, {"type", "Down"}}));
  down->SetRect(100, 109, 80, 99);
  Adopt(down, nullptr);
  ASSERT_EQ(bar->GetFirstIndicator(), up);
  ASSERT_EQ(bar->GetSecondIndicator(), down);
  view->RecalcViewport();
  EXPECT_FALSE(up->IsEnabled()) << "at the top nothing lies above";

  Tap(105, 90);
  EXPECT_EQ(view->GetViewportY(), 1);
  EXPECT_TRUE(up->IsEnabled());
  // With 2 as the second argument the new step holds for the down button only: 1 + 40 = 41 going
  // down, then 41 - 1 = 40 going up.
  bar->SetUnits(40, 2);
  Tap(105, 90);
  EXPECT_EQ(view->GetViewportY(), 41);
  Tap(105, 10);
  EXPECT_EQ(view->GetViewportY(), 40);
  // With 0 the step of 500 reaches the down button too; 40 + 500 is cut to the last page, 400 -
  // 100 = 300.
  bar->SetUnits(500, 0);
  Tap(105, 90);
  EXPECT_EQ(view->GetViewportY(), 300) << "never past the last page";
  EXPECT_FALSE(down->IsEnabled());

  // The bar going first leaves the buttons without it.
  bar->Destroy();
  delete bar;
  EXPECT_EQ(up->GetBar(), nullptr);
  EXPECT_EQ(down->GetBar(), nullptr);
  Tap(105, 10);
  EXPECT_EQ(view->GetViewportY(), 300);
}

TEST_F(ScrollBarTest, TheFactoryMakesTheBarsAndTheirButtons) {
  SkinElementFactory factory;
  for (const auto& [name, kind] : {std::pair{"LogicalScrollBar", 31}, std::pair{"simplescrollbar", 32},
                                   std::pair{"SkinScrollBarButton", 33}}) {
    TestNode node(Properties{{"class", name}});
    // The factory hands the element over to the caller, so the unique_ptr frees it at the end of
    // each round.
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    ASSERT_NE(element, nullptr) << name;
    EXPECT_EQ(element->GetKind(), kind);
    EXPECT_FALSE(element->CanFocus());
  }
}

}  // namespace
