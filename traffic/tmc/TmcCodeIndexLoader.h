// Finds a location code in a TMC table's code index: a tree of 4000-byte nodes read through the
// block cache, root first, one level at a time. A node read that has to wait is finished on the
// block cache's thread, which then goes on down the tree and, at the end, calls the completion
// callback. The owner's lock (if any) is held for the whole of such a call, and the owner holds it
// when it calls Begin and Abandon: a lookup the owner abandoned while its node call had already
// begun on the cache's thread then changes nothing when that call gets the lock (each node read
// carries a tag of its own), and gives its node back. Before the owner frees the loader it waits
// out such a call with BlockCache::WaitForCalls, holding no lock.
//
// Inner node: u32 n, then child offsets (u32, n + 1 of them) and keys (u16, n of them,
// ascending) interleaved from byte 4; leaf: u32 n, then n entries of a u16 code and 4 value bytes
// (u16 directory index, u8 entry index, one unused).
//
// Nothing read is trusted: a count that does not fit in a node, a depth of 0 or above kMaxDepth, a
// node beyond the end of the file and a failed read all end the search with the code not found.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"
#include "engine/map/BlockKey.h"

class Lockable;

class TmcCodeIndexLoader : public NavJobCallback {
 public:
  static constexpr std::uint32_t kNodeSize = 4000;
  static constexpr std::uint32_t kMaxDepth = 8;  // 666^8 leaves: far beyond 65535 codes
  static constexpr std::uint32_t kMaxLeafEntries = (kNodeSize - 4) / 6;       // 666
  static constexpr std::uint32_t kMaxInnerKeys = (kNodeSize - 4 - 4) / 6;     // 665
  static constexpr std::uintptr_t kPassBack = 1;  // the first value of the completion call

  // rootOffset and depth from the table descriptor; fileSize bounds every node offset (0: no bound).
  TmcCodeIndexLoader(BlockCache* cache, std::uint32_t fileIndex, std::uint32_t rootOffset, std::uint32_t depth,
                     std::uint64_t fileSize, Lockable* lock = nullptr);
  ~TmcCodeIndexLoader() override = default;
  TmcCodeIndexLoader(const TmcCodeIndexLoader&) = delete;
  TmcCodeIndexLoader& operator=(const TmcCodeIndexLoader&) = delete;

  // Looks the code up: 0 finished (found tells whether; result receives the 4 value bytes), 1
  // waiting for a node, after which done->OnDataReady(kPassBack, userValue, found) follows once
  // the search has ended.
  int Begin(std::uint16_t code, std::uint8_t* result, bool* found, NavJobCallback* done, std::uintptr_t userValue = 0);
  // Ends the lookup under way without its completion call: its node read is withdrawn, or given
  // back by its call if that had already begun.
  void Abandon();
  bool IsBusy() const { return busy_; }
  const BlockKey& RootKey() const { return rootKey_; }

  // The block cache's call for the node requested last.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

 private:
  int Run();
  // Requests the node; false when it may not be read (beyond the file) or the read failed.
  bool Request(std::uint32_t offset, int& answer);
  // Looks at the held node: the child to read next, or the search's end.
  bool Descend(std::uint32_t& childOffset);
  void ReleaseNode();

  BlockCache* cache_;
  Lockable* lock_;
  std::uint32_t fileIndex_;
  std::uint32_t depth_;
  std::uint64_t fileSize_;
  BlockKey rootKey_;
  std::uint16_t code_ = 0;
  std::uint8_t* result_ = nullptr;
  bool* found_ = nullptr;
  NavJobCallback* done_ = nullptr;
  std::uintptr_t userValue_ = 0;
  bool waiting_ = false;
  std::uintptr_t nodeTag_ = 0;  // the tag of the node read under way; its call carries it
  int waitResult_ = 0;
  BlockHandle handle_ = 0;
  const std::uint8_t* node_ = nullptr;
  std::uint32_t levelsLeft_ = 0;
  bool busy_ = false;
};
