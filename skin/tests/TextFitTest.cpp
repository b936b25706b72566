// The text-fit reading against what painting shows, with a bitmap font whose letter cells are
// wider than most letters: a word whose letters fit its element reads whole even where its cell
// runs past the edge; a word that does not fit is drawn shortened with the mark, and the reading
// says so; a list's rows are read as the list draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "skin/SkinCanvas.h"
#include "skin/TextFit.h"
#include "skin/TextLayout.h"
#include "skin/TextListBox.h"
#include "support/ButtonSkin.h"

namespace {

// The form's elements: one as wide as the centred letters of "Destination" need (the width the
// test measures and writes into the skin), one narrower, a list as narrow.
std::string FitSkin(int fits, int tooNarrow) {
  const std::string font = "font : 1; textcolor : 0,0,0; align : center; valign : center;";
  return R"(System { framename : Fit; bgcolor : 230,230,230; }
Fonts { 0 : "Tahoma,12"; 1 : "sans.bf"; }
Skins
{
  Fit
  {
    coordinates : 0,0,320,240; bgcolor : 230,230,230; bgmode : opaque;
    Whole { class : skintext; coordinates : 10,10,)" +
         std::to_string(fits) + ",20; text : \"Destination\"; " + font + R"( }
    Narrow { class : skintext; coordinates : 10,40,)" +
         std::to_string(tooNarrow) + ",20; text : \"Destination\"; " + font + R"( }
    Rows { class : textlistbox; coordinates : 10,70,)" +
         std::to_string(tooNarrow) + R"(,62; entryheight : 20; font : 1; }
  }
}
)";
}

class TextFitTest : public LoadedFormTest {
 protected:
  void SetUp() override {
    LoadedFormTest::SetUp();
    ASSERT_TRUE(WriteGeneratedFont("\\Skins\\sans.bf"));
  }
};

TEST_F(TextFitTest, TheReadingSeesTheLettersAsPaintingDrawsThem) {
  // The letters' columns and the measured width, with the font loaded by a first skin.
  LoadSkin(FitSkin(100, 50), "Fit");
  SkinElement* probe = Find("Whole");
  ASSERT_NE(probe, nullptr);
  SkinCanvas* canvas = probe->EnsureCanvas();
  ASSERT_NE(canvas, nullptr);
  int left = 0, right = 0;
  canvas->MeasureInk("Destination", 1, left, right);
  const int measured = canvas->MeasureText("Destination", 1);
  // The narrowest element that shows the letters whole when drawing centres the measured width in
  // it; the cell beside the last letter is wider than the letter, so the measured width runs past
  // that element's edge by some pixels.
  const int fits = std::max(measured - 2 * left, 2 * right - measured);
  ASSERT_GT(measured, fits + 1);

  LoadSkin(FitSkin(fits, fits - 6), "Fit");
  SkinElement* whole = Find("Whole");
  SkinElement* narrow = Find("Narrow");
  auto* rows = Find<TextListBox>("Rows");
  ASSERT_TRUE(whole && narrow && rows);
  rows->SetEntries({"Destination", "Ok"}, false);

  // The word whose letters fit shows whole; the narrow one ends with the mark.
  ASSERT_NE(whole->GetTextLayout(), nullptr);
  EXPECT_FALSE(whole->GetTextLayout()->IsShortened());
  ASSERT_NE(narrow->GetTextLayout(), nullptr);
  EXPECT_TRUE(narrow->GetTextLayout()->IsShortened());
  const TextLayout::Line& shown = narrow->GetTextLayout()->GetLines().front();
  ASSERT_FALSE(shown.runs.empty());
  const std::string& last = shown.runs.back().text;
  EXPECT_EQ(last.substr(last.size() - 1), TextLayout::kShortMark);

  // The reading: the narrow word and the list's long row are cut inside their only word, and no
  // other text (the whole word, the short row) is named.
  const std::vector<std::string> problems = TextFitProblems(*root_);
  EXPECT_EQ(problems, (std::vector<std::string>{"cut Narrow \"Destination\"", "cut Rows \"Destination\""}));
  const std::vector<TextPlacement> listed = PlaceDrawnTexts(*rows);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed[0].shortened);
  EXPECT_FALSE(listed[1].shortened);
  EXPECT_TRUE(listed[1].fits);
  // The rows lie one under the other on the screen, where the list draws them.
  EXPECT_LT(listed[0].ink.y2, listed[1].ink.y1);
}

}  // namespace
