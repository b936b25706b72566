// Calls onto the user-interface thread. Engine threads post a call; the host runs it later on the
// user-interface thread.
#pragma once

#include <cstdint>

// The receiver of a posted call.
class UiCallTarget {
 public:
  virtual ~UiCallTarget() = default;
  virtual void OnUiCall(std::uint32_t code, std::uintptr_t argument1, std::uintptr_t argument2, void* data) = 0;
};

class UiCallQueue {
 public:
  virtual ~UiCallQueue() = default;
  // Queues the call; a null target does nothing. The data block (may be null) must come from
  // std::malloc: the queue frees it with std::free after the call, or when the call is dropped.
  virtual void Post(UiCallTarget* target, std::uint32_t code, std::uintptr_t argument1, std::uintptr_t argument2,
                    void* data) = 0;
  // Drops every call queued for the target without running it (their data blocks are freed). A
  // component calls it before it is destroyed, so no queued call reaches a deleted object.
  virtual void CancelCalls(UiCallTarget* target) = 0;
};
