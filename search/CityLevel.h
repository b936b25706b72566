// Level 3: places and place parts by name in the chosen countries (the place name indexes). An
// item is a place or a part with its display name, merged postcode and the area above it.
#pragma once

#include "search/PlaceLevel.h"

class CityLevel : public PlaceLevel {
 public:
  explicit CityLevel(MapDataServer* server = nullptr) : PlaceLevel(1, server) {}

 protected:
  int BuildRoot() override;
  std::vector<const SearchMatch*> PageSource(const std::vector<SearchMatch>& matches) override;
  void BuildRecords(std::vector<std::unique_ptr<PlaceItemReads>>& items, DestinationList& out) override;

 private:
  void BuildPlace(PlaceItemReads& item, DestinationList& out);
  void BuildKeys(PlaceItemReads& item, DestinationList& out);
};
