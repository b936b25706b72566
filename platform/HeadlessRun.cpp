#include "platform/HeadlessRun.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Kernel.h"
#include "platform/Png.h"
#include "platform/Script.h"
#include "platform/Threads.h"
#include "platform/Windows.h"
#include "platform/WindowsInternal.h"

namespace ce {

namespace {

constexpr auto kSettleLimit = std::chrono::seconds(20);  // real time a program may take to settle

void Report(int line, const std::string& message) {
  std::fprintf(stderr, "script line %d: %s\n", line, message.c_str());
  std::fflush(stderr);
}

// Waits until nothing is ready and every platform thread waits; false when that never happens.
bool Settle() {
  const auto start = std::chrono::steady_clock::now();
  int quiet = 0;
  while (std::chrono::steady_clock::now() - start < kSettleLimit) {
    if (!windows::AnythingReady() && kernel::AllPlatformThreadsBlocked()) {
      // Twice in a row: a thread between taking a message and handling it is not blocked, but
      // one that was just woken may not have run yet.
      if (++quiet >= 2) return true;
    } else {
      quiet = 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Moves the test clock to `target`, stopping at every due timer and timed wait on the way.
bool AdvanceTo(TestClock& clock, std::uint64_t target) {
  for (;;) {
    if (!Settle()) return false;
    const std::uint64_t now = clock.Now();
    std::uint64_t next = target, due = 0;
    if (windows::NextTimerDueAnywhere(due) && due < next) next = due;
    if (clock.NextDeadline(due) && due < next) next = due;
    if (next <= now) {
      if (now >= target) return true;
      next = now + 1;  // something due now did not run yet; let time move on by the smallest step
    }
    clock.Advance(next - now);
    if (next >= target) return Settle();
  }
}

int Run(const std::vector<ScriptCommand>& commands, TestClock* clock) {
  using Kind = ScriptCommand::Kind;
  for (const ScriptCommand& c : commands) {
    switch (c.kind) {
      case Kind::Tap:
        input::PointerDown(c.x, c.y);
        if (!Settle()) break;
        input::PointerUp(c.x, c.y);
        break;
      case Kind::Press: input::PointerDown(c.x, c.y); break;
      case Kind::Move: input::PointerMove(c.x, c.y); break;
      case Kind::Release: input::PointerUp(c.x, c.y); break;
      case Kind::Key:
        input::KeyDown(c.virtualKey);
        input::KeyUp(c.virtualKey);
        break;
      case Kind::KeyDown: input::KeyDown(c.virtualKey); break;
      case Kind::KeyUp: input::KeyUp(c.virtualKey); break;
      case Kind::Type: input::TypeText(c.text); break;
      case Kind::Wait:
        if (!clock) {
          std::this_thread::sleep_for(std::chrono::milliseconds(c.milliseconds));
          continue;
        }
        if (!AdvanceTo(*clock, clock->Now() + c.milliseconds)) {
          Report(c.line, "the program did not settle");
          return 3;
        }
        continue;
      case Kind::Idle: break;
      case Kind::Shot:
        if (!Settle()) break;
        if (!WriteScreenPng(c.file)) {
          Report(c.line, "cannot write " + c.file);
          return 2;
        }
        continue;
      case Kind::Quit: return 0;
    }
    if (c.kind == Kind::Idle || c.kind == Kind::Tap || c.kind == Kind::Shot) {
      if (!Settle()) {
        Report(c.line, "the program did not settle");
        return 3;
      }
    }
  }
  return 0;
}

}  // namespace

bool StartScriptRun(const std::string& scriptPath, bool headless) {
  // Without a script nobody would move a test clock: timers and sleeps would never end, so a
  // headless program without one keeps the real clock.
  if (scriptPath.empty()) return true;
  TestClock* clock = headless ? new TestClock : nullptr;  // the program's clock until it ends
  const DWORD ui = GetCurrentThreadId();
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the calling thread's queue, for the quit
  std::ifstream in(scriptPath);
  std::vector<ScriptCommand> commands;
  ScriptError error;
  if (!in) {
    Report(0, "cannot read " + scriptPath);
    PostThreadMessage(ui, WM_QUIT, 2, 0);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ParseScript(text.str(), commands, error)) {
    Report(error.line, error.message);
    PostThreadMessage(ui, WM_QUIT, 2, 0);
    return true;
  }
  std::thread([commands = std::move(commands), clock, ui] {
    const int code = Run(commands, clock);
    PostThreadMessage(ui, WM_QUIT, static_cast<WPARAM>(code), 0);
  }).detach();
  return true;
}

}  // namespace ce
