/*
 * Creates map render engines, hands them out as MapRenderApi pointers and keeps a list of them so
 * that each can be destroyed later. The host owns the engines: a caller gives one back through
 * DestroyEngine, and DestroyAll deletes what remains. Services must be set first, because an
 * engine receives them when it is created and a later SetServices does not reach it.
 */
#include "render/MapRenderHost.h"

#include <algorithm>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "render/MapRenderEngine.h"

MapRenderHost::MapRenderHost() = default;

MapRenderHost::~MapRenderHost() {
  DestroyAll();
  lock_.reset();
}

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

MapRenderApi* MapRenderHost::CreateEngine(int type, void* style) {
  if (workers_ == nullptr || locks_ == nullptr || registry_ == nullptr) return nullptr;
  if (!lock_) lock_.reset(locks_->CreateLock());
  ScopedLock hold(lock_.get());
  if (type != kType2D && type != kType3D) return nullptr;
  auto engine = std::make_unique<MapRenderEngine>(workers_, locks_, style);
  if (!engine->Usable()) return nullptr;
  engine->SetServices(registry_, pool_, icons_);
  engine->GetRenderer().SetResources(roadIcons_, icons_, poiLayers_, ttiLayers_);
  engine->GetRenderer().SetPoolAllocator(pool_);
  // Listed before release, so the unique_ptr still frees the engine if push_back throws.
  engines_.push_back(engine.get());
  return engine.release();
}

int MapRenderHost::DestroyEngine(MapRenderApi* renderer) {
  if (renderer == nullptr || !lock_) return 0;
  MapRenderEngine* engine = nullptr;
  {
    ScopedLock hold(lock_.get());
    // The cast matters because an engine has several bases, whose addresses can differ. The
    // pointer is only compared, so one already destroyed returns 0.
    const auto found = std::find_if(engines_.begin(), engines_.end(),
                                    [&](MapRenderEngine* e) { return static_cast<MapRenderApi*>(e) == renderer; });
    if (found == engines_.end()) return 0;
    engine = *found;
    engines_.erase(found);
  }
  // Outside the host lock: the engine's destruction waits for its worker.
  delete engine;
  return 1;
}

void MapRenderHost::DestroyAll() {
  std::vector<MapRenderEngine*> engines;
  {
    ScopedLock hold(lock_.get());
    // Emptying the list under the lock leaves each engine with one deleter.
    engines.swap(engines_);
  }
  for (MapRenderEngine* engine : engines) delete engine;
}
