// The one index of all traffic messages that the sources hold, and the queries its readers make:
// lists for the traffic screens, messages in a rectangle for route calculation, the next message
// ahead for the guidance. The store does not own the messages.
//
// The store takes no lock inside its operations: every caller holds `lockable` (the guidance
// snapshot's recursive lock) around a whole sequence of store calls, readers and writers alike.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/DateTime.h"
#include "engine/IntRect.h"
#include "traffic/model/LockableOwner.h"
#include "traffic/model/TrafficMessageMap.h"

class TrafficMessage;

// The lists that the store's queries fill.
using TrafficMessageList = std::vector<TrafficMessage*>;

class TrafficMessageStoreBase : public LockableOwner {
 public:
  static constexpr std::uint32_t kBucketCount = 601;
  static constexpr std::uint32_t kDefaultLookAhead = 50000;  // metres

  TrafficMessageStoreBase() = default;
  ~TrafficMessageStoreBase() override;
  TrafficMessageStoreBase(const TrafficMessageStoreBase&) = delete;
  TrafficMessageStoreBase& operator=(const TrafficMessageStoreBase&) = delete;

  // Forgets every message (the messages themselves are untouched) and gives the index a fresh
  // table of 601 buckets.
  void Clear();
  // The stored message of that id, or null.
  TrafficMessage* FindMessage(std::int32_t id) const;
  // Messages whose detail is on the route go to onRoute, all others to other (either may be null);
  // false when both are null, else whether a given list ends non-empty.
  bool GetRouteLists(TrafficMessageList* onRoute, TrafficMessageList* other) const;
  bool GetMessagesWithDetail(TrafficMessageList& list) const;
  bool GetMessagesWithoutDetail(TrafficMessageList& list) const;
  // Whether the next route-relevant message lies ahead within the look-ahead window, given the
  // remaining distance of the current route leg in metres: its routeEnd below remaining and its
  // routeStart + lookAhead at least remaining (unsigned comparisons).
  bool IsNextMessageWithin(std::uint32_t remaining) const;
  // Sets avoid on the message of that id; false when the id is unknown or it has no detail.
  bool MarkHandled(std::int32_t id);
  // For a new route: every message with a detail loses avoid, shown and announced, and a
  // route-relevant one also rerouteRequested and changedSinceReroute.
  void ResetRouteMarks();
  // Messages of map whose second position or position lies in rect, or one of whose rectangles
  // meets it (edges count). False with an empty list for a degenerate rectangle.
  static bool FindInRect(const IntRect& rect, TrafficMessageList& list, const TrafficMessageMap& map);
  bool FindInRect(const IntRect& rect, TrafficMessageList& list) const { return FindInRect(rect, list, messages); }

  std::int32_t detailCount = 0;   // stored messages that have a detail
  TrafficMessageMap messages;     // 17 buckets until the first Clear, 601 after it
  DateTime lastUpdate;            // time of the last full update
  std::int32_t onRouteCount = 0;  // on-route messages at the last UpdateRouteMessages (a capacity hint)
  TrafficMessage* nextRelevant = nullptr;  // route-relevant on-route message with the largest routeStart
  TrafficMessage* nextOnRoute = nullptr;   // on-route message with the largest routeStart
  std::uint32_t lookAhead = kDefaultLookAhead;
};
