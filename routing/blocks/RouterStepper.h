// Runs the block queries of a route component step by step (RouterStepper::Step) through the
// map's block index and object index, registers every block found in the registry (reusing a
// block that is registered already), records it in the component (one share more), and then
// follows the neighbour lists of the blocks that carry the neighbour flag: their routing data is
// loaded as one block set, the neighbour ids not registered yet are looked up in the object index
// one by one and registered for the component too (one hop: blocks found that way are not
// followed further).
//
// Step answers 0 when the component's queries are all served, 1 when it should be called again,
// 3 while it waits for map data (the calculator's worker is woken when it arrives) and 4 on an
// error (a query without the rectangle or point it needs, an unknown kind, or a level-0 block
// that a kind-4 query was asked for and did not register; that one also reports status 3).
//
// Kind 4, the square a quarter of the way from A to B with half side max(2/3 |AB|, 10000): for
// the destination component A is its destination and B the start; for the start component A is
// the start and B the destination (the start is the first start point of the start component,
// the destination the point of the destination component).
//
// Blocks of a level-0 query for the whole level are kept in a list and reused by the next such
// query, as long as every one of them is still registered.
//
// What the block index, the object index and the neighbour lists answered is remembered for the
// map files in use (the blocks of a query, a block id's parts, a block's neighbour ids): the next
// calculation, which mostly asks the same (a recalculation to the same destination, a route from
// the same start), takes them from there instead of walking the index or loading the blocks'
// routing data again. An answer that missed index pages (a failed read) is not remembered. The
// answers are forgotten when the map files or the block cache change.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/IntRect.h"
#include "engine/map/BlockRef.h"
#include "engine/map/BlockSetLoader.h"
#include "routing/blocks/RememberedQueryAnswers.h"
#include "routing/blocks/RouterBase.h"
#include "routing/blocks/RoutingBlockPool.h"

class CachedRouteComponent;
class MapFilesInfo;
class RoutingBlock;
class SearchSeedSetup;

class RouterStepper : public RouterBase {
 public:
  enum StateKind : std::int32_t { kBlockRequest = 0, kObjectLookup = 1, kNeighbourSet = 2 };
  enum NeighbourMode : std::int32_t { kServing = 0, kResolving = 1, kLoadingNeighbours = 2 };
  static constexpr std::int32_t kCompanionLevel = 7;
  static constexpr std::uint32_t kMaxWholeLevel = 60000;
  static constexpr std::int32_t kMinHalfSide = 10000;
  static constexpr std::uint32_t kNeighbourOrder = 0x0FFFFFFF;
  // Remembered answers beyond this many (of any kind) are all forgotten at the next query; a
  // query that found more blocks than kMaxRememberedBlocks (a whole level) is not remembered.
  static constexpr std::size_t kMaxRemembered = 1u << 14;
  static constexpr std::size_t kMaxRememberedQueries = 1024;
  static constexpr std::size_t kMaxRememberedBlocks = 4096;

  explicit RouterStepper(RoutingBlockRegistry* registry);
  ~RouterStepper() override;

  // Binds the searches (false without the registry's map files summary), gives the pool the
  // allocator when it has none and makes the pool the registry's.
  bool Init();
  // Reset, then the searches are cancelled.
  void Shutdown();
  // Back to idle from anywhere: searches cancelled, a neighbour block set released or withdrawn,
  // request and neighbour state cleared.
  void Reset();
  void SetBlockCache(BlockCache* cache) override;
  void OnRequestDone() override;

  void SetSeeds(SearchSeedSetup* seeds) { seeds_ = seeds; }
  int Step(CachedRouteComponent* component, const std::uint32_t* blockId);

  // The level-0 list of whole-level queries.
  const std::vector<RoutingBlock*>& GetLevel0List() const { return level0_; }
  void ClearLevel0List() { level0_.clear(); }
  RoutingBlockPool* GetPool() { return &pool_; }
  bool IsActive() const { return active_; }
  bool IsPending() const { return pending_; }
  std::int32_t GetNeighbourMode() const { return neighbourMode_; }

  // The kind-4 square from a towards b.
  static IntRect CorridorSquare(const MapPoint& a, const MapPoint& b);

 private:
  int StartNext(CachedRouteComponent* component, const std::uint32_t* blockId);
  int Continue(CachedRouteComponent* component, const std::uint32_t* blockId);
  int Fail();
  void RegisterFound(CachedRouteComponent* component);
  void RegisterObject(CachedRouteComponent* component);
  RoutingBlock* Register(const BlockRef& ref, bool level0List);
  void Hold(CachedRouteComponent* component, RoutingBlock* block, bool followNeighbours, bool flagKnown = true);
  bool ReuseLevel0(CachedRouteComponent* component);
  bool TakeNextNeighbour();
  // Under the lock, while neighbours are resolved: registers the next neighbours whose parts are
  // remembered, in order, as a StartNext and a Continue each would, up to the first one that has
  // to be looked up.
  void RegisterRememberedNeighbours(CachedRouteComponent* component);
  // Starts the object index lookup of the block id, or answers it from what is remembered (0).
  int LookUpObject(std::uint32_t id);
  // A block index query: kind, level, capacity, then its rectangle or point.
  using QueryKey = std::array<std::int32_t, 7>;
  // Answers the query from what is remembered (true), or marks it to be remembered once answered.
  bool Recall(const QueryKey& key, BlockRefArray& refs);
  static QueryKey AreaKey(std::int32_t kind, std::int32_t level, const IntRect& r);
  // Forgets the remembered answers when they are not the current map files' (or too many).
  void ForgetStaleAnswers();
  void ForgetAnswers();
  void ClearRequest();
  void ClearNeighbours();
  void Finish();

  SearchSeedSetup* seeds_ = nullptr;
  std::vector<RoutingBlock*> level0_;
  // The request.
  std::int32_t stateKind_ = kBlockRequest;
  CachedRouteComponent* component_ = nullptr;
  std::int32_t requestKind_ = 0;
  std::int32_t requestLevel_ = 0;
  std::vector<BlockRef> refs_;  // nearest and whole-level results
  std::uint32_t found_ = 0;
  BlockRefArray areaResult_;    // rectangle and square results
  IntRect square_;
  std::uint8_t objectFound_ = 0;
  ObjectLocator objectResult_;
  std::vector<BlockLoadEntry> neighbourRecords_;
  bool pending_ = false;
  bool active_ = false;
  BlockSetLoader blockSet_;
  // Neighbours.
  std::int32_t neighbourMode_ = kServing;
  std::vector<RoutingBlock*> neighbourList_;
  // The neighbour ids to resolve, ascending and each once, and the next of them.
  std::vector<std::uint32_t> neighbourIds_;
  std::size_t neighbourNext_ = 0;
  std::uint32_t currentNeighbour_ = 0;
  // Remembered answers (see above), valid for answersFiles_.
  std::unordered_map<std::uint32_t, ObjectLocator> locations_;                  // id & kMask -> parts
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> neighbourIdLists_;  // block id -> neighbours
  RememberedQueryAnswers<QueryKey, BlockRefArray> queryAnswers_;
  const MapFilesInfo* answersFiles_ = nullptr;
  RoutingBlockPool pool_;
};
