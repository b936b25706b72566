/*
 * Gives tests windows whose shared procedure, LogProc, notes chosen messages and paints the client
 * area in one colour. A test makes a window with MakeLogWindow, causes some input, lets it arrive
 * through PumpMessages and compares what TakeLogged hands back. The log, edit colours and last
 * device change are file-wide, shared by the log windows and guarded by g_lock. They outlast a
 * single window, so a test that needs a clean start calls TakeLogged and ClearEditColours first.
 * ScreenPixel and OnScreen belong together: one reads a 5:6:5 pixel, the other cuts an expected
 * colour to the same precision.
 */
#include "support/WindowTestSupport.h"

#include <mutex>
#include <ostream>

#include "platform/Gdi.h"
#include "platform/Screen.h"
#include "platform/Windows.h"

namespace ce::testsupport {

namespace {

std::mutex g_lock;
std::vector<Logged> g_logged;
bool g_editColours = false;
COLORREF g_editText = 0;
COLORREF g_editBackground = 0;
HBRUSH g_editBrush = nullptr;
int g_deviceType = 0;
std::u16string g_deviceName;

bool Recorded(UINT m) {
  // The ranges rely on message numbers: the first takes in WM_KEYUP, the second the left button's
  // down and up but no other button.
  return (m >= WM_KEYDOWN && m <= WM_CHAR) || (m >= WM_MOUSEMOVE && m <= WM_LBUTTONDBLCLK) || m == WM_SETFOCUS ||
         m == WM_KILLFOCUS || m == WM_HOTKEY || m == WM_SETTINGCHANGE || m == WM_COMMAND || m == WM_PAINT ||
         m == WM_DEVICECHANGE;
}

LRESULT LogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Recorded(message)) {
    // The lock covers just the append. The mutex is not recursive, and calls further down, such as
    // DefWindowProc, can send messages back into LogProc.
    std::lock_guard<std::mutex> guard(g_lock);
    g_logged.push_back(Logged{hwnd, message, wParam, lParam});
  }
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtr(hwnd, GWL_USERDATA,
                       reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams));
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also validates the update region; without it WM_PAINT would stay pending and
      // PumpMessages would not end.
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWL_USERDATA)));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_DEVICECHANGE: {
      const auto* port = reinterpret_cast<const DEV_BROADCAST_PORT*>(lParam);
      std::lock_guard<std::mutex> guard(g_lock);
      g_deviceType = port ? static_cast<int>(port->dbcp_devicetype) : 0;
      g_deviceName = port ? port->dbcp_name : u"";
      return TRUE;
    }
    case WM_CTLCOLOREDIT: {
      std::lock_guard<std::mutex> guard(g_lock);
      if (!g_editColours) return 0;
      SetTextColor(reinterpret_cast<HDC>(wParam), g_editText);
      SetBkColor(reinterpret_cast<HDC>(wParam), g_editBackground);
      return reinterpret_cast<LRESULT>(g_editBrush);
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Logged& logged) {
  return os << "{hwnd " << logged.hwnd << ", msg 0x" << std::hex << logged.message << ", w 0x" << logged.wParam
            << ", l 0x" << logged.lParam << std::dec << "}";
}

const WCHAR* LogWindowClass(bool doubleClicks) {
  // The initialiser of a function's static runs once, so the first call registers both classes and
  // later calls just pick a name.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = u"LogWindow";
    RegisterClass(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"LogWindowDbl";
    RegisterClass(&wc);
    return true;
  }();
  (void)registered;
  return doubleClicks ? u"LogWindowDbl" : u"LogWindow";
}

HWND MakeLogWindow(DWORD style, HWND parent, RECT rect, COLORREF colour, bool doubleClicks) {
  // CreateWindowEx wants a size, not the far corner: left 10 and right 110 give width 100. The
  // colour travels as the creation parameter, which LogProc stores at WM_CREATE.
  return CreateWindowEx(0, LogWindowClass(doubleClicks), u"", style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent, nullptr, nullptr,
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(colour)));
}

// Nothing is invalidated here, so the new colour shows at the next WM_PAINT.
void SetLogWindowColour(HWND hwnd, COLORREF colour) { SetWindowLongPtr(hwnd, GWL_USERDATA, colour); }

void SetEditColours(COLORREF text, COLORREF background) {
  std::lock_guard<std::mutex> guard(g_lock);
  // LogProc lends this brush to edit controls and it stays owned here. ClearEditColours leaves it
  // in place, and the next call frees it.
  if (g_editBrush) DeleteObject(g_editBrush);
  g_editBrush = CreateSolidBrush(background);
  g_editColours = true;
  g_editText = text;
  g_editBackground = background;
}

void ClearEditColours() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_editColours = false;
}

std::vector<Logged> TakeLogged() {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<Logged> out;
  out.swap(g_logged);
  return out;
}

int LastDeviceChangeType() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_deviceType;
}

std::u16string LastDeviceChangeName() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_deviceName;
}

void PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    DispatchMessage(&msg);
  }
}

COLORREF ScreenPixel(int x, int y) {
  const screen::Pixels pixels = screen::Read();
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return CLR_INVALID;
  const auto* row = reinterpret_cast<const unsigned char*>(pixels.bits) + static_cast<std::size_t>(y) * pixels.stride;
  const std::uint16_t v = reinterpret_cast<const std::uint16_t*>(row)[x];
  // Each channel moves to the top of its byte: 0xFFFF becomes 248, 252, 248, which is also what
  // OnScreen makes of pure white.
  return RGB(static_cast<BYTE>((v >> 11) << 3), static_cast<BYTE>(((v >> 5) & 0x3F) << 2), static_cast<BYTE>((v & 0x1F) << 3));
}

COLORREF OnScreen(COLORREF colour) {
  return RGB(GetRValue(colour) & 0xF8, GetGValue(colour) & 0xFC, GetBValue(colour) & 0xF8);
}

}  // namespace ce::testsupport
