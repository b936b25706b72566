// The "places" stage: builds the search places (tools/mapc/SearchPlaces.h) of the network once the
// links have their block ids, and gives every named link inside a place the code pair of its
// part table entry (the "roads" stage writes it).
#pragma once

#include "tools/mapc/MapCompilation.h"

class PlaceStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "places"; }
  bool Run(MapCompilation& c, std::string& error) override;
};
