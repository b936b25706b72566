// The element drop-down in a loaded form: its entries from the skin's texts, the popup form with
// the element list, opening and closing by taps and the push key, executing an entry, Cancel, and
// the left and right keys while it is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/SkinIcon.h"
#include "support/ButtonSkin.h"

namespace {

constexpr char kElementDropDownSkin[] = R"skin(System { framename : Drop; defaultkpush : enter; }
Strings { 100 : "Zero"; 101 : "One"; 102 : "Two"; 103 : "Three"; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  Drop
  {
    coordinates : 0,0,320,240;
    Choice { class : dropdown; coordinates : 10,10,150,24; listbox : Entries; listboxform : EntryPopup;
             firsttextid : 100; lasttextid : 103; kleft : left; kright : right; textcolor : 0,0,0; bgcolor : 255,255,255;
             ddarrow : "arrow.png,0,0,8,8"; }
    Empty { class : dropdown; coordinates : 170,10,140,24; listbox : Nothing; listboxform : EmptyPopup; }
    Other { class : skinbutton; coordinates : 10,200,60,24; }
  }
  EntryPopup
  {
    coordinates : 0,0,150,80;
    Entries { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; border : 0; kup : up; kdown : down;
              kexecute : enter; }
  }
  EmptyPopup
  {
    coordinates : 0,0,140,40;
    Nothing { class : listbox; coordinates : 0,0,140,40; elemminheight : 20; border : 0; }
  }
}
)skin";

class ElementDropDownTest : public LoadedFormTest {
 protected:
  void SetUp() override {
    LoadedFormTest::SetUp();
    ASSERT_TRUE(WriteDevicePng("\\Skins\\arrow.png", 8, 8, 3, SolidPixels(8, 8, {0, 0, 0})));
    LoadSkin(kElementDropDownSkin, "Drop");
    choice_ = Find<DropDown>("Choice");
    ASSERT_NE(choice_, nullptr);
    list_ = choice_->GetList();
    ASSERT_NE(list_, nullptr);
  }

  std::string Shown() const {
    SkinElement* display = choice_->GetDisplayElement();
    return display && display->GetText() ? display->GetText() : "<none>";
  }

  DropDown* choice_ = nullptr;
  ListBox* list_ = nullptr;
};

TEST_F(ElementDropDownTest, TheSkinTextsFromFirstToLastAreItsEntries) {
  EXPECT_EQ(choice_->GetKind(), DropDown::kKind);
  EXPECT_EQ(list_->GetEntryCount(), 4);
  EXPECT_EQ(choice_->GetSelectedText(true), "Zero");
  list_->Select(3, true);
  EXPECT_EQ(choice_->GetSelectedText(true), "Three");
  list_->Select(0, true);
  EXPECT_EQ(Shown(), "Zero");
  // The shown entry is an element of the drop-down, as large as it is.
  SkinElement* display = choice_->GetDisplayElement();
  EXPECT_EQ(display->GetParent(), choice_);
  EXPECT_EQ(display->GetWidth(), choice_->GetWidth());
  EXPECT_EQ(display->GetHeight(), choice_->GetHeight());
  // The popup waits hidden below the drop-down.
  EXPECT_FALSE(choice_->IsOpen());
  EXPECT_EQ(choice_->GetPopupForm()->GetY(), choice_->GetY() + choice_->GetHeight() - 1);
  EXPECT_EQ(choice_->GetPopupForm()->GetX(), choice_->GetX());
}

// A range of more ids than the skin has texts (it has the four of 100 to 103)
// gives no entries; one that fits takes the missing texts along as empty entries. The small ranges
// come first and the first wrong count ends the test: a drop-down that took a range without the
// check would fill memory with the large ones.
TEST_F(ElementDropDownTest, ARangeBeyondTheSkinsTextsIsRefused) {
  const struct {
    const char* first;
    const char* last;
    int entries;
  } cases[] = {
      {"100", "103", 4},
      {"101", "104", 4},
      {"100", "104", 0},
      {"103", "100", 0},
      {"100", "100000", 0},
      {"100", "2147483647", 0},
      {"2147483646", "2147483647", 2},
      {"-2147483648", "-2147483647", 2},
      {"100", "99999999999999999999", 0},
      {"-99999999999999999999", "100", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " to " + c.last);
    std::string skin = kElementDropDownSkin;
    const std::string range = "firsttextid : 100; lasttextid : 103;";
    skin.replace(skin.find(range), range.size(), std::string("firsttextid : \"") + c.first + "\"; lasttextid : \"" +
                                                     c.last + "\";");
    LoadSkin(skin, "Drop");
    auto* choice = Find<DropDown>("Choice");
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(choice->GetList(), nullptr);
    ASSERT_EQ(choice->GetList()->GetEntryCount(), c.entries);
  }
}

TEST_F(ElementDropDownTest, TheArrowBitmapIsAnIconOfItsOwnRebuiltWithTheShownEntry) {
  const auto arrows = [this] {
    int count = 0;
    for (SkinElement* child : choice_->GetChildren()) count += child->GetName() && std::string(child->GetName()) == "DDA";
    return count;
  };
  auto* arrow = dynamic_cast<SkinIcon*>(choice_->GetArrowIcon());
  ASSERT_NE(arrow, nullptr);
  EXPECT_STREQ(arrow->GetName(), "DDA");
  EXPECT_EQ(arrow->GetParent(), choice_);
  EXPECT_NE(arrow->GetIconBitmap(), nullptr);
  EXPECT_EQ(arrow->GetX(), 0);
  EXPECT_EQ(arrow->GetY(), 0);
  EXPECT_TRUE(arrow->IsVisible());
  // A new shown entry brings a new arrow; the old one goes.
  frame_->SetFocus(choice_);
  EXPECT_EQ(arrows(), 1);
  // The drop-down without "ddarrow" has none.
  EXPECT_EQ(Find<DropDown>("Empty")->GetArrowIcon(), nullptr);
}

TEST_F(ElementDropDownTest, AnEmptyListDoesNotOpen) {
  auto* empty = Find<DropDown>("Empty");
  ASSERT_NE(empty, nullptr);
  TapOn(empty);
  EXPECT_FALSE(empty->IsOpen());
  EXPECT_FALSE(empty->Open());
}

TEST_F(ElementDropDownTest, ExecutingAnEntryClosesThePopupAndShowsIt) {
  TapOn(choice_);
  ASSERT_TRUE(choice_->IsOpen());
  EXPECT_EQ(frame_->GetFocusedElement(), list_);
  // The third row of the list: selected on the press, executed on the release.
  TapOn(list_, 20, 2 * 20 + 5);
  EXPECT_FALSE(choice_->IsOpen());
  EXPECT_EQ(frame_->GetFocusedElement(), choice_);
  EXPECT_EQ(Shown(), "Two");
  EXPECT_EQ(choice_->GetSelectedText(false), "Two");

  // The list's execute key does the same.
  TapOn(choice_);
  ASSERT_TRUE(choice_->IsOpen());
  Key(0x28, true);  // down
  Key(0x28, false);
  Key(0x0D, true);
  EXPECT_TRUE(choice_->IsOpen());
  Key(0x0D, false);
  EXPECT_FALSE(choice_->IsOpen());
  EXPECT_EQ(Shown(), "Three");
}

TEST_F(ElementDropDownTest, CancelRestoresTheEntrySelectedAtOpening) {
  list_->Select(1, true);
  choice_->UpdateDisplay();
  TapOn(choice_);
  ASSERT_TRUE(choice_->IsOpen());
  Key(0x28, true);
  Key(0x28, false);
  Key(0x28, true);
  Key(0x28, false);
  EXPECT_EQ(list_->GetSelected(), 3);
  choice_->Cancel();
  EXPECT_FALSE(choice_->IsOpen());
  EXPECT_EQ(list_->GetSelected(), 1);
  EXPECT_EQ(Shown(), "One");
}

TEST_F(ElementDropDownTest, TheLeftAndRightKeysChangeTheEntryWhileClosed) {
  frame_->SetFocus(choice_);
  ASSERT_TRUE(choice_->HasFocus());
  Key(0x27, true);  // right
  Key(0x27, false);
  EXPECT_EQ(Shown(), "One");
  Key(0x27, true);
  Key(0x27, false);
  EXPECT_EQ(Shown(), "Two");
  Key(0x25, true);  // left
  Key(0x25, false);
  Key(0x25, true);
  Key(0x25, false);
  Key(0x25, true);
  Key(0x25, false);
  // The list wraps around at its ends.
  EXPECT_EQ(Shown(), "Three");
  EXPECT_FALSE(choice_->IsOpen());
}

TEST_F(ElementDropDownTest, TapsAndThePushKeyToggleThePopup) {
  TapOn(choice_);
  ASSERT_TRUE(choice_->IsOpen());
  TapOn(choice_);
  EXPECT_FALSE(choice_->IsOpen());
  TapOn(choice_);
  EXPECT_TRUE(choice_->IsOpen());
  // A tap elsewhere leaves the popup to whoever took the tap; closing it is the drop-down's own.
  choice_->Close();
  EXPECT_FALSE(choice_->IsOpen());
  EXPECT_EQ(frame_->GetFocusedElement(), choice_);
  // The push key acts on its release; its press is consumed.
  Key(0x0D, true);
  EXPECT_FALSE(choice_->IsOpen());
  Key(0x0D, false);
  EXPECT_TRUE(choice_->IsOpen());
  // Disabling closes it.
  choice_->Disable(true);
  EXPECT_FALSE(choice_->IsOpen());
}

}  // namespace
