// The display back end: puts the program's screen surface on the machine's screen, or runs it
// headless. Everything reaches the program as window messages through the input seam
// (platform/Input.h); the back end never calls the program's own code.
//
// Windowed, one SDL2 window per program shows the screen surface scaled by --scale; its changed
// rectangles are uploaded when the user-interface thread is idle. A press, motion while pressed
// and a release of the mouse (or of a finger, which SDL turns into the mouse) become pointer
// input at the screen point; keys become virtual keys through the key table (platform/KeyTable.h:
// the file "keytable.txt" in the device root, "SDL key name = virtual key" lines, over the
// defaults: arrows, Return, Escape, Backspace, PageUp/PageDown, letters, digits, F1 to F5 as the
// hard keys 0xC1 to 0xC5); a notch of the mouse wheel is a press of the up or down key; text input
// becomes characters; closing the window sends WM_CLOSE to the foreground window, and so does the
// window system going away (the X server ended), after which the program has 20 seconds to end; a
// request the X server refuses is told on stderr and does not end the program. Uncovered, restored
// or resized, the window shows the last frame again at once. SDL runs on a display thread of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/ProgramOptions.h"
#include "platform/Types.h"

namespace ce::display {

// Starts the display for the calling (user-interface) thread as the options say: headless runs
// (platform/HeadlessRun.h) or an SDL window, and the script in either mode. False when the
// window cannot be made or the script cannot be read.
bool Start(const ProgramOptions& options);
// Ends the script run (platform/HeadlessRun.h), closes the SDL window and ends the display thread
// (one whose window system went away is left where it found the loss).
// A program calls it when its message loop has ended, before it returns from main; it also runs
// at exit.
void Stop();

// Windowed only: frames shown so far, and the colour of a window pixel of the last frame (tests
// under SDL_VIDEODRIVER=dummy).
int FramesPresented();
COLORREF WindowPixel(int x, int y);

// The virtual key of an SDL key name in the key table (0: none); defaults when the device root
// has no table.
BYTE VirtualKeyOf(std::string_view sdlKeyName);

}  // namespace ce::display
