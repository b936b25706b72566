/*
 * Turns pointer and key input into messages posted to windows, and keeps the hot key table and key
 * state behind the matching API calls. An event first updates the held keys, then finds its
 * receiver: the capture window or the one under the point for the pointer, a matching hot key or
 * else the keyboard target for keys. One mutex guards the held keys, the last press and the hot
 * keys. A second key state changes only when NoteKeyTaken is told of a key message, so
 * GetAsyncKeyState and GetKeyState can differ for a while.
 */
#include "platform/Input.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Screen.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Windows.h"
#include "platform/WindowsInternal.h"

namespace ce {

namespace {

struct HotKey {
  HWND hwnd;
  int id;
  UINT modifiers;  // as registered, MOD_KEYUP included
  UINT virtualKey;
};

// The last press, which the next one may turn into a double click; a null window matches no
// target.
struct Click {
  HWND hwnd = nullptr;
  DWORD time = 0;
  POINT point{0, 0};
};

struct InputState {
  std::mutex lock;
  std::array<bool, 256> held{};
  Click lastPress;
  std::vector<HotKey> hotKeys;
};

// The key state as the programs see it: updated when a key message is taken from a queue, so that
// a key handler reads the state of the moment its key was pressed.
std::array<std::atomic<bool>, 256> g_taken{};

InputState& TheInput() {
  static InputState* state = new InputState;  // used by threads that may outlive statics
  return *state;
}

// Leaves out MOD_KEYUP, which asks for release messages and plays no part in matching.
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

bool IsHardKey(UINT virtualKey) { return virtualKey >= kFirstHardKey && virtualKey <= kLastHardKey; }

// Under the lock: the modifiers a key arrives with.
UINT ModifiersFor(const InputState& s, BYTE virtualKey) {
  UINT modifiers = 0;
  if (s.held[VK_MENU]) modifiers |= MOD_ALT;
  if (s.held[VK_CONTROL]) modifiers |= MOD_CONTROL;
  if (s.held[VK_SHIFT]) modifiers |= MOD_SHIFT;
  // A hard key carries MOD_WIN with no such key held: with Shift down it arrives as MOD_SHIFT |
  // MOD_WIN.
  if (IsHardKey(virtualKey)) modifiers |= MOD_WIN;
  return modifiers;
}

// Under the lock: the registration a key press or release belongs to. A hard key also matches a
// registration without modifiers.
const HotKey* FindHotKey(const InputState& s, BYTE virtualKey, UINT modifiers) {
  const HotKey* loose = nullptr;
  for (const HotKey& hot : s.hotKeys) {
    if (hot.virtualKey != virtualKey) continue;
    const UINT wanted = hot.modifiers & kModifierMask;
    if (wanted == modifiers) return &hot;
    // Only remembered, since an exact match later in the list must win.
    if (IsHardKey(virtualKey) && wanted == 0) loose = &hot;
  }
  return loose;
}

// Under the lock: drops registrations whose window is gone.
void ForgetDeadHotKeys(InputState& s) {
  // Otherwise a closed window's entry would go on swallowing its key and blocking its combination.
  s.hotKeys.erase(std::remove_if(s.hotKeys.begin(), s.hotKeys.end(), [](const HotKey& hot) { return !IsWindow(hot.hwnd); }),
                  s.hotKeys.end());
}

POINT NoPoint() { return POINT{0, 0}; }

void PostCharacter(HWND target, WCHAR character) {
  char byte = 0;
  BOOL lost = FALSE;
  // Characters with no single-byte form in the ANSI code page are dropped.
  if (WideCharToMultiByte(CP_ACP, 0, &character, 1, &byte, 1, nullptr, &lost) != 1 || lost) return;
  windows::PostInputMessage(target, WM_CHAR, static_cast<unsigned char>(byte), 1, NoPoint());
}

void Pointer(UINT message, int x, int y) {
  const POINT point{x, y};
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  // Updated before any early return, so a release that reaches no window still clears the button.
  if (message == WM_LBUTTONDOWN) s.held[VK_LBUTTON] = true;
  if (message == WM_LBUTTONUP) s.held[VK_LBUTTON] = false;
  // A capturing window comes first, even over the input panel, so a drag keeps its receiver.
  HWND target = GetCapture();
  RECT panel{};
  if (!target && screen::ShownInputPanel(panel) && x >= panel.left && x < panel.right && y >= panel.top &&
      y < panel.bottom) {
    return;  // the input panel takes it
  }
  if (!target) target = WindowFromPoint(point);
  if (!target) return;
  POINT client = point;
  ScreenToClient(target, &client);
  if (message == WM_LBUTTONDOWN) {
    const DWORD now = GetTickCount();
    const DeviceConfig config = GetDeviceConfig();
    // Half the size to each side: a size of 10 allows 5 pixels left, right, up and down.
    const int reach = config.doubleClickSize / 2;
    const Click& last = s.lastPress;
    // The unsigned time difference stays right when the tick count wraps.
    const bool doubled = (GetClassLong(target, GCL_STYLE) & CS_DBLCLKS) && last.hwnd == target &&
                         now - last.time <= static_cast<DWORD>(config.doubleClickTime) &&
                         std::abs(x - last.point.x) <= reach && std::abs(y - last.point.y) <= reach;
    if (doubled) {
      message = WM_LBUTTONDBLCLK;
      s.lastPress = Click{};  // a third press starts again
    } else {
      s.lastPress = Click{target, now, point};
    }
  }
  const WPARAM buttons = s.held[VK_LBUTTON] ? MK_LBUTTON : 0;
  windows::PostInputMessage(target, message, buttons, MAKELPARAM(client.x, client.y), point);
}

}  // namespace

namespace input {

void PointerDown(int x, int y) { Pointer(WM_LBUTTONDOWN, x, y); }
void PointerMove(int x, int y) { Pointer(WM_MOUSEMOVE, x, y); }
void PointerUp(int x, int y) { Pointer(WM_LBUTTONUP, x, y); }

void KeyDown(BYTE virtualKey, WCHAR character) {
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  const bool repeat = s.held[virtualKey];
  // Set before matching, so a modifier key counts itself: pressing Shift is looked up with
  // MOD_SHIFT.
  s.held[virtualKey] = true;
  ForgetDeadHotKeys(s);
  if (const HotKey* hot = FindHotKey(s, virtualKey, ModifiersFor(s, virtualKey))) {
    // The message reports the registration's modifiers, not the held ones, so a hard key matched
    // without modifiers reports 0.
    const UINT modifiers = hot->modifiers & kModifierMask;
    windows::PostInputMessage(hot->hwnd, WM_HOTKEY, static_cast<WPARAM>(hot->id),
                              MAKELPARAM(modifiers, virtualKey), NoPoint());
    return;
  }
  HWND target = windows::KeyboardTarget();
  if (!target) return;
  // The repeat count is 1; bit 30 tells that the key was already down.
  const LPARAM flags = 1 | (repeat ? (1 << 30) : 0);
  windows::PostInputMessage(target, WM_KEYDOWN, virtualKey, flags, NoPoint());
  if (character) PostCharacter(target, character);
}

void KeyUp(BYTE virtualKey) {
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  // Taken before the key is cleared, so releasing Shift is looked up with the same modifiers as
  // pressing it.
  const UINT modifiers = ModifiersFor(s, virtualKey);
  s.held[virtualKey] = false;
  ForgetDeadHotKeys(s);
  if (const HotKey* hot = FindHotKey(s, virtualKey, modifiers)) {
    // Without MOD_KEYUP the release is dropped: neither the hot key's window nor the keyboard
    // target hears of it.
    if (hot->modifiers & MOD_KEYUP) {
      windows::PostInputMessage(hot->hwnd, WM_HOTKEY, static_cast<WPARAM>(hot->id),
                                MAKELPARAM((hot->modifiers & kModifierMask) | MOD_KEYUP, virtualKey), NoPoint());
    }
    return;
  }
  HWND target = windows::KeyboardTarget();
  if (!target) return;
  // Bits 30 and 31 mark a key that was down and is being released; the repeat count is 1.
  windows::PostInputMessage(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u), NoPoint());
}

void TypeText(std::u16string_view text) {
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  // The receiver is chosen once for the whole text, and no key messages are sent, so the key
  // states stay as they are.
  HWND target = windows::KeyboardTarget();
  if (!target) return;
  for (WCHAR character : text) PostCharacter(target, character);
}

void Reset() {
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  s.held.fill(false);
  for (auto& taken : g_taken) taken = false;
  s.lastPress = Click{};
  s.hotKeys.clear();
}

}  // namespace input

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  if (!IsWindow(hwnd) || virtualKey == 0 || virtualKey > 0xFF) {
    // A null window gives ERROR_INVALID_PARAMETER, a non-null handle of no window
    // ERROR_INVALID_WINDOW_HANDLE.
    SetLastError(hwnd && !IsWindow(hwnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  ForgetDeadHotKeys(s);
  for (const HotKey& hot : s.hotKeys) {
    // The caller's own slot is no conflict, as it is replaced below; another slot conflicts even
    // when only MOD_KEYUP differs.
    const bool sameSlot = hot.hwnd == hwnd && hot.id == id;
    if (!sameSlot && hot.virtualKey == virtualKey && (hot.modifiers & kModifierMask) == (modifiers & kModifierMask)) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  auto same = std::find_if(s.hotKeys.begin(), s.hotKeys.end(),
                           [&](const HotKey& hot) { return hot.hwnd == hwnd && hot.id == id; });
  if (same != s.hotKeys.end()) {
    *same = HotKey{hwnd, id, modifiers, virtualKey};
  } else {
    s.hotKeys.push_back(HotKey{hwnd, id, modifiers, virtualKey});
  }
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = std::find_if(s.hotKeys.begin(), s.hotKeys.end(),
                         [&](const HotKey& hot) { return hot.hwnd == hwnd && hot.id == id; });
  if (it == s.hotKeys.end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  s.hotKeys.erase(it);
  return TRUE;
}

namespace windows {

void NoteKeyTaken(UINT message, WPARAM virtualKey) {
  if (virtualKey <= 0xFF) g_taken[virtualKey] = message == WM_KEYDOWN;
}

}  // namespace windows

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // Only the top bit is set, which makes the SHORT negative; the toggle bit is not reported.
  return g_taken[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(-0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  InputState& s = TheInput();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.held[static_cast<std::size_t>(virtualKey)] ? static_cast<SHORT>(-0x8000) : 0;
}

UINT GetDoubleClickTime() { return static_cast<UINT>(GetDeviceConfig().doubleClickTime); }

}  // namespace ce
