// A routing fixture for the route search: a road network drawn in code (nodes, links with their
// road specs, forbidden turns), written by the routing network writer into a fixture map, every
// block registered for a calculation, and the search's collaborators wired (loader, profile,
// cost evaluator, link expander). Beside it a plain Dijkstra over the network as drawn, with the
// same costs and the same seed and tag rules, to compare the search's labels with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "routing/RouteCalcStatusSink.h"
#include "routing/RouteOptions.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockPool.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/search/LinkCostEvaluator.h"
#include "routing/search/LinkExpander.h"
#include "routing/search/RouteProfile.h"
#include "routing/search/RouteSearch.h"
#include "support/RoutingGrid.h"

class RecordingStatusSink : public RouteCalcStatusSink {
 public:
  void ReportStatus(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

class CountingWakeTarget : public WorkerWakeTarget {
 public:
  void WakeWorker() override { ++wakes; }
  int wakes = 0;
};

class SearchNetwork {
 public:
  struct Link {
    int a, b;
    std::uint32_t level;
    RoadSpec road;
    int index;  // the writer's link index
  };

  explicit SearchNetwork(std::int32_t cellSize = 2000, std::int32_t upperCellSize = 4000);
  ~SearchNetwork();

  int AddNode(std::int32_t x, std::int32_t y);
  // Heading sectors come from the geometry; the length is the straight distance unless given.
  int AddLink(int a, int b, std::uint32_t level = 0, RoadSpec road = {});
  // Forbids driving from link `from` into link `to` at node n.
  void ForbidTurn(int node, int from, int to);
  // Writes and opens the map and registers every block; false with a message in error.
  bool Build();
  // Opens a map region file made elsewhere (the map compiler) and registers every block.
  bool Open(std::vector<std::uint8_t> bytes);

  std::uint32_t Id(int link, bool reversed = false) const;
  // 1 .. 4: the search variants RouteSearchType1 .. 4; kOrdered: the ordered search.
  static constexpr int kOrdered = 5;
  std::unique_ptr<RouteSearch> MakeSearch(int type);
  // Reset, seeds, SeedStep until 0 or 5 and SearchStep until 0; waits are answered by driving the
  // map's reads. Answers the last result (4 on failure).
  int Run(RouteSearch& search, const std::vector<SearchTarget>& seeds, int* waits = nullptr, int* yields = nullptr);
  // Every label block->labels holds, decoded (reached links only).
  std::map<std::uint32_t, std::uint32_t> Labels() const;
  std::uint32_t LabelOf(std::uint32_t link) const;
  // A link open in both directions, in the level-0 block nearest to the middle of the map; 0
  // when there is none.
  std::uint32_t TwoWayLinkNearTheMiddle();
  // The link that the label's next slot names (0 when it cannot be read).
  std::uint32_t NextOf(std::uint32_t link) const;
  // Links from `from` along the next slots until a seed (inclusive) or at most `limit` steps.
  std::vector<std::uint32_t> Path(std::uint32_t from, const std::vector<SearchTarget>& seeds, int limit = 1000) const;

  // The reference: costs from the seeds (0) against the direction of travel.
  std::map<std::uint32_t, std::uint32_t> Reference(const std::vector<SearchTarget>& seeds);
  // The cost of one transition as the reference counts it (after Reference ran); -1 forbidden.
  std::int64_t ReferenceCost(std::uint32_t current, std::uint32_t successor, bool seed) const;

  RoutingNetworkWriter net;
  RoutingMap map;
  std::vector<Link> links;
  std::set<std::tuple<int, int, int>> forbidden;  // node, from, to (links)
  RoutingBlockPool pool{map.Pool()};
  RoutingBlockLoader loader;  // before the registry, which releases its blocks through it
  RoutingBlockRegistry registry;
  RouteOptions options;
  RouteProfile profile;
  LinkCostEvaluator evaluator;
  LinkExpander expander;
  RecordingStatusSink status;
  CountingWakeTarget wake;
  std::string error;

 private:
  struct Nodes {
    MapPoint point;
    std::vector<int> links;
  };
  std::int64_t Cost(std::uint32_t current, std::uint32_t successor, bool evaluate,
                    std::map<RoutingBlock*, std::vector<std::uint32_t>>& tags) const;
  int LinkIndexOf(std::uint32_t id) const;
  bool RegisterBlocks();

  std::vector<Nodes> nodes_;
  std::map<std::uint32_t, int> byId_;
  std::map<RoutingBlock*, std::vector<std::uint32_t>> referenceTags_;
};
