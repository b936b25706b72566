// The named roads under a tapped spot of the map: finds the road blocks of every detail level
// shown at the scale that meet the rectangle, locates their name parts, loads the three parts of
// each, and lists every road whose line crosses the rectangle once per distinct name (the road
// number and the street name together, else a name with its codes), each with a point of the road
// where it enters the rectangle; then completes each item's place, postcode and area above through
// the route point resolver's link search. Runs on a worker of its own; a search is refused while
// another runs.
//
// Locks: those of every map item worker (MapItemWorker.h), and its job lock, which the block index
// search, the object index lookup and the block set loader take on the worker (under the worker
// lock) and on the block cache's deliveries, before the map data. Their completions only wake the
// step.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockIndexSearch.h"
#include "engine/map/BlockRef.h"
#include "engine/map/BlockSetLoader.h"
#include "engine/map/ObjectIndexLookup.h"
#include "search/MapItemWorker.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class RoutePoint;

// The named roads of loaded blocks that cross a rectangle: one entry per distinct name, in the
// order the roads were met; combined names (road number, blank, street name) and names with codes
// (a road number or another typed name alone) in lists of their own.
class RoadNameCollector {
 public:
  struct Road {
    std::string name;
    std::uint8_t category = 0;  // names with codes: the name part's category and the name's kind
    std::uint8_t kind = 0;
    std::uint8_t roadClass = 0;
    std::uint32_t elementReference = 0;  // block id << 8 | element index
    std::int32_t x = 0;                  // where the road's first segment inside the rectangle begins
    std::int32_t y = 0;
  };
  // A combined name holds at most this many characters.
  static constexpr std::size_t kMaxName = 255;

  // rect: the request's rectangle; tolerance: points closer than that to the previous kept point
  // in both x and y are passed over.
  RoadNameCollector(const IntRect& rect, int tolerance) : rect_(rect), tolerance_(tolerance) {}

  // One block: its geometry and attribute parts (nothing is done without either) and its name
  // part (null: the roads are met but have no names); blockId names its elements.
  void ScanBlock(const std::uint8_t* geometry, std::uint32_t geometrySize, const std::uint8_t* attributes,
                 std::uint32_t attributeSize, const std::uint8_t* names, std::uint32_t namesSize,
                 std::uint32_t blockId);

  const std::vector<Road>& Combined() const { return combined_; }
  const std::vector<Road>& Coded() const { return coded_; }

 private:
  // Appends the road under the name that the element's record gives for this section, unless its
  // list has an equal name already.
  void AddRoad(const std::uint8_t* names, std::uint32_t namesSize, std::uint32_t element, std::uint8_t byte1,
               Road road);

  IntRect rect_;
  int tolerance_;
  std::vector<Road> combined_;
  std::vector<Road> coded_;
};

class RoadItemWorker : public MapItemWorker, private NavJobCallback {
 public:
  static constexpr std::uint16_t kMaxScale = 13;
  enum State : int { kGathering = 3, kCompleting = 4 };
  // Sub-states of gathering.
  enum Gather : int {
    kStart = 0,
    kScan = 2,
    kLevels = 3,
    kLookups = 4,
    kLoading = 5,
    kLookupWaiting = 7,
    kLoad = 9,
  };

  RoadItemWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers, const MapFilesInfo* files,
                 RoutePointResolver* resolver);
  ~RoadItemWorker() override;

  // The detail levels searched at a scale, for maps of 5 or 6 levels (none for other counts).
  static std::vector<std::uint32_t> SelectLevels(std::uint32_t levelCount, std::uint16_t scale);

 private:
  // Where a found block's parts are among the load entries (-1: its name part is not loaded).
  struct BlockParts {
    int geometry = -1;
    int attributes = -1;
    int names = -1;
  };

  // Scales up to 13, and only while no search runs or waits (a search is not replaced).
  bool AcceptsRequest(const MapItemScale& scale, bool busy) override;
  bool InitJobs() override;
  void WithdrawJobs() override;
  void AwaitWithdrawnJobs() override;
  void BeginSearch(Report& report) override;
  bool StepSearch(Report& report) override;
  bool WantsAddress(const DynMapItem&) const override { return true; }
  // The place, postcode and area above; the road keeps its own name.
  void TakeAddress(DynMapItem& item, const RoutePoint& found) override;
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  void MakeItems();
  // A new ticket for an asynchronous start: its completion is the one awaited.
  std::uintptr_t NextTicket();
  // Takes the awaited completion when it has come.
  bool TakeArrival();

  std::unique_ptr<Lockable> jobLock_;
  std::atomic<std::uintptr_t> awaited_{0};  // the ticket of the completion in work; 0 none
  std::atomic<bool> arrived_{false};
  std::uintptr_t tickets_ = 0;
  int gather_ = kStart;
  std::vector<std::uint32_t> levels_;
  std::size_t levelIndex_ = 0;
  BlockRefArray found_;
  BlockRefArray levelFound_;
  std::vector<ObjectLocator> locators_;
  std::vector<std::uint8_t> located_;
  std::size_t lookupIndex_ = 0;
  std::vector<BlockLoadEntry> entries_;
  std::vector<BlockParts> parts_;
  BlockIndexSearch search_;
  ObjectIndexLookup lookup_;
  BlockSetLoader loader_;
};
