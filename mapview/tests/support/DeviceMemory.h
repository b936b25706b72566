// A device with little memory, for the tests of readers whose files may ask for more: while a
// limit is set, every block larger than it fails to allocate, as on a device that has no more
// (std::bad_alloc from new, null from its non-throwing forms). The test program replaces the
// global operator new and delete for this; without a limit they allocate as usual.
#pragma once

#include <cstddef>

class DeviceMemoryLimit {
 public:
  explicit DeviceMemoryLimit(std::size_t largestBlock);
  ~DeviceMemoryLimit();
  DeviceMemoryLimit(const DeviceMemoryLimit&) = delete;
  DeviceMemoryLimit& operator=(const DeviceMemoryLimit&) = delete;

  // Blocks refused while this limit was set.
  static int Refused();
};
