/*
 * Handles copying of a map item, whose message and event type are owned through pointers and so
 * must be duplicated, and packs its link id into raw bytes.
 */
#include "search/DynMapItem.h"

#include "engine/TtiEventCatalog.h"
#include "traffic/model/TrafficMessage.h"

DynMapItem::DynMapItem() = default;
// Defined here because destroying the owned message and event type needs their full classes, which
// the header only declares.
DynMapItem::~DynMapItem() = default;

DynMapItem::DynMapItem(const DynMapItem& other) { Assign(other); }

DynMapItem& DynMapItem::operator=(const DynMapItem& other) {
  if (this != &other) Assign(other);
  return *this;
}

DynMapItem::DynMapItem(DynMapItem&& other) noexcept = default;
DynMapItem& DynMapItem::operator=(DynMapItem&& other) noexcept = default;

void DynMapItem::Assign(const DynMapItem& other) {
  iconId = other.iconId;
  destination = other.destination;
  kind = other.kind;
  message_ = other.message_ ? std::make_unique<TrafficMessage>(*other.message_) : nullptr;
  // Clone rather than a plain copy, which would lose a derived type.
  eventType_ = other.eventType_ ? other.eventType_->Clone() : nullptr;
}

void DynMapItem::SetTrafficMessage(const TrafficMessage& message) { message_ = std::make_unique<TrafficMessage>(message); }

void DynMapItem::SetDetail(const TtiEventTypeInfo& type) { eventType_ = type.Clone(); }

void DynMapItem::SetLinkId(std::uint32_t link) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  raw_ = {static_cast<std::uint8_t>(link), static_cast<std::uint8_t>(link >> 8), static_cast<std::uint8_t>(link >> 16),
          static_cast<std::uint8_t>(link >> 24)};
}

bool DynMapItem::GetLinkId(std::uint32_t& link) const {
  // Without a stored id the output is left untouched.
  if (raw_.size() != 4) return false;
  link = raw_[0] | (raw_[1] << 8) | (raw_[2] << 16) | (static_cast<std::uint32_t>(raw_[3]) << 24);
  return true;
}
