// The only way the system makes threads: a worker that runs a Runnable step by step until it is
// stopped, can be paused and resumed from outside with an acknowledged handshake, and sleeps
// between steps in WaitForWake, which Wake cuts short.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSection.h"
#include "platform/Types.h"

class Runnable;

class Thread {
 public:
  explicit Thread(Runnable* body);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Stops the worker first.
  virtual ~Thread();

  // Makes the events and the worker thread, which starts at once with the stored priority.
  void Start();
  // Stops and joins the worker; nothing when not running. Must not be called on the worker.
  void Stop();
  // Requests a pause and, unless called on the worker itself, waits until the worker has parked.
  void Pause();
  // Lets a parked worker go on.
  void Resume();
  // Sets (true) or clears the pause request without waiting. A Resume that arrived since the
  // current step began wins over a new request, so that a body pausing itself after a step cannot
  // swallow a wake-up that came during the step.
  void RequestPause(bool pause);
  bool IsPaused() const { return pauseRequested_ != 0; }
  // Body's hook, then the wake event.
  void Wake();
  // The body's sleep between steps: up to `milliseconds` unless woken (or pausing / stopping).
  void WaitForWake(ce::DWORD milliseconds);
  // Stores the priority (the device's levels 0-7, 3 normal) and applies it to a running thread.
  void SetPriority(int priority);
  int GetPriority() const { return priority_; }
  ce::DWORD GetThreadId();
  void SetThreadId(ce::DWORD id);
  bool IsRunning() const { return running_ != 0; }

 private:
  static ce::DWORD Run(void* self);

  ce::HANDLE thread_ = nullptr;
  // Single-byte flags that the worker loop reads without a lock; the events carry the handshakes.
  std::atomic<std::uint8_t> running_{0};
  std::atomic<std::uint8_t> pauseRequested_{0};
  std::atomic<std::uint8_t> resumed_{0};
  ce::HANDLE resumeEvent_ = nullptr;
  ce::HANDLE pausedEvent_ = nullptr;
  ce::HANDLE wakeEvent_ = nullptr;
  Runnable* body_;
  CriticalSection* idLock_ = nullptr;
  ce::DWORD threadId_ = 0;
  std::atomic<int> priority_{3};
  CriticalSection stateLock_;
};
