// The link information record that a map data request of type 8 fills from one road element: its
// flags, length, class and kinds, the speeds in both directions, the direction sectors at both
// nodes, both node ids and, when every polyline is asked for, the element's lane entries. The
// route leg, the guidance context, the manoeuvre calculator and the guidance layers read it.
//
// The map data requests know this record as the "attribute record" of a link; the names there, in
// field order: element flag, extent, any polyline bit 2, any polyline bit 3, element bit 3, header
// form, element kind, polyline bits 3-5, line attribute, value A, value B, entry bits 5-7, entry
// bits 2-4, part byte 5, header byte, item value, polyline bit 0, extra value present and extra
// value, first and last node id, header word, group list (of group records). The request's
// argument "polyline selector" (255: all polylines) is the guidance's "lane flag" (0: no lane
// data, 255: all lane entries).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

// One item of a lane entry: two flags, two 4-bit codes and a value.
struct RouteLaneItem {
  std::uint8_t flagA = 0;     // bit 0 of the item's first byte is clear
  std::uint8_t flagB = 0;     // bit 1 of the first byte: the value is a 32-bit word of the entry
  std::uint8_t codeHigh = 0;  // high nibble of the second byte
  std::uint8_t codeLow = 0;   // low nibble of the second byte
  std::uint32_t value = 0;    // high nibble of the first byte, or the word it selects (flagB)

  friend bool operator==(const RouteLaneItem&, const RouteLaneItem&) = default;
};

// One lane entry (an attribute item of type 3 of a polyline): a count, two 16-bit values and the
// items.
struct RouteLaneEntry {
  std::uint8_t count = 0;
  std::int16_t valueA = 0;
  std::int16_t valueB = 0;
  std::vector<RouteLaneItem> items;

  friend bool operator==(const RouteLaneEntry&, const RouteLaneEntry&) = default;
};

class RouteLinkInfo {
 public:
  // Segment index -1, attribute byte and lane byte 255, every other field 0, no entries.
  RouteLinkInfo() = default;
  virtual ~RouteLinkInfo() = default;
  RouteLinkInfo(const RouteLinkInfo&) = default;
  RouteLinkInfo& operator=(const RouteLinkInfo&) = default;

  // Drops every lane entry with its items.
  void ReleaseItems() { entries.clear(); }
  // Item i of a lane entry; null when either does not exist.
  const RouteLaneItem* GetItemAt(std::uint32_t entry, std::uint32_t i) const;

  std::uint8_t flagByte0 = 0;         // junction section: bit 2 of the element's attribute flags
  std::uint8_t flagByte1 = 0;         // second link flag; the type 8 request leaves it 0
  std::uint32_t length = 0;           // the element's extent in metres (scaled by its length shift)
  std::uint8_t elementFlag4 = 0;      // a polyline of the element carries flag 4 (byte 1 bit 2)
  std::uint8_t roundabout = 0;        // a polyline of the element carries flag 8 (byte 1 bit 3)
  std::uint8_t byte10 = 0;            // the element carries flag 8 (element byte 0 bit 3)
  std::uint8_t attributeKind = 0;     // element header form, 0-3
  std::uint8_t roadClass = 0;         // element kind, 0-7 (lower is more important)
  std::uint8_t linkKind = 0;          // polyline byte 0 bits 3-5
  std::uint8_t upperKind = 0;         // polyline line attribute, 0-3
  int segmentIndex = -1;              // the route segment that asked; set by the caller
  std::uint16_t forwardSpeed = 0;     // speed value along the drawing order, times 3; 0 = closed
  std::uint16_t backwardSpeed = 0;    // speed value against it, times 3; 0 = closed
  std::uint8_t firstNodeSector = 0;   // direction sector 0-7 at the first node
  std::uint8_t secondNodeSector = 0;  // direction sector 0-7 at the second node
  std::uint16_t partIndex = 0;        // the route part that asked; set by the caller
  std::uint16_t value16 = 0;          // byte 5 of the block's attribute part
  std::uint8_t attributeByte = 255;   // the header byte of header form 1
  std::uint8_t laneByte = 255;        // byte 1 of the polyline's item of type 1; 255 none or all
  std::uint8_t passOver = 0;          // polyline byte 1 bit 0
  std::uint8_t extraFlag = 0;         // the element carries an extra value
  std::uint32_t extraValue = 0;
  std::uint32_t firstNode = 0;        // node id at the element's start
  std::uint32_t secondNode = 0;       // node id at the element's end
  std::uint32_t furtherValue = 0;     // the header word of header form 2
  std::vector<RouteLaneEntry> entries;  // lane entries; only when every polyline is asked for

  friend bool operator==(const RouteLinkInfo&, const RouteLinkInfo&) = default;
};

std::ostream& operator<<(std::ostream& os, const RouteLaneItem& item);
std::ostream& operator<<(std::ostream& os, const RouteLaneEntry& entry);
std::ostream& operator<<(std::ostream& os, const RouteLinkInfo& info);
