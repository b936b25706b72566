/*
 * Loads every block of the given levels into one map by block id, then cross-checks links, node
 * records and neighbour lists against each other. Loading has to be complete before checking
 * starts, because a link or neighbour may lead to any other block. The blocks stay held in the
 * cache during the checks, since the parsed parts work on the cached bytes, and are released at
 * the end. Findings are collected as text and do not stop the run.
 */
#include "support/RoutingMapCheck.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/map/MapAttributePart.h"
#include "support/RoutingGrid.h"

namespace {

struct Loaded {
  BlockRef ref;
  const std::uint8_t* data = nullptr;
  MapAttributePart part;
};

std::string Hex(std::uint32_t v) {
  std::ostringstream os;
  os << "0x" << std::hex << v;
  return os.str();
}

}  // namespace

RoutingCheckResult CheckRoutingData(RoutingMap& map, const std::vector<std::uint32_t>& levels) {
  RoutingCheckResult result;
  auto problem = [&](const std::string& text) {
    // Further problems are dropped silently, so a full list of 20 means at least 20.
    if (result.problems.size() < 20) result.problems.push_back(text);
  };
  std::map<std::uint32_t, Loaded> blocks;
  for (std::uint32_t level : levels) {
    for (const BlockRef& r : map.BlockRefs(level)) {
      Loaded l;
      l.ref = r;
      BlockHandle handle = 0;
      // A block that cannot be read stays out of the map, so links and neighbours that lead to it
      // are reported as well.
      if (map.Cache()->GetBlock(r.attributeKey, &l.data, &handle, 0, nullptr, {}) != 0 || l.data == nullptr) {
        problem("block " + Hex(r.blockId) + " cannot be read");
        continue;
      }
      l.part = MapAttributePart(l.data, map.Cache()->GetDataSize(l.data));
      blocks[r.blockId] = l;
    }
  }
  result.blocks = blocks.size();
  auto nodeRecord = [&](std::uint32_t nodeId, MapNodeRecord& out) {
    // A node id is the block id followed by eight bits of node index: 0x1203 is node 3 of block
    // 0x12.
    const auto it = blocks.find(nodeId >> 8);
    if (it == blocks.end()) return false;
    out = it->second.part.GetNodeRecord(nodeId & 0xFF);
    return out.IsValid();
  };
  auto endsAt = [&](std::uint32_t blockId, std::uint32_t element, std::uint32_t nodeId) {
    const auto it = blocks.find(blockId);
    if (it == blocks.end()) return false;
    const std::optional<MapAttributeEntry> e = it->second.part.GetEntry(element);
    if (!e) return false;
    // An end without a node id compares unequal to any id, so it never counts as a match.
    return it->second.part.FirstNodeId(*e, blockId) == nodeId || it->second.part.LastNodeId(*e, blockId) == nodeId;
  };
  for (const auto& [id, b] : blocks) {
    for (std::uint32_t n : b.part.GetNeighbourIds()) {
      if (!blocks.count(n)) problem("block " + Hex(id) + " lists an unknown neighbour " + Hex(n));
    }
    // Links: each end's node lists the link.
    for (std::uint32_t e = 0; e < b.part.EntryCount(); ++e) {
      const std::optional<MapAttributeEntry> entry = b.part.GetEntry(e);
      if (!entry) {
        problem("block " + Hex(id) + " element " + std::to_string(e) + " has no record");
        continue;
      }
      ++result.links;
      const std::uint32_t linkId = (id << 8) | e;
      bool crossing = false;
      // Both ends are checked even if the first one fails. A link with both ends in other blocks
      // still counts once as crossing, and an end whose node is missing does not make it crossing.
      for (const std::optional<std::uint32_t>& nodeId : {b.part.FirstNodeId(*entry, id), b.part.LastNodeId(*entry, id)}) {
        MapNodeRecord record;
        if (!nodeId || !nodeRecord(*nodeId, record)) {
          problem("link " + Hex(linkId) + " ends at a node that does not exist");
          continue;
        }
        bool listed = false;
        // A node in the link's own block lists it by element index alone, a node elsewhere by the
        // full link id.
        if ((*nodeId >> 8) == id) {
          for (std::uint32_t k = 0; k < record.LocalCount(); ++k) listed |= record.LocalLink(k) == e;
        } else {
          crossing = true;
          for (std::uint32_t k = 0; k < record.ExternalCount(); ++k) listed |= record.ExternalLink(k) == linkId;
        }
        if (!listed) problem("node " + Hex(*nodeId) + " does not list link " + Hex(linkId));
      }
      if (crossing) ++result.crossingLinks;
    }
    // Node records: every link listed ends at the node.
    for (std::uint32_t n = 0; n < b.part.NodeCount(); ++n) {
      const MapNodeRecord record = b.part.GetNodeRecord(n);
      if (!record.IsValid()) {
        problem("block " + Hex(id) + " node " + std::to_string(n) + " has no record");
        continue;
      }
      const std::uint32_t nodeId = (id << 8) | n;
      for (std::uint32_t k = 0; k < record.LocalCount(); ++k) {
        if (!endsAt(id, record.LocalLink(k), nodeId)) problem("node " + Hex(nodeId) + " lists a link that does not end there");
      }
      for (std::uint32_t k = 0; k < record.ExternalCount(); ++k) {
        const std::uint32_t link = record.ExternalLink(k);
        // The mask clears bits 27 and 28 of the link id before the block is looked up: 0x08000105
        // leads to block 0x1, element 5.
        if (!endsAt((link >> 8) & 0xE7FFFF, link & 0xFF, nodeId)) {
          problem("node " + Hex(nodeId) + " lists link " + Hex(link) + " of another block that does not end there");
        }
      }
    }
  }
  // Gives back each block taken by GetBlock above; the data pointers must not be used after this.
  for (auto& [id, b] : blocks) map.Cache()->ReleaseByData(b.data);
  return result;
}
