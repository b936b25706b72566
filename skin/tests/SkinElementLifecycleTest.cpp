// Creating, loading, destroying and deleting elements.
#include <gtest/gtest.h>

#include "skin/SkinMessage.h"
#include "skin/SkinMessageHandler.h"
#include "support/ElementTest.h"

namespace {

class SkinElementLifecycle : public ElementTest {};

// An element can be created once its parent is. A refused Create registers nothing, so the number
// stays -1 and the same object can simply be asked again later.
TEST_F(SkinElementLifecycle, CreateWaitsForTheParentAndInheritsItsColours) {
  FakeContainer area(log_, "Area", {0, 99, 0, 99});
  root_.Adopt(area);
  Colour red;
  red.SetRgba(255, 0, 0, 255);
  Colour grey;
  grey.SetRgba(128, 128, 128, 200);
  // Both colours are set before the child exists, and grey differs from the child's own blue, so
  // an inherited background would show in the check below.
  area.SetTextColour(red);
  area.SetBackgroundColour(grey);

  TestNode node(Properties{{"coordinates", "5,5,10,10"}, {"bgcolor", "0,0,255"}});
  SkinElement element(&node);
  area.Adopt(element);
  EXPECT_EQ(element.Create(), SkinElement::kNotYet) << "the parent is not created";
  EXPECT_FALSE(element.IsCreated());
  EXPECT_EQ(element.GetNumber(), -1);

  ASSERT_EQ(area.Create(), SkinElement::kCreated);
  ASSERT_EQ(element.Create(), SkinElement::kCreated);
  EXPECT_TRUE(element.IsCreated());
  EXPECT_EQ(frame_.Registered(element.GetNumber()), &element);
  EXPECT_EQ(Describe(element.GetTextColour()), "255,0,0") << "unset: the parent's";
  EXPECT_EQ(element.GetTextColour().alpha, 255);
  EXPECT_EQ(Describe(element.GetBackgroundColour()), "0,0,255") << "its own stays";
  EXPECT_EQ(element.Create(), SkinElement::kCreated) << "a second create changes nothing";

  SkinElement late;
  // SetParent gives the element no frame directly and root_ never adopts it, so the frame it
  // reports after Create must have been fetched through the parent.
  late.SetParent(&area);
  ASSERT_EQ(late.Create(), SkinElement::kCreated);
  EXPECT_EQ(late.GetFrame(), &frame_) << "the container's frame";
  EXPECT_EQ(frame_.Registered(late.GetNumber()), &late);

  SkinElement orphan;
  // The opposite case of late: the frame is known but the parent is not, and the frame alone is
  // not enough.
  orphan.SetFrame(&frame_);
  EXPECT_EQ(orphan.Create(), SkinElement::kNotYet) << "without parent only the frame's root is created";
}

TEST_F(SkinElementLifecycle, CreateSelectsAFontAndFallsBackToFontZero) {
  // The frame offers three fonts. Id 7 in the second case and id 9 in the last are missing on
  // purpose.
  frame_.fontIds = {0, 3, 5};
  struct Case {
    const char* name;
    Properties properties;
    // A negative id means that the parent is left without a font.
    int parentFont;
    int expected;
  };
  const Case cases[] = {
      {"the node's font", {{"font", "5"}}, 3, 5},
      {"a font the frame lacks falls back to 0", {{"font", "7"}}, 3, 0},
      {"none given: the parent's", {}, 3, 3},
      {"none given and none at the parent: 0", {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeContainer parent(log_, "Parent", {0, 99, 0, 99});
    root_.Adopt(parent);
    ASSERT_EQ(parent.Create(), SkinElement::kCreated);
    if (c.parentFont >= 0) {
      ASSERT_TRUE(parent.SetFont(c.parentFont));
    } else {
      // The parent is already created here, so its font reference is cleared by hand. SetFont(9)
      // must then fail, because 9 is not among 0, 3 and 5, and must leave the parent without a
      // font.
      parent.SetFontRef(nullptr);
      EXPECT_FALSE(parent.SetFont(9));
    }
    TestNode node(c.properties);
    SkinElement element(&node);
    AddAndCreate(element, &parent);
    EXPECT_EQ(element.GetFontId(), c.expected);
    // The fallback must give a usable font, not just the number 0: even with no font at the parent
    // the reference is set.
    EXPECT_NE(element.GetFontRef(), nullptr);
  }
}

// The form description is looked up under the element's name. Its font 6 wins over font 4 of the
// element's own node, and as the frame has both, the result shows precedence and not a fallback.
TEST_F(SkinElementLifecycle, AContainerTakesTheFontOfItsFormDescription) {
  frame_.fontIds = {0, 4, 6};
  TestNode form(Properties{{"font", "6"}});
  frame_.formNodes["MainMenu"] = &form;
  // The base constructor takes no node and no container flag, so the derived constructor sets
  // these inherited members itself before Create reads them.
  struct Container : FakeContainer {
    Container(CallLog& log, SkinNode* node) : FakeContainer(log, "MainMenu", {0, 9, 0, 9}) {
      isContainer_ = true;
      node_ = node;
    }
  };
  TestNode own(Properties{{"font", "4"}});
  Container container(log_, &own);
  AddAndCreate(container);
  EXPECT_EQ(container.GetFontId(), 6);
}

// Coordinates are given as x, y, width, height, while a SkinRect holds x1, x2, y1, y2 with both
// edges included. So "10,20,30,40" spans x from 10 to 10 + 30 - 1 = 39 and y from 20 to 20 + 40 -
// 1 = 59.
TEST_F(SkinElementLifecycle, CreateFixesTheRectangleAndRemembersTheCreationSize) {
  struct Case {
    const char* coordinates;
    SkinRect expected;
  };
  const Case cases[] = {
      {nullptr, {0, 0, 0, 0}},
      {"10,20,30,40", {10, 39, 20, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coordinates ? c.coordinates : "no coordinates");
    // A missing attribute is tested with an empty property list, which is not the same as an
    // attribute with an empty value.
    TestNode node(c.coordinates ? Properties{{"coordinates", c.coordinates}} : Properties{});
    SkinElement element(&node);
    AddAndCreate(element);
    EXPECT_EQ(element.GetRect(), c.expected);
    EXPECT_EQ(element.GetMinWidth(), c.expected.Width());
    EXPECT_EQ(element.GetMinHeight(), c.expected.Height());
    EXPECT_EQ(element.GetCreatedX(), c.expected.x1);
    EXPECT_EQ(element.GetCreatedY(), c.expected.y1);
  }

  SkinElement negative;
  // One negative edge is enough: x1 = -5 discards the whole rectangle, including the three valid
  // edges.
  negative.SetRect(-5, 10, 0, 10);
  AddAndCreate(negative);
  EXPECT_EQ(negative.GetRect(), (SkinRect{0, 0, 0, 0})) << "any negative edge";

  // The creation size is the smallest size from then on.
  TestNode sized(Properties{{"coordinates", "0,0,40,20"}});
  SkinElement element(&sized);
  AddAndCreate(element);
  // Both requested sizes lie below the 40 by 20 of the creation, so the resize is raised back to
  // that minimum.
  element.Resize(10, 5);
  EXPECT_EQ(element.GetWidth(), 40);
  EXPECT_EQ(element.GetHeight(), 20);
}

TEST_F(SkinElementLifecycle, CreateMakesTheWindowAndAnOwnSurfaceWhenAsked) {
  {
    TestNode node(Properties{{"text", "Title"}});
    SkinElement element(&node);
    RecordingForm form(log_);
    // The form is attached before Create, so creating the element also creates the form's window
    // and hands back its error code.
    element.AttachForm(&form, 0);
    root_.Adopt(element);
    form.createResult = 3;
    Clear();
    EXPECT_EQ(element.Create(), 3) << "the window's error";
    EXPECT_FALSE(element.IsCreated());
    // The failed attempt has already registered the element. The number is kept for comparison,
    // because the retry must reuse it and not register a second time.
    const int number = element.GetNumber();
    form.createResult = 0;
    EXPECT_EQ(element.Create(), SkinElement::kCreated);
    EXPECT_EQ(element.GetNumber(), number) << "registered once";
    // Two attempts give two window creations, but the title is set just once, after the one that
    // succeeded.
    EXPECT_EQ(Only("form"), (CallLog{"form create", "form create", "form title Title"}));
    // The form is declared after the element and is therefore destroyed first. Detaching it keeps
    // the element from holding a pointer to a dead form.
    element.DetachForm(0);
  }
  struct Case {
    const char* name;
    Properties properties;
    int doubleBuffer;
    bool ownSurface;
  };
  const Case cases[] = {
      {"plain: no canvas yet", {}, 0, false},
      {"usedib", {{"usedib", "1"}}, 0, true},
      {"double buffering of the frame", {}, 1, true},
      {"elementusesdib no refuses it", {{"usedib", "1"}, {"elementusesdib", "no"}}, 1, false},
      {"elementusesdib anything else", {{"usedib", "1"}, {"elementusesdib", "yes"}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_.doubleBufferMode = c.doubleBuffer;
    TestNode node(c.properties);
    SkinElement element(&node);
    element.SetName("Element");
    Clear();
    AddAndCreate(element);
    EXPECT_EQ(!Only("canvas own surface").empty(), c.ownSurface);
    // A canvas can exist without an own surface. With elementusesdib "no" and double buffering on,
    // no surface is logged, yet a canvas is there; in the plain case both are missing.
    EXPECT_EQ(element.GetCanvas() != nullptr, c.ownSurface || c.doubleBuffer == 1);
  }
}

// Joining needs both a group kind and a groupid in the node. The group then also acts as a message
// handler of the element, so leaving the group has to remove that handler too.
TEST_F(SkinElementLifecycle, GroupedElementsJoinTheirGroupWhenCreated) {
  TestNode node(Properties{{"name", "Radio"}, {"groupid", "5"}});
  SkinElement element(&node);
  element.SetGroupKind(2);
  AddAndCreate(element);
  EXPECT_EQ(Only("join group"), CallLog{"join group Radio"});
  ASSERT_NE(element.GetGroup(), nullptr);
  EXPECT_EQ(element.GetHandlers(), std::vector<SkinMessageHandler*>{element.GetGroup()});
  element.Destroy();
  EXPECT_EQ(element.GetGroup(), nullptr);
  EXPECT_TRUE(element.GetHandlers().empty());
  // Destroy takes the frame away from the element, so it has to be added to the tree again before
  // it can be created. A handler left over from the first round would make the count 2.
  AddAndCreate(element);
  EXPECT_EQ(element.GetHandlers().size(), 1u) << "joined again, once";

  TestNode ungrouped(Properties{{"name", "Plain"}});
  SkinElement plain(&ungrouped);
  plain.SetGroupKind(2);
  Clear();
  AddAndCreate(plain);
  EXPECT_TRUE(Only("join group").empty()) << "no group id";
}

// Without a form OnLoaded answers true; with one it passes on the form's answer. The message goes
// out in both cases, even when the form says false, hence two entries in the recorder.
TEST_F(SkinElementLifecycle, LoadingAsksTheFormAndSendsMessageOne) {
  SkinElement element;
  TypeRecorder recorder;
  element.AddHandler(&recorder);
  AddAndCreate(element);
  EXPECT_TRUE(element.OnLoaded());
  EXPECT_TRUE(element.IsLoaded());

  RecordingForm form(log_);
  form.windowCreated = true;
  form.loadAnswer = false;
  element.AttachForm(&form, 0);
  EXPECT_FALSE(element.OnLoaded()) << "the form's answer";
  element.DetachForm(0);
  EXPECT_EQ(recorder.types, (std::vector<int>{SkinMessage::kLoaded, SkinMessage::kLoaded}));
}

TEST_F(SkinElementLifecycle, DestroyMovesTheFocusAwayAndUnregisters) {
  TestNode firstNode(Properties{{"name", "First"}});
  TestNode secondNode(Properties{{"name", "Second"}});
  SkinElement first(&firstNode);
  SkinElement second(&secondNode);
  TypeRecorder recorder;
  first.AddHandler(&recorder);
  AddAndCreate(first);
  AddAndCreate(second);
  first.OnLoaded();
  RecordingForm form(log_);
  form.windowCreated = true;
  first.AttachForm(&form, 0);
  frame_.SetFocus(&second);
  frame_.SetFocus(&first);  // second is the previously focused element
  // The test frame hands the focus to whatever nextFocus names when it is asked to move on from an
  // element.
  frame_.nextFocus = &second;
  root_.remembered = &first;
  // Read before Destroy, which resets the number to -1; afterwards the old slot in the frame could
  // not be looked up.
  const int number = first.GetNumber();
  Clear();

  // All references to the element have to go: its registration, the focus, and the pointer
  // remembered by the root. The frame pointer is cleared as well, though the frame is still needed
  // for the steps in the log.
  first.Destroy();
  EXPECT_EQ(recorder.types.back(), SkinMessage::kDestroyed);
  EXPECT_FALSE(first.IsCreated());
  EXPECT_FALSE(first.IsLoaded());
  EXPECT_EQ(first.GetNumber(), -1);
  EXPECT_EQ(frame_.Registered(number), nullptr);
  EXPECT_EQ(frame_.focused, &second);
  EXPECT_EQ(root_.remembered, nullptr);
  EXPECT_EQ(first.GetFrame(), nullptr);
  // The whole log is compared, so the order counts: the form ends its load first, and the focus
  // moves on last, when the element is already unregistered. The group is left even though this
  // element never joined one.
  EXPECT_EQ(log_, (CallLog{"form end load", "unregister First", "leave group First", "forget pointer First",
                           "focus next from First"}));
  // Destroy leaves the form attached, and the form goes out of scope before the element does.
  first.DetachForm(0);

  // The only focusable element: the focus goes to none.
  SkinElement lone;
  lone.SetName("Lone");
  AddAndCreate(lone);
  frame_.SetFocus(&lone);
  frame_.nextFocus = nullptr;
  lone.Destroy();
  EXPECT_EQ(frame_.focused, nullptr);

  // The previously focused element is replaced by the focused one.
  SkinElement earlier;
  AddAndCreate(earlier);
  frame_.SetFocus(&earlier);
  frame_.SetFocus(&second);
  // At this point earlier is the previous element and second the focused one. Removing earlier
  // must not leave a dangling pointer, so both entries name second afterwards.
  earlier.Destroy();
  EXPECT_EQ(frame_.previous, &second);
  EXPECT_EQ(frame_.focused, &second);

  // Created again after a destroy.
  AddAndCreate(first);
  EXPECT_TRUE(first.IsCreated());
  EXPECT_NE(first.GetNumber(), -1);
}

TEST_F(SkinElementLifecycle, DeletionLeavesTheParentAndDeletesAnOwnedForm) {
  // Counts its destructor calls through a reference, because the form itself is gone when the
  // count is checked.
  struct CountingForm : RecordingForm {
    CountingForm(CallLog& log, int& deleted) : RecordingForm(log), deleted_(deleted) {}
    ~CountingForm() override { ++deleted_; }
    int& deleted_;
  };
  int deleted = 0;
  {
    SkinElement element;
    element.SetName("Gone");
    root_.Adopt(element);
    // The form comes from the heap because the element is told to own it and deletes it. A form on
    // the stack must not be combined with SetOwnsForm(true).
    element.AttachForm(new CountingForm(log_, deleted), 0);
    element.SetOwnsForm(true);
    element.SetText("text", false);
    Clear();
  }
  EXPECT_EQ(deleted, 1);
  // The form is detached before the element leaves its parent.
  EXPECT_EQ(log_, (CallLog{"form detach", "remove child Gone"}));

  // An owned name is freed with the element (the sanitizer build checks it).
  auto* owned = new SkinElement();
  // Four letters and the terminating zero, allocated with new[] because ownership passes to the
  // element two lines further down.
  char* name = new char[5]{'N', 'a', 'm', 'e', 0};
  owned->SetName(name);
  // The second argument suppresses the change: the bits stay 0 here, while the same call with
  // false takes effect.
  owned->SetOwnsName(1, true);
  EXPECT_EQ(owned->GetOptionBits(), 0) << "suppressed";
  owned->SetOwnsName(3, false);
  // The value 3 is not stored as given; bit 1 alone is set, so no neighbouring option is switched
  // on by accident.
  EXPECT_EQ(owned->GetOptionBits(), 1);
  delete owned;
}

// Here the element is deleted while created and focused, without a Destroy before it. The
// destructor must clear the registration and the focus by itself, but unlike Destroy it does not
// ask for the next focus.
TEST_F(SkinElementLifecycle, DeletingACreatedElementLeavesNoReferenceInTheFrame) {
  int number = -1;
  {
    SkinElement element;
    element.SetName("Short-lived");
    AddAndCreate(element);
    frame_.SetFocus(&element);
    // Copied out of the block, since the element no longer exists when the slot is checked.
    number = element.GetNumber();
  }
  EXPECT_EQ(frame_.Registered(number), nullptr);
  EXPECT_EQ(frame_.focused, nullptr);
  EXPECT_EQ(Only("forget"), (CallLog{"forget pointer Short-lived", "forget focus Short-lived"}));
  EXPECT_TRUE(Only("focus next").empty()) << "nobody is told while the element goes";
}

// The search starts at the element and climbs through the parents, so the nearest form wins: the
// root's form is found until the area has one. GetFrameForm gives the root's form.
TEST_F(SkinElementLifecycle, FormsAreFoundUpTheTree) {
  FakeContainer area(log_, "Area", {0, 9, 0, 9});
  root_.Adopt(area);
  SkinElement element;
  area.Adopt(element);
  EXPECT_EQ(element.FindForm(), nullptr);
  RecordingForm rootForm(log_);
  RecordingForm areaForm(log_);
  root_.AttachForm(&rootForm, 0);
  EXPECT_EQ(element.FindForm(), &rootForm);
  EXPECT_EQ(element.GetFrameForm(), &rootForm);
  area.AttachForm(&areaForm, 0);
  EXPECT_EQ(element.FindForm(), &areaForm);
  // area and root_ outlive the two local forms, so both must let go of them before the test ends.
  area.DetachForm(0);
  root_.DetachForm(0);
  EXPECT_EQ(element.FindForm(), nullptr);
}

}  // namespace
