// A named mutex shared with the other processes of the device.
#pragma once

#include <memory>

namespace ce {
class NamedMutex;
}

class UtMutex {
 public:
  explicit UtMutex(const char16_t* name);
  ~UtMutex();
  UtMutex(const UtMutex&) = delete;
  UtMutex& operator=(const UtMutex&) = delete;

  bool IsValid() const { return mutex_ != nullptr; }
  // Waits without limit. A holder that died is no reason to stop: the mutex is ours then too.
  void Lock();
  void Unlock();

 private:
  std::unique_ptr<ce::NamedMutex> mutex_;
};
