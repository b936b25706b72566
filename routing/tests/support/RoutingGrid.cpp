/*
 * Lays out grids of nodes and links in a network writer, then turns the network into map file
 * bytes and opens them behind a block cache. Build ends in Open, so maps drawn here and maps made
 * elsewhere share one path. The cache and everything that reads through it exist only after Open
 * has succeeded. On failure both return false and leave the reason in error_.
 */
#include "support/RoutingGrid.h"

#include "engine/map/BlockIndexSearch.h"
#include "engine/map/MapIndexPage.h"
#include "tools/mapwriter/MapFileWriter.h"

Grid AddGrid(RoutingNetworkWriter& net, const GridSpec& spec, const Grid* shareNodes) {
  Grid g;
  g.cols = spec.cols;
  g.rows = spec.rows;
  for (int r = 0; r < spec.rows; ++r) {
    for (int c = 0; c < spec.cols; ++c) {
      if (shareNodes != nullptr && c < shareNodes->cols && r < shareNodes->rows) {
        g.nodes.push_back(shareNodes->Node(c, r));
      } else {
        g.nodes.push_back(net.AddNode(spec.originX + c * spec.spacing, spec.originY + r * spec.spacing));
      }
    }
  }
  // The push order has to match the index formulas in Grid: row by row, left to right. A 4 x 4
  // grid gets 16 nodes, 12 horizontal and 12 vertical links, and H(1, 2) is entry 2 * 3 + 1 = 7.
  for (int r = 0; r < spec.rows; ++r) {
    for (int c = 0; c + 1 < spec.cols; ++c) g.horizontal.push_back(net.AddLink(g.Node(c, r), g.Node(c + 1, r), spec.level, spec.road));
  }
  for (int r = 0; r + 1 < spec.rows; ++r) {
    for (int c = 0; c < spec.cols; ++c) g.vertical.push_back(net.AddLink(g.Node(c, r), g.Node(c, r + 1), spec.level, spec.road));
  }
  return g;
}

RoutingMap::RoutingMap() = default;

RoutingMap::~RoutingMap() {
  // The cache reads through the file set, so it goes before the set is closed.
  cache_.reset();
  h_.set.Close();
}

bool RoutingMap::Build(RoutingNetworkWriter& net, std::uint32_t levelCount) {
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  w.SetLevelCount(levelCount);
  if (!net.Write(w)) {
    error_ = net.Error();
    return false;
  }
  w.SetCounts(static_cast<std::int32_t>(net.GetBlocks().size()), 0);
  return Open(w.Build());
}

bool RoutingMap::Open(std::vector<std::uint8_t> bytes) {
  h_.files.AddFile(std::move(bytes));
  h_.Open();
  if (!h_.set.GetInfo()->IsUsable()) {
    error_ = "the map file is not usable";
    return false;
  }
  budget_.SetBudget(budgetBytes_);
  cache_ = std::make_unique<BlockCache>(&reader_, &budget_, &mainLock_, &releaseLock_);
  cache_->Init();
  return true;
}

void RoutingMap::SetBlockBudget(std::uint32_t bytes) {
  budgetBytes_ = bytes;
  // What the calculations allocate beside the blocks (labels, route entries) stays well inside
  // the pool's first 192 MiB.
  pool_.SetCapacity(std::size_t{bytes} + 192u * 1024 * 1024);
}

void RoutingMap::Drive() {
  // A finished read may queue further ones, so the count is asked again on each turn; the guard
  // ends the loop after 100000 reads.
  for (int guard = 0; guard < 100000 && h_.files.PendingReads() > 0; ++guard) h_.files.CompleteRead(0);
}

BlockRefArray RoutingMap::BlockRefs(std::uint32_t level) {
  BlockIndexSearch search(cache_.get(), Info());
  std::vector<BlockRef> out(4096);
  std::uint32_t count = 0;
  // A nonzero result gives an empty list, the same answer as for a level without blocks.
  if (search.StartEnumerate(level, out.data(), static_cast<std::uint32_t>(out.size()), &count, 0, nullptr) != 0) {
    search.Cancel();
    return {};
  }
  out.resize(count);
  return out;
}

BlockRef RoutingMap::RefOf(std::uint32_t blockId) {
  for (const BlockRef& r : BlockRefs(MapBlockId::Level(blockId))) {
    if (r.blockId == blockId) return r;
  }
  return BlockRef();
}
