/*
 * Turns a bar length wanted in pixels into a round distance, its label and the length that shows
 * it. The distance is taken in the display unit (metres, yards or thousandths of a mile), cut to
 * at most three digits with its power of ten kept apart, and rounded to a step. Label and pixels
 * both come from that rounded pair, so they agree.
 */
#include "mapview/ScaleBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/frame/UnitManager.h"

namespace {

// The round distances a bar may show, in display units before the power of ten.
constexpr std::int64_t kSteps[] = {25, 50, 75, 100, 150, 200, 300, 400, 500, 750, 1000};

constexpr double kMilesPerKilometreTimesThousand = 0.625;  // f counts thousandths of a mile
constexpr double kMetresPerThousandthMile = 1.6;
constexpr double kYardsPerMetre = 1.0936133;
constexpr double kMetresPerYard = 0.9144;
// Yards stay below a thousand, so that the label and the bar agree and never read "1 mls".
constexpr std::int64_t kMostYards = 999;

// The largest step not above f, but never less than 25 for a small f: 170 gives 150, 10 gives 25.
std::int64_t RoundStep(std::int64_t f) {
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    if (kSteps[i] > f) return i == 0 ? kSteps[0] : kSteps[i - 1];
  }
  return f;
}

std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

ScaleBar ScaleBar::Compute(std::uint32_t metresPerPixel, int minPixels, UnitManager* units) {
  ScaleBar bar;
  if (metresPerPixel == 0) return bar;
  const std::int64_t e = std::int64_t{metresPerPixel} * minPixels;
  const bool imperial = units != nullptr && units->GetUnitMode() == UnitManager::kImperial;
  const bool miles = imperial && e >= 1001;
  const bool yards = imperial && !miles && !units->IsShortInMiles();
  std::int64_t f = e;
  double factor = 1.0;
  if (miles) {
    f = static_cast<std::int64_t>(static_cast<double>(e) * kMilesPerKilometreTimesThousand);
    factor = kMetresPerThousandthMile;
  } else if (yards) {
    f = std::min(static_cast<std::int64_t>(static_cast<double>(e) * kYardsPerMetre), kMostYards);
    factor = kMetresPerYard;
  }
  std::int64_t p = 1;
  while (f > 1000) {
    p *= 10;
    f /= 10;
  }
  f = RoundStep(f);
  // Rounding can leave 1000; it becomes 100 with one more power of ten, so that the label reads "1
  // km" and not "1000 m".
  while (f > 999) {
    p *= 10;
    f /= 10;
  }

  const char* longSymbol = units != nullptr ? units->GetLongUnitSymbol() : "km";
  const int fi = static_cast<int>(f);
  // 1700 m arrives here as f 150 and p 10; whole kilometres would lose the half, so the next
  // branch writes "1,5". From p 100 on, p * f is a whole number of thousands.
  if (p != 1 && (p != 10 || f % 100 == 0)) {
    bar.label = Format("%d %s", static_cast<int>(p * f / 1000), longSymbol);
  } else if (p == 10) {
    bar.label = Format("%d,5 %s", fi / 100, longSymbol);
  } else if (miles) {
    // Thousandths of a mile: 500 reads "0,5", 750 "0,75".
    bar.label = f % 100 == 0 ? Format("0,%d mls", fi / 100) : Format("0,%02d mls", fi / 10);
  } else if (units == nullptr) {
    bar.label = Format("%d %s", fi, "m");
  } else if (imperial && units->IsShortInMiles()) {
    bar.label = Format("%1.2f %s", UnitManager::MetresToMiles(static_cast<double>(f)), longSymbol);
  } else {
    bar.label = Format("%d %s", fi, units->GetShortUnitSymbol());
  }
  // The factor leads back to metres: 500 thousandths of a mile are 800 m, or 80 pixels at 10
  // metres per pixel.
  bar.pixels = static_cast<int>(std::lround(static_cast<double>(p * f) * factor / metresPerPixel));
  return bar;
}
