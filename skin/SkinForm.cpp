// The form's window: creation, placement, the window procedure and the key translation.
#include "skin/SkinForm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/DeviceUtilities.h"
#include "foundation/DisplayEnvironment.h"
#include "foundation/SkinManager.h"
#include "platform/Gdi.h"
#include "platform/Text.h"
#include "platform/Windows.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"

namespace {

constexpr int kScOutKey = 185;  // "sc_out": a storage card went away
constexpr int kEditKind = 21;
constexpr ce::UINT kSwallowed1 = 0x0C35, kSwallowed2 = 0x0C36, kSwallowed3 = 0x0FD7, kCardOutMessage = 0x0FD8;

// Null without a skin manager, so callers test the result before use.
DisplayEnvironment* Display() {
  SkinManager* manager = SkinManager::Instance();
  return manager ? &manager->GetDisplay() : nullptr;
}

// Both halves come out unsigned: -5 packed into 16 bits reads as 65531, and OnWindowMove casts it
// back.
int LowHalf(std::uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
int HighHalf(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
// Bit 29 of a key message's lParam is the context code, which tells whether Alt is held.
int KeyFlag(ce::LPARAM lParam) { return (static_cast<std::uint32_t>(lParam) >> 29) & 1; }

// Platform-specific key remapping before translation.
unsigned RemapKey(unsigned virtualKey, bool hotKey) {
  const int platform = GetPlatformId();
  // Only ordinary keys are changed here; hot keys keep their arrows. Down (0x28) becomes 0x76,
  // which TranslateKey turns into 138 + 6 = 144.
  if (!hotKey && (platform == 13 || platform == 16)) {
    if (virtualKey == 0x28) return 0x76;  // down arrives as "f7"
    if (virtualKey == 0x26) return 0x75;  // up arrives as "f6"
  }
  // Applies to hot keys too. Without it 0xC4 would translate to 195 from its own range; as 0x83 it
  // gives 157.
  if (platform == 15 && virtualKey == 0xC4) return 0x83;  // "f20"
  return virtualKey;
}

std::u16string ToWide(const char* text) {
  if (!text || !*text) return {};
  // Passing -1 makes the length include the terminating zero: "abc" needs 4 units, and the last
  // resize cuts the string back to 3.
  const int length = ce::MultiByteToWideChar(ce::CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::u16string wide(static_cast<size_t>(length), u'\0');
  ce::MultiByteToWideChar(ce::CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string ToNarrow(const std::u16string& wide) {
  if (wide.empty()) return {};
  const int length = ce::WideCharToMultiByte(ce::CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  ce::WideCharToMultiByte(ce::CP_ACP, 0, wide.c_str(), -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(length - 1));
  return narrow;
}

std::u16string WindowTitle(ce::HWND window) {
  const int length = ce::GetWindowTextLength(window);
  if (length <= 0) return {};
  std::u16string title(static_cast<size_t>(length) + 1, u'\0');
  const int got = ce::GetWindowText(window, title.data(), length + 1);
  // The length asked for beforehand may be larger than what is copied, so the real count decides;
  // a failed call gives an empty title.
  title.resize(static_cast<size_t>(std::max(got, 0)));
  return title;
}

SkinRect Outer(ce::HWND window) {
  ce::RECT r{};
  ce::GetWindowRect(window, &r);
  // Windows' right and bottom edges lie just outside the window, while SkinRect includes its last
  // pixel: a window from 0 to 240 gives x2 = 239. The edges go in as x1, x2, y1, y2.
  return SkinRect{r.left, r.right - 1, r.top, r.bottom - 1};
}

// The key translation table: ranges of virtual keys and the first toolkit code of each.
struct KeyRange {
  // Both ends belong to the range.
  unsigned first;
  unsigned last;
  int code;
};
// The ranges rise and do not overlap, so a key matches at most one; a key in a gap, such as 0x0A,
// matches none.
constexpr KeyRange kKeyRanges[] = {
    {0x01, 0x01, 1},     {0x03, 0x03, 2},     {0x08, 0x09, 3},     {0x0C, 0x0D, 5},     {0x10, 0x12, 7},
    {0x14, 0x14, 10},    {0x1B, 0x1B, 11},    {0x20, 0x29, 12},    {0x2B, 0x2C, 22},    {0x2F, 0x2F, 24},
    {0x30, 0x39, 48},    {0x3A, 0x3A, 101},   {0x3B, 0x3F, 179},   {0x41, 0x5A, 65},    {0x5B, 0x5D, 116},
    {0x60, 0x69, 91},    {0x6A, 0x6A, 102},   {0x6B, 0x6B, 102},   {0x6E, 0x6F, 105},   {0x70, 0x87, 138},
    {0x90, 0x91, 162},   {0xA0, 0xA5, 119},   {0xAE, 0xAE, 187},   {0xAF, 0xAF, 186},   {0xBA, 0xC0, 167},
    {0xC1, 0xC5, 192},   {0xDB, 0xDB, 174},   {0xDC, 0xDC, 178},   {0xDD, 0xDF, 175},   {0xE2, 0xE2, 164},
    {0xE5, 0xE5, 165},   {0xF6, 0xFD, 107},   {0xFE, 0xFE, 166},
};

}  // namespace

SkinForm::~SkinForm() {
  if (element_) {
    SkinElement* element = element_;
    // Both sides drop the link, the element first. If its DetachForm has already cleared element_,
    // the Detach below does nothing.
    element->DetachForm(0);
    Detach(0);
  }
  // The window may outlive the form: its messages must not reach the deleted object.
  if (window_ && ce::IsWindow(window_) &&
      ce::GetWindowLongPtr(window_, ce::GWL_USERDATA) == reinterpret_cast<ce::LONG_PTR>(this)) {
    // Done only while the slot still holds this form; afterwards StaticWindowProc passes the
    // window's messages to DefWindowProc.
    ce::SetWindowLongPtr(window_, ce::GWL_USERDATA, 0);
  }
  // The form owns the last brush OnCtlColor made.
  if (editBrush_) ce::DeleteObject(editBrush_);
}

// Adds the key's distance from the start of its range: 0x42 in the range from 0x41 gives 65 + 1 =
// 66. The result 0 means no toolkit key, and OnKey and OnHotKey drop it.
int SkinForm::TranslateKey(unsigned virtualKey) {
  for (const KeyRange& range : kKeyRanges) {
    if (virtualKey >= range.first && virtualKey <= range.last) {
      return range.code + static_cast<int>(virtualKey - range.first);
    }
  }
  return 0;
}

// Links window and form. The form pointer arrives as the creation parameter and is stored in the
// window at WM_CREATE; messages that come before that find no form and get default handling.
ce::LRESULT SkinForm::StaticWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  if (message == ce::WM_CREATE) {
    const auto* create = reinterpret_cast<const ce::CREATESTRUCT*>(lParam);
    if (auto* form = create ? static_cast<SkinForm*>(create->lpCreateParams) : nullptr) {
      ce::SetWindowLongPtr(window, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(form));
      // CreateWindowEx has not returned yet at this point, so handlers that run during creation
      // need the handle from here.
      form->window_ = window;
    }
  }
  auto* form = reinterpret_cast<SkinForm*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA));
  if (!form) return ce::DefWindowProc(window, message, wParam, lParam);
  return form->WindowProc(window, message, wParam, lParam);
}

// ---- Binding.

bool SkinForm::Attach(SkinElement* element, int flag) {
  // Set before OnAttached runs, so that its code can already use the element.
  element_ = element;
  return OnAttached(flag);
}

void SkinForm::Detach(int flag) {
  if (!element_) return;
  // Runs while element_ is still set; clearing it first would leave the handler without its
  // element.
  OnDetached(flag);
  element_ = nullptr;
}

SkinElement* SkinForm::GetRootContainer() { return element_ && element_->GetKind() == 1 ? element_ : nullptr; }

// The caller gives the event away: without an element it is deleted here, otherwise it is passed
// on, so it must not be used after the call.
void SkinForm::PostEvent(SEV_EVENT* event) {
  if (!element_) {
    delete event;
    return;
  }
  event->targetFrame = element_->GetFrame();
  element_->PostEvent(event);
}

SkinForm* SkinForm::ParentForm() const {
  SkinElement* parent = element_ ? element_->GetParent() : nullptr;
  return parent ? parent->FindForm() : nullptr;
}

// Gives the offset from a position in the parent's content to one in its window; OnWindowMove
// applies the reverse. With the canvas at 10 and the viewport at 30 the origin is -20, so a child
// at x = 50 lands at 30. Without a parent it is 0.
void SkinForm::ParentContentOrigin(int& x, int& y) const {
  x = y = 0;
  SkinElement* parent = element_ ? element_->GetParent() : nullptr;
  if (!parent) return;
  x = parent->GetCanvasScreenX() - parent->GetViewportX();
  y = parent->GetCanvasScreenY() - parent->GetViewportY();
}

// ---- Window life.

int SkinForm::Create() {
  if (created_) return kOk;
  const int result = CreateWindow(0, nullptr, nullptr, nullptr);
  if (result != kOk) return result;
  // Must come before UpdateClientRect, which returns at once while this flag is not set.
  created_ = true;
  if (windowRect_.HasNegativeEdge()) windowRect_ = SkinRect{0, 0, 0, 0};
  UpdateClientRect();
  // The first offset is the base against which SyncWindowPosition later notices a moved or
  // scrolled parent.
  if (element_ && element_->GetParent()) ParentContentOrigin(parentOffsetX_, parentOffsetY_);
  return kOk;
}

int SkinForm::CreateWindow(std::uint32_t style, const ce::WCHAR* className, ce::HINSTANCE instance,
                           ce::HWND parent) {
  // Makes the platform window once; a repeated call succeeds without doing anything. Zero or null
  // arguments ask for defaults, which depend on whether the form has its own top-level window or
  // is a child of the parent form's window.
  if (windowCreated_ || window_) return kOk;
  if (!element_) return kFailed;
  DisplayEnvironment* display = Display();
  if (!instance && display) instance = display->GetInstance();
  const bool emptyClass = !className || !*className;
  const SkinRect own = element_->GetRect();
  // The element's inclusive edges go through the adjustment as they are, and windowRect_ takes
  // them back as inclusive edges, so no pixel is added or taken away.
  ce::RECT rect{own.x1, own.y1, own.x2, own.y2};
  SkinForm* parentForm = nullptr;
  int originX = 0;
  int originY = 0;
  if (ownWindow_) {
    if (emptyClass) className = ce::MAKEINTATOM(display ? display->GetFrameClass() : 0);
    if (!parent && display) parent = display->GetOwnerWindow();
    if (style == 0) {
      SkinManager* manager = SkinManager::Instance();
      style = manager && manager->IsPopupElement(element_) ? ce::WS_POPUP : ce::WS_SYSMENU;
    }
    ce::AdjustWindowRectEx(&rect, style, 0, 0);
    // The frame may push the corner off the screen. The whole rectangle is shifted back and keeps
    // its size: left -3 and right 239 become 0 and 242.
    if (rect.left < 0) {
      rect.right -= rect.left;
      rect.left = 0;
    }
    if (rect.top < 0) {
      rect.bottom -= rect.top;
      rect.top = 0;
    }
  } else {
    if (emptyClass) className = ce::MAKEINTATOM(display ? display->GetChildClass() : 0);
    parentForm = ParentForm();
    // A child window needs its parent's window to exist, so parent forms have to be created first.
    if (!parentForm || !parentForm->GetWindow()) return kFailed;
    if (!parent) parent = parentForm->GetWindow();
    if (style == 0) style = ce::WS_CHILD;
    ParentContentOrigin(originX, originY);
    rect = ce::RECT{own.x1 + originX, own.y1 + originY, own.x2 + originX, own.y2 + originY};
    ce::AdjustWindowRectEx(&rect, style, 0, 0);
  }
  // The origin is taken off again: windowRect_ of a child form is relative to the parent's content
  // and stays valid when the parent scrolls.
  windowRect_ = SkinRect{rect.left - originX, rect.right - originX, rect.top - originY, rect.bottom - originY}
                    .Normalised();
  SkinElement* elementParent = element_->GetParent();
  // A window made hidden is remembered in hidden_; without that, Show would take it for visible
  // and return early.
  if (!element_->IsVisible() || (elementParent && !elementParent->IsVisible())) {
    hidden_ = true;
  } else {
    style |= ce::WS_VISIBLE;
  }
  // An empty or missing text gives an empty string, and the window is then created without a
  // title.
  const std::u16string title = ToWide(element_->GetText());
  // The last argument is what StaticWindowProc picks up at WM_CREATE. Move and size messages sent
  // during this call are ignored, since windowCreated_ is still false.
  const ce::HWND window = ce::CreateWindowEx(0, className, title.empty() ? nullptr : title.c_str(), style,
                                             windowRect_.x1 + originX, windowRect_.y1 + originY,
                                             windowRect_.Width(), windowRect_.Height(), parent, nullptr, instance, this);
  if (!window) return kFailed;
  window_ = window;
  if (element_->IsVisible()) ce::BringWindowToTop(window_);
  windowCreated_ = true;
  // The list is how FindChildForm gets from a control's handle to its form; DestroyWindow takes
  // the entry out again.
  if (parentForm) parentForm->childForms_.push_back(this);
  element_->OnWindowCreated();
  return kOk;
}

void SkinForm::EndLoad() {
  if (!created_) return;
  // Cleared before the calls below, so a nested call returns at once.
  created_ = false;
  if (element_ && element_->IsContainer() && element_->IsCreated() && element_->IsLoaded() && element_->GetName()) {
    if (SkinManager* manager = SkinManager::Instance()) manager->UnloadForm(element_->GetName(), 0);
  }
  DestroyWindow();
}

int SkinForm::DestroyWindow() {
  if (!ownWindow_) {
    // The parent is found through element_, so this has to happen while the form is still
    // attached.
    if (SkinForm* parentForm = ParentForm()) {
      auto& siblings = parentForm->childForms_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
  }
  const ce::HWND window = window_;
  // Handle and flag are cleared before the window goes, so handlers running during its destruction
  // no longer use it. The element is told only when the destruction succeeded.
  window_ = nullptr;
  windowCreated_ = false;
  if (!window || !ce::DestroyWindow(window)) return kFailed;
  if (element_) element_->OnWindowDestroyed();
  return kOk;
}

void SkinForm::Enable() {
  if (window_ && !ce::IsWindowEnabled(window_)) ce::EnableWindow(window_, 1);
}

void SkinForm::Disable() {
  if (window_ && ce::IsWindowEnabled(window_)) ce::EnableWindow(window_, 0);
}

void SkinForm::Show() {
  // hidden_ decides, not the window's real state; it is kept up to date even while there is no
  // window.
  if (!hidden_) return;
  if (window_) ce::ShowWindow(window_, ce::SW_SHOW);
  hidden_ = false;
}

void SkinForm::Hide() {
  if (hidden_) return;
  if (window_) ce::ShowWindow(window_, ce::SW_HIDE);
  hidden_ = true;
}

void SkinForm::RestoreShown() {
  if (hidden_ && element_ && element_->IsVisible()) Show();
}

void SkinForm::SetWindowText(const char* text) {
  if (!window_) return;
  const std::string current = ToNarrow(WindowTitle(window_));
  // Setting equal text again would be more than wasted work: an edit control can answer with
  // EN_CHANGE, which WindowProc writes back into the element.
  if (current == (text ? text : "")) return;
  const std::u16string wide = ToWide(text);
  ce::SetWindowText(window_, wide.c_str());
}

void SkinForm::SetInputFocus() {
  if (window_) ce::SetFocus(window_);
}

void SkinForm::Activate() {
  if (window_) ce::SetForegroundWindow(window_);
}

void SkinForm::InvalidateWindow(bool erase) {
  if (window_) ce::InvalidateRect(window_, nullptr, erase ? 1 : 0);
}

void SkinForm::InvalidateRect(const SkinRect& rect, bool erase) {
  if (!window_) return;
  // Windows excludes the far edges, so 10 to 19 is passed as 10 to 20.
  const ce::RECT r{rect.x1, rect.y1, rect.x2 + 1, rect.y2 + 1};
  ce::InvalidateRect(window_, &r, erase ? 1 : 0);
}

void SkinForm::UpdateWindow() {
  if (window_) ce::UpdateWindow(window_);
}

SkinForm* SkinForm::FindChildForm(ce::HWND window) {
  // Looks at direct child forms only, not at their children.
  for (SkinForm* child : childForms_) {
    if (child->window_ == window) return child;
  }
  return nullptr;
}

// ---- Geometry.

void SkinForm::UpdateClientRect() {
  if (!created_ || !window_) return;
  ce::POINT corner{0, 0};
  ce::ClientToScreen(window_, &corner);
  ce::RECT client{};
  ce::GetClientRect(window_, &client);
  // Both corners must be screen positions. A child's windowRect_ is relative to the parent's
  // content, so its real place is asked for instead.
  const SkinRect outer = ownWindow_ ? windowRect_ : Outer(window_);
  // Stored relative to the outer corner: a window at x = 100 whose client area starts at 103 gives
  // 3, the width of the left frame.
  clientRect_.x1 = corner.x - outer.x1;
  clientRect_.y1 = corner.y - outer.y1;
  clientRect_.x2 = clientRect_.x1 + (client.right - client.left) - 1;
  clientRect_.y2 = clientRect_.y1 + (client.bottom - client.top) - 1;
}

// Moves the window to where its element now is. For a child, x and y mean the client area, so the
// frame width comes off and the parent's origin is added. windowRect_ is not changed here; the
// WM_MOVE that follows brings it up to date.
void SkinForm::SyncWindowPosition(int x, int y) {
  if (!window_) return;
  int originX = 0;
  int originY = 0;
  int targetX = x;
  int targetY = y;
  if (!ownWindow_) {
    ParentContentOrigin(originX, originY);
    targetX = std::max(0, x - clientRect_.x1) + originX;
    targetY = std::max(0, y - clientRect_.y1) + originY;
  }
  // Uses the offset of the last call, so a scrolled parent alone counts as a move: at x1 = 20
  // without a frame, an origin going from 0 to -30 changes the place from 20 to -10.
  const int previousX = windowRect_.x1 + parentOffsetX_;
  const int previousY = windowRect_.y1 + parentOffsetY_;
  parentOffsetX_ = originX;
  parentOffsetY_ = originY;
  if (targetX == previousX && targetY == previousY) return;
  ce::MoveWindow(window_, targetX, targetY, windowRect_.Width(), windowRect_.Height(), 1);
}

void SkinForm::SetClientSize(int width, int height) {
  if (!window_) return;
  // The sign is dropped and at least one pixel kept, so 0 becomes 1.
  width = std::max(std::abs(width), 1);
  height = std::max(std::abs(height), 1);
  ce::RECT client{};
  ce::GetClientRect(window_, &client);
  // Keeps the frame as wide as it is: outer 246 around client 240, asked for 300, gives 306.
  const int outerWidth = windowRect_.Width() + width - (client.right - client.left);
  const int outerHeight = windowRect_.Height() + height - (client.bottom - client.top);
  if (outerWidth == windowRect_.Width() && outerHeight == windowRect_.Height()) return;
  int originX = 0;
  int originY = 0;
  if (!ownWindow_) ParentContentOrigin(originX, originY);
  ce::MoveWindow(window_, windowRect_.x1 + originX, windowRect_.y1 + originY, outerWidth, outerHeight, 1);
}

void SkinForm::OnWindowMove(int x, int y) {
  // Restores the sign that WindowProc lost when splitting the message value.
  x = static_cast<std::int16_t>(x);
  y = static_cast<std::int16_t>(y);
  if (ownWindow_) {
    // WM_MOVE carries the client corner, so the outer position is read from the window.
    const SkinRect outer = Outer(window_);
    windowRect_ = windowRect_.Shifted(outer.x1 - windowRect_.x1, outer.y1 - windowRect_.y1);
    return;
  }
  if (!element_) return;
  SkinElement* parent = element_->GetParent();
  // Back from window coordinates to the parent's content, the reverse of ParentContentOrigin.
  const int px = x + (parent ? parent->GetViewportX() - parent->GetCanvasScreenX() : 0);
  const int py = y + (parent ? parent->GetViewportY() - parent->GetCanvasScreenY() : 0);
  const int originX = px - clientRect_.x1;
  const int originY = py - clientRect_.y1;
  // Stops here when the move only confirms the known position, as it does when just the parent's
  // origin has changed.
  if (originX == windowRect_.x1 && originY == windowRect_.y1) return;
  // Updated before the element moves, so if Move leads back to SyncWindowPosition, that compares
  // with the new place.
  windowRect_ = windowRect_.Shifted(originX - windowRect_.x1, originY - windowRect_.y1);
  if (element_->GetX() != px || element_->GetY() != py) element_->Move(px, py);
}

void SkinForm::OnSize(int width, int height) {
  const SkinRect outer = Outer(window_);
  // The arguments are the client size while windowRect_ is the outer one, so the window itself is
  // measured.
  if (outer.Width() == windowRect_.Width() && outer.Height() == windowRect_.Height()) return;
  windowRect_.x2 = windowRect_.x1 + outer.Width() - 1;
  windowRect_.y2 = windowRect_.y1 + outer.Height() - 1;
  UpdateClientRect();
  if (element_ && (width != element_->GetWidth() || height != element_->GetHeight())) {
    element_->Resize(width, height);
  }
}

// ---- Painting.

SkinRect SkinForm::GetUpdateArea() {
  SkinRect own{0, 0, 0, 0};
  if (window_) {
    ce::RECT r{};
    // The last argument asks for no erasing, and the call leaves the area invalid.
    if (ce::GetUpdateRect(window_, &r, 0)) {
      SkinRect pending{r.left, r.right, r.top, r.bottom};
      if (!pending.IsEmpty()) {
        // Turns the exclusive far edges into inclusive ones.
        pending.x2 -= 1;
        pending.y2 -= 1;
      }
      // Screen coordinates let the areas of different windows be united.
      if (!pending.IsEmpty() && element_) own = element_->RectToScreen(pending);
    }
  }
  if (!element_ || !element_->IsContainer()) return own;
  SkinRect below{0, 0, 0, 0};
  bool any = false;
  auto add = [&](const SkinRect& area) {
    // Four zeros stand for nothing to paint; uniting them would stretch the area to the screen's
    // corner.
    if (area == SkinRect{0, 0, 0, 0}) return;
    below = any ? below.Union(area) : area;
    any = true;
  };
  // Every descendant window that is no native control, through containers without a form.
  auto children = [](SkinElement* container) -> const std::vector<SkinElement*>& {
    return static_cast<SkinContainer*>(container)->GetChildren();
  };
  // A stack in place of recursion, filled in reverse so that children come off it in their own
  // order.
  std::vector<SkinElement*> pending(children(element_).rbegin(), children(element_).rend());
  while (!pending.empty()) {
    SkinElement* child = pending.back();
    pending.pop_back();
    if (SkinForm* form = child->GetForm()) {
      // The child's form collects its own descendants, so they are not put on this stack.
      if (!child->IsNativeWindow()) add(form->GetUpdateArea());
    } else if (child->IsContainer()) {
      pending.insert(pending.end(), children(child).rbegin(), children(child).rend());
    }
  }
  if (!any) return own;
  if (own == SkinRect{0, 0, 0, 0}) return below;
  return own.Union(below);
}

void SkinForm::PostPaint() {
  if (!element_) return;
  // A skin that is shutting down drops its paints; its window counts as drawn, else the window
  // stays invalid and the message loop makes WM_PAINT for it again at once, round after round,
  // until the program ends.
  if (SkinManager* manager = SkinManager::Instance(); manager && manager->IsShuttingDown()) {
    if (window_) ce::ValidateRect(window_, nullptr);
    return;
  }
  // The area is collected from the frame's form where there is one, so one event covers what is
  // pending in its other windows too.
  SkinForm* frameForm = element_->GetFrameForm();
  const SkinRect area = (frameForm ? frameForm : this)->GetUpdateArea();
  auto* paint = new SEV_PAINT();
  paint->x1 = area.x1;
  paint->x2 = area.x2;
  paint->y1 = area.y1;
  paint->y2 = area.y2;
  PostEvent(paint);
}

// ---- Input.

void SkinForm::PostPointer(int action, int x, int y, bool convertAlways) {
  if (!element_) return;
  // Moves and releases with a negative coordinate stay unconverted, which keeps the (-1, -1) that
  // WindowProc uses to end a lost press. Presses and double clicks are converted regardless.
  if (convertAlways || (x >= 0 && y >= 0)) element_->ClientToScreen(x, y);
  auto* event = new SEV_MOUSE();
  event->action = action;
  event->x = x;
  event->y = y;
  PostEvent(event);
}

void SkinForm::OnMouseDown(int x, int y) { PostPointer(SEV_MOUSE::kDown, x, y, true); }
void SkinForm::OnMouseUp(int x, int y) { PostPointer(SEV_MOUSE::kUp, x, y, false); }
void SkinForm::OnMouseMove(int x, int y) { PostPointer(SEV_MOUSE::kMove, x, y, false); }
void SkinForm::OnDoubleClick(int x, int y) { PostPointer(SEV_MOUSE::kDoubleClick, x, y, true); }

void SkinForm::OnKey(int key, bool down, int flag) {
  // Keys without a toolkit code end here.
  if (key == 0) return;
  auto* event = new SEV_KEY();
  event->key = key;
  event->down = down ? 1 : 0;
  event->flag = static_cast<std::uint8_t>(flag);
  PostEvent(event);
}

void SkinForm::OnChar(int character, int flag) {
  auto* event = new SEV_CHARACTER();
  // Only the low 8 bits are kept.
  event->character = static_cast<std::uint8_t>(character);
  event->flag = static_cast<std::uint8_t>(flag);
  PostEvent(event);
}

void SkinForm::OnHotKey(int key, int, int) {
  if (key == 0) return;
  auto* event = new SEV_HOTKEY();
  event->key = key;
  PostEvent(event);
}

// The argument is 0 for focus gained and 1 for focus lost.
void SkinForm::OnSetFocus() { PostFocusChange(0); }

void SkinForm::OnKillFocus() { PostFocusChange(1); }

void SkinForm::PostFocusChange(int change) {
  if (!element_) return;
  auto* event = new FocusChangeEvent();
  event->change = change;
  // The window focus concerns the whole program: its one handler ("frame_focus_changed") is the
  // main frame's, whichever frame this form belongs to, so the event keeps the main frame as its
  // target, and no element number, which would mean nothing in another frame.
  if (SkinManager* manager = SkinManager::Instance()) {
    manager->PostEvent(event, 0);
  } else {
    delete event;
  }
}

// Sets an edit control's colours from its child form's element and returns the background brush.
// Null for an unknown control makes WindowProc fall back to default handling.
ce::HBRUSH SkinForm::OnCtlColor(ce::HDC dc, ce::HWND control) {
  SkinForm* child = FindChildForm(control);
  SkinElement* element = child ? child->element_ : nullptr;
  if (!element) return nullptr;
  const Colour& text = element->GetTextColour();
  if (text.set) ce::SetTextColor(dc, ce::RGB(text.red, text.green, text.blue));
  const Colour& background = element->GetBackgroundColour();
  ce::COLORREF colour = 0;
  if (background.set) {
    colour = ce::RGB(background.red, background.green, background.blue);
    ce::SetBkColor(dc, colour);
  } else {
    // Reading the current colour means setting something and putting it back.
    colour = ce::SetBkColor(dc, 0);
    ce::SetBkColor(dc, colour);
  }
  // The control paints with the brush after this returns, so it is kept until the next call
  // replaces it or the form goes.
  if (editBrush_) ce::DeleteObject(editBrush_);
  editBrush_ = ce::CreateSolidBrush(colour);
  return editBrush_;
}

void SkinForm::ReapplyFullScreen() {
  if (DisplayEnvironment* display = Display()) display->ShowSip(this, false, true);
}

ce::LRESULT SkinForm::WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  // Split up front for every message, but a position or size only for those that carry one.
  const int x = LowHalf(static_cast<std::uintptr_t>(lParam));
  const int y = HighHalf(static_cast<std::uintptr_t>(lParam));
  switch (message) {
    case ce::WM_CREATE:
      OnCreate();
      return 0;
    case ce::WM_MOVE:
      // Before creation has finished, windowRect_ is not to be compared with the window, so early
      // moves are skipped.
      if (windowCreated_) OnWindowMove(x, y);
      return 0;
    case ce::WM_SIZE:
      // Minimising reports a size of zero, which would shrink the element.
      if (wParam != ce::SIZE_MINIMIZED && windowCreated_) OnSize(x, y);
      return 0;
    case ce::WM_ACTIVATE: {
      const int state = LowHalf(wParam);
      // States 1 and 2 mean activated, by other means or by a click; 0 is deactivation.
      if (ownWindow_ && fullScreen_ && (state == 1 || state == 2)) ReapplyFullScreen();
      OnActivate(state, HighHalf(wParam));
      return 0;
    }
    case ce::WM_SETFOCUS:
      if (fullScreen_) ReapplyFullScreen();
      OnSetFocus();
      return 0;
    case ce::WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    case ce::WM_PAINT:
      OnPaint();
      return 0;
    case ce::WM_CLOSE:
      // The default handling would destroy the window. A top-level form asks the program to exit
      // instead, and a child form ignores the message.
      if (ownWindow_) {
        if (SkinManager* manager = SkinManager::Instance()) manager->RequestExit(0);
      }
      return 0;
    case ce::WM_ERASEBKGND:
      return OnEraseBackground(reinterpret_cast<ce::HDC>(wParam));
    case ce::WM_SETTINGCHANGE:
      if (wParam == ce::SPI_SETSIPINFO) {
        if (DisplayEnvironment* display = Display()) display->UpdateSipState();
      }
      return 0;
    case ce::WM_KEYDOWN:
    case ce::WM_KEYUP: {
      const unsigned key = static_cast<unsigned>(wParam);
      if (key == 0xFC) return 0;  // the program's own backlight signal
      // The platform's remapping has to come first, because the translation table knows only the
      // resulting key.
      OnKey(TranslateKey(RemapKey(key, false)), message == ce::WM_KEYDOWN, KeyFlag(lParam));
      return 0;
    }
    case ce::WM_CHAR:
      OnChar(static_cast<int>(wParam & 0xFF), KeyFlag(lParam));
      return 0;
    case ce::WM_COMMAND: {
      // A command without a control handle comes from a menu or accelerator.
      if (lParam == 0) return 0;
      const auto control = reinterpret_cast<ce::HWND>(lParam);
      SkinForm* child = FindChildForm(control);
      if (child && child->element_ && child->element_->GetKind() == kEditKind && HighHalf(wParam) == ce::EN_CHANGE) {
        // Copies what the user typed into the element, so that its text follows the native edit
        // control.
        child->element_->SetText(ToNarrow(WindowTitle(control)).c_str(), false);
      }
      return 0;
    }
    case ce::WM_SYSCOMMAND:
      return ce::DefWindowProc(window, message, wParam, lParam);
    case ce::WM_CTLCOLOREDIT: {
      ce::HBRUSH brush = OnCtlColor(reinterpret_cast<ce::HDC>(wParam), reinterpret_cast<ce::HWND>(lParam));
      if (brush) return reinterpret_cast<ce::LRESULT>(brush);
      return ce::DefWindowProc(window, message, wParam, lParam);
    }
    case ce::WM_MOUSEMOVE:
      OnMouseMove(x, y);
      return 0;
    case ce::WM_LBUTTONDOWN: {
      DisplayEnvironment* display = Display();
      if (display && display->IsPointerDown()) {
        // The last release was lost: end that press first.
        OnMouseMove(-1, -1);
        OnMouseUp(-1, -1);
      } else if (display) {
        display->SetPointerDown(true);
      }
      // With the capture held, the release arrives here even when the pointer has left the window.
      ce::SetCapture(window);
      // A move to the same point goes ahead of the press, as it does before a release and a double
      // click.
      OnMouseMove(x, y);
      OnMouseDown(x, y);
      return 0;
    }
    case ce::WM_LBUTTONUP:
      if (DisplayEnvironment* display = Display()) display->SetPointerDown(false);
      ce::ReleaseCapture();
      OnMouseMove(x, y);
      OnMouseUp(x, y);
      return 0;
    case ce::WM_LBUTTONDBLCLK:
      OnMouseMove(x, y);
      OnDoubleClick(x, y);
      return 0;
    case ce::WM_DEVICECHANGE:
      // lParam may be null, and the header is read to learn the device type before the larger port
      // structure is used.
      if (IsModelTablePlatform() && wParam == ce::DBT_DEVICEREMOVECOMPLETE && lParam) {
        const auto* header = reinterpret_cast<const ce::DEV_BROADCAST_HDR*>(lParam);
        if (header->dbch_devicetype == ce::DBT_DEVTYP_PORT) {
          const auto* port = reinterpret_cast<const ce::DEV_BROADCAST_PORT*>(lParam);
          // Only port names starting with a backslash count as a card going away.
          if (port->dbcp_name[0] == u'\\') OnHotKey(kScOutKey, 0, 0);
        }
      }
      return 0;
    case ce::WM_HOTKEY:
      // The hot key's id doubles as its virtual key code, so it must be registered under that
      // number.
      OnHotKey(TranslateKey(RemapKey(static_cast<unsigned>(wParam), true)), x, y);
      return 0;
    case kSwallowed1:
    case kSwallowed2:
    case kSwallowed3:
      return 0;
    case kCardOutMessage:
      if (IsModelTablePlatform()) OnHotKey(kScOutKey, 0, 0);
      return 0;
    default:
      return ce::DefWindowProc(window, message, wParam, lParam);
  }
}
