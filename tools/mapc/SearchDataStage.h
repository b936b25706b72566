// The "search" stage (after "tables", which adds the countries): writes the search places
// (tools/mapc/SearchPlaces.h) as area records, with a street index per place (kind 1, in its part
// entry 0) and per part table entry (kind 3), and gives each country its city-name index (kind 0)
// and postcode index (kind 2). Index keys are what a user types (MakeNameIndexKey).
#pragma once

#include "tools/mapc/MapCompilation.h"

class SearchDataStage : public MapCompilerStage {
 public:
  // Street indexes are laid out in pages (sub-blocks) of at most this many bytes.
  static constexpr std::uint32_t kStreetIndexPage = 1024;
  const char* Name() const override { return "search"; }
  bool Run(MapCompilation& c, std::string& error) override;
};
