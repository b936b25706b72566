/*
 * Turns traffic messages into plain records and later writes their speeds into the routing blocks.
 * CopyAround builds the records with MakeRecord under the store's lock, so later steps need no
 * message. Collect filters the copies into records_, and Step works through records_ from
 * walkIndex_, which keeps its place across calls.
 */
#include "routing/calc/TrafficLinkMapper.h"

#include <algorithm>
#include <ostream>

#include "engine/LinkId.h"
#include "engine/ScopedLock.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/SearchSeedSetup.h"
#include "routing/calc/RouteTrafficAccess.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStoreBase.h"
#include "traffic/sources/MakeRectAroundPoint.h"

namespace {

// Clamping comes before the narrowing cast: 300 gives 127, where the cast alone would wrap to 44,
// and -5 gives 0.
std::uint8_t ClampSpeed(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }

}  // namespace

// The message must have a detail, as it is read without a test; CopyAround skips messages without
// one.
TrafficLinkRecord TrafficLinkMapper::MakeRecord(const TrafficMessage& message, const RouteOptions* options) {
  TrafficLinkRecord r;
  const TrafficMessageDetail& d = *message.detail;
  r.messageId = static_cast<std::uint32_t>(message.id);
  r.speed = static_cast<std::int32_t>(d.expectedSpeed);
  r.length = static_cast<std::int32_t>(d.length);
  for (int i = 0; i < d.links.GetSize(); ++i) r.links.push_back(static_cast<std::uint32_t>(d.links[i]));
  // Half the length plus a fixed 1000, so even a very short message gets a wide area: length 500
  // gives 1250.
  const std::uint32_t radius = (d.length + 2000) / 2;
  const std::vector<MapPoint>& shape = d.shapePoints;
  if (shape.size() == 1) {
    r.centre = shape[0];
    r.areas.push_back(MakeRectAroundPoint(shape[0], radius));
  } else if (shape.size() > 1) {
    // The sums are 64 bits wide because many coordinates added up could overflow an int. Each
    // neighbouring pair of points gives one area around its midpoint, so four points make three
    // areas.
    std::int64_t sx = 0, sy = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      sx += shape[i].x;
      sy += shape[i].y;
      if (i + 1 < shape.size()) {
        const MapPoint mid((shape[i].x + shape[i + 1].x) / 2, (shape[i].y + shape[i + 1].y) / 2);
        r.areas.push_back(MakeRectAroundPoint(mid, radius));
      }
    }
    const auto n = static_cast<std::int64_t>(shape.size());
    r.centre = MapPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
  }
  // Mode 0 caps the links of every message, mode 1 only those of messages with avoid set.
  // Otherwise capFlag stays 0 and the speed limiter passes the record over.
  if (options != nullptr && options->useTrafficInfo &&
      (options->trafficJamAvoidanceMode == 0 || (options->trafficJamAvoidanceMode == 1 && d.avoid != 0))) {
    r.capFlag = 1;
    // A negative minSpeed is raised to 0 before the unsigned cast, which would turn it into a huge
    // cap. A speedCap of 10 gives 20 with minSpeed 20, and stays 10 with minSpeed -1.
    r.speedCap = static_cast<std::int32_t>(std::max<std::uint32_t>(d.speedCap, static_cast<std::uint32_t>(std::max(d.minSpeed, 0))));
  }
  return r;
}

std::vector<TrafficLinkRecord> TrafficLinkMapper::CopyAround(const MapPoint* start, const RouteOptions* options) const {
  return CopyAround(traffic_ != nullptr ? traffic_->GetStore() : nullptr, start, options);
}

std::vector<TrafficLinkRecord> TrafficLinkMapper::CopyAround(TrafficMessageStoreBase* store, const MapPoint* start,
                                                             const RouteOptions* options) {
  std::vector<TrafficLinkRecord> copied;
  if (store == nullptr || start == nullptr || options == nullptr) return copied;
  const IntRect area = MakeRectAroundPoint(*start, static_cast<std::uint32_t>(std::max(options->dynamicRoutingRadius, 0)));
  // Held until the return, because found points at the store's messages while they are copied.
  ScopedLock guard(store->GetLockable());
  TrafficMessageList found;
  store->FindInRect(area, found);
  for (const TrafficMessage* m : found) {
    if (m == nullptr || !m->IsRouteRelevant() || !m->detail) continue;
    copied.push_back(MakeRecord(*m, options));
  }
  return copied;
}

void TrafficLinkMapper::Collect(SearchSeedSetup* seeds, const std::vector<TrafficLinkRecord>& copied) {
  if (seeds == nullptr) return;
  const CachedRouteComponent* startSeeds = seeds->GetStartComponent();
  const CachedRouteComponent* targetSeeds = seeds->GetTargetComponent();
  for (const TrafficLinkRecord& record : copied) {
    for (const std::uint32_t link : record.links) {
      const std::uint32_t block = link_id::BlockId(link);
      if ((startSeeds != nullptr && startSeeds->Holds(block)) || (targetSeeds != nullptr && targetSeeds->Holds(block))) {
        records_.push_back(record);
        // One held link is enough; without the break a record with several would be added several
        // times.
        break;
      }
    }
  }
}

int TrafficLinkMapper::Step(RoutingBlockRegistry* registry) {
  if (registry == nullptr) return 0;
  const auto find = [registry](std::uint32_t blockId) { return registry->Find(blockId); };
  for (; walkIndex_ < records_.size(); ++walkIndex_) {
    const TrafficLinkRecord& r = records_[walkIndex_];
    const auto apply = [&r](RoutingBlock* block, std::uint32_t link) {
      block->SetSpeed(link_id::IndexInBlock(link), link_id::IsReversed(link), ClampSpeed(r.speed));
    };
    // Returning 3 leaves walkIndex_ on this record, so the next call goes on with it.
    if (iterator_.Walk(r, find, apply) == 3) return 3;
  }
  return 0;
}

std::ostream& operator<<(std::ostream& os, const TrafficLinkRecord& r) {
  // A cap of -1 in the output means that no cap applies, as opposed to a cap of 0.
  return os << "TrafficLinkRecord{message=" << r.messageId << " speed=" << r.speed << " cap=" << (r.capFlag ? r.speedCap : -1)
            << " links=" << r.links.size() << " areas=" << r.areas.size() << " centre=" << r.centre << "}";
}
