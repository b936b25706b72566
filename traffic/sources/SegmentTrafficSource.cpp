/*
 * Turns segment items into traffic messages and delivers them in one batch. BuildMessages asks the
 * resolvers in order, makes the message from the first answer and puts the item into the set; a
 * single commit after the loop delivers what was gathered. The resolvers are held as plain
 * pointers, so they must outlive their use here.
 */
#include "traffic/sources/SegmentTrafficSource.h"

#include <algorithm>
#include <memory>

#include "engine/IdList.h"
#include "engine/MapPoint.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/SegmentItem.h"
#include "traffic/sources/SegmentResolver.h"

namespace {

// The event carries the length even without links, while the points, the heading and the end links
// need at least one. Links 7, 9, 12 with length 350 give firstLink 7, lastLink 12 and event value
// 350.
std::unique_ptr<TrafficMessage> MakeSegmentMessage(SegmentResolver* resolver, const IdList& links,
                                                   const MapPoint& start, const MapPoint& second,
                                                   const MapPoint& third, std::uint32_t length) {
  auto message = std::make_unique<TrafficMessage>();
  message->kind = TrafficMessage::kKindSegment;
  TrafficEvent event;
  event.value = static_cast<std::int32_t>(length);
  event.category = SegmentTrafficSource::kEventCategory;
  event.code = SegmentTrafficSource::kEventCode;
  message->events.Add(event);
  message->detail = std::make_unique<TrafficMessageDetail>();
  TrafficMessageDetail& detail = *message->detail;
  const int count = links.GetSize();
  if (count > 0) {
    detail.length = length;
    detail.firstLink = static_cast<std::uint32_t>(links[0]);
    detail.firstLinkSet = 1;
    detail.lastLink = static_cast<std::uint32_t>(links[count - 1]);
    detail.lastLinkSet = 1;
    // The third point becomes the second position; the second point is used only for the heading
    // from the start.
    detail.secondPosition = std::make_unique<MapPoint>(third);
    detail.position = std::make_unique<MapPoint>(start);
    detail.heading = static_cast<std::int16_t>(start.HeadingTo(second));
    for (int i = 0; i < count; ++i) {
      const auto link = static_cast<std::uint32_t>(links[i]);
      detail.links.Add(links[i]);
      std::uint32_t block = 0;
      // Keyed by itself, so links sharing a block leave one entry; a link without a block still
      // counts in links.
      if (resolver->BlockOfLink(link, &block)) {
        const auto key = static_cast<std::int32_t>(block);
        detail.blocks[key] = key;
      }
    }
  }
  detail.maxLength = std::max(detail.maxLength, length);
  return message;
}

}  // namespace

SegmentTrafficSource::SegmentTrafficSource(std::int32_t sourceId, std::int32_t compatibleMask,
                                           TrafficSourceManager* manager, LockFactory* lockFactory)
    : TrafficSource(sourceId, compatibleMask, manager), itemSet(lockFactory) {}

void SegmentTrafficSource::AddResolver(SegmentResolver* resolver) {
  if (resolver != nullptr) resolvers_.push_back(resolver);
}

bool SegmentTrafficSource::BuildMessages(std::vector<SegmentItem*>& items) {
  bool resolved = false;
  for (SegmentItem*& entry : items) {
    SegmentItem* item = entry;
    if (item == nullptr || item->ignore != 0) continue;
    IdList links;
    MapPoint start;
    MapPoint second;
    MapPoint third;
    std::uint32_t length = 0;
    SegmentResolver* found = nullptr;
    for (SegmentResolver* resolver : resolvers_) {
      // Each resolver starts from fresh outputs.
      links.RemoveAll();
      start = second = third = MapPoint();
      length = 0;
      std::int32_t flag = 0;
      if (resolver->Resolve(item->value, &flag, &links, &start, &second, &third, &length)) {
        found = resolver;
        break;
      }
    }
    if (found == nullptr) continue;
    // An item handed in again keeps its first message, even when the resolver now gives another
    // length.
    if (item->message == nullptr) item->message = MakeSegmentMessage(found, links, start, second, third, length);
    // From here the set owns the item, and the commit may delete it when the store refuses its
    // message.
    itemSet.Insert(entry);
    resolved = true;
  }
  if (resolved) itemSet.Commit(this);
  return resolved;
}
