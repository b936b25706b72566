// Writes the keyed trees of the destination search (the record index of a country: u16 record
// number -> record location; the object block index: POI block id -> block) as fixed-size nodes:
//   leaf:  u32 entry count, then the entries (each begins with its u32 key), keys ascending;
//   inner: u32 key count n, then child 0 and n pairs {u32 key, u32 child}: key i is the first key
//          of child i + 1.
// Every node is written whole (padded with zeros), so that a reader may read the full node size at
// any node, the last one of the file included.
#pragma once

#include <cstdint>
#include <vector>

struct KeyedTreeLayout {
  std::uint32_t levels = 0;  // 0 for an empty tree; 1 when the root is a leaf
  std::uint32_t root = 0;    // file offset of the root node
};

struct KeyedTreeEntry {
  std::uint32_t key = 0;
  std::vector<std::uint8_t> bytes;  // the whole leaf entry, key included
};

// Appends the nodes to out, whose first byte lies at file offset base. capacity bounds the
// entries of a leaf and the children of an inner node (0 = as many as fit). Entries must be
// sorted by key.
KeyedTreeLayout WriteKeyedTree(const std::vector<KeyedTreeEntry>& entries, std::uint32_t nodeSize,
                               std::uint32_t capacity, std::uint32_t base, std::vector<std::uint8_t>& out);
