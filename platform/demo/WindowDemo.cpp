// A small program for the display back end: two windows that paint coloured rectangles and print
// the messages they get, a hot key on the hard key 3, a 1000 ms timer, a worker that paints
// after a timed wait, Home sleeps 2 s with a message waiting, a press on the top row keeps it busy
// for 2 s of real time, and Escape ends it. Its scripts know
// four commands of its own: "say WORD ..." prints its words and posts their count to the left
// window, "refuse" fails, "linger MS" makes it pause that long on its way out, after its loop
// has ended, and print "lingered" with the pause it measured, and "start PROGRAM [WORD ...]" starts
// a program of the device with those words as its command line and prints "started" and its
// process id. Start it headless with a script, or
// in a window:
//   WindowDemo [--root DIR] [--screen WxH] [--scale N] [--headless] [--script FILE]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Gdi.h"
#include "platform/Process.h"
#include "platform/ProgramOptions.h"
#include "platform/Script.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"
#include "platform/display/Display.h"

using namespace ce;

namespace {

constexpr const char* kNames[] = {"left", "right"};

const char* NameOf(HWND hwnd) { return kNames[GetWindowLongPtr(hwnd, GWL_ID) & 1]; }

void Print(HWND hwnd, const char* what, long a, long b = 0) {
  std::printf("%s %s %ld %ld\n", NameOf(hwnd), what, a, b);
  std::fflush(stdout);
}

LRESULT DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto x = static_cast<long>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  const auto y = static_cast<long>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtr(hwnd, GWL_ID, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
      return 0;
    case WM_LBUTTONDOWN:
      Print(hwnd, "down", x, y);
      SetCapture(hwnd);
      if (y == 0) {
        // A press on the top row keeps the program busy for two seconds of real time, as a long
        // calculation on the user-interface thread would.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
        }
        Print(hwnd, "busy", x, y);
      }
      return 0;
    case WM_LBUTTONUP: Print(hwnd, "up", x, y); ReleaseCapture(); return 0;
    case WM_KEYDOWN:
      Print(hwnd, "keydown", static_cast<long>(wParam));
      if (wParam == VK_ESCAPE) PostQuitMessage(0);  // the program ends by itself
      if (wParam == VK_HOME) {
        // Sleeps with a message and a repaint waiting, as a program that starts another one and
        // gives it the screen for a while.
        const DWORD start = GetTickCount();
        PostMessage(hwnd, WM_APP, 0, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        Sleep(2000);
        Print(hwnd, "slept", static_cast<long>(GetTickCount() - start));
      }
      return 0;
    case WM_KEYUP: Print(hwnd, "keyup", static_cast<long>(wParam)); return 0;
    case WM_CHAR: Print(hwnd, "char", static_cast<long>(wParam)); return 0;
    case WM_HOTKEY: Print(hwnd, "hotkey", static_cast<long>(wParam), static_cast<long>(lParam)); return 0;
    case WM_APP: Print(hwnd, "said", static_cast<long>(wParam)); return 0;
    case WM_COPYDATA: {
      // Another program's data block: its code, its size and its first byte; the answer tells
      // the sender the size seen.
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const long first = block->cbData > 0 ? static_cast<const unsigned char*>(block->lpData)[0] : -1;
      std::printf("%s copydata %ld %ld %ld\n", NameOf(hwnd), static_cast<long>(block->dwData),
                  static_cast<long>(block->cbData), first);
      std::fflush(stdout);
      return 1000 + static_cast<LRESULT>(block->cbData);
    }
    case WM_TIMER:
      Print(hwnd, "timer", static_cast<long>(wParam), static_cast<long>(GetTickCount()));
      KillTimer(hwnd, wParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(GetWindowLongPtr(hwnd, GWL_ID) == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

std::atomic<HWND> g_left{nullptr};  // read by the script thread
HWND g_right = nullptr;
std::atomic<DWORD> g_linger{0};  // the pause on the way out, set by the script thread

// The script's own commands run on the script thread: they reach the windows through messages.
void RegisterCommands() {
  RegisterScriptCommand("say", [](const std::vector<std::string>& words, int line, std::string&) {
    std::string text = "command";
    for (const std::string& word : words) text += " [" + word + "]";
    std::printf("%s line %d\n", text.c_str(), line);
    std::fflush(stdout);
    PostMessage(g_left.load(), WM_APP, words.size() - 1, 0);
    return true;
  });
  RegisterScriptCommand("refuse", [](const std::vector<std::string>&, int, std::string& why) {
    why = "refused on purpose";
    return false;
  });
  RegisterScriptCommand("start", [](const std::vector<std::string>& words, int, std::string& why) {
    if (words.size() < 2) {
      why = "wants a program";
      return false;
    }
    std::string commandLine;
    for (std::size_t i = 2; i < words.size(); ++i) commandLine += (i > 2 ? " " : "") + words[i];
    PROCESS_INFORMATION info{};
    if (!CreateProcess(FromUtf8(words[1]).c_str(), FromUtf8(commandLine).c_str(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, nullptr, &info)) {
      why = "cannot start " + words[1];
      return false;
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    std::printf("started %lu\n", static_cast<unsigned long>(info.dwProcessId));
    std::fflush(stdout);
    return true;
  });
  RegisterScriptCommand("linger", [](const std::vector<std::string>& words, int, std::string& why) {
    if (words.size() != 2 || words[1].empty() || words[1].find_first_not_of("0123456789") != std::string::npos ||
        words[1].size() > 6) {
      why = "wants a pause in milliseconds";
      return false;
    }
    g_linger.store(static_cast<DWORD>(std::stoul(words[1])));
    return true;
  });
}

// Paints a green square into the right window after half a second of platform time.
DWORD Worker(void*) {
  Sleep(500);
  HDC dc = GetDC(g_right);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  const RECT square{10, 10, 50, 50};
  FillRect(dc, &square, green);
  DeleteObject(green);
  ReleaseDC(g_right, dc);
  std::printf("worker painted\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  if (!ParseProgramOptions(argc, argv, options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  ApplyProgramOptions(options);
  // A program of the device goes down with the device's reboot.
  SetRebootEndsProcess(true);
  RegisterCommands();
  if (!display::Start(options)) return 2;
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  std::printf("screen %d %d work %d %d %d %d\n", width, height, static_cast<int>(work.left), static_cast<int>(work.top),
              static_cast<int>(work.right), static_cast<int>(work.bottom));
  std::fflush(stdout);

  WNDCLASS wc{};
  wc.lpfnWndProc = DemoProc;
  wc.lpszClassName = u"WindowDemo";
  RegisterClass(&wc);
  HWND left = CreateWindowEx(0, u"WindowDemo", u"left", WS_VISIBLE, 0, 0, width / 2, height, nullptr, nullptr, nullptr,
                             reinterpret_cast<void*>(0));
  g_left = left;
  g_right = CreateWindowEx(0, u"WindowDemo", u"right", WS_VISIBLE, width / 2, 0, width - width / 2, height, nullptr,
                           nullptr, nullptr, reinterpret_cast<void*>(1));
  SetForegroundWindow(left);
  RegisterHotKey(left, 0xC3, MOD_WIN, 0xC3);
  SetTimer(left, 1, 1000, nullptr);
  CloseHandle(CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr));

  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (const DWORD linger = g_linger.load()) {
    const DWORD start = GetTickCount();
    Sleep(linger);
    std::printf("lingered %lu\n", static_cast<unsigned long>(GetTickCount() - start));
    std::fflush(stdout);
  }
  display::Stop();
  return static_cast<int>(msg.wParam);
}
