// The text drop-down in a loaded form: its popup form with the text list, opening and closing by
// taps through the window stand-in, the shown text, and the box's text height and arrow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Screen.h"
#include "skin/SkinFont.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"
#include "support/ButtonSkin.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kDropDownSkin[] = R"skin(System { framename : Drop; defaultkpush : enter; }
Fonts { 0 : "Tahoma,12"; }
Skins
{
  Drop
  {
    coordinates : 0,0,320,240;
    Box { class : textdropdownbox; coordinates : 10,10,150,30; listbox : Choices; listboxform : Popup;
          heightcalculation : automatic; vertdist : 3; textcolor : 0,0,0; bgcolor : 255,255,255; }
    Empty { class : textdropdownbox; coordinates : 170,10,140,30; listbox : Nothing; listboxform : EmptyPopup;
            voidentry : "(none)"; }
    Other { class : skinbutton; coordinates : 10,200,60,24; }
    TextMarked { class : textdropdownbox; coordinates : 10,60,150,30; listbox : TextMarkedChoices;
                 listboxform : TextMarkedPopup; textcolor : 0,0,200; bgcolor : 255,255,255;
                 highlightedtextcolor : 255,255,0; }
    FillMarked { class : textdropdownbox; coordinates : 10,100,150,30; listbox : FillMarkedChoices;
                 listboxform : FillMarkedPopup; textcolor : 0,0,200; bgcolor : 255,255,255;
                 highlightedbgcolor : 0,160,0; }
  }
  Popup
  {
    coordinates : 0,0,150,82;
    Choices { class : textlistbox; coordinates : 0,0,150,82; entryheight : 20; coordinatecalculation : listboxowner; }
  }
  TextMarkedPopup
  {
    coordinates : 0,0,150,42;
    TextMarkedChoices { class : textlistbox; coordinates : 0,0,150,42; entryheight : 20; }
  }
  FillMarkedPopup
  {
    coordinates : 0,0,150,42;
    FillMarkedChoices { class : textlistbox; coordinates : 0,0,150,42; entryheight : 20; }
  }
  EmptyPopup
  {
    coordinates : 0,0,140,42;
    Nothing { class : textlistbox; coordinates : 0,0,140,42; entryheight : 20; }
  }
}
)skin";

class DropDownTest : public LoadedFormTest {
 protected:
  void SetUp() override {
    LoadedFormTest::SetUp();
    LoadSkin(kDropDownSkin, "Drop");
    box_ = Find<TextDropDownBox>("Box");
    ASSERT_NE(box_, nullptr);
    list_ = dynamic_cast<TextListBox*>(box_->GetList());
    ASSERT_NE(list_, nullptr);
  }

  TextDropDownBox* box_ = nullptr;
  TextListBox* list_ = nullptr;
};

TEST_F(DropDownTest, TheBoxTakesItsSizeFromItsFontAndPlacesItsPopupBelow) {
  EXPECT_EQ(box_->GetKind(), TextDropDownBox::kKind);
  ASSERT_NE(box_->GetFontRef(), nullptr);
  const int fontHeight = box_->GetFontRef()->GetHeight();
  EXPECT_EQ(fontHeight, 12);
  EXPECT_EQ(box_->GetTextHeight(), 18);
  EXPECT_EQ(box_->GetHeight(), 18);
  EXPECT_EQ(box_->GetArrowHeight(), 6);
  EXPECT_EQ(box_->GetArrowWidth(), 6);
  EXPECT_FALSE(box_->GetPopupForm()->IsVisible());
  EXPECT_EQ(box_->GetPopupForm()->GetY(), box_->GetY() + 18 - 1);
  EXPECT_EQ(box_->GetShownText(), "---");
  EXPECT_EQ(list_->GetPopupOwner(), box_);
}

TEST_F(DropDownTest, AnEmptyListDoesNotOpen) {
  auto* empty = Find<TextDropDownBox>("Empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetShownText(), "(none)");
  TapOn(empty);
  EXPECT_FALSE(empty->IsOpen());
  EXPECT_FALSE(empty->Open());
}

TEST_F(DropDownTest, ARowConfirmedByATapClosesThePopupAndShowsItsText) {
  list_->SetEntries({"Red", "Green", "Blue"}, true);
  TapOn(box_);
  ASSERT_TRUE(box_->IsOpen());
  EXPECT_TRUE(box_->GetPopupForm()->IsVisible());
  EXPECT_EQ(frame_->GetFocusedElement(), list_);
  // The second row of the list, below the box.
  TapOn(list_, 20, 1 + 20 + 5);
  EXPECT_FALSE(box_->IsOpen());
  EXPECT_FALSE(box_->GetPopupForm()->IsVisible());
  EXPECT_EQ(frame_->GetFocusedElement(), box_);
  EXPECT_EQ(box_->GetShownText(), "Green");
  EXPECT_EQ(box_->GetValue(), 1);
  // Removing the selected row shows the void text.
  list_->RemoveEntry(1, true);
  EXPECT_EQ(box_->GetShownText(), "---");
}

TEST_F(DropDownTest, ATapOnTheOpenBoxClosesItOnce) {
  list_->SetEntries({"Red", "Green"}, true);
  TapOn(box_);
  ASSERT_TRUE(box_->IsOpen());
  TapOn(box_);
  EXPECT_FALSE(box_->IsOpen());
  TapOn(box_);
  EXPECT_TRUE(box_->IsOpen());
  TapOn(Find("Other"));
  EXPECT_FALSE(box_->IsOpen());
}

// A focused box is shown in its highlight colours; each one the skin leaves out is the box's own
// colour swapped, so that a skin giving only one of them still shows the box inverted. The fill
// shows left of the text, the text colour in the arrow.
TEST_F(DropDownTest, TheFocusedBoxTakesEachHighlightColourItLacksFromItsOwnColours) {
  struct Case {
    const char* box;
    ce::COLORREF fill;
    ce::COLORREF text;
  };
  // The screen keeps 5:6:5 colours: white reads 248, 252, 248.
  const ce::COLORREF white = ce::RGB(248, 252, 248);
  const Case cases[] = {
      {"Box", ce::RGB(0, 0, 0), white},                           // neither: black on white swapped
      {"TextMarked", ce::RGB(0, 0, 200), ce::RGB(248, 252, 0)},   // only the text colour
      {"FillMarked", ce::RGB(0, 160, 0), white},                  // only the fill colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    auto* box = Find<TextDropDownBox>(c.box);
    ASSERT_NE(box, nullptr);
    box->SetFocus();
    ASSERT_TRUE(box->HasFocus());
    box->Invalidate();
    ce::RunUntilIdle();
    const std::vector<ce::COLORREF> screen = ce::screen::Compose();
    const int screenWidth = ce::GetSystemMetrics(ce::SM_CXSCREEN);
    const auto at = [&](int x, int y) {
      return screen[static_cast<std::size_t>((box->GetScreenY() + y) * screenWidth + box->GetScreenX() + x)] &
             0xFFFFFF;
    };
    const SkinPoint* arrow = box->GetArrow();
    // Inside the arrow: half-way along its top edge, a third of the way down.
    const int arrowX = arrow[0].x - box->GetArrowWidth() / 2;
    const int arrowY = arrow[0].y + box->GetArrowHeight() / 3;
    EXPECT_EQ(at(2, box->GetHeight() / 2), c.fill);
    EXPECT_EQ(at(arrowX, arrowY), c.text);
  }
}

}  // namespace
