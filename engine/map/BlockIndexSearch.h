// Searches the block index of one detail level across the used map files: the blocks nearest a
// point (mode 1), the blocks meeting a rectangle (mode 2) or all blocks (mode 3, along the leaf
// chain). Start answers 0 when finished and 1 while a page is read; the listener then hears
// (1, user value, 0) when the search has finished.
//
// Mode 2 returns every block id once even when several files hold it. Mode 1 keeps the capacity
// nearest blocks by squared distance (64-bit, no square roots), pruning whole files and subtrees
// that cannot come nearer than the worst kept block; equal distances keep the block found first.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/map/BlockRef.h"
#include "engine/map/IndexPageJob.h"

class BlockIndexSearch : public IndexPageJob {
 public:
  enum Mode : int { kIdle = 0, kNearest = 1, kInRect = 2, kEnumerate = 3 };
  static constexpr std::uint32_t kPagePriority = 5;

  BlockIndexSearch(BlockCache* cache = nullptr, const MapFilesInfo* files = nullptr) : IndexPageJob(cache, files) {}

  int StartNearest(std::uint32_t level, const MapPoint& point, BlockRef* out, std::uint32_t capacity,
                   std::uint32_t* count, std::uintptr_t userValue, NavJobCallback* listener);
  int StartInRect(std::uint32_t level, const IntRect& rect, BlockRefArray* out, std::uintptr_t userValue,
                  NavJobCallback* listener);
  int StartEnumerate(std::uint32_t level, BlockRef* out, std::uint32_t capacity, std::uint32_t* count,
                     std::uintptr_t userValue, NavJobCallback* listener);
  int GetMode() const { return mode_; }

 private:
  struct Result {
    std::uint64_t distance;
    std::uint32_t file;
    std::uint8_t entry[BlockIndexEntry::kSize];
  };
  struct Candidate {
    std::uint64_t distance;
    std::uint32_t file;
  };

  int Walk() override;
  void OnFinished() override;
  int WalkInRect();
  int WalkNearest();
  int WalkEnumerate();
  void Reset(Mode mode, std::uint32_t level);
  bool PushRoot(std::uint32_t file);
  void InsertNearest(std::uint32_t file, const std::uint8_t* entry, std::uint64_t distance);
  std::uint32_t LargestBlockSize() const;

  Mode mode_ = kIdle;
  std::uint32_t level_ = 0;
  IntRect rect_;
  MapPoint point_;
  std::uint32_t file_ = 0;
  std::uint32_t nextFile_ = 0;
  // Mode 1.
  std::vector<Candidate> candidates_;
  std::vector<Result> results_;
  std::uint64_t worst_ = ~std::uint64_t{0};
  // Modes 1 and 3.
  BlockRef* out_ = nullptr;
  std::uint32_t capacity_ = 0;
  std::uint32_t* count_ = nullptr;
  // Mode 2.
  BlockRefArray* array_ = nullptr;
  std::unordered_set<std::uint32_t> collected_;
  // Mode 3.
  std::uint32_t leafOffset_ = 0;
  std::uint32_t enumerated_ = 0;
  std::unordered_set<std::uint32_t> visitedLeaves_;
};
