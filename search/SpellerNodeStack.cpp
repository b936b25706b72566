/*
 * Walks the tree without recursion: Peek resumes from the stacked frames, opens a node once, stops
 * while its hits are not taken, and pops it when its children are used up.
 */
#include "search/SpellerNodeStack.h"

#include <algorithm>

SpellerNodeStack::SpellerNodeStack(SpellerSource* start) {
  if (start == nullptr) return;
  frames_.emplace_back();
  frames_.back().node = start;
}

int SpellerNodeStack::Peek() {
  while (!frames_.empty()) {
    Frame& top = frames_.back();
    if (!top.opened) {
      // While a node is pending, opened stays false, so the next Peek asks it again.
      if (top.node->EnsureLoaded() == SpellerSource::kPending) return SpellerSource::kPending;
      top.opened = true;
      top.node->AppendChildren(top.children);
      std::stable_sort(top.children.begin(), top.children.end(),
                       [](const SpellerSource* a, const SpellerSource* b) { return a->GetChar() < b->GetChar(); });
      top.node->CollectHits(top.hits);
    }
    if (!top.hits.empty()) return SpellerSource::kDone;
    // Deeper than any name: a damaged index that leads round in a circle.
    if (top.next < top.children.size() && frames_.size() <= static_cast<std::size_t>(SpellerSource::kMaxDepth)) {
      SpellerSource* child = top.children[top.next++];
      rest_.push_back(static_cast<char>(child->GetChar()));
      frames_.emplace_back();
      frames_.back().node = child;
      continue;
    }
    frames_.pop_back();
    // rest_ is one character shorter than the path, as the start node adds none.
    if (!frames_.empty()) rest_.pop_back();
  }
  return SpellerSource::kDone;
}
