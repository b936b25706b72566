// The X server's connection of an SDL window. Xlib reports a broken connection (the server
// ended or was killed) to the process's one I/O error handler and then ends the process from the
// thread that found it, with code 1 and no chance for the program to end by itself; SDL, were it
// let go on, would read the dead connection's data.
#pragma once

struct SDL_Window;

namespace ce::display {

// Calls `lost` when the X connection of `window` breaks: from within Xlib, on the thread that
// found it, holding the display's locks. `lost` keeps that thread (it does not return, or Xlib
// ends the process). A request the server refuses is told on stderr instead of ending the
// process. False when the window is not an X11 one.
bool WatchX11Connection(SDL_Window* window, void (*lost)());

}  // namespace ce::display
