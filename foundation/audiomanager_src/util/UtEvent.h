// A named manual-reset event shared with the other processes of the device, created
// non-signalled.
#pragma once

#include <cstdint>
#include <memory>

namespace ce {
class NamedEvent;
}

class UtEvent {
 public:
  enum WaitResult { kSignalled = 1, kTimeout = 2, kFailure = 3 };

  explicit UtEvent(const char16_t* name);
  ~UtEvent();
  UtEvent(const UtEvent&) = delete;
  UtEvent& operator=(const UtEvent&) = delete;

  bool IsValid() const { return event_ != nullptr; }
  bool Set();
  bool Reset();
  // ms -1: without limit.
  int Wait(std::int32_t ms);

 private:
  std::unique_ptr<ce::NamedEvent> event_;
};
