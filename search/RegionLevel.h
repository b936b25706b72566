// Level 1 of the address input: its root visits every usable map file and chosen country but
// opens no name index, so typing moves nowhere, the count is 0 and no items come. It holds the
// context like the other levels.
#pragma once

#include "search/AddressLevelBase.h"

class RegionLevel : public AddressLevelBase {
 public:
  explicit RegionLevel(MapDataServer* server = nullptr) : AddressLevelBase(1, server) {}

 protected:
  int BuildRoot() override;
  void BuildItems(const std::vector<SearchMatch>&, DestinationList*, int, int) override {}
};
