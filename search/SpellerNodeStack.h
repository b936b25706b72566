// The cursor of a depth-first walk over the names below one speller source: the path of nodes
// from the source down to the node in hand, children in ascending character order, so that names
// come in byte order of their text, a name before the longer names it begins. A node whose data
// are still being read (a sub-block) makes the walk wait; asking again goes on from there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/SpellerSource.h"

class SpellerNodeStack {
 public:
  // Starts at the source (which stands for the empty rest of a name).
  explicit SpellerNodeStack(SpellerSource* start);

  // Moves to the next node at which names end, or to the end of the walk: kDone (see AtEnd and
  // GetRest), kPending while a node below is being read.
  int Peek();
  bool AtEnd() const { return frames_.empty(); }
  // The characters from the start node to the node in hand.
  const std::string& GetRest() const { return rest_; }
  // The node in hand (null at the end).
  SpellerSource* GetNode() const { return frames_.empty() ? nullptr : frames_.back().node; }
  // The hits of the names that end at the node in hand.
  const std::vector<SpellerHit>& GetHits() const { return frames_.back().hits; }
  // The names of the node in hand are taken: the next Peek moves on.
  void Take() {
    if (!frames_.empty()) frames_.back().hits.clear();
  }
  // Nodes on the path (the start node counts 1).
  int GetDepth() const { return static_cast<int>(frames_.size()); }

 private:
  struct Frame {
    SpellerSource* node = nullptr;
    bool opened = false;
    std::vector<SpellerHit> hits;
    std::vector<SpellerSource*> children;
    std::size_t next = 0;
  };

  std::vector<Frame> frames_;
  std::string rest_;
};
