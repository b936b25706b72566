// One thing under a tapped spot of the map, as the map item providers of the search service find
// it: a traffic message, a POI or a named road, with the destination record through which it can
// become a destination or stop-over.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "routing/DestinationRecord.h"

class TrafficMessage;
class TtiEventTypeInfo;

class DynMapItem {
 public:
  // Which provider made the item.
  enum Kind : std::int32_t { kNone = -1, kTrafficMessage = 0, kPoi = 1, kRoad = 2 };

  DynMapItem();
  ~DynMapItem();
  // Copies icon id, destination and kind, the message copy and a clone of the event type; the raw
  // buffer stays behind.
  DynMapItem(const DynMapItem& other);
  DynMapItem& operator=(const DynMapItem& other);
  // Moving keeps everything, the raw buffer too (the providers' own arrays move their items).
  DynMapItem(DynMapItem&& other) noexcept;
  DynMapItem& operator=(DynMapItem&& other) noexcept;
  void Assign(const DynMapItem& other);

  // A copy of the message (traffic items).
  void SetTrafficMessage(const TrafficMessage& message);
  const TrafficMessage* GetTrafficMessage() const { return message_.get(); }
  // A clone of the message's event type (traffic items).
  void SetDetail(const TtiEventTypeInfo& type);
  const TtiEventTypeInfo* GetDetail() const { return eventType_.get(); }
  // The owned raw buffer: the POI's road link or the road's element reference, 4 bytes.
  void SetLinkId(std::uint32_t link);
  bool GetLinkId(std::uint32_t& link) const;

  std::int32_t iconId = -1;
  DestinationRecord destination;
  std::int32_t kind = kNone;

 private:
  std::unique_ptr<TrafficMessage> message_;
  std::unique_ptr<TtiEventTypeInfo> eventType_;
  std::vector<std::uint8_t> raw_;
};

using DynMapItemArray = std::vector<DynMapItem>;
