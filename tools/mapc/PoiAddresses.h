// Where a POI's address comes from (rules in tools/mapc/README.md, Points of interest): its street
// and ZIP texts, or the link of the nearest named road; its place as an entry of its block's city
// table, or its own city text outside every place. Also the postcode points (category 36), one per
// postcode of a country's part tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/mapc/CellIndex.h"
#include "tools/mapc/MapCompilation.h"
#include "tools/mapc/PooledText.h"

// A country's POIs and address points are looked up at once: the texts are shared copies.
struct PoiAddress {
  bool texts = true;      // street and ZIP texts; else the link
  PooledText street;
  PooledText zip;
  std::uint32_t link = 0;  // full link id (texts false)
  bool inPlace = false;    // a city table entry; else the own city text
  std::uint16_t cityRecord = 0;
  std::uint16_t cityPart = 0;
  PooledText city;         // the own city text
};

class PoiAddressFinder {
 public:
  // How far the nearest named road may lie (metres on the ground).
  static constexpr double kRoadReach = 200;

  explicit PoiAddressFinder(const MapCompilation& c);
  PoiAddress Find(const NetworkPoi& poi) const;
  // The postcode points of every country, as POIs of category 36 (name and postcode = the code).
  std::vector<NetworkPoi> PostcodePoints() const;

 private:
  struct Hit {
    std::uint32_t link = 0;
    double distance2 = -1;
  };
  Hit NearestNamedLink(const MapPoint& p, std::uint8_t country) const;
  std::string PostcodeAreaAt(const MapPoint& p, std::uint8_t country) const;

  const MapCompilation& c_;
  std::vector<std::uint32_t> linkIds_;
  std::int32_t cell_ = 512;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> grid_;  // (cell key, link), sorted
  CellIndex postcodeAreas_{1 << 14};  // the postcode boundaries, by their rectangles
};
