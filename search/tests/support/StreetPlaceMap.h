// A map of streets with house numbers in places whose part tables and street indexes are written
// as the map compiler writes them (one index of the whole place, one per part table entry, the
// own index of a record of part keys), for the street and house-number levels.
//
// Roads of block 300, element e is link (300 << 8) | e:
//   e0-e3 GREIFSTRASSE, chained west to east from (0,0) to (4000,0); runs 1-9 odd on e3
//   e4    MARKT from (1000,0) north to (1000,1000); 1-99 every number
//   e5    HOLZWEG (6000,0)-(7000,0); no numbers
//   e6    STARGARDER STRASSE (0,5000)-(1000,5000); 1-21 odd
//   e7    STARGARDER STRASSE (0,9000)-(1000,9000); 2-10 even
//   e8    GREIFSTRASSE (2000,9000)-(3000,9000); no numbers
//   e9    RIVOLI (0,-5000)-(1000,-5000)
// Country 49:
//   record 20 NEUBRANDENBURG, part 1 OSTSTADT (below part 0), part 2 DATZEBERG (below part 1);
//     entry 0 (part 0, 17033): GREIFSTRASSE (key 1; e1, e0, e2, e3), HOLZWEG (key 2; e5)
//     entry 1 (part 1, 17036): GREIFSTRASSE (key 1; e3), MARKT (key 3; e4)
//     entry 2 (part 2, 17034): STARGARDER STRASSE (key 4; e6)
//     the index of the whole place only with wholeIndex
//   record 22 BURG STARGARD, entry 0 (part 0, 17094): STARGARDER STRASSE (key 1; e7),
//     GREIFSTRASSE (key 2; e8)
//   record 21 NB-STARGARD, a record of part keys (20 entry 0, 22 entry 0) with an index of its own
// Country 33: record 30 PARIS, entry 0 without a postcode (as some maps hold their places):
//   RUE DE RIVOLI (key 1; e9), indexed as RIVOLI.
// Address points (POI category 37): GREIFSTRASSE 3b at (3500,300) and (3800,-600), HOLZWEG 3a at
// (3300,100), GREIFSTRASSE 9 at (3900,1500).
#pragma once

#include <cstdint>
#include <vector>

#include "routing/DestinationRecord.h"

struct StreetPlaceMap {
  static constexpr std::uint32_t kBlock = 300;
  static constexpr std::uint32_t Link(std::uint32_t element) { return (kBlock << 8) | element; }
  static std::vector<std::uint8_t> Build(bool wholeIndex = true);
  // A place as the city level gives it: country 49 (33 for record 30), file 0, the place record,
  // the part, and the ids of the part table entries given.
  static DestinationRecord Place(std::uint16_t record, std::uint16_t part, const std::vector<std::uint32_t>& entries);
};
