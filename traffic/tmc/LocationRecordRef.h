// One location record found in one map file's location table: the location's entry and body in
// its loaded location block. The cursor that lists a record owns it.
#pragma once

#include <cstdint>

#include "engine/map/BlockKey.h"
#include "traffic/tmc/TmcLocationView.h"

class TmcTableOccurrence;

struct LocationRecordRef {
  std::uint16_t code = 0;
  std::uint8_t shared = 0;         // the block belongs to another record: not released through this one
  TmcLocationView location;        // entry and body, while the block is held
  BlockKey key;                    // of the location block
  TmcTableOccurrence* occurrence = nullptr;  // the table in the file the record came from

  bool HoldsBlock() const { return location.IsUsable(); }
};
