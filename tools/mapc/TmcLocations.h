// The TMC location tables the map compiler derives from the road network (the "tmc" stage): per
// map country with a TMC country code, the point locations of its motorways, trunk, primary and
// secondary roads. Kept in the compilation for the listing beside the map and for tests.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/MapPoint.h"

struct TmcDerivedLocation {
  std::uint16_t code = 0;
  std::string road;  // the road's ref as typed, else its name
  std::string name;
  // The junction nodes (RoadNetwork node indexes) of the location on the path of each travel
  // direction d (index 1: direction 1, from the road's first end to its last), in travel order.
  std::vector<std::uint32_t> nodes[2];
  MapPoint point;  // of the first direction-1 node
  std::uint16_t neighbour[2] = {0, 0};  // upstream location for traffic of direction d
  std::string firstText;   // the end direction-1 traffic comes from
  std::string secondText;  // the end it heads for
  // The d-list: link ids (bit 27 set against the drawing order) in travel order, from the
  // neighbour's junction to this one, then the links inside a merged junction (point flag).
  std::vector<std::uint32_t> links[2];
  std::vector<bool> pointLinks[2];
};

struct TmcDerivedTable {
  std::uint8_t country = 0;     // the map's country number
  std::uint8_t tmcCountry = 0;  // its TMC country code, the table's country key
  std::uint8_t tableNumber = 0;
  std::vector<TmcDerivedLocation> locations;
  std::uint32_t roadsWithoutPath = 0;  // roads left out: no drivable path end to end each way
};

// The listing: one line per location.
void WriteTmcListing(std::ostream& os, const std::vector<TmcDerivedTable>& tables);
