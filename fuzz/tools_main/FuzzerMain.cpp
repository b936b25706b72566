// The libFuzzer program of one harness: VELOMAR_FUZZ_TARGET names its entry point.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return VELOMAR_FUZZ_TARGET(data, size);
}
