// The X server's connection of an SDL window. Xlib reports a broken connection (the server
// ended or was killed) to the process's one I/O error handler and then ends the process from the
// thread that found it, with code 1 and no chance for the program to end by itself. From Xlib
// 1.7 on, a display's exit handler that returns keeps the process running instead; the display
// then refuses further work.
#pragma once

struct SDL_Window;

namespace ce::display {

// Calls `lost` when the X connection of `window` breaks (from within Xlib, on the thread that
// found it: it must not wait there), and keeps the process running; a request the server refuses
// is told on stderr instead of ending the process. False when the window is not an X11 one or
// Xlib is older than 1.7: a broken connection then ends the process in Xlib.
bool WatchX11Connection(SDL_Window* window, void (*lost)());

}  // namespace ce::display
