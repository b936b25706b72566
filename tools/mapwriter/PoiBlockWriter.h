// Builds POI blocks (see engine/map/PoiRecordReader.h): records grouped by category in the order
// the categories first appear, the block's link and city tables, packed phone numbers and one
// object reference table per record that has references.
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
  std::optional<std::uint32_t> objectId{};  // a POI standing for that map object: hidden, id in place of x and y
  std::uint8_t cityIndex = 0;  // the block's city table entry (ignored with extraText, the POI's own city)
  std::uint8_t linkIndex = 0;  // without street and ZIP: the block's link table entry of the POI's link
  std::uint8_t linkLow = 0;    // and the link id's low byte
  std::string name{};
  HouseNumber houseForm = HouseNumber::kNone;
  std::uint32_t houseValue = 0;  // forms kU8 and kU16
  std::string houseText{};       // form kText
  std::string phone{};           // digits, "()+- " only; empty = none
  bool hasStreetCity = false;
  std::string street{};
  std::string city{};  // read as the ZIP by the destination search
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
  void SetCountryCode(std::uint8_t code) { countryCode_ = code; }
  // Link table entries: full link ids, of which the low byte is dropped (the records keep it).
  void SetLinks(std::vector<std::uint32_t> links) { links_ = std::move(links); }
  struct CityEntry {
    std::uint16_t cityRecord = 0;
    std::uint16_t partNumber = 0;
  };
  void SetCities(std::vector<CityEntry> cities) { cities_ = std::move(cities); }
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
  std::uint8_t countryCode_ = 0;
  std::vector<std::uint32_t> links_;
  std::vector<CityEntry> cities_;
  std::string error_;
};
