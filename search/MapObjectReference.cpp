#include "search/MapObjectReference.h"

namespace {
constexpr std::uint32_t kPostcodeAt = 11;  // the value of the postcode; byte 10 holds its form and length
}  // namespace

bool DecodeStreetReference(const std::uint8_t* streetEntry, std::uint32_t entrySize, std::uint32_t streetCode,
                           ObjectReference& out) {
  out = ObjectReference();
  if (streetEntry == nullptr || entrySize < kPostcodeAt) return false;
  const std::uint32_t table = kPostcodeAt + (streetEntry[kPostcodeAt - 1] >> 4);
  if (table >= entrySize) return false;
  return DecodeObjectReference(streetEntry + table, entrySize - table, streetCode, out);
}
