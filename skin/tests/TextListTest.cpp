// Text lists in a loaded form: the page model, automatic and single-page heights, the scroll-bar
// column and its messages, hard keys and taps through the window stand-in, columns, the text and
// virtual lists, list buttons and both fillers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Screen.h"
#include "skin/BitmapScrollBarFiller.h"
#include "skin/FocusRenderer.h"
#include "skin/ListBoxButton.h"
#include "skin/ListDataProvider.h"
#include "skin/PopupListInterface.h"
#include "skin/SimpleScrollBarFiller.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElementFactory.h"
#include "skin/TextListBox.h"
#include "skin/VirtualDataTextListBox.h"
#include "support/ButtonSkin.h"

namespace {

using Lines = std::vector<std::string>;

// Rows are 20 pixels high; a border of 1 is the height offset, so 82 pixels hold 4 rows.
constexpr char kTextListListSkin[] = R"(System { framename : Lists; defaultkup : up; defaultkdown : down; defaultkselect : enter; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  Lists
  {
    coordinates : 0,0,320,240;
    Rows { class : textlistbox; coordinates : 10,10,150,82; entryheight : 20; upbutton : RowsUp;
           downbutton : RowsDown; action : "Target.pick"; hardkeyaction : "Target.hard"; khardkeypush : hk1; }
    RowsUp { class : listboxbutton; coordinates : 0,0,20,20; coordinatecalculation : automatic; listbox : Rows; }
    RowsDown { class : scrollbarbutton; coordinates : 0,0,20,20; coordinatecalculation : automatic;
               scrollbarowner : Rows; }
    RowsFiller { class : simplescrollbarfiller; coordinates : 0,0,20,10; coordinatecalculation : automatic;
                 listbox : Rows; poscolor : 0,0,200; }
    Round { class : textlistbox; coordinates : 200,10,100,82; entryheight : 20; circularscroll : no;
            kselect : updown; action : "Target.round"; }
    Gap { class : textlistbox; coordinates : 200,100,100,82; entryheight : 16; distbetweenentries : 4; }
    Auto { class : textlistbox; coordinates : 10,120,100,82; entryheight : 20; heightcalculation : automatic; }
    Single { class : textlistbox; coordinates : 120,120,60,42; entryheight : 20; heightcalculation : singlepage;
             upbutton : SingleUp; }
    SingleUp { class : listboxbutton; coordinates : 181,120,20,20; listbox : Single; }
    Wide { class : textlistbox; coordinates : 10,210,100,22; entryheight : 20; widthcalculation : addscrollbarwidth;
           upbutton : WideUp; }
    WideUp { class : listboxbutton; coordinates : 0,0,16,10; coordinatecalculation : automatic; listbox : Wide; }
    Columns { class : textlistbox; coordinates : 10,100,200,42; entryheight : 20; columnseparator : TAB;
              columnwidth : "100,60"; columnalign : "left,r"; visibility : hidden; }
    Lines { class : textlistbox; coordinates : 10,100,200,42; linesperentry : 2; distbetweenentries : 2;
            entryadddist : 1; visibility : hidden; }
    Virtual { class : virtualdatatextlistbox; coordinates : 10,10,150,162; entryheight : 20; visibility : hidden; }
    Paged { class : textlistbox; coordinates : 10,10,150,82; entryheight : 20; visibility : hidden; }
    PagedFiller { class : bitmapscrollbarfiller; coordinates : 170,10,10,60; listbox : Paged; states : 5; }
    Alone { class : textlistbox; coordinates : 10,10,150,82; entryheight : 20; alwaysconsumekhk : yes;
            visibility : hidden; }
    Framed { class : textlistbox; coordinates : 10,10,150,82; entryheight : 20; textcolor : 0,0,200;
             bgcolor : 255,255,255; bgmode : opaque; highlightedbgcolor : 200,200,0; visibility : hidden; }
  }
}
)";

// Records the list messages 24 to 30.
class ListRecorder : public SkinManagerListener {
 public:
  explicit ListRecorder(SkinManagerListener& next) : next_(next) {}
  int OnElementNotify(SkinElement* element, SkinMessage* message, std::intptr_t phase) override {
    if (phase == 0 && message && message->type >= 24 && message->type <= 30 && element && element->GetName()) {
      lines.push_back(std::string(element->GetName()) + " " + std::to_string(message->type));
    }
    return next_.OnElementNotify(element, message, phase);
  }
  Lines Take() {
    Lines taken;
    taken.swap(lines);
    return taken;
  }
  Lines lines;

 private:
  SkinManagerListener& next_;
};

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("Row " + std::to_string(i));
  return texts;
}

// A provider of numbered rows that records what it is asked for.
class RecordingProvider : public ListDataProvider {
 public:
  explicit RecordingProvider(int rows) : rows_(rows) {}
  int GetEntries(int first, int count, std::vector<std::string>& texts) override {
    requests.push_back(std::to_string(first) + "+" + std::to_string(count));
    int added = 0;
    for (int i = first; i < first + count && i < rows_; ++i, ++added) texts.push_back("Entry " + std::to_string(i));
    return added;
  }
  int GetEntryCount() override { return rows_; }
  Lines requests;

 private:
  int rows_;
};

// A drop-down as its popup list sees it.
class TextListRecordingOwner : public PopupListInterface {
 public:
  void OnSelectionChanged(int index, bool flag, const char* text) override {
    calls.push_back("selected " + std::to_string(index) + " " + std::to_string(flag ? 1 : 0) + " " + (text ? text : "<null>"));
  }
  void OnFocusMoved(SkinElement* next, int) override {
    calls.push_back(std::string("focus ") + (next && next->GetName() ? next->GetName() : "none"));
  }
  void SetPopupWidth(int width) override { calls.push_back("width " + std::to_string(width)); }
  void SetPopupHeight(int height) override { calls.push_back("height " + std::to_string(height)); }
  Lines calls;
};

class TextListTest : public LoadedFormTest {
 protected:
  void SetUp() override {
    LoadedFormTest::SetUp();
    LoadSkin(kTextListListSkin, "Lists");
    manager_->SetListener(&lists_);
  }

  TextListBox* List(const char* name) { return Find<TextListBox>(name); }

  ListRecorder lists_{recorder_};
};

TEST_F(TextListTest, PageModel) {
  TextListBox* rows = List("Rows");
  ASSERT_NE(rows, nullptr);
  rows->SetEntries(Numbered(10), true);
  EXPECT_EQ(rows->GetVisibleCount(), 4);
  struct Case {
    int first;
    int pages;
    int current;
    bool misaligned;
  };
  for (const Case& c : {Case{2, 3, 2, false}, Case{5, 4, 3, true}, Case{6, 3, 3, false}, Case{0, 3, 1, false}}) {
    SCOPED_TRACE(c.first);
    ASSERT_TRUE(rows->ScrollTo(c.first));
    EXPECT_EQ(rows->GetFirstVisibleRow(), c.first);
    EXPECT_EQ(rows->GetPageCount(), c.pages);
    EXPECT_EQ(rows->GetCurrentPage(), c.current);
    EXPECT_EQ(rows->IsMisaligned(), c.misaligned);
  }
}

TEST_F(TextListTest, TheScrollBarColumnFollowsTheContent) {
  TextListBox* rows = List("Rows");
  auto* up = Find<ListBoxButton>("RowsUp");
  auto* down = Find<ListBoxButton>("RowsDown");
  auto* filler = Find<SimpleScrollBarFiller>("RowsFiller");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  ASSERT_NE(filler, nullptr);
  EXPECT_EQ(rows->GetUpButton(), up);
  EXPECT_EQ(rows->GetFiller(), filler);
  EXPECT_EQ(up->GetRole(), ListBoxButton::kUp);
  EXPECT_EQ(down->GetRole(), ListBoxButton::kDown);
  // Placed in a column right of the list: up at the top, down at the bottom, the filler between.
  EXPECT_EQ(up->GetRect(), (SkinRect{160, 179, 10, 29}));
  EXPECT_EQ(down->GetRect(), (SkinRect{160, 179, 72, 91}));
  EXPECT_EQ(filler->GetY(), 30);
  EXPECT_EQ(filler->GetBottom(), 71);
  // A list that fits hides its parts, and nobody else shows them.
  lists_.Take();
  rows->SetEntries(Numbered(3), true);
  EXPECT_FALSE(up->IsVisible());
  up->Show(true);
  EXPECT_FALSE(up->IsVisible());
  EXPECT_EQ(lists_.Take(), Lines{"Rows 26"});
  rows->SetEntries(Numbered(9), true);
  EXPECT_TRUE(up->IsVisible());
  EXPECT_TRUE(down->IsVisible());
  EXPECT_TRUE(filler->IsVisible());
  up->Hide(true);
  EXPECT_TRUE(up->IsVisible());
  rows->AddEntry("ten", true);
  EXPECT_EQ(lists_.Take(), (Lines{"Rows 27", "Rows 25"}));
  rows->SetEntries(Numbered(2), true);
  EXPECT_EQ(lists_.Take(), Lines{"Rows 28"});
  EXPECT_FALSE(filler->IsVisible());
}

TEST_F(TextListTest, AutomaticSinglePageAndWiderHeights) {
  TextListBox* automatic = List("Auto");
  EXPECT_FALSE(automatic->IsVisible());
  EXPECT_EQ(automatic->GetHeight(), 1);
  automatic->SetEntries(Numbered(2), true);
  EXPECT_TRUE(automatic->IsVisible());
  EXPECT_EQ(automatic->GetHeight(), 2 * 20 + 2);
  automatic->SetEntries(Numbered(9), true);
  EXPECT_EQ(automatic->GetHeight(), 4 * 20 + 2);  // one page at most
  automatic->SetEntries({}, true);
  EXPECT_FALSE(automatic->IsVisible());
  EXPECT_EQ(automatic->GetHeight(), 1);

  TextListBox* single = List("Single");
  single->SetEntries(Numbered(7), true);
  EXPECT_EQ(single->GetHeight(), 7 * 20 + 2);
  EXPECT_EQ(single->GetPageCount(), 1);
  EXPECT_FALSE(single->AreBarsShown());
  EXPECT_FALSE(Find("SingleUp")->IsVisible());

  TextListBox* wide = List("Wide");
  EXPECT_FALSE(wide->AreBarsShown());
  EXPECT_EQ(wide->GetBarColumnWidth(), 16);
  EXPECT_EQ(wide->GetWidth(), 100 + 16);
  wide->SetEntries(Numbered(3), true);
  EXPECT_TRUE(wide->AreBarsShown());
  EXPECT_EQ(wide->GetWidth(), 100);
}

TEST_F(TextListTest, TheDownKeyOnTheLastRow) {
  TextListBox* rows = List("Rows");
  rows->SetEntries(Numbered(3), true);
  rows->SetFocus();
  ASSERT_TRUE(rows->HasFocus());
  rows->Select(2, false);
  const int down = 20;
  // Without "circularscroll" nothing moves and the key is not consumed.
  EXPECT_FALSE(rows->OnKey(down, true, 0));
  EXPECT_EQ(rows->GetSelectedIndex(), 2);
  TextListBox* alone = List("Alone");
  alone->SetEntries(Numbered(3), true);
  alone->Select(2, false);
  EXPECT_TRUE(alone->OnKey(down, true, 0));
  EXPECT_EQ(alone->GetSelectedIndex(), 2);

  // "circularscroll" "no" still wraps; "kselect" "updown" executes every up or down release.
  TextListBox* round = List("Round");
  round->SetEntries(Numbered(6), true);
  EXPECT_TRUE(round->IsCircular());
  EXPECT_TRUE(round->SelectsOnUpDown());
  EXPECT_EQ(round->GetSelectKey(), 6);  // the skin's default select key
  round->SetFocus();
  round->Select(5, false);
  recorder_.Take();
  Key(0x28, true);
  EXPECT_EQ(round->GetSelectedIndex(), 0);
  EXPECT_EQ(round->GetFirstVisibleRow(), 0);
  EXPECT_EQ(recorder_.Take(), Lines{});
  Key(0x28, false);
  EXPECT_EQ(recorder_.Take(), Lines{"Round 30 Target.round"});
  Key(0x26, true);
  Key(0x26, false);
  EXPECT_EQ(round->GetSelectedIndex(), 5);
  EXPECT_EQ(recorder_.Take(), Lines{"Round 30 Target.round"});
}

TEST_F(TextListTest, TheDownKeyPagesAtThePagesLastRow) {
  TextListBox* rows = List("Rows");
  rows->SetEntries(Numbered(10), true);
  rows->SetFocus();
  for (int i = 0; i < 3; ++i) {
    Key(0x28, true);
    Key(0x28, false);
  }
  EXPECT_EQ(rows->GetSelectedIndex(), 3);
  EXPECT_EQ(rows->GetFirstVisibleRow(), 0);
  Key(0x28, true);
  EXPECT_EQ(rows->GetSelectedIndex(), 4);
  EXPECT_EQ(rows->GetFirstVisibleRow(), 4);
  EXPECT_EQ(rows->GetCurrentPage(), 2);
  // Selecting far beyond the page makes that row the top one.
  rows->Select(9, true);
  EXPECT_EQ(rows->GetFirstVisibleRow(), 6);
}

TEST_F(TextListTest, TapsSelectAndConfirmAndAReleaseOutsideRestores) {
  TextListBox* rows = List("Rows");
  rows->SetEntries(Numbered(10), true);
  rows->Select(1, false);
  recorder_.Take();
  lists_.Take();
  // Row 2 lies at 2 x 20 + 1 below the list's top.
  TapOn(rows, 20, 2 * 20 + 1 + 5);
  EXPECT_EQ(rows->GetSelectedIndex(), 2);
  EXPECT_EQ(recorder_.Take(), Lines{"Rows 30 Target.pick"});
  EXPECT_EQ(lists_.Take(), (Lines{"Rows 24", "Rows 30"}));

  Press(rows, 20, 3 * 20 + 1 + 5);
  EXPECT_EQ(rows->GetSelectedIndex(), 3);
  ce::RunFor(1000);  // not a double click
  ReleaseAt(300, 230);
  EXPECT_EQ(rows->GetSelectedIndex(), 2);
  EXPECT_EQ(recorder_.Take(), Lines{});

  // The hard-key push fires on press and on release.
  rows->SetFocus();
  ce::SendMessage(frame_->GetOwnForm()->GetWindow(), ce::WM_KEYDOWN, 0xC1, 0);  // hk1
  ce::SendMessage(frame_->GetOwnForm()->GetWindow(), ce::WM_KEYUP, 0xC1, 0);
  ce::RunUntilIdle();
  EXPECT_EQ(recorder_.Take(), Lines{});
  EXPECT_EQ(lists_.Take(), (Lines{"Rows 29", "Rows 29"}));
}

TEST_F(TextListTest, ATapInTheGapBetweenRowsSelectsNothing) {
  TextListBox* gap = List("Gap");
  gap->SetEntries(Numbered(3), true);
  gap->Select(0, false);
  // Rows are 20 apart with 4 empty pixels below each 16-pixel text band.
  EXPECT_EQ(gap->RowAt(5, 1 + 18), -1);
  EXPECT_EQ(gap->RowAt(5, 1 + 21), 1);
  TapOn(gap, 20, 1 + 20 + 17);
  EXPECT_EQ(gap->GetSelectedIndex(), 0);
}

// A release outside the list gives back the selection the press found, whatever taps came before
// and wherever the press landed (on a row or in the gap below one).
TEST_F(TextListTest, AReleaseOutsideRestoresTheSelectionOfItsPress) {
  struct Case {
    const char* what;
    std::vector<int> tapped;  // rows tapped (pressed and released on the list) first
    int pressY;               // where the press lands, from the list's top
    int expected;
  };
  // Rows are 20 apart from 1 below the top, their text bands 16 high: y 1 + 20 r + 17 is a gap.
  const Case cases[] = {
      {"a press on a row", {}, 1 + 2 * 20 + 5, 0},
      {"a press in the gap", {}, 1 + 20 + 17, 0},
      {"a press on a row after a tap", {1}, 1 + 2 * 20 + 5, 1},
      {"a press in the gap after a tap", {1}, 1 + 20 + 17, 1},
      {"a press in the gap after two taps", {3, 2}, 1 + 17, 2},
  };
  TextListBox* gap = List("Gap");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gap->SetEntries(Numbered(4), true);
    gap->Select(0, false);
    for (const int row : c.tapped) {
      TapOn(gap, 20, 1 + row * 20 + 5);
      ce::RunFor(1000);  // not a double click
    }
    Press(gap, 20, c.pressY);
    ReleaseAt(300, 230);
    EXPECT_EQ(gap->GetSelectedIndex(), c.expected);
    ce::RunFor(1000);
  }
}

// The selected row stays selected when rows are inserted, wherever they go.
TEST_F(TextListTest, InsertingKeepsTheSelectedRow) {
  struct Case {
    std::vector<std::string> entries;
    int selected;
    int insertAt;
    int expected;
    std::string expectedText;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, 1, 0, 2, "b"},  // above the selection
      {{"a", "b", "c"}, 2, 1, 3, "c"},
      {{"a", "b", "c"}, 1, 1, 2, "b"},  // at it
      {{"a", "b", "c"}, 1, 2, 1, "b"},  // below it
      {{"a", "b", "c"}, 1, 3, 1, "b"},  // at the end
      {{}, -1, 0, 0, "new"},            // into an empty list: the row is selected
  };
  TextListBox* rows = List("Rows");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " insert at " << c.insertAt);
    rows->SetEntries(c.entries, true);
    if (c.selected >= 0) rows->Select(c.selected, false);
    ASSERT_TRUE(rows->InsertEntry(c.insertAt, "new", true));
    EXPECT_EQ(rows->GetSelectedIndex(), c.expected);
    EXPECT_EQ(rows->GetSelectedText(), c.expectedText);
  }
}

TEST_F(TextListTest, Columns) {
  TextListBox* columns = List("Columns");
  ASSERT_EQ(columns->GetColumnWidths(), (std::vector<int>{100, 60}));
  EXPECT_EQ(columns->GetColumnSeparator(), '\t');
  const int left = columns->GetLeftInset();
  EXPECT_EQ(left, 4 + 1);
  const std::vector<SkinRect> two = columns->ColumnRects("Name\tValue", 1, 20);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (SkinRect{left, 99, 1, 20}));
  EXPECT_EQ(two[1], (SkinRect{100, 158, 1, 20}));
  const std::vector<SkinRect> one = columns->ColumnRects("Whole", 1, 20);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (SkinRect{left, 199, 1, 20}));
  const int vertical = columns->GetVAlign();
  EXPECT_EQ(columns->GetColumnAlignments(), (std::vector<int>{columns->GetHAlign() | vertical, vertical | 4}));

  TextListBox* lines = List("Lines");
  EXPECT_EQ(lines->GetLinesPerRow(), 2);
  const int fontHeight = lines->GetFontRef() ? lines->GetFontRef()->GetHeight() : 0;
  ASSERT_GT(fontHeight, 0);
  EXPECT_EQ(lines->GetEntryHeight(), 2 * fontHeight + 2 + 1);
  EXPECT_NE(lines->GetAlignFlags() & SkinElement::kWordBreak, 0);
}

// A row is cut into its parts as every skin text is: a line feed also ends a part, a separator at
// the end adds no empty part (so a one-column text still reaches the right edge), and the last of
// at most 511 parts keeps the rest of the row.
TEST_F(TextListTest, RowsAreCutIntoPartsByTheTokenizer) {
  TextListBox* columns = List("Columns");
  std::string long600;
  std::string rest;
  for (int i = 0; i < 600; ++i) {
    const std::string part = "p" + std::to_string(i);
    long600 += (i ? "\t" : "") + part;
    if (i >= 510) rest += (i > 510 ? "\t" : "") + part;
  }
  struct Case {
    const char* what;
    std::string row;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"two columns", "Name\tValue", {"Name", "Value"}},
      {"a separator at the end", "Name\t", {"Name"}},
      {"a line feed ends a part", "Name\nValue", {"Name", "Value"}},
      {"adjacent separators", "a\t\tb", {"a", "", "b"}},
      {"a carriage return stays", "a\r\tb", {"a\r", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(columns->RowParts(c.row), c.parts);
  }
  const std::vector<std::string> capped = columns->RowParts(long600);
  ASSERT_EQ(capped.size(), 511u);
  EXPECT_EQ(capped.back(), rest);

  const int left = columns->GetLeftInset();
  const std::vector<SkinRect> trailing = columns->ColumnRects("Name\t", 1, 20);
  ASSERT_EQ(trailing.size(), 1u);
  EXPECT_EQ(trailing[0], (SkinRect{left, 199, 1, 20}));
  // Without a column separator the row is one part, line feeds and all.
  EXPECT_EQ(List("Rows")->RowParts("a\tb\nc"), std::vector<std::string>{"a\tb\nc"});
}

// What the list reports as its local rectangle is the selected row's band across the whole width:
// the focus frame goes round it and a release confirms only over it.
TEST_F(TextListTest, TheLocalRectangleIsTheSelectedRow) {
  TextListBox* rows = List("Rows");
  // Rows 20 high from 1 below the top (the border); 4 rows a page.
  rows->SetEntries({}, true);
  const int width = rows->GetWidth();
  EXPECT_EQ(rows->GetLocalRect(), (SkinRect{0, width - 1, 0, 0}));  // no rows: the top line
  rows->SetEntries(Numbered(10), true);
  rows->Select(2, false);
  EXPECT_EQ(rows->GetLocalRect(), (SkinRect{0, width - 1, 41, 60}));
  rows->Select(5, false);  // the second page, its second row
  EXPECT_EQ(rows->GetFirstVisibleRow(), 4);
  EXPECT_EQ(rows->GetLocalRect(), (SkinRect{0, width - 1, 21, 40}));
  rows->Select(1, false);
  ASSERT_TRUE(rows->ScrollTo(3));  // the selection above the first row shown: the whole list
  EXPECT_EQ(rows->GetLocalRect(), (SkinRect{0, width - 1, 0, rows->GetHeight() - 1}));
  rows->Select(9, false);
  ASSERT_TRUE(rows->ScrollTo(0));  // below the last row shown: the whole list too
  EXPECT_EQ(rows->GetLocalRect(), (SkinRect{0, width - 1, 0, rows->GetHeight() - 1}));

  // A press on a row and a release on the list below the rows gives the selection back.
  rows->SetEntries(Numbered(2), true);
  rows->Select(0, false);
  recorder_.Take();
  Press(rows, 20, 20 + 1 + 5);
  EXPECT_EQ(rows->GetSelectedIndex(), 1);
  ce::RunFor(1000);  // not a double click
  Release(rows, 20, 70);
  EXPECT_EQ(rows->GetSelectedIndex(), 0);
  EXPECT_EQ(recorder_.Take(), Lines{});

  // The virtual list counts its selection on the page it holds.
  auto* virtualList = Find<VirtualDataTextListBox>("Virtual");
  RecordingProvider provider(20);
  virtualList->SetDataProvider(&provider);
  virtualList->Select(10, false);
  EXPECT_EQ(virtualList->GetFirstVisibleRow(), 8);
  EXPECT_EQ(virtualList->GetLocalRect(), (SkinRect{0, virtualList->GetWidth() - 1, 41, 60}));
  virtualList->SetDataProvider(nullptr);
}

// The focus frame of a focussed list is drawn round its selected row, not round the list; round
// the whole list when the selected row is scrolled off the page, above it or below it.
TEST_F(TextListTest, TheFocusFrameSurroundsTheSelectedRow) {
  List("Rows")->Hide(true);  // in the same place
  TextListBox* framed = List("Framed");
  PlatformFocusFrameRenderer renderer(0);  // a dashed black frame 3 inside the rectangle
  framed->SetFocusRenderer(&renderer);
  framed->Show(true);
  struct Case {
    const char* name;
    int selected;
    int firstShown;  // -1: the page that Select shows
    int top;         // first and last rows of the list with black
    int bottom;
  };
  const int height = framed->GetHeight();
  const Case cases[] = {
      {"row 2 on the page: it lies at 41 to 60", 2, -1, 44, 57},
      {"row 4 paged below the rows shown", 4, 0, 3, height - 4},
      {"row 0 paged above the rows shown", 0, 1, 3, height - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    framed->SetEntries({"", "", "", "", ""}, true);  // no text: the frame is the only black
    framed->Select(c.selected, false);
    if (c.firstShown >= 0) {
      ASSERT_TRUE(framed->ScrollTo(c.firstShown));
    }
    framed->SetFocus();
    ASSERT_TRUE(framed->HasFocus());
    framed->Invalidate();
    ce::RunUntilIdle();
    const std::vector<ce::COLORREF> screen = ce::screen::Compose();
    const int screenWidth = ce::GetSystemMetrics(ce::SM_CXSCREEN);
    const int left = framed->GetScreenX();
    const int top = framed->GetScreenY();
    std::vector<int> blackRows;
    for (int y = 0; y < framed->GetHeight(); ++y) {
      for (int x = 0; x < framed->GetWidth(); ++x) {
        if ((screen[static_cast<std::size_t>((top + y) * screenWidth + left + x)] & 0xFFFFFF) == 0) {
          if (blackRows.empty() || blackRows.back() != y) blackRows.push_back(y);
        }
      }
    }
    ASSERT_FALSE(blackRows.empty()) << "a frame is drawn";
    EXPECT_EQ(blackRows.front(), c.top);
    EXPECT_EQ(blackRows.back(), c.bottom);
  }
  framed->SetFocusRenderer(nullptr);
}

TEST_F(TextListTest, TextListEdits) {
  TextListBox* rows = List("Rows");
  TextListRecordingOwner owner;
  rows->SetPopupOwner(&owner);
  rows->SetEntries({"first", "second"}, true);
  rows->Select(0, false);
  owner.calls.clear();
  lists_.Take();
  // Removing the selected first row keeps the index: the next row is selected.
  ASSERT_TRUE(rows->RemoveEntry(0, true));
  EXPECT_EQ(rows->GetSelectedIndex(), 0);
  EXPECT_EQ(rows->GetSelectedText(), "second");
  EXPECT_EQ(owner.calls.front(), "selected 0 0 ");
  EXPECT_EQ(lists_.Take().front(), "Rows 24");
  // Removing the selected last row of two leaves the index past the end; every use checks it.
  rows->SetEntries({"first", "second"}, true);
  rows->Select(1, false);
  ASSERT_TRUE(rows->RemoveEntry(1, true));
  EXPECT_EQ(rows->GetSelectedIndex(), 1);
  EXPECT_EQ(rows->GetSelectedText(), "");
  rows->Invalidate();
  ce::RunUntilIdle();
  rows->Execute(false);
  EXPECT_FALSE(rows->RemoveEntry(1, true));
  // Inserting at the selected index moves the selection with its row.
  rows->SetEntries({"a", "b", "c"}, true);
  rows->Select(1, false);
  ASSERT_TRUE(rows->InsertEntry(1, "new", true));
  EXPECT_EQ(rows->GetSelectedIndex(), 2);
  EXPECT_EQ(rows->GetSelectedText(), "b");
  EXPECT_FALSE(rows->InsertEntry(9, "x", true));
  ASSERT_TRUE(rows->SetEntryText(2, "B", true));
  EXPECT_EQ(rows->GetSelectedText(), "B");
  // Selecting row 13 of 20 shows the page of rows 12 to 15.
  rows->SetEntries(Numbered(20), true);
  rows->Select(13, false);
  EXPECT_EQ(rows->GetFirstVisibleRow(), 12);
  EXPECT_EQ(rows->GetCurrentPage(), 4);
  rows->SetPopupOwner(nullptr);
}

TEST_F(TextListTest, AVirtualListAsksForOnePageAtATime) {
  auto* list = Find<VirtualDataTextListBox>("Virtual");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetKind(), VirtualDataTextListBox::kKind);
  EXPECT_EQ(list->GetVisibleCount(), 8);
  RecordingProvider provider(1000);
  list->SetDataProvider(&provider);
  EXPECT_EQ(list->GetEntryCount(), 1000);
  EXPECT_EQ(provider.requests, Lines{"0+8"});
  EXPECT_EQ(list->GetStore().size(), 8u);
  provider.requests.clear();
  ASSERT_TRUE(list->PageDown());
  EXPECT_EQ(list->GetFirstVisibleRow(), 8);
  EXPECT_EQ(list->GetStore().front(), "Entry 8");
  EXPECT_EQ(provider.requests, Lines{"8+8"});
  provider.requests.clear();
  // The selection off the page: one row for its text, then its page.
  list->Select(500, true);
  EXPECT_EQ(list->GetSelectedText(), "Entry 500");
  EXPECT_EQ(provider.requests.front(), "500+1");
  EXPECT_EQ(list->GetFirstVisibleRow(), 500);
  EXPECT_EQ(list->GetSelected(), 0);
  // Asking again replaces the page.
  provider.requests.clear();
  ASSERT_TRUE(list->RefetchPage());
  EXPECT_EQ(list->GetStore().size(), 8u);
  EXPECT_EQ(provider.requests, Lines{"500+8"});
  list->ScrollTo(996);
  EXPECT_EQ(list->GetFirstVisibleRow(), 992);
  list->SetDataProvider(nullptr);
}

TEST_F(TextListTest, FillersShowTheCurrentPage) {
  TextListBox* paged = List("Paged");
  auto* pictured = Find<BitmapScrollBarFiller>("PagedFiller");
  ASSERT_NE(pictured, nullptr);
  EXPECT_EQ(paged->GetFiller(), pictured);
  paged->SetEntries(Numbered(12), true);
  ASSERT_EQ(paged->GetPageCount(), 3);
  std::vector<int> states;
  states.push_back(pictured->GetState());
  paged->PageDown();
  paged->UpdateScrollBar(true);
  states.push_back(pictured->GetState());
  paged->PageDown();
  paged->UpdateScrollBar(true);
  states.push_back(pictured->GetState());
  EXPECT_EQ(states, (std::vector<int>{1, 3, 4}));
  paged->SetEntries(Numbered(2), true);
  paged->UpdateScrollBar(true);
  EXPECT_EQ(pictured->GetState(), 0);

  // The simple filler: a tap above the block pages up, dragging the block scrolls row by row.
  TextListBox* rows = List("Rows");
  auto* filler = Find<SimpleScrollBarFiller>("RowsFiller");
  rows->SetEntries(Numbered(40), true);
  rows->ScrollTo(20);
  ASSERT_GT(filler->GetBlockTop(), 0);
  TapOn(filler, 5, 0);
  EXPECT_EQ(rows->GetFirstVisibleRow(), 16);
  const int top = filler->GetBlockTop();
  Press(filler, 5, top + 1);
  EXPECT_TRUE(filler->IsDragging());
  int x = 0, y = 0;
  PointOf(filler, x, y, 5, top + 12);
  ce::input::PointerMove(x, y);
  ce::RunUntilIdle();
  EXPECT_GT(rows->GetFirstVisibleRow(), 16);
  EXPECT_LE(filler->GetBlockTop() + filler->GetBlockLength() - 1, top + 12 + filler->GetBlockLength());
  ReleaseAt(x, y);
  EXPECT_FALSE(filler->IsDragging());
}

TEST_F(TextListTest, ListButtonsPageTheirList) {
  TextListBox* rows = List("Rows");
  rows->SetEntries(Numbered(10), true);
  TapOn(Find("RowsDown"));
  EXPECT_EQ(rows->GetFirstVisibleRow(), 4);
  TapOn(Find("RowsDown"));
  EXPECT_EQ(rows->GetFirstVisibleRow(), 6);
  TapOn(Find("RowsUp"));
  EXPECT_EQ(rows->GetFirstVisibleRow(), 2);
  // The buttons' own action target is not called.
  EXPECT_EQ(recorder_.Take(), (Lines{"RowsDown 30", "RowsDown 30", "RowsUp 30"}));
}

// A list whose parts it does not all name: a button that names the list the list does not name
// back, and a filler replaced by a later one. The list may go before them (a form deletes its
// elements in file order), and none of them may keep it.
constexpr char kListPartsSkin[] = R"(System { framename : Parts; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  Parts
  {
    coordinates : 0,0,320,240;
    Named { class : textlistbox; coordinates : 10,10,150,82; entryheight : 20; upbutton : NamedUp; }
    NamedUp { class : listboxbutton; coordinates : 170,10,20,20; listbox : Named; }
    Stray { class : listboxbutton; coordinates : 170,40,20,20; listbox : Named; }
    FirstFiller { class : bitmapscrollbarfiller; coordinates : 200,10,10,60; listbox : Named; states : 5; }
    SecondFiller { class : simplescrollbarfiller; coordinates : 220,10,10,60; listbox : Named; }
  }
}
)";

class ListPartsTest : public LoadedFormTest {};

TEST_F(ListPartsTest, PartsTheListDoesNotNameForgetItWhenItGoes) {
  LoadSkin(kListPartsSkin, "Parts");
  auto* list = Find<TextListBox>("Named");
  ASSERT_NE(list, nullptr);
  auto* named = Find<ListBoxButton>("NamedUp");
  auto* stray = Find<ListBoxButton>("Stray");
  auto* first = Find<BitmapScrollBarFiller>("FirstFiller");
  auto* second = Find<SimpleScrollBarFiller>("SecondFiller");
  ASSERT_TRUE(named && stray && first && second);
  EXPECT_EQ(list->GetUpButton(), named);
  EXPECT_EQ(list->GetFiller(), second);
  struct Part {
    const char* name;
    std::function<ScrollingTextList*()> owner;
  };
  const Part parts[] = {{"NamedUp", [&] { return named->GetOwner(); }},
                        {"Stray", [&] { return stray->GetOwner(); }},
                        {"FirstFiller", [&] { return first->GetOwner(); }},
                        {"SecondFiller", [&] { return second->GetOwner(); }}};
  for (const Part& part : parts) EXPECT_EQ(part.owner(), list) << part.name;
  // The list goes first; its parts stay until the form goes.
  static_cast<SkinContainer*>(list->GetParent())->RemoveChild(list);
  delete list;
  for (const Part& part : parts) EXPECT_EQ(part.owner(), nullptr) << part.name;
  // Their own going must not reach the list either.
  EXPECT_EQ(manager_->UnloadForm("Parts", 1), SkinManager::kOk);
  EXPECT_EQ(manager_->FindElement("Stray"), nullptr);
}

TEST(ListFactoryTest, ListClassNames) {
  SkinElementFactory factory;
  struct Case {
    const char* className;
    int kind;
  };
  for (const Case& c : {Case{"textlistbox", 24}, Case{"VirtualDataTextListBox", 25}, Case{"listboxbutton", 15},
                        Case{"scrollbarbutton", 15}, Case{"simplescrollbarfiller", 26},
                        Case{"bitmapscrollbarfiller", 27}}) {
    SCOPED_TRACE(c.className);
    SkinNode node(nullptr);
    node.AddProperty("class", c.className);
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    EXPECT_EQ(element ? element->GetKind() : -1, c.kind);
  }
}

}  // namespace
