// The focus ring's order and moves, the focus renderers and the hard-key hot keys of a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/surface/Surface.h"
#include "platform/Windows.h"
#include "skin/FocusElement.h"
#include "skin/FocusRenderer.h"
#include "skin/FocusRing.h"
#include "skin/HotKeyMap.h"
#include "skin/KeyNames.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinMessage.h"
#include "support/FrameTest.h"

namespace {

class FocusTest : public FrameTest {
 protected:
  // The names along the ring from the focused element, as many as there are elements.
  std::vector<std::string> Sequence(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // Each step starts from the current focus, so a caller who wants the sequence to begin with
      // the first element has to focus the last one beforehand.
      frame_->FocusNext(nullptr);
      SkinElement* focused = frame_->GetFocusedElement();
      // A dash stands for no focus as well as for an element without a name, so a lost focus shows
      // up in the comparison instead of crashing it.
      names.push_back(focused && focused->GetName() ? focused->GetName() : "-");
    }
    return names;
  }
  // The same backwards.
  std::vector<std::string> BackSequence(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // The walk begins one step before the focused element, which therefore comes last when the
      // count covers the whole ring.
      frame_->FocusPrevious(nullptr);
      SkinElement* focused = frame_->GetFocusedElement();
      names.push_back(focused && focused->GetName() ? focused->GetName() : "-");
    }
    return names;
  }
};

TEST_F(FocusTest, ReadingOrderWhateverTheCreationOrder) {
  // Rectangles are given as x1, x2, y1, y2 with both ends included. A and B share the top row,
  // with B further right, and C lies at row 50, so the reading order is A, B, C for each order of
  // creation.
  const std::vector<std::vector<std::pair<const char*, SkinRect>>> orders = {
      {{"A", {0, 9, 0, 9}}, {"B", {100, 109, 0, 9}}, {"C", {0, 9, 50, 59}}},
      {{"C", {0, 9, 50, 59}}, {"B", {100, 109, 0, 9}}, {"A", {0, 9, 0, 9}}},
      {{"B", {100, 109, 0, 9}}, {"C", {0, 9, 50, 59}}, {"A", {0, 9, 0, 9}}},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0].first);
    SkinContainer* box = AddContainer("Box", {0, 199, 0, 199}, nullptr, Node({{"focusorder", "lefttoprightbottom"}}));
    for (const auto& [name, rect] : order) Add(name, rect, box);
    // C is the last in reading order; the first step from it wraps round the ring to A.
    frame_->SetFocus(box->FindChildByName("C"));
    EXPECT_EQ(Sequence(3), (std::vector<std::string>{"A", "B", "C"}));
    // The box leaves the frame before the next round, so the elements of one order cannot turn up
    // in the ring of the next.
    box->Destroy();
    delete box;
  }
}

// A container "Box" (0..299 square) holding the listed elements; parent null means the box.
struct TreeItem {
  const char* name;
  // A parent has to stand earlier in the list than its children: the tests look it up in a map
  // that gives null for a name not yet entered.
  const char* parent;
  SkinRect rect;
  bool container;
};

TEST_F(FocusTest, RingOrderOfATreeRegisteredAsAWhole) {
  struct Case {
    const char* label;
    const char* focusOrder;
    std::vector<TreeItem> items;
    // Lists only the elements the focus stops at. Containers are left out because they do not take
    // the focus by default, and the length is also the number of steps walked.
    std::vector<std::string> sequence;
  };
  // With this tree the ring becomes A, B, a1, a2: B is placed directly behind its sibling A and so
  // pushes A's children back. A itself is passed over, which leaves B, a1, a2.
  const std::vector<TreeItem> nested = {
      {"A", nullptr, {0, 49, 0, 49}, true},
      {"a1", "A", {0, 9, 0, 9}, false},
      {"a2", "A", {20, 29, 0, 9}, false},
      {"B", nullptr, {100, 109, 0, 9}, false},
  };
  // The nested reading order follows the same pattern: the siblings A, B and C are ordered first,
  // and a1 and a2 come after the whole group although they lie above C.
  const std::vector<Case> cases = {
      // Each child goes right after its earlier sibling, ahead of that sibling's own children.
      {"registration order", nullptr, nested, {"B", "a1", "a2"}},
      {"insert", "insert", nested, {"B", "a1", "a2"}},
      {"reading order, flat",
       "lefttoprightbottom",
       {{"C", nullptr, {0, 9, 50, 59}, false},
        {"B", nullptr, {100, 109, 0, 9}, false},
        {"A", nullptr, {0, 9, 0, 9}, false}},
       {"A", "B", "C"}},
      {"reading order, nested",
       "lefttoprightbottom",
       {{"A", nullptr, {0, 49, 0, 49}, true},
        {"a1", "A", {0, 9, 0, 9}, false},
        {"a2", "A", {20, 29, 0, 9}, false},
        {"B", nullptr, {100, 109, 0, 9}, false},
        {"C", nullptr, {0, 9, 100, 109}, false}},
       {"B", "C", "a1", "a2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without a focus order the container is built from no node at all, so the first case covers
    // the default.
    auto* box = c.focusOrder ? new SkinContainer(Node({{"focusorder", c.focusOrder}})) : new SkinContainer();
    box->SetName("Box");
    box->SetRect(0, 299, 0, 299);
    // Maps names to containers so that later items can find their parent; the box is entered under
    // the name that stands for a null parent.
    std::map<std::string, SkinContainer*> containers{{"Box", box}};
    for (const TreeItem& item : c.items) {
      SkinElement* element = nullptr;
      if (item.container) {
        auto* container = new SkinContainer();
        container->SetName(item.name);
        container->SetRect(item.rect.x1, item.rect.x2, item.rect.y1, item.rect.y2);
        containers[item.name] = container;
        element = container;
      } else {
        element = new Probe(log_, item.name, item.rect);
      }
      containers[item.parent ? item.parent : "Box"]->AddChild(element);
    }
    // As a form is shown: the whole tree joins the ring before it is created.
    root_->AddChild(box);
    frame_->GetFocusManager()->Register(box, nullptr, true);
    ASSERT_EQ(box->Create(), SkinElement::kCreated);
    box->OnLoaded();
    // The focus starts on the last expected element, so the walk opens with the first.
    frame_->SetFocus(box->FindChildByName(c.sequence.back().c_str()));
    EXPECT_EQ(Sequence(static_cast<int>(c.sequence.size())), c.sequence);
    box->Destroy();
    delete box;
  }
}

TEST_F(FocusTest, MovingAnElementOfAReadingOrderContainerMovesItsPlaceInTheRing) {
  struct Case {
    const char* label;
    std::vector<TreeItem> items;  // created one after the other
    const char* moved;
    // The position the moved element is given, in the same coordinates as its rectangle's x1 and
    // y1.
    int x, y;
    // The expected rings on either side of the move; they hold the same names, only in another
    // order.
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"element",
       {{"A", nullptr, {0, 9, 0, 9}, false},
        {"B", nullptr, {100, 109, 0, 9}, false},
        {"C", nullptr, {0, 9, 50, 59}, false}},
       "A", 200, 60,
       {"A", "B", "C"},
       {"B", "C", "A"}},
      // The container takes its children along.
      {"container",
       {{"B", nullptr, {100, 109, 0, 9}, false},
        {"A", nullptr, {0, 49, 50, 99}, true},
        {"a1", "A", {0, 9, 0, 9}, false}},
       "A", 0, 0,
       {"B", "a1"},
       {"a1", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SkinContainer* box = AddContainer("Box", {0, 299, 0, 299}, nullptr, Node({{"focusorder", "lefttoprightbottom"}}));
    std::map<std::string, SkinContainer*> containers{{"Box", box}};
    // Here the elements join a box that is already part of the frame, one by one, unlike the tree
    // above that is registered in one go.
    for (const TreeItem& item : c.items) {
      SkinContainer* parent = containers[item.parent ? item.parent : "Box"];
      if (item.container) {
        containers[item.name] = AddContainer(item.name, item.rect, parent);
      } else {
        Add(item.name, item.rect, parent);
      }
    }
    frame_->SetFocus(box->FindChildByName(c.before.back().c_str()));
    EXPECT_EQ(Sequence(static_cast<int>(c.before.size())), c.before);
    // In the first case A goes to row 60, below C at row 50, and drops from first to last. In the
    // second the container A rises from row 50 to row 0, left of B at column 100, so its child a1
    // now precedes B.
    box->FindChildByName(c.moved)->Move(c.x, c.y);
    // The order has changed, so the walk needs a new starting point: the element that is now last.
    frame_->SetFocus(box->FindChildByName(c.after.back().c_str()));
    EXPECT_EQ(Sequence(static_cast<int>(c.after.size())), c.after);
    box->Destroy();
    delete box;
  }
}

TEST_F(FocusTest, KeysPressesAndCandidates) {
  Probe* a = Add("A", {0, 9, 0, 9});
  Probe* b = Add("B", {20, 29, 0, 9}, nullptr, Node({{"disablefocus", "1"}}));
  Probe* c = Add("C", {40, 49, 0, 9});
  FocusManager* focus = frame_->GetFocusManager();
  frame_->SetFocus(a);
  // The next candidate passes over an element whose focus is disabled.
  EXPECT_EQ(focus->NextCandidate(nullptr), c);
  // Backwards from A the ring wraps to C, so both directions give the same answer here. Asking for
  // a candidate does not move the focus, as the hot key test below still finds it on A.
  EXPECT_EQ(focus->PreviousCandidate(nullptr), c);
  (void)b;

  SEV_HOTKEY next;
  next.key = FocusRing::kDefaultNextKey;
  focus->DisableKeys();
  // With the keys disabled the hot key is answered with the element that has the focus already,
  // and no change is reported.
  EXPECT_EQ(focus->OnHotKey(&next), a);
  EXPECT_FALSE(focus->IsFocusChanged());
  focus->EnableKeys();
  // The same message now moves the focus from A to C, again past B.
  EXPECT_EQ(focus->OnHotKey(&next), c);

  // A pointer up never moves the focus; a press does.
  SEV_MOUSE up;
  up.action = SEV_MOUSE::kUp;
  // The focus is on C from the hot key, and the release over A leaves it there. Only the press
  // below brings it to A.
  EXPECT_EQ(focus->OnPointer(&up, a), c);
  SEV_MOUSE down;
  down.action = SEV_MOUSE::kDown;
  EXPECT_EQ(focus->OnPointer(&down, a), a);
}

TEST_F(FocusTest, APressOnAnElementThatCannotTakeTheFocusFocusesItsNearestAncestorThatCan) {
  // Containers start without focus permission; this one asks for it.
  SkinContainer* outer = AddContainer("Outer", {0, 99, 0, 99});
  SkinContainer* inner = AddContainer("Inner", {0, 49, 0, 49}, outer, Node({{"enablefocus", "1"}}));
  Probe* text = Add("Text", {0, 9, 0, 9}, inner);
  // The search goes up from Text, which refuses the focus, and stops at Inner. Outer was given no
  // permission, so it could not serve as the answer.
  text->SetCanTakeFocus(false);
  SEV_MOUSE down;
  down.action = SEV_MOUSE::kDown;
  EXPECT_EQ(frame_->GetFocusManager()->OnPointer(&down, text), inner);
}

// A container that may take the focus hands it to a child: the keys pass through its children in
// both directions, and focusing the container again returns to the child that had the focus.
TEST_F(FocusTest, AFocusableContainerHandsTheFocusToTheChildItRemembers) {
  Probe* a = Add("A", {0, 9, 0, 9});
  SkinContainer* box = AddContainer("Box", {0, 99, 20, 99}, nullptr, Node({{"enablefocus", "1"}}));
  Probe* b1 = Add("b1", {0, 9, 0, 9}, box);
  Probe* b2 = Add("b2", {20, 29, 0, 9}, box);
  Probe* c = Add("C", {0, 9, 120, 129});
  frame_->SetFocus(a);
  // Box may take the focus and yet is no stop of its own: the walk goes from A straight to its
  // child b1.
  EXPECT_EQ(Sequence(3), (std::vector<std::string>{"b1", "b2", "C"}));
  // Stepping back from b1 has to get past Box to A; a container that handed the focus to its child
  // again would hold the walk inside.
  EXPECT_EQ(BackSequence(3), (std::vector<std::string>{"b2", "b1", "A"}));

  frame_->SetFocus(b2);
  EXPECT_EQ(box->GetRememberedFocusChild(), b2);
  // Each level remembers only its direct child: the root points to Box and Box to b2. Following
  // that chain leads back to the element that had the focus.
  EXPECT_EQ(root_->GetRememberedFocusChild(), box);
  frame_->SetFocus(c);
  EXPECT_EQ(root_->GetRememberedFocusChild(), c);
  EXPECT_EQ(box->GetRememberedFocusChild(), b2) << "a container keeps its child while the focus is elsewhere";
  // Focusing the container ends on b2, the child it still remembers, not on its first child.
  frame_->SetFocus(box);
  EXPECT_EQ(frame_->GetFocusedElement(), b2);
  EXPECT_TRUE(frame_->GetFocusManager()->IsFocusChanged());

  // Without a focus the container of the last one forgets it; the ones above still lead to it.
  frame_->SetFocus(nullptr);
  EXPECT_EQ(frame_->GetFocusedElement(), nullptr);
  EXPECT_EQ(box->GetRememberedFocusChild(), nullptr);
  EXPECT_EQ(root_->GetRememberedFocusChild(), box);
  frame_->SetFocus(box);
  // Box has forgotten b2, so it falls back to its first child b1.
  EXPECT_EQ(frame_->GetFocusedElement(), b1);

  // A press inside the container focuses the pressed child and the container remembers it.
  SEV_MOUSE down;
  down.action = SEV_MOUSE::kDown;
  EXPECT_EQ(frame_->GetFocusManager()->OnPointer(&down, b2), b2);
  EXPECT_EQ(box->GetRememberedFocusChild(), b2);
}

TEST_F(FocusTest, AFocusElementMovesTheFocusOnTheReleaseOfItsKeys) {
  auto* field = new FocusElement(Node({{"kfocusnext", "down"}, {"kfocusprev", "up"}}));
  field->SetName("Field");
  field->SetRect(0, 9, 0, 9);
  // The field has to be in the frame's ring before its keys can move the focus anywhere.
  Adopt(field, nullptr);
  Probe* after = Add("After", {20, 29, 0, 9});
  Probe* before = Add("Before", {40, 49, 0, 9});
  (void)before;
  EXPECT_EQ(field->GetKind(), FocusElement::kKind);
  frame_->SetFocus(field);
  struct Case {
    const char* key;
    int down;
    bool consumed;
    const char* focused;
  };
  // The cases build on each other, as the focus is not reset between them: the press leaves it on
  // Field, the release moves it to After, and the release of a key that is not a focus key is left
  // unconsumed and changes nothing.
  const Case cases[] = {{"down", 1, false, "Field"}, {"down", 0, true, "After"}, {"enter", 0, false, "After"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.down ? " pressed" : " released"));
    KeyMessage key(KeyNameToCode(c.key), c.down, 0, nullptr, nullptr, 0);
    EXPECT_EQ(field->HandleMessage(&key), c.consumed);
    EXPECT_STREQ(frame_->GetFocusedElement()->GetName(), c.focused);
  }
  frame_->SetFocus(field);
  // The second argument is 0 for a release, the state in which the focus keys act.
  KeyMessage up(KeyNameToCode("up"), 0, 0, nullptr, nullptr, 0);
  EXPECT_TRUE(field->HandleMessage(&up));
  EXPECT_NE(frame_->GetFocusedElement(), field);
  EXPECT_NE(frame_->GetFocusedElement(), after);  // backwards, round the ring
  // Without keys nothing is consumed.
  FocusElement plain;
  // This is the release that Field consumed above, so the refusal comes from the missing key
  // settings and not from the message.
  KeyMessage any(KeyNameToCode("down"), 0, 0, nullptr, nullptr, 0);
  EXPECT_FALSE(plain.HandleMessage(&any));
}

TEST_F(FocusTest, FocusFrameSizesByPlatform) {
  struct Case {
    int platform;
    int size;
    bool drawn;
  };
  // The smallest size that gets a frame depends on the platform: 5 pixels on platform 7, where 4
  // stay empty, and 7 pixels on platform 1, where 6 stay empty. For platforms 8 and 0 only a size
  // that is drawn is checked.
  const Case cases[] = {{7, 4, false}, {7, 5, true}, {8, 5, true}, {1, 6, false}, {1, 7, true}, {0, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("platform " + std::to_string(c.platform) + " size " + std::to_string(c.size));
    auto* element = new SkinElement();
    // Both ends of a rectangle count, so a side of 5 pixels runs from 0 to 4.
    element->SetRect(0, c.size - 1, 0, c.size - 1);
    Adopt(element, nullptr);
    SkinCanvas* canvas = element->EnsureCanvas();
    canvas->UseOwnSurface();
    canvas->SetClip(SkinRect{0, c.size - 1, 0, c.size - 1});
    Surface* surface = canvas->GetOwnSurface();
    // Sets each 16-bit pixel to 0xFFFF, so that a pixel with another value must have been drawn.
    std::memset(surface->GetBits(), 0xFF, static_cast<size_t>(surface->GetStride()) * surface->GetHeight());
    PlatformFocusFrameRenderer renderer(c.platform);
    canvas->BeginPaint();
    renderer.Draw(canvas, element);
    canvas->EndPaint();
    bool drawn = false;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        std::uint16_t value = 0;
        // The stride counts bytes and a pixel takes two, hence the x * 2.
        std::memcpy(&value, surface->GetBits() + y * surface->GetStride() + x * 2, 2);
        drawn = drawn || value != 0xFFFF;
      }
    }
    EXPECT_EQ(drawn, c.drawn);
    // Red on platforms 7 and 8, along the edge.
    if (c.drawn && (c.platform == 7 || c.platform == 8)) {
      std::uint16_t corner = 0;
      std::memcpy(&corner, surface->GetBits(), 2);
      // In the 5-6-5 layout the top five bits are red, so 0xF800 is full red without green or
      // blue.
      EXPECT_EQ(corner, 0xF800);
    }
  }
}

TEST_F(FocusTest, DefaultRendererDrawsOnlyWithAFillColour) {
  auto* element = new SkinElement();
  element->SetRect(0, 9, 0, 9);
  Adopt(element, nullptr);
  SkinCanvas* canvas = element->EnsureCanvas();
  canvas->UseOwnSurface();
  canvas->SetClip(SkinRect{0, 9, 0, 9});
  Surface* surface = canvas->GetOwnSurface();
  auto pixel = [&](int x, int y) {
    std::uint16_t value = 0;
    std::memcpy(&value, surface->GetBits() + y * surface->GetStride() + x * 2, 2);
    return value;
  };
  DefaultFocusRenderer renderer;
  canvas->BeginPaint();
  // The renderer's own colours are still unset here, and the inner pixel has to keep the value 0.
  renderer.Draw(canvas, Colour(), Colour(), SkinRect{0, 9, 0, 9}, element);
  EXPECT_EQ(pixel(5, 5), 0);
  // The arguments of Draw are the same in both calls, so the colours that appear come from these
  // two fields.
  renderer.focusColour.SetRgba(0, 0, 255, 255);
  renderer.borderColour.SetRgba(255, 0, 0, 255);
  renderer.Draw(canvas, Colour(), Colour(), SkinRect{0, 9, 0, 9}, element);
  canvas->EndPaint();
  // The inner pixel shows the focus colour, blue in the low five bits, and the left edge at column
  // 0 shows the border colour.
  EXPECT_EQ(pixel(5, 5), 0x001F);
  EXPECT_EQ(pixel(0, 5), 0xF800);
}

TEST_F(FocusTest, HardKeysOfTheGlobalHotKeysAreRegisteredWhileTheFrameIsOpen) {
  SkinFrameImpl frame(manager_->GetDisplay(), nullptr);
  frame.SetText(SkinFrameImpl::kFullScreenText, "No");
  ASSERT_TRUE(ParseHotKeyList("hk3@target.act,f5@target.other", frame.GetGlobalHotKeys()));
  ASSERT_EQ(frame.Open(), SkinFrameImpl::kOk);
  // The window belongs to the fixture's frame, not to the one under test, so it competes with that
  // frame for the keys.
  const ce::HWND other = frame_->GetOwnForm()->GetWindow();
  // A key combination can be registered only once in the system, so the refusal shows that the
  // open frame holds the one for "hk3".
  EXPECT_FALSE(ce::RegisterHotKey(other, 1, ce::MOD_WIN, 0xC3));
  EXPECT_TRUE(ce::RegisterHotKey(other, 2, ce::MOD_WIN, 0xC4));  // "hk4" is not among them
  ce::UnregisterHotKey(other, 2);
  frame.Close();
  // The same registration succeeds after Close, which shows that the frame gave its key back.
  EXPECT_TRUE(ce::RegisterHotKey(other, 1, ce::MOD_WIN, 0xC3));
  // Hot keys are held system-wide, so the test gives this one back for whatever runs next.
  ce::UnregisterHotKey(other, 1);
}

}  // namespace
