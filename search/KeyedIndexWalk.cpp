/*
 * Looks up one id in a tree of blocks, with one node in hand at a time. Begin asks for the root;
 * Examine copies the matching leaf entry or swaps the node for its child, and Step repeats that
 * until a node must be waited for or the walk ends. A result of 0 only says the walk is over;
 * found_ tells whether the entry was met.
 */
#include "search/KeyedIndexWalk.h"

#include <algorithm>

#include "engine/map/MapBytes.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapIndexPage.h"

int KeyedIndexWalk::Begin(BlockCache* cache, std::uint32_t file, std::uint32_t rootOffset, std::uint32_t rootSize,
                          std::uint32_t levels, std::uint32_t id) {
  Cancel();
  cache_ = cache;
  file_ = file;
  levels_ = levels;
  id_ = id;
  found_ = false;
  ended_ = false;
  nodesRead_ = 0;
  entry_.fill(0);
  // entry_ holds kMaxEntrySize bytes, so a larger entry size must not reach the copy in Examine.
  if (levels == 0 || levels > kMaxIndexLevels || entrySize_ > kMaxEntrySize) return Ended();
  if (!AskNode(rootOffset, rootSize)) return ended_ ? 0 : 1;
  return Step();
}

int KeyedIndexWalk::Step() {
  if (ended_) return 0;
  if (request_.IsPending()) {
    if (!request_.Arrived()) return 1;
    if (request_.Data() == nullptr) return Ended();
  }
  while (Examine()) {
  }
  return ended_ ? 0 : 1;
}

bool KeyedIndexWalk::AskNode(std::uint32_t offset, std::uint32_t size) {
  if (offset == 0 || size == 0) {
    Ended();
    return false;
  }
  ++nodesRead_;
  const int answer = request_.Ask(cache_, BlockKey(file_, offset, size), kNodeTag);
  if (answer == kMapDataPending) return false;
  if (answer != kMapDataReady || request_.Data() == nullptr) {
    Ended();
    return false;
  }
  return true;
}

bool KeyedIndexWalk::Examine() {
  const std::uint8_t* node = request_.Data();
  const std::uint32_t size = request_.Size();
  if (node == nullptr || size < 4) {
    Ended();
    return false;
  }
  const std::uint32_t n = ReadU32Le(node);
  if (levels_ == 1) {
    if (4 + std::uint64_t{n} * entrySize_ <= size) {
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = node + 4 + i * entrySize_;
        if (ReadU32Le(e) == id_) {
          std::copy(e, e + entrySize_, entry_.begin());
          found_ = true;
          break;
        }
      }
    }
    Ended();
    return false;
  }
  if (8 + 8 * std::uint64_t{n} > size) {
    Ended();
    return false;
  }
  // With keys 10 and 20, id 10 is not below 10 but below 20: child 1, whose offset lies at byte
  // 12.
  std::uint32_t child = n;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (id_ < ReadU32Le(node + 8 + 8 * i)) {
      child = i;
      break;
    }
  }
  const std::uint32_t offset = ReadU32Le(node + 4 + 8 * child);
  // The offset is read first, because node points into the data this gives up.
  request_.Reset();
  --levels_;
  return AskNode(offset, nodeSize_);
}

int KeyedIndexWalk::Ended() {
  ended_ = true;
  request_.Reset();
  return 0;
}

void KeyedIndexWalk::Cancel() {
  request_.Reset();
  ended_ = true;
}
