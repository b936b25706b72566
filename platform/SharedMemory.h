// A named file mapping shared between processes (the device's CreateFileMapping with a name).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/NamedObject.h"

namespace ce {

class SharedMemory {
 public:
  // Creates the mapping `name` of `size` bytes, or opens it when another process (or an earlier
  // call) made it; `alreadyExisted` tells which. A new mapping reads as zeros. Null on failure.
  static std::unique_ptr<SharedMemory> CreateOrOpen(std::u16string_view name, std::size_t size,
                                                    bool* alreadyExisted);

  unsigned char* View() const { return static_cast<unsigned char*>(segment_.Payload()); }
  std::size_t Size() const { return size_; }

 private:
  NamedSegment segment_;
  std::size_t size_ = 0;
};

}  // namespace ce
