#include "traffic/sources/TrafficSource.h"

#include "traffic/sources/TrafficSourceManager.h"

TrafficSource::TrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager)
    : manager(manager), compatibleMask(compatibleMask), sourceId(sourceId) {}

void TrafficSource::Activate() { active = 1; }

void TrafficSource::Deactivate() {
  ClearMessages();
  // The flags are read under the store's lock by the manager and the source's batches.
  if (manager != nullptr) manager->Lock();
  lastUpdate = DateTime(1970, 1, 1, 0, 0, 0);
  active = 0;
  if (manager != nullptr) manager->Unlock();
}
