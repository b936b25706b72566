// Rectangle walks of the POI index (BlockRectCursor) and of the overview index of one level
// (OverviewIndexCursor): every leaf entry whose rectangle meets the query rectangle gives the key
// of its block. The cursors take their lock around Start, Cancel and the page callbacks. Start
// answers 0 when finished and 1 while a page is read; the listener then hears (1, user value, 0).
#pragma once

#include <cstdint>

#include "engine/map/BlockRef.h"
#include "engine/map/IndexPageJob.h"

class IndexRectCursor : public IndexPageJob {
 public:
  using IndexPageJob::IndexPageJob;

 protected:
  // Starts the walk over the tree of each used file that the directory words name.
  int StartWalk(RectTreeKind kind, std::uint32_t levelsWord, std::uint32_t rootWord, std::uint32_t rootSizeWord,
                std::uint32_t compressedFlag, std::uint32_t priority, const IntRect& rect, BlockKeyArray* out,
                std::uintptr_t userValue, NavJobCallback* listener);

 private:
  int Walk() override;

  RectTreeKind kind_ = RectTreeKind::kPoi;
  std::uint32_t levelsWord_ = 0;
  std::uint32_t rootWord_ = 0;
  std::uint32_t rootSizeWord_ = 0;
  std::uint32_t compressedFlag_ = 0;
  std::uint32_t priority_ = 0;
  IntRect rect_;
  BlockKeyArray* out_ = nullptr;
  std::uint32_t file_ = 0;
  std::uint32_t nextFile_ = 0;
  bool compressed_ = false;
};

// The POI index: keys of the POI blocks meeting a rectangle.
class BlockRectCursor : public IndexRectCursor {
 public:
  using IndexRectCursor::IndexRectCursor;
  int Start(const IntRect& rect, BlockKeyArray* out, std::uintptr_t userValue, NavJobCallback* listener);
};

// The overview index of a level: keys of the overview blocks meeting a rectangle.
class OverviewIndexCursor : public IndexRectCursor {
 public:
  using IndexRectCursor::IndexRectCursor;
  int Start(std::uint32_t level, const IntRect& rect, BlockKeyArray* out, std::uintptr_t userValue,
            NavJobCallback* listener);
};
