/*
 * Reports available physical memory in bytes, or 0 when the status comes back with zero length.
 */
#include "app/MemoryStatusAdapter.h"

#include "platform/Device.h"

std::uint64_t MemoryStatusAdapter::GetFreeMemory() {
  ce::MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  ce::GlobalMemoryStatus(&status);
  return status.dwLength == 0 ? 0 : status.dwAvailPhys;
}
