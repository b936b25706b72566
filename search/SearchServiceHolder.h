// The engine's search service as the screens reach it: questions about the map files (extent,
// names, regions, countries), the route's extent and the vehicle's matched position, and the map
// item providers that list what lies under a tapped spot of the map (POIs, traffic messages, named
// roads). It keeps what the searches work with (route follower, map files and block cache, lock
// and worker factories, the guidance snapshot, the engine, the route point resolver that completes
// POI and road addresses) and the host's POI and traffic event type catalogues.
//
// The providers are made on first use and initialised then; ShutdownWorkers stops them (the
// engine calls it before the resolver and the map stack go); the destructor deletes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/IntRect.h"

class BlockCache;
class GuidanceInfo;
class LockFactory;
class MapFileSet;
class MapItemProvider;
class NavEngineApi;
class PoiTypeCatalog;
class RouteFollower;
class RoutePointResolver;
class TtiEventCatalog;
class WorkerFactory;

// One map file's countries (slot 13).
struct MapFileCountries {
  std::string name;             // the file's name from its header
  bool flagBit3 = false;        // header flag bit 3: name and data value are set
  std::uint32_t dataValue = 0;  // the header's data value (u32 at 344)
  std::vector<std::int32_t> codes;  // map country codes, as the country table lists them
};

class SearchServiceHolder {
 public:
  SearchServiceHolder();
  virtual ~SearchServiceHolder();
  SearchServiceHolder(const SearchServiceHolder&) = delete;
  SearchServiceHolder& operator=(const SearchServiceHolder&) = delete;

  void SetPoiLayers(PoiTypeCatalog* catalog) { poiLayers = catalog; }
  void SetTtiLayers(TtiEventCatalog* catalog) { ttiLayers = catalog; }
  void SetResolver(RoutePointResolver* pointResolver) { resolver = pointResolver; }
  // Everything at once, when the engine is initialised.
  void Bind(RouteFollower* follower, MapFileSet* mapFiles, BlockCache* cache, LockFactory* locks,
            WorkerFactory* workers, GuidanceInfo* guidance, NavEngineApi* owner);
  bool IsBound() const { return engine != nullptr; }
  // Shuts every provider made so far down (they stay until the holder goes).
  void ShutdownWorkers();

  // Slot 1: the union of the bounds of the usable files with data; true when wider and taller
  // than 1. Virtual, like slot 2, so that the map view's overviews can be tried on a double.
  virtual bool GetMapFilesExtent(IntRect& out) const;
  // Slot 2: the active route's rectangle, else the matched position's; true when wider and taller
  // than 1.
  virtual bool GetRouteExtent(IntRect& out) const;
  // Slot 3: the matched position in map units; false without follower or position.
  bool GetRoutePosition(std::int32_t& x, std::int32_t& y) const;
  // Slot 4: the first usable file's name when it fits (length counts the terminator); else false
  // with the length needed (0 without a usable file).
  bool GetFirstFileName(char* buffer, int& length) const;
  // Slot 5: world region << 8 | vehicle type of the first usable file; 0 without one.
  int GetFirstFileRegion() const;
  // Slot 6: {country key, table number} of every file's country table sub-entries.
  void CollectCountrySubEntries(std::vector<std::pair<std::uint8_t, std::uint8_t>>& list) const;
  // Slot 7: the distinct (world region, vehicle type) pairs, two ints each, the preferred first.
  // Virtual, like slot 8, so that the region screen can be tried on a double.
  virtual void GetRegionVehiclePairs(std::vector<int>& out) const;
  // Slot 8: stores the preferred pair.
  virtual void SetPreferences(int region, int vehicleType);
  // Slots 9 to 11; null when it cannot be made (no lock or worker factory).
  MapItemProvider* GetPoiItemWorker();
  MapItemProvider* GetTrafficItemWorker();
  MapItemProvider* GetRoadItemWorker();
  // Slot 12.
  NavEngineApi* GetEngine() const { return engine; }
  // Slot 13: one record per usable file that has a country table.
  void CollectFileCountries(std::vector<MapFileCountries>& list) const;

  PoiTypeCatalog* poiLayers = nullptr;
  TtiEventCatalog* ttiLayers = nullptr;
  RouteFollower* routeFollower = nullptr;
  MapFileSet* mapFileSet = nullptr;
  BlockCache* blockCache = nullptr;
  LockFactory* lockFactory = nullptr;
  WorkerFactory* workerFactory = nullptr;
  GuidanceInfo* guidanceInfo = nullptr;
  NavEngineApi* engine = nullptr;
  RoutePointResolver* resolver = nullptr;

 private:
  std::unique_ptr<MapItemProvider> poiWorker_;
  std::unique_ptr<MapItemProvider> trafficWorker_;
  std::unique_ptr<MapItemProvider> roadWorker_;
};
