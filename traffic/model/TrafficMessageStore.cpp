/*
 * Puts messages into the index, takes them out again and notes in the caller's change set what
 * happened. Both ways of removing go through one internal step that drops the index entry and
 * clears the next-message pointers, while the public methods add the counts around it. The
 * pointers are only cleared on removal or replacement; a successor is found when the route
 * messages are next evaluated. Messages are not deleted here, so a source must keep a message
 * alive until its removal has returned.
 */
#include "traffic/model/TrafficMessageStore.h"

#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficRemovalListener.h"

TrafficMessageStore::~TrafficMessageStore() = default;

// Adding and removing both report the rectangles, because the map area of a message that goes has
// changed as much as that of one that comes. A message without a detail leaves detailCount alone.
void TrafficMessageStore::CountMessage(const TrafficMessage& message, int delta, TrafficChangeSet& changes) {
  if (message.detail == nullptr) {
    changes.plainMessages = 1;
    return;
  }
  detailCount += delta;
  changes.detailMessages = 1;
  for (const auto& rect : message.detail->rects) {
    if (rect != nullptr) changes.AddRect(*rect);
  }
}

void TrafficMessageStore::AddMessage(TrafficMessage* message, TrafficChangeSet& changes) {
  if (message == nullptr) return;
  // The slot is a reference into the index, so writing to it further down stores the message
  // without a second lookup. It must be used before anything else changes the index.
  TrafficMessage*& slot = messages[message->id];
  if (slot != nullptr) {
    // The entry is replaced: its message no longer counts, and the next-message pointers must not
    // outlive it (its source deletes it without reaching the store again).
    if (slot->detail != nullptr) --detailCount;
    // When the same object is stored again, the next-message pointers stay valid and are kept; its
    // detail, taken off the count above, is counted again at the end.
    if (slot != message) {
      if (nextOnRoute == slot) {
        nextOnRoute = nullptr;
        changes.nextOnRouteRemoved = 1;
      }
      if (nextRelevant == slot) {
        nextRelevant = nullptr;
        changes.nextRelevantRemoved = 1;
      }
    }
  }
  slot = message;
  changes.changed = 1;
  changes.ids.Add(static_cast<std::uint32_t>(message->id));
  CountMessage(*message, +1, changes);
}

bool TrafficMessageStore::RemoveMessage(std::int32_t id, TrafficChangeSet& changes) {
  TrafficMessage* message = nullptr;
  if (!messages.Lookup(id, message)) return false;
  // The pointer found by the lookup is still needed after the index entry is gone, for the detail
  // count and the rectangles.
  const bool removed = RemoveInternal(id, message, changes);
  if (removed) {
    changes.changed = 1;
    ++changes.removedCount;
    if (message != nullptr) CountMessage(*message, -1, changes);
  }
  return removed;
}

// A source without messages also yields true, and changed then stays as it was; the result speaks
// only of failed removals.
bool TrafficMessageStore::RemoveMessagesOfSource(const TrafficSource* source, TrafficChangeSet& changes) {
  bool allRemoved = true;
  bool anyRemoved = false;
  // The position already points past the current entry, so removing that entry is safe.
  for (MapPosition pos = messages.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(pos, id, message);
    if (message == nullptr || message->source != source) continue;
    if (!RemoveInternal(id, message, changes)) {
      allRemoved = false;
      continue;
    }
    anyRemoved = true;
    ++changes.removedCount;
    CountMessage(*message, -1, changes);
  }
  if (anyRemoved) changes.changed = 1;
  return allRemoved;
}

void TrafficMessageStore::UpdateValidity(std::int32_t id, std::uint32_t seconds, TrafficChangeSet& changes) {
  TrafficMessage* message = FindMessage(id);
  if (message == nullptr) return;
  // This date stands for a start time that is not set, and an end derived from it would cut the
  // validity to a moment in 1970.
  if (message->startTime.Equals(DateTime(1970, 1, 1, 0, 0, 0))) return;
  DateTime end = message->startTime;
  if (!end.AddSeconds(seconds)) return;
  // Only ever shortens the validity.
  if (DateTime::IsBeforeOrEqual(end, message->endTime) && !end.Equals(message->endTime)) {
    message->endTime = end;
    changes.changed = 1;
  }
}

void TrafficMessageStore::UpdateRouteMessages(TrafficChangeSet& changes) {
  onRouteCount = 0;
  TrafficMessage* best = nullptr;
  // Starting at -1 with a strict comparison keeps unset starts from being chosen, though they
  // still count as on route. Of starts 1200, 800 and -1 the message at 1200 wins, having the most
  // route left at its beginning.
  std::int32_t bestStart = -1;
  TrafficMessage* bestRelevant = nullptr;
  std::int32_t bestRelevantStart = -1;
  for (MapPosition pos = messages.GetStartPosition(); pos != nullptr;) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(pos, id, message);
    if (message == nullptr || message->detail == nullptr || message->detail->onRoute == 0) continue;
    ++onRouteCount;
    const std::int32_t start = message->detail->routeStart;
    if (start > bestStart) {
      best = message;
      bestStart = start;
    }
    if (message->IsRouteRelevant() && start > bestRelevantStart) {
      bestRelevant = message;
      bestRelevantStart = start;
    }
  }
  // The flag is set only when the choice differs from the current pointer, including a change to
  // null when no candidate is left.
  if (best != nextOnRoute) {
    nextOnRoute = best;
    changes.nextOnRouteChanged = 1;
  }
  if (bestRelevant != nextRelevant) {
    nextRelevant = bestRelevant;
    changes.nextRelevantChanged = 1;
  }
}

bool TrafficMessageStore::RemoveInternal(std::int32_t id, TrafficMessage* message, TrafficChangeSet& changes) {
  // The listener hears of it while the message is still indexed, and before it is known whether
  // the key can be removed. A superseded message is skipped, as its update takes its place.
  if (onRouteCheck != nullptr && message != nullptr && message->superseded == 0 && message->IsRouteRelevant() &&
      message->detail->rerouteRequested != 0) {
    onRouteCheck->SetReroutePending();
  }
  if (!messages.RemoveKey(id)) return false;
  // The id is compared as well as the address because the caller may pass a null message when the
  // index holds null for that id.
  if (nextOnRoute != nullptr && (nextOnRoute == message || nextOnRoute->id == id)) {
    nextOnRoute = nullptr;
    changes.nextOnRouteRemoved = 1;
  }
  if (nextRelevant != nullptr && (nextRelevant == message || nextRelevant->id == id)) {
    nextRelevant = nullptr;
    changes.nextRelevantRemoved = 1;
  }
  return true;
}
