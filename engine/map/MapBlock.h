// The geometry part of a detailed map block: a 24-byte head, the element table (plain: one u16
// offset per element; compact: 32 u16 group offsets and one byte per element that does not start
// a group), the node table, and the elements with their polylines. Stored coordinates are relative
// to the block's minimum corner and multiplied by its coordinate step.
//
// Every accessor bounds-checks against the size of the part: an offset, count or record that does
// not lie inside the part makes the item absent (null pointer, invalid view, false), never a read
// beyond the part.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"

// Head of the geometry part.
struct MapBlockHead {
  static constexpr std::uint32_t kSize = 24;
  static constexpr std::uint32_t kFlagsAt = 20;
  static constexpr std::uint8_t kFlagWide = 0x01;     // stored coordinates are u32, not u16
  static constexpr std::uint8_t kFlagCompact = 0x02;  // compact element table
  static constexpr std::uint32_t kCompactGroups = 32;
  static constexpr std::uint32_t kCompactBytesAt = 88;

  std::int32_t minX = 0;     // origin x, map units
  std::int32_t minY = 0;     // origin y, map units
  std::int32_t maxX = 0;
  std::int32_t maxY = 0;
  std::uint8_t flags = 0;    // kFlag... bits
  std::uint8_t step = 1;     // coordinate step: every stored coordinate and delta is multiplied by it
  std::uint8_t nodeCount = 0;
  std::uint8_t elementCount = 0;

  static MapBlockHead Decode(const std::uint8_t* bytes);
  void Encode(std::uint8_t* bytes) const;
  // Offset of the node table behind the element table.
  std::uint32_t NodeTableOffset() const;
  std::uint32_t NodeSize() const { return (flags & kFlagWide) ? 9 : 5; }
  friend bool operator==(const MapBlockHead&, const MapBlockHead&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapBlockHead& head);

// One polyline of an element: flags, n delta pairs, the stored end points that are not nodes and
// optional attribute items.
class MapPolyline {
 public:
  static constexpr std::uint8_t kFirstIsNode = 0x01;
  static constexpr std::uint8_t kLastIsNode = 0x02;
  static constexpr std::uint8_t kSwapNodes = 0x04;
  static constexpr std::uint8_t kHasItems = 0x80;  // in byte 1

  MapPolyline() = default;
  MapPolyline(const std::uint8_t* p, const std::uint8_t* end, bool wide) : p_(p), end_(end), wide_(wide) {}

  // The polyline's head, deltas and stored points lie inside the part.
  bool IsValid() const;
  const std::uint8_t* Data() const { return p_; }
  std::uint8_t Flags() const { return p_[0]; }
  std::uint8_t Byte1() const { return p_[1]; }
  std::uint8_t LineAttribute() const { return static_cast<std::uint8_t>(p_[0] >> 6); }
  std::uint8_t DeltaCount() const { return p_[2]; }
  bool FirstIsNode() const { return (p_[0] & kFirstIsNode) != 0; }
  bool LastIsNode() const { return (p_[0] & kLastIsNode) != 0; }
  bool SwapsNodes() const { return (p_[0] & kSwapNodes) != 0; }
  bool HasItems() const { return (p_[1] & kHasItems) != 0; }
  // 3 + 2n + the stored end points, plus the length byte unless noLengthByte.
  std::uint32_t GetHeaderSize(bool noLengthByte) const;
  // Header size plus the items: by the length byte, or, with noLengthByte, by walking the item
  // chain. 0 when the polyline does not fit the part.
  std::uint32_t GetSize(bool noLengthByte) const;
  // Stored end points (not scaled); only meaningful when the point is not a node.
  std::uint32_t GetFirstX() const;
  std::uint32_t GetFirstY() const;
  std::uint32_t GetSecondX() const;
  std::uint32_t GetSecondY() const;
  std::int8_t DeltaX(std::uint32_t i) const { return static_cast<std::int8_t>(p_[3 + 2 * i]); }
  std::int8_t DeltaY(std::uint32_t i) const { return static_cast<std::int8_t>(p_[4 + 2 * i]); }
  // The attribute items (after the length byte); null and 0 when there are none or they do not fit.
  const std::uint8_t* Items(std::uint32_t& length) const;

 private:
  std::uint32_t PointSize() const { return wide_ ? 8u : 4u; }
  const std::uint8_t* p_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool wide_ = false;
};

// One element: kind, header form, optional value, and its polylines.
class MapElement {
 public:
  MapElement() = default;
  MapElement(const std::uint8_t* p, const std::uint8_t* end, bool wide) : p_(p), end_(end), wide_(wide) {}

  // The element's header lies inside the part.
  bool IsValid() const;
  const std::uint8_t* Data() const { return p_; }
  std::uint8_t Kind() const { return p_[0] & 0x07; }
  bool Bit3() const { return (p_[0] & 0x08) != 0; }
  std::uint8_t HeaderForm() const { return (p_[0] >> 4) & 0x03; }
  bool HasValue() const { return (p_[0] & 0x40) != 0; }
  std::uint8_t PolylineCount() const { return p_[1]; }
  std::uint8_t HeaderByte() const;    // form 1, else 0
  std::uint32_t HeaderWord() const;   // form 2, else 0
  std::uint32_t Value() const;        // the value behind the header, 0 without one
  std::uint32_t HeaderSize() const;   // 2, 3 or 6 bytes plus 4 for the value
  // With a previous polyline, the one after it; else the first. Invalid (null data) for header
  // form 3, after the last polyline, or when the next polyline does not fit the part. The last
  // polyline of an element carries its items without a length byte.
  MapPolyline GetPayload(const MapPolyline* previous) const;
  // The polyline with that index, walking from the first; invalid when absent.
  MapPolyline GetPolyline(std::uint32_t index) const;

 private:
  const std::uint8_t* p_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool wide_ = false;
};

class MapBlock {
 public:
  MapBlock() = default;
  MapBlock(const std::uint8_t* data, std::uint32_t size);

  // The head, the element table and the node table lie inside the part.
  bool IsValid() const { return valid_; }
  const MapBlockHead& Head() const { return head_; }
  bool IsWide() const { return (head_.flags & MapBlockHead::kFlagWide) != 0; }
  std::uint8_t GetStep() const { return head_.step; }
  // left = minimum x, top = maximum y, right = maximum x, bottom = minimum y.
  IntRect GetBounds() const { return IntRect(head_.minX, head_.maxY, head_.maxX, head_.minY); }

  // Address of element n; null when n is not below the element count (boundsTest) or its offset
  // lies outside the part.
  const std::uint8_t* GetElement(std::uint32_t n, bool boundsTest = true) const;
  MapElement GetElementView(std::uint32_t n) const;
  // Address of node n in its 5-byte (short) or 9-byte (long, wide blocks) form; null as above.
  const std::uint8_t* GetShortEntry(std::uint32_t n, bool boundsTest = true) const;
  const std::uint8_t* GetLongEntry(std::uint32_t n, bool boundsTest = true) const;
  // Stored coordinates of node n; false when it is absent.
  bool GetNode(std::uint32_t n, std::uint32_t& x, std::uint32_t& y) const;
  MapPoint ToMap(std::uint32_t storedX, std::uint32_t storedY) const;
  // Points of a polyline in map units: first point, deltas, last point. End points that are nodes
  // come from the node table with the element's node indexes (swapped by the polyline's bit 2).
  // False (out cleared) when a point is absent.
  bool GetPolylinePoints(const MapPolyline& polyline, std::uint8_t firstNode, std::uint8_t lastNode,
                         std::vector<MapPoint>& out) const;

  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  bool valid_ = false;
  MapBlockHead head_;
};
