// What the free destination input reads and writes of the POI input: the texts of a search by
// name, the chosen search mode with its categories, the stored POI name and the record it builds.
// The POI input's controller provides it; the free input only borrows it.
#pragma once

#include <cstdint>

#include "destination/freeinput/DestinationBuilder.h"
#include "foundation/String.h"

class PoiCategoryNode;

class PoiInputState : public DestinationBuilder {
 public:
  // Search modes: 1 by name, 2 around a place.
  static constexpr std::int32_t kByName = 1;
  static constexpr std::int32_t kAround = 2;

  // Reads the stored POI name again into poiName.
  virtual void LoadPoiName() = 0;

  String poiName;
  String poiCountry;
  String poiCity;
  String poiAreaCode;
  String poiSuburb;
  std::int32_t requestedMode = 0;
  // Nodes of the POI category configuration; not owned.
  const PoiCategoryNode* byNameCategory = nullptr;
  const PoiCategoryNode* aroundCategory = nullptr;
};
