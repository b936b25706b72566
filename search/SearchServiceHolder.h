// The engine's search service as the screens reach it: it keeps what the search jobs work with
// (the route follower for searches near the vehicle, the map files and block cache, lock and
// worker factories, the guidance snapshot, the engine) and the host's POI and traffic event type
// catalogues. The searches themselves run as jobs of the route point resolver.
#pragma once

class BlockCache;
class GuidanceInfo;
class LockFactory;
class MapFileSet;
class NavEngineApi;
class PoiTypeCatalog;
class RouteFollower;
class TtiEventCatalog;
class WorkerFactory;

class SearchServiceHolder {
 public:
  SearchServiceHolder() = default;
  virtual ~SearchServiceHolder() = default;
  SearchServiceHolder(const SearchServiceHolder&) = delete;
  SearchServiceHolder& operator=(const SearchServiceHolder&) = delete;

  void SetPoiLayers(PoiTypeCatalog* catalog) { poiLayers = catalog; }
  void SetTtiLayers(TtiEventCatalog* catalog) { ttiLayers = catalog; }
  // Everything at once, when the engine is initialised.
  void Bind(RouteFollower* follower, MapFileSet* mapFiles, BlockCache* cache, LockFactory* locks,
            WorkerFactory* workers, GuidanceInfo* guidance, NavEngineApi* owner);
  bool IsBound() const { return engine != nullptr; }

  PoiTypeCatalog* poiLayers = nullptr;
  TtiEventCatalog* ttiLayers = nullptr;
  RouteFollower* routeFollower = nullptr;
  MapFileSet* mapFileSet = nullptr;
  BlockCache* blockCache = nullptr;
  LockFactory* lockFactory = nullptr;
  WorkerFactory* workerFactory = nullptr;
  GuidanceInfo* guidanceInfo = nullptr;
  NavEngineApi* engine = nullptr;
};
