// Painting through window DCs on the screen surface: what shows of a window, update regions, and
// what a window that goes away uncovers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/EditControl.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/Windows.h"
#include "support/GdiPng.h"
#include "support/GdiTestBitmaps.h"
#include "support/WindowTestSupport.h"

using namespace ce;
using ce::testsupport::MakeLogWindow;
using ce::testsupport::OnScreen;
using ce::testsupport::PumpMessages;
using ce::testsupport::ScreenPixel;
using ce::testsupport::SetLogWindowColour;
using ce::testsupport::TakeLogged;

namespace {

// Plain colours as a window is given them. Comparisons with the screen pass them through OnScreen,
// since a pixel may read back differently from the colour drawn.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class WindowPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDeviceConfig(DeviceConfig{});
    PumpMessages();
    TakeLogged();
  }
  void TearDown() override {
    // Windows are listed in the order they were made, parents before children. Destroying a parent
    // takes its children along, so their handles may be dead when the loop gets to them.
    for (HWND w : windows_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    PumpMessages();
    TakeLogged();
    ResetDeviceConfig();
  }
  HWND Make(DWORD style, HWND parent, RECT rect, COLORREF colour) {
    HWND w = MakeLogWindow(style, parent, rect, colour);
    EXPECT_NE(w, nullptr);
    windows_.push_back(w);
    return w;
  }
  // Counts the paints of one window but empties the whole log, so a second call sees only what
  // came later, and paints of other windows are lost.
  static int Paints(HWND w) {
    int n = 0;
    for (const auto& l : TakeLogged()) n += l.hwnd == w && l.message == WM_PAINT;
    return n;
  }
  std::vector<HWND> windows_;
};

}  // namespace

// A child partly covered by a sibling in front of it paints only what shows:
//   parent red 0..200 x 0..100; s1 at 10,10 90x40; s2 in front at 50,30 90x40
TEST_F(WindowPaintTest, AChildPaintsOnlyWhatItsSiblingsInFrontLeaveVisible) {
  // s1 covers x 10..99, y 10..49 and s2 covers x 50..139, y 30..69. Pixel 60,40 lies in both,
  // 20,20 only in s1 and 5,5 only in the parent.
  HWND parent = Make(WS_VISIBLE, nullptr, RECT{0, 0, 200, 100}, kRed);
  HWND s1 = Make(WS_CHILD | WS_VISIBLE, parent, RECT{10, 10, 100, 50}, kGreen);
  Make(WS_CHILD | WS_VISIBLE, parent, RECT{50, 30, 140, 70}, kBlue);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(5, 5), OnScreen(kRed));
  EXPECT_EQ(ScreenPixel(60, 40), OnScreen(kBlue));
  SetLogWindowColour(s1, kYellow);
  // The new colour shows only after a repaint. Invalidating s1 alone keeps the sibling and the
  // parent from painting over a mistake.
  InvalidateRect(s1, nullptr, TRUE);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(20, 20), OnScreen(kYellow));
  EXPECT_EQ(ScreenPixel(60, 40), OnScreen(kBlue)) << "s1 painted over the sibling in front of it";
  EXPECT_EQ(ScreenPixel(5, 5), OnScreen(kRed)) << "s1 painted outside its rectangle";
  // The picture is for looking at; no expectation reads it.
  ce::WriteBitmapPng(screen::Surface(), ce::testsupport::PicturePath("window-siblings"));
}

TEST_F(WindowPaintTest, AParentPaintingItsWholeClientAreaLeavesItsEditChildIntact) {
  HWND parent = Make(WS_VISIBLE, nullptr, RECT{0, 0, 200, 100}, kRed);
  HWND edit = CreateWindowEx(0, kEditClassName, u"Hello", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 20, 20,
                             120, 30, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  PumpMessages();
  // The border is one pixel wide: 25,25 is inside it, while 20,20 is the control's own corner.
  EXPECT_EQ(ScreenPixel(25, 25), OnScreen(kWhite)) << "the edit control fills its client area";
  EXPECT_EQ(ScreenPixel(20, 20), OnScreen(RGB(0, 0, 0))) << "and draws its border";
  std::vector<COLORREF> before;
  // Reads the control's full rectangle, border included: 120 x 30 = 3600 pixels.
  for (int y = 20; y < 50; ++y)
    for (int x = 20; x < 140; ++x) before.push_back(ScreenPixel(x, y));
  // The parent draws over everything through a client DC, as a skin canvas copy does.
  HDC dc = GetDC(parent);
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT all{0, 0, 200, 100};
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(parent, dc);
  std::vector<COLORREF> after;
  for (int y = 20; y < 50; ++y)
    for (int x = 20; x < 140; ++x) after.push_back(ScreenPixel(x, y));
  // No messages were pumped between the two readings, so the control had no chance to repaint
  // itself and hide damage done by the fill.
  EXPECT_EQ(before, after);
  // Outside the control the fill did land.
  EXPECT_EQ(ScreenPixel(10, 10), OnScreen(kRed));
  ce::WriteBitmapPng(screen::Surface(), ce::testsupport::PicturePath("window-edit"));
  // The control was not made through Make, so the fixture's list does not hold it.
  DestroyWindow(edit);
}

TEST_F(WindowPaintTest, UpdateRegionsKeepWhatWasNotValidated) {
  HWND w = Make(WS_VISIBLE, nullptr, RECT{0, 0, 100, 50}, kRed);
  PumpMessages();
  EXPECT_EQ(Paints(w), 1);
  PumpMessages();
  EXPECT_EQ(Paints(w), 0) << "BeginPaint validated the window";

  // Two opposite corners have the whole window, 0,0 to 100,50, as their bounding box. Validating
  // one must shrink the box to the other corner, which works only if the pending area is kept as a
  // region and not as one rectangle.
  const RECT topLeft{0, 0, 10, 10}, bottomRight{90, 40, 100, 50};
  InvalidateRect(w, &topLeft, FALSE);
  InvalidateRect(w, &bottomRight, FALSE);
  RECT box{};
  ASSERT_TRUE(GetUpdateRect(w, &box, FALSE));
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 50);
  ValidateRect(w, &topLeft);
  ASSERT_TRUE(GetUpdateRect(w, &box, FALSE)) << "the other corner stays pending";
  EXPECT_EQ(box.left, 90);
  EXPECT_EQ(box.top, 40);
  ValidateRect(w, &bottomRight);
  EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));
}

TEST_F(WindowPaintTest, AWindowThatGoesAwayUncoversWhatWasBelow) {
  struct Case {
    const char* name;
    void (*goAway)(HWND);
  };
  // Each case leaves the lower window uncovered in another way; the move goes to 300,150, well
  // clear of it.
  const Case cases[] = {
      {"hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }},
      {"moved", [](HWND w) { MoveWindow(w, 300, 150, 100, 60, TRUE); }},
      {"destroyed", [](HWND w) { DestroyWindow(w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND below = Make(WS_VISIBLE, nullptr, RECT{0, 0, 200, 100}, kRed);
    HWND above = Make(WS_VISIBLE, nullptr, RECT{50, 50, 150, 110}, kBlue);  // top-level, in front
    PumpMessages();
    EXPECT_EQ(ScreenPixel(60, 60), OnScreen(kBlue));
    TakeLogged();
    c.goAway(above);
    RECT box{};
    // Must be asked before the pump, which paints the window and so empties its update region.
    ASSERT_TRUE(GetUpdateRect(below, &box, FALSE));
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.right, 150);
    // The upper window reaches down to 110, but the lower one ends at 100, so the uncovered part
    // is 50..150 x 50..100.
    EXPECT_EQ(box.bottom, 100);
    PumpMessages();
    EXPECT_EQ(ScreenPixel(60, 60), OnScreen(kRed));
    DestroyWindow(below);
    // Only the last case has already destroyed it. Both windows must go before the next case puts
    // its own in the same place.
    if (IsWindow(above)) DestroyWindow(above);
    PumpMessages();
  }
}
