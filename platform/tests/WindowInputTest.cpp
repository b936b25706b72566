// Input through the window stand-in: pointer capture and double clicks, keys at the focus window,
// characters in the active code page, hot keys and the input panel's notice.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/Sip.h"
#include "platform/Text.h"
#include "platform/Windows.h"
#include "support/WindowTestSupport.h"

using namespace ce;
using ce::testsupport::Logged;
using ce::testsupport::MakeLogWindow;
using ce::testsupport::PumpMessages;
using ce::testsupport::TakeLogged;

namespace {

// Three top-level windows side by side; b's class takes double clicks.
//   a: 0..99   b: 100..199   c: 200..299   (x), all 0..99 (y)
class WindowInputTest : public ::testing::Test {
 protected:
  // Only the default device settings, three empty windows and a cleared log are left for a test to
  // build on, so each expectation can list exactly what the test itself caused.
  void SetUp() override {
    SetDeviceConfig(DeviceConfig{});
    input::Reset();
    a_ = MakeLogWindow(WS_VISIBLE, nullptr, RECT{0, 0, 100, 100}, RGB(255, 0, 0));
    b_ = MakeLogWindow(WS_VISIBLE, nullptr, RECT{100, 0, 200, 100}, RGB(0, 255, 0), true);
    c_ = MakeLogWindow(WS_VISIBLE, nullptr, RECT{200, 0, 300, 100}, RGB(0, 0, 255));
    PumpMessages();
    // Drops what creation and the first paint logged.
    TakeLogged();
  }
  // The code page and the device settings outlive a test, so both are put back here; one test
  // switches the code page and would otherwise change the bytes later tests receive.
  void TearDown() override {
    for (HWND w : {a_, b_, c_}) DestroyWindow(w);
    PumpMessages();
    TakeLogged();
    input::Reset();
    SetACP(kCodePageWesternEurope);
    ResetDeviceConfig();
  }
  // The input messages that reached the windows, paint left out.
  static std::vector<Logged> Input() {
    // Input waits in the queue until the loop runs, so the pump has to come before the log is
    // taken. Taking empties the log, which is why tests also call this as a bare statement to
    // forget earlier messages.
    PumpMessages();
    std::vector<Logged> out;
    for (const Logged& l : TakeLogged()) {
      if (l.message != WM_PAINT) out.push_back(l);
    }
    return out;
  }
  // Time stands still unless a test advances it, so the gap between two clicks is exact.
  TestClock clock_;
  HWND a_ = nullptr, b_ = nullptr, c_ = nullptr;
};

}  // namespace

TEST_F(WindowInputTest, APointerStaysWithTheWindowThatCapturedItWhereverItIsReleased) {
  input::PointerDown(10, 20);
  // Without this pump the press would still be queued and the move to x = 150, which lies over b,
  // would find no capture to follow.
  PumpMessages();  // a captures the pointer on its press
  input::PointerMove(150, 30);
  input::PointerUp(150, 30);
  // a's origin is 0,0, so its client coordinates equal the screen's: the move and release over b
  // still read 150,30.
  EXPECT_EQ(Input(), (std::vector<Logged>{{a_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
                                          {a_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 30)},
                                          {a_, WM_LBUTTONUP, 0, MAKELPARAM(150, 30)}}));
  // The capture ends with the release.
  EXPECT_EQ(GetCapture(), nullptr);

  // Released left of the capturing window: the unsigned halves read large, not negative.
  input::PointerDown(250, 5);
  PumpMessages();
  input::PointerUp(150, 5);
  const auto got = Input();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].hwnd, c_);
  // A client x of -50 in an unsigned 16-bit half is 65536 - 50 = 65486, or 0xFFCE.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(got[1].lParam)), 0xFFCE) << "150 - 200 = -50";

  // No window under the point: nothing.
  input::PointerDown(400, 200);
  input::PointerUp(400, 200);
  EXPECT_TRUE(Input().empty());
}

TEST_F(WindowInputTest, ASecondQuickPressIsADoubleClickOnlyForClassesThatAskForIt) {
  // Presses and releases twice at x, with the presses gap milliseconds apart, and returns the
  // messages other than releases. The clock also moves after the second click, so the next call
  // starts that much later.
  auto clickTwice = [&](int x, DWORD gap) {
    for (int i = 0; i < 2; ++i) {
      input::PointerDown(x, 50);
      PumpMessages();
      input::PointerUp(x + 2, 51);
      PumpMessages();
      clock_.Advance(gap);
    }
    std::vector<UINT> presses;
    for (const Logged& l : Input()) {
      if (l.message != WM_LBUTTONUP) presses.push_back(l.message);
    }
    return presses;
  };
  EXPECT_EQ(clickTwice(150, 100), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  // Lets the double-click time run out, so the next press cannot pair with the last one.
  clock_.Advance(1000);
  EXPECT_EQ(clickTwice(50, 100), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN})) << "a has no CS_DBLCLKS";
  // One millisecond past the limit, on the window whose class does take double clicks, so only the
  // time can make the difference.
  EXPECT_EQ(clickTwice(150, GetDoubleClickTime() + 1), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}))
      << "too slow";
  clock_.Advance(1000);
  input::PointerDown(150, 50);
  input::PointerUp(150, 50);
  // The clock has not moved since the first press, so only the distance of 40 pixels each way
  // keeps this from being a double click.
  input::PointerDown(190, 90);  // too far from the first press
  input::PointerUp(190, 90);
  std::vector<UINT> presses;
  for (const Logged& l : Input()) {
    if (l.message != WM_LBUTTONUP) presses.push_back(l.message);
  }
  EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(WindowInputTest, KeysAndCharactersGoToTheFocusWindowOfTheForegroundThread) {
  SetForegroundWindow(c_);  // activating c gives it the focus
  // Forgets the messages of the activation itself, which the list below leaves out.
  Input();
  // Moving the focus away and back gives two pairs of messages. The loser hears first, and each
  // wParam names the other window.
  SetFocus(a_);
  SetFocus(c_);
  // The character given with the key arrives as WM_CHAR between the key's down and up messages.
  // The wake key further down has no character and is not released, so it yields a single message.
  input::KeyDown('K', u'k');
  input::KeyUp('K');
  keybd_event(0xFC, 0xFC, 0, 0);  // the program's own wake key arrives as a real key
  // In the key-up's lParam the low bits hold the repeat count 1, and the two top bits say the key
  // was down before and is now being released: 0x80000000 + 0x40000000 + 1 = 0xC0000001.
  EXPECT_EQ(Input(), (std::vector<Logged>{{c_, WM_KILLFOCUS, reinterpret_cast<WPARAM>(a_), 0},
                                          {a_, WM_SETFOCUS, reinterpret_cast<WPARAM>(c_), 0},
                                          {a_, WM_KILLFOCUS, reinterpret_cast<WPARAM>(c_), 0},
                                          {c_, WM_SETFOCUS, reinterpret_cast<WPARAM>(a_), 0},
                                          {c_, WM_KEYDOWN, 'K', 1},
                                          {c_, WM_CHAR, 'k', 1},
                                          {c_, WM_KEYUP, 'K', static_cast<LPARAM>(0xC0000001u)},
                                          {c_, WM_KEYDOWN, 0xFC, 1}}));
}

TEST_F(WindowInputTest, TypedCharactersArriveAsBytesOfTheActiveCodePage) {
  SetForegroundWindow(b_);
  SetFocus(b_);
  Input();
  struct Case {
    UINT codePage;
    std::u16string typed;
    std::vector<WPARAM> bytes;
  };
  // Both cases type the same three characters and expect two bytes: a character the active page
  // lacks is dropped, with no substitute in its place. Zhe is 0xC6 in 1251, e-acute is 0xE9 in
  // 1252.
  const Case cases[] = {
      {kCodePageWesternEurope, u"a\u00E9\u0416", {'a', 0xE9}},  // Zhe is not in 1252
      {kCodePageCyrillic, u"a\u00E9\u0416", {'a', 0xC6}},       // e-acute is not in 1251
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(SetACP(c.codePage));
    input::TypeText(c.typed);
    std::vector<WPARAM> got;
    for (const Logged& l : Input()) {
      if (l.message == WM_CHAR) got.push_back(l.wParam);
    }
    EXPECT_EQ(got, c.bytes);
  }
}

TEST_F(WindowInputTest, AHardKeyRegisteredAsHotKeyArrivesOnlyAsHotKey) {
  SetForegroundWindow(c_);
  SetFocus(c_);
  // The id equals the key here, so wParam (the id) and the high half of lParam (the key) both read
  // 0xC3; the low half carries the modifiers.
  ASSERT_TRUE(RegisterHotKey(a_, 0xC3, MOD_WIN, 0xC3));
  ASSERT_TRUE(RegisterHotKey(b_, 0xC4, 0, 0xC4));  // a registration without modifier takes the hard key too
  // Cleared first, so that the code read below must come from the refused call.
  SetLastError(0);
  // Another window and another id do not help: the same key with the same modifier is already
  // taken.
  EXPECT_FALSE(RegisterHotKey(c_, 1, MOD_WIN, 0xC3)) << "hot keys are device-wide";
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  Input();
  input::KeyDown(0xC3);
  input::KeyUp(0xC3);
  input::KeyDown(0xC4);
  input::KeyUp(0xC4);
  input::KeyDown(0xC5);
  // The registered keys give one message each, on the press; their releases reach nobody. 0xC5 is
  // not registered and goes to c, which has the focus.
  EXPECT_EQ(Input(), (std::vector<Logged>{{a_, WM_HOTKEY, 0xC3, MAKELPARAM(MOD_WIN, 0xC3)},
                                          {b_, WM_HOTKEY, 0xC4, MAKELPARAM(0, 0xC4)},
                                          {c_, WM_KEYDOWN, 0xC5, 1}}));

  EXPECT_TRUE(UnregisterHotKey(a_, 0xC3));
  EXPECT_FALSE(UnregisterHotKey(a_, 0xC3));
  // With the registration gone, the key is an ordinary key for the focus window again.
  input::KeyDown(0xC3);
  EXPECT_EQ(Input(), (std::vector<Logged>{{c_, WM_KEYDOWN, 0xC3, 1}}));
  // A key held by a window that is gone is free again.
  DestroyWindow(b_);
  EXPECT_TRUE(RegisterHotKey(c_, 2, 0, 0xC4));
}

TEST_F(WindowInputTest, EveryInputPanelChangeReachesEveryTopLevelWindow) {
  ASSERT_TRUE(SipShowIM(SIPF_ON | SIPF_LOCKED));
  // Pumps, then lists the receiver of each input panel notice, one entry per notice; with three
  // top-level windows a change should give three.
  auto notices = [] {
    std::vector<HWND> to;
    for (const Logged& l : Input()) {
      if (l.message == WM_SETTINGCHANGE && l.wParam == SPI_SETSIPINFO) to.push_back(l.hwnd);
    }
    return to;
  };
  EXPECT_EQ(notices().size(), 3u);
  SipShowIM(SIPF_ON | SIPF_LOCKED);
  EXPECT_TRUE(notices().empty()) << "no change, no notice";
  // The system switching the panel off, from another thread: the windows hear of it in their loop.
  std::thread([] { SipShowIM(SIPF_OFF); }).join();
  // The other thread has ended by now, and its notices waited in the queue until this pump.
  EXPECT_EQ(notices().size(), 3u);
}

TEST_F(WindowInputTest, TheShownInputPanelTakesTapsAndShowsGrey) {
  // Fills the screen below the three fixture windows, so that a tap at the panel's place has a
  // window to hit once the panel is hidden.
  HWND below = MakeLogWindow(WS_VISIBLE, nullptr, RECT{0, 100, 480, 272}, RGB(255, 0, 0));
  PumpMessages();
  ASSERT_TRUE(SipShowIM(SIPF_ON));
  RECT panel{};
  ASSERT_TRUE(screen::ShownInputPanel(panel));
  // Showing the panel sent notices to the windows; they are dropped before the taps.
  Input();
  input::PointerDown(10, panel.top + 5);
  input::PointerUp(10, panel.top + 5);
  EXPECT_TRUE(Input().empty()) << "taps on the panel reach no window";
  const std::vector<COLORREF> shown = screen::Compose();
  // The composed picture is one array of rows, 480 pixels each, so pixel x, y is at y * 480 + x.
  // Five rows below the panel's top edge is panel, five rows above it is still the red window.
  EXPECT_EQ(shown[static_cast<std::size_t>(panel.top + 5) * 480 + 10], RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(shown[static_cast<std::size_t>(panel.top - 5) * 480 + 10], ce::testsupport::OnScreen(RGB(255, 0, 0)));
  SipShowIM(SIPF_OFF);
  input::PointerDown(10, panel.top + 5);
  input::PointerUp(10, panel.top + 5);
  int presses = 0;
  // Adds one for each press or release that reached the window below: one tap makes two.
  for (const Logged& l : Input()) presses += l.hwnd == below && (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP);
  EXPECT_EQ(presses, 2) << "hidden, the panel takes nothing";
  DestroyWindow(below);
}

TEST_F(WindowInputTest, RemovingAStorageCardTellsEveryTopLevelWindow) {
  TestDeviceRoot root;
  ASSERT_TRUE(AddStorageCard(u"SD Card"));
  // Forgets whatever adding the card sent, so that only the removal is counted.
  Input();
  ASSERT_TRUE(RemoveStorageCard(u"SD Card"));
  int notices = 0;
  for (const Logged& l : Input()) notices += l.message == WM_DEVICECHANGE && l.wParam == DBT_DEVICEREMOVECOMPLETE;
  // One notice for each of the fixture's three windows.
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(ce::testsupport::LastDeviceChangeType(), static_cast<int>(DBT_DEVTYP_PORT));
  // The card was added by its bare name, but the notice names it as a path from the root, with the
  // backslash in front.
  EXPECT_EQ(ce::testsupport::LastDeviceChangeName(), u"\\SD Card");
}
