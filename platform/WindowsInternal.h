// Links between the window manager and the input path and system window classes. Inside platform/
// only.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace ce::windows {

// Posts a message to a window with the screen point and time of the input that made it; false
// when the window is gone.
bool PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point);
// Where keys go: the focus window of the foreground window's thread, else the foreground window.
HWND KeyboardTarget();
// A key message was taken from a queue (GetKeyState follows it); lock-free.
void NoteKeyTaken(UINT message, WPARAM virtualKey);
// Something waits to be handled: a posted or sent message, a quit, a due timer or a visible
// window's update region, in any thread's queue.
bool AnythingReady();
// The earliest due time of any thread's timers.
bool NextTimerDueAnywhere(std::uint64_t& due);
// Registers the platform's own window classes ("edit") on first use.
void EnsureSystemClasses();

}  // namespace ce::windows
