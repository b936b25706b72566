// The walk down one of the keyed trees of a map file (a country's record index, the object block
// index) to the leaf entry of an id. Nodes are fetched through the block cache one at a time (a
// node is held only while it is examined); the walk goes on through nodes the cache has and waits
// where one must be read, and its owner continues it from its own steps.
//   leaf:  u32 entry count, then entries that begin with their u32 id;
//   inner: u32 key count n, child 0 at 4, then {u32 key i, u32 child i + 1} from 8; an id below
//          key 0 descends into child 0, an id in [key i-1, key i) into child i, else into child n.
// A tree of no level or of more than kMaxIndexLevels, a count that does not fit its node, a child
// at offset 0 and a node the cache cannot supply end the walk as not found.
#pragma once

#include <array>
#include <cstdint>

#include "search/BlockRequest.h"

class KeyedIndexWalk {
 public:
  static constexpr std::uint32_t kMaxEntrySize = 20;
  // Index nodes are read with this request pair (read order, tag).
  static constexpr BlockLoadTag kNodeTag{100, 2};

  KeyedIndexWalk(std::uint32_t nodeSize, std::uint32_t entrySize) : nodeSize_(nodeSize), entrySize_(entrySize) {}

  // Starts at the root (read with rootSize bytes; the other nodes with the node size): 0 ended, 1
  // waiting.
  int Begin(BlockCache* cache, std::uint32_t file, std::uint32_t rootOffset, std::uint32_t rootSize,
            std::uint32_t levels, std::uint32_t id);
  // Goes on after a wait: 0 ended, 1 still waiting.
  int Step();
  // Withdraws the pending node; the walk ends as not found.
  void Cancel();

  bool IsWaiting() const { return request_.IsPending(); }
  bool IsFound() const { return found_; }
  // The leaf entry found (entry size bytes, the id first).
  const std::uint8_t* GetEntry() const { return entry_.data(); }
  std::uint32_t GetNodesRead() const { return nodesRead_; }

 private:
  // Asks for a node: true when it is at hand, false when the walk waits or has ended.
  bool AskNode(std::uint32_t offset, std::uint32_t size);
  // Examines the node in hand: true when the walk descends and has the next node at hand.
  bool Examine();
  int Ended();

  const std::uint32_t nodeSize_;
  const std::uint32_t entrySize_;
  BlockCache* cache_ = nullptr;
  BlockRequest request_;
  std::uint32_t file_ = 0;
  std::uint32_t levels_ = 0;  // levels still to descend; 1 on a leaf
  std::uint32_t id_ = 0;
  std::uint32_t nodesRead_ = 0;
  bool found_ = false;
  bool ended_ = true;
  std::array<std::uint8_t, kMaxEntrySize> entry_{};
};
