// The posted event classes, the message classes, and the group handlers.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "skin/RadioGroupHandler.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"
#include "skin/SkinMessageHandler.h"

namespace {

TEST(SkinEvents, EachClassCarriesItsTypeAndName) {
  struct Case {
    // Each row constructs its own class but returns the common base pointer. The caller owns the
    // result, and the loop deletes it through that base, which needs a virtual destructor there.
    std::function<SEV_EVENT*()> make;
    int type;
    const char* name;
  };
  const Case cases[] = {
      {[] { return new SEV_EVENT(); }, 0, "SEV_EVENT"},
      {[] { return new SEV_PAINT(); }, 1, "SEV_PAINT"},
      {[] { return new SEV_MOUSE(); }, 2, "SEV_MOUSE"},
      {[] { return new SEV_MOVE(); }, 3, "SEV_MOVE"},
      {[] { return new SEV_DISPATCH(); }, 4, "SEV_DISPATCH"},
      {[] { return new SEV_SIZE(); }, 5, "SEV_SIZE"},
      {[] { return new SEV_HOTKEY(); }, 6, "SEV_HOTKEY"},
      {[] { return new SEV_KEY(); }, 7, "SEV_KEY"},
      {[] { return new SEV_INVALIDATE(); }, 9, "SEV_INVALIDATE"},
      {[] { return new SEV_CHARACTER(); }, 10, "SEV_CHARACTER"},
      {[] { return new FocusChangeEvent(); }, 11, "SEV_EVENT"},  // it has no name of its own
      {[] { return new SEV_USER(); }, 12, "SEV_USER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SEV_EVENT> event(c.make());
    EXPECT_EQ(event->type, c.type);
    EXPECT_STREQ(event->name, c.name);
    // The defaults address an event to the main frame with no source element. Focus changes from
    // forms are posted with just these values, while key events are given a frame and an element.
    EXPECT_EQ(event->sourceElement, -1);
    EXPECT_EQ(event->targetFrame, SEV_EVENT::MainFrameTarget());
  }

  const SEV_PAINT paint;
  const SEV_MOVE move;
  const SEV_SIZE size;
  // Samples edges of all three classes in one list. They start at -1 because 0 is a valid
  // coordinate.
  for (const auto* rect : {&paint.x1, &paint.x2, &paint.y2, &move.x1, &move.y2, &size.x2, &size.y1}) {
    EXPECT_EQ(*rect, -1) << "rectangles start unset";
  }
  const SEV_MOUSE mouse;
  EXPECT_EQ(mouse.relative, 0);
  EXPECT_EQ(SEV_HOTKEY().key, 0);
  EXPECT_EQ(SEV_USER().first, 0);
  EXPECT_EQ(SEV_DISPATCH().call, nullptr);
}

// Messages have their own type numbers, which must not be mixed with those of the events: a hot
// key is message 5 but event 6, a key is 6 against 7, and a character is 7 against 10.
TEST(SkinMessages, EachClassCarriesItsTypeAndPayload) {
  const HotKeyMessage hotKey(192, "Menu", "Open", 0);
  EXPECT_EQ(hotKey.type, 5);
  EXPECT_EQ(hotKey.key, 192);
  EXPECT_EQ(hotKey.value, 0);
  EXPECT_STREQ(hotKey.targetName, "Menu");
  EXPECT_STREQ(hotKey.actionName, "Open");

  const KeyMessage key(18, 1, 1, nullptr, nullptr, -1);
  EXPECT_EQ(key.type, 6);
  EXPECT_EQ(key.down, 1);
  EXPECT_EQ(key.value, -1);

  // 0xE9 is 233, which as a signed 8-bit value is 233 - 256 = -23, and the message keeps that sign
  // in its wider field.
  const CharMessage character(static_cast<signed char>(0xE9), 1, nullptr, nullptr);
  EXPECT_EQ(character.type, 7);
  EXPECT_EQ(character.character, -23) << "a signed 8-bit character, widened";

  const TextChangedMessage changed;
  EXPECT_EQ(changed.type, 10);
  EXPECT_EQ(changed.targetName, nullptr);
  EXPECT_EQ(changed.actionName, nullptr);

  // This constructor takes no position, so the field starts at 0.
  const ScrollMessage scroll(ScrollMessage::kPage, nullptr, nullptr);
  EXPECT_EQ(scroll.type, 15);
  EXPECT_EQ(scroll.kind, 2);
  EXPECT_EQ(scroll.position, 0);

  // One class serves all these types, so a receiver can tell the pointer actions apart only by the
  // type number.
  for (int type : {16, 17, 19, 20, 21}) {
    const PointerMessage pointer(type, 3, 4);
    EXPECT_EQ(pointer.type, type);
    EXPECT_EQ(pointer.x, 3);
    EXPECT_EQ(pointer.y, 4);
  }
}

// Records the pointer calls of the base handler's dispatch.
class PointerRecorder : public PointerMessageHandler {
 public:
  // Down answers true and up answers false, so the test can see that HandleMessage passes on the
  // answer of the method it calls.
  bool OnPointerDown(SkinElement*, int x, int y) override {
    calls.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }
  bool OnPointerUp(SkinElement*, int x, int y) override {
    calls.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    return false;
  }
  std::vector<std::string> calls;
};

TEST(SkinMessageHandlers, PointerHandlersTakeOnlyPointerDownAndUp) {
  PointerRecorder handler;
  SkinElement element;
  PointerMessage down(16, 1, 2);
  PointerMessage up(17, -1, -1);
  PointerMessage click(19, 1, 2);
  // Has the type number of a pointer down but is not a PointerMessage. The handler has to check
  // the class as well as the number, or it would read coordinates that do not exist.
  SkinMessage bare(16);
  EXPECT_FALSE(handler.HandleMessage(&element, nullptr));
  EXPECT_TRUE(handler.HandleMessage(&element, &down));
  EXPECT_FALSE(handler.HandleMessage(&element, &up));
  EXPECT_FALSE(handler.HandleMessage(&element, &click));
  EXPECT_FALSE(handler.HandleMessage(&element, &bare)) << "a type 16 without coordinates";
  // The null message, the click and the bare message reached neither method. The release at -1,-1
  // did: the base handler leaves it to the derived class to treat that position specially.
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"down 1,2", "up -1,-1"}));
  // A plain pointer handler keeps no members, so adding one returns 0 and its group number is -1.
  EXPECT_EQ(handler.AddMember(&element, 0, 0), 0);
  EXPECT_EQ(handler.GetGroupNumber(), -1);
}

TEST(SkinMessageHandlers, TheFactoryMakesPointerAndRadioGroups) {
  // These values lie on both sides of the two valid kinds, 1 and 2. An unknown kind gives null,
  // which the caller has to expect.
  for (int kind : {-1, 0, 3, 4}) {
    EXPECT_EQ(EventHandlerFactory::Create(kind), nullptr) << kind;
  }
  // The factory hands over ownership, so the result goes straight into a unique_ptr.
  std::unique_ptr<PointerMessageHandler> pointerGroup(EventHandlerFactory::Create(1));
  ASSERT_NE(dynamic_cast<PointerGroupHandler*>(pointerGroup.get()), nullptr);
  SkinElement element;
  PointerMessage down(16, 1, 2);
  PointerMessage up(17, 1, 2);
  EXPECT_FALSE(pointerGroup->HandleMessage(&element, &down)) << "a pointer group consumes nothing";
  EXPECT_FALSE(pointerGroup->HandleMessage(&element, &up));
  EXPECT_EQ(pointerGroup->AddMember(&element, 0, 0), 0);
  pointerGroup->RemoveMember(&element);

  std::unique_ptr<PointerMessageHandler> radioGroup(EventHandlerFactory::Create(2));
  EXPECT_NE(dynamic_cast<RadioGroupHandler*>(radioGroup.get()), nullptr);
}

class TestRadio : public SkinElement, public RadioGroupMember {
 public:
  // The handler recognises a radio button by its element kind, 11 or 12 in this test, and by its
  // group kind, 2. The defaults make a button that belongs; passing 1 as the group makes a foreign
  // one.
  explicit TestRadio(int elementKind, int group = 2) {
    kind_ = elementKind;
    groupKind_ = group;
  }
  void SetChecked(bool value) override { checked = value; }
  bool checked = false;
};

// Every message returns false even when it changes the selection, because the button itself still
// has to react to the release.
TEST(SkinMessageHandlers, ARadioGroupChecksTheButtonReleasedOnIt) {
  RadioGroupHandler group;
  TestRadio first(11), second(12), foreign(11, 1), notARadio(4);
  PointerMessage upOnFirst(17, 5, 5);
  // A release at -1,-1 means that the pointer left the frame before it was lifted, so it must not
  // check the button it started on.
  PointerMessage releasedOutside(17, -1, -1);

  EXPECT_FALSE(group.HandleMessage(&first, &releasedOutside));
  EXPECT_EQ(group.GetChecked(), nullptr) << "a release outside the frame checks nothing";
  EXPECT_FALSE(group.HandleMessage(&notARadio, &upOnFirst));
  EXPECT_EQ(group.GetChecked(), nullptr) << "only radio buttons";
  EXPECT_FALSE(group.HandleMessage(&first, &upOnFirst)) << "the button still acts on the release";
  EXPECT_EQ(group.GetChecked(), &first);
  EXPECT_TRUE(first.checked);
  EXPECT_FALSE(first.CanTakeFocus()) << "the checked button is no focus stop";

  // Selecting another button unchecks the previous one, which becomes a focus stop again.
  group.Select(&second, false);
  EXPECT_FALSE(first.checked);
  EXPECT_TRUE(first.CanTakeFocus());
  EXPECT_TRUE(second.checked);
  // Ignored means nothing changes: the second button stays checked. Only a null selection, as
  // below, clears the group.
  group.Select(&foreign, false);
  EXPECT_EQ(group.GetChecked(), &second) << "a button of another group kind is ignored";
  group.Select(nullptr, false);
  EXPECT_FALSE(second.checked);
  EXPECT_EQ(group.GetChecked(), nullptr);

  group.Select(&first, false);
  // Removing an unchecked member leaves the selection alone. Removing the checked one has to clear
  // it, or the group would keep a pointer to an element that may no longer exist.
  group.RemoveMember(&second);
  EXPECT_EQ(group.GetChecked(), &first);
  group.RemoveMember(&first);
  EXPECT_EQ(group.GetChecked(), nullptr) << "a checked member that leaves is forgotten";
}

}  // namespace
