// The platform's "edit" control: typing in the active code page, change notices, selection,
// subclassing, colours from the parent and the refusal of text that does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Device.h"
#include "platform/EditControl.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "platform/Windows.h"
#include "support/WindowTestSupport.h"

using namespace ce;
using ce::testsupport::Logged;
using ce::testsupport::MakeLogWindow;
using ce::testsupport::OnScreen;
using ce::testsupport::PumpMessages;
using ce::testsupport::ScreenPixel;
using ce::testsupport::TakeLogged;

namespace {

// Passed to CreateWindowEx in the menu argument, which for a child window is its id. It comes back
// in the low word of WM_COMMAND's WPARAM.
constexpr int kEditId = 7;
// The procedure that SubclassProc forwards to. It has to be set before the subclassed window gets
// its next message, and it is a global because a window procedure has no parameter for a test's
// own data.
WNDPROC g_classProc = nullptr;
int g_subclassChars = 0;

// Subclassing as the skin's native edit field does: every message passes through, characters
// are counted.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) ++g_subclassChars;
  return CallWindowProc(g_classProc, hwnd, message, wParam, lParam);
}

class EditControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDeviceConfig(DeviceConfig{});
    input::Reset();
    parent_ = MakeLogWindow(WS_VISIBLE, nullptr, RECT{0, 0, 240, 100}, RGB(255, 0, 0));
  }
  // Destroying the parent destroys any edit still in it. The pump and TakeLogged then drop what
  // that produced, so the next test starts with an empty log, the western code page and the
  // default device.
  void TearDown() override {
    DestroyWindow(parent_);
    PumpMessages();
    TakeLogged();
    input::Reset();
    ce::testsupport::ClearEditColours();
    SetACP(kCodePageWesternEurope);
    ResetDeviceConfig();
  }
  HWND MakeEdit(DWORD style, int width = 160) {
    HWND edit = CreateWindowEx(0, kEditClassName, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, width, 30,
                               parent_, reinterpret_cast<void*>(static_cast<std::intptr_t>(kEditId)), nullptr, nullptr);
    EXPECT_NE(edit, nullptr);
    // Focus is needed for the typed keys to reach the edit. The messages from creation and focus
    // are then pumped and thrown away, so Changes() reports just what the test itself causes.
    SetForegroundWindow(parent_);
    SetFocus(edit);
    PumpMessages();
    TakeLogged();
    return edit;
  }
  static std::u16string Text(HWND edit) {
    WCHAR buffer[512];
    // The 512 includes the terminator, so up to 511 characters come back. The result counts them
    // without it.
    const LRESULT n = SendMessage(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return std::u16string(buffer, static_cast<std::size_t>(n));
  }
  // The change notices the parent got, in order.
  std::vector<Logged> Changes() {
    // Typed input waits in the queue until it is pumped, so pumping must come before the log is
    // taken.
    PumpMessages();
    std::vector<Logged> out;
    for (const Logged& l : TakeLogged()) {
      if (l.message == WM_COMMAND) out.push_back(l);
    }
    return out;
  }
  HWND parent_ = nullptr;
};

}  // namespace

TEST_F(EditControlTest, ThreeTypedLettersGiveThreeChangeNoticesAndTheirUtf16Text) {
  struct Case {
    UINT codePage;
    std::u16string typed;
  };
  const Case cases[] = {{kCodePageWesternEurope, u"ab\u00E9"}, {kCodePageCyrillic, u"\u0416a\u044F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(SetACP(c.codePage));
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    // SetWindowLongPtr returns the procedure it replaces. Without that value SubclassProc could
    // not hand messages on, and the edit would neither store nor report the text.
    g_classProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    g_subclassChars = 0;
    // The first character comes from a key press and the other two from TypeText, and both ways
    // must give one WM_CHAR and one EN_CHANGE per character: 1 + 2 = 3.
    input::KeyDown('X', c.typed[0]);  // a key with its character
    input::KeyUp('X');
    input::TypeText(c.typed.substr(1));
    const auto changes = Changes();
    ASSERT_EQ(changes.size(), 3u);
    for (const Logged& l : changes) {
      EXPECT_EQ(l, (Logged{parent_, WM_COMMAND, MAKEWPARAM(kEditId, EN_CHANGE), reinterpret_cast<LPARAM>(edit)}));
    }
    EXPECT_EQ(g_subclassChars, 3);
    EXPECT_EQ(Text(edit), c.typed);
    WCHAR title[16];
    EXPECT_EQ(GetWindowText(edit, title, 16), 3);
    DestroyWindow(edit);
  }
}

TEST_F(EditControlTest, SelectionEditingKeysAndSetText) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetWindowText(edit, u"hello");
  EXPECT_EQ(Changes().size(), 1u) << "setting the text is a change too";
  DWORD from = 9, to = 9;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 0u);

  // The end of a selection is exclusive: 1 to 3 covers characters 1 and 2 of "hello", and the
  // typed "E" replaces them, giving "hElo".
  SendMessage(edit, EM_SETSEL, 1, 3);  // "el"
  input::TypeText(u"E");
  PumpMessages();
  EXPECT_EQ(Text(edit), u"hElo");
  // End and Backspace remove the "o" (leaving "hEl"), then Home and Delete remove the "h" (leaving
  // "El").
  input::KeyDown(VK_END);
  input::KeyDown(VK_BACK, VK_BACK);  // Backspace types its character
  input::KeyDown(VK_HOME);
  input::KeyDown(VK_DELETE);
  PumpMessages();
  EXPECT_EQ(Text(edit), u"El");
  // 0 to -1 selects the whole text, so the first typed letter replaces "El" and the rest follow
  // it.
  SendMessage(edit, EM_SETSEL, 0, -1);
  input::TypeText(u"new");
  PumpMessages();
  EXPECT_EQ(Text(edit), u"new");
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // no selection: the caret stays at the end
  input::KeyDown(VK_SHIFT);
  // The caret goes from 3 to 1 while the other end stays at 3. EM_GETSEL packs the smaller
  // position into the low word and the larger into the high word.
  input::KeyDown(VK_LEFT);
  input::KeyDown(VK_LEFT);
  input::KeyUp(VK_SHIFT);
  PumpMessages();
  const LRESULT sel = SendMessage(edit, EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sel)), 1);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sel)), 3);
}

TEST_F(EditControlTest, WithoutAutomaticScrollingTextWiderThanTheFieldIsRefused) {
  // Style 0 leaves out ES_AUTOHSCROLL. How many letters fit in 40 pixels depends on the font, so
  // the test asks for more than none and fewer than the sixteen typed.
  HWND fixed = MakeEdit(0, 40);
  input::TypeText(u"WWWWWWWWWWWWWWWW");
  PumpMessages();
  const std::u16string kept = Text(fixed);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), 16u);
  DestroyWindow(fixed);
  HWND scrolling = MakeEdit(ES_AUTOHSCROLL, 40);
  input::TypeText(u"WWWWWWWWWWWWWWWW");
  PumpMessages();
  EXPECT_EQ(Text(scrolling).size(), 16u);
  DestroyWindow(scrolling);
}

TEST_F(EditControlTest, ColoursComeFromTheParentAndTheFontFromWmSetFont) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  EXPECT_EQ(SendMessage(edit, WM_GETFONT, 0, 0), 0) << "the stock font by default";
  HGDIOBJ font = GetStockObject(SYSTEM_FONT);
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessage(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));

  PumpMessages();
  // The edit spans x 10 to 169 and y 10 to 39, so this point lies inside the border and well to
  // the right of the short text set below: it shows the background.
  EXPECT_EQ(ScreenPixel(150, 15), OnScreen(RGB(255, 255, 255))) << "no answer from the parent: white";
  ce::testsupport::SetEditColours(RGB(255, 255, 0), RGB(0, 0, 255));
  SetWindowText(edit, u"Mm");
  PumpMessages();
  EXPECT_EQ(ScreenPixel(150, 15), OnScreen(RGB(0, 0, 255)));
  int yellow = 0;
  // The loops start one pixel inside the border and cover the left end of the field, where "Mm" is
  // drawn.
  for (int y = 11; y < 39; ++y)
    for (int x = 11; x < 40; ++x) yellow += ScreenPixel(x, y) == OnScreen(RGB(255, 255, 0));
  EXPECT_GT(yellow, 5) << "the text is drawn in the parent's text colour";
}
