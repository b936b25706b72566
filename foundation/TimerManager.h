// The timers of a skinned program, all driven on the user-interface thread through one hidden
// window. Timers under 200 ms get an operating-system timer of their own (id 10000 + slot); all
// others count down on one shared tick of 250 ms (id 10000), so that a timer of interval I fires
// after ceil(I / 250) ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/CriticalSection.h"
#include "foundation/GrowableArray.h"
#include "platform/Types.h"

class Timer;
class TimerManager;

// The hidden window of class "OSTimer" whose timer callbacks go to the manager that created it.
class OSTimer {
 public:
  OSTimer() = default;
  OSTimer(const OSTimer&) = delete;
  OSTimer& operator=(const OSTimer&) = delete;

  // False for a null manager or when the window cannot be created.
  bool CreateHiddenWindow(TimerManager* manager);
  void DestroyHiddenWindow();
  // The timer's id, or 0 when it could not be started.
  std::uint32_t SetTimer(std::uint32_t id, std::uint32_t milliseconds);
  bool KillTimer(std::uint32_t id);
  ce::HWND GetWindow() const { return window_; }

 private:
  ce::HWND window_ = nullptr;
};

class TimerManager {
 public:
  static constexpr std::uint32_t kTickId = 10000;
  static constexpr std::int32_t kTickMs = 250;
  static constexpr std::int32_t kOwnTimerBelowMs = 200;

  // The manager, created on first use; its window belongs to the thread of that first use, which
  // must be the user-interface thread.
  static TimerManager* Instance();
  static void DestroyInstance();
  virtual ~TimerManager();

  bool Start() { return true; }  // the tick runs from construction
  void Stop() {}

  // Registers and starts a timer: false for null or a timer already registered (or, for a short
  // timer, when its operating-system timer could not be started).
  bool Add(Timer* timer);
  // Starts a registered timer's interval anew; false when it is not registered.
  bool Restart(Timer* timer);
  // Unregisters a timer; false when it was not registered. Called on another thread while the
  // timer's OnTimer runs, it returns only after that call has ended.
  bool Remove(Timer* timer);
  // Every operating-system timer callback of the window.
  void OnTimer(std::uint32_t id);

 private:
  TimerManager();
  int FindSlot(const Timer* timer) const;  // under the list lock; 0 when absent
  void Fire(Timer* timer);                 // under the list lock, which it leaves during the call
  bool IsFiring(const Timer* timer) const;  // under the list lock

  PtrArray slots_;  // slot 0 is reserved; freed slots hold null and are reused
  OSTimer window_;
  CriticalSection listLock_;
  // The callbacks in progress, innermost last (a callback that runs a message loop lets other
  // timers fire inside it), their thread, and an event set whenever none runs. A removal from
  // another thread waits on the event with the list lock released, so that the callbacks
  // themselves may still add, restart or remove timers meanwhile.
  std::vector<Timer*> firing_;
  ce::DWORD firingThread_ = 0;
  ce::HANDLE callbackDone_ = nullptr;
  Timer* current_ = nullptr;
};
