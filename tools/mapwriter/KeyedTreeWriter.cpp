/*
 * Writes fixed-size entries as a tree of equally large nodes: leaves first, then levels of inner
 * nodes up to a single root, all appended to out. The entries are not sorted here, so they must
 * come in key order for the first keys in the inner nodes to separate the children.
 */
#include "tools/mapwriter/KeyedTreeWriter.h"

#include <algorithm>

#include "engine/map/MapBytes.h"

KeyedTreeLayout WriteKeyedTree(const std::vector<KeyedTreeEntry>& entries, std::uint32_t nodeSize,
                               std::uint32_t capacity, std::uint32_t base, std::vector<std::uint8_t>& out) {
  KeyedTreeLayout layout;
  if (entries.empty()) return layout;
  // Each entry must have the size of the first, as the leaf slots are spaced by it.
  const std::uint32_t entrySize = static_cast<std::uint32_t>(entries[0].bytes.size());
  std::uint32_t perLeaf = (nodeSize - 4) / entrySize;
  // A node of 64 bytes holds 8 children: count and first child in 8 bytes, then 7 pairs of key and
  // child.
  std::uint32_t perInner = (nodeSize - 8) / 8 + 1;
  if (capacity != 0) {
    perLeaf = std::min(perLeaf, std::max<std::uint32_t>(capacity, 1));
    // With fewer than 2 children per node a level would not get shorter and the loop below would
    // not end.
    perInner = std::min(perInner, std::max<std::uint32_t>(capacity, 2));
  }
  struct Node {
    std::uint32_t firstKey;
    std::uint32_t offset;
  };
  auto newNode = [&]() {
    // A position is returned, not a pointer, as the next resize can move the buffer.
    const std::size_t at = out.size();
    out.resize(at + nodeSize, 0);
    return at;
  };
  std::vector<Node> level;
  for (std::size_t i = 0; i < entries.size(); i += perLeaf) {
    const std::size_t at = newNode();
    const std::size_t count = std::min<std::size_t>(perLeaf, entries.size() - i);
    WriteU32Le(out.data() + at, static_cast<std::uint32_t>(count));
    for (std::size_t k = 0; k < count; ++k) {
      const std::vector<std::uint8_t>& e = entries[i + k].bytes;
      std::copy(e.begin(), e.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 4 + k * entrySize));
    }
    level.push_back({entries[i].key, base + static_cast<std::uint32_t>(at)});
  }
  layout.levels = 1;
  while (level.size() > 1) {
    std::vector<Node> upper;
    for (std::size_t i = 0; i < level.size(); i += perInner) {
      const std::size_t at = newNode();
      const std::size_t children = std::min<std::size_t>(perInner, level.size() - i);
      WriteU32Le(out.data() + at, static_cast<std::uint32_t>(children - 1));
      WriteU32Le(out.data() + at + 4, level[i].offset);
      for (std::size_t k = 1; k < children; ++k) {
        WriteU32Le(out.data() + at + 8 * k, level[i + k].firstKey);
        WriteU32Le(out.data() + at + 8 * k + 4, level[i + k].offset);
      }
      upper.push_back({level[i].firstKey, base + static_cast<std::uint32_t>(at)});
    }
    level = std::move(upper);
    ++layout.levels;
  }
  layout.root = level[0].offset;
  return layout;
}
