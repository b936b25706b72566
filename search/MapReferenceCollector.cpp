/*
 * Turns a street code into at most one map reference and finishes within the call.
 */
#include "search/MapReferenceCollector.h"

#include "search/MapObjectReference.h"

void MapReferenceCollector::Collect(std::uint32_t streetCode, const PartTableEntry& streetEntry) {
  ObjectReference reference;
  if (DecodeStreetReference(streetEntry, streetCode, reference) && !reference.elements.empty()) {
    // The id keeps the bits that kLinkIdMask would clear.
    references_.push_back({0, 0, static_cast<std::int32_t>(reference.elements.front())});
  }
  SetDone();
}
