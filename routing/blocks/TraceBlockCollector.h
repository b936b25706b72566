// Fills the first group of a route trace registry: runs the nearest-block queries of the
// registry's TraceRegistryComponent one per call and adds every block found that the network
// (the calculation's block registry) has to the group. A query on level 0 is repeated on level 7
// (asking for at least 10 blocks there) before the component advances.
//
// What the block index answered is remembered for the map files in use: the next calculation
// mostly starts where one before started (a recalculation, the same start again) and asks the
// same. An answer that missed index pages is not remembered; the answers are forgotten when the
// map files or the block cache change, or when more than kMaxRemembered are known.
//
// CollectBlocks answers 0 when the component has no query left, 1 after a query that completed
// at once, 3 while a query waits for an index page (call again after the wake), 4 when the query
// was refused.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/map/BlockRef.h"
#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/blocks/RememberedQueryAnswers.h"
#include "routing/blocks/RouterBase.h"

class MapFilesInfo;

class TraceBlockCollector : public RouterBase {
 public:
  static constexpr std::int32_t kMinCompanionCount = 10;
  static constexpr std::int32_t kCompanionLevel = 7;
  static constexpr std::size_t kMaxRemembered = 256;

  explicit TraceBlockCollector(RoutingBlockRegistry* network) : RouterBase(network), pool_(64, 32) {}
  ~TraceBlockCollector() override;

  void OnRequestDone() override;
  // Also cancels an open request.
  void Cancel() override;
  void SetBlockCache(BlockCache* cache) override;

  int CollectBlocks(RouteTraceRegistry* registry);

  BlockRefExPool* GetPool() { return &pool_; }
  bool IsBusy() const { return busy_; }
  bool IsPending() const { return pending_; }

 private:
  void TakeOver(RouteTraceRegistry* registry);
  // The level rule, then the component's next query; false when it has none.
  bool Advance(RouteComponentBase& component);
  void Done(RouteComponentBase& component);
  // A nearest-block query: level, capacity and point.
  using QueryKey = std::array<std::int32_t, 4>;
  // Answers the query from what is remembered (true), or marks it to be remembered once answered.
  bool Recall(const QueryKey& key);

  bool busy_ = false;
  bool pending_ = false;
  std::vector<BlockRef> found_;
  std::uint32_t count_ = 0;
  BlockRefExPool pool_;
  RememberedQueryAnswers<QueryKey, std::vector<BlockRef>> answers_;  // valid for answersFiles_
  const MapFilesInfo* answersFiles_ = nullptr;
};
