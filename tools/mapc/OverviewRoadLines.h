// The major roads of an overview level as lines: the links of the road levels below a bound,
// joined end to end into one line wherever links of the same line code and road number meet, so
// that a wide view gets one line per stretch of road instead of one per link between junctions.
// A link joins the line whose end it meets first; a line ends where no unused link of its kind
// meets its end. A line is named with the part of its number that the name category shows, as
// the road layer shows the number of a road. Lines are not simplified and carry no cell.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapwriter/OverviewBlockWriter.h"

class MapCompilation;

std::vector<OverviewLine> OverviewRoadLines(const MapCompilation& c, std::uint8_t roadLevels, std::uint8_t category);
