/*
 * Walks the blocks of the used files page by page, keeping the path on an explicit stack so that a
 * search can stop while a page is being read and continue later. Each Start method takes the lock,
 * calls Reset, stores its outputs and enters through Begin. Walk then picks the loop for the mode;
 * the loops keep their position in members such as nextFile_, leafOffset_ and the frame cursors,
 * not in locals, and return 1 while waiting or 0 at the end. OnFinished hands out the count and,
 * for the nearest search, the results.
 */
#include "engine/map/BlockIndexSearch.h"

#include <algorithm>

#include "engine/ScopedLock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"

using namespace IndexDirectoryWord;

std::uint32_t BlockIndexSearch::LargestBlockSize() const { return files_ != nullptr ? files_->largestBlockSize : 0; }

// Cancel comes first, so that the previous search is stopped before the state it walks on is
// cleared. The output pointers are not touched here; the Start method sets those its mode uses.
// worst_ starts at the largest 64-bit value, so no distance is pruned until the result list is
// full.
void BlockIndexSearch::Reset(Mode mode, std::uint32_t level) {
  Cancel();
  mode_ = mode;
  level_ = level;
  file_ = 0;
  nextFile_ = 0;
  candidates_.clear();
  results_.clear();
  worst_ = ~std::uint64_t{0};
  collected_.clear();
  leafOffset_ = 0;
  enumerated_ = 0;
  visitedLeaves_.clear();
}

// False means that the file adds nothing (not usable, level out of range, or no root for this
// level), and the callers go on to the next file. file_ changes only on success, because the pages
// and entries below this root are read and reported with it.
bool BlockIndexSearch::PushRoot(std::uint32_t file) {
  const MapFileEntry* entry = UsableFile(file);
  if (entry == nullptr || level_ >= kDetailLevels) return false;
  const MapIndexDirectory* dir = entry->GetDirectory();
  const std::uint32_t root = dir->Word(BlockRoot(level_));
  if (root == 0) return false;
  file_ = file;
  PushPage(file, root, kIndexPageSize, dir->Word(BlockLevels(level_)), kPagePriority);
  return true;
}

int BlockIndexSearch::StartInRect(std::uint32_t level, const IntRect& rect, BlockRefArray* out,
                                  std::uintptr_t userValue, NavJobCallback* listener) {
  ScopedLock guard(lock_);
  Reset(kInRect, level);
  rect_ = rect;
  array_ = out;
  if (array_ != nullptr) array_->reserve(10);
  return Begin(userValue, listener);
}

int BlockIndexSearch::StartNearest(std::uint32_t level, const MapPoint& point, BlockRef* out, std::uint32_t capacity,
                                   std::uint32_t* count, std::uintptr_t userValue, NavJobCallback* listener) {
  ScopedLock guard(lock_);
  Reset(kNearest, level);
  point_ = point;
  out_ = out;
  // A null output makes the capacity 0, which keeps InsertNearest from storing anything and
  // OnFinished from writing through the pointer.
  capacity_ = out != nullptr ? capacity : 0;
  count_ = count;
  if (count_ != nullptr) *count_ = 0;
  for (std::uint32_t f = 0; f < FileCount(); ++f) {
    const MapFileEntry* entry = UsableFile(f);
    if (entry == nullptr || entry->GetHeader()->bounds.IsEmpty()) continue;
    candidates_.push_back({entry->GetHeader()->bounds.SquaredDistanceTo(point.x, point.y), f});
  }
  // Nearest file first lets WalkNearest stop at the first file that is too far away; the stable
  // sort keeps file order among equal distances.
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  return Begin(userValue, listener);
}

int BlockIndexSearch::StartEnumerate(std::uint32_t level, BlockRef* out, std::uint32_t capacity, std::uint32_t* count,
                                     std::uintptr_t userValue, NavJobCallback* listener) {
  ScopedLock guard(lock_);
  Reset(kEnumerate, level);
  out_ = out;
  capacity_ = out != nullptr ? capacity : 0;
  count_ = count;
  if (count_ != nullptr) *count_ = 0;
  return Begin(userValue, listener);
}

int BlockIndexSearch::Walk() {
  switch (mode_) {
    case kInRect:
      return WalkInRect();
    case kNearest:
      return WalkNearest();
    case kEnumerate:
      return WalkEnumerate();
    default:
      return 0;
  }
}

void BlockIndexSearch::OnFinished() {
  if (mode_ == kNearest) {
    std::uint32_t n = 0;
    // The results are written only now, since a nearer block may displace a kept one until the
    // walk ends. InsertNearest holds the list to capacity_, so out_ is not overrun.
    for (const Result& r : results_) out_[n++].SetFromIndexEntry(r.file, r.entry, LargestBlockSize());
    if (count_ != nullptr) *count_ = n;
    results_.clear();
  } else if (mode_ == kEnumerate) {
    if (count_ != nullptr) *count_ = enumerated_;
  }
  mode_ = kIdle;
}

int BlockIndexSearch::WalkInRect() {
  for (;;) {
    if (IsWaiting()) return 1;
    if (stack_.empty()) {
      bool started = false;
      while (!started && nextFile_ < FileCount()) {
        const std::uint32_t f = nextFile_++;
        const MapFileEntry* entry = UsableFile(f);
        if (entry == nullptr || !entry->GetHeader()->bounds.Intersects(rect_)) continue;
        started = PushRoot(f);
      }
      if (!started) return 0;
      continue;
    }
    Frame& frame = stack_.back();
    // Levels count down to the leaves: a root pushed with level 3 has children at level 2 and
    // leaves at level 1.
    if (frame.level <= 1) {
      const std::uint32_t n = RectLeafCount(frame.data, frame.size, RectTreeKind::kBlock);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = frame.data + RectLeafPage::kEntriesAt + BlockIndexEntry::kSize * i;
        ++entriesExamined_;
        if (!RectAt(e).Intersects(rect_)) continue;
        const std::uint32_t id = ReadU32Le(e + 16) & MapBlockId::kMask;
        if (!collected_.insert(id).second) continue;  // a block that another file holds as well
        if (array_ != nullptr) {
          if (array_->size() == array_->capacity()) array_->reserve(array_->size() + 20);
          array_->emplace_back();
          array_->back().SetFromIndexEntry(file_, e, LargestBlockSize());
        }
      }
      PopPage();
      continue;
    }
    const std::uint32_t n = RectInnerCount(frame.data, frame.size);
    bool pushed = false;
    while (frame.cursor < n) {
      // The cursor moves on before the child is pushed, so that the walk continues with the next
      // entry once the child's subtree is popped.
      const std::uint8_t* e = frame.data + RectInnerPage::kEntriesAt + RectInnerPage::kEntrySize * frame.cursor++;
      if (!RectAt(e).Intersects(rect_)) continue;
      const std::uint32_t level = frame.level - 1;
      PushPage(file_, ReadU32Le(e + 16), kIndexPageSize, level, kPagePriority);  // may move frame
      pushed = true;
      break;
    }
    if (!pushed) PopPage();
  }
}

// Keeps results_ sorted by distance and at most capacity_ long. With capacity 2 and distances 5
// and 9 kept, a block at 7 goes between them, 9 drops out and worst_ becomes 7. The entry bytes
// are copied because the page is popped long before OnFinished reads them.
void BlockIndexSearch::InsertNearest(std::uint32_t file, const std::uint8_t* entry, std::uint64_t distance) {
  if (capacity_ == 0 || distance >= worst_) return;
  const std::uint32_t id = ReadU32Le(entry + 16) & MapBlockId::kMask;
  auto it = std::upper_bound(results_.begin(), results_.end(), distance,
                             [](std::uint64_t d, const Result& r) { return d < r.distance; });
  // The same block at the same distance (held by two files) is kept once.
  for (auto same = std::lower_bound(results_.begin(), results_.end(), distance,
                                    [](const Result& r, std::uint64_t d) { return r.distance < d; });
       same != it; ++same) {
    if ((ReadU32Le(same->entry + 16) & MapBlockId::kMask) == id) return;
  }
  Result r{distance, file, {}};
  std::copy(entry, entry + BlockIndexEntry::kSize, r.entry);
  results_.insert(it, r);
  if (results_.size() > capacity_) results_.pop_back();
  if (results_.size() == capacity_) worst_ = results_.back().distance;
}

int BlockIndexSearch::WalkNearest() {
  const int px = point_.x;
  const int py = point_.y;
  for (;;) {
    if (IsWaiting()) return 1;
    if (stack_.empty()) {
      bool started = false;
      while (!started && nextFile_ < candidates_.size()) {
        // In this mode nextFile_ indexes the sorted candidates, not the file list.
        const Candidate c = candidates_[nextFile_++];
        if (c.distance > worst_) {
          nextFile_ = static_cast<std::uint32_t>(candidates_.size());  // no later file can come nearer
          break;
        }
        started = PushRoot(c.file);
      }
      if (!started) return 0;
      continue;
    }
    Frame& frame = stack_.back();
    if (frame.level <= 1) {
      const std::uint32_t n = RectLeafCount(frame.data, frame.size, RectTreeKind::kBlock);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = frame.data + RectLeafPage::kEntriesAt + BlockIndexEntry::kSize * i;
        ++entriesExamined_;
        InsertNearest(file_, e, RectAt(e).SquaredDistanceTo(px, py));
      }
      PopPage();
      continue;
    }
    // The children are copied and sorted once, on the first visit, after which the page data can
    // be released while the subtrees are walked. From here on the cursor counts children, not page
    // entries.
    if (!frame.expanded) {
      const std::uint32_t n = RectInnerCount(frame.data, frame.size);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = frame.data + RectInnerPage::kEntriesAt + RectInnerPage::kEntrySize * i;
        frame.children.push_back({RectAt(e).SquaredDistanceTo(px, py), ReadU32Le(e + 16)});
      }
      std::stable_sort(frame.children.begin(), frame.children.end(),
                       [](const Child& a, const Child& b) { return a.distance < b.distance; });
      frame.expanded = true;
      ReleaseFrameData(frame);
    }
    // worst_ may have shrunk during the previous child's subtree, so it is compared anew each
    // time. With children at 4, 10 and 25 and worst_ down to 10 after the first, the frame is
    // popped without reading the other two.
    if (frame.cursor < frame.children.size() && frame.children[frame.cursor].distance < worst_) {
      const Child child = frame.children[frame.cursor++];
      const std::uint32_t level = frame.level - 1;
      PushPage(file_, child.offset, kIndexPageSize, level, kPagePriority);
    } else {
      PopPage();
    }
  }
}

int BlockIndexSearch::WalkEnumerate() {
  for (;;) {
    if (IsWaiting()) return 1;
    // A full output ends the search even in the middle of a chain; a capacity of 0 ends it before
    // any page is read.
    if (enumerated_ >= capacity_) {
      ReleaseStack();
      return 0;
    }
    if (stack_.empty()) {
      if (leafOffset_ != 0) {
        const std::uint32_t offset = leafOffset_;
        // Cleared before the push, so that a leaf already visited leads on to the next file
        // instead of being tried again.
        leafOffset_ = 0;
        if (visitedLeaves_.insert(offset).second) PushPage(file_, offset, kIndexPageSize, 1, kPagePriority);
        continue;  // a chain that loops back ends here
      }
      bool started = false;
      while (!started && nextFile_ < FileCount()) {
        const std::uint32_t f = nextFile_++;
        const MapFileEntry* entry = UsableFile(f);
        if (entry == nullptr || level_ >= kDetailLevels) continue;
        // The first leaf is not pushed here but by the branch above on the next turn, which also
        // records it in visitedLeaves_. That set is cleared per file because an offset identifies
        // a leaf only within its file.
        leafOffset_ = entry->GetDirectory()->Word(BlockFirstLeaf(level_));
        if (leafOffset_ == 0) continue;
        file_ = f;
        visitedLeaves_.clear();
        started = true;
      }
      if (!started) return 0;
      continue;
    }
    Frame& frame = stack_.back();
    const std::uint32_t n = RectLeafCount(frame.data, frame.size, RectTreeKind::kBlock);
    for (std::uint32_t i = 0; i < n && enumerated_ < capacity_; ++i) {
      const std::uint8_t* e = frame.data + RectLeafPage::kEntriesAt + BlockIndexEntry::kSize * i;
      ++entriesExamined_;
      out_[enumerated_++].SetFromIndexEntry(file_, e, LargestBlockSize());
    }
    // The link must be read before PopPage gives up the frame. A page too short to hold the leaf
    // header yields 0, which ends this file's chain.
    leafOffset_ = frame.size >= RectLeafPage::kEntriesAt ? ReadU32Le(frame.data + RectLeafPage::kNextAt) : 0;
    PopPage();
  }
}
