/*
 * Turns the store's messages into one ordered list of pointers. Apply keeps the settings, fetches
 * the parts the mode asks for, sorts each part on its own and joins them, so messages of different
 * parts are not compared. Both sorts group by country before they look at the finer key. The
 * pointers lead into the store, so the caller must keep its lock for as long as it uses the list.
 */
#include "guidanceui/TrafficMessageFilter.h"

#include <algorithm>
#include <cstring>

#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"

namespace {

constexpr std::uint16_t kForeignCountryBit = 0x8000;

bool IsDigit(signed char c) { return c >= '0' && c <= '9'; }
bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// Sorts by a comparison that answers negative, 0 or positive. The order of equal messages is left
// open.
template <class Compare>
void SortBy(TrafficMessageList& list, Compare compare) {
  if (list.size() < 2) return;
  std::sort(list.begin(), list.end(), [&](TrafficMessage* a, TrafficMessage* b) { return compare(*a, *b) < 0; });
}

// Compares instead of subtracting, because a 64-bit difference may not fit the int result.
int CompareValues(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

int CompareNamesLettersFirst(const char* a, const char* b) {
  // Two empty names are equal, which keeps the comparison consistent for std::sort.
  if (IsEmpty(a) || IsEmpty(b)) return IsEmpty(a) == IsEmpty(b) ? 0 : IsEmpty(a) ? 1 : -1;
  while (*a != '\0' && *b != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  if (*a != '\0' && *b != '\0') {
    // The bytes are compared as signed on every platform, so those from 0x80 up are negative and
    // sort before ASCII letters.
    const auto x = static_cast<signed char>(*a);
    const auto y = static_cast<signed char>(*b);
    if (IsDigit(x) && !IsDigit(y)) return 1;
    if (IsDigit(y) && !IsDigit(x)) return -1;
    return x - y;
  }
  // One name is the start of the other, or both are the same: the shorter goes first, "A1" before
  // "A10".
  return *a != '\0' ? 1 : *b != '\0' ? -1 : 0;
}

std::uint16_t TrafficMessageFilter::CountryKey(const TrafficMessage& message) const {
  const std::uint16_t country = message.group;
  // With 49 as the current country, 49 stays 49 while 43 becomes 43 + 32768 = 32811. Without the
  // bit, 43 would sort before the current country.
  return static_cast<std::int32_t>(country) == currentCountry_ ? country
                                                               : static_cast<std::uint16_t>(country | kForeignCountryBit);
}

std::int64_t TrafficMessageFilter::DestinationDistance(const TrafficMessage& message) {
  // Needs a detail, a position and a destination; CompareLocated checks all three before it calls.
  // The distance is taken from a copy of the point.
  MapPoint point = *message.detail->position;
  return point.DistanceCm(*destination_);
}

int TrafficMessageFilter::CompareLocated(const TrafficMessage& a, const TrafficMessage& b, int order) {
  const TrafficMessageDetail* da = a.detail.get();
  const TrafficMessageDetail* db = b.detail.get();
  // A missing value goes last: if only a lacks it, 1 - 0 = 1 puts a after b, and if both lack it
  // they are equal. The position and route checks below use the same form.
  if (da == nullptr || db == nullptr) return (da == nullptr) - (db == nullptr);
  if (const int country = CompareValues(CountryKey(a), CountryKey(b)); country != 0) return country;
  switch (order) {
    case TrafficListSettings::kByDestinationDistance:
      if (da->position == nullptr || db->position == nullptr) return (da->position == nullptr) - (db->position == nullptr);
      if (!destination_) return 0;
      return CompareValues(DestinationDistance(a), DestinationDistance(b));
    case TrafficListSettings::kByRoutePosition:
      // The arguments are swapped to sort downwards: with routeStart 12000 for a and 5000 for b,
      // 5000 is compared with 12000 and a comes first.
      if (da->onRoute == 0 || db->onRoute == 0) return (da->onRoute == 0) - (db->onRoute == 0);
      // Nearer ahead: more of the route remains at the message's start.
      return CompareValues(db->routeStart, da->routeStart);
    case TrafficListSettings::kByRoad:
      // Messages with the preferred flag form a block ahead of the rest; road numbers are compared
      // only within a block.
      if ((da->roadNumberPreferred != 0) != (db->roadNumberPreferred != 0)) return da->roadNumberPreferred != 0 ? -1 : 1;
      return CompareNamesLettersFirst(da->roadNumber, db->roadNumber);
    case TrafficListSettings::kByFromName:
      return CompareNamesLettersFirst(da->startRoad, db->startRoad);
    case TrafficListSettings::kByToName:
      return CompareNamesLettersFirst(da->endRoad, db->endRoad);
    default:
      return 0;
  }
}

void TrafficMessageFilter::SortLocated(TrafficMessageList& list, int order) {
  // An unknown order leaves the list as the store gave it, without grouping by country.
  if (order < TrafficListSettings::kByDestinationDistance || order > TrafficListSettings::kByToName) return;
  SortBy(list, [&](const TrafficMessage& a, const TrafficMessage& b) { return CompareLocated(a, b, order); });
}

void TrafficMessageFilter::SortUnlocated(TrafficMessageList& list) {
  // Reads the settings kept by the last Apply, or the defaults if there was none.
  if (settings_.keepUnlocatedOrder != 0) return;
  SortBy(list, [&](const TrafficMessage& a, const TrafficMessage& b) {
    if (const int country = CompareValues(CountryKey(a), CountryKey(b)); country != 0) return country;
    const char* ta = a.GetText();
    const char* tb = b.GetText();
    if (IsEmpty(ta) || IsEmpty(tb)) return (IsEmpty(ta) ? 1 : 0) - (IsEmpty(tb) ? 1 : 0);
    // Plain byte order, so here digits come before letters, unlike in the located names.
    return std::strcmp(ta, tb);
  });
}

bool TrafficMessageFilter::Apply(const TrafficMessageStoreBase& store, const TrafficListSettings& settings,
                                 TrafficMessageList& out) {
  settings_ = settings;
  out.clear();
  if (settings_.located != 0) {
    TrafficMessageList onRoute;
    TrafficMessageList other;
    switch (settings_.mode) {
      case 0:
        store.GetMessagesWithDetail(other);
        SortLocated(other, settings_.otherOrder);
        break;
      case 1: {
        TrafficMessageList rest;
        store.GetRouteLists(&onRoute, &rest);
        SortLocated(onRoute, settings_.routeOrder);
        for (TrafficMessage* message : rest) {
          // The rest may hold messages without a detail. They are left out here, or they would
          // appear again in the unlocated part.
          if (message->detail != nullptr) other.push_back(message);
        }
        SortLocated(other, settings_.otherOrder);
        break;
      }
      case 2:
        store.GetRouteLists(&onRoute, nullptr);
        SortLocated(onRoute, settings_.routeOrder);
        break;
      // An unknown mode lists no located messages; the unlocated part below is still added.
      default:
        break;
    }
    out.insert(out.end(), onRoute.begin(), onRoute.end());
    out.insert(out.end(), other.begin(), other.end());
  }
  if (settings_.unlocated != 0) {
    TrafficMessageList unlocated;
    store.GetMessagesWithoutDetail(unlocated);
    SortUnlocated(unlocated);
    out.insert(out.end(), unlocated.begin(), unlocated.end());
  }
  return !out.empty();
}
