// Where elements lie, how they move and change size, and how they show, hide, enable and focus.
#include <functional>

#include <gtest/gtest.h>

#include "skin/SkinMessage.h"
#include "skin/SkinMessageHandler.h"
#include "support/ElementTest.h"

namespace {

class SkinElementGeometry : public ElementTest {
 protected:
  // The geometry events posted since the last Clear, as "SEV_MOVE {old rectangle}".
  CallLog GeometryEvents() const {
    CallLog events;
    // Keeps the order of posting and skips events of other kinds, so a comparison also shows
    // whether the move came before the size.
    for (const auto& event : frame_.events) {
      if (auto* move = dynamic_cast<const SEV_MOVE*>(event.get())) {
        events.push_back("SEV_MOVE " + Describe(SkinRect{move->x1, move->x2, move->y1, move->y2}));
      } else if (auto* size = dynamic_cast<const SEV_SIZE*>(event.get())) {
        events.push_back("SEV_SIZE " + Describe(SkinRect{size->x1, size->x2, size->y1, size->y2}));
      }
    }
    return events;
  }
};

TEST_F(SkinElementGeometry, EveryMoveAndResizePostsOneEventWithTheOldRectangle) {
  struct Case {
    const char* name;
    std::function<void(SkinElement&)> change;
    SkinRect after;
    CallLog events;
  };
  // Each case starts from {10, 29, 20, 29}. SetBounds works in two steps: the move reports the
  // original rectangle, and the size then reports {0, 19, 0, 9}, the old size at the new place.
  const Case cases[] = {
      {"move", [](SkinElement& e) { e.Move(30, 40); }, {30, 49, 40, 49}, {"SEV_MOVE {10, 29, 20, 29}"}},
      {"move to the same place", [](SkinElement& e) { e.Move(10, 20); }, {10, 29, 20, 29}, {}},
      {"resize", [](SkinElement& e) { e.Resize(25, 15); }, {10, 34, 20, 34}, {"SEV_SIZE {10, 29, 20, 29}"}},
      {"resize to the same size", [](SkinElement& e) { e.Resize(20, 10); }, {10, 29, 20, 29}, {}},
      {"set bounds: one of each", [](SkinElement& e) { e.SetBounds(0, 39, 0, 19); }, {0, 39, 0, 19},
       {"SEV_MOVE {10, 29, 20, 29}", "SEV_SIZE {0, 19, 0, 9}"}},
      {"set width", [](SkinElement& e) { e.SetWidth(30); }, {10, 39, 20, 29}, {"SEV_SIZE {10, 29, 20, 29}"}},
      {"set height", [](SkinElement& e) { e.SetHeight(12); }, {10, 29, 20, 31}, {"SEV_SIZE {10, 29, 20, 29}"}},
      {"set rect tells nobody", [](SkinElement& e) { e.SetRect(1, 2, 3, 4); }, {1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The coordinates are x, y, width and height: 20 columns from 10 and 10 rows from 20.
    TestNode node(Properties{{"name", "Box"}, {"coordinates", "10,20,20,10"}});
    SkinElement element(&node);
    AddAndCreate(element);
    Clear();
    c.change(element);
    EXPECT_EQ(element.GetRect(), c.after);
    EXPECT_EQ(GeometryEvents(), c.events);
    for (const auto& event : frame_.events) EXPECT_EQ(event->sourceElement, element.GetNumber());
    // Holds for the cases without a change too: no event means no call to the focus manager
    // either.
    EXPECT_EQ(Only("reposition").size(), c.events.size()) << "the focus manager hears of each change";
  }
}

TEST_F(SkinElementGeometry, SizesAreAtLeastOneAndTheMinimum) {
  struct Case {
    const char* name;
    Properties properties;
    int width, height;
    int expectedWidth, expectedHeight;
  };
  // Width 0 becomes 1 and height -5 becomes 5, and then the minimum applies, which turns the 5
  // into 8 in the second case. Without given minimums an element cannot get smaller than it was
  // created: 10 is raised to 30. A minwidth of 5 lifts that, so 10 stays.
  const Case cases[] = {
      {"0 counts as 1, negatives as their absolute value", {{"coordinates", "0,0,1,1"}}, 0, -5, 1, 5},
      {"limited by the minimum size", {{"coordinates", "0,0,1,1"}, {"minheight", "8"}}, 0, -5, 1, 8},
      {"the creation size is the minimum", {{"coordinates", "0,0,30,30"}}, 10, 50, 30, 50},
      {"given minimums below the creation size", {{"coordinates", "0,0,30,30"}, {"minwidth", "5"}}, 10, 50, 10, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestNode node(c.properties);
    SkinElement element(&node);
    AddAndCreate(element);
    element.Resize(c.width, c.height);
    EXPECT_EQ(element.GetWidth(), c.expectedWidth);
    EXPECT_EQ(element.GetHeight(), c.expectedHeight);
    EXPECT_EQ(element.GetX(), 0) << "the top-left corner stays";
  }
}

TEST_F(SkinElementGeometry, NegativePositionsAreClampedUnderAParent) {
  TestNode node(Properties{{"coordinates", "5,5,20,10"}});
  SkinElement element(&node);
  AddAndCreate(element);
  // Only the negative coordinate is set to 0. The size stays at 20 x 10, so the element is shifted
  // and not cut off.
  element.Move(-3, 10);
  EXPECT_EQ(element.GetRect(), (SkinRect{0, 19, 10, 19}));
  element.Move(4, -8);
  EXPECT_EQ(element.GetRect(), (SkinRect{4, 23, 0, 9}));

  // Without parent nothing is clamped.
  SkinElement loose;
  loose.SetRect(0, 9, 0, 9);
  loose.Move(-3, -4);
  EXPECT_EQ(loose.GetRect(), (SkinRect{-3, 6, -4, 5}));
}

TEST_F(SkinElementGeometry, MovesAndResizesKeepTheParentsViewportInStep) {
  FakeContainer list(log_, "List", {0, 99, 0, 99});
  list.viewport = true;
  // Orientation 1 is the vertical layout, which makes the item below a laid-out element with a
  // layout rectangle besides its own one.
  list.orientation = 1;
  AddAndCreate(list);
  TestNode node(Properties{{"name", "Item"}, {"coordinates", "0,0,50,20"}});
  SkinElement item(&node);
  item.SetPositionNumber(2);
  AddAndCreate(item, &list);
  ASSERT_TRUE(item.IsLaidOut());
  // Places the item at row 30 by hand, since the fake container does no stacking. The two
  // rectangles now differ, which shows below which of them a move changes.
  item.SetLayoutRect({0, 49, 30, 49});
  Clear();

  item.Move(0, 60);
  EXPECT_EQ(item.GetLayoutRect(), (SkinRect{0, 49, 60, 79})) << "a laid-out element moves its layout rectangle";
  EXPECT_EQ(item.GetOwnRect(), (SkinRect{0, 49, 0, 19}));
  item.Resize(50, 30);
  // One for the move and one for the resize.
  EXPECT_EQ(Only("recalc").size(), 2u);
  // The item has position number 2, so the shift starts at number 3, by the 30 - 20 rows gained.
  EXPECT_EQ(Only("shift"), CallLog{"shift following 3 by 10"}) << "the laid-out siblings below follow";

  // The focused element of a parent that scrolls the focus into view is made visible instead.
  list.scrollsFocusIntoView = true;
  // The fake frame takes this as the element with the focus. The rectangle in the log is the
  // layout rectangle after the move, 30 rows from 200.
  frame_.focused = &item;
  Clear();
  item.Move(0, 200);
  EXPECT_EQ(Only("ensure visible"), CallLog{"ensure visible List {0, 49, 200, 229}"});
  EXPECT_TRUE(Only("recalc").empty());

  // An element that moves with the viewport leaves it alone.
  TestNode pinned(Properties{{"coordinates", "0,0,5,5"}, {"movewithvp", "1"}, {"ignorelm", "1"}});
  SkinElement badge(&pinned);
  AddAndCreate(badge, &list);
  Clear();
  badge.Move(3, 3);
  EXPECT_TRUE(Only("recalc").empty());
  EXPECT_TRUE(Only("ensure").empty());
}

TEST_F(SkinElementGeometry, MovedAndResizedElementsRepaintOldAndNewPlaces) {
  FakeContainer column(log_, "Column", {0, 99, 0, 199});
  column.orientation = 1;
  AddAndCreate(column);
  TestNode node(Properties{{"name", "Row"}, {"coordinates", "0,0,100,20"}});
  SkinElement row(&node);
  AddAndCreate(row, &column);
  row.SetLayoutRect({0, 99, 10, 39});
  Clear();
  // Called directly, with the old rectangle as argument; the new one was set before without any
  // repaint. The new place is invalidated first, then the old one.
  row.OnMoved({0, 99, 0, 19});
  EXPECT_EQ(Only("invalidate"), (CallLog{"invalidate Root {0, 99, 10, 39}", "invalidate Root {0, 99, 0, 19}"}));
  Clear();
  // The row shrank from rows 10 to 59 to rows 10 to 39. Siblings move up after that, so everything
  // from the old bottom 59 to the column's last row 199 has to be painted again.
  row.OnResized({0, 99, 10, 59});
  EXPECT_EQ(Only("invalidate"),
            (CallLog{"invalidate Root {0, 99, 59, 199}", "invalidate Root {0, 99, 10, 39}",
                     "invalidate Root {0, 99, 10, 59}"}))
      << "first the band the siblings left, then the element and its old place";
}

TEST_F(SkinElementGeometry, InvalidationStopsAtTheParentsVisibleArea) {
  // The area shows content rows 200 to 299 at its place 10, 20 in the root.
  FakeContainer area(log_, "Area", {10, 109, 20, 119});
  area.viewportY = 200;
  AddAndCreate(area);
  struct Case {
    const char* name;
    SkinRect element;
    CallLog invalidated;
  };
  // Subtract the viewport, cut to the visible area, add the area's place: row 250 becomes 250 -
  // 200 + 20 = 70 and column 5 becomes 15. Of rows 195 to 204 only 200 to 204 are visible, which
  // are rows 20 to 24 of the root.
  const Case cases[] = {
      {"above the visible area", {0, 9, 10, 19}, {}},
      {"below it", {0, 9, 300, 309}, {}},
      {"inside: shifted by the viewport and the area's place", {5, 14, 250, 259}, {"invalidate Root {15, 24, 70, 79}"}},
      {"across its top edge: clipped", {0, 9, 195, 204}, {"invalidate Root {10, 19, 20, 24}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinElement element;
    element.SetRect(c.element.x1, c.element.x2, c.element.y1, c.element.y2);
    AddAndCreate(element, &area);
    Clear();
    element.Invalidate();
    EXPECT_EQ(Only("invalidate"), c.invalidated);
  }

  SkinElement element;
  element.SetRect(0, 9, 200, 209);
  Clear();
  element.Invalidate();
  EXPECT_TRUE(log_.empty()) << "not created";
  AddAndCreate(element, &area);
  element.LockPaint();
  element.LockPaint();
  // Locks are counted: after two locks and one unlock the element is still locked.
  element.UnlockPaint();
  Clear();
  element.Invalidate();
  element.InvalidateRect({0, 9, 0, 9}, false);
  EXPECT_TRUE(log_.empty()) << "paint-locked";
  element.UnlockPaint();
  // One unlock more than there were locks. If the count went to -1, a later lock would only bring
  // it back to 0.
  element.UnlockPaint();
  EXPECT_EQ(element.GetPaintLockCount(), 0) << "never below 0";
  // Equal first and last coordinates count as empty here.
  element.InvalidateRect({3, 3, 4, 4}, false);
  EXPECT_TRUE(log_.empty()) << "an empty rectangle";
  // The counter-check: with the locks gone an ordinary invalidation is logged, so the empty log
  // before it was not due to a lock left over.
  element.Invalidate();
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(SkinElementGeometry, ScreenPositionsAddTheParentsAndSubtractTheirViewports) {
  FakeContainer area(log_, "Area", {10, 109, 20, 119});
  area.viewportX = 5;
  area.viewportY = 100;
  // Positions follow from the chain of parents alone, so nothing has to be created here.
  root_.Adopt(area);
  SkinElement element;
  element.SetRect(30, 39, 140, 149);
  area.Adopt(element);
  EXPECT_EQ(root_.GetScreenX(), 0);
  // The area's 10 plus the element's 30 less the viewport's 5; for y it is 20 + 140 - 100 = 60.
  EXPECT_EQ(element.GetScreenX(), 35);
  EXPECT_EQ(element.GetScreenY(), 60);
  int x = 1, y = 2;
  // Changes its arguments in place: 1 + 35 and 2 + 60.
  element.ClientToScreen(x, y);
  EXPECT_EQ(x, 36);
  EXPECT_EQ(y, 62);
  EXPECT_EQ(element.RectToScreen({0, 9, 0, 9}), (SkinRect{35, 44, 60, 69}));
  RecordingForm form(log_);
  form.windowRect = {1, 2, 3, 4};
  EXPECT_EQ(element.GetBoundsInParent(), (SkinRect{30, 39, 140, 149}));
  element.AttachForm(&form, 0);
  EXPECT_EQ(element.GetBoundsInParent(), (SkinRect{1, 2, 3, 4})) << "the window's rectangle";
  // The form is a local that goes before the element, so the element must let go of it here.
  element.DetachForm(0);
}

TEST_F(SkinElementGeometry, ShowAndHideAlsoEnableAndDisable) {
  TypeRecorder recorder;
  SkinElement element;
  element.SetRect(0, 9, 0, 9);
  element.SetName("Box");
  AddAndCreate(element);
  element.AddHandler(&recorder);
  Clear();
  element.Hide(true);
  EXPECT_FALSE(element.IsVisible());
  EXPECT_FALSE(element.IsEnabled());
  EXPECT_FALSE(element.IsShown());
  EXPECT_EQ(Only("invalidate").size(), 1u) << "the area it leaves, before it turned invisible";
  // Hiding a second time sends no message: the recorder ends up with a single kDisabled.
  element.Hide(true);
  element.Show(false);
  EXPECT_TRUE(element.IsVisible());
  EXPECT_TRUE(element.IsEnabled());
  EXPECT_TRUE(element.IsShown());
  EXPECT_EQ(recorder.types, (std::vector<int>{SkinMessage::kDisabled, SkinMessage::kEnabled}));

  // A visible but disabled element is shown: it is enabled.
  element.Disable(false);
  element.Show(false);
  EXPECT_TRUE(element.IsEnabled());
  // Hidden but enabled, only visibility changes.
  element.SetVisible(false, false, false);
  // SetVisible leaves the enabled state alone, unlike Hide. In the same way Enable does not make
  // the element visible again.
  EXPECT_TRUE(element.IsEnabled());
  element.Enable(false);
  EXPECT_FALSE(element.IsVisible());
}

TEST_F(SkinElementGeometry, HidingOrDisablingTheFocusedElementMovesTheFocusFirst) {
  FakeContainer menu(log_, "Menu", {0, 99, 0, 99});
  menu.viewport = true;
  menu.followsFocus = true;
  AddAndCreate(menu);
  TestNode firstNode(Properties{{"name", "First"}});
  TestNode secondNode(Properties{{"name", "Second"}});
  SkinElement first(&firstNode);
  SkinElement second(&secondNode);
  AddAndCreate(first, &menu);
  AddAndCreate(second, &menu);
  RecordingForm form(log_);
  first.AttachForm(&form, 0);
  frame_.focused = &first;
  // The element to which the fake frame hands the focus when it is asked to move it away.
  frame_.nextFocus = &second;
  Clear();
  first.Hide(false);
  EXPECT_EQ(frame_.focused, &second);
  EXPECT_EQ(log_, (CallLog{"form disable", "focus away from First", "recalc viewport Menu", "form hide",
                           "recalc viewport Menu"}))
      << "the disable inside the hide moves the focus and tells the menu; the hide tells it again";
  first.DetachForm(0);

  frame_.nextFocus = &first;
  // First must be visible and enabled again before it can be given the focus by the next step.
  first.Show(false);
  Clear();
  second.Disable(false);
  EXPECT_EQ(frame_.focused, &first);
  // Second has no form attached, so just the focus change and the menu's recalculation are logged.
  EXPECT_EQ(log_, (CallLog{"focus away from Second", "recalc viewport Menu"}));
}

TEST_F(SkinElementGeometry, FocusOnShowTakesTheFocus) {
  TestNode node(Properties{{"name", "Field"}, {"FocusOnShow", "Yes"}, {"visibility", "hidden"}});
  SkinElement field(&node);
  AddAndCreate(field);
  // Creating the element hidden does not give it the focus; the change to visible does.
  EXPECT_EQ(frame_.focused, nullptr);
  field.Show(false);
  EXPECT_EQ(frame_.focused, &field);
}

TEST_F(SkinElementGeometry, OnlyCreatedElementsThatCanFocusTakeTheFocus) {
  FakeContainer area(log_, "Area", {0, 99, 0, 99});
  AddAndCreate(area);
  SkinElement element;
  element.SetName("Button");
  area.Adopt(element);
  element.SetFocus();
  EXPECT_EQ(frame_.focused, nullptr) << "not created";
  ASSERT_EQ(element.Create(), SkinElement::kCreated);
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool canFocus;
  };
  // Every case but the first breaks exactly one condition. The parent is hidden with SetVisible
  // because that leaves it enabled, which keeps the hidden and the disabled case apart.
  const Case cases[] = {
      {"visible, enabled, allowed", [] {}, true},
      {"the class does not take the focus", [&] { element.SetCanTakeFocus(false); }, false},
      {"disabled", [&] { element.Disable(false); }, false},
      {"hidden parent", [&] { area.SetVisible(false, false, false); }, false},
      {"disabled parent", [&] { area.Disable(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    EXPECT_EQ(element.CanFocus(), c.canFocus);
    EXPECT_EQ(element.AcceptsFocus(), c.canFocus);
    // Cleared for each case, so a focus left from the case before cannot pass for a new one.
    frame_.focused = nullptr;
    element.SetFocus();
    EXPECT_EQ(frame_.focused == &element, c.canFocus);
    EXPECT_EQ(element.HasFocus(), c.canFocus);
    // The cases share the element and its parent, so all changes are undone here, whichever of
    // them the case made.
    element.SetCanTakeFocus(true);
    element.Enable(false);
    area.SetVisible(true, false, false);
    area.Enable(false);
  }
  EXPECT_EQ(element.GetFocusTarget(), &element);
}

TEST_F(SkinElementGeometry, GainingTheFocusScrollsIntoViewOrRepaints) {
  FakeContainer list(log_, "List", {0, 99, 0, 99});
  list.viewport = true;
  list.scrollsFocusIntoView = true;
  AddAndCreate(list);
  TestNode node(Properties{{"name", "Entry"}, {"coordinates", "0,150,100,20"}});
  SkinElement entry(&node);
  AddAndCreate(entry, &list);
  TypeRecorder recorder;
  entry.AddHandler(&recorder);

  // Sets what the fake list answers when asked to make the entry visible. The entry begins at row
  // 150, below the visible rows 0 to 99.
  list.ensureVisibleScrolls = true;
  Clear();
  entry.OnFocusGained(nullptr, 4, false);
  EXPECT_EQ(log_, (CallLog{"ensure visible List {0, 99, 150, 169}", "flush", "update window Entry"}))
      << "scrolled: updated at once, no extra repaint";
  list.ensureVisibleScrolls = false;
  Clear();
  entry.OnFocusGained(nullptr, 4, false);
  EXPECT_EQ(Only("invalidate").size(), 0u) << "outside the list's visible area: nothing reaches a window";
  EXPECT_EQ(Only("ensure").size(), 1u);
  entry.OnFocusLost(nullptr, 4, false);
  EXPECT_EQ(recorder.types, (std::vector<int>{SkinMessage::kFocusGained, SkinMessage::kFocusGained,
                                              SkinMessage::kFocusLost}));

  // No repaint at all when the element does not want one.
  entry.Move(0, 10);
  // The move to row 10 has put the entry inside the visible area. The missing repaint is therefore
  // due to this switch and not to the position, as the last lines confirm by turning it on again.
  entry.SetRepaintOnFocusChange(false);
  Clear();
  entry.OnFocusLost(nullptr, 4, false);
  EXPECT_TRUE(Only("invalidate").empty());
  entry.SetRepaintOnFocusChange(true);
  entry.OnFocusLost(nullptr, 4, false);
  EXPECT_EQ(Only("invalidate").size(), 1u);
}

TEST_F(SkinElementGeometry, AlignmentAndTextRectangle) {
  SkinElement element;
  element.SetRect(0, 99, 0, 19);
  element.SetHAlign(2);
  element.SetVAlign(32);
  EXPECT_EQ(element.GetAlignFlags(), 2 | 32);
  // 3 and 9 are no accepted alignments, so the 2 and 32 set before stay in force.
  element.SetHAlign(3);
  element.SetVAlign(9);
  EXPECT_EQ(element.GetAlignFlags(), 2 | 32) << "other values change nothing";
  element.SetTextRect(2, 50, 2, 30);
  // The element's last row is 19, so a bottom of 30 lies outside and is stored as -1, meaning that
  // it follows the element. The right edge 50 lies inside and is kept.
  EXPECT_EQ(element.GetTextRect(), (SkinRect{2, 50, 2, -1}));
  element.Resize(200, 40);
  // With 40 rows the open bottom resolves to 39, not to the 30 that was once passed in.
  EXPECT_EQ(element.GetResolvedTextRect(), (SkinRect{2, 50, 2, 39})) << "the bottom follows the element";
}

}  // namespace
