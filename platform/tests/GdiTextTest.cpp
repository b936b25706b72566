// Fonts and text, checked by properties: where text lands, how it aligns, line counts, clipping,
// code-page characters with real glyphs, the DejaVu fallback, metrics and turned text.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Text.h"
#include "support/GdiPng.h"
#include "support/GdiTestBitmaps.h"

using namespace ce;
using namespace ce::testsupport;

namespace {

constexpr COLORREF kTextPaper = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
using Pixels = std::set<std::pair<int, int>>;

HFONT MakeFont(int height, const char16_t* face = u"DejaVu Sans", int weight = FW_NORMAL,
               int orientation = 0, bool underline = false, bool italic = false, bool strikeOut = false) {
  LOGFONTW lf{};
  lf.lfItalic = italic ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfOrientation = orientation;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

// A 16-bit canvas with a font selected, black text on white, transparent background.
class TextCanvas {
 public:
  TextCanvas(int width, int height, HFONT font) : dib_(width, height, DibKind::Rgb565), font_(font) {
    dib_.Fill(kTextPaper);
    previous_ = SelectObject(dib_.Dc(), font_);
    SetTextColor(dib_.Dc(), kText);
    SetBkMode(dib_.Dc(), TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dib_.Dc(), previous_);
    DeleteObject(font_);
  }
  HDC Dc() const { return dib_.Dc(); }
  TestDib& Dib() { return dib_; }
  Pixels Ink() const { return dib_.PixelsNot(StoredColour(DibKind::Rgb565, kTextPaper)); }
  void Clear() { dib_.Fill(kTextPaper); }
  RECT Measure(const std::u16string& text, UINT format = DT_NOPREFIX) {
    RECT r{0, 0, 0, 0};
    EXPECT_GT(DrawTextW(Dc(), text.c_str(), -1, &r, format | DT_CALCRECT), 0);
    return r;
  }
  Pixels Draw(const std::u16string& text, RECT rect, UINT format) {
    Clear();
    DrawTextW(Dc(), text.c_str(), -1, &rect, format);
    return Ink();
  }

 private:
  TestDib dib_;
  HFONT font_;
  HGDIOBJ previous_;
};

bool Inside(const Box& inner, const RECT& outer, int tolerance = 0) {
  return inner.left >= outer.left - tolerance && inner.top >= outer.top - tolerance &&
         inner.right < outer.right + tolerance && inner.bottom < outer.bottom + tolerance;
}

std::u16string FromAnsi(const char* bytes) {
  WCHAR buffer[64] = {};
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes, -1, buffer, 64);
  return n > 0 ? std::u16string(buffer) : std::u16string();
}

}  // namespace

TEST(GdiText, MetricsFollowTheCellHeight) {
  for (int height : {8, 12, 16, 24, 40}) {
    SCOPED_TRACE(height);
    TextCanvas canvas(10, 10, MakeFont(height));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.Dc(), &tm));
    EXPECT_EQ(tm.tmHeight, height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, height);
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.Dc(), u"Hello", 5, &size));
    EXPECT_EQ(size.cy, height);
    EXPECT_GT(size.cx, 2 * tm.tmAveCharWidth);
  }
  // A negative height is the character (em) height: the cell is taller.
  TextCanvas em(10, 10, MakeFont(-20));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(em.Dc(), &tm));
  EXPECT_GT(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
  // Bold text is wider than regular.
  TextCanvas regular(10, 10, MakeFont(20));
  TextCanvas bold(10, 10, MakeFont(20, u"DejaVu Sans", FW_BOLD));
  EXPECT_GT(bold.Measure(u"Wide text").right, regular.Measure(u"Wide text").right);
}

TEST(GdiText, DrawnTextLandsInsideItsMeasuredRectangle) {
  for (const char16_t* text : {u"Hamburg Hbf", u"gjpqy", u"Way \u00c4\u00d6\u00dc", u"1"}) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    TextCanvas canvas(300, 80, MakeFont(18));
    RECT r = canvas.Measure(text);
    r.left += 40;
    r.right += 40;
    r.top += 20;
    r.bottom += 20;
    const Pixels ink = canvas.Draw(text, r, DT_NOPREFIX | DT_NOCLIP);
    ASSERT_FALSE(ink.empty());
    EXPECT_TRUE(Inside(BoundsOf(ink), r, 1)) << BoundsOf(ink) << " in " << r;
    // The text colour is on the glyphs; the rest of the canvas keeps the paper.
    EXPECT_FALSE(canvas.Dib().PixelsOf(kText).empty());
  }
}

// Every combination of the horizontal and vertical flags puts the measured box at the place the
// flags name, and the ink inside that box.
TEST(GdiText, AlignmentFlagsPlaceTheTextBox) {
  const RECT rect{20, 10, 260, 90};
  const std::u16string text = u"Centre line";
  TextCanvas canvas(300, 100, MakeFont(20));
  const RECT size = canvas.Measure(text);
  const int w = size.right, h = size.bottom;
  struct Horizontal {
    UINT flag;
    LONG left;
  } horizontals[] = {{DT_LEFT, rect.left}, {DT_CENTER, rect.left + (240 - w) / 2}, {DT_RIGHT, rect.right - w}};
  struct Vertical {
    UINT flag;
    LONG top;
  } verticals[] = {{DT_TOP, rect.top}, {DT_VCENTER, rect.top + (80 - h) / 2}, {DT_BOTTOM, rect.bottom - h}};
  for (const Horizontal& hz : horizontals) {
    for (const Vertical& vt : verticals) {
      SCOPED_TRACE(::testing::Message() << "flags " << (hz.flag | vt.flag));
      RECT r = rect;
      const UINT format = DT_NOPREFIX | DT_SINGLELINE | hz.flag | vt.flag;
      const Pixels ink = canvas.Draw(text, r, format);
      const RECT box{hz.left, vt.top, hz.left + w, vt.top + h};
      EXPECT_TRUE(Inside(BoundsOf(ink), box, 1)) << BoundsOf(ink) << " in " << box;
      // The ink reaches close to the box's left and right ends.
      EXPECT_LE(BoundsOf(ink).left - box.left, 3);
      EXPECT_LE(box.right - 1 - BoundsOf(ink).right, 3);
      RECT again = rect;
      EXPECT_EQ(DrawTextW(canvas.Dc(), text.c_str(), -1, &again, format), vt.top - rect.top + h);
    }
  }
}

TEST(GdiText, LinesBreakAtCrLfAndCrLfEachAlignedAlone) {
  TextCanvas canvas(300, 200, MakeFont(16));
  TEXTMETRICW tm{};
  GetTextMetricsW(canvas.Dc(), &tm);
  struct Case {
    const char16_t* text;
    UINT format;
    int lines;
  } cases[] = {{u"one", 0, 1},           {u"a\nb", 0, 2},    {u"a\r\nb\rc\nd", 0, 4},
               {u"a\n\nb", 0, 3},         {u"a\r\nb", DT_SINGLELINE, 1}, {u"", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    RECT r{0, 0, 0, 0};
    EXPECT_EQ(DrawTextW(canvas.Dc(), c.text, -1, &r, DT_NOPREFIX | DT_CALCRECT | c.format), c.lines * tm.tmHeight);
    EXPECT_EQ(r.bottom, c.lines * tm.tmHeight);
  }
  // The box is as wide as the widest line.
  EXPECT_EQ(canvas.Measure(u"i\nWWWW\nii").right, canvas.Measure(u"WWWW").right);
  // Right alignment works per line: both lines end at the rectangle's right edge.
  RECT r{0, 0, 280, 100};
  canvas.Draw(u"a short one\nand a much longer line", r, DT_NOPREFIX | DT_RIGHT);
  for (int line = 0; line < 2; ++line) {
    Pixels row;
    for (const auto& p : canvas.Ink()) {
      if (p.second >= line * tm.tmHeight && p.second < (line + 1) * tm.tmHeight) row.insert(p);
    }
    ASSERT_FALSE(row.empty());
    EXPECT_GE(BoundsOf(row).right, 275);
  }
  // A count shorter than the text draws only that much.
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  DrawTextW(canvas.Dc(), u"abcdef", 3, &a, DT_CALCRECT | DT_NOPREFIX);
  DrawTextW(canvas.Dc(), u"abc", -1, &b, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(a.right, b.right);
  // Without DT_NOPREFIX an ampersand marks the next character and is not drawn.
  EXPECT_EQ(canvas.Measure(u"&Save", 0).right, canvas.Measure(u"Save").right);
  EXPECT_EQ(canvas.Measure(u"R&&D", 0).right, canvas.Measure(u"R&D").right);
}

TEST(GdiText, TextIsClippedToItsRectangleAndTheClipRegion) {
  TextCanvas canvas(300, 60, MakeFont(24));
  const std::u16string text = u"A long line of text that does not fit";
  const RECT narrow{10, 10, 90, 50};
  const Pixels clipped = canvas.Draw(text, narrow, DT_NOPREFIX);
  ASSERT_FALSE(clipped.empty());
  EXPECT_TRUE(Inside(BoundsOf(clipped), narrow));
  const Pixels free = canvas.Draw(text, narrow, DT_NOPREFIX | DT_NOCLIP);
  EXPECT_GT(BoundsOf(free).right, narrow.right);

  HRGN a = CreateRectRgn(0, 0, 120, 60);
  HRGN b = CreateRectRgn(40, 0, 60, 60);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(region, a, b, RGN_DIFF);
  SelectClipRgn(canvas.Dc(), region);
  const Pixels regional = canvas.Draw(text, RECT{10, 10, 290, 50}, DT_NOPREFIX);
  ASSERT_FALSE(regional.empty());
  for (const auto& [x, y] : regional) {
    EXPECT_TRUE(x < 40 || (x >= 60 && x < 120)) << x << "," << y;
  }
  SelectClipRgn(canvas.Dc(), nullptr);
  for (HRGN r : {a, b, region}) DeleteObject(r);
}

// Characters above 0x80 of the active code page come out as their own glyphs, not as the box
// of a missing character.
TEST(GdiText, CodePageCharactersAreDrawnWithRealGlyphs) {
  struct Case {
    UINT codePage;
    const char* bytes;
  } cases[] = {{1252, "\xE4\xDF\xE9\xC4"}, {1250, "\x8A\xE8\xF8\xB3"}, {1251, "\xC0\xE6\xDF\xFB"}};
  TextCanvas canvas(80, 40, MakeFont(24));
  const Pixels missing = canvas.Draw(u"\u0378", RECT{0, 0, 80, 40}, DT_NOPREFIX);
  ASSERT_FALSE(missing.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(SetACP(c.codePage));
    const std::u16string text = FromAnsi(c.bytes);
    ASSERT_EQ(text.size(), 4u);
    for (char16_t ch : text) {
      SCOPED_TRACE(static_cast<int>(ch));
      EXPECT_GE(ch, 0x80);
      const Pixels glyph = canvas.Draw(std::u16string(1, ch), RECT{0, 0, 80, 40}, DT_NOPREFIX);
      EXPECT_FALSE(glyph.empty());
      EXPECT_NE(glyph, missing);
    }
  }
  ASSERT_TRUE(SetACP(1252));
  // The accent is really there: ä is not a.
  EXPECT_NE(canvas.Draw(u"\u00e4", RECT{0, 0, 80, 40}, DT_NOPREFIX), canvas.Draw(u"a", RECT{0, 0, 80, 40}, DT_NOPREFIX));
}

TEST(GdiText, MissingFaceFallsBackToDejaVuSans) {
  const std::u16string text = u"Fallback 123";
  TextCanvas dejavu(200, 40, MakeFont(20, u"DejaVu Sans"));
  TextCanvas missing(200, 40, MakeFont(20, u"No Such Face Anywhere"));
  EXPECT_EQ(missing.Measure(text).right, dejavu.Measure(text).right);
  EXPECT_EQ(missing.Draw(text, RECT{0, 0, 200, 40}, DT_NOPREFIX), dejavu.Draw(text, RECT{0, 0, 200, 40}, DT_NOPREFIX));
  // A face the machine has is used as itself: the monospaced face measures differently.
  TextCanvas mono(200, 40, MakeFont(20, u"DejaVu Sans Mono"));
  EXPECT_NE(mono.Measure(u"iiii").right, dejavu.Measure(u"iiii").right);
}

TEST(GdiText, UnderlineAddsABarUnderTheBaseline) {
  TextCanvas plain(200, 40, MakeFont(20));
  TextCanvas underlined(200, 40, MakeFont(20, u"DejaVu Sans", FW_NORMAL, 0, true));
  const RECT r{5, 5, 195, 35};
  const Pixels a = plain.Draw(u"under", r, DT_NOPREFIX);
  const Pixels b = underlined.Draw(u"under", r, DT_NOPREFIX);
  for (const auto& p : a) EXPECT_TRUE(b.count(p));
  EXPECT_GT(b.size(), a.size());
  EXPECT_GT(BoundsOf(b).bottom, BoundsOf(a).bottom);
}

// Ink per row, left to right: where the leftmost pixel of each row lies.
std::map<int, int> LeftEdges(const Pixels& ink) {
  std::map<int, int> left;
  for (const auto& [x, y] : ink) {
    auto it = left.find(y);
    if (it == left.end() || x < it->second) left[y] = x;
  }
  return left;
}

TEST(GdiText, ItalicSlantsBoldThickensAndStrikeOutCrossesTheText) {
  const RECT r{10, 5, 190, 45};
  TextCanvas plain(200, 50, MakeFont(30));
  // DejaVu Sans may come with its oblique face or not; the math face has no italic or bold of its
  // own (where it is missing, DejaVu Sans stands in): both ways slant and thicken.
  for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Math TeX Gyre"}) {
    SCOPED_TRACE(std::string(face, face + std::char_traits<char16_t>::length(face)));
    TextCanvas upright(200, 50, MakeFont(30, face));
    TextCanvas italic(200, 50, MakeFont(30, face, FW_NORMAL, 0, false, true));
    TextCanvas bold(200, 50, MakeFont(30, face, FW_BOLD));
    // An upright "l" has a straight left edge; the slanted one moves right as it rises.
    const Pixels stem = upright.Draw(u"l", r, DT_NOPREFIX);
    const auto straight = LeftEdges(stem);
    const auto slanted = LeftEdges(italic.Draw(u"l", r, DT_NOPREFIX));
    ASSERT_GT(straight.size(), 10u);
    ASSERT_GT(slanted.size(), 10u);
    EXPECT_LE(std::abs(straight.rbegin()->second - straight.begin()->second), 1);
    EXPECT_LE(slanted.rbegin()->second - slanted.begin()->second, -3);  // bottom row left of the top
    EXPECT_GT(bold.Draw(u"l", r, DT_NOPREFIX).size(), stem.size() * 5 / 4);
  }

  TextCanvas struck(200, 50, MakeFont(30, u"DejaVu Sans", FW_NORMAL, 0, false, false, true));
  TEXTMETRICW tm{};
  GetTextMetricsW(struck.Dc(), &tm);
  const Pixels a = plain.Draw(u"on", r, DT_NOPREFIX);
  const Pixels b = struck.Draw(u"on", r, DT_NOPREFIX);
  EXPECT_GT(b.size(), a.size());
  for (const auto& p : a) EXPECT_TRUE(b.count(p));
  EXPECT_EQ(BoundsOf(b).bottom, BoundsOf(a).bottom);  // the bar runs through, not under the text
}

TEST(GdiText, OpaqueModeFillsTheLineCellsWithTheBackgroundColour) {
  TextCanvas canvas(200, 60, MakeFont(20));
  SetBkMode(canvas.Dc(), OPAQUE);
  SetBkColor(canvas.Dc(), RGB(0, 0, 255));
  RECT r{10, 10, 190, 50};
  const RECT size = canvas.Measure(u"Cells");
  canvas.Draw(u"Cells", r, DT_NOPREFIX);
  const Pixels blue = canvas.Dib().PixelsOf(RGB(0, 0, 248));
  EXPECT_EQ(BoundsOf(canvas.Ink()), (Box{10, 10, 10 + size.right - 1, 10 + size.bottom - 1}));
  EXPECT_GT(blue.size(), static_cast<size_t>(size.right * size.bottom / 2));
}

// A font made for an angle draws its text turned by that angle: the measured box is the turned
// block's bounding box and the ink stays in it.
TEST(GdiText, TurnedFontsDrawTurnedTextInsideTheMeasuredBox) {
  TextCanvas flat(300, 300, MakeFont(20));
  const std::u16string text = u"Turned street name";
  const RECT flatSize = flat.Measure(text);
  for (int tenths : {900, 450, -300, 2700}) {
    SCOPED_TRACE(tenths);
    TextCanvas canvas(300, 300, MakeFont(20, u"DejaVu Sans", FW_NORMAL, tenths));
    const RECT size = canvas.Measure(text);
    const double a = tenths * 3.14159265358979 / 1800;
    EXPECT_NEAR(size.right, std::fabs(flatSize.right * std::cos(a)) + std::fabs(flatSize.bottom * std::sin(a)), 1.0);
    EXPECT_NEAR(size.bottom, std::fabs(flatSize.right * std::sin(a)) + std::fabs(flatSize.bottom * std::cos(a)), 1.0);
    const RECT placed{150 - size.right / 2, 150 - size.bottom / 2, 150 - size.right / 2 + size.right,
                      150 - size.bottom / 2 + size.bottom};
    const Pixels ink = canvas.Draw(text, placed, DT_NOPREFIX | DT_NOCLIP);
    ASSERT_FALSE(ink.empty());
    EXPECT_TRUE(Inside(BoundsOf(ink), placed, 2)) << BoundsOf(ink) << " in " << placed;
    if (tenths == 900) {
      // Reading upwards: the first letter is at the bottom.
      const Pixels without = canvas.Draw(u" " + text.substr(1), placed, DT_NOPREFIX | DT_NOCLIP);
      Pixels first;
      for (const auto& p : ink) {
        if (!without.count(p)) first.insert(p);
      }
      ASSERT_FALSE(first.empty());
      EXPECT_GT(BoundsOf(first).top, 150);
    }
  }
}

// The map's render worker and the user-interface thread draw at the same time, each into its
// own bitmap: every thread gets the picture it would get alone.
TEST(GdiText, ThreadsDrawingIntoTheirOwnBitmapsDoNotDisturbEachOther) {
  auto draw = [] {
    auto dib = std::make_unique<TextCanvas>(120, 40, MakeFont(16));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dib->Dc(), pen);
    Ellipse(dib->Dc(), 2, 2, 118, 38);
    SelectObject(dib->Dc(), old);
    DeleteObject(pen);
    RECT r{0, 0, 120, 40};
    DrawTextW(dib->Dc(), u"Worker \u00e4\u00df", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return dib->Ink();
  };
  const Pixels alone = draw();
  std::vector<Pixels> results(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) results[t] = draw();
    });
  }
  for (auto& th : threads) th.join();
  for (const Pixels& p : results) EXPECT_EQ(p, alone);
}

TEST(GdiText, RefusesMissingArguments) {
  TextCanvas canvas(10, 10, MakeFont(12));
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawTextW(canvas.Dc(), nullptr, -1, &r, 0), 0);
  EXPECT_EQ(DrawTextW(canvas.Dc(), u"x", -1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextW(nullptr, u"x", -1, &r, 0), 0);
  EXPECT_FALSE(GetTextMetricsW(nullptr, nullptr));
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(canvas.Dc(), nullptr, 1, &size));
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

// A sample screen of text for people to look at (gdi-pictures/text.png).
TEST(GdiText, WritesASampleScreen) {
  TestDib screen(480, 272, DibKind::Rgb565);
  screen.Fill(RGB(20, 40, 70));
  HDC dc = screen.Dc();
  SetBkMode(dc, TRANSPARENT);
  struct Line {
    int height;
    const char16_t* face;
    int weight;
    int angle;
    COLORREF colour;
    RECT rect;
    UINT format;
    const char16_t* text;
  } lines[] = {
      {28, u"Tahoma", FW_BOLD, 0, RGB(255, 255, 255), {0, 4, 480, 40}, DT_CENTER | DT_SINGLELINE, u"Navigation"},
      {18, u"Tahoma", FW_NORMAL, 0, RGB(255, 220, 120), {10, 44, 470, 70}, 0, u"Stra\u00dfe \u00e4\u00f6\u00fc \u00e9\u00e8 \u00c5ngstr\u00f6m"},
      {18, u"DejaVu Sans", FW_NORMAL, 0, RGB(180, 255, 180), {10, 70, 470, 96}, 0, u"\u0160koda \u010cesk\u00e9 Bud\u011bjovice \u0141\u00f3d\u017a"},
      {18, u"DejaVu Sans", FW_NORMAL, 0, RGB(180, 220, 255), {10, 96, 470, 122}, 0, u"\u041c\u043e\u0441\u043a\u0432\u0430 \u2014 \u0421\u0430\u043d\u043a\u0442-\u041f\u0435\u0442\u0435\u0440\u0431\u0443\u0440\u0433"},
      {14, u"DejaVu Sans Mono", FW_NORMAL, 0, RGB(255, 255, 255), {10, 126, 240, 200}, 0, u"Left aligned\nsecond line\nthird line"},
      {14, u"DejaVu Sans", FW_NORMAL, 0, RGB(255, 255, 255), {240, 126, 470, 200}, DT_RIGHT, u"Right aligned\nper line"},
      {16, u"DejaVu Sans", FW_NORMAL, 300, RGB(255, 160, 160), {10, 176, 240, 272}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, u"A turned road name"},
      {22, u"Missing Face", FW_NORMAL, 0, RGB(255, 255, 0), {250, 210, 470, 268}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, u"12.5 km \u2192"},
  };
  for (const Line& l : lines) {
    HFONT font = MakeFont(l.height, l.face, l.weight, l.angle);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, l.colour);
    RECT r = l.rect;
    EXPECT_GT(DrawTextW(dc, l.text, -1, &r, l.format | DT_NOPREFIX), 0);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EXPECT_TRUE(screen.WritePng("text"));
}
