// The "search" stage (after "tables", which adds the countries): writes the search places
// (tools/mapc/SearchPlaces.h) as area records, with a street index per place (kind 1, in its part
// entry 0) and per part table entry (kind 3), and gives each country its city-name index (kind 0)
// and postcode index (kind 2). Index keys are what a user types (MakeNameIndexKey).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapc/MapCompilation.h"
#include "tools/mapwriter/NameIndexWriter.h"

// The links a street's reference names: of the street's links (its central link first), the first
// one of each connected stretch. The search walks a street from these links through the links that
// meet at their ends and carry its name, so a street interrupted by a road of another name (or by
// a gap in the data) needs one link of each stretch; the few bytes a part table entry has for
// further links are kept for those.
std::vector<std::uint32_t> StreetStretchStarts(const std::vector<RoadLink>& links, const std::vector<std::uint32_t>& street);

// The entries of one postcode's leaf in the postcode index. Each place with the postcode has one,
// in the single form (its position) when they all fit a node area that way, else in the place
// form (record and part, 4 bytes instead of 13; the search reads the position from the record);
// beyond what even that form fits, the first ones are kept.
std::vector<NameIndexEntry> PostcodeLeaf(const std::vector<NameIndexEntry>& singles);

class SearchDataStage : public MapCompilerStage {
 public:
  // Street indexes are laid out in pages (sub-blocks) of at most this many bytes.
  static constexpr std::uint32_t kStreetIndexPage = 1024;
  const char* Name() const override { return "search"; }
  bool Run(MapCompilation& c, std::string& error) override;
};
