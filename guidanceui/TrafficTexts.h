// What the traffic views share to build their texts: skin texts and element properties that may be
// missing, and skin texts used as formats, filled through the checked formatter.
#pragma once

#include <cstdint>
#include <string>

#include "skin/SkinTextFormat.h"

class SkinElement;
class UnitManager;

namespace traffic_texts {

inline bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }
// The element's property, or the fallback when the element or the property is missing.
const char* PropertyOr(SkinElement* element, const char* name, const char* fallback);
// The format with the arguments; only the conversions that fit are filled.
std::string Format(const char* format, SkinFormatArguments arguments);
// The skin text of that number, null when there is none.
const char* SkinText(int number);
// Whole kilometres as the traffic texts show them ("12 km "), in the units' mode (the program's
// without units).
std::string DistanceText(std::int32_t kilometres, UnitManager* units);

}  // namespace traffic_texts
