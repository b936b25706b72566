// The device's input, as the display back end and tests give it: pointer presses, moves and
// releases at screen points, keys and typed characters. Everything reaches the programs as window
// messages posted to the owning thread of the window concerned.
//
// Pointer input goes to the capture window, else nowhere over the shown input panel, else to the front-most visible enabled window under
// the point, in that window's client coordinates packed as two unsigned 16-bit halves (a release
// left of or above the capture window reads as a large value). A second press within the
// double-click time and distance on the same window of a CS_DBLCLKS class arrives as
// WM_LBUTTONDBLCLK. Keys go to the focus window of the foreground thread unless a hot key takes
// them; a key press with a character, and typed text, give WM_CHAR with the character's byte in
// the active ANSI code page (characters it cannot show are dropped).
#pragma once

#include <string_view>

#include "platform/Types.h"

namespace ce::input {

void PointerDown(int x, int y);
void PointerMove(int x, int y);
void PointerUp(int x, int y);

// character: what the key types (0 for none).
void KeyDown(BYTE virtualKey, WCHAR character = 0);
void KeyUp(BYTE virtualKey);
void TypeText(std::u16string_view text);

// Forgets held keys, the pressed pointer, the last click and every hot key (between tests).
void Reset();

}  // namespace ce::input
