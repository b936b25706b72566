#include "traffic/sources/SegmentTrafficSource.h"

#include "engine/LockFactory.h"

SegmentTrafficSource::SegmentTrafficSource(std::int32_t sourceId, std::int32_t code, TrafficSourceManager* manager,
                                           LockFactory* lockFactory)
    : TrafficSource(sourceId, code, manager) {
  if (lockFactory != nullptr) lock_.reset(lockFactory->CreateLock());
}

SegmentTrafficSource::~SegmentTrafficSource() = default;

void SegmentTrafficSource::AddLinkResolver(TrafficLinkResolver* resolver) {
  if (resolver != nullptr) resolvers_.push_back(resolver);
}
