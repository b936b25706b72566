#include "foundation/TimeZone.h"

#include <ostream>

namespace {

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && CalendarTime::IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The rule's day in the given year: the n-th weekday of the month, 5 (or a missing 5th) the last.
int RuleDay(const CalendarTime& rule, int year) {
  int first = (DayOfWeekIndex(year, rule.month) + 1) % 7;  // weekday of the 1st
  int occurrence = rule.day < 1 ? 1 : (rule.day > 5 ? 5 : rule.day);
  int d = 1 + (rule.dayOfWeek - first + 7) % 7 + 7 * (occurrence - 1);
  while (d > DaysInMonth(year, rule.month)) d -= 7;
  return d;
}

bool Before(const CalendarTime& a, const CalendarTime& b) {
  const int av[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int bv[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; ++i) {
    if (av[i] != bv[i]) return av[i] < bv[i];
  }
  return false;
}

}  // namespace

bool TimeZoneRecord::HasDaylightRules() const {
  return standardTransition.month >= 1 && standardTransition.month <= 12 && daylightTransition.month >= 1 &&
         daylightTransition.month <= 12;
}

CalendarTime ResolveTimeZoneTransition(const CalendarTime& transition, const CalendarTime& reference) {
  if (transition.year != 0 || transition.month < 1 || transition.month > 12) return transition;
  CalendarTime t = transition;
  // At most two passes: this year's date, or when that is already past, next year's. The rule is
  // resolved afresh for the next year, so the weekday stays right.
  for (int pass = 0; pass < 2; ++pass) {
    t.year = reference.year + pass;
    t.day = static_cast<std::int16_t>(RuleDay(transition, t.year));
    t.dayOfWeek = transition.dayOfWeek;
    if (!Before(t, reference)) break;
  }
  return t;
}

std::ostream& operator<<(std::ostream& os, const TimeZoneRecord& zone) {
  return os << "{bias " << zone.baseBias << " std " << zone.standardBias << " dst " << zone.daylightBias
            << " to-std " << zone.standardTransition << " to-dst " << zone.daylightTransition << "}";
}
