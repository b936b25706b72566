/*
 * Finds pairs of arms that share a road class and gives both the same number. Calculate works in
 * steps and remembers the one it reached, so a call that has to wait for another layer is resumed
 * by the next call. The arms are first grouped by road class in a temporary map, and the groups
 * that qualify are then written to the pair numbers, which the query methods read.
 */
#include "guidance/junction/ThroughRoadLayer.h"

#include <cstdio>

#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr std::uint32_t kPairBuckets = 5;
constexpr int kGroupGrowBy = 10;
}

ThroughRoadLayer::ThroughRoadLayer(GuidanceContext* context) : GuidanceLayer(context) {
  pairNumbers_.InitHashTable(kPairBuckets, false);
}

ThroughRoadLayer::~ThroughRoadLayer() { DeleteGroups(); }

void ThroughRoadLayer::DeleteGroups() {
  MapPosition position = groups_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t roadClass = 0;
    IntArray* group = nullptr;
    groups_.GetNextAssoc(position, roadClass, group);
    delete group;
  }
  // The map still holds the deleted pointers until this call.
  groups_.RemoveAll();
}

int ThroughRoadLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  if (step_ == 0) {
    int type = -1;
    const int status = context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType)->Calculate(&type);
    if (status == kError) status_ = kError;
    // The step is not advanced while the junction type is outstanding, so the next call asks for
    // it again.
    if (status != kCalculated) return status_;
    // A roundabout has no road that runs through it.
    if (type == 3 || type == 4) {
      status_ = kCalculated;
      return status_;
    }
    step_ = 1;
  }
  auto* pairs = context_->LayerAs<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair);
  if (step_ == 1) {
    const int status = pairs->Calculate();
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
    step_ = 2;
  }
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  if (step_ == 2) {
    // Groups left over from another run would mix their arms with the new ones.
    if (!groups_.IsEmpty()) {
      status_ = kError;
      return status_;
    }
    const int candidates = attributes->GetCandidates().GetCount();
    groups_.InitHashTable(static_cast<std::uint32_t>(candidates + candidates / 2), false);
    MapPosition position = pairs->GetPairs().GetStartPosition();
    while (position != nullptr) {
      std::int32_t arm = 0;
      // Only the arm, the key of the entry, is grouped; the partner plays no part.
      std::int32_t partner = 0;
      pairs->GetPairs().GetNextAssoc(position, arm, partner);
      const ManoeuvreCandidate* candidate = attributes->FindCandidate(arm);
      if (candidate == nullptr) continue;
      // This is a reference into the map, so the array created below is stored there directly.
      IntArray*& group = groups_[candidate->info.roadClass];
      if (group == nullptr) {
        group = new IntArray;
        group->SetSize(0, kGroupGrowBy);
      }
      group->Add(arm);
    }
    step_ = 3;
  }
  MapPosition position = groups_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t roadClass = 0;
    IntArray* group = nullptr;
    groups_.GetNextAssoc(position, roadClass, group);
    // With arms of classes 2, 2 and 4, the two of class 2 can be paired and the single one gets no
    // number. Three arms of one class get none either, since it is open which two belong together.
    if (group->GetSize() == 2) {
      std::uint8_t first = 0;
      std::uint8_t second = 0;
      attributes->GetAttributeFlag((*group)[0], &first);
      attributes->GetAttributeFlag((*group)[1], &second);
      if (first == second) {
        pairNumbers_[(*group)[0]] = nextPair_;
        pairNumbers_[(*group)[1]] = nextPair_;
        ++nextPair_;
      }
    }
  }
  DeleteGroups();
  status_ = kCalculated;
  return status_;
}

int ThroughRoadLayer::GetPairNumber(std::int32_t link) const {
  // Numbers start at 0, so 0 is a valid pair and only -1 means none.
  std::int32_t number = -1;
  return pairNumbers_.Lookup(ArmKey(link), number) ? number : -1;
}

int ThroughRoadLayer::IsPaired(std::int32_t link, bool* paired) {
  const int status = Calculate();
  // The result is written only on kCalculated; with any other status the caller's variable keeps
  // its old value.
  if (status == kCalculated) *paired = GetPairNumber(link) != -1;
  return status;
}

int ThroughRoadLayer::ApproachAndNextPaired(bool* paired) {
  if (firstLink_ == -1 || nextLink_ == -1) return kError;
  const int status = Calculate();
  if (status == kCalculated) {
    // Two arms without a number both yield -1 and would look like a pair without the first test.
    const int a = GetPairNumber(firstLink_);
    *paired = a != -1 && a == GetPairNumber(nextLink_);
  }
  return status;
}

int ThroughRoadLayer::IsApproachPaired(bool* paired) { return IsPaired(firstLink_, paired); }

void ThroughRoadLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  // Back at step 0, the next calculation asks for the type of the new junction before it pairs
  // anything.
  step_ = 0;
  nextPair_ = 0;
  DeleteGroups();
  pairNumbers_.RemoveAll();
}

void ThroughRoadLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d paired arms", GetStatusName(status_), pairNumbers_.GetCount());
}
