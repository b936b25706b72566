/*
 * Walks the rectangle tree of one usable map file after another, depth first, and appends the keys
 * of matching leaf entries to the caller's array. StartWalk stores the query and Begin runs Walk,
 * which returns 1 when PushPage has to wait for a page. The page's arrival runs Walk again, and it
 * goes on from stack_, the frame cursors and nextFile_. The output array must therefore outlive a
 * pending walk.
 */
#include "engine/map/IndexRectCursor.h"

#include "engine/ScopedLock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"

using namespace IndexDirectoryWord;

int IndexRectCursor::StartWalk(RectTreeKind kind, std::uint32_t levelsWord, std::uint32_t rootWord,
                               std::uint32_t rootSizeWord, std::uint32_t compressedFlag, std::uint32_t priority,
                               const IntRect& rect, BlockKeyArray* out, std::uintptr_t userValue,
                               NavJobCallback* listener) {
  ScopedLock guard(lock_);
  // Gives back an earlier walk's pages before its query is overwritten. Cancel enters lock_ again,
  // so the lock must let its holder in twice.
  Cancel();
  kind_ = kind;
  levelsWord_ = levelsWord;
  rootWord_ = rootWord;
  rootSizeWord_ = rootSizeWord;
  compressedFlag_ = compressedFlag;
  priority_ = priority;
  rect_ = rect;
  out_ = out;
  file_ = 0;
  nextFile_ = 0;
  return Begin(userValue, listener);
}

int IndexRectCursor::Walk() {
  const std::uint32_t entrySize = RectLeafEntrySize(kind_);
  for (;;) {
    if (IsWaiting()) return 1;
    if (stack_.empty()) {
      bool started = false;
      while (!started && nextFile_ < FileCount()) {
        const std::uint32_t f = nextFile_++;
        const MapFileEntry* entry = UsableFile(f);
        if (entry == nullptr || !entry->GetHeader()->bounds.Intersects(rect_)) continue;
        const MapIndexDirectory* dir = entry->GetDirectory();
        const std::uint32_t root = dir->Word(rootWord_);
        if (root == 0) continue;
        std::uint32_t rootSize = dir->Word(rootSizeWord_);
        if (rootSize == 0 || rootSize > kIndexPageSize) rootSize = kIndexPageSize;
        file_ = f;
        compressed_ = (entry->GetHeader()->flags & compressedFlag_) != 0;
        // A root page that is skipped leaves the stack empty, and the loop moves on to the next
        // file.
        PushPage(f, root, rootSize, dir->Word(levelsWord_), priority_);
        started = true;
      }
      if (!started) return 0;
      continue;
    }
    Frame& frame = stack_.back();
    if (frame.level <= 1) {
      const std::uint32_t n = RectLeafCount(frame.data, frame.size, kind_);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = frame.data + RectLeafPage::kEntriesAt + entrySize * i;
        ++entriesExamined_;
        if (!RectAt(e).Intersects(rect_) || out_ == nullptr) continue;
        // The size at byte 20 is 2 bytes wide in an overview leaf and 4 bytes otherwise.
        const std::uint32_t size = kind_ == RectTreeKind::kOverview ? ReadU16Le(e + 20) : ReadU32Le(e + 20);
        out_->emplace_back(file_, ReadU32Le(e + 16), size, compressed_);
      }
      PopPage();
      continue;
    }
    const std::uint32_t n = RectInnerCount(frame.data, frame.size);
    bool pushed = false;
    while (frame.cursor < n) {
      // The cursor moves before the push, so a missed page is not asked for again: after a push
      // for entry 2 the frame goes on at entry 3.
      const std::uint8_t* e = frame.data + RectInnerPage::kEntriesAt + RectInnerPage::kEntrySize * frame.cursor++;
      if (!RectAt(e).Intersects(rect_)) continue;
      const std::uint32_t level = frame.level - 1;
      // The push may grow stack_ and move its frames, so frame must not be used after it.
      PushPage(file_, ReadU32Le(e + 16), kIndexPageSize, level, priority_);
      pushed = true;
      break;
    }
    if (!pushed) PopPage();
  }
}

int BlockRectCursor::Start(const IntRect& rect, BlockKeyArray* out, std::uintptr_t userValue,
                           NavJobCallback* listener) {
  return StartWalk(RectTreeKind::kPoi, kPoiLevels, kPoiRoot, kPoiRootSize, kMapFlagPoiCompressed, 10, rect, out,
                   userValue, listener);
}

int OverviewIndexCursor::Start(std::uint32_t level, const IntRect& rect, BlockKeyArray* out,
                               std::uintptr_t userValue, NavJobCallback* listener) {
  // Returns before StartWalk, so an earlier walk is not cancelled and out stays as it is.
  if (level >= kDetailLevels) return 0;
  return StartWalk(RectTreeKind::kOverview, OverviewLevels(level), OverviewRoot(level), OverviewRootSize(level),
                   kMapFlagOverviewCompressed, 4, rect, out, userValue, listener);
}
