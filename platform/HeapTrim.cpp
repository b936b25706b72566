#include "platform/HeapTrim.h"

#include <malloc.h>

namespace ce {

namespace {
// The C library's initial thresholds: blocks from this size on are mapped on their own (and
// unmapped when freed), and free memory of this size at a heap's top goes back. Setting them also
// stops the library from raising them.
constexpr int kThreshold = 128 * 1024;
}  // namespace

void FixHeapTrimThreshold() {
  mallopt(M_MMAP_THRESHOLD, kThreshold);
  mallopt(M_TRIM_THRESHOLD, kThreshold);
}

}  // namespace ce
