// Makes and destroys the navigation engine's map render engines. A render engine draws the map
// layers that the component registry lists into a client's canvas; the host hands each one its
// services. Types 1 and 2 make the same engine.
#pragma once

#include <memory>
#include <vector>

class ComponentRegistry;
class IconRegistry;
class LockFactory;
class Lockable;
class MapRenderApi;
class MapRenderEngine;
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
  // for any other type, or when its locks or worker cannot be made. style: the style source of
  // its renderer (null: the default style).
  MapRenderApi* CreateEngine(int type, void* style);
  // 1 when the engine was one of this host's (it is destroyed), 0 otherwise (also for null).
  int DestroyEngine(MapRenderApi* renderer);
  // Destroys every engine still alive (their workers run on the providers, which must outlive
  // them).
  void DestroyAll();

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
  std::vector<MapRenderEngine*> engines_;
};
