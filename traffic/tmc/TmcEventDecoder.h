// Turns the TMC events of a received record into the system's traffic events: each event code
// through the fixed event table to at most two event types, ordered by the types' priority, with
// the validity times, priority, service level and name of the record's message, and the speeds per
// road class that make the message matter for routing. One decoder per message source, called
// under the source's lock; it keeps only scratch space between calls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "traffic/model/TrafficEvent.h"
#include "traffic/tmc/TmcEventTable.h"

class EngineStorage;
class TmcMessageRecord;
class TrafficMessage;
class TtiEventCatalog;

class TmcEventDecoder {
 public:
  // The validity a record gets from its duration code when it carries no end time.
  static std::uint32_t DurationSeconds(std::uint8_t durationCode);

  // eventTypes: the event type configuration; storage: asked for the current local time.
  TmcEventDecoder(TtiEventCatalog* eventTypes, EngineStorage* storage);
  virtual ~TmcEventDecoder() = default;

  // Decodes the record into its message, which has a detail already. False when the message is
  // refused or keeps no event; it is then not shown.
  bool Decode(TmcMessageRecord& record, TrafficMessage& message);
  // The event part of Decode.
  bool MapEvents(TmcMessageRecord& record, TrafficMessage& message);

 private:
  struct WorkItem {
    std::uint8_t sortKey = 255;
    TrafficEvent event;
  };

  // Appends an item for the type; answers its index.
  int AddItem(std::uint16_t type, std::int32_t value);
  // Sets the detail's per-class values from the type's road-layer values.
  void AddClassValues(std::int32_t type, TrafficMessage& message);

  TtiEventCatalog* eventTypes_;
  EngineStorage* storage_;
  TmcEventTable table_;
  std::vector<WorkItem> work_;
  // Work-list index by event type, -1 when the type has no item yet.
  std::array<int, TmcEventTable::kTypeCount + 1> itemOfType_{};
};
