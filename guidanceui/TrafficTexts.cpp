/*
 * Supplies the traffic views with text pieces: a property, skin text or distance is looked up or
 * formatted here, and a missing element, property or skin yields the fallback or null instead of
 * stopping the caller.
 */
#include "guidanceui/TrafficTexts.h"

#include "foundation/SkinManager.h"
#include "mapview/DistanceText.h"
#include "skin/SkinElement.h"

namespace traffic_texts {

namespace {
constexpr int kFormatBytes = 1024;
}  // namespace

const char* PropertyOr(SkinElement* element, const char* name, const char* fallback) {
  const char* value = element != nullptr ? element->GetProperty(name) : nullptr;
  return value != nullptr ? value : fallback;
}

std::string Format(const char* format, SkinFormatArguments arguments) {
  char out[kFormatBytes];
  FormatSkinText(out, kFormatBytes, format, arguments);
  return out;
}

const char* SkinText(int number) {
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

std::string DistanceText(std::int32_t kilometres, UnitManager* units) {
  char out[64];
  if (units != nullptr) {
    // The cast makes a negative count huge, -1 becoming 4294967295, so callers must pass zero or
    // more kilometres.
    FormatTrafficDistance(static_cast<std::uint32_t>(kilometres), out, sizeof out, units);
  } else {
    FormatTrafficDistance(static_cast<std::uint32_t>(kilometres), out, sizeof out);
  }
  return out;
}

}  // namespace traffic_texts
