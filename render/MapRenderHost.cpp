#include "render/MapRenderHost.h"

#include <algorithm>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"

MapRenderHost::MapRenderHost() = default;

MapRenderHost::~MapRenderHost() = default;

void MapRenderHost::SetServices(WorkerFactory* workers, LockFactory* locks, MemoryPoolAdapter* pool,
                                UiCallQueue* uiCalls, IconRegistry* icons, RoadIconSet* roadIcons,
                                PoiTypeCatalog* poiLayers, TtiEventCatalog* ttiLayers, ComponentRegistry* registry) {
  workers_ = workers;
  locks_ = locks;
  pool_ = pool;
  uiCalls_ = uiCalls;
  icons_ = icons;
  roadIcons_ = roadIcons;
  poiLayers_ = poiLayers;
  ttiLayers_ = ttiLayers;
  registry_ = registry;
}

MapRenderApi* MapRenderHost::CreateEngine(int type, void*) {
  if (workers_ == nullptr || locks_ == nullptr || registry_ == nullptr) return nullptr;
  if (!lock_) lock_.reset(locks_->CreateLock());
  if (type != kType2D && type != kType3D) return nullptr;
  // No renderer is built in yet.
  return nullptr;
}

int MapRenderHost::DestroyEngine(MapRenderApi* renderer) {
  if (renderer == nullptr) return 0;
  ScopedLock hold(lock_.get());
  const auto found = std::find(engines_.begin(), engines_.end(), renderer);
  if (found == engines_.end()) return 0;
  engines_.erase(found);
  return 1;
}
