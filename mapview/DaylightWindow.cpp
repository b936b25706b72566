#include "mapview/DaylightWindow.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>

DaylightWindow DaylightWindow::Compute(double latitude, double longitude, int dayOfYear) {
  constexpr double kPi = std::numbers::pi;
  DaylightWindow window;
  const double n = static_cast<double>(static_cast<std::uint16_t>(dayOfYear));
  // Only the north is capped: north of it the winter keeps a short twilight day instead of a
  // polar night.
  const double phi = latitude > kLatitudeCap ? kCappedLatitude : latitude;
  const double phiRad = (kPi * phi) * (1.0 / 180.0);
  const double declination = 0.40954 * std::sin(0.0172 * (n - 79.34974));
  const double twilight = std::sin(kPi * (-1.0 / 30.0));  // sin(-6 degrees)
  const double cosHourAngle =
      (twilight - std::sin(phiRad) * std::sin(declination)) / (std::cos(phiRad) * std::cos(declination));
  window.equationOfTimeHours =
      -0.1752 * std::sin(0.03343 * n + 0.5474) - 0.134 * std::sin(0.018234 * n - 0.1939);
  // Outside -1..1 the sun never crosses -6 degrees that day: below -1 it stays above (midsummer
  // north of about 60.5 degrees), above +1 it stays below.
  if (cosHourAngle < -1.0) {
    window.kind = kAlwaysDay;
    return window;
  }
  if (cosHourAngle > 1.0) {
    window.kind = kAlwaysNight;
    return window;
  }
  if (std::isnan(cosHourAngle)) return window;
  window.halfDayHours = 12.0 * std::acos(cosHourAngle) / kPi;
  const double z = (15.0 - longitude) * (1.0 / 15.0);
  window.start = ((12.0 - window.halfDayHours) - window.equationOfTimeHours) + z - 1.0;
  window.end = ((12.0 + window.halfDayHours) - window.equationOfTimeHours) + z - 1.0;
  window.kind = kWindow;
  return window;
}

bool DaylightWindow::IsDayAt(double hours) const {
  switch (kind) {
    case kAlwaysDay:
      return true;
    case kAlwaysNight:
    case kUnknown:
      return false;
    case kWindow:
      break;
  }
  double sinceStart = std::fmod(hours - start, 24.0);
  if (sinceStart < 0.0) sinceStart += 24.0;
  return sinceStart <= end - start;
}

std::ostream& operator<<(std::ostream& os, const DaylightWindow& w) {
  static const char* const kKinds[] = {"window", "always day", "always night", "unknown"};
  os << "DaylightWindow{" << kKinds[w.kind];
  if (w.kind == DaylightWindow::kWindow) os << " " << w.start << ".." << w.end;
  return os << "}";
}
