// Builds POI blocks (see engine/map/PoiRecordReader.h): records grouped by category in the order
// the categories first appear, packed phone numbers and one object reference table per record
// that has references.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/map/ObjectReference.h"

struct PoiSpec {
  enum class HouseNumber { kNone, kU8, kU16, kText };

  std::uint16_t category = 0;
  std::int32_t x = 0;  // map units, on the block's step grid
  std::int32_t y = 0;
  bool hidden = false;
  std::string name{};
  HouseNumber houseForm = HouseNumber::kNone;
  std::uint32_t houseValue = 0;  // forms kU8 and kU16
  std::string houseText{};       // form kText
  std::string phone{};           // digits, "()+- " only; empty = none
  bool hasStreetCity = false;
  std::string street{};
  std::string city{};
  std::optional<std::string> extraText{};
  std::optional<std::uint32_t> value{};
  std::vector<ObjectReference> references{};
};

// The phone number as nibbles, low nibble first, closed by the end nibble; false for a character
// the packing cannot hold.
bool PackPhoneNumber(const std::string& number, std::vector<std::uint8_t>& out);

class PoiBlockWriter {
 public:
  PoiBlockWriter(std::int32_t originX, std::int32_t originY, std::uint16_t step = 1)
      : originX_(originX), originY_(originY), step_(step == 0 ? 1 : step) {}

  void Add(const PoiSpec& poi) { pois_.push_back(poi); }
  bool Build(std::vector<std::uint8_t>& out, IntRect& bounds);
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  std::int32_t originX_;
  std::int32_t originY_;
  std::uint16_t step_;
  std::vector<PoiSpec> pois_;
  std::string error_;
};
