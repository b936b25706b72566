// Calls of the engine's threads onto the user-interface thread. Post queues a call record under
// the queue's lock and asks the user-interface thread to run the queue; RunPending (on that
// thread) runs every pending call in order without holding the lock during a call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "engine/UiCallQueue.h"
#include "foundation/CriticalSection.h"
#include "foundation/ElementCallback.h"
#include "platform/Sync.h"

class MainThreadInvoker;

class MainThreadCallQueue : public UiCallQueue, public ElementCallback {
 public:
  MainThreadCallQueue();
  // Frees pending records without calling them.
  ~MainThreadCallQueue() override;
  MainThreadCallQueue(const MainThreadCallQueue&) = delete;
  MainThreadCallQueue& operator=(const MainThreadCallQueue&) = delete;

  // How the queue asks the user-interface thread to call RunPending. Set before the first Post.
  void SetRunRequest(std::function<void()> requestRun) { requestRun_ = std::move(requestRun); }
  // The program's way: every Post asks the main-thread invoker to call this queue back. Null
  // unbinds (withdrawing the queued run requests); only while no engine thread posts.
  void BindToInvoker(MainThreadInvoker* invoker);

  void Post(UiCallTarget* target, std::uint32_t code, std::uintptr_t argument1, std::uintptr_t argument2,
            void* data) override;
  // Drops the target's queued calls (freeing their data). When a call of that target runs on
  // another thread right now, waits until it has returned, so the caller may destroy the target.
  void CancelCalls(UiCallTarget* target) override;

  // The callback on the user-interface thread: runs every pending call, also those posted while it
  // runs.
  void RunPending();
  // The invoker's callback: runs the pending calls.
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;
  std::size_t GetPendingCount();

 private:
  struct Call {
    void* data;
    std::uintptr_t argument1;
    std::uintptr_t argument2;
    std::uint32_t code;
    UiCallTarget* target;
  };

  CriticalSection lock_;
  ce::HANDLE callDone_;  // manual-reset; set after each call
  std::deque<Call> pending_;
  UiCallTarget* running_ = nullptr;
  ce::DWORD runningThread_ = 0;
  std::function<void()> requestRun_;
  MainThreadInvoker* invoker_ = nullptr;
};
