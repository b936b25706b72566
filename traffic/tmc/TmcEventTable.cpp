#include "traffic/tmc/TmcEventTable.h"

#include <cstddef>

namespace {

// How a range of codes is filled.
enum class Fill : std::uint8_t {
  kPlain,     // every code: main and second type, no quantity
  kFamily,    // groups of six: the event, then the same event for the quantities 1, 2, 4, 6, 10
  kThree,     // every code implies the quantity 3
  kSeries,    // second types running 1, 4, 2, 5, 3, 55, 3, 55 (the second type of the rule unused)
};

struct Rule {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t mainType;
  std::uint16_t secondType;
  Fill fill;
};

constexpr std::uint8_t kFamilyQuantities[6] = {0, 1, 2, 4, 6, 10};
constexpr std::uint16_t kSeriesSecondTypes[8] = {1, 4, 2, 5, 3, 55, 3, 55};

// Ranges of the event list, in its order of update classes; a later rule overrides an earlier one.
constexpr Rule kRules[] = {
    // Level of service: the traffic problem, queues, heavy, slow, free-flowing and lighter traffic.
    {1, 1, 13, 0, Fill::kPlain},
    {2, 2, 2, 0, Fill::kPlain},
    {3, 10, 4, 0, Fill::kPlain},
    {11, 20, 3, 0, Fill::kPlain},
    {21, 30, 2, 0, Fill::kPlain},
    {31, 40, 5, 0, Fill::kPlain},
    {41, 50, 10, 0, Fill::kPlain},
    // Level of service caused by roadworks narrowing the carriageway.
    {51, 56, 21, 20, Fill::kPlain},
    // Codes the table does not list (57 to 60, and the gaps the list leaves between and inside
    // its update classes) are not shown.
    {61, 70, 43, 0, Fill::kPlain},
    {71, 79, 4, 55, Fill::kPlain},
        // Stationary, queuing, slow and heavy traffic for so many kilometres.
    {101, 106, 1, 0, Fill::kFamily},
    {107, 107, 1, 0, Fill::kPlain},
    {108, 113, 2, 0, Fill::kFamily},
    {114, 114, 2, 0, Fill::kPlain},
    {115, 120, 3, 0, Fill::kFamily},
    {121, 121, 3, 0, Fill::kPlain},
    {122, 127, 4, 0, Fill::kFamily},
    {128, 128, 1, 0, Fill::kPlain},
    {129, 129, 1, 0, Fill::kThree},
    {130, 135, 2, 55, Fill::kFamily},
    {136, 138, 1, 55, Fill::kPlain},
    // The same with long delays.
    {139, 139, 1, 7, Fill::kPlain},
    {140, 145, 1, 7, Fill::kFamily},
    {146, 160, 3, 7, Fill::kPlain},
    {161, 180, 4, 8, Fill::kPlain},
    {181, 190, 43, 0, Fill::kPlain},
    // Expected level of service.
    {200, 215, 9, 54, Fill::kPlain},
    {231, 240, 10, 54, Fill::kPlain},
    // Accidents.
    {251, 260, 11, 1, Fill::kPlain},
    {261, 270, 11, 2, Fill::kPlain},
    {271, 276, 12, 1, Fill::kPlain},
    {277, 277, 22, 56, Fill::kPlain},
    // Incidents: vehicles, people, animals and objects on the road, wrong-way drivers.
    {278, 290, 23, 3, Fill::kPlain},
    {301, 310, 24, 3, Fill::kPlain},
    {321, 330, 25, 15, Fill::kPlain},
    {341, 350, 26, 3, Fill::kPlain},
    {361, 370, 27, 3, Fill::kPlain},
    {381, 385, 28, 15, Fill::kPlain},
    // Closures and lane restrictions, for so many kilometres with their queues.
    {401, 401, 14, 0, Fill::kPlain},
    {402, 405, 14, 4, Fill::kPlain},
    {406, 406, 16, 0, Fill::kPlain},
    {407, 407, 17, 0, Fill::kPlain},
    {408, 408, 18, 0, Fill::kPlain},
    {409, 409, 14, 0, Fill::kPlain},
    {410, 415, 14, 1, Fill::kFamily},
    {416, 421, 14, 4, Fill::kFamily},
    {422, 427, 14, 2, Fill::kFamily},
    {428, 433, 14, 5, Fill::kFamily},
    {434, 439, 15, 1, Fill::kFamily},
    {440, 445, 15, 4, Fill::kFamily},
    {446, 460, 15, 3, Fill::kPlain},
    // Slip roads closed (the decoder refuses these messages).
    {471, 471, 16, 0, Fill::kPlain},
    {472, 472, 17, 0, Fill::kPlain},
    {473, 473, 18, 0, Fill::kPlain},
    {474, 474, 16, 0, Fill::kPlain},
    {475, 475, 17, 0, Fill::kPlain},
    {476, 476, 18, 0, Fill::kPlain},
    {477, 477, 16, 0, Fill::kPlain},
    {478, 483, 58, 0, Fill::kPlain},
    {489, 494, 59, 0, Fill::kPlain},
    // Carriageway restrictions: lanes closed, with their queues, and lane control.
    {500, 500, 20, 0, Fill::kPlain},
    {501, 506, 20, 1, Fill::kFamily},
    {507, 512, 20, 4, Fill::kFamily},
    {513, 518, 20, 2, Fill::kFamily},
    {519, 524, 6, 1, Fill::kFamily},
    {525, 530, 6, 4, Fill::kFamily},
    {531, 554, 20, 55, Fill::kPlain},
    {555, 555, 20, 3, Fill::kPlain},
    {556, 556, 20, 1, Fill::kPlain},
    {557, 565, 69, 3, Fill::kPlain},
    {571, 580, 69, 0, Fill::kPlain},
    // Exit and entry restrictions: roads closed towards or from a junction.
    {601, 620, 14, 15, Fill::kPlain},
    {641, 650, 20, 15, Fill::kPlain},
    {665, 675, 14, 0, Fill::kPlain},
    // Roadworks, for so many kilometres with their queues.
    {701, 701, 21, 0, Fill::kPlain},
    {702, 707, 21, 1, Fill::kFamily},
    {708, 713, 21, 4, Fill::kFamily},
    {714, 719, 21, 2, Fill::kFamily},
    {720, 735, 21, 20, Fill::kPlain},
    {761, 770, 21, 0, Fill::kPlain},
    // Obstruction hazards and dangerous situations.
    {901, 901, 22, 0, Fill::kPlain},
    {902, 910, 22, 15, Fill::kPlain},
    {921, 930, 22, 3, Fill::kPlain},
    {946, 946, 22, 19, Fill::kPlain},
    {947, 960, 29, 0, Fill::kPlain},
    {961, 965, 68, 0, Fill::kPlain},
    {971, 980, 70, 0, Fill::kPlain},
    // Road conditions.
    {1001, 1001, 30, 0, Fill::kPlain},
    {1002, 1016, 31, 3, Fill::kPlain},
    {1017, 1040, 32, 11, Fill::kPlain},
    {1041, 1060, 33, 0, Fill::kPlain},
    {1061, 1075, 30, 3, Fill::kPlain},
    // Precipitation, visibility, wind, temperatures and air quality.
    {1101, 1133, 34, 3, Fill::kPlain},
    {1134, 1134, 39, 47, Fill::kPlain},
    {1135, 1145, 35, 3, Fill::kPlain},
    {1151, 1160, 36, 3, Fill::kPlain},
    {1166, 1175, 37, 0, Fill::kPlain},
    {1181, 1190, 38, 0, Fill::kPlain},
    // Fog, smoke and dust reducing visibility.
    {1301, 1315, 34, 0, Fill::kPlain},
    // Forecasts of the level of service, delays, and references to traffic broadcasts.
    {1201, 1220, 54, 0, Fill::kPlain},
    {1231, 1245, 55, 0, Fill::kPlain},
    {1261, 1270, 56, 0, Fill::kPlain},
    // Activities: major events, parking, demonstrations, security alerts.
    {1451, 1470, 40, 0, Fill::kPlain},
    {1501, 1516, 52, 0, Fill::kPlain},
    {1517, 1540, 52, 1, Fill::kPlain},
    {1541, 1550, 41, 0, Fill::kPlain},
    {1561, 1575, 42, 0, Fill::kPlain},
    // Delays, cancellations, border crossings and tolls.
    {1591, 1605, 43, 55, Fill::kPlain},
    {1621, 1635, 44, 0, Fill::kPlain},
    {1651, 1660, 60, 0, Fill::kPlain},
    {1681, 1690, 61, 0, Fill::kPlain},
    // Travel times for so many tens of minutes.
    {1701, 1790, 45, 0, Fill::kFamily},
    {1791, 1794, 45, 0, Fill::kThree},
    // Dangerous and exceptional vehicles and loads; lanes closed for them, with their queues.
    {1801, 1819, 46, 47, Fill::kPlain},
    {1820, 1827, 6, 0, Fill::kSeries},
    {1828, 1835, 20, 0, Fill::kSeries},
    {1850, 1859, 47, 0, Fill::kPlain},
    {1870, 1884, 48, 47, Fill::kPlain},
    // Traffic equipment, size and weight limits, parking restrictions, service areas, car parks.
    {1901, 1915, 49, 0, Fill::kPlain},
    {1931, 1940, 50, 0, Fill::kPlain},
    {1951, 1960, 51, 0, Fill::kPlain},
    {1961, 1961, 62, 0, Fill::kPlain},
    {1962, 1980, 53, 19, Fill::kPlain},
    {1981, 1990, 57, 0, Fill::kPlain},
    // Travel time information, forecasts and cancellations of earlier messages.
    {2000, 2000, 45, 14, Fill::kPlain},
    {2001, 2001, 63, 0, Fill::kPlain},
    {2002, 2002, 64, 0, Fill::kPlain},
    {2003, 2003, 65, 0, Fill::kPlain},
    {2004, 2004, 66, 0, Fill::kPlain},
    {2005, 2005, 67, 0, Fill::kPlain},
    {2006, 2007, 19, 0, Fill::kPlain},
};

}  // namespace

TmcEventTable::TmcEventTable() {
  for (const Rule& rule : kRules) {
    for (int code = rule.first; code <= rule.last; ++code) {
      TmcEventTableEntry& entry = entries_[static_cast<std::size_t>(code)];
      const int offset = code - rule.first;
      entry.mainType = rule.mainType;
      entry.secondType = rule.secondType;
      entry.defaultQuantity = 0;
      switch (rule.fill) {
        case Fill::kPlain:
          break;
        case Fill::kFamily:
          entry.defaultQuantity = kFamilyQuantities[offset % 6];
          break;
        case Fill::kThree:
          entry.defaultQuantity = 3;
          break;
        case Fill::kSeries:
          entry.secondType = kSeriesSecondTypes[offset % 8];
          break;
      }
    }
  }
}

const TmcEventTableEntry& TmcEventTable::At(int code) const {
  static const TmcEventTableEntry kNone{};
  if (code <= 0 || code >= kSize) return kNone;
  return entries_[static_cast<std::size_t>(code)];
}
