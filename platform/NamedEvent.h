// A named manual-reset event shared between processes (the device's CreateEvent with a name).
// The state is one word in a shared segment; waiters sleep on it with a process-shared futex, so
// no lock is ever held across processes and a waiter or setter that dies leaves nothing stuck.
#pragma once

#include <memory>
#include <string_view>

#include "platform/NamedMutex.h"
#include "platform/NamedObject.h"
#include "platform/Types.h"

namespace ce {

class NamedEvent {
 public:
  // Creates the event `name` in the state `initialState` or opens the existing one (whose state
  // is kept). Null on failure.
  static std::unique_ptr<NamedEvent> CreateOrOpen(std::u16string_view name, bool initialState, bool* alreadyExisted);

  bool Set();
  bool Reset();
  // Waits up to `ms` (INFINITE: without limit) until the event is set: kSignalled or kTimeout.
  // Waits on named events use the host's clock: other processes cannot see a test clock.
  NamedWaitResult Wait(DWORD ms);

 private:
  NamedSegment segment_;
};

}  // namespace ce
