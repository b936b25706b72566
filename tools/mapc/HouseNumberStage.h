// House numbers on the road links: every address with a number is projected onto the nearest link
// of the named road its addr:street names; the numbers of each link side become one run (one
// parity, or mixed when both occur), whose direction says whether the numbers grow along the
// link's point order. Addresses whose street is no named road near them are counted and their
// streets listed in the summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapc/MapCompilation.h"

// The value of a house number's leading digits ("12a" 12, "71-75" 71); 0 without digits.
std::uint32_t LeadingNumber(const std::string& text);

class HouseNumberStage : public MapCompilerStage {
 public:
  // How far an address may lie from its street, in map units (about 150 m at 53 degrees).
  static constexpr std::int64_t kMaxDistance = 250;
  const char* Name() const override { return "housenumbers"; }
  bool Run(MapCompilation& c, std::string& error) override;
};
