// The map compiler's model of what the destination search finds: places (municipalities, and
// named place nodes outside every municipality), their parts (districts and place nodes inside
// them), the areas above them, and per place the part table whose entries group its streets by
// postcode (and, where an entry would hold more than 255 streets, by part). The "places" stage
// builds it from the road network and gives every named link inside a place its code pair; the
// "search" stage writes it as area records and name indexes, and the "pois" stage reads it for the
// POIs' cities and ZIPs. Rules in tools/mapc/README.md (Places and streets).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "tools/mapc/CellIndex.h"
#include "tools/mapc/RoadNetwork.h"

// A street of a part table entry: the links of one named road of the place that lie in the entry.
struct SearchStreet {
  std::string name;
  std::uint32_t key = 0;             // the street's number in its place (from 1), the same in every entry
  std::vector<std::uint32_t> links;  // RoadLink indexes, the central link first
};

struct SearchPartTableEntry {
  std::uint16_t part = 0;  // the place's part the streets lie in (0: the whole place)
  std::string postcode;    // empty: none
  std::vector<SearchStreet> streets;  // by name
  MapPoint point;                     // the middle of the streets' central links
};

// Part 0 stands for the place itself; the others are its districts (kind 1, from admin_level 9
// and 10 areas) and place nodes (kind 3), each below another part of the same record.
struct SearchPart {
  std::uint8_t kind = 1;
  std::uint16_t parent = 0;
  std::string name;
  MapPoint point;
  const NetworkBoundary* area = nullptr;
};

struct SearchPlace {
  std::uint16_t record = 0;
  std::uint8_t country = 0;
  const NetworkBoundary* area = nullptr;  // null: a place of a place node only
  IntRect rect;
  std::vector<SearchPart> parts;
  std::vector<SearchPartTableEntry> partTable;
  std::uint16_t parentRecord = 0;  // the area above (a part of its country's area record); 0 none
  std::uint16_t parentPart = 0;

  bool Contains(const MapPoint& p) const;
  // The part a point of the place lies in: a district whose area holds it, else the nearest place
  // node part, else 0.
  std::uint16_t PartAt(const MapPoint& p) const;
};

// The areas above the places of one country (admin_level 4-7), as parts 1.. of one record whose
// part 0 (kind 2, no name) ends every climb.
struct SearchAreaRecord {
  std::uint16_t record = 0;
  std::uint8_t country = 0;
  std::vector<SearchPart> areas;  // areas[0] is the stand-in part 0
};

struct SearchPlaces {
  std::vector<SearchAreaRecord> areaRecords;
  std::vector<SearchPlace> places;

  // The place (with an area) of the country that holds the point, else null; the first one in
  // the list when areas overlap.
  const SearchPlace* PlaceAt(const MapPoint& p, std::uint8_t country) const;
  // The first place of the country with the name, else null.
  const SearchPlace* PlaceNamed(const std::string& name, std::uint8_t country) const;
  // Lets the two look the places up by cell and name instead of trying each one, until the list
  // changes (a list of another length is searched place by place again).
  void Index();

 private:
  CellIndex areaCells_{1 << 14};
  std::map<std::pair<std::uint8_t, std::string>, std::uint32_t> named_;
  std::size_t indexed_ = 0;  // the length of the list the lookups were made for
};

// A postcode as the map stores it: blanks and a country prefix ("LI-9496", "D-17033") go; what is
// left must be digits of the country's postcode length (Germany 5; Liechtenstein, Austria and
// Switzerland 4; others 3 to 10), else it is junk ("94490" in Liechtenstein) and the answer empty.
std::string MapPostcode(std::string text, std::uint8_t country);

// True when a point lies inside one of the rings.
bool RingsContain(const std::vector<std::vector<NetworkPoint>>& rings, const MapPoint& p);
// The rectangle of every point of the rings.
IntRect RingsRect(const std::vector<std::vector<NetworkPoint>>& rings);
