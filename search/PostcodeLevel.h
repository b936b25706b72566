// Level 2: places by postcode in the chosen countries (the postcode indexes; typed separators
// stay as typed). An item is a place under one postcode.
#pragma once

#include "search/PlaceLevel.h"

class PostcodeLevel : public PlaceLevel {
 public:
  explicit PostcodeLevel(MapDataServer* server = nullptr) : PlaceLevel(0, server) {}

 protected:
  int BuildRoot() override;
  void BuildRecords(std::vector<std::unique_ptr<PlaceItemReads>>& items, DestinationList& out) override;
};
