// Lays out the index trees of a map region file as 8192-byte pages: rectangle trees (block,
// overview and POI index) with their leaf chain, and the object index B-tree. Pages are placed
// one after another from a given file offset, leaves first and the root last.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/IntRect.h"
#include "engine/map/MapIndexPage.h"

struct IndexTreeLayout {
  std::uint32_t levels = 0;     // 0 = no tree (no entries)
  std::uint32_t root = 0;       // file offset of the root page
  std::uint32_t firstLeaf = 0;  // file offset of the first leaf page
  std::uint32_t rootSize = 0;   // bytes of the root page
};

struct RectTreeEntry {
  IntRect bounds;
  std::vector<std::uint8_t> bytes;  // the whole leaf entry (its rectangle included)
};

struct ObjectTreeEntry {
  std::uint32_t id = 0;             // 24-bit block id (the sort key)
  std::vector<std::uint8_t> bytes;  // the 20-byte leaf entry
};

class IndexTreeWriter {
 public:
  // At most this many entries (or children) per page; 0 = as many as fit. Tests use small values
  // to get deep trees from few blocks.
  explicit IndexTreeWriter(std::uint32_t pageCapacity = 0) : pageCapacity_(pageCapacity) {}

  // Appends the pages of a rectangle tree over the entries (kept in the given order) to pages;
  // base is the file offset of pages' first byte (pages may already hold other trees).
  IndexTreeLayout WriteRectTree(RectTreeKind kind, const std::vector<RectTreeEntry>& entries, std::uint32_t base,
                                std::vector<std::uint8_t>& pages) const;
  // The same for the object index; the entries are sorted by id.
  IndexTreeLayout WriteObjectTree(std::vector<ObjectTreeEntry> entries, std::uint32_t base,
                                  std::vector<std::uint8_t>& pages) const;

 private:
  std::uint32_t Capacity(std::uint32_t fits) const {
    return pageCapacity_ == 0 || pageCapacity_ > fits ? fits : pageCapacity_;
  }
  std::uint32_t pageCapacity_;
};
