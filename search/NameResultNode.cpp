/*
 * Resolves a street hit in two requests, first its names and then its detail, both from the street
 * code and part entry that Start obtains from the index. The owner calls Step until the node is
 * done; the getters answer false before that and for an empty node.
 */
#include "search/NameResultNode.h"

#include "search/NameIndex.h"

void NameResultNode::SetListener(NavJobCallback* listener, std::uintptr_t value) {
  names_.SetListener(listener, value);
  detail_.SetListener(listener, value);
}

void NameResultNode::Start(const NameIndex& index, const LeafEntry& leaf, MapDataServer* server) {
  NavJob::Start(server);
  empty_ = false;
  entry_ = PartTableEntry();
  if (!index.GetStreet(leaf, entry_, streetCode_)) {
    empty_ = true;
    SetDone();
    return;
  }
  names_.Start(streetCode_, entry_, server);
  // Steps at once, so the name request moves without waiting for the owner.
  Step();
}

void NameResultNode::Step() {
  if (IsStarted()) {
    names_.Step();
    if (!names_.IsDone()) return;
    // A street without names makes the node empty, and its detail is never requested.
    if (names_.IsEmpty()) {
      empty_ = true;
      SetDone();
      return;
    }
    detail_.Start(streetCode_, entry_, GetServer());
    SetStep2();
  }
  if (IsStep2()) {
    detail_.Step();
    if (detail_.IsDone()) SetDone();
  }
}

void NameResultNode::Restart() {
  names_.Restart();
  detail_.Restart();
  SetStarted();
}

bool NameResultNode::GetName(NavString& out) const {
  if (!IsDone() || empty_) return false;
  out.Assign(names_.GetFirstMainName());
  return true;
}

bool NameResultNode::GetMidpoint(GeoCoord& out, MapPoint* mapPoint) {
  return IsDone() && !empty_ && detail_.GetMidpoint(out, mapPoint);
}
