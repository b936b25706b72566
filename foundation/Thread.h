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
  // Stops and joins the worker; nothing when not running. Several threads may stop at once: each
  // returns once the worker has ended. Called on the worker (from its step), it only asks the
  // worker to end after the step; a later Stop from another thread joins it.
  void Stop();
  // Requests a pause and, unless called on the worker itself, waits until the worker has parked,
  // or until a Resume (from another thread or from the worker's own step) has taken the request
  // back before the worker parked: that worker goes on, and a caller waiting for it to park would
  // wait for ever.
  void Pause();
  // Lets a parked worker go on; takes back a pause the worker has not parked for yet.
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
  // The worker's wait on the resume event while a pause is requested.
  void Park();
  // Clears running and wakes the worker out of every wait; nothing when it was cleared already.
  void RequestStop();
  // Under the state lock: set or clear the pause request with its events.
  void SetPauseRequest();
  void ClearPauseRequest();

  // The handles are made by Start and closed by the one Stop that joins the worker (stopping_,
  // under the state lock); stoppedEvent_, set when that Stop has ended, lives as long as the Thread.
  ce::HANDLE thread_ = nullptr;
  bool stopping_ = false;
  ce::HANDLE stoppedEvent_ = nullptr;
  // The running worker's id, to recognise a Stop from its own step.
  std::atomic<ce::DWORD> workerId_{0};
  // Single-byte flags that the worker loop reads without a lock; the events carry the handshakes.
  // The pause request, the parked flag and both pause events change only under the state lock, so
  // that pauses and resumes from several threads (and the worker's own) cannot interleave
  // half-way.
  std::atomic<std::uint8_t> running_{0};
  std::atomic<std::uint8_t> pauseRequested_{0};
  std::atomic<std::uint8_t> resumed_{0};
  bool parked_ = false;  // the worker waits on the resume event
  ce::HANDLE resumeEvent_ = nullptr;
  // Set whenever a Pause caller need not wait: the worker is parked, no pause is requested, or the
  // thread is stopping.
  ce::HANDLE pausedEvent_ = nullptr;
  ce::HANDLE wakeEvent_ = nullptr;
  Runnable* body_;
  CriticalSection* idLock_ = nullptr;
  ce::DWORD threadId_ = 0;
  std::atomic<int> priority_{3};
  CriticalSection stateLock_;
};
