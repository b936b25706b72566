// What the index searches produce: BlockRef (a block of the block index: its id, the keys of its
// attribute and geometry parts, the neighbour flag and its rectangle) and ObjectLocator (the three
// parts of a block found in the object index: A the attribute part, B the geometry part, C the
// name part).
//
// Block index leaf entry (32 bytes): rectangle; u32 id word (bits 0-23 block id, bit 24 attribute
// part compressed, bit 25 geometry part compressed, bit 27 block flag: the block lists its
// neighbours); u32 attribute part offset; u32 geometry part offset; u32 geometry part size.
// Object index leaf entry (20 bytes): u32 id word (bits 0-23 block id, bits 24-26 parts A-C
// compressed); u32 offset A; u32 offset B; u16 size B; u16 size C; u32 offset C.
// The attribute part is always read with the largest attribute part size of the used files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/IntRect.h"
#include "engine/map/BlockKey.h"

struct BlockIndexEntry {
  static constexpr std::uint32_t kSize = 32;
  static constexpr std::uint32_t kAttributeCompressed = 1u << 24;
  static constexpr std::uint32_t kGeometryCompressed = 1u << 25;
  static constexpr std::uint32_t kBlockFlag = 1u << 27;

  IntRect bounds;
  std::uint32_t idWord = 0;
  std::uint32_t attributeOffset = 0;
  std::uint32_t geometryOffset = 0;
  std::uint32_t geometrySize = 0;

  static BlockIndexEntry Decode(const std::uint8_t* bytes);
  void Encode(std::uint8_t* bytes) const;
  friend bool operator==(const BlockIndexEntry&, const BlockIndexEntry&) = default;
};

struct ObjectIndexEntry {
  static constexpr std::uint32_t kSize = 20;
  std::uint32_t idWord = 0;
  std::uint32_t offsetA = 0;
  std::uint32_t offsetB = 0;
  std::uint16_t sizeB = 0;
  std::uint16_t sizeC = 0;
  std::uint32_t offsetC = 0;

  static ObjectIndexEntry Decode(const std::uint8_t* bytes);
  void Encode(std::uint8_t* bytes) const;
  friend bool operator==(const ObjectIndexEntry&, const ObjectIndexEntry&) = default;
};

class BlockRef {
 public:
  BlockRef() = default;
  virtual ~BlockRef() = default;
  BlockRef(const BlockRef&) = default;
  BlockRef& operator=(const BlockRef&) = default;

  void SetFromIndexEntry(std::uint32_t fileIndex, const std::uint8_t* entry, std::uint32_t largestBlockSize);

  std::uint32_t blockId = 0;   // 24 bits
  BlockKey attributeKey;       // size = the largest attribute part size of the used files
  BlockKey geometryKey;
  std::uint32_t blockFlag = 0;  // 1: the block lists its neighbours
  IntRect bounds;

  friend bool operator==(const BlockRef& a, const BlockRef& b) {
    return a.blockId == b.blockId && a.attributeKey == b.attributeKey && a.geometryKey == b.geometryKey &&
           a.blockFlag == b.blockFlag && a.bounds == b.bounds;
  }
};

std::ostream& operator<<(std::ostream& os, const BlockRef& r);

using BlockRefArray = std::vector<BlockRef>;
using BlockKeyArray = std::vector<BlockKey>;

class ObjectLocator {
 public:
  ObjectLocator() = default;
  virtual ~ObjectLocator() = default;
  ObjectLocator(const ObjectLocator&) = default;
  ObjectLocator& operator=(const ObjectLocator&) = default;

  void SetFromIndexEntry(std::uint32_t fileIndex, const std::uint8_t* entry, std::uint32_t largestBlockSize);

  BlockKey partA;  // attribute part
  BlockKey partB;  // geometry part
  BlockKey partC;  // name part
  std::uint32_t id = 0;

  friend bool operator==(const ObjectLocator& a, const ObjectLocator& b) {
    return a.id == b.id && a.partA == b.partA && a.partB == b.partB && a.partC == b.partC;
  }
};

std::ostream& operator<<(std::ostream& os, const ObjectLocator& l);
