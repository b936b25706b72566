// What one batch of changes did to the traffic message store. The caller of the store passes one
// in, and the hub later hands it to the listeners with the store.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/IdList.h"
#include "engine/IntRect.h"

class TrafficChangeSet {
 public:
  TrafficChangeSet() = default;
  virtual ~TrafficChangeSet() = default;

  // Clears every flag and the count and empties ids; dirtyRect keeps its value but stops counting
  // (rectValid cleared).
  void Reset();
  // Grows dirtyRect to include rect; the first rectangle after a reset is taken as it is.
  void AddRect(const IntRect& rect);
  // Adds what a later batch changed: flags ORed, counts summed, ids appended, rectangles joined.
  void Merge(const TrafficChangeSet& later);

  IntRect dirtyRect;                      // union of the rectangles of added or removed messages
  std::uint8_t changed = 0;               // the store changed
  std::uint8_t timeUpdated = 0;           // the store's lastUpdate was refreshed (full update)
  std::uint8_t detailMessages = 0;        // a message with a detail was added or removed
  std::uint8_t plainMessages = 0;         // a message without a detail was added or removed
  std::uint8_t flagsChanged = 0;          // route flags of some message changed
  std::uint8_t nextOnRouteChanged = 0;    // another next on-route message was chosen
  std::uint8_t nextRelevantChanged = 0;   // another next route-relevant message was chosen
  std::uint8_t nextOnRouteRemoved = 0;    // the next on-route message was removed
  std::uint8_t nextRelevantRemoved = 0;   // the next route-relevant message was removed
  std::int32_t removedCount = 0;
  std::uint8_t rectValid = 0;             // dirtyRect holds at least one rectangle
  std::uint8_t storeUnavailable = 0;      // delivered without the store
  IdList ids;                             // ids of the added messages, in the order of adding
};

std::ostream& operator<<(std::ostream& os, const TrafficChangeSet& c);
