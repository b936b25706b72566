// The element list in a loaded form: rows that are real elements, the page around the selection,
// paging, wrap-around, the keys, taps, the status element, the data provider and the one layout
// that many deferred changes cost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/ListBox.h"
#include "skin/ListDataProvider.h"
#include "skin/ListEntry.h"
#include "skin/SimpleScrollBar.h"
#include "skin/SkinIcon.h"
#include "skin/SkinMessage.h"
#include "support/ButtonSkin.h"

namespace {

using Lines = std::vector<std::string>;

// Rows are 20 pixels high (their minimum; the text is lower): four whole rows fit into 90 pixels,
// a fifth would be cut off at 100.
constexpr char kListSkin[] = R"skin(System { framename : Lists; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  Lists
  {
    coordinates : 0,0,320,240;
    Fruit { class : listbox; coordinates : 10,10,150,90; elemminheight : 20; border : 0; enablefocus : 1;
            kup : up; kdown : down; kselect : select; kexecute : enter; hkexecute : hk2;
            selectaction : Rec.selected; executeaction : Rec.executed; statuselementid : 50;
            textcolor : 0,0,0; bgcolor : 255,255,255; lineseparator : FULL_LINE; }
    Bar { class : simplescrollbar; coordinates : 162,10,8,90; scrollbarowner : Fruit; }
    Status { class : skinicon; id : 50; coordinates : 10,110,150,20; text : "no fruit"; }
    Last { class : listbox; coordinates : 170,10,140,90; elemminheight : 20; border : 0; showlastentry : 1; }
    Flat { class : listbox; coordinates : 170,110,140,90; elemminheight : 20; border : 0; circularscroll : No; }
    Pages { class : listbox; coordinates : 10,140,150,90; elemminheight : 20; border : 0; enablefocus : 1;
            preventselection : 1; kup : up; kdown : down; }
  }
}
)skin";

class ListBoxTest : public LoadedFormTest {
 protected:
  void SetUp() override {
    LoadedFormTest::SetUp();
    LoadSkin(kListSkin, "Lists");
    AddTarget("Rec", &target_);
    fruit_ = Find<ListBox>("Fruit");
    ASSERT_NE(fruit_, nullptr);
  }

  static void Fill(ListBox* list, int count) {
    for (int i = 0; i < count; ++i) list->AddEntry(("Entry " + std::to_string(i)).c_str(), false);
    list->Refresh();
  }

  // The texts of the rows on the page, top to bottom.
  static Lines Rows(ListBox* list) {
    Lines rows;
    for (SkinElement* element : list->GetEntryElements()) rows.push_back(element->GetText() ? element->GetText() : "");
    return rows;
  }

  RecordingTarget target_;
  ListBox* fruit_ = nullptr;
};

TEST_F(ListBoxTest, AnEmptyListLaysOutNoRowsAndShowsItsStatusElement) {
  EXPECT_EQ(fruit_->GetKind(), ListBox::kKind);
  SkinElement* status = Find("Status");
  ASSERT_NE(status, nullptr);
  fruit_->Refresh();
  EXPECT_TRUE(fruit_->GetEntryElements().empty());
  EXPECT_EQ(fruit_->Vertical().total, 0);
  EXPECT_EQ(fruit_->Vertical().position, 0);
  EXPECT_TRUE(status->IsVisible());

  fruit_->AddEntry("Apple", true);
  EXPECT_FALSE(status->IsVisible());
  ASSERT_EQ(fruit_->GetEntryElements().size(), 1u);
  SkinElement* row = fruit_->GetEntryElements()[0];
  EXPECT_EQ(row->GetKind(), SkinIcon::kKind);
  EXPECT_STREQ(row->GetName(), "Fruit0");
  EXPECT_EQ(row->GetParent(), fruit_);
  EXPECT_EQ(row->GetWidth(), 150);
  EXPECT_EQ(row->GetHeight(), 20);

  fruit_->Clear(true);
  EXPECT_TRUE(fruit_->GetEntryElements().empty());
  EXPECT_TRUE(status->IsVisible());
}

TEST_F(ListBoxTest, ThePageFollowsTheSelectionBothWays) {
  Fill(fruit_, 10);
  EXPECT_EQ(Rows(fruit_), (Lines{"Entry 0", "Entry 1", "Entry 2", "Entry 3"}));
  EXPECT_EQ(fruit_->GetLastVisible(), 3);
  EXPECT_EQ(fruit_->Vertical().total, 10);
  EXPECT_EQ(fruit_->Vertical().page, 4);
  // The rows stack from the top, one below the other.
  EXPECT_EQ(fruit_->GetEntryElements()[1]->GetY(), 20);

  // The entry after the last whole row becomes the top row.
  EXPECT_TRUE(fruit_->Select(4, true));
  EXPECT_EQ(Rows(fruit_), (Lines{"Entry 4", "Entry 5", "Entry 6", "Entry 7"}));
  EXPECT_EQ(fruit_->GetFirstVisible(), 4);
  EXPECT_EQ(fruit_->Vertical().position, 4);
  // One above the first row becomes the bottom row: the page is filled upward.
  EXPECT_TRUE(fruit_->Select(3, true));
  EXPECT_EQ(Rows(fruit_), (Lines{"Entry 0", "Entry 1", "Entry 2", "Entry 3"}));
  EXPECT_EQ(fruit_->GetFirstVisible(), 0);
  // The last entry as the top row leaves room: the rows above it fill the page.
  EXPECT_TRUE(fruit_->Select(9, true));
  EXPECT_EQ(Rows(fruit_), (Lines{"Entry 6", "Entry 7", "Entry 8", "Entry 9"}));
  EXPECT_EQ(fruit_->GetFirstVisible(), 6);
  // A selection on the page keeps the page.
  EXPECT_TRUE(fruit_->Select(7, true));
  EXPECT_EQ(Rows(fruit_).front(), "Entry 6");
  EXPECT_TRUE(fruit_->Select(5, true));
  EXPECT_EQ(Rows(fruit_), (Lines{"Entry 2", "Entry 3", "Entry 4", "Entry 5"}));
  // Upward past the top: the page starts at the top and is filled downward again.
  fruit_->SetFirstVisible(2);
  EXPECT_EQ(Rows(fruit_).front(), "Entry 2");
  EXPECT_TRUE(fruit_->Select(1, true));
  EXPECT_EQ(Rows(fruit_), (Lines{"Entry 0", "Entry 1", "Entry 2", "Entry 3"}));

  // Out of range and the selected entry are refused.
  EXPECT_FALSE(fruit_->Select(10, true));
  EXPECT_FALSE(fruit_->Select(-1, true));
  EXPECT_FALSE(fruit_->Select(1, true));
  // Every selection was told to the select target.
  EXPECT_EQ(target_.actions.size(), 6u);
  EXPECT_EQ(target_.actions.back(), "Fruit selected");
}

TEST_F(ListBoxTest, ACutOffLastRowIsShownOnlyWithShowLastEntry) {
  auto* last = Find<ListBox>("Last");
  ASSERT_NE(last, nullptr);
  Fill(last, 6);
  Fill(fruit_, 6);
  EXPECT_EQ(Rows(last), (Lines{"Entry 0", "Entry 1", "Entry 2", "Entry 3", "Entry 4"}));
  EXPECT_EQ(last->GetLastVisible(), 3);
  EXPECT_EQ(Rows(fruit_).size(), 4u);
  EXPECT_EQ(fruit_->GetLastVisible(), 3);
}

TEST_F(ListBoxTest, TheEndsWrapAroundUnlessCircularScrollIsNo) {
  auto* flat = Find<ListBox>("Flat");
  ASSERT_NE(flat, nullptr);
  Fill(flat, 3);
  Fill(fruit_, 3);
  EXPECT_FALSE(flat->SelectPrevious());
  EXPECT_EQ(flat->GetSelected(), 0);
  ASSERT_TRUE(flat->Select(2, true));
  EXPECT_FALSE(flat->SelectNext());
  EXPECT_EQ(flat->GetSelected(), 2);

  EXPECT_TRUE(fruit_->SelectPrevious());
  EXPECT_EQ(fruit_->GetSelected(), 2);
  EXPECT_TRUE(fruit_->SelectNext());
  EXPECT_EQ(fruit_->GetSelected(), 0);
}

TEST_F(ListBoxTest, WithPreventSelectionTheKeysPageAndThePositionFollowsTheTopRow) {
  auto* pages = Find<ListBox>("Pages");
  ASSERT_NE(pages, nullptr);
  Fill(pages, 10);
  EXPECT_EQ(pages->GetSelected(), -1);
  EXPECT_FALSE(pages->Select(2, true));
  EXPECT_EQ(pages->GetSelected(), -1);
  frame_->SetFocus(pages);
  ASSERT_TRUE(pages->HasFocus());
  Key(0x28, true);  // down: the last whole row becomes the top row
  Key(0x28, false);
  EXPECT_EQ(Rows(pages).front(), "Entry 3");
  EXPECT_EQ(pages->Vertical().position, 3);
  Key(0x28, true);
  Key(0x28, false);
  Key(0x28, true);
  Key(0x28, false);
  // The last entry is on the page: the position is the last entry.
  EXPECT_EQ(Rows(pages).back(), "Entry 9");
  EXPECT_EQ(pages->Vertical().position, 9);
  Key(0x26, true);  // up: the top row becomes the bottom row
  Key(0x26, false);
  EXPECT_EQ(Rows(pages).back(), "Entry 6");
  EXPECT_EQ(pages->GetSelected(), -1);
  // Nothing is executed in a list without selection.
  pages->Execute();
  EXPECT_TRUE(target_.actions.empty());
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndTheExecuteKeyActsOnItsReleaseOnly) {
  Fill(fruit_, 5);
  frame_->SetFocus(fruit_);
  ASSERT_TRUE(fruit_->HasFocus());
  Key(0x28, true);
  Key(0x28, false);
  EXPECT_EQ(fruit_->GetSelected(), 1);
  target_.actions.clear();
  recorder_.Take();
  Key(0x0D, true);
  EXPECT_TRUE(target_.actions.empty());
  Key(0x0D, false);
  EXPECT_EQ(target_.actions, Lines{"Fruit executed"});
  // The press was consumed, so its release raised no hot key; the execute hot key executes too.
  target_.actions.clear();
  ce::SendMessage(frame_->GetOwnForm()->GetWindow(), ce::WM_HOTKEY, 0xC2, ce::MAKELPARAM(8, 0xC2));  // hk2
  ce::RunUntilIdle();
  EXPECT_EQ(target_.actions, Lines{"Fruit executed"});
}

TEST_F(ListBoxTest, ATapSelectsTheRowAndItsReleaseExecutes) {
  Fill(fruit_, 5);
  ASSERT_EQ(fruit_->GetEntryElements().size(), 4u);
  Press(fruit_, 20, 2 * 20 + 5);
  EXPECT_EQ(fruit_->GetSelected(), 2);
  EXPECT_EQ(target_.actions, Lines{"Fruit selected"});
  Release(fruit_, 20, 2 * 20 + 5);
  EXPECT_EQ(target_.actions, (Lines{"Fruit selected", "Fruit executed"}));
  // The selected row shows itself selected.
  EXPECT_TRUE(fruit_->GetEntryElements()[2]->IsSelected());
  EXPECT_FALSE(fruit_->GetEntryElements()[1]->IsSelected());
  // A quick second tap next to the first, but on the row above (a double click to the window),
  // executes that row, not the one tapped before.
  target_.actions.clear();
  TapOn(fruit_, 20, 2 * 20);
  TapOn(fruit_, 20, 2 * 20 - 1);
  EXPECT_EQ(fruit_->GetSelected(), 1);
  EXPECT_EQ(target_.actions, (Lines{"Fruit executed", "Fruit selected", "Fruit executed"}));
}

TEST_F(ListBoxTest, TheSelectedTextWithoutWholeIsThePartAfterTheFirstHash) {
  fruit_->AddEntry("3#Pear#ripe", true);
  fruit_->AddEntry("Plum", true);
  EXPECT_EQ(fruit_->GetSelectedText(true), "3#Pear#ripe");
  EXPECT_EQ(fruit_->GetSelectedText(false), "Pear#ripe");
  ASSERT_TRUE(fruit_->Select(1, true));
  EXPECT_EQ(fruit_->GetSelectedText(false), "Plum");
  fruit_->AddEntry(nullptr, true);
  ASSERT_TRUE(fruit_->Select(2, true));
  EXPECT_EQ(fruit_->GetSelectedText(true), std::nullopt);
}

TEST_F(ListBoxTest, ManyDeferredChangesCostOneLayout) {
  fruit_->Refresh();
  const int before = fruit_->GetLayoutCount();
  for (int i = 0; i < 20; ++i) fruit_->AddEntry("Row", false);
  ASSERT_TRUE(fruit_->Select(1, false));
  EXPECT_EQ(fruit_->GetLayoutCount(), before);
  ce::RunUntilIdle();
  EXPECT_EQ(fruit_->GetLayoutCount(), before + 1);
  EXPECT_EQ(Rows(fruit_).size(), 4u);
}

// Feeds the list one text at a time and remembers where the page starts.
class FruitProvider : public ListDataProvider {
 public:
  int GetEntries(int, int, std::vector<std::string>&) override { return 0; }
  int GetEntryCount() override { return count; }
  bool GetEntryText(int index, std::string& text) override {
    if (index < 0 || index >= count) return false;
    text = "Item " + std::to_string(index);
    return true;
  }
  void OnFirstVisibleChanged(int first) override { firsts.push_back(first); }
  int count = 30;
  std::vector<int> firsts;
};

TEST_F(ListBoxTest, AProviderFeedsTheRowsAndHearsWhereThePageStarts) {
  FruitProvider provider;
  fruit_->SetDataProvider(&provider);
  fruit_->Refresh();
  EXPECT_EQ(Rows(fruit_), (Lines{"Item 0", "Item 1", "Item 2", "Item 3"}));
  ASSERT_TRUE(fruit_->Select(12, true));
  EXPECT_EQ(Rows(fruit_).front(), "Item 12");
  EXPECT_EQ(provider.firsts, std::vector<int>{12});
  // The provider's entries are made for one request; their text is still given out.
  EXPECT_EQ(fruit_->GetSelectedText(true), "Item 12");
  provider.count = -4;
  fruit_->Refresh();
  EXPECT_TRUE(fruit_->GetEntryElements().empty());
  EXPECT_EQ(fruit_->GetEntryCount(), 0);
  fruit_->SetDataProvider(nullptr);
}

TEST_F(ListBoxTest, ScrollMessagesMoveThePageAndTheSelection) {
  Fill(fruit_, 10);
  ScrollMessage position(ScrollMessage::kPosition, nullptr, nullptr);
  position.position = 5;
  EXPECT_TRUE(fruit_->OnScroll(&position));
  ce::RunUntilIdle();
  fruit_->Refresh();
  EXPECT_EQ(Rows(fruit_).front(), "Entry 5");
  ScrollMessage page(ScrollMessage::kPage, nullptr, nullptr);
  page.direction = ScrollMessage::kUp;
  EXPECT_TRUE(fruit_->OnScroll(&page));
  EXPECT_EQ(Rows(fruit_).back(), "Entry 5");
  ScrollMessage line(ScrollMessage::kLine, nullptr, nullptr);
  line.direction = ScrollMessage::kDown;
  EXPECT_TRUE(fruit_->OnScroll(&line));
  EXPECT_EQ(fruit_->GetSelected(), 1);
  ScrollMessage units(ScrollMessage::kUnits, nullptr, nullptr);
  EXPECT_FALSE(fruit_->OnScroll(&units));
}

TEST_F(ListBoxTest, ItsScrollBarShowsThePageAndDraggingTheThumbScrollsIt) {
  auto* bar = Find<SimpleScrollBar>("Bar");
  ASSERT_NE(bar, nullptr);
  Fill(fruit_, 10);
  ce::RunUntilIdle();
  // 4 of 10 entries on a 90-pixel track.
  EXPECT_EQ(bar->GetThumbStart(), 0);
  EXPECT_EQ(bar->GetThumbLength(), 36);
  ASSERT_TRUE(fruit_->Select(4, true));
  EXPECT_EQ(bar->GetThumbStart(), 36);
  // Dragging the thumb back to the top brings the first entries back.
  int x = 0, y = 0;
  PointOf(bar, x, y, 4, 40);
  ce::input::PointerDown(x, y);
  ce::RunUntilIdle();
  ce::input::PointerMove(x, y - 20);
  ce::RunUntilIdle();
  ce::input::PointerMove(x, y - 40);
  ce::RunUntilIdle();
  ce::input::PointerUp(x, y - 40);
  ce::RunUntilIdle();
  EXPECT_EQ(fruit_->GetFirstVisible(), 0);
  EXPECT_EQ(Rows(fruit_).front(), "Entry 0");
  EXPECT_EQ(bar->GetThumbStart(), 0);
}

}  // namespace
