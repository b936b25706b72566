// The name of a stored map block: which file, where, how many stored bytes, and whether they are
// an LZMA-alone stream. Two keys that differ only in the compressed flag name the same block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

struct BlockKey {
  std::uint32_t fileIndex = 0;   // index of the file in the host's map file list
  std::uint32_t offset = 0;      // byte offset of the stored bytes in the file
  std::uint32_t storedSize = 0;  // number of stored bytes
  std::uint8_t compressed = 0;   // 1: the stored bytes are an LZMA-alone stream; 0: raw content

  BlockKey() = default;
  BlockKey(std::uint32_t file, std::uint32_t off, std::uint32_t size, bool isCompressed = false)
      : fileIndex(file), offset(off), storedSize(size), compressed(isCompressed ? 1 : 0) {}

  bool IsCompressed() const { return compressed != 0; }

  friend bool operator==(const BlockKey& a, const BlockKey& b) {
    return a.fileIndex == b.fileIndex && a.offset == b.offset && a.storedSize == b.storedSize;
  }
};

struct BlockKeyHash {
  std::size_t operator()(const BlockKey& k) const { return k.fileIndex ^ k.offset ^ k.storedSize; }
};

std::ostream& operator<<(std::ostream& os, const BlockKey& key);
