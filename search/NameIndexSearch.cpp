/*
 * Walks a name index depth first with an explicit stack of frames, so that the walk can stop at a
 * list record and go on in a later Step. Advance scans a character record and pushes children,
 * Extend prices each path character while the text is being matched, and Collect hands the leaves
 * reached to the hit buffer. Push and Pop must stay in balance with pathLength_ and pathText_,
 * which say how much of the path is matched and how much of path_ is in use. The byte budget is
 * shared by both passes and ends a walk by making Advance refuse further children.
 */
#include "search/NameIndexSearch.h"

#include <algorithm>
#include <cstring>

#include "foundation/LetterFolding.h"

std::uint32_t LeafEntrySize(const NameIndexArea& area, std::uint32_t offset, std::uint32_t& entries) {
  // The postcode layout: 4-byte entries, or the single-postcode form, which place names never use.
  return NameIndexRecord::LeafRecordSize(2, area, offset, entries);
}

std::uint32_t StreetLeafEntrySize(const NameIndexArea& area, std::uint32_t offset, std::uint32_t& entries) {
  return NameIndexRecord::LeafRecordSize(1, area, offset, entries);
}

std::uint32_t PartStreetLeafEntrySize(const NameIndexArea& area, std::uint32_t offset, std::uint32_t& entries) {
  return NameIndexRecord::LeafRecordSize(3, area, offset, entries);
}

void IndexPathCost::Reset(const char* text) {
  length_ = 0;
  for (; text != nullptr && text[length_] != 0 && length_ < kMaxText; ++length_) {
    text_[length_] = text[length_];
    groups_[length_] = static_cast<signed char>(GetLetterGroup(static_cast<unsigned char>(text[length_]), -1));
  }
  text_[length_] = 0;
  for (int i = 0; i < kSize; ++i) {
    // Row and column 0 are the borders the recurrence starts from; the largest, 256 * 19 = 4864,
    // fits the 16-bit cells.
    table_[0][i] = static_cast<std::int16_t>(256 * i);
    table_[i][0] = static_cast<std::int16_t>(256 * i);
  }
}

// Column m builds on column m - 1, which must belong to the current path. The depth-first order
// sees to that: trying a sibling at depth m overwrites column m and leaves the shorter prefix's
// columns intact.
int IndexPathCost::Extend(int m, std::uint8_t c) {
  if (m >= kSize) return table_[kSize - 1][kSize - 1];
  if (m < 1) return table_[0][0];
  // The weight is 96 at m = 4 (64 + 32), lowest at m = 6 (42 + 48 = 90) and 158 again at m = 18. A
  // name ending beyond the typed length has weight 0, so stopping there is free.
  const int s = m <= length_ || c != 0 ? 256 / m + 8 * m : 0;
  for (int j = 1; j <= length_; ++j) {
    const auto typed = static_cast<std::uint8_t>(text_[j - 1]);
    const int g = groups_[j - 1];
    int cost = s;
    if (typed == c) {
      cost = 0;
    } else if (g != -1 && GetLetterGroup(c, g) == g) {
      // At m = 4 this is 96 / 10 = 9, so one such letter still passes the first pass's threshold
      // of 10.
      cost = s / 10;
    }
    const int best = std::min({table_[j - 1][m] + s, table_[j][m - 1] + 1, table_[j - 1][m - 1] + cost});
    table_[j][m] = static_cast<std::int16_t>(std::min(best, 0x7FFF));
  }
  return table_[std::min(m, length_)][m];
}

NameIndexSearch::NameIndexSearch(LeafEntrySizeFunction entrySize) : entrySize_(entrySize) { SetStarted(); }

void NameIndexSearch::Start(const char* text, int limit, bool exactOnly, bool bigBudget, const NameIndexArea& root,
                            std::uint32_t* outSubBlock, HitBuffer* hits, bool collectNames) {
  cost_.Reset(text);
  // Budgets count bytes, at 4 to an entry: a limit of 200 becomes 800, and the big budget is
  // 10000. A negative limit counts as 0.
  limit_ = 4 * std::max(limit, 0);
  startBudget_ = 4 * (bigBudget ? kBigBudget : std::max(limit, 0));
  exactOnly_ = exactOnly;
  root_ = root;
  outSubBlock_ = outSubBlock;
  hits_ = hits;
  collectNames_ = collectNames;
  enumerateBelow_ = true;
  Restart();
}

void NameIndexSearch::Restart() {
  budget_ = startBudget_;
  threshold_ = kFirstPassThreshold;
  firstPassSpent_ = 0;
  firstHit_ = true;
  inFirstPass_ = true;
  suspended_ = false;
  subBlock_ = {};
  firstMatch_ = 0;
  passOne_ = 0;
  // The caller's buffer may already hold entries, so the counts are taken relative to this mark.
  entriesBefore_ = hits_ != nullptr ? hits_->GetEntryCount() : 0;
  depth_ = 0;
  names_.clear();
  SetStarted();
}

void NameIndexSearch::Step() {
  if (hits_ == nullptr) {
    SetDone();
    return;
  }
  if (IsStarted()) {
    // A suspended walk leaves the state as it is, so the next Step resumes the same pass.
    if (!Walk()) return;
    inFirstPass_ = false;
    // What the first pass spent, whatever budget it began with.
    firstPassSpent_ = startBudget_ - budget_;
    // The second pass gets what the caller's own limit leaves: with a limit of 800 bytes, 300
    // spent leave 500, while 900 spent under the big budget leave nothing and the pass is skipped.
    budget_ = limit_ - firstPassSpent_;
    if (exactOnly_ || budget_ <= 0) {
      SetStep4();
    } else {
      // Longer texts tolerate more: 4 characters give 122, 8 give 194, and from 9 on the cap of
      // 200 holds.
      threshold_ = std::min(18 * cost_.GetTextLength() + 50, 200);
      SetStep3();
    }
  }
  if (IsStep3()) {
    if (!Walk()) return;
    SetStep4();
  }
  if (IsStep4()) SetDone();
}

bool NameIndexSearch::Push(const NameIndexArea& area, std::uint32_t record, std::uint8_t character,
                           std::uint8_t step) {
  // A deeper index than the stack holds is not followed further.
  if (depth_ >= kMaxFrames) return false;
  SearchFrame& f = frames_[depth_++];
  f = SearchFrame();
  f.area = area;
  f.record = record;
  f.character = character;
  f.step = step;
  return true;
}

void NameIndexSearch::Pop() {
  const SearchFrame& f = frames_[--depth_];
  // Undoes what Advance did for this frame. Root, terminal and sub-block frames added no
  // character, so they leave the path alone.
  if (f.step == kMatching) {
    --pathLength_;
    pathText_ = pathLength_ - 1;
  } else if (f.step == kChildScan && pathText_ > 0) {
    --pathText_;
  }
}

bool NameIndexSearch::NextEntry(SearchFrame& frame, CharRecordEntry& entry) {
  if (frame.ended || frame.cursor >= NameIndexRecord::kMaxCharEntries) return false;
  const std::uint32_t at = frame.record + 3u * frame.cursor;
  const NameIndexArea& area = frame.area;
  if (area.data == nullptr || at >= area.size || area.size - at < 3) {
    frame.ended = true;
    return false;
  }
  const std::uint8_t* e = area.data + at;
  entry.child = (e[0] >> 4) | (static_cast<std::uint32_t>(e[1]) << 4) | ((e[0] & 0x08u) << 9);
  entry.character = e[2];
  ++frame.cursor;
  frame.ended = (e[0] & 0x04) == 0;
  // A child outside the area skips this entry only; callers look at ended to tell that from the
  // end of the record.
  return entry.child < area.size;
}

bool NameIndexSearch::Advance(SearchFrame& f) {
  CharRecordEntry e;
  // A budget of exactly 0 still goes on, so the last leaf may overshoot it. Once it is negative,
  // each frame is refused in turn and the stack empties.
  while (budget_ >= 0) {
    if (f.mode == kMatch) {
      if (!NextEntry(f, e)) {
        if (f.ended) return false;
        continue;
      }
      const int m = pathLength_;
      if (cost_.Extend(m, e.character) >= threshold_) continue;
      if (m > kPathSize - 1 || !Push(f.area, e.child, e.character, kMatching)) continue;
      path_[m - 1] = static_cast<char>(e.character);
      // The terminator takes up a column of the cost table but is no part of the name's text.
      pathText_ = e.character != 0 ? m : m - 1;
      ++pathLength_;
      return true;
    }
    if (f.mode == kEnumerateEnds) {
      // Names that end here first, then the names below each further character.
      if (!NextEntry(f, e)) {
        if (!f.ended) continue;
        f.mode = kEnumerateChildren;
        f.cursor = 0;
        f.ended = false;
        continue;
      }
      if (e.character == 0 && Push(f.area, e.child, 0, kTerminalScan)) return true;
      continue;
    }
    if (!NextEntry(f, e)) {
      if (f.ended) return false;
      continue;
    }
    if (e.character == 0 || pathText_ >= kPathSize - 1) continue;
    if (!Push(f.area, e.child, e.character, kChildScan)) continue;
    // Only pathText_ grows here. pathLength_ stays beyond the text length, so the records below
    // are enumerated too and not matched.
    path_[pathText_++] = static_cast<char>(e.character);
    return true;
  }
  return false;
}

void NameIndexSearch::Collect(const SearchFrame& frame) {
  std::uint32_t entries = 0;
  const std::uint32_t n = entrySize_ != nullptr ? entrySize_(frame.area, frame.record, entries) : 0;
  if (n == 0) return;
  hits_->Append(frame.area.data + frame.record, n, entries);
  if (collectNames_) names_.emplace_back(path_, static_cast<std::size_t>(pathText_));
  // The whole chain is charged at once, in bytes.
  budget_ -= static_cast<int>(n);
  if (!inFirstPass_) return;
  passOne_ = hits_->GetEntryCount() - entriesBefore_;
  if (firstHit_ && pathLength_ > cost_.GetTextLength()) {
    firstMatch_ = passOne_;
    firstHit_ = false;
  }
}

bool NameIndexSearch::Walk() {
  if (suspended_) {
    suspended_ = false;
    // The frame pushed at the list record becomes the sub-block's root.
    SearchFrame& top = frames_[depth_ - 1];
    // If no sub-block was supplied the area is empty, KindAt answers kAbsent and the frame is
    // popped, which skips the list record.
    top.area = subBlock_;
    top.record = 0;
    top.cursor = 0;
    top.ended = false;
    top.mode = kFresh;
    subBlock_ = {};
  } else {
    depth_ = 0;
    pathLength_ = 1;
    pathText_ = 0;
    Push(root_, 0, 0, kRoot);
  }
  while (depth_ > 0) {
    SearchFrame& f = frames_[depth_ - 1];
    if (f.mode == kFresh) {
      const int kind = NameIndexRecord::KindAt(f.area, f.record);
      if (kind == NameIndexRecord::kLeaf) {
        Collect(f);
        Pop();
        continue;
      }
      if (kind == NameIndexRecord::kList) {
        ListRecord list;
        // Set before the sub-block is walked, so that this frame is popped on return and does not
        // ask for the sub-block again.
        f.mode = kWaiting;
        if (budget_ >= 0 && outSubBlock_ != nullptr && NameIndexRecord::ReadList(f.area, f.record, list) &&
            Push({}, 0, f.character, kSubBlockRoot)) {
          *outSubBlock_ = list.subBlock;
          suspended_ = true;
          return false;
        }
        Pop();
        continue;
      }
      if (kind != NameIndexRecord::kChar) {
        Pop();
        continue;
      }
      // With 4 typed characters pathLength_ is 5 once all are matched, and everything below is
      // taken. An empty text enumerates from the root.
      f.mode = enumerateBelow_ && pathLength_ > cost_.GetTextLength() ? kEnumerateEnds : kMatch;
    }
    // A list record's frame ends with its sub-block.
    if (f.mode == kWaiting || !Advance(f)) Pop();
  }
  return true;
}
