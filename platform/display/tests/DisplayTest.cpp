// The SDL window back end under SDL's dummy video driver: synthetic mouse, wheel, key, text and
// quit events become the same window messages as real ones, and frames are presented, also again
// when the window lost what it showed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Paths.h"
#include "platform/Windows.h"
#include "platform/display/Display.h"

using namespace ce;

namespace {

struct Got {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << std::hex << "{0x" << g.message << ", 0x" << g.wParam << ", 0x" << g.lParam << "}" << std::dec;
}

std::vector<Got> g_got;

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_HOTKEY:
    case WM_CLOSE:
      g_got.push_back(Got{message, wParam, lParam});
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Dispatches messages until `count` were recorded; the minute only guards against a hang.
std::vector<Got> Collect(std::size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  MSG msg;
  while (g_got.size() < count && std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::vector<Got> out;
  out.swap(g_got);
  return out;
}

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event Button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

}  // namespace

TEST(DisplayTest, SdlEventsBecomeWindowMessagesAndFramesArePresented) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  input::Reset();
  ProgramOptions options;
  options.scale = 2;
  ASSERT_TRUE(display::Start(options));
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"DisplayTestWindow";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, u"DisplayTestWindow", u"", WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr,
                             nullptr);
  SetForegroundWindow(hwnd);
  ASSERT_TRUE(RegisterHotKey(hwnd, 0xC3, MOD_WIN, 0xC3));
  Collect(0);

  // Window pixels are twice the screen's: (260, 140) is the screen point (130, 70).
  Push(Button(SDL_MOUSEBUTTONDOWN, 260, 140));
  Push(Button(SDL_MOUSEBUTTONUP, 262, 144));
  Push(Key(SDL_KEYDOWN, SDLK_a));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "\xC3\xA9");  // e-acute in UTF-8
  Push(text);
  Push(Key(SDL_KEYDOWN, SDLK_F3));  // hard key 3, registered as a hot key
  Push(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;  // two notches towards the user: down twice
  Push(wheel);
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // a flipped notch away from the user: down too
  Push(wheel);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  const std::vector<Got> got = Collect(11);
  EXPECT_EQ(got, (std::vector<Got>{{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20)},
                                   {WM_LBUTTONUP, 0, MAKELPARAM(31, 22)},
                                   {WM_KEYDOWN, 'A', 1},
                                   {WM_CHAR, 0xE9, 1},
                                   {WM_HOTKEY, 0xC3, MAKELPARAM(MOD_WIN, 0xC3)},
                                   {WM_KEYDOWN, VK_BACK, 1},
                                   {WM_CHAR, 0x08, 1},
                                   {WM_KEYDOWN, VK_DOWN, 1},
                                   {WM_KEYDOWN, VK_DOWN, 1},
                                   {WM_KEYDOWN, VK_DOWN, 1},
                                   {WM_CLOSE, 0, 0}}));

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
  while (display::WindowPixel(150, 60) != RGB(0, 0, 248) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(display::FramesPresented(), 0);
  EXPECT_EQ(display::WindowPixel(150, 60), RGB(0, 0, 248)) << "the window's blue, 5:6:5";
  EXPECT_EQ(display::WindowPixel(10, 10), RGB(0, 0, 0));
  DestroyWindow(hwnd);
  display::Stop();
}

TEST(DisplayTest, TheKeyTableHasTheDefaults) {
  EXPECT_EQ(display::VirtualKeyOf("F1"), 0xC1);
  EXPECT_EQ(display::VirtualKeyOf("F5"), 0xC5);
  EXPECT_EQ(display::VirtualKeyOf("Return"), 0x0D);
  EXPECT_EQ(display::VirtualKeyOf("PageDown"), 0x22);
  EXPECT_EQ(display::VirtualKeyOf("Q"), 'Q');
  EXPECT_EQ(display::VirtualKeyOf("7"), '7');
  EXPECT_EQ(display::VirtualKeyOf("F12"), 0);
}

TEST(DisplayTest, TheDeviceRootsKeyTableChangesTheDefaults) {
  const std::string before = GetDeviceRoot();
  const auto folder = std::filesystem::temp_directory_path() / ("keytable-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "keytable.txt") << "# hard key 5 on F12, none on Q\nF12 = 0xC5\nQ = 0\nbroken line\n";
  SetDeviceRoot(folder.string());
  EXPECT_EQ(display::VirtualKeyOf("F12"), 0xC5);
  EXPECT_EQ(display::VirtualKeyOf("Q"), 0);
  EXPECT_EQ(display::VirtualKeyOf("F1"), 0xC1) << "the other defaults stay";
  SetDeviceRoot(before);
  std::filesystem::remove_all(folder);
}

// Uncovered, restored or resized, a window has lost what it showed: each such event shows the last
// frame again, though the screen did not change. Events that lose nothing show nothing new.
TEST(DisplayTest, AWindowThatLostItsContentsIsShownAgain) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ProgramOptions options;
  ASSERT_TRUE(display::Start(options));
  auto settled = [] {
    // No change for a while: the display has shown what there is.
    int frames = display::FramesPresented();
    for (int quiet = 0; quiet < 10;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const int now = display::FramesPresented();
      quiet = now == frames ? quiet + 1 : 0;
      frames = now;
    }
    return frames;
  };
  // A frame that is to come is waited for up to a minute (a guard against a hang, no measure of
  // speed); one that is not to come is looked for during two seconds, which a busy machine can
  // only make too short to see it, never fail.
  auto shownAgainAfter = [&](Uint8 kind, bool expected) {
    const int before = settled();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    Push(event);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(expected ? 60 : 2);
    while (display::FramesPresented() == before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return display::FramesPresented() > before;
  };
  const struct {
    const char* name;
    Uint8 kind;
    bool shown;
  } cases[] = {
      {"exposed", SDL_WINDOWEVENT_EXPOSED, true},
      {"shown", SDL_WINDOWEVENT_SHOWN, true},
      {"restored", SDL_WINDOWEVENT_RESTORED, true},
      {"size changed", SDL_WINDOWEVENT_SIZE_CHANGED, true},
      {"moved", SDL_WINDOWEVENT_MOVED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownAgainAfter(c.kind, c.shown), c.shown);
  }
  display::Stop();
}
