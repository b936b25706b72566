#include "platform/SharedMemory.h"

namespace ce {

std::unique_ptr<SharedMemory> SharedMemory::CreateOrOpen(std::u16string_view name, std::size_t size,
                                                         bool* alreadyExisted) {
  if (size == 0) return nullptr;
  std::unique_ptr<SharedMemory> memory(new SharedMemory);
  // A fresh POSIX segment is zero-filled by the system, so no initialiser is needed.
  if (!memory->segment_.CreateOrOpen('f', name, size, nullptr, nullptr, alreadyExisted)) return nullptr;
  memory->size_ = size;
  return memory;
}

}  // namespace ce
