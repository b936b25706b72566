/*
 * Finds single lane items with bounds checks and prints a link record as text without line breaks.
 * Printing is nested: the record's operator writes its own fields and hands each lane entry to the
 * entry's operator, which hands each item to the item's. Byte fields go through int, as a stream
 * would write a std::uint8_t as a character.
 */
#include "engine/mapserver/RouteLinkInfo.h"

#include <ostream>

const RouteLaneItem* RouteLinkInfo::GetItemAt(std::uint32_t entry, std::uint32_t i) const {
  // The entry index is tested first, because entries[entry] may only be read once it is known to
  // exist. The pointer returned below points into the vector, so ReleaseItems makes it invalid.
  if (entry >= entries.size() || i >= entries[entry].items.size()) return nullptr;
  return &entries[entry].items[i];
}

std::ostream& operator<<(std::ostream& os, const RouteLaneItem& item) {
  return os << "{A" << int(item.flagA) << " B" << int(item.flagB) << " " << int(item.codeHigh) << "/"
            << int(item.codeLow) << " v" << item.value << "}";
}

std::ostream& operator<<(std::ostream& os, const RouteLaneEntry& entry) {
  // n is the stored count byte, not items.size(), so the two can differ in the output.
  os << "RouteLaneEntry{n=" << int(entry.count) << " " << entry.valueA << "," << entry.valueB << " [";
  for (const RouteLaneItem& item : entry.items) os << item;
  return os << "]}";
}

std::ostream& operator<<(std::ostream& os, const RouteLinkInfo& r) {
  os << "RouteLinkInfo{flags=" << int(r.flagByte0) << "," << int(r.flagByte1) << " length=" << r.length
     << " flag4=" << int(r.elementFlag4) << " roundabout=" << int(r.roundabout) << " byte10=" << int(r.byte10)
     << " attributeKind=" << int(r.attributeKind) << " class=" << int(r.roadClass) << " linkKind=" << int(r.linkKind)
     << " upperKind=" << int(r.upperKind) << " segment=" << r.segmentIndex << " speeds=" << r.forwardSpeed << "/"
     << r.backwardSpeed << " sectors=" << int(r.firstNodeSector) << "/" << int(r.secondNodeSector)
     << " part=" << r.partIndex << " value16=" << r.value16 << " attributeByte=" << int(r.attributeByte)
     << " laneByte=" << int(r.laneByte) << " passOver=" << int(r.passOver) << " extra=" << int(r.extraFlag) << ":"
     << r.extraValue << " nodes=" << r.firstNode << "->" << r.secondNode << " further=" << r.furtherValue
     << " entries=[";
  for (const RouteLaneEntry& e : r.entries) os << e;
  return os << "]}";
}
