/*
 * Answers questions about the stored messages by walking the whole index, and keeps the counts and
 * next-message pointers that the writing side maintains. Only the lookups by id avoid the walk.
 * Result lists hold borrowed pointers, good only while the caller keeps the lock and the sources
 * keep the messages. The counts serve here just to size the lists; which message goes where is
 * decided from the message itself, so a stale count costs at most memory or a reallocation.
 */
#include "traffic/model/TrafficMessageStoreBase.h"

#include <algorithm>

#include "traffic/model/TrafficMessage.h"

namespace {

// Reserves a count that bookkeeping may have left stale; never negative.
void Reserve(TrafficMessageList& list, std::int32_t count) {
  list.clear();
  // Without the lower bound, a count of -1 would turn into a huge unsigned size and reserve would
  // throw.
  list.reserve(static_cast<std::size_t>(std::max(count, 0)));
}

}  // namespace

TrafficMessageStoreBase::~TrafficMessageStoreBase() { messages.RemoveAll(); }

void TrafficMessageStoreBase::Clear() {
  messages.RemoveAll();
  messages.InitHashTable(kBucketCount, true);
  // Nothing may keep pointing at messages the store no longer knows: their sources delete them
  // without telling the store again.
  detailCount = 0;
  onRouteCount = 0;
  nextRelevant = nullptr;
  nextOnRoute = nullptr;
}

// Null covers an unknown id as well as an id stored with a null message.
TrafficMessage* TrafficMessageStoreBase::FindMessage(std::int32_t id) const {
  TrafficMessage* message = nullptr;
  return messages.Lookup(id, message) ? message : nullptr;
}

bool TrafficMessageStoreBase::GetRouteLists(TrafficMessageList* onRoute, TrafficMessageList* other) const {
  if (onRoute == nullptr && other == nullptr) return false;
  if (onRoute != nullptr) Reserve(*onRoute, onRouteCount);
  // This is only a starting capacity. With 30 details, 4 of them on the route, room for 26 is
  // reserved, but messages without a detail land in this list too and may make it grow.
  if (other != nullptr) Reserve(*other, detailCount - onRouteCount);
  for (MapPosition pos = messages.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(pos, id, message);
    if (message == nullptr) continue;
    if (message->detail != nullptr && message->detail->onRoute != 0) {
      if (onRoute != nullptr) onRoute->push_back(message);
    } else if (other != nullptr) {
      other->push_back(message);
    }
  }
  return (onRoute != nullptr && !onRoute->empty()) || (other != nullptr && !other->empty());
}

bool TrafficMessageStoreBase::GetMessagesWithDetail(TrafficMessageList& list) const {
  Reserve(list, detailCount);
  for (MapPosition pos = messages.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(pos, id, message);
    if (message != nullptr && message->detail != nullptr) list.push_back(message);
  }
  return !list.empty();
}

bool TrafficMessageStoreBase::GetMessagesWithoutDetail(TrafficMessageList& list) const {
  // The remainder of the index after the messages with details, again just a capacity.
  Reserve(list, messages.GetCount() - detailCount);
  for (MapPosition pos = messages.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(pos, id, message);
    if (message != nullptr && message->detail == nullptr) list.push_back(message);
  }
  return !list.empty();
}

bool TrafficMessageStoreBase::IsNextMessageWithin(std::uint32_t remaining) const {
  if (nextRelevant == nullptr || nextRelevant->detail == nullptr) return false;
  const TrafficMessageDetail& d = *nextRelevant->detail;
  // Distances count down towards the end of the leg. With routeStart 25000, routeEnd 20000 and a
  // look-ahead of 50000, a remaining distance of 60000 gives true, 80000 is still too far away,
  // and 20000 means that the stretch has been passed. An unset routeEnd of -1 becomes the largest
  // unsigned value, so the first test fails.
  return static_cast<std::uint32_t>(d.routeEnd) < remaining &&
         static_cast<std::uint32_t>(d.routeStart) + lookAhead >= remaining;
}

bool TrafficMessageStoreBase::MarkHandled(std::int32_t id) {
  TrafficMessage* message = FindMessage(id);
  if (message == nullptr || message->detail == nullptr) return false;
  // The mark lasts until ResetRouteMarks clears it or a copy of another detail overwrites it.
  message->detail->avoid = 1;
  return true;
}

void TrafficMessageStoreBase::ResetRouteMarks() {
  for (MapPosition pos = messages.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(pos, id, message);
    if (message == nullptr || message->detail == nullptr) continue;
    message->detail->avoid = 0;
    message->shown = 0;
    message->announced = 0;
    // Messages that are not route-relevant keep their two reroute flags. The on-route flag and the
    // next-message pointers are not touched for any message; UpdateRouteMessages renews the
    // pointers.
    if (message->IsRouteRelevant()) {
      message->detail->rerouteRequested = 0;
      message->detail->changedSinceReroute = 0;
    }
  }
}

bool TrafficMessageStoreBase::FindInRect(const IntRect& rect, TrafficMessageList& list, const TrafficMessageMap& map) {
  // Cleared before the rectangle is checked, so that a refused call cannot leave results of an
  // earlier one in the list.
  list.clear();
  if (rect.IsEmpty()) return false;
  for (MapPosition pos = map.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    map.GetNextAssoc(pos, id, message);
    if (message == nullptr || message->detail == nullptr) continue;
    const TrafficMessageDetail& d = *message->detail;
    // The two points are tested before the rectangles, and the loop ends at the first hit, so a
    // message enters the list once however many of its parts match. Points and rectangles may each
    // be null.
    bool hit = d.secondPosition != nullptr && rect.ContainsPoint(d.secondPosition->x, d.secondPosition->y);
    if (!hit) hit = d.position != nullptr && rect.ContainsPoint(d.position->x, d.position->y);
    for (std::size_t i = 0; !hit && i < d.rects.size(); ++i) {
      hit = d.rects[i] != nullptr && d.rects[i]->Intersects(rect);
    }
    if (hit) list.push_back(message);
  }
  return !list.empty();
}
