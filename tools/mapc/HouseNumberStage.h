// House numbers on the road links: every address with a number is projected onto the nearest link
// of the named road its addr:street names, and each link side gets run items that the search reads
// to put a number at a share of the link's length.
//
// The reader places number n of a link side at share (n - min + 1) / (max - min + 2) from the
// link's first point (1 minus that with the direction bit), min and max the smallest and largest
// number that the side's items span, and takes the first link of the street whose items hold n. So
// the stage
// - gives each parity of a side items of its own, cut wherever the street has the number between
//   on another link or side, so that no link holds a number that lies elsewhere;
// - chooses min and max so that the line they make fits where the side's houses really stand
//   (least squares), adding one-number items at the chosen ends that no address of the street
//   carries, when the fit reaches beyond the side's own numbers.
// Where the runs put a number farther than kOwnPositionMetres from its house (a letter's house
// standing away from its bare number, a house far back from its road), the address is also kept
// as an address point (a POI record of category 37 with its number and street) that the search
// reads for the house's own position.
// An address farther than 150 m from its street counts when the street's link lies in the place
// holding the address (up to 500 m). Addresses whose street is no named road near them are counted
// per street for the diagnostics.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/mapc/MapCompilation.h"

// The value of a house number's leading digits ("12a" 12, "71-75" 71); 0 without digits.
std::uint32_t LeadingNumber(const std::string& text);

// One number on a link side, at its share of the link's length from the first point (0-1).
struct SidePlacement {
  std::uint32_t number = 0;
  double share = 0;
};

// The run items of one link side: its numbers, cut into runs of one parity where `elsewhere` (the
// numbers of the street that lie on other link sides, sorted; the side's own numbers may be among
// them) has a number between, and with items at the ends of the fitted span; all with the side's
// direction.
std::vector<MapHouseNumberRun> SideRuns(const std::vector<SidePlacement>& numbers, std::uint8_t side,
                                        std::span<const std::uint32_t> elsewhere,
                                        std::span<const std::uint32_t> streetNumbers);

// Where the search puts number on the link by the link's run items (the first item that holds
// it); false when none does.
bool PlaceByRuns(const RoadLink& link, std::span<const MapHouseNumberRun> runs, std::uint32_t number, MapPoint& at);

class HouseNumberStage : public MapCompilerStage {
 public:
  // How far an address may lie from its street, in map units (about 150 m at 53 degrees).
  static constexpr std::int64_t kMaxDistance = 250;
  // How far when the street's link lies in the place that holds the address (a large building
  // standing back from its street): about 500 m.
  static constexpr std::int64_t kMaxPlaceDistance = 830;
  // How far from its house the runs may put a number before the address keeps its own position.
  static constexpr double kOwnPositionMetres = 50;
  const char* Name() const override { return "housenumbers"; }
  bool Run(MapCompilation& c, std::string& error) override;
};
