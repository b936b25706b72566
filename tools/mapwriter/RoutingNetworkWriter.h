// Lays a road network out as the routing data of detailed map blocks: every link goes into the
// block of its road level whose cell holds its first node, every node lives in one block (the cell
// of the lowest level among its links), and what crosses a block border is written the way route
// calculation follows it:
// - a link end in another block is a reference into the word table (the node's full id);
// - the record of a node lists the links of its own block and, as full link ids, the links of
//   other blocks (other cells or other levels) that meet there;
// - each block lists the blocks it shares nodes with (its neighbours) and carries the neighbour
//   flag in the block index.
//
//   RoutingNetworkWriter net;
//   net.SetCellSize(0, 4000);
//   const int a = net.AddNode(1000, 1000), b = net.AddNode(6000, 1000);
//   const int ab = net.AddLink(a, b, 0, {.speedOwn = 50, .speedAgainst = 50});
//   MapFileWriter file;
//   net.Write(file);                // false with Error() when a block cannot be laid out
//   net.GetLinkId(ab);              // the link's id (element | block id << 8), valid after Write
//
// Blocks hold at most 255 links and 255 nodes: choose cells small enough for the network.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "tools/mapwriter/MapBlockWriter.h"

struct MapBlockOptions;
class MapFileWriter;

class RoutingNetworkWriter {
 public:
  static constexpr std::int32_t kDefaultCellSize = 10000;
  static constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

  RoutingNetworkWriter() = default;

  // Cells of a level are squares of this side, aligned at the origin (default kDefaultCellSize).
  void SetCellSize(std::uint32_t level, std::int32_t side);
  // The low 19 bits of the first block id; blocks count up from it in (level, cell) order.
  void SetBlockIdBase(std::uint32_t base) { idBase_ = base; }
  // Blocks are stored compressed (both parts) when set.
  void SetCompressed(bool on) { compressed_ = on; }

  int AddNode(std::int32_t x, std::int32_t y);
  // A link from node a to node b on a road level (0-7); answers the link index, -1 for bad nodes.
  int AddLink(int a, int b, std::uint32_t level, const RoadSpec& road, const std::vector<MapPoint>& via = {});
  // Forbids the transition at node n between link `from` (whose mask is written) and link `to`.
  void ForbidTurn(int node, int from, int to);
  // The junction kind of a node (byte 0 of its node table entry; 0 by default).
  void SetNodeKind(int node, std::uint8_t kind);
  // The link's record names `partner` as the link of its other carriageway.
  void SetPartner(int link, int partner);
  // Lane groups of a link whose arrows name their arm by link index (targetLink); written with
  // the arms' link ids.
  void SetLanes(int link, std::vector<MapLaneGroup> groups);

  // Adds every block to the file. False (with Error) when a block cannot be laid out.
  bool Write(MapFileWriter& file);
  const std::string& Error() const { return error_; }

  // Valid after Write.
  std::uint32_t GetLinkId(int link) const;
  std::uint32_t GetNodeId(int node) const;
  std::uint32_t GetNodeBlockId(int node) const { return GetNodeId(node) == kNoId ? kNoId : GetNodeId(node) >> 8; }
  // The block id of the block of a level that holds the cell of a point; kNoId when none was written.
  std::uint32_t GetBlockIdAt(std::uint32_t level, std::int32_t x, std::int32_t y) const;
  // Every written block id with its bounds (as the block index carries them).
  const std::map<std::uint32_t, IntRect>& GetBlocks() const { return blockBounds_; }
  // The neighbour list written for a block.
  std::vector<std::uint32_t> GetNeighbours(std::uint32_t blockId) const;

 private:
  using CellKey = std::tuple<std::uint32_t, std::int32_t, std::int32_t>;  // level, cell x, cell y
  struct Node {
    MapPoint point;
    std::uint32_t level = 8;  // lowest level of its links
    CellKey home{};
    std::uint8_t kind = 0;
    int localIndex = -1;
    std::uint32_t id = kNoId;
  };
  struct Link {
    int a = -1, b = -1;
    std::uint32_t level = 0;
    RoadSpec road;
    std::vector<MapPoint> via;
    int partner = -1;
    std::vector<MapLaneGroup> lanes;  // targets are link indexes
    CellKey cell{};
    int element = -1;
    std::uint32_t id = kNoId;
  };
  struct Forbidden {
    int node, from, to;
  };

  CellKey CellOf(std::uint32_t level, const MapPoint& p) const;
  std::int32_t CellSize(std::uint32_t level) const;
  bool Fail(const std::string& why);

  std::map<std::uint32_t, std::int32_t> cellSizes_;
  std::uint32_t idBase_ = 1;
  bool compressed_ = false;
  std::vector<Node> nodes_;
  std::vector<Link> links_;
  std::vector<Forbidden> forbidden_;
  std::map<CellKey, std::uint32_t> blockIds_;
  std::map<std::uint32_t, IntRect> blockBounds_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> neighbours_;
  std::string error_;
};
