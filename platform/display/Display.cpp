#include "platform/display/Display.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/HeadlessRun.h"
#include "platform/Input.h"
#include "platform/KeyTable.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"
#include "platform/WindowsInternal.h"
#include "platform/WaveOut.h"
#include "platform/display/SdlWaveOut.h"
#include "platform/display/X11Connection.h"

// SDL keeps a few bytes of thread-local state of the display thread after it ends, and fontconfig
// loses a few while it parses its configuration (as the drawing services say); neither is ours to
// free. Once the window system went away SDL is not shut down (its display thread stays where it
// found the loss), so its D-Bus connection stays until the process ends. This definition replaces the drawing
// services' weak one in programs with a display.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\n";
}

namespace ce::display {

namespace {

constexpr Uint32 kFrameMs = 16;  // the longest the display waits for events between looks at the screen
// How long a program whose window system went away has to end after the close request; one that
// does not (a screen that asks before it quits, with nobody to answer) is ended.
constexpr auto kLostWindowGrace = std::chrono::seconds(20);

// The character some keys type without a text-input event.
WCHAR CharacterOf(BYTE virtualKey) {
  switch (virtualKey) {
    case VK_BACK: return 0x08;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

void OnWindowSystemLost();

class Window {
 public:
  bool Start(int scale) {
    std::unique_lock<std::mutex> lock(mutex_);
    thread_ = std::thread([this, scale] { Loop(scale); });
    started_.wait(lock, [&] { return ready_; });
    return ok_;
  }
  void Stop() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
    // A thread cannot join itself (the process may end from the display thread), and one whose
    // window system went away stays where the loss was found: neither is waited for.
    changed_.wait(lock, [&] { return finished_ || lost_ || std::this_thread::get_id() == thread_.get_id(); });
    const bool join = finished_;
    lock.unlock();
    if (join) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  // The window system's connection broke (the X server ended, or was killed): called from within
  // Xlib, on the thread that found it, which holds the connection's locks. Neither Xlib nor SDL
  // can go on with the connection, so this thread stays here until the process ends. The program
  // is asked to close, as when the user closes the window, and ends as on a normal quit (its
  // settings saved); one that does not end (a screen that asks before it quits, with nobody to
  // answer) is ended.
  void WindowSystemLost() {
    std::fprintf(stderr, "display: the window system went away\n");
    std::unique_lock<std::mutex> lock(mutex_);
    lost_ = true;
    const bool running = ready_;
    ready_ = true;
    if (!running) ok_ = false;
    started_.notify_all();
    changed_.notify_all();
    lock.unlock();
    if (running && !stop_) {
      if (HWND top = GetForegroundWindow()) PostMessage(top, WM_CLOSE, 0, 0);
    }
    lock.lock();
    if (!changed_.wait_for(lock, kLostWindowGrace, [&] { return stop_.load(); })) {
      std::fprintf(stderr, "display: the program did not end without its window\n");
      std::_Exit(1);
    }
    lock.unlock();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  int Frames() const { return frames_; }
  COLORREF Pixel(int x, int y) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (x < 0 || y < 0 || x >= static_cast<int>(shownWidth_) || y >= static_cast<int>(shownHeight_)) return 0xFFFFFFFFu;
    return shown_[static_cast<std::size_t>(y) * shownWidth_ + static_cast<std::size_t>(x)];
  }

 private:
  void Loop(int scale) {
    // The window's pixels go to the window system as they are, without a GPU renderer behind the
    // window surface (under a virtual X server that is a software GL with threads of its own,
    // and its clean-up at exit would wait on a connection that broke).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    screen::Pixels pixels = screen::Read();
    SDL_Window* window = ok ? SDL_CreateWindow("Velomar", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                               pixels.width * scale, pixels.height * scale, SDL_WINDOW_SHOWN)
                            : nullptr;
    if (!window) std::fprintf(stderr, "display: %s\n", SDL_GetError());
    if (window) WatchX11Connection(window, &OnWindowSystemLost);
    // Text input and the key table are in place before Start returns: an event pushed right
    // after it (a script's first key, a test's synthetic text) is neither refused nor mapped
    // with a half-loaded table.
    std::map<std::string, BYTE> loadedKeys;
    if (window) {
      SDL_StartTextInput();
      loadedKeys = LoadKeyTable();
    }
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ok_ = window != nullptr;
      ready_ = true;
    }
    started_.notify_all();
    if (!window) {
      if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      Finished();
      return;
    }
    const std::map<std::string, BYTE> keys = std::move(loadedKeys);
    HWND foreground = nullptr;
    bool dirty = true;
    while (!stop_) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kFrameMs)) {
        do {
          if (Handle(event, keys, scale)) dirty = true;
        } while (SDL_PollEvent(&event));
      }
      if (!screen::TakeChanges().empty()) dirty = true;
      if (dirty && !windows::AnythingReady()) {
        Present(window, scale);
        dirty = false;
      }
      const HWND now = GetForegroundWindow();
      if (now != foreground) {
        foreground = now;
        if (now) SDL_RaiseWindow(window);
      }
    }
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    Finished();
  }

  void Finished() {
    std::lock_guard<std::mutex> guard(mutex_);
    finished_ = true;
    changed_.notify_all();
  }

  // True when the window's contents were lost and must be shown again.
  bool Handle(const SDL_Event& event, const std::map<std::string, BYTE>& keys, int scale) {
    switch (event.type) {
      case SDL_WINDOWEVENT:
        // Uncovered, restored or resized, the window shows whatever the window system left in it
        // until the next frame: the last frame is shown again at once.
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            return true;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) input::PointerDown(event.button.x / scale, event.button.y / scale);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) input::PointerUp(event.button.x / scale, event.button.y / scale);
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK) input::PointerMove(event.motion.x / scale, event.motion.y / scale);
        break;
      case SDL_MOUSEWHEEL: {
        // The device has no wheel: a notch is a press of the up or down key, which scrolls what a
        // finger or the keys scroll.
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        const BYTE key = notches > 0 ? VK_UP : VK_DOWN;
        for (notches = std::abs(notches); notches > 0; --notches) {
          input::KeyDown(key);
          input::KeyUp(key);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        auto it = keys.find(KeyTableName(SDL_GetKeyName(event.key.keysym.sym)));
        if (it == keys.end()) break;
        if (event.type == SDL_KEYDOWN) {
          input::KeyDown(it->second, CharacterOf(it->second));
        } else {
          input::KeyUp(it->second);
        }
        break;
      }
      case SDL_TEXTINPUT:
        input::TypeText(FromUtf8(event.text.text));
        break;
      case SDL_QUIT:
        if (HWND top = GetForegroundWindow()) PostMessage(top, WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
    return false;
  }

  void Present(SDL_Window* window, int scale) {
    const std::vector<COLORREF> image = screen::Compose();
    const screen::Pixels pixels = screen::Read();
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || image.size() != static_cast<std::size_t>(pixels.width) * pixels.height) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!source) return;
    SDL_LockSurface(source);
    for (int y = 0; y < pixels.height; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(source->pixels) + y * source->pitch);
      for (int x = 0; x < pixels.width; ++x) {
        const COLORREF c = image[static_cast<std::size_t>(y) * pixels.width + x];
        row[x] = (Uint32{GetRValue(c)} << 16) | (Uint32{GetGValue(c)} << 8) | GetBValue(c);
      }
    }
    SDL_UnlockSurface(source);
    SDL_Rect whole{0, 0, pixels.width * scale, pixels.height * scale};
    SDL_BlitScaled(source, nullptr, target, &whole);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      shown_ = image;
      shownWidth_ = static_cast<std::size_t>(pixels.width);
      shownHeight_ = static_cast<std::size_t>(pixels.height);
      // Counted with the pixels: whoever sees the frame's pixels also sees it counted.
      ++frames_;
    }
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable changed_;  // stop_, finished_ or lost_ changed
  bool ready_ = false;
  bool ok_ = false;
  bool finished_ = false;
  bool lost_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> frames_{0};
  std::vector<COLORREF> shown_;
  std::size_t shownWidth_ = 0;
  std::size_t shownHeight_ = 0;
};

Window* g_window = nullptr;

void OnWindowSystemLost() {
  if (g_window) g_window->WindowSystemLost();
}

}  // namespace

bool Start(const ProgramOptions& options) {
  // At exit too, for a program that ends without calling Stop.
  std::atexit(Stop);
  if (options.headless) return StartScriptRun(options.script, true);
  // A person at the window hears the program: its wave output goes to the sound card.
  SetWaveOutWindowBackend(&MakeSdlWaveOut);
  g_window = new Window;
  if (!g_window->Start(options.scale)) return false;
  return options.script.empty() || StartScriptRun(options.script, false);
}

void Stop() {
  // The script thread first: it gives the program input and reads its screen.
  StopScriptRun();
  if (g_window) g_window->Stop();
}

int FramesPresented() { return g_window ? g_window->Frames() : 0; }

COLORREF WindowPixel(int x, int y) { return g_window ? g_window->Pixel(x, y) : 0xFFFFFFFFu; }

BYTE VirtualKeyOf(std::string_view sdlKeyName) {
  const std::map<std::string, BYTE> table = LoadKeyTable();
  auto it = table.find(KeyTableName(sdlKeyName));
  return it == table.end() ? 0 : it->second;
}

}  // namespace ce::display
