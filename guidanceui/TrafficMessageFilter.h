// Chooses and orders the traffic messages of the store for the traffic list: the messages on the
// route, then the other located ones, then those without a location, each part sorted by its order
// with the vehicle's current country first. The sort works on copies of the keys: it never writes
// into the store's messages.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "engine/MapPoint.h"
#include "traffic/model/TrafficMessageStoreBase.h"

struct TrafficListSettings {
  // The messages on the route and the located ones of modes 0 and 1, by the order of their part.
  static constexpr int kByDestinationDistance = 0;
  static constexpr int kByRoutePosition = 1;
  static constexpr int kByRoad = 2;
  static constexpr int kByFromName = 3;
  static constexpr int kByToName = 4;

  std::uint8_t located = 1;       // include the messages with a detail record
  std::uint8_t unlocated = 1;     // include those without
  std::int32_t otherOrder = kByRoad;
  std::int32_t mode = 1;          // 0 located, 1 on the route then the other located, 2 on the route only
  std::int32_t keepUnlocatedOrder = 0;
  std::int32_t routeOrder = kByRoutePosition;
};

// Names compared so that letters come before digits at the first difference (no numeric compare:
// "A10" before "A9", "AB" before "A1"); an empty or null name after a present one.
int CompareNamesLettersFirst(const char* a, const char* b);

class TrafficMessageFilter {
 public:
  // The country (international dialling code) listed first.
  explicit TrafficMessageFilter(std::int32_t currentCountry) : currentCountry_(currentCountry) {}
  virtual ~TrafficMessageFilter() = default;

  // The destination order 0 measures from; without one located messages compare equal by it.
  void SetDestination(std::optional<MapPoint> destination) { destination_ = destination; }

  // The store's messages by the settings into out (emptied first); true when out is not empty.
  // The caller holds the store's lock.
  bool Apply(const TrafficMessageStoreBase& store, const TrafficListSettings& settings, TrafficMessageList& out);
  void SortLocated(TrafficMessageList& list, int order);
  void SortUnlocated(TrafficMessageList& list);

 private:
  // The country as it sorts: the current country below all others.
  std::uint16_t CountryKey(const TrafficMessage& message) const;
  // Negative, 0 or positive, as the order compares two messages.
  int CompareLocated(const TrafficMessage& a, const TrafficMessage& b, int order);
  std::int64_t DestinationDistance(const TrafficMessage& message);

  std::int32_t currentCountry_;
  TrafficListSettings settings_;
  std::optional<MapPoint> destination_;
};
