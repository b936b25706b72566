// Text layout: markup, lines, runs, fonts and colours from texts, wrapping at break characters,
// and where the lines land when drawn; the text functions the layout's callers share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/TextFunctions.h"
#include "graphics/surface/Surface.h"
#include "platform/TestDeviceRoot.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinMessage.h"
#include "skin/SkinText.h"
#include "skin/TextLayout.h"
#include "support/DeviceImages.h"
#include "support/FrameTest.h"

namespace {

// Lines as "run|run" with each run "text" or "text@font" when not font 0, "#rrggbb" when coloured.
std::vector<std::string> Shape(const TextLayout& layout) {
  std::vector<std::string> lines;
  for (const TextLayout::Line& line : layout.GetLines()) {
    std::string text;
    for (const TextLayout::Run& run : line.runs) {
      if (!text.empty()) text += "|";
      text += run.text;
      if (run.fontId != 0) text += "@" + std::to_string(run.fontId);
      if (run.colour.red) text += "#r" + std::to_string(run.colour.red);
    }
    lines.push_back(text);
  }
  return lines;
}

class TextLayoutTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(frame_->AddFont(0, "Tahoma,12"));
    ASSERT_TRUE(frame_->AddFont(50, "Tahoma,24"));
    auto* element = new SkinElement();
    element->SetRect(0, 119, 0, 39);
    Adopt(element, nullptr);
    canvas_ = element->EnsureCanvas();
    canvas_->UseOwnSurface();
    canvas_->SetClip(SkinRect{0, 119, 0, 39});
    white_.SetRgba(255, 255, 255, 255);
  }

  // Draws the layout (built in white) into the black surface and gives the rows and columns that got ink.
  void DrawAndFindInk(TextLayout& layout, int flags, int& top, int& bottom) {
    Surface* surface = canvas_->GetOwnSurface();
    std::memset(surface->GetBits(), 0, static_cast<size_t>(surface->GetStride()) * surface->GetHeight());
    canvas_->BeginPaint();
    EXPECT_TRUE(layout.Draw(canvas_, SkinRect{0, 119, 0, 39}, flags, 0, 0));
    canvas_->EndPaint();
    top = -1;
    bottom = -1;
    for (int y = 0; y < surface->GetHeight(); ++y) {
      for (int x = 0; x < surface->GetWidth(); ++x) {
        if (Ink(x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
      }
    }
  }

  bool Ink(int x, int y) {
    Surface* surface = canvas_->GetOwnSurface();
    std::uint16_t value = 0;
    std::memcpy(&value, surface->GetBits() + y * surface->GetStride() + x * 2, 2);
    return value != 0;
  }

  SkinCanvas* canvas_ = nullptr;
  Colour black_;
  Colour white_;
};

struct LayoutCase {
  const char* text;
  int maxLines;
  std::vector<std::string> lines;
};

TEST_F(TextLayoutTest, MarkupMakesLinesAndRuns) {
  const std::vector<LayoutCase> cases = {
      {"plain", 0, {"plain"}},
      {"a^^b", 0, {"a|^|b"}},
      {"one^n^two", 0, {"one", "two"}},
      {"one^N^two", 1, {"one|two"}},
      {"^F50^big^F0^small", 0, {"big@50|small"}},
      {"^C255,0,0^red^c0,0,0^black", 0, {"red#r255|black"}},
      {"^F50C200,0,0^both", 0, {"both@50#r200"}},
      {"^F77^missing", 0, {"missing"}},
      {"^xyz^ignored letters", 0, {"ignored letters"}},
      {"open^Cmarkup", 0, {"open|Cmarkup"}},
      {"a^n^^n^b", 0, {"a", "", "b"}},
      {"", 0, {""}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout layout(canvas_);
    layout.Build(c.text, 0, black_, 200, nullptr, c.maxLines);
    EXPECT_EQ(Shape(layout), c.lines);
    EXPECT_EQ(layout.GetLineCount(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(layout.GetWidth(), 200);
  }
  // Heights: a line is as high as its highest font; the total is their sum.
  TextLayout mixed(canvas_);
  mixed.Build("^F50^big^F0^small^n^next", 0, black_, 200, nullptr, 0);
  ASSERT_EQ(mixed.GetLines().size(), 2u);
  EXPECT_EQ(mixed.GetLines()[0].height, frame_->GetFont(50)->GetHeight());
  EXPECT_EQ(mixed.GetLines()[1].height, 12);
  EXPECT_EQ(mixed.GetTotalHeight(), mixed.GetLines()[0].height + 12);
  EXPECT_EQ(mixed.GetFirstFontId(), 50);
  // Building restores the canvas's font.
  EXPECT_EQ(canvas_->GetSelectedFont(), frame_->GetFont(0));
}

TEST_F(TextLayoutTest, WrappingAtBreakCharacters) {
  const int aaaSpace = canvas_->MeasureText("aaa ", 0);
  struct WrapCase {
    const char* text;
    int width;
    int maxLines;
    std::vector<std::string> lines;
  };
  const std::vector<WrapCase> cases = {
      {"aaa bbb", aaaSpace, 0, {"aaa ", "bbb"}},
      {"aaa   bbb", aaaSpace, 0, {"aaa ", "bbb"}},           // leading spaces of the next line go
      {"aaa bbb ccc", aaaSpace + 2, 0, {"aaa ", "bbb ", "ccc"}},
      {"aaa bbb ccc", aaaSpace + 2, 2, {"aaa ", "bbb ccc"}},  // the last line allowed keeps the rest
      {"aaaaaaaaaa", 10, 0, {"aaaaaaaaaa"}},                 // nowhere to break: stays too wide
      {"aaa bbb", 1, 0, {"aaa ", "bbb"}},                    // even the first break is too wide
      {"aaa^b^bbb", canvas_->MeasureText("aaa", 0), 0, {"aaa", "bbb"}},
      {"aaa ^C255,0,0^bbb", aaaSpace, 0, {"aaa ", "bbb#r255"}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout layout(canvas_);
    layout.Build(c.text, 0, black_, c.width, " ", c.maxLines);
    EXPECT_EQ(Shape(layout), c.lines);
    EXPECT_EQ(layout.GetTotalHeight(), 12 * static_cast<int>(c.lines.size()));
  }
}

// A line too wide for its room ends with the mark: at the end of the last word that leaves room
// for it, or inside the first word when no word has room; a line that fits keeps its text.
TEST_F(TextLayoutTest, ALineTooWideEndsWithTheMarkAtAWordsEnd) {
  const std::string mark = TextLayout::kShortMark;
  auto room = [&](const std::string& shown) { return canvas_->MeasureText(shown.c_str(), 0) + 1; };
  struct ShortenCase {
    const char* text;
    std::string roomFor;  // the layout is as wide as this text
    const char* breakChars;
    int maxLines;
    std::vector<std::string> lines;
    bool inWord;
  };
  const std::vector<ShortenCase> cases = {
      {"Neubrandenburg", "Neubrandenburg", nullptr, 0, {"Neubrandenburg"}, false},
      {"Neubrandenburg Stadt", "Neubrandenburg" + mark, nullptr, 0, {"Neubrandenburg" + mark}, false},
      {"Neubrandenburg Stadt", "Neubrandenburg Sta", nullptr, 0, {"Neubrandenburg" + mark}, false},
      // A house number is never cut to another number: it goes with the word before it.
      {"Greifstrasse 12", "Greifstrasse 1", nullptr, 0, {"Greifstrasse" + mark}, false},
      {"Walter-Karbe-Weg", "Walter-Karbe-W", nullptr, 0, {"Walter-Karbe-" + mark}, false},
      {"Neubrandenburg, 17033", "Neubrandenburg, 1", nullptr, 0, {"Neubrandenburg" + mark}, false},
      {"Neubrandenburg", "Neub" + mark, nullptr, 0, {"Neub" + mark}, true},
      {"Neubrandenburg", "", nullptr, 0, {mark}, true},
      // The last line a limit allows keeps the rest of the text, shortened.
      {"aaa bbb ccc", "bbb cc", " ", 2, {"aaa ", "bbb" + mark}, false},
      {"aaa bbb ccc", "aaa b", " ", 0, {"aaa ", "bbb ", "ccc"}, false},
  };
  for (const ShortenCase& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout layout(canvas_);
    layout.Build(c.text, 0, black_, c.roomFor.empty() ? 1 : room(c.roomFor), c.breakChars, c.maxLines);
    layout.Shorten(TextLayout::kShortMark, 0);
    EXPECT_EQ(Shape(layout), c.lines);
    EXPECT_EQ(layout.IsShortened(), c.lines.back() != c.text && c.lines.back().find(mark) != std::string::npos);
    EXPECT_EQ(layout.IsCutInWord(), c.inWord);
    for (const TextLayout::Line& line : layout.GetLines()) {
      if (line.runs.size() == 1 && line.runs[0].text == mark) continue;
      EXPECT_LE(line.width, layout.GetWidth());
    }
  }
  // A new build forgets the cut.
  TextLayout layout(canvas_);
  layout.Build("Neubrandenburg Stadt", 0, black_, room("Neub"), nullptr, 0);
  layout.Shorten(TextLayout::kShortMark, 0);
  EXPECT_TRUE(layout.IsShortened());
  layout.Build("Neubrandenburg Stadt", 0, black_, 400, nullptr, 0);
  layout.Shorten(TextLayout::kShortMark, 0);
  EXPECT_FALSE(layout.IsShortened());
  EXPECT_FALSE(layout.IsCutInWord());
}

// Where a text may break ("^b^" after a slash or a blank) and where it does, its words stand as
// far apart as in the text without the marks, in a system font and in a bitmap font (whose cells
// are wider than most of its letters' advances, a blank's above all).
TEST_F(TextLayoutTest, WordsStandAsFarApartWhereTheLineMayBreak) {
  // The bitmap font is a file of a device of the test's own: run alone (a shard of the test
  // program), no other test has made one.
  ce::TestDeviceRoot device;
  ASSERT_TRUE(WriteGeneratedFont("\\Skins\\sans.bf"));
  ASSERT_TRUE(frame_->AddFont(60, "\\Skins\\sans.bf"));
  struct GapCase {
    const char* text;
    std::string roomFor;             // the layout is as wide as this text
    std::vector<std::string> lines;  // each as wide as this text without marks
  };
  const std::vector<GapCase> cases = {
      {"17033 Neubrandenburg/^b^Brodaer ^b^H\xf6he", "17033 Neubrandenburg/Brodaer H\xf6he",
       {"17033 Neubrandenburg/Brodaer H\xf6he"}},
      {"17033 Neubrandenburg/^b^Brodaer ^b^H\xf6he", "17033 Neubrandenburg/Brodaer",
       {"17033 Neubrandenburg/", "Brodaer H\xf6he"}},
      {"Bad ^b^Homburg/^b^Taunus", "Bad Homburg/", {"Bad Homburg/", "Taunus"}},
  };
  for (const int font : {0, 60}) {
    for (const GapCase& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " font " + std::to_string(font));
      TextLayout layout(canvas_);
      layout.Build(c.text, font, white_, canvas_->MeasureText(c.roomFor.c_str(), font), " /", 0);
      ASSERT_EQ(layout.GetLines().size(), c.lines.size());
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const TextLayout::Line& line = layout.GetLines()[i];
        std::string text;
        for (const TextLayout::Run& run : line.runs) text += run.text;
        EXPECT_EQ(text, c.lines[i]);
        // The last letter ends where it ends in the whole text (a pixel off at each run's start in
        // a system font, whose runs start on whole pixels).
        int left = 0, right = 0, wholeLeft = 0, wholeRight = 0;
        layout.LineInk(line, left, right);
        canvas_->MeasureInk(c.lines[i].c_str(), font, wholeLeft, wholeRight);
        EXPECT_NEAR(right, wholeRight, static_cast<int>(line.runs.size()) - 1);
      }
    }
  }
}

TEST_F(TextLayoutTest, RunsOfOneLineShareTheBaseline) {
  TextLayout layout(canvas_);
  layout.Build("^F50^BIG^F0^SMALL", 0, white_, 120, nullptr, 0);
  int top = 0;
  int bottom = 0;
  DrawAndFindInk(layout, 9, top, bottom);
  const int split = layout.GetLines()[0].runs[0].width;
  auto lowestInk = [&](int from, int to) {
    int lowest = -1;
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < 40; ++y) {
        if (Ink(x, y)) lowest = std::max(lowest, y);
      }
    }
    return lowest;
  };
  const int big = lowestInk(0, split);
  const int small = lowestInk(split, 120);
  ASSERT_GT(big, 0);
  EXPECT_EQ(big, small);
}

TEST_F(TextLayoutTest, VerticalAlignmentPlacesTheBlock) {
  TextLayout layout(canvas_);
  layout.Build("HH", 0, white_, 120, nullptr, 0);
  int top = 0;
  int bottom = 0;
  DrawAndFindInk(layout, 9, top, bottom);
  const int inkTop = top;  // the ink's offset inside a line drawn at 0
  DrawAndFindInk(layout, 1 | 0x20, top, bottom);
  EXPECT_EQ(top, 40 - 1 - 12 + inkTop);
  DrawAndFindInk(layout, 1 | 0x10, top, bottom);
  EXPECT_EQ(top, (40 - 1 - 12 + 1) / 2 + inkTop);
  // Without lines nothing is drawn.
  TextLayout empty(canvas_);
  canvas_->BeginPaint();
  EXPECT_FALSE(empty.Draw(canvas_, SkinRect{0, 119, 0, 39}, 9, 0, 0));
  canvas_->EndPaint();
}

TEST_F(TextLayoutTest, TextElementScrollsLongTexts) {
  auto* text = new SkinText();
  text->SetName("Text");
  text->SetRect(0, 99, 0, 29);  // room for two lines of 12
  Adopt(text, nullptr);
  text->SetText("one^n^two^n^three^n^four", false);
  ASSERT_NE(text->GetTextLayout(), nullptr);
  EXPECT_TRUE(text->IsScrollable());
  EXPECT_EQ(text->Vertical().total, 4);
  EXPECT_EQ(text->Vertical().page, 2);
  ScrollMessage scroll(ScrollMessage::kPosition, nullptr, nullptr);
  scroll.direction = ScrollMessage::kDown;
  scroll.position = 2;
  EXPECT_TRUE(text->OnScroll(&scroll));
  EXPECT_EQ(text->GetFirstTextLine(), 2);
  EXPECT_FALSE(text->OnScroll(&scroll));
  // A new text starts from the top again; a short one does not scroll.
  text->SetText("short", false);
  EXPECT_EQ(text->GetFirstTextLine(), 0);
  EXPECT_FALSE(text->IsScrollable());
  EXPECT_EQ(text->GetKind(), SkinText::kKind);
  EXPECT_FALSE(text->CanTakeFocus());
}

TEST(TextFunctionsTest, ComparisonsAndCaseMapping) {
  EXPECT_EQ(CompareTextsNoCase("abc", "ABD"), -3);
  EXPECT_EQ(CompareTextsNoCase("abcd", "abc"), 4);
  EXPECT_EQ(CompareTextsNoCase("abc", "abcd"), -4);
  EXPECT_EQ(CompareTextsNoCase(nullptr, nullptr), 0);
  EXPECT_EQ(CompareTextsNoCase(nullptr, "a"), -1);
  EXPECT_EQ(CompareTextsNoCase("a", nullptr), 1);
  EXPECT_EQ(CompareTextsNoCaseN("abcX", "ABCy", 3), 0);
  EXPECT_EQ(CompareWideTextsNoCase(u"abc", u"ABD"), -3);
  EXPECT_EQ(ToUpperLatin1(0xF7), 0xF7);
  EXPECT_EQ(ToUpperLatin1(0xFF), 0xFF);
  EXPECT_EQ(ToUpperLatin1(0xE0), 0xC0);
  EXPECT_EQ(ToLowerLatin1(0xD7), 0xD7);
  EXPECT_EQ(ToLowerLatin1(0xDE), 0xFE);
}

}  // namespace
