// The compiler's reading of OpenStreetMap tags: which ways are roads and with what class, level,
// speed and direction; which objects are points of interest and of which category; which closed
// ways are overview areas; country numbers from ISO codes; phone numbers the map can hold. The
// choices are documented in tools/mapc/README.md.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/mapc/RoadNetwork.h"

// The tags of one object (views into the reader's buffer, or into literals in tests).
class OsmTags {
 public:
  OsmTags() = default;
  OsmTags(std::initializer_list<std::pair<std::string_view, std::string_view>> tags) : tags_(tags) {}
  void Add(std::string_view key, std::string_view value) { tags_.emplace_back(key, value); }
  void Clear() { tags_.clear(); }
  bool Empty() const { return tags_.empty(); }
  // The value of a key; empty when absent.
  std::string_view Get(std::string_view key) const;
  bool Has(std::string_view key) const;

 private:
  std::vector<std::pair<std::string_view, std::string_view>> tags_;
};

// One-way direction of a way.
enum class OneWay { kNo, kForward, kBackward };

// What cars may do on a way by its access tags (motorcar, motor_vehicle, vehicle, access; the
// most specific one tagged decides): drive it, use it only to start or end there, or not at all.
enum class CarAccess { kOpen, kDestination, kClosed };
CarAccess CarAccessOf(const OsmTags& tags);

// How a restriction relation applies to cars: kNone (not a restriction for cars, or excepted
// for them), kNo (no_*), kOnly (only_*), kConditional (only a conditional restriction).
enum class RestrictionKind { kNone, kNo, kOnly, kConditional };
RestrictionKind RestrictionKindOf(const OsmTags& tags);

// A road's attributes from its tags; false when the way is not a road the map holds. reversed is
// set for a one-way road open only against its drawing direction (the compiler turns it round).
bool ClassifyRoad(const OsmTags& tags, RoadAttributes& out, bool& reversed);
// The default speed (km/h) of a class, and of a ramp of it.
std::uint8_t DefaultSpeed(RoadClass c, bool ramp);
// The road level of a class.
std::uint8_t RoadLevel(RoadClass c);
// The drawn element kind (1-7) of a class.
std::uint8_t ElementKind(RoadClass c);
// The fastest road speed (km/h) a link can hold; roads without a limit get it.
constexpr std::uint8_t kTopSpeedKmh = 152;
// maxspeed values: km/h numbers, "N mph", a few country zone names, "walk", "none"; 0 when unknown,
// at most kTopSpeedKmh.
std::uint8_t ParseMaxSpeed(std::string_view value);

// POI categories: map item keys are 0x03000000 + code.
constexpr std::uint16_t kPoiCategoryPostcode = 36;  // reserved for postcode points
constexpr std::uint16_t kPoiCategoryAddress = 37;   // reserved for address points
struct PoiCategory {
  std::uint16_t code;
  const char* name;
};
const std::vector<PoiCategory>& PoiCategories();
// The category of a tagged object; 0 when it is no POI.
std::uint16_t PoiCategoryOf(const OsmTags& tags);

// The overview area style of a closed way or multipolygon; false when it is none.
bool AreaStyleOf(const OsmTags& tags, AreaStyle& style);

// The system's country number of an ISO 3166-1 alpha-2 code (either case); 0 when unknown.
std::uint8_t CountryNumberOfIso(std::string_view iso2);

// The road-number class of a road number as the map stores it ("B96"): the typed-name kind it
// is written with, which with the country picks the number's shield and signpost colours. In
// Germany (49) the letter tells: "A" Autobahn 2, "B" Bundesstrasse 3, "L" Landesstrasse 4, "K"
// Kreisstrasse 5; every other number, and every other country's, is 2.
std::uint8_t RoadNumberClass(std::uint8_t country, std::string_view number);

// The first number of a phone tag reduced to the characters the map's phone packing holds
// (digits, "()+- "); other characters are dropped, a "/" or "." becomes a blank, runs of blanks
// collapse. Empty when no digit is left.
std::string PhoneForMap(std::string_view value);
