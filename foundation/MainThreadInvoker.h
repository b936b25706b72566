// Carries calls from any thread onto the user-interface thread: a first-in first-out queue of call
// records and a hidden window of class "MainThreadInvoker" that receives message 0x401 when calls
// wait. The queue's lock is never held while a call runs, so a call may post or cancel calls.
#pragma once

#include <cstdint>

#include "foundation/LockedPtrList.h"
#include "platform/Types.h"

class ElementCallback;

// One queued call. It owns `data`, a block from the global operator new (or null), and frees it
// with the global operator delete when it is deleted.
class InvokeRequest {
 public:
  InvokeRequest(ElementCallback* target, std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument,
                void* data);
  InvokeRequest(const InvokeRequest&) = delete;
  InvokeRequest& operator=(const InvokeRequest&) = delete;
  virtual ~InvokeRequest();

  void Run();
  ElementCallback* GetTarget() const { return target_; }

  // Call records alive in the process; lets tests see that every record was freed.
  static int LiveCount();

 private:
  void* data_;
  std::int32_t firstArgument_;
  std::int32_t secondArgument_;
  std::int32_t code_;
  ElementCallback* target_;
};

class MainThreadInvoker {
 public:
  static constexpr ce::UINT kRunMessage = 0x401;

  // The process's invoker, created on first use (without a window).
  static MainThreadInvoker* Instance();
  virtual ~MainThreadInvoker();

  // Registers the class and creates the window on the calling (user-interface) thread. Returns
  // true even when the window could not be made; posts are then refused.
  bool CreateHiddenWindow();
  // Queues target->OnCallback(code, first, second, data) for the user-interface thread. Returns 0
  // without queueing (the data stays the caller's) when there is no window, else the result of
  // posting the window message.
  int Post(ElementCallback* target, std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument,
           void* data);
  // Removes every queued call for the target, freeing its data, without calling it.
  void CancelForTarget(ElementCallback* target);
  // Destroys the window, frees every queued call without calling it, clears the singleton and
  // deletes the invoker.
  void Destroy();

  // Runs every queued call, including calls queued meanwhile (user-interface thread).
  void RunQueued();

 private:
  MainThreadInvoker() = default;

  ce::HWND window_ = nullptr;
  LockedPtrList queue_;
};
