/*
 * Turns the trip's sums into four short texts and writes them into the skin. Refresh collects the
 * unit mode, the unit symbol and the time, hands them to Format, which touches no elements, and
 * sets each text on the element of that name if the skin has one. A tap on the reset button
 * empties the trip and runs the same Refresh.
 */
#include "guidanceui/TripInfoView.h"

#include <cstdio>
#include <cstring>

#include "app/frame/UnitManager.h"
#include "guidanceui/TripComputer.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"

namespace {

template <typename... Args>
std::string Print(const char* format, Args... args) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), format, args...);
  return buffer;
}

}  // namespace

TripInfoView::Texts TripInfoView::Format(const TripComputer::Trip& trip, bool imperial, const char* longUnit,
                                         std::uint32_t now) {
  Texts texts{kNoValue, kNoValue, kNoValue, kNoValue};
  // An empty trip leaves dashes in all four fields. Later only the average can keep them, while
  // start and last counted time are equal and there is no span to divide by.
  if (trip.IsEmpty()) return texts;
  const char* unit = longUnit != nullptr ? longUnit : "";
  const std::uint32_t distance = trip.distance;
  const std::uint32_t start = trip.startTime;
  const std::uint32_t last = trip.lastTime;
  if (imperial) {
    // x holds thousandths of a mile: 3106 prints as 3.1, while 12400 has reached ten miles and
    // prints as 12.
    const int x = static_cast<int>(UnitManager::MetresToMiles(distance) * 1000.0);
    texts.distance = x < 10000 ? Print("%d.%d %s", x / 1000, (x / 100) % 10, unit) : Print("%d %s", x / 1000, unit);
    texts.maxSpeed = Print("%d mph", static_cast<int>(UnitManager::KmToMiles(trip.maxSpeed)));
    if (start < last) {
      // Metres per second truncated first, then km/h in whole numbers.
      const std::uint32_t kmh = distance / (last - start) * 36 / 10;
      texts.averageSpeed = Print("%d mph", static_cast<int>(UnitManager::KmToMiles(kmh)));
    }
  } else {
    texts.distance = distance < 10000 ? Print("%d.%d %s", distance / 1000, (distance / 100) % 10, unit)
                                      : Print("%d %s", distance / 1000, unit);
    texts.maxSpeed = Print("%d km/h", trip.maxSpeed);
    if (start < last) {
      texts.averageSpeed = Print("%d km/h", static_cast<int>(static_cast<double>(distance) / (last - start) * 3.6));
    }
  }
  // Measured up to now, not to the last counted fix, so the time runs on while the vehicle stands.
  // With s = 5430 the hours are 1 and the minutes 90 - 60 = 30, shown as "1:30 h".
  const std::uint32_t s = now - start;
  const std::uint32_t minutes = s / 60 - (s / 3600) * 60;
  texts.time = Print("%u:%u%u h", s / 3600, minutes / 10, minutes % 10);
  return texts;
}

void TripInfoView::Refresh() {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  if (root == nullptr) return;
  UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
  const bool imperial = units != nullptr && units->GetUnitMode() == UnitManager::kImperial;
  const char* longUnit = units != nullptr ? units->GetLongUnitSymbol() : (imperial ? "mi" : "km");
  const Texts texts = Format(trip_.GetTrip(), imperial, longUnit, TripComputer::Now());
  const std::pair<const char*, const std::string*> fields[] = {
      {"TDist", &texts.distance}, {"TMax", &texts.maxSpeed}, {"TAve", &texts.averageSpeed}, {"TTime", &texts.time}};
  for (const auto& [name, text] : fields) {
    if (SkinElement* element = root->FindChildByName(name)) element->SetText(text->c_str(), true);
  }
}

bool TripInfoView::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr || message->type != SkinMessage::kTapAction) return false;
  const char* name = element->GetName();
  if (name == nullptr || std::strcmp(name, kResetButton) != 0) return false;
  trip_.Reset();
  Refresh();
  return true;
}
