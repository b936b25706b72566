// The name record of one route segment as the map answers it, with the two lists the route leg
// reads beyond the plain record view: the labelled names (road numbers with their direction and
// kind flags) and the short name kept at the address of list D. Both are bounded by the copied
// name part.
#pragma once

#include <cstdint>

#include "engine/mapserver/MapRequestResults.h"

class SegmentNameRecord : public MapNameRecordCopy {
 public:
  // The i-th labelled name with its flag byte and its name code; null beyond the list.
  const char* GetLabel(std::uint32_t i, std::uint8_t* flags, std::uint8_t* nameCode) const;
  std::uint32_t GetLabelCount() const { return GetPart2Count(); }
  // The text at list D's address; null when there is no list D or its text is not terminated
  // inside the part.
  const char* GetShortName() const;
};
