#include "platform/display/X11Connection.h"

// SDL's window information brings Xlib's header and its macros ("None", "Status", "Bool"), so
// this file keeps them to itself (it is never compiled into a unit with other files).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace ce::display {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
void (*g_lost)() = nullptr;

int OnIOError(Display*) {
  if (g_lost) g_lost();
  return 0;
}

// A request the server refused. Xlib's default ends the process; a server that is going away
// refuses requests on resources it already destroyed before it closes the connection. Nothing of
// the program lives in the server, so the error is told and the program goes on.
int OnProtocolError(Display*, XErrorEvent* error) {
  static std::atomic<int> told{0};
  if (told++ < 3) {
    std::fprintf(stderr, "display: the X server refused a request (error %d, request %d.%d)\n",
                 static_cast<int>(error->error_code), static_cast<int>(error->request_code),
                 static_cast<int>(error->minor_code));
  }
  return 0;
}

#endif

}  // namespace

bool WatchX11Connection(SDL_Window* window, void (*lost)()) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL loads Xlib itself: the handlers are set through the loaded library.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  using IOErrorHandler = int (*)(Display*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  const bool ok = setHandler && setErrorHandler;
  if (ok) {
    g_lost = lost;
    setHandler(&OnIOError);
    // SDL's own handler passes errors on to Xlib's default; SDL sets handlers of its own only
    // around single requests and puts back the one it found.
    setErrorHandler(&OnProtocolError);
  }
  dlclose(xlib);  // SDL still holds it
  return ok;
#else
  (void)window;
  (void)lost;
  return false;
#endif
}

}  // namespace ce::display
