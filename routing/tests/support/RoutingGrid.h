// Routing fixture maps drawn in code: grids of two-way roads laid out by the routing network
// writer, written into one map region file in memory and opened through the engine's real map
// file set, block cache and index readers.
//
//   RoutingNetworkWriter net;
//   net.SetCellSize(0, 2000);                       // blocks of level 0 are 2000 x 2000
//   const Grid g = AddGrid(net, {.cols = 5, .rows = 5, .spacing = 1000});
//   RoutingMap map;
//   ASSERT_TRUE(map.Build(net)) << map.Error();
//   net.GetLinkId(g.H(0, 0));                       // the link from node (0,0) to (1,0)
//
// With background reads on (map.SetBackgroundReads(true)), every block read waits until the test
// calls map.Drive(), so the pending paths of the readers run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/map/BlockCache.h"
#include "engine/map/BlockRef.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MemoryBudgetCache.h"
#include "support/MapTestHost.h"
#include "tools/mapwriter/RoutingNetworkWriter.h"

// A rectangular grid of nodes; every neighbouring pair is joined by a link.
struct GridSpec {
  int cols = 4;
  int rows = 4;
  std::int32_t spacing = 1000;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::uint32_t level = 0;
  RoadSpec road{};
};

struct Grid {
  int cols = 0;
  int rows = 0;
  std::vector<int> nodes;       // row-major, (c, r) at r * cols + c
  std::vector<int> horizontal;  // link (c, r) -> (c + 1, r) at r * (cols - 1) + c
  std::vector<int> vertical;    // link (c, r) -> (c, r + 1) at r * cols + c

  int Node(int c, int r) const { return nodes[static_cast<std::size_t>(r * cols + c)]; }
  int H(int c, int r) const { return horizontal[static_cast<std::size_t>(r * (cols - 1) + c)]; }
  int V(int c, int r) const { return vertical[static_cast<std::size_t>(r * cols + c)]; }
};

// Nodes at (originX + c * spacing, originY + r * spacing); links drawn left to right and bottom
// to top. Links join existing nodes when a node lies at the same place (so grids of several
// levels can share nodes: pass the nodes of an earlier grid).
Grid AddGrid(RoutingNetworkWriter& net, const GridSpec& spec, const Grid* shareNodes = nullptr);

class RoutingMap {
 public:
  RoutingMap();
  ~RoutingMap();

  // Writes the network into one file (with the level count in its header, the block count as its
  // first count) and opens it. False with Error() when writing or opening fails.
  bool Build(RoutingNetworkWriter& net, std::uint32_t levelCount = 6);
  // Opens the bytes of a map region file made elsewhere (the map compiler).
  bool Open(std::vector<std::uint8_t> bytes);
  // The byte budget of the decoded blocks the cache keeps when nothing uses them (64 MiB unless
  // set before Build or Open); the pool grows with it. A map whose blocks all fit stays decoded
  // between calculations, as a warm benchmark of a country-size map needs.
  void SetBlockBudget(std::uint32_t bytes);
  const std::string& Error() const { return error_; }

  BlockCache* Cache() { return cache_.get(); }
  const MapFilesInfo* Info() const { return h_.set.GetInfo(); }
  MemoryPoolAdapter* Pool() { return &pool_; }
  Lockable* CalcLock() { return &calcLock_; }
  // The block cache's main lock (taken for every block fetched from the cache and given back).
  Lockable* CacheLock() { return &mainLock_; }

  // Every block of a level as the block index lists it (read with background reads off).
  BlockRefArray BlockRefs(std::uint32_t level);
  // The block index entry of one block id; an empty reference when the index has none.
  BlockRef RefOf(std::uint32_t blockId);

  // Reads of block data wait for Drive while background reads are on.
  void SetBackgroundReads(bool on) { h_.files.SetBackgroundReads(on); }
  std::size_t PendingReads() const { return h_.files.PendingReads(); }
  // Finishes the pending reads (and those they cause) until none is left.
  void Drive();
  // Finishes the oldest pending read only; status 4 makes it fail.
  void CompleteOne(int status = 0) { h_.files.CompleteRead(0, status); }
  // Every read fails from now on.
  void FailReads(bool on) { h_.files.FailAlways(0, on); }

 private:
  MapSetHarness h_;
  TestMemoryPool pool_{256u * 1024 * 1024};
  TestLock budgetLock_, mainLock_, releaseLock_, calcLock_;
  MemoryBudgetCache budget_{&pool_, &budgetLock_};
  std::uint32_t budgetBytes_ = 64u * 1024 * 1024;
  MapFileReader reader_{&h_.set};
  std::unique_ptr<BlockCache> cache_;
  std::string error_;
};
