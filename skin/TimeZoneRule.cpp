/*
 * Fills a rule's public fields from a constant table that is searched by preset index. The
 * constructor loads preset 0, and SetPreset writes the biases and both transition dates together,
 * so nothing of an earlier preset remains.
 */
#include "skin/TimeZoneRule.h"

#include <cstdint>

namespace {

// A rule rather than a date: {10, 5, 3} means the last Sunday of October at 3:00.
struct Transition {
  int month;
  int week;
  int hour;
};

struct Preset {
  int index;
  // Minutes added to local time to get UTC: with 300, 12:00 local is 17:00 UTC.
  int bias;
  Transition standard;
  Transition daylight;
  int daylightBias;
};

// Europe (0 to 3), North America and the Pacific (10 to 17), Australia (30 to 32).
constexpr Preset kPresets[] = {
    {0, -60, {10, 5, 3}, {3, 5, 2}, -60},   {1, 0, {10, 5, 3}, {3, 5, 2}, -60},
    {2, -120, {10, 5, 3}, {3, 5, 2}, -60},  {3, -120, {10, 5, 3}, {3, 5, 2}, -60},
    {10, 600, {0, 0, 0}, {0, 0, 0}, 0},     {11, 540, {11, 1, 2}, {3, 2, 2}, -60},
    {12, 480, {11, 1, 2}, {3, 2, 2}, -60},  {13, 420, {11, 1, 2}, {3, 2, 2}, -60},
    {14, 360, {11, 1, 2}, {3, 2, 2}, -60},  {15, 300, {11, 1, 2}, {3, 2, 2}, -60},
    {16, 240, {10, 5, 1}, {4, 1, 1}, -60},  {17, 210, {10, 5, 1}, {4, 1, 1}, -60},
    {30, -480, {4, 1, 2}, {10, 5, 2}, 0},   {31, -570, {4, 1, 2}, {10, 5, 2}, -60},
    {32, -600, {4, 1, 2}, {10, 5, 2}, -60},
};

// Every transition falls on a Sunday at minute 0; unlisted fields are 0.
void SetTransition(CalendarTime& date, const Transition& transition) {
  date.year = 0;
  date.month = static_cast<std::int16_t>(transition.month);
  date.day = static_cast<std::int16_t>(transition.week);
  date.dayOfWeek = 0;
  date.hour = static_cast<std::int16_t>(transition.hour);
  date.minute = 0;
  date.second = 0;
}

}  // namespace

TimeZoneRule::TimeZoneRule() { SetPreset(0); }

void TimeZoneRule::SetPreset(int index) {
  for (const Preset& preset : kPresets) {
    // The indexes have gaps, so they cannot serve as array positions: preset 10 is the fifth
    // entry.
    if (preset.index != index) continue;
    bias = preset.bias;
    standardBias = 0;
    daylightBias = preset.daylightBias;
    SetTransition(standardDate, preset.standard);
    SetTransition(daylightDate, preset.daylight);
    return;
  }
}
