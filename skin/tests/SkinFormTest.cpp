// Forms on the window stand-in: window messages become the skin events of the element's frame,
// keys are translated (with the platform remappings), and window and element keep each other's
// position and size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/DisplayEnvironment.h"
#include "platform/Gdi.h"
#include "platform/MessageLoop.h"
#include "platform/Sip.h"
#include "platform/Windows.h"
#include "skin/SkinForm.h"
#include "support/ElementTest.h"

namespace {

// An element of a test's choosing, with the kind a native edit field has when asked.
class Plain : public SkinElement {
 public:
  // Writes the protected fields directly instead of going through a node. The rectangle holds
  // inclusive edges, so {50, 99, 40, 79} is 50 by 40.
  Plain(const char* name, SkinRect rect, int kind = 0) {
    SetName(name);
    rect_ = rect;
    kind_ = kind;
    minWidth_ = minHeight_ = 1;  // free to shrink with its window
  }
};

// Turns an event into a short text so that whole sequences can be compared at once. It leaves out
// the target frame and the source element, so tests that care about those read the event itself.
std::string SkinFormDescribe(const SEV_EVENT& event) {
  switch (event.type) {
    case kEventMouse: {
      const auto& mouse = static_cast<const SEV_MOUSE&>(event);
      return "mouse " + std::to_string(mouse.action) + " " + std::to_string(mouse.x) + "," + std::to_string(mouse.y);
    }
    case kEventKey: {
      const auto& key = static_cast<const SEV_KEY&>(event);
      return "key " + std::to_string(key.key) + (key.down ? " down" : " up") + (key.flag ? " flag" : "");
    }
    case kEventHotKey:
      return "hotkey " + std::to_string(static_cast<const SEV_HOTKEY&>(event).key);
    case kEventCharacter:
      return "char " + std::to_string(static_cast<const SEV_CHARACTER&>(event).character);
    case kEventFocusChange:
      return "focus " + std::to_string(static_cast<const FocusChangeEvent&>(event).change);
    case kEventPaint:
      return "paint";
    default:
      // Types without a case of their own appear by number, which makes an unexpected event
      // readable in a failed comparison.
      return "event " + std::to_string(event.type);
  }
}

class FormTest : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    // Element and form are linked in both directions before the window is created, since each
    // needs the other: the form takes its place from the element, and window messages become
    // events of the element's frame.
    root_.AttachForm(&frameForm_, 0);
    frameForm_.Attach(&root_, 0);
    ASSERT_EQ(frameForm_.Create(), SkinForm::kOk);
    // Lets the messages caused by creating the window run now, so that Clear removes their events
    // and a test starts with an empty list.
    ce::RunUntilIdle();
    Clear();
  }

  // The window goes first, while both links still stand, so messages sent during its destruction
  // find a complete pair. After that the two sides are detached, before the base fixture takes its
  // own objects down.
  void TearDown() override {
    frameForm_.DestroyWindow();
    root_.DetachForm(0);
    frameForm_.Detach(0);
    ElementTest::TearDown();
  }

  // A child element with a window of its own, in the given container.
  std::unique_ptr<SkinForm> AddWindowed(SkinElement& element, FakeContainer* parent = nullptr) {
    auto form = std::make_unique<SkinForm>();
    // Linked before the element is created, because creating the element also creates the window
    // of an attached form; Create is not called on the form here. The caller owns the form and
    // declares it after the element, so the form is destroyed first.
    element.AttachForm(form.get(), 0);
    form->Attach(&element, 0);
    AddAndCreate(element, parent);
    ce::RunUntilIdle();
    Clear();
    return form;
  }

  // Returns the descriptions and empties the list, so each call covers only what arrived since the
  // previous one. Checks on the event objects themselves must come before it.
  std::vector<std::string> Events() {
    std::vector<std::string> seen;
    for (const auto& event : frame_.events) seen.push_back(SkinFormDescribe(*event));
    frame_.events.clear();
    return seen;
  }

  // SendMessage returns only after the window procedure has run, so the events can be compared
  // right away. Without a form the message goes to the frame's window.
  ce::LRESULT Send(ce::UINT message, ce::WPARAM wParam = 0, ce::LPARAM lParam = 0, SkinForm* form = nullptr) {
    return ce::SendMessage((form ? form : &frameForm_)->GetWindow(), message, wParam, lParam);
  }

  // The flag makes this a top-level form; the child forms of AddWindowed are built without it.
  SkinForm frameForm_{true};
};

struct MessageCase {
  const char* what;
  ce::UINT message;
  ce::WPARAM wParam;
  ce::LPARAM lParam;
  std::vector<std::string> events;
};

// The rows share one window and depend on their order, as the form remembers whether the pointer
// is down. The second press finds the first one still open, so it first ends it with a move and a
// release at -1,-1 and only then reports its own press.
TEST_F(FormTest, WindowMessagesBecomeEvents) {
  // Packs x into the low half and y into the high half, the way pointer messages carry their
  // position. Each press, release or double click is reported as a move (action 2) to that place,
  // followed by the action itself.
  const ce::LPARAM at57 = ce::MAKELPARAM(5, 7);
  // With this bit set in lParam, the key event carries its flag, which the description shows as
  // "flag".
  const ce::LPARAM extended = static_cast<ce::LPARAM>(1u << 29);
  const std::vector<MessageCase> cases = {
      {"press", ce::WM_LBUTTONDOWN, 0, at57, {"mouse 2 5,7", "mouse 0 5,7"}},
      {"press again, the release was lost", ce::WM_LBUTTONDOWN, 0, ce::MAKELPARAM(9, 9),
       {"mouse 2 -1,-1", "mouse 1 -1,-1", "mouse 2 9,9", "mouse 0 9,9"}},
      {"release", ce::WM_LBUTTONUP, 0, at57, {"mouse 2 5,7", "mouse 1 5,7"}},
      {"press after a release", ce::WM_LBUTTONDOWN, 0, at57, {"mouse 2 5,7", "mouse 0 5,7"}},
      {"double click", ce::WM_LBUTTONDBLCLK, 0, at57, {"mouse 2 5,7", "mouse 3 5,7"}},
      {"move", ce::WM_MOUSEMOVE, 0, ce::MAKELPARAM(300, 200), {"mouse 2 300,200"}},
      {"backlight key", ce::WM_KEYDOWN, 0xFC, 0, {}},
      {"numeric pad times", ce::WM_KEYDOWN, 0x6A, 0, {"key 102 down"}},
      {"numeric pad plus", ce::WM_KEYDOWN, 0x6B, 0, {"key 102 down"}},
      {"enter released, extended", ce::WM_KEYUP, 0x0D, extended, {"key 6 up flag"}},
      {"a key without code", ce::WM_KEYDOWN, 0x07, 0, {}},
      {"character", ce::WM_CHAR, 0x161, 0, {"char 97"}},
      {"hard key 3", ce::WM_HOTKEY, 0xC3, ce::MAKELPARAM(8, 0xC3), {"hotkey 194"}},
      {"focus gained", ce::WM_SETFOCUS, 0, 0, {"focus 0"}},
      {"focus lost", ce::WM_KILLFOCUS, 0, 0, {"focus 1"}},
      {"paint", ce::WM_PAINT, 0, 0, {"paint"}},
      {"swallowed", 0x0C35, 0, 0, {}},
      {"card out on a device outside the model table", 0x0FD8, 0, 0, {}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    Send(c.message, c.wParam, c.lParam);
    // An empty list means that the message must not produce any event. The character row shows
    // that only the low byte counts: 0x161 becomes 0x61, which is 97.
    EXPECT_EQ(Events(), c.events);
  }
  // Every event names the frame of the element and the element itself.
  Send(ce::WM_KEYDOWN, 0x0D);
  // Stops here if the count is wrong, since the next lines index the list.
  ASSERT_EQ(frame_.events.size(), 1u);
  EXPECT_EQ(frame_.events[0]->targetFrame, &frame_);
  EXPECT_EQ(frame_.events[0]->sourceElement, root_.GetNumber());
}

// The window focus concerns the program: its event goes to the main frame from a form of any frame,
// also from one of a frame the skin manager does not know (whose other events it drops).
TEST_F(FormTest, FocusChangesOfAnyFramesWindowGoToTheMainFrame) {
  RecordingFrame other(log_);
  Plain otherRoot("OtherRoot", {0, 99, 0, 49});
  otherRoot.SetFrame(&other);
  other.root = &otherRoot;
  // The second frame is put together by hand and not made known to the skin manager, which is the
  // condition this test needs.
  other.RegisterElement(&otherRoot, false);
  ASSERT_EQ(otherRoot.Create(), SkinElement::kCreated);
  SkinForm otherForm{true};
  otherRoot.AttachForm(&otherForm, 0);
  otherForm.Attach(&otherRoot, 0);
  ASSERT_EQ(otherForm.Create(), SkinForm::kOk);
  ce::RunUntilIdle();
  Clear();
  Send(ce::WM_SETFOCUS, 0, 0, &otherForm);
  // The control case between the two focus messages: this key belongs to the unknown frame and is
  // dropped, so three messages leave two events.
  Send(ce::WM_KEYDOWN, 0x0D, 0, &otherForm);
  Send(ce::WM_KILLFOCUS, 0, 0, &otherForm);
  ASSERT_EQ(frame_.events.size(), 2u);
  // The focus event carries no frame or element of its own, only the default address, unlike the
  // key event in the test above.
  EXPECT_EQ(frame_.events[0]->targetFrame, SEV_EVENT::MainFrameTarget());
  EXPECT_EQ(frame_.events[0]->sourceElement, -1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"focus 0", "focus 1"}));
  EXPECT_TRUE(other.events.empty());
  // The fixture takes down only its own form, so this one has to be destroyed and detached here,
  // in the same order.
  otherForm.DestroyWindow();
  otherRoot.DetachForm(0);
  otherForm.Detach(0);
}

TEST_F(FormTest, PointerPositionsOfAChildWindowBecomeFrameCoordinates) {
  Plain child("Child", {50, 99, 40, 79});
  std::unique_ptr<SkinForm> form = AddWindowed(child);
  // The position is relative to the child's window, and the element's corner at 50,40 is added: 50
  // + 3 = 53 and 40 + 4 = 44.
  Send(ce::WM_LBUTTONDOWN, 0, ce::MAKELPARAM(3, 4), form.get());
  Send(ce::WM_LBUTTONUP, 0, ce::MAKELPARAM(3, 4), form.get());
  EXPECT_EQ(Events(), (std::vector<std::string>{"mouse 2 53,44", "mouse 0 53,44", "mouse 2 53,44", "mouse 1 53,44"}));
  EXPECT_EQ(frame_.events.size(), 0u);
}

struct SkinFormKeyCase {
  int platform;  // 0: a device outside the model table
  unsigned virtualKey;
  // 0 means that the key has no code and no event is posted.
  int code;
};

// The same key can give different codes per device: 0x26 is 18 by default and on platform 15, but
// 143 on platforms 13 and 16. Platform 15 changes 0xC4 instead, from 195 to 157.
TEST_F(FormTest, KeysAreTranslatedWithThePlatformsRemappings) {
  const std::vector<SkinFormKeyCase> cases = {
      {0, 0x26, 18},  {0, 0x28, 20},   {13, 0x26, 143}, {13, 0x28, 144}, {16, 0x26, 143},
      {16, 0x28, 144}, {15, 0x26, 18}, {15, 0xC4, 157}, {0, 0xC4, 195},  {0, 0x70, 138},
      {0, 0x87, 161}, {0, 0x41, 65},   {0, 0x3A, 101},  {0, 0xFE, 166},  {0, 0xFF, 0},
  };
  const std::u16string oem[] = {u"Velomar Simulated Navigator", u"TLPNA608", u"TLPNA836K", u"TLPNA722K"};
  for (const SkinFormKeyCase& c : cases) {
    SCOPED_TRACE("platform " + std::to_string(c.platform) + " key " + std::to_string(c.virtualKey));
    ce::DeviceConfig device = ce::GetDeviceConfig();
    // The platform number is not set directly; the program derives it from the device's OEM text,
    // so each case picks the text that leads to its number.
    device.oemInfo = c.platform == 13 ? oem[1] : c.platform == 15 ? oem[2] : c.platform == 16 ? oem[3] : oem[0];
    ce::SetDeviceConfig(device);
    // The platform found earlier is remembered, so without the reset a case would still be
    // translated with the previous device's remappings.
    ResetPlatformCaches();
    Send(ce::WM_KEYDOWN, c.virtualKey);
    const std::vector<std::string> expected =
        c.code ? std::vector<std::string>{"key " + std::to_string(c.code) + " down"} : std::vector<std::string>{};
    EXPECT_EQ(Events(), expected);
  }
  // Hot keys: only platform 15's remapping applies.
  ce::DeviceConfig device = ce::GetDeviceConfig();
  device.oemInfo = oem[2];
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
  Send(ce::WM_HOTKEY, 0xC4);
  device.oemInfo = oem[1];
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
  Send(ce::WM_HOTKEY, 0x26);
  // 0xC4 is remapped on platform 15 just as for a normal key, while 0x26 on platform 13 keeps the
  // plain 18 instead of 143.
  EXPECT_EQ(Events(), (std::vector<std::string>{"hotkey 157", "hotkey 18"}));
  UseSmallScreen();
}

// Tests the plain table without any device remapping, mostly at the ends of its runs: digits 0x30
// to 0x39 keep their values 48 to 57, and the numeric pad 0x60 to 0x69 becomes 91 to 100. Keys in
// a gap give 0, as does 0x100, which lies past the last byte value.
TEST_F(FormTest, TranslationTableEdges) {
  const std::vector<std::pair<unsigned, int>> cases = {
      {0x00, 0},   {0x01, 1},   {0x02, 0},   {0x03, 2},   {0x08, 3},   {0x09, 4},   {0x0C, 5},   {0x0D, 6},
      {0x10, 7},   {0x12, 9},   {0x14, 10},  {0x1B, 11},  {0x20, 12},  {0x29, 21},  {0x2A, 0},   {0x2B, 22},
      {0x2C, 23},  {0x2F, 24},  {0x30, 48},  {0x39, 57},  {0x3B, 179}, {0x3F, 183}, {0x40, 0},   {0x5A, 90},
      {0x5B, 116}, {0x5D, 118}, {0x60, 91},  {0x69, 100}, {0x6C, 0},   {0x6E, 105}, {0x6F, 106}, {0x90, 162},
      {0x91, 163}, {0xA0, 119}, {0xA5, 124}, {0xAE, 187}, {0xAF, 186}, {0xBA, 167}, {0xC0, 173}, {0xC1, 192},
      {0xC5, 196}, {0xDB, 174}, {0xDC, 178}, {0xDD, 175}, {0xDF, 177}, {0xE2, 164}, {0xE5, 165}, {0xF6, 107},
      {0xFD, 114}, {0x100, 0},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(SkinForm::TranslateKey(key), code) << std::hex << key;
}

TEST_F(FormTest, CloseEndsTheProgramOnlyFromTheTopLevelWindow) {
  Plain child("Child", {50, 99, 40, 79});
  std::unique_ptr<SkinForm> form = AddWindowed(child);
  // The child's form handles the message itself and returns 0. The default handling would destroy
  // the window, which must survive here.
  EXPECT_EQ(Send(ce::WM_CLOSE, 0, 0, form.get()), 0);
  EXPECT_FALSE(manager_->IsExitRequested());
  EXPECT_TRUE(ce::IsWindow(form->GetWindow()));
  Send(ce::WM_CLOSE);
  EXPECT_TRUE(manager_->IsExitRequested());
  int exitCode = -1;
  // False means that the loop met the quit message. The exit code starts at -1, so the 0 checked
  // below must have been written by it.
  EXPECT_FALSE(ce::RunUntilIdle(&exitCode));
  EXPECT_EQ(exitCode, 0);
  // Closing only asks for the end of the program; the window stays until it is destroyed
  // separately, here in TearDown.
  EXPECT_TRUE(ce::IsWindow(frameForm_.GetWindow()));
}

TEST_F(FormTest, EditChildTextAndColours) {
  Plain edit("Edit", {10, 109, 10, 29}, 21);
  Colour text;
  text.SetRgba(10, 20, 30, 255);
  Colour background;
  background.SetRgba(200, 210, 220, 255);
  edit.SetTextColour(text);
  edit.SetBackgroundColour(background);
  std::unique_ptr<SkinForm> form = AddWindowed(edit);
  ce::SetWindowText(form->GetWindow(), u"typed");
  // The change notice goes to the parent window, with the notification in the high half of wParam
  // and the control's handle in lParam. The frame's form uses the handle to find the child form
  // and copies the window text into its element.
  Send(ce::WM_COMMAND, ce::MAKEWPARAM(0, ce::EN_CHANGE), reinterpret_cast<ce::LPARAM>(form->GetWindow()));
  EXPECT_STREQ(edit.GetText(), "typed");
  // Another notification, or none from a control, changes nothing.
  ce::SetWindowText(form->GetWindow(), u"other");
  Send(ce::WM_COMMAND, ce::MAKEWPARAM(0, 0x0100), reinterpret_cast<ce::LPARAM>(form->GetWindow()));
  Send(ce::WM_COMMAND, ce::MAKEWPARAM(0, ce::EN_CHANGE), 0);
  EXPECT_STREQ(edit.GetText(), "typed");

  // A memory device context is enough, since the handler only sets colours on it and returns a
  // brush.
  const ce::HDC dc = ce::CreateCompatibleDC(nullptr);
  const ce::LRESULT brush =
      Send(ce::WM_CTLCOLOREDIT, reinterpret_cast<ce::WPARAM>(dc), reinterpret_cast<ce::LPARAM>(form->GetWindow()));
  EXPECT_NE(brush, 0);
  // SetTextColor and SetBkColor return the previous value, so setting 0 reads back what the
  // handler had chosen from the element's colours.
  EXPECT_EQ(ce::SetTextColor(dc, 0), ce::RGB(10, 20, 30));
  EXPECT_EQ(ce::SetBkColor(dc, 0), ce::RGB(200, 210, 220));
  // The brush is kept by the form, one at a time.
  const ce::LRESULT again =
      Send(ce::WM_CTLCOLOREDIT, reinterpret_cast<ce::WPARAM>(dc), reinterpret_cast<ce::LPARAM>(form->GetWindow()));
  EXPECT_NE(again, 0);
  ce::DeleteDC(dc);
}

TEST_F(FormTest, SettingChangeUpdatesTheInputPanel) {
  // The system switching the panel off tells every top-level window: a wanted panel comes back.
  DisplayEnvironment& display = manager_->GetDisplay();
  SipState state;
  display.ShowSip(&frameForm_, true, false);
  ce::SipShowIM(ce::SIPF_OFF);
  ASSERT_TRUE(display.GetSipInfo(state));
  EXPECT_NE(state.flags & ce::SIPF_ON, 0u);
  // The counter-check: once the panel is no longer wanted, the same switch-off leaves it off.
  display.ShowSip(&frameForm_, false, false);
  ce::SipShowIM(ce::SIPF_OFF);
  ASSERT_TRUE(display.GetSipInfo(state));
  EXPECT_EQ(state.flags & ce::SIPF_ON, 0u);
}

// ---- Geometry.

TEST_F(FormTest, TopLevelWindowPlacedOffTheScreenIsShiftedToZero) {
  // The size is 79 + 20 + 1 = 100 by 49 + 10 + 1 = 60. Only the position is corrected and the size
  // is kept, so the result is {0, 99, 0, 59}.
  Plain element("Top", {-20, 79, -10, 49});
  SkinForm form(true);
  element.AttachForm(&form, 0);
  form.Attach(&element, 0);
  ASSERT_EQ(form.Create(), SkinForm::kOk);
  EXPECT_EQ(form.GetWindowRect(), (SkinRect{0, 99, 0, 59}));
  ce::RECT outer{};
  ce::GetWindowRect(form.GetWindow(), &outer);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  // Window rectangles of the platform have an exclusive right edge, hence 100 where the skin
  // rectangle says 99.
  EXPECT_EQ(outer.right, 100);
  form.DestroyWindow();
  element.DetachForm(0);
  form.Detach(0);
}

// The window sits at the element's position less the parent's scroll offset, and the same offset
// is added when a moved window is written back to the element.
TEST_F(FormTest, ChildWindowFollowsItsElementAndTheElementItsWindow) {
  FakeContainer view(log_, "View", {0, 199, 0, 199});
  AddAndCreate(view);
  Plain child("Child", {30, 79, 20, 49});
  std::unique_ptr<SkinForm> form = AddWindowed(child, &view);
  ce::RECT outer{};
  ce::GetWindowRect(form->GetWindow(), &outer);
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 20);
  EXPECT_EQ(form->GetChildForms().size(), 0u);
  // View has no window of its own, so the child's form is registered with the form of the frame,
  // the nearest one above it.
  EXPECT_EQ(frameForm_.FindChildForm(form->GetWindow()), form.get());

  // The parent scrolls by 10, 5: the window moves with the content.
  view.viewportX = 10;
  view.viewportY = 5;
  // The window does not notice scrolling by itself. This call moves it to 30 - 10 = 20 and 20 - 5
  // = 15, while the element's rectangle stays in the coordinates of the scrolled content.
  child.SyncFormPosition();
  ce::GetWindowRect(form->GetWindow(), &outer);
  EXPECT_EQ(outer.left, 20);
  EXPECT_EQ(outer.top, 15);
  EXPECT_EQ(child.GetRect(), (SkinRect{30, 79, 20, 49}));

  // The window is moved and resized from outside: the element follows.
  ce::MoveWindow(form->GetWindow(), 40, 45, 60, 40, 1);
  EXPECT_EQ(child.GetX(), 50);
  EXPECT_EQ(child.GetY(), 50);
  EXPECT_EQ(child.GetWidth(), 60);
  EXPECT_EQ(child.GetHeight(), 40);
  EXPECT_EQ(form->GetWindowRect(), (SkinRect{50, 109, 50, 89}));

  // A minimised size message changes nothing.
  Send(ce::WM_SIZE, ce::SIZE_MINIMIZED, ce::MAKELPARAM(5, 5), form.get());
  EXPECT_EQ(child.GetWidth(), 60);
}

TEST_F(FormTest, ClientSizeAndTitle) {
  Plain child("Child", {0, 49, 0, 29});
  std::unique_ptr<SkinForm> form = AddWindowed(child);
  // A client area is at least one pixel each way, so 0 becomes 1.
  form->SetClientSize(0, 0);

  ce::RECT client{};
  ce::GetClientRect(form->GetWindow(), &client);
  EXPECT_EQ(client.right, 1);
  EXPECT_EQ(client.bottom, 1);
  // A negative size counts by its magnitude: -30 becomes 30.
  form->SetClientSize(-30, 20);
  ce::GetClientRect(form->GetWindow(), &client);
  EXPECT_EQ(client.right, 30);
  EXPECT_EQ(client.bottom, 20);

  form->SetWindowText("Title");
  ce::WCHAR title[16] = {};
  ce::GetWindowText(form->GetWindow(), title, 16);
  EXPECT_EQ(std::u16string(title), u"Title");
  // The same title again leaves the window alone: a WM_SETTEXT would reach the procedure.
  int setTexts = 0;
  // Static, because a lambda that has to become a plain window procedure cannot capture locals.
  // The pointer is set anew on each run to that run's counter.
  static int* counter = nullptr;
  counter = &setTexts;
  const auto proc = reinterpret_cast<ce::WNDPROC>(ce::GetWindowLongPtr(form->GetWindow(), ce::GWL_WNDPROC));
  static ce::WNDPROC original = nullptr;
  // Saved before the procedure is replaced, since the replacement forwards every message to it and
  // may be called at once.
  original = proc;
  ce::SetWindowLongPtr(form->GetWindow(), ce::GWL_WNDPROC,
                       reinterpret_cast<ce::LONG_PTR>(+[](ce::HWND w, ce::UINT m, ce::WPARAM wp, ce::LPARAM lp) {
                         if (m == ce::WM_SETTEXT) ++*counter;
                         return original(w, m, wp, lp);
                       }));
  form->SetWindowText("Title");
  EXPECT_EQ(setTexts, 0);
  form->SetWindowText("Other");
  EXPECT_EQ(setTexts, 1);
  // A null title clears the window text and is not ignored.
  form->SetWindowText(nullptr);
  ce::GetWindowText(form->GetWindow(), title, 16);
  EXPECT_EQ(std::u16string(title), u"");
}

}  // namespace
