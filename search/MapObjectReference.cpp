/*
 * Looks up the street entry's reference table and decodes one reference from it; without a table,
 * out stays cleared and the result is false.
 */
#include "search/MapObjectReference.h"

#include "search/CityRecord.h"

bool DecodeStreetReference(const PartTableEntry& streetEntry, std::uint32_t streetCode, ObjectReference& out) {
  out = ObjectReference();
  std::uint32_t tableSize = 0;
  const std::uint8_t* table = streetEntry.GetStreets(tableSize);
  return table != nullptr && DecodeObjectReference(table, tableSize, streetCode, out);
}
