/*
 * Implements a single-line text field as a window procedure plus the registration of its class.
 * WM_CREATE allocates one Edit per window and stores its address in the window's extra bytes,
 * where later messages find it until WM_DESTROY frees it. Typing and deleting go through Replace,
 * which ends in Changed to tell the parent; caret and selection moves end in Moved, which only
 * scrolls and repaints. Positions count UTF-16 units and become pixels through Measure, so hit
 * testing, scrolling and painting agree on where a character lies.
 */
#include "platform/EditControl.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "platform/Windows.h"
#include "platform/WindowsInternal.h"

namespace ce {

namespace {

constexpr int kMargin = 2;  // pixels between the client edge and the text
constexpr COLORREF kHighlight = RGB(0, 0, 128);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kDisabledText = RGB(128, 128, 128);

// anchor and caret must stay within 0 and text.size(), as Replace and Paint index with them
// unchecked. The anchor may lie right of the caret, so code that needs them in order uses
// SelectionStart and SelectionEnd.
struct Edit {
  std::u16string text;
  std::size_t anchor = 0;  // the selection runs from anchor to caret
  std::size_t caret = 0;
  int scroll = 0;  // pixels of text left of the visible part
  // Borrowed from whoever sent WM_SETFONT and not deleted here; null makes FontOf pick the stock
  // font.
  HFONT font = nullptr;
  bool focused = false;
  bool dragging = false;
};

Edit* EditOf(HWND hwnd) { return reinterpret_cast<Edit*>(GetWindowLongPtr(hwnd, 0)); }

HFONT FontOf(const Edit& edit) {
  return edit.font ? edit.font : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Measures in a memory device context with the control's font.
class Measure {
 public:
  explicit Measure(const Edit& edit) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_) SelectObject(dc_, FontOf(edit));
  }
  ~Measure() {
    if (dc_) DeleteDC(dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  int Width(const std::u16string& text, std::size_t count) const {
    SIZE size{0, 0};
    if (dc_ && count > 0) GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(count), &size);
    return size.cx;
  }
  int Height() const {
    TEXTMETRICW metrics{};
    return dc_ && GetTextMetricsW(dc_, &metrics) ? metrics.tmHeight : 0;
  }

 private:
  HDC dc_;
};

// The width left for text: a client 104 pixels wide leaves 100.
int ClientWidth(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(0, static_cast<int>(client.right) - 2 * kMargin);
}

bool AutoScrolls(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & ES_AUTOHSCROLL) != 0; }

// Scrolls just far enough to show the caret, then limits the scroll so that no needless gap opens
// on the right. With room 100 and the caret at 130, at the end of the text, scroll goes from 0 to
// 30; if a deletion shortens the text to 110, the limit brings it down to 10.
void KeepCaretVisible(HWND hwnd, Edit& edit) {
  const Measure measure(edit);
  const int room = ClientWidth(hwnd);
  const int caretX = measure.Width(edit.text, edit.caret);
  const int total = measure.Width(edit.text, edit.text.size());
  if (caretX - edit.scroll > room) edit.scroll = caretX - room;
  if (caretX < edit.scroll) edit.scroll = caretX;
  edit.scroll = std::max(0, std::min(edit.scroll, std::max(0, total - room)));
  if (!AutoScrolls(hwnd)) edit.scroll = 0;
}

// Finds the gap between characters nearest to a client x by measuring each prefix of the text.
// With characters 8 pixels wide and no scroll, x 14 gives target 12, as far from 8 as from 16; the
// strict comparison keeps the earlier gap, index 1.
std::size_t IndexAt(const Edit& edit, int x) {
  const Measure measure(edit);
  const int target = x - kMargin + edit.scroll;
  std::size_t best = 0;
  int bestDistance = std::abs(target);
  for (std::size_t i = 1; i <= edit.text.size(); ++i) {
    const int distance = std::abs(measure.Width(edit.text, i) - target);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Call after the text has been altered. The scroll is settled first and the parent told last,
// because SendMessage runs the parent's handler before it returns, and that handler may read the
// control or set its text again.
void Changed(HWND hwnd, Edit& edit) {
  KeepCaretVisible(hwnd, edit);
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(edit.text.c_str()));
  InvalidateRect(hwnd, nullptr, TRUE);
  const int id = static_cast<int>(GetWindowLongPtr(hwnd, GWL_ID));
  if (HWND parent = GetParent(hwnd)) {
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
  }
}

void Moved(HWND hwnd, Edit& edit) {
  KeepCaretVisible(hwnd, edit);
  InvalidateRect(hwnd, nullptr, FALSE);
}

std::size_t SelectionStart(const Edit& edit) { return std::min(edit.anchor, edit.caret); }
std::size_t SelectionEnd(const Edit& edit) { return std::max(edit.anchor, edit.caret); }

// Replaces the selection; false (nothing changes) when the text would not fit a control that does
// not scroll.
bool Replace(HWND hwnd, Edit& edit, std::u16string_view with) {
  const std::size_t start = SelectionStart(edit);
  std::u16string next = edit.text;
  next.replace(start, SelectionEnd(edit) - start, with);
  // Measured on a copy, so a refusal leaves both text and selection as they were.
  if (!AutoScrolls(hwnd) && Measure(edit).Width(next, next.size()) > ClientWidth(hwnd)) return false;
  edit.text = std::move(next);
  // Both ends land behind the inserted text: 2 characters put over a selection from 3 to 7 leave
  // them at 5.
  edit.anchor = edit.caret = start + with.size();
  Changed(hwnd, edit);
  return true;
}

void Character(HWND hwnd, Edit& edit, WPARAM code) {
  WCHAR character = 0;
  if (code <= 0xFF) {
    const char byte = static_cast<char>(code);
    // A byte that does not convert to exactly one unit is dropped.
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &character, 1) != 1) return;
  } else {
    character = static_cast<WCHAR>(code);
  }
  if (character == VK_BACK) {
    if (edit.anchor == edit.caret) {
      if (edit.caret == 0) return;
      // With nothing selected, Backspace first selects the unit before the caret, so one Replace
      // serves both cases. VK_DELETE does the same with the unit after it.
      edit.anchor = edit.caret - 1;
    }
    Replace(hwnd, edit, u"");
    return;
  }
  if (character < 0x20 || character == 0x7F) return;  // Enter, Escape, Tab and other controls
  Replace(hwnd, edit, std::u16string_view(&character, 1));
}

// Returns true for a key it handles even where nothing moves, such as Left at the start; false
// sends the key on to the default procedure.
bool Key(HWND hwnd, Edit& edit, WPARAM key) {
  const bool extend = GetKeyState(VK_SHIFT) < 0;
  const bool selection = edit.anchor != edit.caret;
  switch (key) {
    case VK_LEFT:
      // Without Shift an arrow collapses a selection to the end it points at instead of moving one
      // unit: with 2 to 5 selected, Left puts the caret at 2 and Right at 5.
      if (selection && !extend) {
        edit.caret = SelectionStart(edit);
      } else if (edit.caret > 0) {
        --edit.caret;
      }
      break;
    case VK_RIGHT:
      if (selection && !extend) {
        edit.caret = SelectionEnd(edit);
      } else if (edit.caret < edit.text.size()) {
        ++edit.caret;
      }
      break;
    case VK_HOME: edit.caret = 0; break;
    case VK_END: edit.caret = edit.text.size(); break;
    case VK_DELETE:
      if (!selection) {
        if (edit.caret >= edit.text.size()) return true;
        edit.anchor = edit.caret + 1;
      }
      Replace(hwnd, edit, u"");
      return true;
    default:
      return false;
  }
  // The cases above move only the caret; with Shift held the anchor stays behind and the selection
  // grows or shrinks.
  if (!extend) edit.anchor = edit.caret;
  Moved(hwnd, edit);
  return true;
}

void Paint(HWND hwnd, Edit& edit) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    SelectObject(dc, FontOf(edit));
    // Defaults are set before the parent is asked, because its handler may change the colours of
    // this device context; the text colour is read back after the answer.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    HWND parent = GetParent(hwnd);
    auto brush = reinterpret_cast<HBRUSH>(
        parent ? SendMessage(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)) : 0);
    if (!brush) {
      brush = reinterpret_cast<HBRUSH>(
          DefWindowProc(hwnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    }
    FillRect(dc, &client, brush);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const COLORREF textColour = enabled ? GetTextColor(dc) : kDisabledText;
    SetTextColor(dc, textColour);
    // Keeps the text from painting its own background boxes over the brush.
    SetBkMode(dc, TRANSPARENT);
    const Measure measure(edit);
    const int height = measure.Height();
    const int top = std::max(0, (static_cast<int>(client.bottom) - height) / 2);
    const int left = kMargin - edit.scroll;
    const int wide = measure.Width(edit.text, edit.text.size()) + 1;
    RECT line{left, top, left + wide, top + height};
    if (!edit.text.empty()) DrawTextW(dc, edit.text.c_str(), static_cast<int>(edit.text.size()), &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    const std::size_t from = SelectionStart(edit), to = SelectionEnd(edit);
    if (edit.focused && from != to) {
      const int x1 = left + measure.Width(edit.text, from);
      const int x2 = left + measure.Width(edit.text, to);
      HBRUSH highlight = CreateSolidBrush(kHighlight);
      const RECT band{x1, top, x2, top + height};
      FillRect(dc, &band, highlight);
      DeleteObject(highlight);
      SetTextColor(dc, kHighlightText);
      RECT part{x1, top, x2 + wide, top + height};
      DrawTextW(dc, edit.text.c_str() + from, static_cast<int>(to - from), &part, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
      SetTextColor(dc, textColour);
    }
    if (edit.focused && enabled) {
      // A steady caret: blinking would keep a timer running for ever.
      const int x = left + measure.Width(edit.text, edit.caret);
      HBRUSH caret = CreateSolidBrush(textColour);
      const RECT bar{x, top, x + 1, top + height};
      FillRect(dc, &bar, caret);
      DeleteObject(caret);
    }
  }
  EndPaint(hwnd, &paint);
  // The frame is drawn in window coordinates, so it needs a window context instead of the client
  // one used above. The null brush keeps Rectangle from filling over the text just painted.
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_BORDER) {
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    if (HDC frame = GetWindowDC(hwnd)) {
      SelectObject(frame, GetStockObject(BLACK_PEN));
      SelectObject(frame, GetStockObject(NULL_BRUSH));
      Rectangle(frame, 0, 0, outer.right - outer.left, outer.bottom - outer.top);
      ReleaseDC(hwnd, frame);
    }
  }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the lookup below, as the Edit does not exist yet. The initial text is taken as
  // it is, without EN_CHANGE.
  if (message == WM_CREATE) {
    auto* edit = new Edit;
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    if (create && create->lpszName) edit->text = create->lpszName;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(edit));
    return 0;
  }
  Edit* edit = EditOf(hwnd);
  if (!edit) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      // Cleared before the delete, so a message that still arrives finds null and goes to the
      // default procedure.
      SetWindowLongPtr(hwnd, 0, 0);
      delete edit;
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      edit->text = text ? text : u"";
      edit->anchor = edit->caret = 0;
      edit->scroll = 0;
      Changed(hwnd, *edit);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam is the buffer size including the terminator: a size of 5 yields at most 4 units and
      // a zero.
      const std::size_t count = std::min<std::size_t>(edit->text.size(), wParam - 1);
      edit->text.copy(buffer, count);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(edit->text.size());
    case EM_SETSEL: {
      // Widened to a signed type so that -1 stays negative. Both ends are cut to the text length:
      // on 5 units, start 2 and end 9 select 2 to 5.
      const auto start = static_cast<long long>(static_cast<LONG_PTR>(wParam));
      const auto end = static_cast<long long>(lParam);
      const auto size = static_cast<long long>(edit->text.size());
      if (start < 0) {
        edit->anchor = edit->caret;
      } else {
        edit->anchor = static_cast<std::size_t>(std::min(start, size));
        edit->caret = static_cast<std::size_t>(end < 0 ? size : std::min(end, size));
      }
      Moved(hwnd, *edit);
      return 0;
    }
    case EM_GETSEL: {
      const auto from = static_cast<DWORD>(SelectionStart(*edit));
      const auto to = static_cast<DWORD>(SelectionEnd(*edit));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
      return MAKELPARAM(from, to);
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      Replace(hwnd, *edit, text ? std::u16string_view(text) : std::u16string_view());
      return 0;
    }
    case WM_SETFONT:
      edit->font = reinterpret_cast<HFONT>(wParam);
      KeepCaretVisible(hwnd, *edit);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(edit->font);
    case WM_CHAR:
      Character(hwnd, *edit, wParam);
      return 0;
    case WM_KEYDOWN:
      return Key(hwnd, *edit, wParam) ? 0 : DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (message == WM_LBUTTONDBLCLK) {
        edit->anchor = 0;
        edit->caret = edit->text.size();
      } else {
        // The signed cast matters while the mouse is captured: left of the window x can arrive as
        // 0xFFFB, which must read as -5 and not as 65531.
        edit->caret = IndexAt(*edit, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        if (GetKeyState(VK_SHIFT) >= 0) edit->anchor = edit->caret;
        edit->dragging = true;
        // Capture keeps moves and the button release coming when the pointer leaves the window, so
        // a drag can end out there.
        SetCapture(hwnd);
      }
      Moved(hwnd, *edit);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (edit->dragging) {
        edit->caret = IndexAt(*edit, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        Moved(hwnd, *edit);
      }
      return 0;
    case WM_LBUTTONUP:
      edit->dragging = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      edit->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
    case WM_SIZE:
      KeepCaretVisible(hwnd, *edit);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting fills the background
    case WM_PAINT:
      Paint(hwnd, *edit);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace windows {

void EnsureSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    // Without this style a double-click arrives as a plain press and would not select the whole
    // text.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = kEditClassName;
    RegisterClass(&wc);
  });
}

}  // namespace windows

}  // namespace ce
