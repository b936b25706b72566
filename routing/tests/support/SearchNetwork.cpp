/*
 * Builds a small road network link by link, or opens a finished map, runs route searches over it
 * and computes independent costs to compare them with. Build or Open must succeed first, as they
 * fill the block registry that everything else works on. Run steps a search to its end and leaves
 * the result in the blocks' labels, which Labels, LabelOf, NextOf and Path read. Reference finds
 * the same kind of costs with a plain shortest-path pass and keeps its tags apart from those
 * labels. Both work backwards, from the seeds against the direction of travel.
 */
#include "support/SearchNetwork.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>

#include "engine/LinkId.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/OrderedRouteSearch.h"
#include "routing/search/RouteSearchTypes.h"
#include "routing/search/SearchCostLabel.h"

namespace {

// The 45-degree sector of the direction from one point to another, 0 towards increasing y.
std::uint8_t SectorOf(const MapPoint& from, const MapPoint& to) {
  // With x before y the angle is zero towards increasing y and grows towards increasing x: a step
  // of (1000, 0) gives 90 degrees.
  const double angle = std::atan2(static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y));
  double degrees = angle * 180.0 / 3.14159265358979323846;
  if (degrees < 0) degrees += 360.0;
  // The half sector added centres each sector on its direction, and the remainder wraps the last
  // half back to 0. 90 degrees gives 112.5 / 45 = 2, and 350 degrees gives 372.5 / 45 = 8, which
  // becomes 0.
  return static_cast<std::uint8_t>(static_cast<int>((degrees + 22.5) / 45.0) % 8);
}

}  // namespace

SearchNetwork::SearchNetwork(std::int32_t cellSize, std::int32_t upperCellSize) {
  net.SetCellSize(0, cellSize);
  for (std::uint32_t level = 1; level < 6; ++level) net.SetCellSize(level, upperCellSize);
  profile.SetEvaluator(&evaluator);
  evaluator.SetProfile(&profile);
  LinkCostProfile code{0, 4};
  evaluator.SetProfileCode(&code);
  profile.SetOptions(&options);
  registry.SetLoader(&loader);
  registry.SetPool(&pool);
  expander.SetRegistry(&registry);
  expander.SetLoader(&loader);
  expander.SetEvaluator(&evaluator);
  expander.SetStatusSink(&status);
  expander.SetWakeTarget(&wake);
}

SearchNetwork::~SearchNetwork() {
  // The expander works with the loader, so it is reset while the loader's list still exists.
  expander.Reset();
  loader.DestroyList();
}

int SearchNetwork::AddNode(std::int32_t x, std::int32_t y) {
  const int n = net.AddNode(x, y);
  // nodes_ is indexed by the writer's node number, so it grows to cover whatever number came back.
  if (static_cast<std::size_t>(n) >= nodes_.size()) nodes_.resize(static_cast<std::size_t>(n) + 1);
  nodes_[static_cast<std::size_t>(n)].point = MapPoint{x, y};
  return n;
}

int SearchNetwork::AddLink(int a, int b, std::uint32_t level, RoadSpec road) {
  // The heading sector at each end: the direction from that node along the link.
  const MapPoint pa = nodes_[static_cast<std::size_t>(a)].point, pb = nodes_[static_cast<std::size_t>(b)].point;
  road.startSector = SectorOf(pa, pb);
  road.endSector = SectorOf(pb, pa);
  const int index = net.AddLink(a, b, level, road);
  // Two numberings meet here: callers and nodes_ use the position in links, while the writer's own
  // number is kept in the entry for calls back into the writer.
  links.push_back({a, b, level, road, index});
  nodes_[static_cast<std::size_t>(a)].links.push_back(static_cast<int>(links.size()) - 1);
  nodes_[static_cast<std::size_t>(b)].links.push_back(static_cast<int>(links.size()) - 1);
  return static_cast<int>(links.size()) - 1;
}

void SearchNetwork::ForbidTurn(int node, int from, int to) {
  // Kept in driving order, the link driven first before the one driven second; Reference looks
  // turns up in this form.
  forbidden.insert({node, from, to});
  // The search reads the mask of the link it expands (the one driven later) for the slot of
  // the link driven before it.
  net.ForbidTurn(node, links[static_cast<std::size_t>(to)].index, links[static_cast<std::size_t>(from)].index);
}

bool SearchNetwork::Build() {
  if (!map.Build(net)) {
    error = map.Error();
    return false;
  }
  // Link ids are asked for only after the map has been written. The key is the element id, and
  // LinkIndexOf reduces its argument the same way.
  for (std::size_t i = 0; i < links.size(); ++i) byId_[link_id::ElementId(net.GetLinkId(links[i].index))] = static_cast<int>(i);
  return RegisterBlocks();
}

// Does not fill byId_, so on a network that was only opened LinkIndexOf gives -1 and Reference
// returns nothing but the seeds at cost 0.
bool SearchNetwork::Open(std::vector<std::uint8_t> bytes) {
  if (!map.Open(std::move(bytes))) {
    error = map.Error();
    return false;
  }
  return RegisterBlocks();
}

bool SearchNetwork::RegisterBlocks() {
  loader.SetBlockCache(map.Cache());
  loader.SetLock(map.CalcLock());
  if (!loader.CreateList(map.Pool())) {
    error = "loader list";
    return false;
  }
  // A level the map does not have simply lists no blocks, so the loop may run past the levels that
  // the constructor sets up.
  for (std::uint32_t level = 0; level < 8; ++level) {
    for (const BlockRef& ref : map.BlockRefs(level)) {
      RoutingBlock* b = pool.Take();
      b->InitForUse(map.Pool(), ref);
      b->ResetLabels();
      registry.Insert(ref.blockId, b);
    }
  }
  return true;
}

std::uint32_t SearchNetwork::Id(int link, bool reversed) const {
  const std::uint32_t id = net.GetLinkId(links[static_cast<std::size_t>(link)].index);
  return reversed ? id | link_id::kDirectionBit : id;
}

int SearchNetwork::LinkIndexOf(std::uint32_t id) const {
  const auto it = byId_.find(link_id::ElementId(id));
  return it == byId_.end() ? -1 : it->second;
}

std::unique_ptr<RouteSearch> SearchNetwork::MakeSearch(int type) {
  switch (type) {
    case 1:
      return std::make_unique<RouteSearchType1>(&expander, &status, 2048, 256, map.Pool());
    case 2:
      return std::make_unique<RouteSearchType2>(&expander, &status, 512, 128, 4096, 1024, map.Pool());
    case 3:
      return std::make_unique<RouteSearchType3>(&expander, &status, 64, 64, 256, 128, map.Pool());
    case kOrdered:
      return std::make_unique<OrderedRouteSearch>(&expander, &status, map.Pool());
    // Type 4 and any number not named above.
    default:
      return std::make_unique<RouteSearchType4>(&expander, &status, 64, 64, 256, 128, map.Pool());
  }
}

// Starts from cleared labels, search and expander, so earlier runs leave no trace in the result.
// The counters may be null; they are added to, not reset, so a caller can sum over several runs.
int SearchNetwork::Run(RouteSearch& search, const std::vector<SearchTarget>& seeds, int* waits, int* yields) {
  registry.ResetLabels();
  search.Reset();
  expander.Reset();
  search.SetSeeds(seeds.data(), static_cast<int>(seeds.size()));
  int result = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    result = search.SeedStep();
    if (result == RouteSearch::kWaiting) {
      if (waits) ++*waits;
      // A waiting step needs block data. Drive finishes the pending reads, and the same step is
      // then tried again.
      map.Drive();
      continue;
    }
    break;
  }
  // A seeding that failed, or still waits when the guard runs out, is handed back without starting
  // the search.
  if (result != RouteSearch::kComplete) return result;
  for (int guard = 0; guard < 1000000; ++guard) {
    result = search.SearchStep();
    if (result == RouteSearch::kWaiting) {
      if (waits) ++*waits;
      map.Drive();
      continue;
    }
    // A yield is only a pause with no reads to finish, so the next step follows at once.
    if (result == RouteSearch::kYielded) {
      if (yields) ++*yields;
      continue;
    }
    break;
  }
  return result;
}

std::map<std::uint32_t, std::uint32_t> SearchNetwork::Labels() const {
  std::map<std::uint32_t, std::uint32_t> out;
  MapPosition position = kMapStart;
  while (RoutingBlock* b = registry.GetNext(position)) {
    if (b->labels == nullptr) continue;
    for (std::uint32_t i = 0; i < RoutingBlock::kDirectedLinks; ++i) {
      if (!SearchCostLabel::IsReached(b->labels[i])) continue;
      // The upper half of the label array holds the links driven in reverse. In block 0x12, index
      // 5 is link 0x1205 and index 261 is the same link with the direction bit. Unreached entries
      // are left out of the result.
      const std::uint32_t link = (b->blockId << 8) | (i & 0xFF) | (i >= 256 ? link_id::kDirectionBit : 0);
      out[link] = SearchCostLabel::Decode(b->labels[i], b->labelBase);
    }
  }
  return out;
}

std::uint32_t SearchNetwork::LabelOf(std::uint32_t link) const {
  const RoutingBlock* b = registry.Find(link_id::BlockId(link));
  if (b == nullptr || b->labels == nullptr) return search_label::kNoCost;
  return SearchCostLabel::Decode(b->labels[link_id::DirectedIndex(link)], b->labelBase);
}

std::uint32_t SearchNetwork::NextOf(std::uint32_t link) const {
  // Read from the map as the route assembly walks it: the node where travel on the link ends,
  // the link in the label's slot there, driven away from the node.
  auto* self = const_cast<SearchNetwork*>(this);
  // Record pointers and node records refer to block data, so every block touched stays acquired
  // until the answer is ready.
  std::vector<RoutingBlock*> held;
  auto hold = [&](std::uint32_t blockId) -> RoutingBlock* {
    RoutingBlock* b = registry.Find(blockId);
    if (b == nullptr || !self->loader.Acquire(b, nullptr, nullptr)) return nullptr;
    // Noted before the data check, so a block whose read failed is released at the end too.
    held.push_back(b);
    if (b->dataStatus != RoutingBlock::kLoaded) self->map.Drive();
    return b->HasData() ? b : nullptr;
  };
  std::uint32_t next = 0;
  RoutingBlock* b = hold(link_id::BlockId(link));
  const std::uint8_t* rec = b ? b->GetLinkRecordBytes(link_id::IndexInBlock(link)) : nullptr;
  if (rec != nullptr && b->labels != nullptr) {
    const std::uint32_t slot = static_cast<std::uint32_t>(SearchCostLabel::NextSlot(b->labels[link_id::DirectedIndex(link)]));
    const bool reversed = link_id::IsReversed(link);
    // Byte 6 is the index of the link's first node and byte 7 that of its last. Travel in the
    // link's own direction ends at the last node, reversed travel at the first, and the flag in
    // byte 5 must be the one for the same end.
    const std::uint8_t index = reversed ? rec[6] : rec[7];
    const bool external = (rec[5] & (reversed ? MapAttributeEntry::kFlagFirstNodeExternal : MapAttributeEntry::kFlagLastNodeExternal)) != 0;
    const std::optional<std::uint32_t> nodeId = external ? b->GetExternalNodeId(index) : std::optional<std::uint32_t>((b->blockId << 8) + index);
    RoutingBlock* nb = nodeId ? hold(*nodeId >> 8) : nullptr;
    const MapNodeRecord node = nb ? nb->GetNodeRecord(*nodeId & 0xFF) : MapNodeRecord();
    if (node.IsValid() && slot < node.LinkCount()) {
      // Slots count the node's local links first and its external ones after them: with two local
      // links, slot 3 is external link 1.
      const std::uint32_t element = slot < node.LocalCount() ? (nb->blockId << 8) | node.LocalLink(slot)
                                                             : link_id::ElementId(node.ExternalLink(slot - node.LocalCount()));
      RoutingBlock* xb = hold(link_id::BlockId(element));
      const std::uint8_t* xrec = xb ? xb->GetLinkRecordBytes(link_id::IndexInBlock(element)) : nullptr;
      if (xrec != nullptr) {
        const bool startExternal = (xrec[5] & MapAttributeEntry::kFlagFirstNodeExternal) != 0;
        const std::optional<std::uint32_t> start =
            startExternal ? xb->GetExternalNodeId(xrec[6]) : std::optional<std::uint32_t>((xb->blockId << 8) + xrec[6]);
        // The next link is driven away from the node, so it keeps its own direction if it begins
        // there and gets the direction bit otherwise.
        next = start && *start == *nodeId ? element : element | link_id::kDirectionBit;
      }
    }
  }
  for (RoutingBlock* h : held) self->loader.Release(h);
  return next;
}

// Averages the block centres of level 0 and tries the blocks from the nearest to that average
// outwards, until one has a link with a nonzero speed in both directions. Equal distances are
// ordered by block id, which keeps the choice repeatable. Returns 0 when no block offers such a
// link.
std::uint32_t SearchNetwork::TwoWayLinkNearTheMiddle() {
  const BlockRefArray refs = map.BlockRefs(0);
  long long sx = 0, sy = 0;
  for (const BlockRef& r : refs) {
    sx += (r.bounds.left + r.bounds.right) / 2;
    sy += (r.bounds.top + r.bounds.bottom) / 2;
  }
  const long long n = refs.empty() ? 1 : static_cast<long long>(refs.size());
  std::vector<std::pair<long long, std::uint32_t>> byDistance;
  for (const BlockRef& r : refs) {
    const long long dx = (r.bounds.left + r.bounds.right) / 2 - sx / n, dy = (r.bounds.top + r.bounds.bottom) / 2 - sy / n;
    byDistance.push_back({dx * dx + dy * dy, r.blockId});
  }
  std::sort(byDistance.begin(), byDistance.end());
  for (const auto& [distance, blockId] : byDistance) {
    RoutingBlock* block = registry.Find(blockId);
    if (block == nullptr || !loader.Acquire(block, nullptr, nullptr)) continue;
    // The data may still be on its way after Acquire, and the link count and speeds are read from
    // it.
    map.Drive();
    std::uint32_t found = 0;
    for (std::uint32_t e = 0; e < block->GetLinkCount() && found == 0; ++e) {
      std::uint8_t own = 0, against = 0;
      if (block->GetSpeeds(e, own, against) && own != 0 && against != 0) found = (block->blockId << 8) | e;
    }
    loader.Release(block);
    if (found != 0) return found;
  }
  return 0;
}

// Follows the labels from a link until a seed is reached, a link has no successor, or the limit is
// passed. The starting link is included, so a limit of 3 allows up to four links, and a path may
// end without having reached a seed.
std::vector<std::uint32_t> SearchNetwork::Path(std::uint32_t from, const std::vector<SearchTarget>& seeds, int limit) const {
  std::vector<std::uint32_t> path{from};
  auto isSeed = [&](std::uint32_t l) {
    for (const SearchTarget& s : seeds)
      if (s.link == l) return true;
    return false;
  };
  while (!isSeed(path.back()) && static_cast<int>(path.size()) <= limit) {
    const std::uint32_t next = NextOf(path.back());
    if (next == 0) break;
    path.push_back(next);
  }
  return path;
}

// Cost of driving the successor before the current link, or -1 when the move is forbidden or a
// block or record is missing. The records must be loaded already, as nothing is acquired here.
// With evaluate set the full evaluation is used, as Reference does for seeds, otherwise the plain
// link cost.
std::int64_t SearchNetwork::Cost(std::uint32_t current, std::uint32_t successor, bool evaluate,
                                 std::map<RoutingBlock*, std::vector<std::uint32_t>>& tags) const {
  RoutingBlock* cb = registry.Find(link_id::BlockId(current));
  RoutingBlock* sb = registry.Find(link_id::BlockId(successor));
  if (cb == nullptr || sb == nullptr) return -1;
  // The reference keeps its own tags: the evaluator reads and writes them through the blocks'
  // label arrays, lent for the call.
  for (RoutingBlock* b : {cb, sb}) {
    auto& t = tags[b];
    if (t.empty()) t.assign(RoutingBlock::kDirectedLinks, 0);
  }
  // Both pointers are saved before either is replaced, so when the two links share a block it
  // still gets its real labels back.
  std::uint32_t* savedC = cb->labels;
  std::uint32_t* savedS = sb->labels;
  cb->labels = tags[cb].data();
  sb->labels = tags[sb].data();
  LinkPair pair{cb->GetLinkRecordBytes(link_id::IndexInBlock(current)), sb->GetLinkRecordBytes(link_id::IndexInBlock(successor)),
                cb, sb, current, successor};
  LinkCostResult r;
  if (pair.currentRecord != nullptr && pair.successorRecord != nullptr) {
    if (evaluate)
      evaluator.Evaluate(pair, &r);
    else
      evaluator.LinkCost(pair, &r);
  } else {
    r.forbidden = 1;
  }
  cb->labels = savedC;
  sb->labels = savedS;
  return r.forbidden ? -1 : r.cost;
}

// Dijkstra's algorithm from the seeds backwards: each link taken from the queue is extended by the
// links that can be driven just before it. The tags the evaluator writes on the way stay in
// referenceTags_ for ReferenceCost. The result maps each reached directed link to its lowest cost.
std::map<std::uint32_t, std::uint32_t> SearchNetwork::Reference(const std::vector<SearchTarget>& seeds) {
  // Every block's data at hand for the reference's costs.
  std::vector<RoutingBlock*> held;
  MapPosition position = kMapStart;
  while (RoutingBlock* b = registry.GetNext(position)) {
    if (loader.Acquire(b, nullptr, nullptr)) held.push_back(b);
  }
  map.Drive();
  referenceTags_.clear();
  std::map<std::uint32_t, std::uint32_t> dist;
  std::set<std::uint32_t> seedLinks;
  for (const SearchTarget& s : seeds) {
    dist[s.link] = 0;
    seedLinks.insert(s.link);
  }
  using Entry = std::pair<std::uint64_t, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  auto expand = [&](std::uint32_t current, bool seed, std::uint32_t percent) {
    const int ci = LinkIndexOf(current);
    if (ci < 0) return;
    const Link& c = links[static_cast<std::size_t>(ci)];
    const int node = link_id::IsReversed(current) ? c.b : c.a;  // where travel on it begins
    // The list includes the current link itself, which then stands for turning round at the node;
    // whether that is allowed is left to the evaluator.
    for (int si : nodes_[static_cast<std::size_t>(node)].links) {
      const Link& s = links[static_cast<std::size_t>(si)];
      if (forbidden.count({node, si, ci})) continue;
      // The successor is driven towards the node.
      const std::uint32_t successor = Id(si, s.a == node);
      const std::int64_t cost = Cost(current, successor, seed, referenceTags_);
      if (cost < 0) continue;
      std::uint64_t step = static_cast<std::uint64_t>(cost);
      // Only the first step from a seed is scaled, rounding down: a cost of 505 at 50 percent adds
      // 252.
      if (seed) step = step * percent / 100;
      const std::uint64_t total = dist[current] + step;
      auto it = dist.find(successor);
      if (it == dist.end() || total < it->second) {
        dist[successor] = static_cast<std::uint32_t>(total);
        open.push({total, successor});
      }
    }
  };
  // Every seed already stands at 0 here, so expanding one cannot give another a higher cost.
  for (const SearchTarget& s : seeds) expand(s.link, true, s.percent);
  std::set<std::uint32_t> settled;
  while (!open.empty()) {
    const auto [d, link] = open.top();
    open.pop();
    // The queue keeps outdated entries. A link queued at 900 and later at 700 is expanded at 700,
    // and the entry of 900 is skipped because it no longer matches dist.
    if (d != dist[link] || settled.count(link) || seedLinks.count(link)) continue;
    settled.insert(link);
    expand(link, false, 100);
  }
  for (RoutingBlock* b : held) loader.Release(b);
  return dist;
}

std::int64_t SearchNetwork::ReferenceCost(std::uint32_t current, std::uint32_t successor, bool seed) const {
  // The evaluator writes to the tags, so it gets a copy and repeated queries see the state that
  // Reference left.
  auto tags = referenceTags_;
  return Cost(current, successor, seed, tags);
}
