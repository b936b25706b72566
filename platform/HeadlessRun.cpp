#include "platform/HeadlessRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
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

// Real time a program may take to settle: a hang guard, far above what a loaded machine running the
// sanitizer build needs. VELOMAR_SCRIPT_SETTLE_MS sets another, for the tests of the guard itself.
std::chrono::milliseconds SettleLimit() {
  static const std::chrono::milliseconds limit = [] {
    const char* text = std::getenv("VELOMAR_SCRIPT_SETTLE_MS");
    const long ms = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::milliseconds(ms > 0 ? ms : 60000);
  }();
  return limit;
}

// The script thread and the program's end. The thread reads the program's state (screen, device
// root, threads, timers): once the user-interface loop has ended it must not run on while the
// program's static objects are destroyed, so StopScriptRun tells it to stop and waits for it. The
// thread object is never destroyed: a joinable std::thread left to a static destructor would end
// the process.
struct ScriptThread {
  std::mutex mutex;
  std::condition_variable stopped;  // signalled when stop is set, for real-time waits
  std::atomic<bool> stop{false};
  std::thread* thread = nullptr;
};

ScriptThread& Script() {
  static ScriptThread* script = new ScriptThread;
  return *script;
}

bool Stopping() { return Script().stop.load(); }

void Report(int line, const std::string& message) {
  std::fprintf(stderr, "script line %d: %s\n", line, message.c_str());
  std::fflush(stderr);
}

// Waits until nothing is ready and every platform thread waits; false when that never happens.
// With threadsOnly the messages are not asked about: once the program's loop has ended nobody
// takes them.
bool Settle(bool threadsOnly = false) {
  const auto start = std::chrono::steady_clock::now();
  int quiet = 0;
  while (std::chrono::steady_clock::now() - start < SettleLimit()) {
    if (Stopping()) return false;
    if ((threadsOnly || !windows::AnythingReady()) && kernel::AllPlatformThreadsBlocked()) {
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

// Settles before a step that needs a settled program: -1 once it has, otherwise the run's end: 0
// when the program is ending anyway, 3 (reported at the script's line) when it is still busy.
int SettleOrEnd(int line) {
  if (Settle()) return -1;
  if (Stopping()) return 0;
  Report(line, "the program did not settle");
  return 3;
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

// After the script the program is on its way out, and its way out may still wait for time (a
// modem's pause before hanging up, a worker's timed wait), which only this thread moves on. Until
// the program ends the run, each time every thread waits the clock goes on to the earliest timed
// wait's end.
void RunOut(TestClock& clock) {
  ScriptThread& script = Script();
  while (!Stopping()) {
    std::uint64_t due = 0;
    if (Settle(true) && clock.NextDeadline(due)) {
      const std::uint64_t now = clock.Now();
      clock.Advance(due > now ? due - now : 1);
      continue;
    }
    std::unique_lock<std::mutex> lock(script.mutex);
    script.stopped.wait_for(lock, std::chrono::milliseconds(1), [&] { return script.stop.load(); });
  }
}

int Run(const std::vector<ScriptCommand>& commands, TestClock* clock) {
  using Kind = ScriptCommand::Kind;
  for (const ScriptCommand& c : commands) {
    if (Stopping()) return 0;
    switch (c.kind) {
      case Kind::Tap:
        input::PointerDown(c.x, c.y);
        // A press still busy at the limit ends the run: going on without its release would leave
        // the press for the next tap to finish, a click somewhere the script never tapped.
        if (const int code = SettleOrEnd(c.line); code >= 0) return code;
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
          ScriptThread& script = Script();
          std::unique_lock<std::mutex> lock(script.mutex);
          script.stopped.wait_for(lock, std::chrono::milliseconds(c.milliseconds), [&] { return script.stop.load(); });
          continue;
        }
        if (!AdvanceTo(*clock, clock->Now() + c.milliseconds)) {
          if (Stopping()) return 0;
          Report(c.line, "the program did not settle");
          return 3;
        }
        continue;
      case Kind::Idle: break;
      case Kind::Shot:
        // A picture of a screen still changing would show some moment of it, not the settled one.
        if (const int code = SettleOrEnd(c.line); code >= 0) return code;
        if (!WriteScreenPng(c.file)) {
          Report(c.line, "cannot write " + c.file);
          return 2;
        }
        continue;
      case Kind::Quit: return c.exitCode;
      case Kind::Registered: {
        std::string why;
        if (!c.handler(c.words, c.line, why)) {
          Report(c.line, c.words.front() + " failed" + (why.empty() ? "" : ": " + why));
          return 2;
        }
        break;
      }
    }
    // What the command set off (a tap's click, the messages a registered command posted) is done
    // before the next line.
    if (c.kind == Kind::Idle || c.kind == Kind::Tap || c.kind == Kind::Shot || c.kind == Kind::Registered) {
      if (!Settle()) {
        if (Stopping()) return 0;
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
  ScriptThread& script = Script();
  std::lock_guard<std::mutex> lock(script.mutex);
  if (script.thread) return false;  // one script a program
  script.thread = new std::thread([commands = std::move(commands), clock, ui] {
    const int code = Run(commands, clock);
    // A program that already ended its loop gets no second quit.
    if (!Stopping()) PostThreadMessage(ui, WM_QUIT, static_cast<WPARAM>(code), 0);
    if (clock) RunOut(*clock);
  });
  return true;
}

void StopScriptRun() {
  ScriptThread& script = Script();
  std::thread* thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(script.mutex);
    script.stop = true;
    thread = script.thread;
    script.thread = nullptr;
  }
  script.stopped.notify_all();
  if (!thread) return;
  if (thread->get_id() == std::this_thread::get_id()) {
    thread->detach();  // ended from the script thread itself: it returns on its own
  } else {
    thread->join();
  }
  delete thread;
}

}  // namespace ce
