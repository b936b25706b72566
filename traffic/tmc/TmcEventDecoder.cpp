/*
 * Decoding runs in two stages: the events are gathered into a scratch list holding one item per
 * event type, then the sorted list is copied into the message. Decode drives this and stops as
 * soon as MapEvents fails, so validity times, priority and name are filled in only for a message
 * that is kept. The list and its index by type are members reused between calls, so one decoder
 * cannot serve two calls at once. The message's detail must exist beforehand, as it is
 * dereferenced unchecked.
 */
#include "traffic/tmc/TmcEventDecoder.h"

#include <algorithm>
#include <limits>

#include "engine/EngineStorage.h"
#include "engine/TtiEventCatalog.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

// Road classes that carry a value of an event type (classValues holds one entry per class).
constexpr int kRoadClasses = 6;
// A class value is the type's value scaled to the unit of route speeds.
constexpr std::uint32_t kClassValueScale = 3;
// The refused types: slip roads closed, which cannot be placed on the carriageway's links.
bool IsRefusedType(std::int32_t type) { return type >= 16 && type <= 18; }

}  // namespace

// Code 3, for example, gives 3600 seconds; a code of 8 or above gets 1800 instead of reading past
// the table.
std::uint32_t TmcEventDecoder::DurationSeconds(std::uint8_t durationCode) {
  static constexpr std::uint32_t kSeconds[8] = {1800, 900, 1800, 3600, 7200, 10800, 14400, 36000};
  return durationCode < 8 ? kSeconds[durationCode] : 1800;
}

// Both pointers are kept without ownership, so the catalog and the storage must outlive the
// decoder.
TmcEventDecoder::TmcEventDecoder(TtiEventCatalog* eventTypes, EngineStorage* storage)
    : eventTypes_(eventTypes), storage_(storage) {}

bool TmcEventDecoder::Decode(TmcMessageRecord& record, TrafficMessage& message) {
  message.detail->situationKey = record.loc;
  if (!MapEvents(record, message)) return false;
  if (record.crt.IsValid()) {
    message.startTime = record.crt;
  } else {
    char now[16] = {};
    storage_->FormatTimestamp(now);
    message.startTime = DateTime(now, true);
  }
  if (record.ext.IsValid()) {
    message.endTime = record.ext;
  } else {
    // The start time must be settled first, because the fallback end counts from it: a start of
    // 10:00 with duration code 3 ends at 11:00.
    message.endTime = message.startTime;
    message.endTime.AddSeconds(DurationSeconds(record.durationCode));
  }
  // The urgency letter only fills in a priority of 0; one already set in the message stays.
  if (message.priority == 0) {
    if (record.urgency == 'U') message.priority = 1;
    if (record.urgency == 'X') message.priority = 2;
  }
  message.serviceLevel = record.serviceLevel;
  message.SetName(record.name);
  return true;
}

// A type missing from the catalog gets 255, the largest key, and so sorts last. The type must not
// exceed kTypeCount, since it indexes itemOfType_ unchecked.
int TmcEventDecoder::AddItem(std::uint16_t type, std::int32_t value) {
  WorkItem item;
  const TtiEventTypeInfo* info = eventTypes_->FindEventType(type);
  item.event.category = info != nullptr ? info->GetPriority() : 255;
  item.sortKey = item.event.category;
  item.event.code = type;
  item.event.value = value;
  work_.push_back(item);
  const int index = static_cast<int>(work_.size()) - 1;
  itemOfType_[type] = index;
  return index;
}

bool TmcEventDecoder::MapEvents(TmcMessageRecord& record, TrafficMessage& message) {
  work_.clear();
  itemOfType_.fill(-1);
  std::uint32_t largest = 0;  // quantities compare unsigned: a negative one counts as huge
  for (int i = 0; i < record.events.GetSize(); ++i) {
    const TmcEventEntry& event = record.events[i];
    if (event.ec == 665) record.bothDirections = 1;
    const TmcEventTableEntry& entry = table_.At(event.ec);  // codes outside the table: no entry
    if (entry.mainType == 0) continue;
    const auto quantity = static_cast<std::uint32_t>(event.eq);
    const int present = itemOfType_[entry.mainType];
    if (present >= 0) {
      TrafficEvent& item = work_[static_cast<std::size_t>(present)].event;
      if (quantity > static_cast<std::uint32_t>(item.value)) {
        item.value = event.eq;
        largest = std::max(largest, quantity);
      }
    } else if (quantity != 0) {
      AddItem(entry.mainType, event.eq);
      largest = std::max(largest, quantity);
    } else {
      AddItem(entry.mainType, entry.defaultQuantity);
    }
    // The second type starts at 0 and can receive the largest quantity further down. Code 410 with
    // quantifier 5 adds type 14 with 5 and type 1 with 0; both end up with 5, and the length
    // becomes 5000 metres.
    if (entry.secondType != 0 && itemOfType_[entry.secondType] < 0) AddItem(entry.secondType, 0);
  }
  // One refused type rejects the whole message. Checking before the copy leaves the message's
  // events and length untouched.
  for (const WorkItem& item : work_) {
    if (IsRefusedType(item.event.code)) {
      work_.clear();
      return false;
    }
  }
  // The longest quantity in kilometres, as metres; a hostile quantity saturates.
  TrafficMessageDetail& detail = *message.detail;
  // The product needs 64 bits: from 4294968 km on, the metres no longer fit in 32.
  const std::uint64_t length = std::uint64_t{largest} * 1000u;
  const auto maxLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
  detail.maxLength = std::max(detail.maxLength, maxLength);
  // Each type occurs once, so the type code settles every tie and the order is fixed. Sorting
  // makes the indexes in itemOfType_ stale; the next call resets them.
  std::sort(work_.begin(), work_.end(), [](const WorkItem& a, const WorkItem& b) {
    return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.event.code < b.event.code;
  });
  for (std::size_t i = 0; i < work_.size(); ++i) {
    const int index = static_cast<int>(i);
    if (index >= message.events.GetSize()) message.events.SetSize(index + 1);
    TrafficEvent& event = message.events[index];
    event = work_[i].event;
    if (largest != 0 && event.value == 0) event.value = static_cast<std::int32_t>(largest);
    if (message.HasCode14Or15Event()) detail.minSpeed = 1;
    AddClassValues(event.code, message);
  }
  work_.clear();
  return message.events.GetSize() > 0;
}

// Keeps the lowest value per class over all types. Levels 30, 20, -1 store 90 and 60, padded with
// 60 up to six entries; a later type with 25, -1 then lowers only class 0, to 75.
void TmcEventDecoder::AddClassValues(std::int32_t type, TrafficMessage& message) {
  const TtiEventTypeInfo* info = eventTypes_->FindEventType(type);
  if (info == nullptr) return;
  IdList& values = message.detail->classValues;
  for (int roadClass = 0; roadClass < kRoadClasses; ++roadClass) {
    const std::int32_t value = info->GetLevelValue(static_cast<std::uint8_t>(roadClass));
    // A negative level ends the type's list, and must do so before the unsigned cast would turn it
    // into a huge value.
    if (value < 0) break;
    const std::uint32_t scaled = static_cast<std::uint32_t>(value) * kClassValueScale;
    if (roadClass >= values.GetSize()) {
      values.SetAtGrow(roadClass, scaled);
    } else if (scaled < values[roadClass]) {
      values[roadClass] = scaled;
    }
  }
  // The padding matters to TmcLinkMeasure::Add, which applies no class value to a link whose class
  // lies beyond the list.
  const int count = values.GetSize();
  if (count >= 1 && count < kRoadClasses) {
    const std::uint32_t last = values[count - 1];
    for (int roadClass = count; roadClass < kRoadClasses; ++roadClass) values.Add(last);
  }
}
