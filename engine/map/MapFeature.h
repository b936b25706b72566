// What the layer providers hand to the render engine: fixed-capacity lists owned by the render
// engine and emptied for every request (points, line runs, areas, point symbols).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

// A list of fixed capacity: Next gives the next free item (null when full); a provider may roll
// back to a count it saved.
template <typename T>
class FixedList {
 public:
  explicit FixedList(std::uint32_t capacity = 0) : items_(capacity) {}
  std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(items_.size()); }
  std::uint32_t GetCount() const { return count_; }
  T* Next() { return count_ < items_.size() ? &items_[count_++] : nullptr; }
  void RollBack(std::uint32_t count) {
    if (count < count_) count_ = count;
  }
  void Clear() { count_ = 0; }
  // Empties the list and gives every item its initial value again.
  void Reset() {
    for (T& item : items_) item = T();
    count_ = 0;
  }
  T& operator[](std::uint32_t i) { return items_[i]; }
  const T& operator[](std::uint32_t i) const { return items_[i]; }

 private:
  std::vector<T> items_;
  std::uint32_t count_ = 0;
};

struct MapListPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const MapListPoint&, const MapListPoint&) = default;
};

// One line run: first point, second point, then the appended points, which lie contiguously in
// the point list up to the last point (with none appended the last point is the second one).
struct MapFeature {
  static constexpr std::uint8_t kBit0 = 0x01;
  static constexpr std::uint8_t kElementFlag = 0x02;  // the element flag of the attribute entry
  static constexpr std::uint8_t kListD = 0x04;        // the name's record has list D
  static constexpr std::uint8_t kKindMask = 0x38;     // label kind: 8 symbol, 16 name, 32 number
  static constexpr std::uint8_t kSymbolLabel = 0x08;
  static constexpr std::uint8_t kNameLabel = 0x10;
  static constexpr std::uint8_t kNumberLabel = 0x20;

  std::int16_t label = -1;        // index into the label table of its kind; -1 none
  std::int16_t firstPoint = 0;    // point list indexes
  std::int16_t lastPoint = 0;
  std::int16_t secondPoint = 0;
  std::uint8_t appendedPoints = 0;
  std::uint8_t kind = 0;
  std::uint8_t flags = 0;
  std::uint8_t lineAttribute = 0;  // 0-3, or a road class 0-15 for the overlay layer

  void SetBit0(bool on) { SetFlag(kBit0, on); }
  void SetBit1(bool on) { SetFlag(kElementFlag, on); }
  void SetBit2(bool on) { SetFlag(kListD, on); }
  void SetKind8(int index) { SetLabel(index, kSymbolLabel); }
  void SetKind16(int index) { SetLabel(index, kNameLabel); }
  void SetKind32(int index) { SetLabel(index, kNumberLabel); }
  std::uint8_t LabelKind() const { return flags & kKindMask; }

  friend bool operator==(const MapFeature&, const MapFeature&) = default;

 private:
  void SetFlag(std::uint8_t bit, bool on) { flags = static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit); }
  void SetLabel(int index, std::uint8_t kind);
};

std::ostream& operator<<(std::ostream& os, const MapFeature& f);

struct MapAreaItem {
  std::int16_t unused = 0;
  std::int16_t firstPoint = 0;
  std::int16_t pointCount = 0;
  std::uint8_t style = 0;
  friend bool operator==(const MapAreaItem&, const MapAreaItem&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapAreaItem& a);
std::ostream& operator<<(std::ostream& os, const MapListPoint& p);

// A point symbol (20 bytes on the device): label, key pair, position.
struct MapItem {
  static constexpr std::uint32_t kPoiKeyBase = 0x03000000;
  static constexpr std::uint32_t kDestinationKey = 0xFF000000;
  static constexpr std::uint32_t kStopoverKeyBase = 0xFF000010;
  static constexpr std::uint32_t kOverviewSymbolKeyBase = 0xFF0000C9;

  std::int16_t label = -1;
  std::uint32_t key = 0;
  std::uint32_t secondKey = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const MapItem&, const MapItem&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapItem& item);
