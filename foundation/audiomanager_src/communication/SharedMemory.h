// The audio manager's shared area as the client sees it: the named mapping and the named mutex
// "SharedMemory_mtx" that guards it against the server and the other clients.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/audiomanager_src/util/UtMutex.h"

namespace ce {
class SharedMemory;
}

class SharedMemory {
 public:
  // Creates or opens the mapping `name` of `size` bytes under the area mutex; a mapping that did
  // not exist before is zero-filled. A failure is reported and leaves no view.
  SharedMemory(const char16_t* name, std::uint32_t size);
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  void Lock();
  void Unlock();

  unsigned char* View() const { return view_; }
  std::uint32_t Size() const { return size_; }
  bool CreatedNew() const { return createdNew_; }

 private:
  UtMutex mutex_;
  std::unique_ptr<ce::SharedMemory> mapping_;
  unsigned char* view_ = nullptr;
  std::uint32_t size_ = 0;
  bool createdNew_ = false;
};

// Holds the area lock for one scope.
class SharedMemoryLock {
 public:
  explicit SharedMemoryLock(SharedMemory& area) : area_(area) { area_.Lock(); }
  ~SharedMemoryLock() { area_.Unlock(); }
  SharedMemoryLock(const SharedMemoryLock&) = delete;
  SharedMemoryLock& operator=(const SharedMemoryLock&) = delete;

 private:
  SharedMemory& area_;
};
