#include "traffic/sources/TmcTrafficSource.h"

#include "engine/LockFactory.h"

TmcTrafficSource::TmcTrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                                   TmcLocationResolver* resolver, TtiEventCatalog* eventTypes,
                                   LockFactory* lockFactory, EngineStorage* storage)
    : TrafficSource(sourceId, compatibleMask, manager), resolver_(resolver), eventTypes_(eventTypes), storage_(storage) {
  if (lockFactory != nullptr) lock_.reset(lockFactory->CreateLock());
}

TmcTrafficSource::~TmcTrafficSource() = default;
