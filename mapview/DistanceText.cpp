/*
 * Formats distances as short texts in the caller's buffer, following the unit manager's mode.
 * Number and unit come from separate calls, so both need the same metres to agree on short or long
 * units. The overloads without a manager pass on the program's own.
 */
#include "mapview/DistanceText.h"

#include <cstdio>

#include "app/frame/UnitManager.h"

namespace {

// Below this the short unit applies: 975 m and more round to "1.0 km" or "0.6 mls".
constexpr std::int32_t kShortDistanceLimit = 975;
constexpr double kMetresPerYard = 0.9144;

// The compiler cannot check the format against deduced types, so each caller must match them
// itself. Long texts are cut but stay terminated.
void Write(char* out, std::size_t capacity, const char* format, auto... values) {
  if (out == nullptr || capacity == 0) return;
  std::snprintf(out, capacity, format, values...);
}

// Coarse steps: the nearest multiple of 25 up to 100, of 50 above (halves up).
int CoarseRound(int value) { return value <= 100 ? (value + 12) / 25 * 25 : (value + 25) / 50 * 50; }

// Tenths below ten units, whole units from 9.975 on; value in thousandths of the unit.
void WriteThousandths(char* out, std::size_t capacity, int thousandths) {
  // From 9950 to 9974 the other branch prints "10.0"; from here on it is "10".
  if (thousandths >= 9975) {
    Write(out, capacity, "%d", (thousandths + 500) / 1000);
  } else {
    // Rounding to whole tenths in integers first makes halves go up: 1250 becomes 13 and prints
    // "1.3".
    Write(out, capacity, "%.1f", (thousandths + 50) / 100 * 0.1);
  }
}

}  // namespace

void FormatDistanceNumber(std::int32_t metres, bool coarseSteps, char* out, std::size_t capacity,
                          UnitManager* units) {
  const bool imperial = units != nullptr && units->GetUnitMode() == UnitManager::kImperial;
  if (coarseSteps && metres < kShortDistanceLimit) {
    // Tested before the imperial mode, so miles win over yards.
    if (units != nullptr && units->IsShortInMiles()) {
      Write(out, capacity, "%1.2f", UnitManager::MetresToMiles(metres));
    } else if (imperial) {
      // The unit is the yard: the number must count yards, not metres.
      Write(out, capacity, "%d", CoarseRound(static_cast<int>(metres / kMetresPerYard)));
    } else {
      // 87 gives 75 and 88 gives 100; up to 12 the text is "0".
      Write(out, capacity, "%d", CoarseRound(metres));
    }
    return;
  }
  if (imperial) {
    // 1600 m become 1000 thousandths, shown as "1.0".
    WriteThousandths(out, capacity, static_cast<int>(metres * 0.625));
  } else {
    WriteThousandths(out, capacity, metres);
  }
}

void FormatDistanceUnit(std::int32_t metres, bool longNames, char* out, std::size_t capacity, UnitManager* units) {
  if (units == nullptr) {
    // Clears old text from the buffer.
    Write(out, capacity, "%s", "");
    return;
  }
  const char* unit = metres < kShortDistanceLimit
                         ? (longNames ? units->GetShortUnitName() : units->GetShortUnitSymbol())
                         : units->GetLongUnitSymbol();
  Write(out, capacity, "%s", unit != nullptr ? unit : "");
}

void FormatTrafficDistance(std::uint32_t kilometres, char* out, std::size_t capacity, UnitManager* units) {
  const char* unit = units != nullptr ? units->GetLongUnitSymbol() : nullptr;
  if (unit == nullptr) unit = "";
  if (units == nullptr || units->GetUnitMode() != UnitManager::kImperial) {
    Write(out, capacity, "%u %s ", kilometres, unit);
    return;
  }
  const double miles = UnitManager::KmToMiles(kilometres);
  if (miles >= 9.95) {
    // One decimal could print "10.0" here; adding 0.05 lifts 9.96 past 10 before the fraction is
    // cut.
    Write(out, capacity, "%d %s ", static_cast<int>(miles + 0.05), unit);
  } else {
    Write(out, capacity, "%.1f %s ", miles, unit);
  }
}

void FormatDistanceNumber(std::int32_t metres, bool coarseSteps, char* out, std::size_t capacity) {
  // The manager is fetched on each call, never kept.
  FormatDistanceNumber(metres, coarseSteps, out, capacity, UnitManager::Instance());
}

void FormatDistanceUnit(std::int32_t metres, bool longNames, char* out, std::size_t capacity) {
  FormatDistanceUnit(metres, longNames, out, capacity, UnitManager::Instance());
}

void FormatTrafficDistance(std::uint32_t kilometres, char* out, std::size_t capacity) {
  FormatTrafficDistance(kilometres, out, capacity, UnitManager::Instance());
}
