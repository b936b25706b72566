// Test helper: windows that record the messages they get and paint their client area in one
// colour, and a look at the screen's pixels.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace ce::testsupport {

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Logged&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Logged& logged);

// "LogWindow" records input, focus, hot-key, setting, command and paint messages; "LogWindowDbl"
// is the same with CS_DBLCLKS. Both paint their client area in the colour given as creation
// parameter (GWL_USERDATA), and a press captures the pointer as skin forms do.
const WCHAR* LogWindowClass(bool doubleClicks = false);
HWND MakeLogWindow(DWORD style, HWND parent, RECT rect, COLORREF colour, bool doubleClicks = false);
void SetLogWindowColour(HWND hwnd, COLORREF colour);
// What the parent answers to WM_CTLCOLOREDIT: 0 (no brush) until set.
void SetEditColours(COLORREF text, COLORREF background);
void ClearEditColours();

std::vector<Logged> TakeLogged();
// The device type and name of the last WM_DEVICECHANGE a log window got.
int LastDeviceChangeType();
std::u16string LastDeviceChangeName();
// Dispatches every ready message of the calling thread.
void PumpMessages();

// The colour of a screen pixel (5:6:5 unpacked with zero low bits).
COLORREF ScreenPixel(int x, int y);
// Colour a pure colour gets on the 5:6:5 screen.
COLORREF OnScreen(COLORREF colour);

}  // namespace ce::testsupport
