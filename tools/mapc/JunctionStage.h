// Works out what the guidance reads at junctions (between "routing" and "roads", once every link
// has its id): node kinds, links inside junctions, slip roads, roundabout rings, the two
// carriageways of divided roads and the lanes of turn:lanes. See tools/mapc/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapc/JunctionData.h"
#include "tools/mapc/MapCompilation.h"

class JunctionStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "junctions"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// Links no longer than this (metres) may be links inside a junction.
constexpr std::uint32_t kMaxInsideLinkMetres = 32;

// The junction data of a network; linkIds holds the full id of every link (index = RoadLink).
JunctionData BuildJunctionData(const RoadNetwork& network, const std::vector<RoadLink>& links,
                               const std::vector<std::uint32_t>& linkIds);

// The arrow kinds of a turn:lanes value, lane by lane from left to right; empty when the value
// names no lane. Unknown arrows count as unmarked.
std::vector<std::vector<std::uint8_t>> ParseTurnLanes(std::string_view value);
