// Routing of pointer events through the containers, of keys to the focused element and of hot
// keys through the focus, the global hot keys and the element tree; the frame's registry,
// groups, opening and focus removal.
#include "foundation/ActionTarget.h"
#include "skin/FocusRing.h"
#include "skin/SkinFont.h"
#include "skin/KeyNames.h"
#include "skin/PropertyValues.h"
#include "support/FrameTest.h"

namespace {

class RoutingTest : public FrameTest {};

TEST_F(RoutingTest, TapThroughIconLetsTheTapReachTheButtonBelow) {
  // Rectangles are given as left, right, top, bottom with both ends inside, so {10, 59, 10, 29} is
  // 50 wide and 20 high. The log shows positions in the element's own coordinates: the tap at
  // 20,15 becomes 20 - 10, 15 - 10 = 10,5.
  Probe* button = Add("Button", {10, 59, 10, 29});
  // The icon is added after the button and covers it exactly, so without its TapMode it would be
  // the first to be hit.
  Probe* icon = Add("Icon", {10, 59, 10, 29}, nullptr, Node({{"TapMode", "TapThrough"}}));
  log_.clear();
  Tap(20, 15);
  EXPECT_EQ(Input(), (CallLog{"Button down 10,5", "Button up 10,5"}));
  (void)button;
  (void)icon;
}

TEST_F(RoutingTest, PressMoveReleaseAcrossElementsDragsAndDrops) {
  Add("A", {0, 49, 0, 49});
  Add("B", {100, 149, 0, 49});
  log_.clear();
  Post(Mouse(SEV_MOUSE::kDown, 10, 10));
  Post(Mouse(SEV_MOUSE::kMove, 110, 20));
  Post(Mouse(SEV_MOUSE::kUp, 120, 30));
  ce::RunUntilIdle();
  // B gets the plain move in its own coordinates (110 - 100 = 10). A, which holds the press, then
  // gets the dragover and the drop, also in B's coordinates and with B's name. A still gets the up
  // that ends its press, but with -1,-1 because the release lies outside it. B sees no up.
  EXPECT_EQ(Input(), (CallLog{"A down 10,10", "B move 10,20", "A dragover 10,20 B", "A drop 20,30 B", "A up -1,-1"}));
  // The release must also clear the recorded drag target, or the next press would start with B
  // still noted as dragged over.
  EXPECT_EQ(frame_->GetPointerState().dragOver, nullptr);
}

TEST_F(RoutingTest, ReleaseOutsideEveryElementEndsPressAndDrag) {
  Add("A", {0, 49, 0, 49});
  log_.clear();
  Post(Mouse(SEV_MOUSE::kDown, 10, 10));
  Post(Mouse(SEV_MOUSE::kMove, -5, -5));
  Post(Mouse(SEV_MOUSE::kUp, -5, -5));
  ce::RunUntilIdle();
  // With no element under the pointer the drag lines name no target and carry -1,-1. The pressed
  // element must still get its up, otherwise it would stay pressed.
  EXPECT_EQ(Input(), (CallLog{"A down 10,10", "A dragover -1,-1", "A drop -1,-1", "A up -1,-1"}));
}

TEST_F(RoutingTest, DisabledElementIsSkippedForTheOneBelow) {
  Add("Below", {0, 49, 0, 49});
  Probe* above = Add("Above", {0, 49, 0, 49});
  // Above was added last and covers Below completely, so only its disabled state can let the tap
  // fall through.
  above->Disable(false);
  log_.clear();
  Tap(5, 5);
  EXPECT_EQ(Input(), (CallLog{"Below down 5,5", "Below up 5,5"}));
}

// A hidden element that stays enabled (the skin's "hiddenenabled", or hidden without disabling)
// lies over the element that is shown in its place: the tap goes to the shown one.
TEST_F(RoutingTest, HiddenButEnabledElementIsSkippedForTheOneBelow) {
  Add("Shown", {0, 49, 0, 49});
  Probe* hidden = Add("Hidden", {0, 49, 0, 49});
  hidden->SetVisible(false, false, false);
  // This guards the test itself: if hiding also disabled the element, the tap would pass by the
  // rule for disabled elements and prove nothing about hidden ones.
  ASSERT_TRUE(hidden->IsEnabled());
  SkinContainer* group = AddContainer("HiddenGroup", {0, 49, 0, 49});
  // The child is not hidden itself, only its container is. Routing must stop at the hidden
  // container and not search its children.
  Add("InHiddenGroup", {0, 49, 0, 49}, group);
  group->SetVisible(false, false, false);
  log_.clear();
  Tap(5, 5);
  EXPECT_EQ(Input(), (CallLog{"Shown down 5,5", "Shown up 5,5"}));
}

TEST_F(RoutingTest, EmptyContainerAreaRoutesToTheContainerOrThrough) {
  Probe* under = Add("Under", {0, 99, 0, 99});
  SkinContainer* group = AddContainer("Group", {0, 99, 0, 99});
  Add("Inner", {0, 9, 0, 9}, group);
  log_.clear();
  // The point 50,50 lies inside Group but outside Inner, which ends at 9,9. Group itself becomes
  // the pressed element, and since this container writes no input lines, the empty log shows that
  // neither Inner nor Under got the press.
  Post(Mouse(SEV_MOUSE::kDown, 50, 50));
  ce::RunUntilIdle();
  EXPECT_EQ(frame_->GetPointerState().pressed, group);
  EXPECT_EQ(Input(), CallLog{});

  // Tapping through the container reaches its earlier sibling.
  SkinContainer* through = AddContainer("Through", {0, 99, 0, 99}, nullptr, Node({{"TapMode", "TapThrough"}}));
  (void)through;
  // Group has to go first, because it would take the press before Under is reached. After that
  // only Through lies above Under.
  group->Hide(false);
  log_.clear();
  Post(Mouse(SEV_MOUSE::kDown, 50, 50));
  ce::RunUntilIdle();
  EXPECT_EQ(Input(), (CallLog{"Under down 50,50"}));
  (void)under;
}

TEST_F(RoutingTest, NestedContainersTranslateIntoTheElementsCoordinates) {
  SkinContainer* outer = AddContainer("Outer", {100, 199, 100, 199});
  SkinContainer* inner = AddContainer("Inner", {10, 59, 10, 59}, outer);
  Add("Deep", {5, 14, 5, 14}, inner);
  log_.clear();
  // Each level takes off its own left and top: 117 - 100 - 10 - 5 = 2 across and 118 - 100 - 10 -
  // 5 = 3 down. Leaving out one level would shift the result by that container's offset.
  Tap(100 + 10 + 5 + 2, 100 + 10 + 5 + 3);
  EXPECT_EQ(Input(), (CallLog{"Deep down 2,3", "Deep up 2,3"}));
}

TEST_F(RoutingTest, SyntheticPointerReachesAButtonUnderAnIcon) {
  Probe* button = Add("Button", {10, 59, 10, 29});
  Add("Icon", {0, 99, 0, 99});
  log_.clear();
  // The icon covers the button and has no TapMode, so routing by position would end at the icon.
  // An event that carries an element number goes straight to that element, and its coordinates are
  // already the element's own: 5,6 arrives unchanged.
  root_->PostPointerMove(5, 6, button->GetNumber());
  root_->PostPointerDown(5, 6, button->GetNumber());
  root_->PostPointerUp(5, 6, button->GetNumber());
  ce::RunUntilIdle();
  EXPECT_EQ(Input(), (CallLog{"Button move 5,6", "Button down 5,6", "Button up 5,6"}));
}

// ---- Keys and hot keys.

class SkinFrameRoutingRecordingTarget : public ActionTarget {
 public:
  explicit SkinFrameRoutingRecordingTarget(CallLog& log, const char* name) : log_(log), name_(name) {}
  bool OnAction(const char* action, SkinElement*) override {
    log_.push_back(name_ + " action " + (action ? action : "<none>"));
    return true;
  }

 private:
  // Held by reference: the log must outlive the target.
  CallLog& log_;
  std::string name_;
};

TEST_F(RoutingTest, UnconsumedKeyStrokeComesBackAsHotKey) {
  Add("A", {0, 49, 0, 49});
  log_.clear();
  Post(Key(65, true));
  Post(Key(65, false));
  ce::RunUntilIdle();
  // Press and release together make one stroke and raise one hot key, not one for each event.
  EXPECT_EQ(Only("A hotkey"), (CallLog{"A hotkey 65"}));
}

TEST_F(RoutingTest, ConsumedPressSuppressesTheHotKeyOfItsRelease) {
  Probe* a = Add("A", {0, 49, 0, 49});
  // The probe consumes the codes listed in keys, but plain keys go to the focused element, so it
  // needs the focus as well.
  a->keys = {65};
  frame_->SetFocus(a);
  log_.clear();
  Post(Key(65, true));
  Post(Key(65, false));
  ce::RunUntilIdle();
  EXPECT_EQ(Only("A hotkey"), CallLog{});
  // The next unconsumed stroke raises its hot key again.
  Post(Key(66, true));
  Post(Key(66, false));
  ce::RunUntilIdle();
  EXPECT_EQ(Only("A hotkey"), (CallLog{"A hotkey 66"}));
}

TEST_F(RoutingTest, GlobalHotKeysWhileDisabledAndTheSearchOrder) {
  SkinFrameRoutingRecordingTarget out(log_, "out");
  SkinFrameRoutingRecordingTarget other(log_, "other");
  manager_->RegisterActionTarget("outtarget", &out);
  manager_->RegisterActionTarget("othertarget", &other);
  ASSERT_TRUE(ParseHotKeyList("sc_out@outtarget.eject,f5@othertarget.go", frame_->GetGlobalHotKeys()));
  Add("A", {0, 9, 0, 9});
  // This container logs its hot keys, unlike those from AddContainer, so its place in the search
  // order becomes visible.
  auto* group = new LoggingContainer(log_, "K");
  group->SetRect(20, 99, 0, 99);
  Adopt(group, nullptr);
  Add("C", {0, 9, 0, 9}, group);
  Add("D", {20, 29, 0, 9}, group);
  Add("E", {200, 209, 0, 9});
  frame_->SetGlobalHotKeysEnabled(false);
  ce::RunUntilIdle();  // the first paint of the new elements
  log_.clear();

  auto hotKey = [&](int id) {
    auto* event = new SEV_HOTKEY();
    event->key = id;
    Post(event);
    ce::RunUntilIdle();
  };
  // 185 is the code behind sc_out. Its entry fires even though the global hot keys are disabled,
  // while the f5 entry below does not.
  hotKey(185);
  EXPECT_EQ(log_, (CallLog{"out action eject"}));
  log_.clear();
  const int f5 = KeyNameToCode("f5");
  hotKey(f5);
  const std::string id = std::to_string(f5);
  // The tree is searched depth first in the order of adding: A, then the container K before its
  // children C and D, then E. Nobody consumes the key, so the log shows the whole path.
  EXPECT_EQ(log_, (CallLog{"A hotkey " + id, "K hotkey " + id, "C hotkey " + id, "D hotkey " + id, "E hotkey " + id}));

  frame_->SetGlobalHotKeysEnabled(true);
  log_.clear();
  hotKey(f5);
  // Once enabled, the global entry takes the key before the tree is searched: no element logs it.
  EXPECT_EQ(log_, (CallLog{"other action go"}));
  // The targets are locals of this test, so the manager must forget their addresses before they go
  // out of scope.
  manager_->UnregisterActionTarget("outtarget");
  manager_->UnregisterActionTarget("othertarget");
}

TEST_F(RoutingTest, FocusKeyMovesTheFocusAndGoesNoFurther) {
  Probe* a = Add("A", {0, 9, 0, 9});
  Add("B", {20, 29, 0, 9});
  frame_->SetFocus(a);
  log_.clear();
  auto* event = new SEV_HOTKEY();
  event->key = FocusRing::kDefaultNextKey;
  Post(event);
  ce::RunUntilIdle();
  CallLog seen;
  for (const std::string& line : log_) {
    // Paint lines are left out because this comparison is about the order of key and focus
    // notices; the paints are counted separately below.
    if (line.find(" paint ") == std::string::npos) seen.push_back(line);
  }
  // The focused A is offered the key first and leaves it, then the focus moves. B never sees the
  // key. The number after a focus notice depends on the cause: 2 for the focus key here, 1 for a
  // press and 3 for a removed form in the tests below.
  EXPECT_EQ(seen, (CallLog{"A hotkey 19", "A focus lost 2", "B focus gained 2"}));
  // Both repaint for the focus change.
  EXPECT_EQ(Only("A paint").size(), 1u);
  EXPECT_EQ(Only("B paint").size(), 1u);
}

TEST_F(RoutingTest, PressGivesTheFocus) {
  Add("A", {0, 9, 0, 9});
  Probe* b = Add("B", {20, 29, 0, 9});
  Tap(25, 5);
  EXPECT_EQ(frame_->GetFocusedElement(), b);
  EXPECT_EQ(Only("B focus"), (CallLog{"B focus gained 1"}));
}

// ---- The frame.

TEST_F(RoutingTest, RootIsNumberOneAndTheNextElementTwo) {
  EXPECT_EQ(root_->GetNumber(), 1);
  Probe* first = Add("First", {0, 9, 0, 9});
  EXPECT_EQ(first->GetNumber(), 2);
  EXPECT_EQ(frame_->FindElementByNumber(2), first);
  // Destroy takes the element out of the frame's registry but does not delete the object, which is
  // why it can still be asked for its number afterwards.
  first->Destroy();
  EXPECT_EQ(frame_->FindElementByNumber(2), nullptr);
  EXPECT_EQ(first->GetNumber(), -1);
}

TEST_F(RoutingTest, GroupIdsGiveOneGroupObjectEach) {
  // Two elements share id 5, so three elements give two groups. The ids are set before the element
  // is adopted, and its group must be there right after.
  for (int id : {5, 5, 6}) {
    auto* probe = new Probe(log_, "R", {0, 9, 0, 9});
    probe->SetGroupIds(2, id);
    Adopt(probe, nullptr);
    EXPECT_NE(probe->GetGroup(), nullptr);
  }
  EXPECT_EQ(frame_->GetGroupCount(), 2);
}

TEST_F(RoutingTest, RemovingAFormThatHoldsTheFocusTellsTheFocusedElement) {
  SkinContainer* form = AddContainer("Form", {0, 99, 0, 99});
  Probe* field = Add("Field", {0, 9, 0, 9}, form);
  frame_->SetFocus(field);
  log_.clear();
  // The form does not hold the focus itself, its child does. The notice must reach the child, and
  // the frame must not keep pointing to it.
  frame_->RemoveFromFocus(form, 1);
  EXPECT_EQ(Only("Field focus"), (CallLog{"Field focus lost 3"}));
  EXPECT_EQ(frame_->GetFocusedElement(), nullptr);
}

TEST_F(RoutingTest, TextsAndFormNodes) {
  frame_->SetText(7, "seven");
  frame_->SetText(7, "SEVEN");
  EXPECT_STREQ(frame_->GetText(7), "SEVEN");
  // A null text removes the entry, so it then reads like number 8, which was never set.
  frame_->SetText(7, nullptr);
  EXPECT_EQ(frame_->GetText(7), nullptr);
  EXPECT_EQ(frame_->GetText(8), nullptr);
  auto* node = new TestNode({{"title", "Main"}, {"empty", ""}});
  node->SetName("MainForm");
  frame_->AddFormNode(node);
  EXPECT_EQ(frame_->FindFormNode("MainForm"), node);
  EXPECT_EQ(frame_->FindFormNode("mainform"), nullptr);
  EXPECT_EQ(frame_->FindFormNode(nullptr), nullptr);
  EXPECT_STREQ(frame_->GetFormNodeProperty("MainForm", "title"), "Main");
  // A property that is present but empty reads as null, so callers cannot tell it from an absent
  // one by this call.
  EXPECT_EQ(frame_->GetFormNodeProperty("MainForm", "empty"), nullptr);
}

struct FullScreenCase {
  // Null means that the text is not set at all.
  const char* text;
  const char* expected;
};

TEST_F(RoutingTest, TextNineNineEightDecidesFullScreenAndOpeningTwiceChangesNothing) {
  for (const FullScreenCase& c : {FullScreenCase{"Normal", "form windowed"}, FullScreenCase{"no", "form full screen"},
                                  FullScreenCase{nullptr, "form full screen"}}) {
    SCOPED_TRACE(c.text ? c.text : "<none>");
    SkinFrameImpl frame(manager_->GetDisplay(), nullptr);
    frame.SetOwnForm(new RecordingForm(log_));
    if (c.text) frame.SetText(SkinFrameImpl::kFullScreenText, c.text);
    log_.clear();
    EXPECT_EQ(frame.Open(), SkinFrameImpl::kOk);
    // Exactly one of the two modes may be logged, whichever it is; the next line then checks that
    // it is the expected one.
    EXPECT_EQ(Only("form w").size() + Only("form f").size(), 1u);
    EXPECT_EQ(Only(c.expected).size(), 1u);
    log_.clear();
    EXPECT_EQ(frame.Open(), SkinFrameImpl::kOk);
    EXPECT_EQ(log_, CallLog{});
    frame.Close();
  }
}

TEST_F(RoutingTest, FontsOfTheFrameReachElementsAndTheManager) {
  ASSERT_TRUE(frame_->GetFonts().AddFont(0, "Tahoma,12", nullptr, nullptr));
  ASSERT_TRUE(frame_->GetFonts().AddFont(5, "Tahoma,20", nullptr, nullptr));
  // The same font object is expected, not an equal one: the manager answers from its frame's
  // table.
  EXPECT_EQ(manager_->GetFont(5), frame_->GetFonts().GetFont(5));
  Probe* text = Add("Text", {0, 9, 0, 9});
  EXPECT_TRUE(text->SetFont(5));
  EXPECT_EQ(text->GetFontRef()->GetHeight(), 20);
  EXPECT_FALSE(text->SetFont(6));
}

TEST_F(RoutingTest, ReplacingTheOwnFormUnbindsTheOldOne) {
  SkinFrameImpl frame(manager_->GetDisplay(), nullptr);
  frame.SetOwnForm(new RecordingForm(log_));
  auto* second = new RecordingForm(log_);
  frame.SetOwnForm(second);
  EXPECT_EQ(frame.GetRoot()->GetForm(), second);
}

TEST_F(RoutingTest, OpeningAppliesTheRootProperties) {
  SkinFrameImpl frame(manager_->GetDisplay(), nullptr);
  auto* node = new TestNode({{"framearea", "10,20,100,50"}, {"focusmanager", "disabled"}, {"fmright", "down"}});
  frame.SetRootNode(node);
  // A full-screen frame would size its root to the screen afterwards.
  frame.SetText(SkinFrameImpl::kFullScreenText, "No");
  ASSERT_EQ(frame.Open(), SkinFrameImpl::kOk);
  // The property gives left, top, width and height, while the rectangle holds inclusive edges:
  // right is 10 + 100 - 1 = 109 and bottom is 20 + 50 - 1 = 69.
  EXPECT_EQ(frame.GetRoot()->GetRect(), (SkinRect{10, 109, 20, 69}));
  // The node names neither a background mode nor a colour, so this and the colour below are what
  // the root has without being told.
  EXPECT_EQ(frame.GetRoot()->GetBgMode(), SkinElement::kBgOpaque);
  EXPECT_FALSE(frame.GetFocusManager()->KeysEnabled());
  EXPECT_EQ(frame.GetRoot()->GetBackgroundColour().red, 255);
  frame.Close();
}

}  // namespace
