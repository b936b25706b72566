/*
 * Cuts a road network into square cells per level and writes every used cell as one map block.
 * Nodes and links are added first and named by their index; Write then gives blocks, nodes and
 * links their ids in a first pass and builds the blocks in a second. Two passes are needed because
 * a block refers to nodes, links and partners in other blocks. The id and neighbour getters answer
 * from what Write has left behind, so they are useful only after it.
 */
#include "tools/mapwriter/RoutingNetworkWriter.h"

#include <algorithm>
#include <set>

#include "engine/map/MapIndexPage.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

// Division in C++ rounds toward zero, which would put -1 and 1 in the same cell and make the cell
// at zero twice as wide. With d = 100, -1 gives 0 with a remainder and is lowered to -1, while
// -200 stays at -2.
std::int32_t FloorDiv(std::int32_t v, std::int32_t d) {
  std::int32_t q = v / d;
  if ((v % d != 0) && ((v < 0) != (d < 0))) --q;
  return q;
}

}  // namespace

// A side of zero or less is ignored, which keeps it from becoming a divisor. Set sizes before
// Write and leave them: GetBlockIdAt works out the cell again from the current size.
void RoutingNetworkWriter::SetCellSize(std::uint32_t level, std::int32_t side) {
  if (side > 0) cellSizes_[level] = side;
}

std::int32_t RoutingNetworkWriter::CellSize(std::uint32_t level) const {
  const auto it = cellSizes_.find(level);
  return it == cellSizes_.end() ? kDefaultCellSize : it->second;
}

RoutingNetworkWriter::CellKey RoutingNetworkWriter::CellOf(std::uint32_t level, const MapPoint& p) const {
  const std::int32_t side = CellSize(level);
  return {level, FloorDiv(p.x, side), FloorDiv(p.y, side)};
}

int RoutingNetworkWriter::AddNode(std::int32_t x, std::int32_t y) {
  Node n;
  n.point = MapPoint(x, y);
  nodes_.push_back(n);
  return static_cast<int>(nodes_.size() - 1);
}

// Returns the link's index, or -1 for an unknown node, a link from a node to itself or a level
// above 7. Write depends on that last limit, as it uses 8 for a node without links.
int RoutingNetworkWriter::AddLink(int a, int b, std::uint32_t level, const RoadSpec& road, const std::vector<MapPoint>& via) {
  const int count = static_cast<int>(nodes_.size());
  if (a < 0 || b < 0 || a >= count || b >= count || a == b || level > 7) return -1;
  Link link;
  link.a = a;
  link.b = b;
  link.level = level;
  link.road = road;
  link.via = via;
  links_.push_back(std::move(link));
  return static_cast<int>(links_.size() - 1);
}

// Nothing is checked here; Write fails later if the two links do not meet at the node.
void RoutingNetworkWriter::ForbidTurn(int node, int from, int to) { forbidden_.push_back({node, from, to}); }

void RoutingNetworkWriter::SetNodeKind(int node, std::uint8_t kind) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) nodes_[node].kind = kind;
}

// The partner is not checked; Write stores 0 if no such link exists.
void RoutingNetworkWriter::SetPartner(int link, int partner) {
  if (link >= 0 && link < static_cast<int>(links_.size())) links_[link].partner = partner;
}

// In these groups an arrow's targetLink is a link index; Write turns it into an id.
void RoutingNetworkWriter::SetLanes(int link, std::vector<MapLaneGroup> groups) {
  if (link >= 0 && link < static_cast<int>(links_.size())) links_[link].lanes = std::move(groups);
}

bool RoutingNetworkWriter::Fail(const std::string& why) {
  error_ = why;
  return false;
}

std::uint32_t RoutingNetworkWriter::GetLinkId(int link) const {
  return link < 0 || link >= static_cast<int>(links_.size()) ? kNoId : links_[link].id;
}

std::uint32_t RoutingNetworkWriter::GetNodeId(int node) const {
  return node < 0 || node >= static_cast<int>(nodes_.size()) ? kNoId : nodes_[node].id;
}

std::uint32_t RoutingNetworkWriter::GetBlockIdAt(std::uint32_t level, std::int32_t x, std::int32_t y) const {
  const auto it = blockIds_.find(CellOf(level, MapPoint(x, y)));
  return it == blockIds_.end() ? kNoId : it->second;
}

std::vector<std::uint32_t> RoutingNetworkWriter::GetNeighbours(std::uint32_t blockId) const {
  const auto it = neighbours_.find(blockId);
  return it == neighbours_.end() ? std::vector<std::uint32_t>{} : it->second;
}

bool RoutingNetworkWriter::Write(MapFileWriter& file) {
  error_.clear();
  blockIds_.clear();
  blockBounds_.clear();
  neighbours_.clear();
  // Homes of the nodes and cells of the links.
  for (Node& n : nodes_) n.level = 8;
  for (const Link& l : links_) {
    // A node lives at the lowest level among its links. One with links of levels 1 and 3 is homed
    // at level 1, so the level 3 link refers to it from another block.
    nodes_[l.a].level = std::min(nodes_[l.a].level, l.level);
    nodes_[l.b].level = std::min(nodes_[l.b].level, l.level);
  }
  std::set<CellKey> cells;
  for (Node& n : nodes_) {
    if (n.level == 8) continue;  // a node without links is not written
    n.home = CellOf(n.level, n.point);
    cells.insert(n.home);
  }
  for (Link& l : links_) {
    // A link belongs to the cell of its first node at the link's own level, so swapping a and b
    // can move it to another block.
    l.cell = CellOf(l.level, nodes_[l.a].point);
    cells.insert(l.cell);
  }
  std::uint32_t next = idBase_;
  // The set holds each cell once and in key order, so block ids do not depend on the order in
  // which nodes and links were added.
  for (const CellKey& c : cells) {
    if (next > MapBlockId::kFileIdMask) return Fail("block ids used up");
    blockIds_[c] = MapBlockId::Make(std::get<0>(c), next++);
  }
  // Local indexes of nodes and elements, in order of addition within each block.
  std::map<CellKey, std::vector<int>> blockNodes, blockLinks;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    Node& n = nodes_[i];
    if (n.level == 8) continue;
    std::vector<int>& list = blockNodes[n.home];
    n.localIndex = static_cast<int>(list.size());
    list.push_back(static_cast<int>(i));
    // The low byte is the local index: block id 0x12 and index 3 give 0x1203. An index above 255
    // would run into the block id, which the size check below rules out.
    n.id = (blockIds_[n.home] << 8) | static_cast<std::uint32_t>(n.localIndex);
  }
  for (std::size_t i = 0; i < links_.size(); ++i) {
    Link& l = links_[i];
    std::vector<int>& list = blockLinks[l.cell];
    l.element = static_cast<int>(list.size());
    list.push_back(static_cast<int>(i));
    l.id = (blockIds_[l.cell] << 8) | static_cast<std::uint32_t>(l.element & 0xFF);
  }
  // These checks come before the first block is added, so a crowded cell fails with the file still
  // untouched.
  for (const auto& [cell, list] : blockNodes) {
    if (list.size() > 255) return Fail("more than 255 nodes in one block; choose smaller cells");
  }
  for (const auto& [cell, list] : blockLinks) {
    if (list.size() > 255) return Fail("more than 255 links in one block; choose smaller cells");
  }
  // Neighbours: blocks that share a node, in both directions.
  std::map<std::uint32_t, std::set<std::uint32_t>> near;
  // Joins a link's block with the home blocks of its two ends. A node homed in the link's own
  // block adds nothing, so a block is not its own neighbour.
  for (const Link& l : links_) {
    const std::uint32_t own = blockIds_[l.cell];
    for (int end : {l.a, l.b}) {
      const std::uint32_t other = blockIds_[nodes_[end].home];
      if (other != own) {
        near[own].insert(other);
        near[other].insert(own);
      }
    }
  }

  for (const CellKey& cell : cells) {
    const std::uint32_t blockId = blockIds_[cell];
    MapBlockWriter w;
    // Nodes must go in by this list's order, because the road ends below pass localIndex as the
    // block's node number.
    for (int n : blockNodes[cell]) w.SetNodeKind(w.AddNode(nodes_[n].point.x, nodes_[n].point.y), nodes_[n].kind);
    for (int li : blockLinks[cell]) {
      const Link& l = links_[li];
      const Node& a = nodes_[l.a];
      const Node& b = nodes_[l.b];
      MapBlockWriter::RoadEnd first, last;
      first.point = a.point;
      last.point = b.point;
      // An end homed in this block is given by its local number, any other by its full id.
      if (a.home == cell) {
        first.node = a.localIndex;
      } else {
        first.externalId = a.id;
      }
      if (b.home == cell) {
        last.node = b.localIndex;
      } else {
        last.externalId = b.id;
      }
      // Works on copies, so the link keeps its indexes and Write can be called again.
      RoadSpec road = l.road;
      road.partnerLink = GetLinkId(l.partner) != kNoId ? GetLinkId(l.partner) : 0;
      road.lanes = l.lanes;
      for (MapLaneGroup& group : road.lanes) {
        for (MapLaneArrow& arrow : group.arrows) arrow.targetLink = GetLinkId(static_cast<int>(arrow.targetLink));
      }
      if (w.AddRoadBetween(first, last, road, l.via) < 0) {
        return Fail(w.Error().empty() ? "a link without its nodes" : "block " + std::to_string(blockId) + ": " + w.Error());
      }
    }
    // Links of other blocks that meet at this block's nodes, in link order.
    std::map<int, std::vector<int>> externalAt;  // local node -> link indexes
    for (std::size_t li = 0; li < links_.size(); ++li) {
      const Link& l = links_[li];
      // Links of this block are left out, as they already take their slots through blockLinks. A
      // link from outside is listed at both ends if both nodes are homed here.
      if (l.cell == cell) continue;
      for (int end : {l.a, l.b}) {
        if (nodes_[end].home == cell) externalAt[nodes_[end].localIndex].push_back(static_cast<int>(li));
      }
    }
    for (const auto& [local, list] : externalAt) {
      for (int li : list) w.AddExternalLink(local, links_[li].id);
    }
    // Turn restrictions: slots are the block's links at the node in element order, then the
    // external links in the order above.
    std::map<int, std::map<int, std::uint16_t>> masks;  // local node -> slot -> mask
    for (const Forbidden& f : forbidden_) {
      // A restriction is written only in its node's home block; one with an unknown node is
      // skipped.
      if (f.node < 0 || f.node >= static_cast<int>(nodes_.size()) || nodes_[f.node].home != cell) continue;
      const int local = nodes_[f.node].localIndex;
      // The slot order must match the order in which links and external links were added to the
      // block, or the masks would forbid other turns.
      std::vector<int> slots;
      for (int li : blockLinks[cell]) {
        if (links_[li].a == f.node || links_[li].b == f.node) slots.push_back(li);
      }
      for (int li : externalAt[local]) slots.push_back(li);
      const auto from = std::find(slots.begin(), slots.end(), f.from);
      const auto to = std::find(slots.begin(), slots.end(), f.to);
      if (from == slots.end() || to == slots.end()) return Fail("a forbidden turn between links that do not meet at the node");
      const int fromSlot = static_cast<int>(from - slots.begin());
      auto& slotMasks = masks[local];
      // The first restriction from a slot starts with all turns allowed, and each one then clears
      // the bit of its target. With 3 slots the mask starts at 7, and forbidding slot 1 leaves 5.
      // Slots without a restriction get no mask.
      if (!slotMasks.count(fromSlot)) slotMasks[fromSlot] = static_cast<std::uint16_t>((1u << slots.size()) - 1);
      slotMasks[fromSlot] = static_cast<std::uint16_t>(slotMasks[fromSlot] & ~(1u << (to - slots.begin())));
    }
    for (const auto& [local, slotMasks] : masks) {
      for (const auto& [slot, mask] : slotMasks) w.SetTurnMask(local, static_cast<std::uint32_t>(slot), mask);
    }
    // Creates the entry even for a block without neighbours. The list keeps the same order as the
    // AddNeighbour calls.
    std::vector<std::uint32_t>& list = neighbours_[blockId];
    for (std::uint32_t id : near[blockId]) {
      w.AddNeighbour(id);
      list.push_back(id);
    }
    MapBlockParts parts;
    if (!w.Build(parts)) return Fail("block " + std::to_string(blockId) + ": " + w.Error());
    MapBlockOptions options;
    options.compressAttributes = compressed_;
    options.compressGeometry = compressed_;
    options.neighbourFlag = !list.empty();
    // If this or a later block fails, the blocks added before it stay in the file.
    if (file.AddMapBlockWithId(blockId, parts, options) == MapFileWriter::kNoBlockId) {
      return Fail("block " + std::to_string(blockId) + " cannot be stored");
    }
    blockBounds_[blockId] = parts.bounds;
  }
  return true;
}
