/*
 * Reads the geometry of a map block straight from its bytes, without copying tables or records.
 * The block decodes the head and checks that both tables fit; its element views then lead to
 * polylines, and GetPolylinePoints joins node coordinates, stored end points and deltas into map
 * points. Views keep only pointers into the block's data, so that memory must outlive them.
 * Polylines vary in length, so each one after the first is found by measuring the one before it.
 */
#include "engine/map/MapBlock.h"

#include <ostream>
#include <utility>

#include "engine/ClampedInt.h"
#include "engine/map/MapBytes.h"

namespace {

// Whether count bytes from p lie before end.
bool Fits(const std::uint8_t* p, const std::uint8_t* end, std::uint64_t count) {
  // The order test comes before the subtraction, since a negative distance cast to unsigned would
  // pass as a huge one.
  return p != nullptr && p <= end && static_cast<std::uint64_t>(end - p) >= count;
}

}  // namespace

MapBlockHead MapBlockHead::Decode(const std::uint8_t* b) {
  MapBlockHead h;
  h.minX = ReadI32Le(b);
  h.minY = ReadI32Le(b + 4);
  h.maxX = ReadI32Le(b + 8);
  h.maxY = ReadI32Le(b + 12);
  h.flags = b[20];
  h.step = b[21];
  h.nodeCount = b[22];
  h.elementCount = b[23];
  return h;
}

// Bytes 16 to 19 of the buffer are left as they are; Decode does not read them either.
void MapBlockHead::Encode(std::uint8_t* b) const {
  WriteI32Le(b, minX);
  WriteI32Le(b + 4, minY);
  WriteI32Le(b + 8, maxX);
  WriteI32Le(b + 12, maxY);
  b[20] = flags;
  b[21] = step;
  b[22] = nodeCount;
  b[23] = elementCount;
}

std::uint32_t MapBlockHead::NodeTableOffset() const {
  // Elements that start a group have no byte of their own: with 20 elements the node table begins
  // at 88 + 20 - 2 = 106.
  if (flags & kFlagCompact) return kCompactBytesAt + elementCount - elementCount / 8u;
  return kSize + 2u * elementCount;
}

std::ostream& operator<<(std::ostream& os, const MapBlockHead& h) {
  return os << "MapBlockHead{(" << h.minX << "," << h.minY << ")-(" << h.maxX << "," << h.maxY
            << ") flags=" << int(h.flags) << " step=" << int(h.step) << " nodes=" << int(h.nodeCount)
            << " elements=" << int(h.elementCount) << "}";
}

// ---- MapPolyline

bool MapPolyline::IsValid() const { return Fits(p_, end_, 3) && Fits(p_, end_, GetHeaderSize(true)); }

// Reads bytes 0 to 2, which is why IsValid tests for them first. Two deltas and two stored narrow
// end points give 3 + 4 + 4 + 4 = 15, or 16 with a length byte.
std::uint32_t MapPolyline::GetHeaderSize(bool noLengthByte) const {
  std::uint32_t size = 3 + 2u * p_[2];
  if (!FirstIsNode()) size += PointSize();
  if (!LastIsNode()) size += PointSize();
  if (HasItems() && !noLengthByte) size += 1;
  return size;
}

std::uint32_t MapPolyline::GetSize(bool noLengthByte) const {
  if (!IsValid()) return 0;
  const std::uint32_t header = GetHeaderSize(noLengthByte);
  if (!Fits(p_, end_, header)) return 0;
  if (!HasItems()) return header;
  if (!noLengthByte) {
    const std::uint32_t length = p_[header - 1];
    return Fits(p_, end_, header + length) ? header + length : 0;
  }
  // Walk the item chain: type 1 two bytes, type 2 three, type 3 its byte 1 gives the length.
  std::uint32_t at = header;
  for (;;) {
    if (!Fits(p_, end_, at + 1)) return 0;
    const std::uint8_t type = p_[at] & 0x7F;
    std::uint32_t itemSize = 0;
    if (type == 1) {
      itemSize = 2;
    } else if (type == 2) {
      itemSize = 3;
    } else {
      if (!Fits(p_, end_, at + 2)) return 0;
      itemSize = p_[at + 1];
      if (itemSize < 2) return 0;  // an item must at least hold its type and length bytes
    }
    if (!Fits(p_, end_, at + itemSize)) return 0;
    // Bit 7 of the type byte says that another item follows, so an item of type 0x81 and then one
    // of type 0x02 add 2 + 3 = 5 bytes to the header.
    const bool more = (p_[at] & 0x80) != 0;
    at += itemSize;
    if (!more) return at;
  }
}

std::uint32_t MapPolyline::GetFirstX() const {
  const std::uint8_t* q = p_ + 3 + 2u * p_[2];
  return wide_ ? ReadU32Le(q) : ReadU16Le(q);
}

std::uint32_t MapPolyline::GetFirstY() const {
  const std::uint8_t* q = p_ + 3 + 2u * p_[2] + (wide_ ? 4 : 2);
  return wide_ ? ReadU32Le(q) : ReadU16Le(q);
}

// The second point moves up when the first is a node and takes no room: with two deltas and narrow
// coordinates it starts at byte 7 instead of 11.
std::uint32_t MapPolyline::GetSecondX() const {
  const std::uint8_t* q = p_ + 3 + 2u * p_[2] + (FirstIsNode() ? 0 : PointSize());
  return wide_ ? ReadU32Le(q) : ReadU16Le(q);
}

std::uint32_t MapPolyline::GetSecondY() const {
  const std::uint8_t* q = p_ + 3 + 2u * p_[2] + (FirstIsNode() ? 0 : PointSize()) + (wide_ ? 4 : 2);
  return wide_ ? ReadU32Le(q) : ReadU16Le(q);
}

// Relies on a length byte, so it does not suit an element's last polyline, where the first item
// byte would be taken for the length. There the items begin at GetHeaderSize(true).
const std::uint8_t* MapPolyline::Items(std::uint32_t& length) const {
  length = 0;
  if (!IsValid() || !HasItems()) return nullptr;
  const std::uint32_t header = GetHeaderSize(false);
  if (!Fits(p_, end_, header)) return nullptr;
  const std::uint32_t n = p_[header - 1];
  if (!Fits(p_, end_, header + n)) return nullptr;
  length = n;
  return p_ + header;
}

// ---- MapElement

bool MapElement::IsValid() const { return Fits(p_, end_, 2) && Fits(p_, end_, HeaderSize()); }

std::uint32_t MapElement::HeaderSize() const {
  static constexpr std::uint32_t kFormSize[4] = {2, 3, 6, 2};
  return kFormSize[HeaderForm()] + (HasValue() ? 4u : 0u);
}

std::uint8_t MapElement::HeaderByte() const { return HeaderForm() == 1 && IsValid() ? p_[2] : 0; }

std::uint32_t MapElement::HeaderWord() const { return HeaderForm() == 2 && IsValid() ? ReadU32Le(p_ + 2) : 0; }

std::uint32_t MapElement::Value() const {
  if (!HasValue() || !IsValid()) return 0;
  // The value takes the last four header bytes, whatever the form: form 2 with a value is 10 bytes
  // long and holds it at byte 6.
  return ReadU32Le(p_ + HeaderSize() - 4);
}

MapPolyline MapElement::GetPayload(const MapPolyline* previous) const {
  if (!IsValid() || HeaderForm() == 3) return {};
  const std::uint8_t* next = nullptr;
  if (previous == nullptr) {
    if (PolylineCount() == 0) return {};
    next = p_ + HeaderSize();
  } else {
    // Every polyline but the last carries a length byte before its items.
    const std::uint32_t size = previous->GetSize(false);
    if (size == 0) return {};
    next = previous->Data() + size;
  }
  MapPolyline polyline(next, end_, wide_);
  return polyline.IsValid() ? polyline : MapPolyline();
}

MapPolyline MapElement::GetPolyline(std::uint32_t index) const {
  if (index >= PolylineCount()) return {};
  MapPolyline polyline = GetPayload(nullptr);
  // The index test above keeps the walk from stepping past the last polyline, which has no length
  // byte for GetPayload to measure by.
  for (std::uint32_t i = 0; i < index && polyline.IsValid(); ++i) polyline = GetPayload(&polyline);
  return polyline;
}

// ---- MapBlock

MapBlock::MapBlock(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {
  if (data == nullptr || size < MapBlockHead::kSize) return;
  head_ = MapBlockHead::Decode(data);
  // A plain narrow block with 10 elements and 6 nodes needs 24 + 20 + 30 = 74 bytes. If the tables
  // do not fit, the head stays decoded but element and node lookups fail.
  const std::uint64_t nodesEnd =
      static_cast<std::uint64_t>(head_.NodeTableOffset()) + std::uint64_t{head_.NodeSize()} * head_.nodeCount;
  valid_ = nodesEnd <= size;
}

const std::uint8_t* MapBlock::GetElement(std::uint32_t n, bool boundsTest) const {
  if (!valid_) return nullptr;
  if (boundsTest && n >= head_.elementCount) return nullptr;
  std::uint32_t offset = 0;
  if (head_.flags & MapBlockHead::kFlagCompact) {
    if (n / 8 >= MapBlockHead::kCompactGroups) return nullptr;
    offset = ReadU16Le(data_ + MapBlockHead::kSize + 2 * (n / 8));
    if (n % 8 != 0) {
      // Element 20 takes the offset of group 2 and adds the byte at 88 - 1 + 20 - 2 = 105, so it
      // lies at most 255 bytes past the group's offset.
      const std::uint32_t at = MapBlockHead::kCompactBytesAt - 1 + n - n / 8;
      if (at >= size_) return nullptr;
      offset += data_[at];
    }
  } else {
    const std::uint32_t at = MapBlockHead::kSize + 2 * n;
    if (at + 2 > size_) return nullptr;
    offset = ReadU16Le(data_ + at);
  }
  // An element at least needs its two header bytes inside the part.
  return offset >= MapBlockHead::kSize && offset + 2u <= size_ ? data_ + offset : nullptr;
}

MapElement MapBlock::GetElementView(std::uint32_t n) const {
  const std::uint8_t* p = GetElement(n, true);
  if (p == nullptr) return {};
  MapElement element(p, data_ + size_, IsWide());
  return element.IsValid() ? element : MapElement();
}

const std::uint8_t* MapBlock::GetShortEntry(std::uint32_t n, bool boundsTest) const {
  if (!valid_ || (boundsTest && n >= head_.nodeCount)) return nullptr;
  // 64-bit arithmetic keeps a large n, possible when boundsTest is off, from wrapping round to an
  // offset inside the part.
  const std::uint64_t at = head_.NodeTableOffset() + 5ull * n;
  return at + 5 <= size_ ? data_ + at : nullptr;
}

const std::uint8_t* MapBlock::GetLongEntry(std::uint32_t n, bool boundsTest) const {
  if (!valid_ || (boundsTest && n >= head_.nodeCount)) return nullptr;
  const std::uint64_t at = head_.NodeTableOffset() + 9ull * n;
  return at + 9 <= size_ ? data_ + at : nullptr;
}

bool MapBlock::GetNode(std::uint32_t n, std::uint32_t& x, std::uint32_t& y) const {
  if (IsWide()) {
    const std::uint8_t* p = GetLongEntry(n, true);
    if (p == nullptr) return false;
    x = ReadU32Le(p + 1);
    y = ReadU32Le(p + 5);
  } else {
    const std::uint8_t* p = GetShortEntry(n, true);
    if (p == nullptr) return false;
    x = ReadU16Le(p + 1);
    y = ReadU16Le(p + 3);
  }
  return true;
}

MapPoint MapBlock::ToMap(std::uint32_t storedX, std::uint32_t storedY) const {
  // The product is formed in 64 bits because a scaled wide coordinate can exceed 32 bits. With
  // minX 1000 and step 4, a stored 250 becomes 2000.
  const std::int64_t x = head_.minX + static_cast<std::int64_t>(head_.step) * storedX;
  const std::int64_t y = head_.minY + static_cast<std::int64_t>(head_.step) * storedY;
  return MapPoint(ClampToInt32(x), ClampToInt32(y));
}

bool MapBlock::GetPolylinePoints(const MapPolyline& polyline, std::uint8_t firstNode, std::uint8_t lastNode,
                                 std::vector<MapPoint>& out) const {
  out.clear();
  if (!valid_ || !polyline.IsValid()) return false;
  if (polyline.SwapsNodes()) std::swap(firstNode, lastNode);
  std::uint32_t sx = 0, sy = 0;
  if (polyline.FirstIsNode()) {
    if (!GetNode(firstNode, sx, sy)) return false;
  } else {
    sx = polyline.GetFirstX();
    sy = polyline.GetFirstY();
  }
  MapPoint p = ToMap(sx, sy);
  out.push_back(p);
  for (std::uint32_t i = 0; i < polyline.DeltaCount(); ++i) {
    // Each delta starts from the previous, already clamped point: from x 2000 a delta of -3 with
    // step 4 gives 1988.
    p = MapPoint(ClampToInt32(std::int64_t{p.x} + polyline.DeltaX(i) * head_.step),
                 ClampToInt32(std::int64_t{p.y} + polyline.DeltaY(i) * head_.step));
    out.push_back(p);
  }
  if (polyline.LastIsNode()) {
    if (!GetNode(lastNode, sx, sy)) {
      out.clear();
      return false;
    }
  } else {
    sx = polyline.GetSecondX();
    sy = polyline.GetSecondY();
  }
  // The last point comes from its own coordinates and not from the deltas, so n deltas yield n + 2
  // points.
  out.push_back(ToMap(sx, sy));
  return true;
}
