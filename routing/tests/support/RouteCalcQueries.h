// The route queries of the route calculation benchmark on the compiled OpenStreetMap extracts,
// shared with the slow test that holds their routes fixed (routing/tests/slow/RouteCalcLinksTest).
#pragma once

#include <cstddef>
#include <iterator>

struct RouteCalcQuery {
  const char* name;
  double fromLat, fromLon, toLat, toLon;
};

struct RouteCalcExtract {
  const char* name;  // short name, for labels
  const char* file;  // the extract (data/ or the shared data's osm/)
  const RouteCalcQuery* queries;
  std::size_t count;
};

// Neubrandenburg: across the town and the country around it, and short routes of 0.5 to 2 km
// between the town's streets.
inline constexpr RouteCalcQuery kNeubrandenburgQueries[] = {
    {"SouthWestToNorthWest", 53.4371346, 13.1700568, 53.6058967, 13.1087246},
    {"CentreToDatzeberg", 53.5575, 13.2610, 53.5700, 13.2900},
    {"OststadtToReitbahn", 53.5530, 13.2930, 53.5450, 13.2400},
    {"BrodaToWeitin", 53.5700, 13.2300, 53.5250, 13.2900},
    {"MonckeshofToLindenberg", 53.5850, 13.2700, 53.5380, 13.2850},
    {"CentreToBurgStargard", 53.5575, 13.2610, 53.4950, 13.3100},
    {"NeuendorfToTollenseSouth", 53.5900, 13.3300, 53.4700, 13.1800},
    {"RingEastToRingWest", 53.5575, 13.2668, 53.5575, 13.2548},
    {"RingEastToZiegelberg", 53.5575, 13.2668, 53.5560, 13.2750},
    {"RingEastToKranich", 53.5575, 13.2668, 53.5650, 13.2650},
    {"RingWestToParkstrasse", 53.5575, 13.2548, 53.5480, 13.2550},
};

// Liechtenstein: along the Rhine valley and up into the mountains.
inline constexpr RouteCalcQuery kLiechtensteinQueries[] = {
    {"BalzersToRuggell", 47.0665, 9.5030, 47.2450, 9.5260},
    {"VaduzToMalbun", 47.1410, 9.5215, 47.1020, 9.6090},
    {"SchaanToMauren", 47.1690, 9.5110, 47.2170, 9.5420},
    {"TriesenToEschen", 47.1070, 9.5280, 47.2110, 9.5220},
    {"TriesenbergToBalzers", 47.1180, 9.5420, 47.0665, 9.5030},
};

inline constexpr RouteCalcExtract kRouteCalcExtracts[] = {
    {"Neubrandenburg", "neubrandenburg-2016.osm.bz2", kNeubrandenburgQueries, std::size(kNeubrandenburgQueries)},
    {"Liechtenstein", "liechtenstein-2013-08-03.osm.pbf", kLiechtensteinQueries, std::size(kLiechtensteinQueries)},
};
