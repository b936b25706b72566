// A named mutex shared between processes (the device's CreateMutex with a name). Like the
// device's mutex it is recursive for its owner, and a holder that dies releases it: the next
// waiter gets it with the result Abandoned and the mutex stays usable.
#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "platform/NamedObject.h"
#include "platform/Types.h"

namespace ce {

enum class NamedWaitResult { kSignalled, kAbandoned, kTimeout, kFailed };

const char* NamedWaitResultName(NamedWaitResult result);
std::ostream& operator<<(std::ostream& os, NamedWaitResult result);

class NamedMutex {
 public:
  // Creates the mutex `name` (not owned) or opens the existing one. Null on failure.
  static std::unique_ptr<NamedMutex> CreateOrOpen(std::u16string_view name, bool* alreadyExisted);

  // Waits up to `ms` (INFINITE: without limit) for ownership.
  NamedWaitResult Lock(DWORD ms = INFINITE);
  // False when the calling thread does not own the mutex.
  bool Unlock();

 private:
  NamedSegment segment_;
};

}  // namespace ce
