// Pages of the index trees of a map region file, and the words of the index directory that lead
// to them. Pages are read as blocks of 8192 bytes (the roots of the overview and POI indexes with
// the size the directory gives). Rectangles are four i32: left, top, right, bottom.
//
// Rectangle trees (block, overview and POI index):
//   inner page: u32 child count n, then n entries of 20 bytes {rectangle, u32 child page offset};
//   leaf page: u32 (not read), u32 offset of the next leaf of the same tree (0 = last), u32 entry
//   count, entries from byte 12 (block index 32 bytes, overview 24, POI 28).
// Object index (B-tree on block ids):
//   inner page: u32 key count n; child i offset at 4 + 8i (i = 0..n), key i at 8 + 8i; child i
//   holds the ids below key i and not below key i - 1;
//   leaf page: u32 entry count, entries of 20 bytes from byte 4.
// Every accessor checks counts against the page size: a count that does not fit makes the page
// count as empty.
#pragma once

#include <cstdint>

#include "engine/IntRect.h"

constexpr std::uint32_t kIndexPageSize = 8192;
constexpr std::uint32_t kMaxIndexLevels = 16;  // deeper trees are damage (and would loop)

// Words of the index directory.
namespace IndexDirectoryWord {
constexpr std::uint32_t kObjectLevels = 0;
constexpr std::uint32_t kObjectRoot = 1;
inline constexpr std::uint32_t BlockLevels(std::uint32_t k) { return 2 + 3 * k; }
inline constexpr std::uint32_t BlockRoot(std::uint32_t k) { return 3 + 3 * k; }
inline constexpr std::uint32_t BlockFirstLeaf(std::uint32_t k) { return 4 + 3 * k; }
inline constexpr std::uint32_t OverviewLevels(std::uint32_t k) { return 26 + 3 * k; }
inline constexpr std::uint32_t OverviewRoot(std::uint32_t k) { return 27 + 3 * k; }
inline constexpr std::uint32_t OverviewRootSize(std::uint32_t k) { return 28 + 3 * k; }
constexpr std::uint32_t kPoiLevels = 51;
constexpr std::uint32_t kPoiRoot = 52;
constexpr std::uint32_t kPoiRootSize = 53;
constexpr std::uint32_t kLowestId = 54;
constexpr std::uint32_t kHighestId = 55;
constexpr std::uint32_t kDetailLevels = 8;
}  // namespace IndexDirectoryWord

// Block ids: 24 bits, the road level in bits 21-23, bits 19-20 flags (clear in stored ids); the
// low 19 bits tell the file (its id range).
namespace MapBlockId {
constexpr std::uint32_t kMask = 0xFFFFFF;
constexpr std::uint32_t kFileIdMask = 0x7FFFF;
inline constexpr std::uint32_t Level(std::uint32_t id) { return (id >> 21) & 7; }
inline constexpr std::uint32_t Make(std::uint32_t level, std::uint32_t fileId) {
  return ((level & 7) << 21) | (fileId & kFileIdMask);
}
}  // namespace MapBlockId

enum class RectTreeKind { kBlock, kOverview, kPoi };

// Bytes of a leaf entry of the rectangle tree.
constexpr std::uint32_t RectLeafEntrySize(RectTreeKind kind) {
  return kind == RectTreeKind::kBlock ? 32 : kind == RectTreeKind::kOverview ? 24 : 28;
}

struct RectInnerPage {
  static constexpr std::uint32_t kEntrySize = 20;
  static constexpr std::uint32_t kEntriesAt = 4;
  static std::uint32_t Capacity(std::uint32_t pageSize) { return (pageSize - kEntriesAt) / kEntrySize; }
};

struct RectLeafPage {
  static constexpr std::uint32_t kNextAt = 4;
  static constexpr std::uint32_t kCountAt = 8;
  static constexpr std::uint32_t kEntriesAt = 12;
  static std::uint32_t Capacity(RectTreeKind kind, std::uint32_t pageSize) {
    return (pageSize - kEntriesAt) / RectLeafEntrySize(kind);
  }
};

struct ObjectInnerPage {
  // n keys need 8 + 8n bytes.
  static std::uint32_t Capacity(std::uint32_t pageSize) { return (pageSize - 8) / 8; }
};

struct ObjectLeafPage {
  static constexpr std::uint32_t kEntrySize = 20;
  static constexpr std::uint32_t kEntriesAt = 4;
  static std::uint32_t Capacity(std::uint32_t pageSize) { return (pageSize - kEntriesAt) / kEntrySize; }
};

// Bounded reads of pages: a count that does not fit the page gives 0.
std::uint32_t RectInnerCount(const std::uint8_t* page, std::uint32_t size);
IntRect RectAt(const std::uint8_t* bytes);
std::uint32_t RectLeafCount(const std::uint8_t* page, std::uint32_t size, RectTreeKind kind);
std::uint32_t ObjectInnerCount(const std::uint8_t* page, std::uint32_t size);
std::uint32_t ObjectLeafCount(const std::uint8_t* page, std::uint32_t size);
void WriteRect(std::uint8_t* bytes, const IntRect& r);
