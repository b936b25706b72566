/*
 * Unpacks references from map objects to road elements out of a compact table. A reference number
 * selects a short or a long record, and each element named there goes through Element, which
 * fetches its 24-bit value with Value and appends the joined result. Nothing is kept between
 * calls, and a check that fails part way empties the output again.
 */
#include "engine/map/ObjectReference.h"

#include <ostream>

namespace {

// The 24-bit value with that index, 0 and false when it lies outside the table.
bool Value(const std::uint8_t* table, std::uint32_t tableSize, std::uint32_t index, std::uint32_t& value) {
  if (index >= table[2]) return false;
  // Values start behind the three count bytes, so index 2 begins at byte 9.
  const std::uint32_t at = 3 + 3 * index;
  if (at + 3 > tableSize) return false;
  value = table[at] | (table[at + 1] << 8) | (static_cast<std::uint32_t>(table[at + 2]) << 16);
  return true;
}

bool Element(const std::uint8_t* table, std::uint32_t tableSize, std::uint8_t element, std::uint32_t valueIndex,
             ObjectReference& out) {
  std::uint32_t value = 0;
  if (!Value(table, tableSize, valueIndex, value)) return false;
  // Value 0x012345 with element 0x07 becomes 0x01234507.
  out.elements.push_back((value << 8) | element);
  return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const ObjectReference& r) {
  os << "ObjectReference{flag=" << int(r.flag) << " A=" << int(r.attributeA) << " B=" << int(r.attributeB) << " [";
  for (std::size_t i = 0; i < r.elements.size(); ++i) os << (i ? " " : "") << std::hex << r.elements[i] << std::dec;
  return os << "]}";
}

std::uint32_t ObjectReferenceCount(const std::uint8_t* table, std::uint32_t tableSize) {
  if (table == nullptr || tableSize < 3) return 0;
  return table[0] + table[1];
}

bool DecodeObjectReference(const std::uint8_t* table, std::uint32_t tableSize, std::uint32_t i, ObjectReference& out) {
  out = ObjectReference();
  if (i >= ObjectReferenceCount(table, tableSize)) return false;
  const std::uint32_t a = table[0];
  const std::uint32_t b = table[1];
  // The areas follow each other without gaps: with a = 2, b = 1 and t = 3 the short references
  // start at 12, the long one at 16 and the continuation area at 21.
  const std::uint32_t shortAt = 3 + 3u * table[2];
  const std::uint32_t longAt = shortAt + 2 * a;
  const std::uint32_t continuationAt = longAt + 5 * b;
  bool ok = true;
  if (i < a) {
    const std::uint32_t at = shortAt + 2 * i;
    if (at + 2 > tableSize) ok = false;
    if (ok) {
      out.flag = (table[at + 1] >> 4) & 1;
      ok = Element(table, tableSize, table[at], table[at + 1] & 0x0F, out);
    }
  } else {
    const std::uint32_t at = longAt + 5 * (i - a);
    if (at + 5 > tableSize) ok = false;
    if (ok) {
      const std::uint8_t head = table[at];
      out.attributeA = head & 0x03;
      out.attributeB = (head >> 2) & 0x0F;
      out.flag = (head >> 6) & 1;
      ok = Element(table, tableSize, table[at + 1], table[at + 2], out);
      // With bit 7 clear the second element is required, so a bad value index there fails the
      // whole reference.
      if (ok && !(head & 0x80)) {
        ok = Element(table, tableSize, table[at + 3], table[at + 4], out);
      } else if (ok && (table[at + 3] & 1)) {
        // A chain runs until an entry without its "more" bit; each entry must lie in the table,
        // and the walk cannot run longer than the table has entries.
        std::uint32_t entry = continuationAt + (table[at + 3] >> 1);
        for (;;) {
          if (entry + 2 > tableSize) {
            ok = false;
            break;
          }
          if (!Element(table, tableSize, table[entry], table[entry + 1] & 0x7F, out)) {
            ok = false;
            break;
          }
          if (!(table[entry + 1] & 0x80)) break;
          entry += 2;
        }
      }
    }
  }
  // Elements may have been appended before the failure, so a partial list is thrown away.
  if (!ok) out = ObjectReference();
  return ok;
}
