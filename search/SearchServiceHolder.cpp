/*
 * Answers questions about the loaded map files, the route and the vehicle's position, and makes
 * the item providers on demand. The file queries walk the indexes of the map file table and skip
 * entries that are not open or have no header, so a missing or unusable set gives an empty result.
 * The providers receive the stored pointers when they are created, so Bind and the setters have to
 * run before the first request for a provider; a pointer changed later does not reach one that
 * exists.
 */
#include "search/SearchServiceHolder.h"

#include <algorithm>
#include <cstring>

#include "engine/MapPoint.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapFileName.h"
#include "engine/map/MapFileSet.h"
#include "routing/Route.h"
#include "routing/follow/RouteFollower.h"
#include "search/PoiAreaSearchWorker.h"
#include "search/RoadItemWorker.h"
#include "search/TrafficItemWorker.h"

namespace {

// A usable file: flagged usable in the table, open, with its header read.
const MapFileEntry* UsableFile(const MapFileSet* set, std::uint32_t i) {
  if (set == nullptr || !set->GetInfo()->IsUsable()) return nullptr;
  const MapFileEntry* file = set->GetInfo()->GetEntries().GetAt(i);
  return file != nullptr && file->IsOpen() && file->GetHeader() != nullptr ? file : nullptr;
}

// Gives 0 for a missing or unusable set, so the loops that use it as their bound need no null
// check of their own.
std::uint32_t FileCount(const MapFileSet* set) {
  return set != nullptr && set->GetInfo()->IsUsable() ? set->GetInfo()->GetEntries().GetCount() : 0;
}

// The top is the larger y, so the height is top minus bottom. Widening before the subtraction
// keeps it from overflowing: left -2000000000 and right 2000000000 give 4000000000. A side of
// exactly 1 fails.
bool WiderAndTaller(const IntRect& r) {
  return static_cast<std::int64_t>(r.right) - r.left > 1 && static_cast<std::int64_t>(r.top) - r.bottom > 1;
}

// The first rectangle is copied, not merged, because the target may still hold whatever the caller
// left in it. After that each side moves outwards only: left 0, right 10 united with left 5, right
// 20 gives 0 to 20.
void Unite(IntRect& into, const IntRect& r, bool& first) {
  if (first) {
    into = r;
    first = false;
    return;
  }
  into.left = std::min(into.left, r.left);
  into.right = std::max(into.right, r.right);
  into.top = std::max(into.top, r.top);
  into.bottom = std::min(into.bottom, r.bottom);
}

}  // namespace

SearchServiceHolder::SearchServiceHolder() = default;

// Shutdown runs here even when ShutdownWorkers was called before, so a provider has to accept a
// second call.
SearchServiceHolder::~SearchServiceHolder() { ShutdownWorkers(); }

void SearchServiceHolder::Bind(RouteFollower* follower, MapFileSet* mapFiles, BlockCache* cache, LockFactory* locks,
                               WorkerFactory* workers, GuidanceInfo* guidance, NavEngineApi* owner) {
  routeFollower = follower;
  mapFileSet = mapFiles;
  blockCache = cache;
  lockFactory = locks;
  workerFactory = workers;
  guidanceInfo = guidance;
  engine = owner;
}

// The pointers are kept, so a getter called after this returns the stopped provider and does not
// make a new one.
void SearchServiceHolder::ShutdownWorkers() {
  if (poiWorker_) poiWorker_->Shutdown();
  if (trafficWorker_) trafficWorker_->Shutdown();
  if (roadWorker_) roadWorker_->Shutdown();
}

bool SearchServiceHolder::GetMapFilesExtent(IntRect& out) const {
  bool first = true;
  for (std::uint32_t i = 0; i < FileCount(mapFileSet); ++i) {
    const MapFileEntry* file = UsableFile(mapFileSet, i);
    // Files without data or with empty bounds are left out, as their coordinates could stretch the
    // union.
    if (file == nullptr || file->GetFileSize() == 0 || file->GetHeader()->bounds.IsEmpty()) continue;
    Unite(out, file->GetHeader()->bounds, first);
  }
  // If no file counted, the caller's old values are cleared. A union that is too thin stays in out
  // although the answer is false.
  if (first) out = IntRect();
  return !first && WiderAndTaller(out);
}

bool SearchServiceHolder::GetRouteExtent(IntRect& out) const {
  out = IntRect();
  if (routeFollower == nullptr) return false;
  {
    // The lock covers both the null test and the copy of the bounds, and the block releases it
    // before GetMatchedPosition is called.
    ScopedLock hold(routeFollower->lock.get());
    if (routeFollower->activeRoute != nullptr) out = routeFollower->activeRoute->bounds;
  }
  if (!WiderAndTaller(out)) {
    MapPoint at;
    std::uint8_t headingValid = 0;
    std::int16_t heading = 0;
    // A single point makes a rectangle of no width or height, so the method then returns false
    // while out holds the position.
    if (routeFollower->GetMatchedPosition(&at, &headingValid, &heading)) out = IntRect(at.x, at.y, at.x, at.y);
  }
  return WiderAndTaller(out);
}

bool SearchServiceHolder::GetRoutePosition(std::int32_t& x, std::int32_t& y) const {
  if (routeFollower == nullptr) return false;
  MapPoint at;
  std::uint8_t headingValid = 0;
  std::int16_t heading = 0;
  // The heading is required by the call but not used. On failure x and y keep the caller's values.
  if (!routeFollower->GetMatchedPosition(&at, &headingValid, &heading)) return false;
  x = at.x;
  y = at.y;
  return true;
}

bool SearchServiceHolder::GetFirstFileName(char* buffer, int& length) const {
  for (std::uint32_t i = 0; i < FileCount(mapFileSet); ++i) {
    const MapFileEntry* file = UsableFile(mapFileSet, i);
    if (file == nullptr) continue;
    const std::string name = MapFileName::Read(file->GetHeaderBytes()).name;
    // The terminator is counted: a name of 3 characters needs 4, so a length of 3 fails and is
    // raised to 4. A null buffer just asks for the size.
    const int needed = static_cast<int>(name.size()) + 1;
    if (buffer == nullptr || length < needed) {
      length = needed;
      return false;
    }
    std::memcpy(buffer, name.c_str(), static_cast<std::size_t>(needed));
    length = needed;
    return true;
  }
  length = 0;
  return false;
}

int SearchServiceHolder::GetFirstFileRegion() const {
  for (std::uint32_t i = 0; i < FileCount(mapFileSet); ++i) {
    const MapFileEntry* file = UsableFile(mapFileSet, i);
    // The vehicle type must stay below 256 for the two parts to be separable: region 2 with type 3
    // gives 2 * 256 + 3 = 515.
    if (file != nullptr) return file->GetHeader()->worldRegion << 8 | file->GetHeader()->vehicleType;
  }
  return 0;
}

void SearchServiceHolder::CollectCountrySubEntries(std::vector<std::pair<std::uint8_t, std::uint8_t>>& list) const {
  for (std::uint32_t i = 0; i < FileCount(mapFileSet); ++i) {
    const MapFileEntry* file = UsableFile(mapFileSet, i);
    if (file == nullptr || file->GetCountryTable() == nullptr) continue;
    MapCountryTable::CollectSubEntries(file->GetCountryTable(), file->GetCountryTableSize(), list);
  }
}

void SearchServiceHolder::GetRegionVehiclePairs(std::vector<int>& out) const {
  out.clear();
  if (mapFileSet == nullptr) return;
  // The pairs are flattened, region at even indexes and vehicle type after it: {1, 2} and {1, 5}
  // become 1, 2, 1, 5.
  for (const RegionVehiclePair& pair : mapFileSet->GetRegionVehicleTypes()) {
    out.push_back(pair.region);
    out.push_back(pair.vehicleType);
  }
}

void SearchServiceHolder::SetPreferences(int region, int vehicleType) {
  if (mapFileSet != nullptr) mapFileSet->WritePreferences(region, vehicleType);
}

// Only a worker whose Init succeeds is kept. After a failure the caller gets null and the next
// call tries again with a new worker.
MapItemProvider* SearchServiceHolder::GetPoiItemWorker() {
  if (!poiWorker_ && lockFactory != nullptr && workerFactory != nullptr) {
    auto worker = std::make_unique<PoiAreaSearchWorker>(blockCache, lockFactory, workerFactory,
                                                        mapFileSet != nullptr ? mapFileSet->GetInfo() : nullptr,
                                                        poiLayers, resolver);
    if (worker->Init()) poiWorker_ = std::move(worker);
  }
  return poiWorker_.get();
}

MapItemProvider* SearchServiceHolder::GetTrafficItemWorker() {
  // This provider works without a worker factory or map files, so the lock factory is the one
  // condition.
  if (!trafficWorker_ && lockFactory != nullptr) {
    auto worker = std::make_unique<TrafficItemWorker>(lockFactory, guidanceInfo, ttiLayers);
    if (worker->Init()) trafficWorker_ = std::move(worker);
  }
  return trafficWorker_.get();
}

MapItemProvider* SearchServiceHolder::GetRoadItemWorker() {
  if (!roadWorker_ && lockFactory != nullptr && workerFactory != nullptr) {
    auto worker = std::make_unique<RoadItemWorker>(blockCache, lockFactory, workerFactory,
                                                   mapFileSet != nullptr ? mapFileSet->GetInfo() : nullptr, resolver);
    if (worker->Init()) roadWorker_ = std::move(worker);
  }
  return roadWorker_.get();
}

// Records are appended and the list is not cleared, so a caller that reuses a list must empty it
// first.
void SearchServiceHolder::CollectFileCountries(std::vector<MapFileCountries>& list) const {
  for (std::uint32_t i = 0; i < FileCount(mapFileSet); ++i) {
    const MapFileEntry* file = UsableFile(mapFileSet, i);
    if (file == nullptr || file->GetCountryTable() == nullptr) continue;
    MapFileCountries record;
    const MapFileName name = MapFileName::Read(file->GetHeaderBytes());
    record.name = name.name;
    record.flagBit3 = name.named;
    record.dataValue = name.dataValue;
    MapCountryTable::CollectCodes(file->GetCountryTable(), file->GetCountryTableSize(), record.codes);
    list.push_back(std::move(record));
  }
}
