// Scroll state, key scrolling and attached scroll bars of scrollable elements.
#include <cstring>

#include <gtest/gtest.h>

#include "skin/KeyNames.h"
#include "skin/ScrollableElement.h"
#include "skin/SkinMessage.h"
#include "support/ElementTest.h"

namespace {

// Records each scroll request as "kind position direction".
class RecordingScrollable : public ScrollableElement {
 public:
  RecordingScrollable(CallLog& log, SkinNode* node) : ScrollableElement(node), log_(log) {}
  // Only records the request and leaves the position alone, so several scrolls in a row start from
  // the same place. The answer is what the test chose.
  bool OnScroll(ScrollMessage* message) override {
    log_.push_back("scroll " + std::to_string(message->kind) + " " + std::to_string(message->position) + " " +
                   std::to_string(message->direction));
    return answer;
  }
  void RecalcViewport() override { log_.push_back("recalc viewport " + NameOf(this)); }
  // A negative verticalStep means that the class has no step of its own, and returning false lets
  // the units from the properties apply.
  bool GetVerticalStep(int kind, int& step) override {
    if (verticalStep < 0) return false;
    EXPECT_EQ(kind, 4);
    step = verticalStep;
    return true;
  }
  // With ownKeys on, the element claims key messages before they can scroll; other message types
  // are not claimed.
  bool HandleMessage(SkinMessage* message) override { return message->type == SkinMessage::kKey && ownKeys; }

  bool answer = true;
  int verticalStep = -1;
  bool ownKeys = false;

 private:
  CallLog& log_;
};

class ScrollableElementTest : public ElementTest {};

// Scrolling down stops at total - page: 65 + 10 = 75 is cut to 100 - 30 = 70. Scrolling up stops
// at 0, as with 3 - 5. The request is still sent with the cut position. The same numbers are used
// for both axes.
TEST_F(ScrollableElementTest, KeyStepsStopAtTheEnds) {
  struct Case {
    const char* name;
    int total, page, position, units;
    bool down;
    const char* request;
  };
  const Case cases[] = {
      {"down by a step", 100, 30, 65, 10, true, "scroll 3 70 1"},
      {"down near the end: the last page", 100, 30, 68, 10, true, "scroll 3 70 1"},
      {"down from the top", 100, 30, 0, 10, true, "scroll 3 10 1"},
      {"up by a step", 100, 30, 65, 10, false, "scroll 3 55 0"},
      {"up past the start: 0", 100, 30, 3, 5, false, "scroll 3 0 0"},
      {"up by exactly the position: 0", 100, 30, 5, 5, false, "scroll 3 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A named string, so that the pointers from c_str() stay valid while the node and the element
    // use them.
    const std::string units = std::to_string(c.units);
    TestNode node(Properties{{"keyvertscrollunits", units.c_str()}, {"keyhorizscrollunits", units.c_str()}});
    RecordingScrollable element(log_, &node);
    element.Vertical() = {c.total, c.page, c.position};
    element.Horizontal() = {c.total, c.page, c.position};
    log_.clear();
    EXPECT_TRUE(c.down ? element.ScrollDown() : element.ScrollUp());
    EXPECT_TRUE(c.down ? element.ScrollRight() : element.ScrollLeft());
    // The horizontal request differs only in its last digit, the direction: 3 for right instead of
    // 1 for down, 2 for left instead of 0 for up. "scroll 3 70 1" becomes "scroll 3 70 3".
    const std::string horizontal = std::string(c.request, std::strlen(c.request) - 1) + (c.down ? "3" : "2");
    EXPECT_EQ(log_, (CallLog{c.request, horizontal}));
  }
}

TEST_F(ScrollableElementTest, AClassMayChooseItsOwnStep) {
  RecordingScrollable element(log_, nullptr);
  element.Vertical() = {100, 30, 40};
  // Overrides the step for this element: 40 + 7 = 47 and 40 - 7 = 33, both from 40 because the
  // recorder does not move. The units from the properties keep their value of 1.
  element.verticalStep = 7;
  element.ScrollDown();
  element.ScrollUp();
  EXPECT_EQ(log_, (CallLog{"scroll 3 47 1", "scroll 3 33 0"}));
  EXPECT_EQ(element.GetVerticalUnits(), 1);
}

TEST_F(ScrollableElementTest, KeysScrollOnPressAndFocusNextActsOnRelease) {
  TestNode node(Properties{{"name", "List"},
                           {"kup", "up"},
                           {"kdown", "down"},
                           {"kleft", "left"},
                           {"kright", "right"},
                           {"kfocusnext", "select"},
                           {"hkup", "hk1"},
                           {"hkdown", "hk2"},
                           {"hkleft", "hk3"},
                           {"hkright", "unknownkey"}});
  RecordingScrollable list(log_, &node);
  EXPECT_EQ(list.GetKeyUp(), KeyNameToCode("up"));
  EXPECT_EQ(list.GetHotKeyRight(), 0) << "an unknown key name is no key";
  // Position 50 and the step of 1 give 49 or 51 in every scrolling case below, since recording a
  // request leaves the position at 50.
  list.Vertical() = {100, 10, 50};
  list.Horizontal() = {100, 10, 50};
  AddAndCreate(list);
  SkinElement next;
  next.SetName("Next");
  frame_.nextFocus = &next;
  struct Case {
    const char* name;
    bool hotKey;
    const char* key;
    bool down;
    bool consumed;
    CallLog log;
  };
  // Scroll keys act on the press and leave the release unconsumed. The focus-next key does the
  // opposite: its press passes through and its release moves the focus. A key that does nothing is
  // reported as not consumed, so others may use it.
  const Case cases[] = {
      {"up pressed", false, "up", true, true, {"scroll 3 49 0"}},
      {"down pressed", false, "down", true, true, {"scroll 3 51 1"}},
      {"left pressed", false, "left", true, true, {"scroll 3 49 2"}},
      {"right pressed", false, "right", true, true, {"scroll 3 51 3"}},
      {"up released: nothing", false, "up", false, false, {}},
      {"focus-next key pressed: nothing yet", false, "select", true, false, {}},
      {"focus-next key released: the focus moves", false, "select", false, true, {"focus next from List"}},
      {"another key", false, "enter", true, false, {}},
      {"hot key up", true, "hk1", true, true, {"scroll 3 49 0"}},
      {"hot key down", true, "hk2", true, true, {"scroll 3 51 1"}},
      {"hot key left", true, "hk3", true, true, {"scroll 3 49 2"}},
      {"another hot key", true, "hk5", true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const int code = KeyNameToCode(c.key);
    // Hot keys have no press or release here, so c.down plays no part for them.
    EXPECT_EQ(c.hotKey ? list.OnHotKey(code) : list.OnKey(code, c.down, 0), c.consumed);
    EXPECT_EQ(log_, c.log);
  }
  log_.clear();
  EXPECT_FALSE(list.OnKey(0, true, 0)) << "code 0 is no key";
  // The right hot key has code 0 because its name is unknown, so a plain comparison would match
  // here and scroll to the right.
  EXPECT_FALSE(list.OnHotKey(0));

  // When the element's own handling takes the key, nothing scrolls.
  list.ownKeys = true;
  EXPECT_TRUE(list.OnKey(KeyNameToCode("down"), true, 0));
  EXPECT_TRUE(log_.empty());
  // A scroll nobody carries out leaves the key unconsumed.
  list.ownKeys = false;
  // The answer of OnScroll becomes the answer of OnKey, although the key is one that scrolls.
  list.answer = false;
  EXPECT_FALSE(list.OnKey(KeyNameToCode("down"), true, 0));
}

TEST_F(ScrollableElementTest, BarsFollowTheElementAndMayLendItTheirRoom) {
  TestNode listNode(Properties{{"name", "List"}, {"coordinates", "0,0,100,100"}, {"minwidth", "10"}, {"minheight", "10"}});
  RecordingScrollable list(log_, &listNode);
  AddAndCreate(list);
  TestNode verticalNode(
      Properties{{"name", "VBar"}, {"coordinates", "90,0,10,100"}, {"addscrollbarsizetoowner", "1"}});
  TestNode horizontalNode(Properties{{"name", "HBar"},
                                     {"coordinates", "0,100,100,10"},
                                     {"addscrollbarsizetoowner", "1"},
                                     {"scrollbarareacontributestoowner", "1"}});
  TestNode plainNode(Properties{{"name", "Plain"}, {"coordinates", "0,0,5,5"}});
  SkinElement vertical(&verticalNode), horizontal(&horizontalNode), plain(&plainNode);
  for (SkinElement* bar : {&horizontal, &vertical, &plain}) AddAndCreate(*bar);
  list.AddHorizontalBar(&horizontal);
  list.AddVerticalBar(&vertical);
  // A null bar is not stored: the list of vertical bars is empty at the end, after the two real
  // ones are removed.
  list.AddVerticalBar(nullptr);

  // Hiding, showing, disabling and enabling the element carry over to its attached bars.
  list.Hide(false);
  EXPECT_FALSE(vertical.IsVisible());
  EXPECT_FALSE(horizontal.IsVisible());
  list.Show(false);
  list.Disable(false);
  EXPECT_FALSE(horizontal.IsEnabled());
  list.Enable(false);
  EXPECT_TRUE(vertical.IsEnabled());
  EXPECT_EQ(list.GetExtentRect(), (SkinRect{0, 99, 0, 109})) << "only the bar that contributes its area";

  // A vertical bar over the right edge takes its width; a horizontal one below the element takes
  // its height from the union.
  list.OnScrollBarShown(&vertical);
  EXPECT_EQ(list.GetWidth(), 90);
  // The element and the bar below it together span y 0 to 109, which is 110 high. Taking off the
  // bar's 10 leaves 100, the height the element had already.
  list.OnScrollBarShown(&horizontal);
  EXPECT_EQ(list.GetHeight(), 100);
  list.OnScrollBarHidden(&vertical);
  EXPECT_EQ(list.GetWidth(), 100);
  // Hiding the bar hands its 10 pixels to the element, which is now 110 high and covers the place
  // where the bar was.
  list.OnScrollBarHidden(&horizontal);
  EXPECT_EQ(list.GetHeight(), 110);

  // A bar without those properties changes nothing.
  list.AddVerticalBar(&plain);
  const SkinRect before = list.GetRect();
  list.OnScrollBarShown(&plain);
  EXPECT_EQ(list.GetRect(), before);
  EXPECT_EQ(list.GetExtentRect(), (SkinRect{0, 99, 0, 109}));
  // RemoveBar takes an element out by its pointer; the horizontal bar stays attached.
  list.RemoveBar(&plain);
  list.RemoveBar(&vertical);
  EXPECT_TRUE(list.GetVerticalBars().empty());
  EXPECT_EQ(list.GetHorizontalBars().size(), 1u);
}

TEST_F(ScrollableElementTest, AResizedElementRecalculatesItsViewport) {
  TestNode node(Properties{{"name", "Text"}, {"coordinates", "0,0,10,10"}});
  RecordingScrollable text(log_, &node);
  AddAndCreate(text);
  log_.clear();
  // The rectangle is the one the element already has, so the viewport is worked out on every call,
  // not only when the size differs.
  text.OnResized({0, 9, 0, 9});
  // Stops the test if nothing was logged, because back() must not be called on an empty log.
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "recalc viewport Text") << "after the repaint of the element";
}

}  // namespace
