// The distance texts of the guidance screens and of the traffic messages, in the display units of
// the unit manager. A null unit manager formats metric numbers with no unit.
//
// The number and the unit are separate so that each screen joins them its own way: the distance
// box and the map area put a blank after numbers of up to three characters ("350 m", "10.0km").
#pragma once

#include <cstddef>
#include <cstdint>

class UnitManager;

// Below 975 m with coarse steps: metres rounded to 25 up to 100 and to 50 above (yards in the
// imperial mode, miles with two decimals when short distances are in miles); otherwise
// kilometres or miles with one decimal below ten, whole ones from ten on. The text is cut to the
// buffer's capacity.
void FormatDistanceNumber(std::int32_t metres, bool coarseSteps, char* out, std::size_t capacity,
                          UnitManager* units);
// The unit that goes with that number: the short symbol (or name) below 975 m, the long symbol
// from there on; empty without a unit manager.
void FormatDistanceUnit(std::int32_t metres, bool longNames, char* out, std::size_t capacity, UnitManager* units);
// Whole kilometres as the traffic texts show them, always ending with a blank: "12 km ",
// "7.5 mls ", "10 mls ".
void FormatTrafficDistance(std::uint32_t kilometres, char* out, std::size_t capacity, UnitManager* units);

// The same with the running program's unit manager (UnitManager::Instance).
void FormatDistanceNumber(std::int32_t metres, bool coarseSteps, char* out, std::size_t capacity);
void FormatDistanceUnit(std::int32_t metres, bool longNames, char* out, std::size_t capacity);
void FormatTrafficDistance(std::uint32_t kilometres, char* out, std::size_t capacity);
