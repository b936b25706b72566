// The container: children order and look-up, creation fitting, painting, the viewport and the
// layout manager, and move and resize behaviours.
#include "skin/SkinMessage.h"
#include "support/FrameTest.h"

namespace {

// Checks containers below a real root: the order of their children, painting, layout, scrolling
// and focus. A box is either added empty and filled step by step, or made by Build, which attaches
// the children before the container is created. The children are Probes that write what happens to
// them into the shared log_, so a test clears the log right before the step it wants to see.
// Rectangles are {x1, x2, y1, y2} with both ends included, and a child's are relative to its
// container.
class ContainerTest : public FrameTest {
 protected:
  // A container with children built before it is created and loaded, as the loader does.
  SkinContainer* Build(const char* name, SkinRect rect, const Properties& properties,
                       const std::vector<std::pair<const char*, SkinRect>>& children, SkinContainer* parent = nullptr) {
    auto* container = new SkinContainer(Node(properties));
    container->SetName(name);
    container->SetRect(rect.x1, rect.x2, rect.y1, rect.y2);
    for (const auto& [childName, childRect] : children) container->AddChild(new Probe(log_, childName, childRect));
    // Comes last, when name, rectangle and children are in place. Layout results can be read as
    // soon as Build returns.
    Adopt(container, parent);
    return container;
  }

  // The cast is unchecked, so the name must belong to a Probe and not to a nested container. An
  // unknown name gives null.
  Probe* Child(SkinContainer* container, const char* name) {
    return static_cast<Probe*>(container->FindChildByName(name));
  }
};

TEST_F(ContainerTest, OnTopChildrenStayLastAndKeepTheirPositionNumbers) {
  SkinContainer* box = AddContainer("Box", {0, 99, 0, 99});
  Probe* a = Add("A", {0, 9, 0, 9}, box);
  Probe* b = Add("B", {0, 9, 0, 9}, box, Node({{"layer", "ontop"}}));
  Probe* c = Add("C", {0, 9, 0, 9}, box);
  // The array holds the on-top child last although C was added after it, while the position
  // numbers below keep the order of adding.
  EXPECT_EQ(box->GetChildren(), (std::vector<SkinElement*>{a, c, b}));
  EXPECT_EQ(a->GetPositionNumber(), 1);
  EXPECT_EQ(b->GetPositionNumber(), 2);
  EXPECT_EQ(c->GetPositionNumber(), 3);
  // The index counts array places from 0, so C has index 1 but position number 3.
  EXPECT_EQ(c->GetIndexInParent(), 1);
  EXPECT_EQ(box->GetChildByNumber(2), b);
  // Removing renumbers the positions behind it.
  b->Destroy();
  // Destroy comes before delete, so that the box no longer lists the child when its memory goes.
  delete b;
  EXPECT_EQ(box->GetChildren(), (std::vector<SkinElement*>{a, c}));
  EXPECT_EQ(c->GetPositionNumber(), 2);
}

TEST_F(ContainerTest, FindingIsDepthFirstInArrayOrder) {
  SkinContainer* first = AddContainer("First", {0, 99, 0, 99});
  Probe* deep = Add("Same", {0, 9, 0, 9}, first);
  Probe* later = Add("Same", {0, 9, 0, 9});
  // Both probes have the same name. First was added to the root earlier, so its whole subtree is
  // searched before the sibling that follows it.
  EXPECT_EQ(root_->FindChildByName("Same"), deep);
  EXPECT_EQ(root_->FindChildByName("same"), nullptr);
  EXPECT_EQ(root_->FindChildByName(nullptr), nullptr);
  // With true all levels count, with false direct children only: deep sits one level further down.
  EXPECT_TRUE(root_->IsDescendant(deep, true));
  EXPECT_FALSE(root_->IsDescendant(deep, false));
  EXPECT_TRUE(root_->IsDescendant(later, false));
}

TEST_F(ContainerTest, CreationFitsAnUnplacedContainerToItsParent) {
  // No rectangle is set, so Create gives it the full area of the root, 320 x 240.
  auto* fitted = new SkinContainer();
  root_->AddChild(fitted);
  ASSERT_EQ(fitted->Create(), SkinElement::kCreated);
  EXPECT_EQ(fitted->GetRect(), (SkinRect{0, 319, 0, 239}));
}

TEST_F(ContainerTest, FormMessagesAndHandlersReachTheSubtree) {
  SkinContainer* box = Build("Box", {0, 99, 0, 99}, {}, {{"A", {0, 9, 0, 9}}});
  TypeRecorder recorder;
  box->AddHandler(&recorder);
  // The handler is passed on to children that exist already, and RemoveHandler takes it from them
  // again.
  EXPECT_EQ(Child(box, "A")->GetHandlers().size(), 1u);
  box->NotifyFormShown(1);
  EXPECT_TRUE(box->IsFormShown());
  box->NotifyFormRemoved(1);
  EXPECT_FALSE(box->IsFormShown());
  // The recorder is registered with the box and with A, yet each notification arrives once, not
  // once per element.
  EXPECT_EQ(recorder.types, (std::vector<int>{SkinMessage::kFormShown, SkinMessage::kFormRemoved}));
  box->RemoveHandler(&recorder);
  EXPECT_TRUE(Child(box, "A")->GetHandlers().empty());
}

TEST_F(ContainerTest, PaintingClipsEachChildToItsPartOfTheArea) {
  SkinContainer* box = Build("Box", {100, 199, 100, 199}, {}, {{"In", {10, 29, 10, 29}}, {"Out", {80, 89, 80, 89}}});
  log_.clear();
  SEV_PAINT paint;
  paint.x1 = 0;
  paint.x2 = 149;
  paint.y1 = 0;
  paint.y2 = 124;
  root_->PaintRect(&paint);
  // Box overlaps rows 100..124 only: its children get the parts in their own coordinates.
  EXPECT_EQ(Only("In paint"), (CallLog{"In paint {0, 19, 0, 14}"}));
  EXPECT_EQ(Only("Out paint"), CallLog{});
  (void)box;
}

TEST_F(ContainerTest, HideAllAndShowAllReachEveryDescendant) {
  SkinContainer* outer = Build("Outer", {0, 99, 0, 99}, {}, {{"A", {0, 9, 0, 9}}});
  SkinContainer* inner = Build("Inner", {0, 49, 0, 49}, {}, {{"B", {0, 9, 0, 9}}}, outer);
  // One call on the outer box has to reach B, two levels down, as well as both containers
  // themselves.
  outer->HideAll(false);
  EXPECT_FALSE(Child(outer, "A")->IsVisible());
  EXPECT_FALSE(Child(inner, "B")->IsVisible());
  EXPECT_FALSE(inner->IsVisible());
  EXPECT_FALSE(outer->IsVisible());
  outer->ShowAll(false);
  EXPECT_TRUE(Child(inner, "B")->IsVisible());
  EXPECT_TRUE(outer->IsVisible());
}

// ---- Layout.

TEST_F(ContainerTest, VerticalLayoutStacksAndShiftsFollowingChildren) {
  SkinContainer* list = Build("List", {0, 99, 0, 199}, {{"layoutmanager", "vertical,4,10"}},
                              {{"A", {0, 49, 0, 19}}, {"B", {0, 49, 0, 19}}, {"C", {0, 49, 0, 19}}});
  Probe* a = Child(list, "A");
  Probe* b = Child(list, "B");
  Probe* c = Child(list, "C");
  // The second and third values are spacing and start: A begins at 10 and ends at 29, B follows
  // after 4 free rows at 34, C at 58.
  EXPECT_EQ(a->GetRect(), (SkinRect{0, 49, 10, 29}));
  EXPECT_EQ(b->GetRect(), (SkinRect{0, 49, 34, 53}));
  EXPECT_EQ(c->GetRect(), (SkinRect{0, 49, 58, 77}));
  // A grows from 20 to 30 rows, so each child behind it moves down by 10.
  a->Resize(50, 30);
  EXPECT_EQ(b->GetRect(), (SkinRect{0, 49, 44, 63}));
  EXPECT_EQ(c->GetRect(), (SkinRect{0, 49, 68, 87}));
  // Removing a laid-out child moves the following ones up by its height.
  b->Destroy();
  delete b;
  // Only B's 20 rows are taken off, 68 - 20 = 48, and the spacing that belonged to it stays.
  // Stacking afresh would give 44.
  EXPECT_EQ(c->GetRect(), (SkinRect{0, 49, 48, 67}));
}

TEST_F(ContainerTest, LayoutManagerPropertyTable) {
  struct Case {
    const char* value;
    int orientation;
    SkinRect second;
  };
  // Without a third value the start equals the spacing: A takes rows 4 to 23, B begins at 4 + 20 +
  // 4 = 28. The fourth value shifts across the stack, here to column 7. Horizontally B begins at 5
  // + 50 + 2 = 57. An unknown word means orientation 0, and the children stay where they are.
  for (const Case& c : {Case{"vertical,4", 1, {0, 49, 28, 47}}, Case{"vertical,4,0,7", 1, {7, 56, 24, 43}},
                        Case{"horizontal,2,5", 2, {57, 106, 0, 19}}, Case{"diagonal", 0, {0, 49, 0, 19}}}) {
    SCOPED_TRACE(c.value);
    SkinContainer* list = Build("L", {0, 199, 0, 199}, {{"layoutmanager", c.value}},
                                {{"A", {0, 49, 0, 19}}, {"B", {0, 49, 0, 19}}});
    EXPECT_EQ(list->GetLayoutOrientation(), c.orientation);
    EXPECT_EQ(Child(list, "B")->GetRect(), c.second);
    // Every pass builds its own container, so the old one leaves the root before the next is
    // added.
    list->Destroy();
    delete list;
  }
}

TEST_F(ContainerTest, MoveAndResizeBehavioursFollowAGrownContainer) {
  // Built by hand because the probes that Build makes carry no properties. Each child is created
  // with the box at 100 x 100, the size from which the growth is measured.
  auto* box = new SkinContainer();
  box->SetRect(0, 99, 0, 99);
  box->AddChild(new Probe(log_, "M", {10, 19, 10, 19}, Node({{"movebehaviour", "horizontal"}})));
  box->AddChild(new Probe(log_, "R", {30, 39, 10, 19}, Node({{"resizebehaviour", "horizontal"}})));
  box->AddChild(new Probe(log_, "Both", {50, 59, 50, 59}, Node({{"movebehaviour", "both"}})));
  Adopt(box, nullptr);
  // The box gains 100 columns and 50 rows. M shifts by 100 in x only, R keeps its left edge and
  // gets its right edge from 39 to 139, and Both moves by 100 and 50.
  box->Resize(200, 150);
  EXPECT_EQ(box->FindChildByName("M")->GetRect(), (SkinRect{110, 119, 10, 19}));
  EXPECT_EQ(box->FindChildByName("R")->GetRect(), (SkinRect{30, 139, 10, 19}));
  EXPECT_EQ(box->FindChildByName("Both")->GetRect(), (SkinRect{150, 159, 100, 109}));
}

// ---- Viewport.

TEST_F(ContainerTest, ScrollToTheCurrentOffsetDoesNothing) {
  SkinContainer* view = Build("View", {0, 99, 0, 99}, {{"viewport", "enabled"}}, {{"A", {0, 49, 0, 299}}});
  log_.clear();
  // The offset is 0, 0 already, so the call returns false and causes no painting.
  EXPECT_FALSE(view->ScrollTo(0, 0, false));
  EXPECT_EQ(log_, CallLog{});
  EXPECT_TRUE(view->ScrollTo(0, 40, false));
  EXPECT_EQ(view->GetViewportY(), 40);
  // The window repaints the part of the child that scrolled into view.
  ce::RunUntilIdle();
  // Painting happens in the message loop, so the log is read after it has run. The view's 100 rows
  // now show the child's rows 40 to 139.
  EXPECT_EQ(log_, (CallLog{"A paint {0, 49, 40, 139}"}));
  // The scroll state follows.
  EXPECT_EQ(view->Vertical().total, 300);
  EXPECT_EQ(view->Vertical().page, 100);
  EXPECT_EQ(view->Vertical().position, 40);
}

TEST_F(ContainerTest, ScrollMessagesMoveTheViewport) {
  SkinContainer* view = Build("View", {0, 99, 0, 99}, {{"viewport", "enabled"}}, {{"A", {0, 299, 0, 299}}});
  ScrollMessage down(ScrollMessage::kLine, nullptr, nullptr);
  down.direction = ScrollMessage::kDown;
  // The position is the offset to reach, not a step: sending the same message a second time
  // changes nothing. Each message moves just the axis of its direction.
  down.position = 30;
  EXPECT_TRUE(view->OnScroll(&down));
  ScrollMessage right(ScrollMessage::kLine, nullptr, nullptr);
  right.direction = ScrollMessage::kRight;
  right.position = 20;
  EXPECT_TRUE(view->OnScroll(&right));
  EXPECT_EQ(view->GetViewportX(), 20);
  EXPECT_EQ(view->GetViewportY(), 30);
  EXPECT_FALSE(view->OnScroll(&right));  // no change, nobody consumes the message
}

TEST_F(ContainerTest, FocusScrollsIntoViewWithAndWithoutTopLeft) {
  struct Case {
    const char* focus;
    bool topLeft;
    int expectedY;
  };
  // The content is 240 rows high and the view 100, so no offset exceeds 140. C3 ends at 139 and
  // needs 139 - 99 = 40 to be fully visible. With top-left its first row 100 becomes the offset;
  // C4 would need 150 and is held at 140.
  for (const Case& c : {Case{"C3", false, 40}, Case{"C3", true, 100}, Case{"C4", true, 140}}) {
    SCOPED_TRACE(std::string(c.focus) + (c.topLeft ? " top-left" : ""));
    Properties properties{{"viewport", "onfocus"}};
    if (c.topLeft) properties.push_back({"vptopleftproperty", "yes"});
    SkinContainer* view = Build("View", {0, 99, 0, 99}, properties,
                                {{"C1", {0, 49, 0, 39}}, {"C2", {0, 49, 50, 89}}, {"C3", {0, 49, 100, 139}},
                                 {"C4", {0, 49, 150, 189}}, {"C5", {0, 49, 200, 239}}});
    frame_->SetFocus(view->FindChildByName(c.focus));
    EXPECT_EQ(view->GetViewportY(), c.expectedY);
    // Takes the focus away first, so that the frame does not point at a child that is about to be
    // deleted.
    frame_->SetFocus(nullptr);
    view->Destroy();
    delete view;
  }
}

// A scroll bar's view of the container: the last focus position handed to it.
class FocusPositionBar : public SkinElement, public ScrollStateReceiver {
 public:
  void SetScrollState(int, int, int, int, int focusPosition) override { focus = focusPosition; }
  // Starts at a value that is no position, so the 0 expected below can only come from a call.
  int focus = -1;
};

// The scroll bars of a viewport that follows the focus mark the child that has it, also when the
// viewport is recalculated later (a child shown or hidden), not the middle of the page.
TEST_F(ContainerTest, TheViewportMarksTheFocusedChildOnItsScrollBars) {
  SkinContainer* view = Build("View", {0, 99, 0, 99}, {{"viewport", "onfocus"}},
                              {{"C1", {0, 49, 0, 39}}, {"C2", {0, 49, 50, 89}}, {"C3", {0, 49, 100, 139}}});
  FocusPositionBar bar;
  view->AddVerticalBar(&bar);
  frame_->SetFocus(view->FindChildByName("C1"));
  EXPECT_EQ(view->GetRememberedFocusChild(), view->FindChildByName("C1"));
  view->RecalcViewport();
  EXPECT_EQ(bar.focus, 0);
  // The bar is a local that is destroyed before the container, so it has to be taken off the list
  // first.
  view->RemoveBar(&bar);
}

TEST_F(ContainerTest, FocusInANestedScrollingContainerScrollsBoth) {
  SkinContainer* outer = Build("Outer", {0, 99, 0, 99}, {{"viewport", "onfocus"}}, {{"Top", {0, 49, 0, 19}}});
  SkinContainer* inner =
      Build("Inner", {0, 99, 150, 199}, {{"viewport", "onfocus"}}, {{"E", {0, 49, 100, 119}}}, outer);
  // The inner container was added after the outer one had been built, so the outer viewport is
  // measured again to include rows 150 to 199.
  outer->RecalcViewport();
  frame_->SetFocus(inner->FindChildByName("E"));
  // E ends at row 119 and the inner view has 50 rows: 119 - 49 = 70. The inner container ends at
  // row 199 of the outer one, which gives 199 - 99 = 100 there.
  EXPECT_EQ(inner->GetViewportY(), 70);
  EXPECT_EQ(outer->GetViewportY(), 100);
}

TEST_F(ContainerTest, MoveWithViewportChildrenStayInPlace) {
  auto* view = new SkinContainer(Node({{"viewport", "enabled"}}));
  view->SetRect(0, 99, 0, 99);
  view->AddChild(new Probe(log_, "Badge", {0, 9, 0, 9}, Node({{"movewithvp", "yes"}})));
  view->AddChild(new Probe(log_, "Content", {0, 49, 0, 299}));
  Adopt(view, nullptr);
  view->ScrollTo(0, 50, false);
  // The rectangle moves by the scroll offset, which keeps the badge at the same place on screen.
  // Ordinary content keeps its rectangle and moves on screen instead.
  EXPECT_EQ(view->FindChildByName("Badge")->GetRect(), (SkinRect{0, 9, 50, 59}));
  EXPECT_EQ(view->FindChildByName("Content")->GetRect(), (SkinRect{0, 49, 0, 299}));
}

}  // namespace
