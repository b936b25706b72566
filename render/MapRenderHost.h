// Makes and destroys the engine's map render engines. A render engine draws the map layers that
// the component registry lists into a surface; the host hands each one its services. Render
// engines of type 1 (2D) and 2 (3D) come with the renderer; until then CreateEngine has none to
// make and answers null, and DestroyEngine knows no engine.
#pragma once

#include <memory>
#include <vector>

class ComponentRegistry;
class IconRegistry;
class LockFactory;
class Lockable;
class MapRenderApi;
class MemoryPoolAdapter;
class PoiTypeCatalog;
class RoadIconSet;
class TtiEventCatalog;
class UiCallQueue;
class WorkerFactory;

class MapRenderHost {
 public:
  static constexpr int kType2D = 1;
  static constexpr int kType3D = 2;

  MapRenderHost();
  virtual ~MapRenderHost();
  MapRenderHost(const MapRenderHost&) = delete;
  MapRenderHost& operator=(const MapRenderHost&) = delete;

  void SetServices(WorkerFactory* workers, LockFactory* locks, MemoryPoolAdapter* pool, UiCallQueue* uiCalls,
                   IconRegistry* icons, RoadIconSet* roadIcons, PoiTypeCatalog* poiLayers,
                   TtiEventCatalog* ttiLayers, ComponentRegistry* registry);

  // A render engine of type 1 or 2, or null: without a worker factory, lock factory or registry,
  // for any other type, and while no renderer is built in.
  MapRenderApi* CreateEngine(int type, void* param);
  // 1 when the renderer was one of this host's (it is destroyed), 0 otherwise (also for null).
  int DestroyEngine(MapRenderApi* renderer);

  int GetEngineCount() const { return static_cast<int>(engines_.size()); }

 private:
  WorkerFactory* workers_ = nullptr;
  LockFactory* locks_ = nullptr;
  MemoryPoolAdapter* pool_ = nullptr;
  UiCallQueue* uiCalls_ = nullptr;
  IconRegistry* icons_ = nullptr;
  RoadIconSet* roadIcons_ = nullptr;
  PoiTypeCatalog* poiLayers_ = nullptr;
  TtiEventCatalog* ttiLayers_ = nullptr;
  ComponentRegistry* registry_ = nullptr;
  std::unique_ptr<Lockable> lock_;  // made on first use
  std::vector<MapRenderApi*> engines_;
};
