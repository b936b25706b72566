// The store's writing side: messages enter and leave here, and every change is recorded in the
// caller's TrafficChangeSet. As for every store operation, the caller holds `lockable`.
#pragma once

#include <cstdint>

#include "traffic/model/TrafficMessageStoreBase.h"

class TrafficChangeSet;
class TrafficRemovalListener;
class TrafficSource;

class TrafficMessageStore : public TrafficMessageStoreBase {
 public:
  TrafficMessageStore() = default;
  ~TrafficMessageStore() override;

  // Stores the message under its id (an entry of the same id is replaced).
  void AddMessage(TrafficMessage* message, TrafficChangeSet& changes);
  // False when the id is unknown.
  bool RemoveMessage(std::int32_t id, TrafficChangeSet& changes);
  // Removes every message of the source; false when one removal failed (the others still go).
  bool RemoveMessagesOfSource(const TrafficSource* source, TrafficChangeSet& changes);
  // Shortens the validity: endTime becomes startTime + seconds when that is strictly earlier.
  // Nothing for an unknown id or a start time that is not set.
  void UpdateValidity(std::int32_t id, std::uint32_t seconds, TrafficChangeSet& changes);
  // Chooses nextOnRoute and nextRelevant among the on-route messages: the largest routeStart
  // (the one beginning nearest ahead of the vehicle), the first met on ties, never one at -1.
  void UpdateRouteMessages(TrafficChangeSet& changes);
  // Tells onRouteCheck, drops the id from the index and forgets it as next message; false when
  // the id was not stored. No change-set bookkeeping besides the removal flags.
  bool RemoveInternal(std::int32_t id, TrafficMessage* message, TrafficChangeSet& changes);

  TrafficRemovalListener* onRouteCheck = nullptr;  // not owned

 private:
  // detailCount and the change set's detail or plain flag and dirty rectangle for one message.
  void CountMessage(const TrafficMessage& message, int delta, TrafficChangeSet& changes);
};
