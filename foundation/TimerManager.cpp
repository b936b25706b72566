/*
 * Runs registered timers from the callbacks of one hidden window. Add puts a timer into a slot and
 * starts either an operating-system timer or a countdown; the window's callback reaches OnTimer,
 * which finds the due timers and hands them to Fire. The list lock guards the slots and the record
 * of running callbacks, and Fire releases it around the call. The window's thread must dispatch
 * messages, since timer callbacks arrive through its message loop.
 */
#include "foundation/TimerManager.h"

#include <algorithm>
#include <mutex>

#include "foundation/ThreadBinding.h"
#include "foundation/Timer.h"
#include "platform/Errors.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

namespace {

constexpr const ce::WCHAR* kOSTimerClass = u"OSTimer";

std::mutex g_instanceMutex;
TimerManager* g_instance = nullptr;

ce::LRESULT OSTimerWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  return ce::DefWindowProc(window, message, wParam, lParam);
}

void OSTimerProc(ce::HWND window, ce::UINT, ce::UINT_PTR id, ce::DWORD) {
  auto* manager = reinterpret_cast<TimerManager*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA));
  if (manager != nullptr) {
    manager->OnTimer(static_cast<std::uint32_t>(id));
  }
}

}  // namespace

// ---- OSTimer ----

bool OSTimer::CreateHiddenWindow(TimerManager* manager) {
  if (manager == nullptr) {
    return false;
  }
  ce::WNDCLASS wc{};
  wc.lpfnWndProc = OSTimerWindowProc;
  wc.hInstance = ThreadBinding::ModuleInstance();
  wc.lpszClassName = kOSTimerClass;
  // The class stays registered when a manager is destroyed, so a later one finds it already there
  // and can use it.
  if (ce::RegisterClass(&wc) == 0 && ce::GetLastError() != ce::ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  window_ = ce::CreateWindowEx(0, kOSTimerClass, kOSTimerClass, 0, 0, 0, 0, 0, nullptr, nullptr,
                               ThreadBinding::ModuleInstance(), nullptr);
  if (window_ == nullptr) {
    return false;
  }
  // OSTimerProc gets the manager back from this value and does nothing while it is null, so it is
  // stored before a timer is started on the window.
  ce::SetWindowLongPtr(window_, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(manager));
  return true;
}

void OSTimer::DestroyHiddenWindow() {
  if (window_ != nullptr) {
    ce::DestroyWindow(window_);
    window_ = nullptr;
  }
}

std::uint32_t OSTimer::SetTimer(std::uint32_t id, std::uint32_t milliseconds) {
  if (window_ == nullptr) {
    return 0;
  }
  return static_cast<std::uint32_t>(ce::SetTimer(window_, id, milliseconds, OSTimerProc));
}

bool OSTimer::KillTimer(std::uint32_t id) { return window_ != nullptr && ce::KillTimer(window_, id); }

// ---- TimerManager ----

TimerManager* TimerManager::Instance() {
  std::lock_guard<std::mutex> guard(g_instanceMutex);
  if (g_instance == nullptr) {
    ThreadBinding::RequireUiThread("TimerManager");
    g_instance = new TimerManager;
  }
  return g_instance;
}

void TimerManager::DestroyInstance() {
  TimerManager* instance = nullptr;
  {
    // The mutex covers only taking the pointer out; the destructor then runs without it.
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    instance = g_instance;
    g_instance = nullptr;
  }
  delete instance;
}

// The event is manual-reset and starts set, because no callback is running yet.
TimerManager::TimerManager() : callbackDone_(ce::CreateEvent(nullptr, ce::TRUE, ce::TRUE, nullptr)) {
  slots_.SetSize(1);
  // Slot 0 gets a value that is neither null nor a timer, and searches begin at 1, so FindSlot can
  // return 0 for "absent".
  slots_.SetAt(0, reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)));
  window_.CreateHiddenWindow(this);
  window_.SetTimer(kTickId, kTickMs);
}

TimerManager::~TimerManager() {
  window_.KillTimer(kTickId);
  window_.DestroyHiddenWindow();
  ce::CloseHandle(callbackDone_);
}

int TimerManager::FindSlot(const Timer* timer) const {
  for (int j = 1; j < slots_.GetSize(); ++j) {
    if (slots_.GetAt(j) == timer) {
      return j;
    }
  }
  return 0;
}

bool TimerManager::Add(Timer* timer) {
  LockGuard guard(&listLock_);
  if (timer == nullptr || FindSlot(timer) != 0) {
    return false;
  }
  // Searching for null finds a freed slot; with none free, the new timer goes at the end of the
  // array.
  int slot = FindSlot(nullptr);
  if (slot == 0) {
    slot = slots_.GetSize();
  }
  slots_.SetAtGrow(slot, timer);
  if (timer->interval_ < kOwnTimerBelowMs) {
    // The slot is part of the id: slot 3 gets id 10003, from which OnTimer works the slot out
    // again. A negative interval is raised to 0, as it would turn into a huge unsigned number.
    timer->ownTimerId_ = window_.SetTimer(kTickId + static_cast<std::uint32_t>(slot),
                                          static_cast<std::uint32_t>(std::max(timer->interval_, 0)));
    if (timer->ownTimerId_ == 0) {
      // A refused timer must not stay registered: its owner frees it on the false answer.
      slots_.SetAt(slot, nullptr);
      return false;
    }
    return true;
  }
  timer->remaining_ = timer->interval_;
  timer->ownTimerId_ = 0;
  return true;
}

bool TimerManager::Restart(Timer* timer) {
  LockGuard guard(&listLock_);
  const int slot = timer != nullptr ? FindSlot(timer) : 0;
  if (slot == 0) {
    return false;
  }
  bool ok = true;
  // The old operating-system timer goes first, because SetInterval may have moved the timer across
  // the 200 ms limit: from 100 to 600 it changes over to the shared tick.
  if (timer->ownTimerId_ != 0) {
    ok = window_.KillTimer(timer->ownTimerId_);
    timer->ownTimerId_ = 0;
  }
  if (timer->interval_ >= kOwnTimerBelowMs) {
    timer->remaining_ = timer->interval_;
    return ok;
  }
  timer->ownTimerId_ = window_.SetTimer(kTickId + static_cast<std::uint32_t>(slot),
                                        static_cast<std::uint32_t>(std::max(timer->interval_, 0)));
  return ok && timer->ownTimerId_ != 0;
}

bool TimerManager::Remove(Timer* timer) {
  LockGuard guard(&listLock_);
  // Wait for a running callback of this timer before looking at the slots: a one-shot timer has
  // already left its slot while it fires, and its owner must still not free it under the call.
  // The list lock is not held while waiting: the callback may need it.
  while (timer != nullptr && IsFiring(timer) && firingThread_ != ce::GetCurrentThreadId()) {
    listLock_.Leave();
    // The event is set only once the outermost callback has ended. The loop then checks again,
    // since the timer may have begun firing anew before the lock was retaken.
    ce::WaitForSingleObject(callbackDone_, ce::INFINITE);
    listLock_.Enter();
  }
  const int slot = timer != nullptr ? FindSlot(timer) : 0;
  if (slot == 0) {
    return false;
  }
  slots_.SetAt(slot, nullptr);
  if (timer->ownTimerId_ != 0) {
    const bool ok = window_.KillTimer(timer->ownTimerId_);
    timer->ownTimerId_ = 0;
    return ok;
  }
  return true;
}

void TimerManager::Fire(Timer* timer) {
  // Recorded before the lock is released, so that a Remove on another thread sees the callback and
  // waits for it.
  firing_.push_back(timer);
  firingThread_ = ce::GetCurrentThreadId();
  ce::ResetEvent(callbackDone_);
  listLock_.Leave();
  timer->OnTimer();  // the timer may be gone after this call
  listLock_.Enter();
  // A callback fired inside this one has ended before it: this one is the innermost again.
  firing_.pop_back();
  if (firing_.empty()) ce::SetEvent(callbackDone_);
}

bool TimerManager::IsFiring(const Timer* timer) const {
  return std::find(firing_.begin(), firing_.end(), timer) != firing_.end();
}

void TimerManager::OnTimer(std::uint32_t id) {
  LockGuard guard(&listLock_);
  if (id == kTickId) {
    // The size is read on each turn because a callback may add timers while Fire has released the
    // lock.
    for (int j = 1; j < slots_.GetSize(); ++j) {
      auto* timer = static_cast<Timer*>(slots_.GetAt(j));
      if (timer == nullptr || timer->ownTimerId_ != 0) {
        continue;
      }
      current_ = timer;
      // An interval of 600 goes to 350, 100 and -150, so it fires on the third tick. A periodic
      // timer starts again from 600, not from 450, and thus fires every 750 ms.
      timer->remaining_ -= kTickMs;
      if (timer->remaining_ > 0) {
        continue;
      }
      if (timer->periodic_) {
        timer->remaining_ = timer->interval_;
      } else {
        // The slot is emptied before the call, so that OnTimer may add the same timer again or
        // delete it.
        slots_.SetAt(j, nullptr);
      }
      Fire(timer);
    }
  } else if (id > kTickId) {
    const auto slot = static_cast<int>(id - kTickId);
    // A callback whose slot is empty or beyond the array is ignored.
    auto* timer = slot < slots_.GetSize() ? static_cast<Timer*>(slots_.GetAt(slot)) : nullptr;
    if (timer != nullptr) {
      current_ = timer;
      if (!timer->periodic_) {
        // An operating-system timer repeats until it is killed, so a one-shot timer is ended here,
        // before its callback.
        window_.KillTimer(timer->ownTimerId_);
        timer->ownTimerId_ = 0;
        slots_.SetAt(slot, nullptr);
      }
      Fire(timer);
    }
  }
  current_ = nullptr;
}
