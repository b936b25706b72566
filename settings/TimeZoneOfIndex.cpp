#include "settings/TimeZoneOfIndex.h"

#include "skin/TimeZoneRule.h"

TimeZoneRecord TimeZoneRecordOfIndex(int index) {
  // A fresh rule starts as zone 0, and a preset index it does not know leaves it so.
  TimeZoneRule rule;
  rule.SetPreset(index);
  TimeZoneRecord zone;
  zone.baseBias = rule.bias;
  zone.standardBias = rule.standardBias;
  zone.daylightBias = rule.daylightBias;
  zone.standardTransition = rule.standardDate;
  zone.daylightTransition = rule.daylightDate;
  return zone;
}
