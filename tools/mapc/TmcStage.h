// The "tmc" stage: derives a TMC location table for every map country with a known TMC country
// code from its motorways, trunk, primary and secondary roads, and adds it to the file with the
// location table writer (see tools/mapc/README.md, "TMC location tables"). It runs after "tables",
// which adds the countries, when every link has its block id and element index.
#pragma once

#include <cstdint>

#include "tools/mapc/MapCompilation.h"

class TmcStage : public MapCompilerStage {
 public:
  // The TMC country code of a map country number; 0 when none is known.
  static std::uint8_t TmcCountryCode(std::uint8_t country);

  const char* Name() const override { return "tmc"; }
  bool Run(MapCompilation& compilation, std::string& error) override;
};
