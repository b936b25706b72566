/*
 * Fetches one link record per junction arm and derives from it how the arm may be driven, its
 * sector and a junction summary. Calculate first waits for the links layer, then sends a request
 * per arm; answers arrive either at once or later through OnRequestDone. Both paths classify the
 * arm and lower the pending count, and Finish builds the summary when that count reaches zero. An
 * error is kept until Reset, and the queries call Calculate themselves, so callers repeat them
 * while the status is still calculating.
 */
#include "guidance/junction/ArmAttributeLayer.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/LinkEnds.h"

namespace {
constexpr std::uint8_t kAllLanes = 255;
}

int ArmAttributeLayer::Passability(const RouteLinkInfo& info) {
  const bool forward = info.forwardSpeed != 0;
  const bool backward = info.backwardSpeed != 0;
  if (forward && backward) return 1;
  if (forward) return 2;
  if (backward) return 3;
  return 0;
}

// A two-way arm is answered before its nodes are looked at, so it is never kNotAttached. For the
// rest, traffic leaves the junction when it runs away from the attach node: passability 2 is
// kLeaving at the first node and kEntering at the second. A closed arm (0) matches neither
// expected value and becomes kEntering.
int ArmAttributeLayer::FlowClass(const RouteLinkInfo& info, int attachNode) {
  const int passability = Passability(info);
  if (passability == 1) return ManoeuvreCandidate::kBothWays;
  int expected = 0;
  if (static_cast<std::uint32_t>(attachNode) == info.firstNode) {
    expected = 2;
  } else if (static_cast<std::uint32_t>(attachNode) == info.secondNode) {
    expected = 3;
  } else {
    return ManoeuvreCandidate::kNotAttached;
  }
  return passability == expected ? ManoeuvreCandidate::kLeaving : ManoeuvreCandidate::kEntering;
}

std::uint8_t ArmAttributeLayer::DirectionSector(const RouteLinkInfo& info, int attachNode) {
  // The first node is tested first, so a link with both ends at this node reports its first
  // sector.
  if (static_cast<std::uint32_t>(attachNode) == info.firstNode) return info.firstNodeSector;
  if (static_cast<std::uint32_t>(attachNode) == info.secondNode) return info.secondNodeSector;
  return 0;
}

ArmAttributeLayer::~ArmAttributeLayer() {
  // Requests hold pointers into the candidates, so they are withdrawn before the candidates are
  // deleted.
  requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  DeleteCandidates(candidates_);
}

JunctionLinksLayer* ArmAttributeLayer::LinksLayer() const {
  return context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
}

ManoeuvreCandidate* ArmAttributeLayer::FindCandidate(std::int32_t link) const {
  ManoeuvreCandidate* candidate = nullptr;
  candidates_.Lookup(ArmKey(link), candidate);
  return candidate;
}

// Needs a filled info record. If attach stays -1 and matches neither node, a one-way arm becomes
// kNotAttached, which can make Summarise fail.
void ArmAttributeLayer::Classify(std::int32_t link, ManoeuvreCandidate* candidate) {
  int attach = -1;
  LinksLayer()->GetAttachNode(link, &attach);
  candidate->flowClass = FlowClass(candidate->info, attach);
  candidate->directionSector = DirectionSector(candidate->info, attach);
}

// Adds to the counters in summary_, so it relies on starting from the defaults that Reset
// restores. Without a next link it succeeds and leaves those defaults in place.
bool ArmAttributeLayer::Summarise() {
  if (nextLink_ == -1) return true;
  const ManoeuvreCandidate* approach = FindCandidate(firstLink_);
  const ManoeuvreCandidate* next = FindCandidate(nextLink_);
  if (approach == nullptr || next == nullptr) return false;
  summary_.approachClass = approach->info.roadClass;
  summary_.nextClass = next->info.roadClass;
  MapPosition position = candidates_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ManoeuvreCandidate* candidate = nullptr;
    candidates_.GetNextAssoc(position, link, candidate);
    const std::uint8_t roadClass = candidate->info.roadClass;
    summary_.lowestClass = std::min(summary_.lowestClass, roadClass);
    // Arms of another class only affect the lowest values; their flow class is not examined. With
    // an approach of class 4 and arms of classes 4, 4 and 6, lowestClass is 4, lowestOtherClass is
    // 6, and only the two class 4 arms, the approach among them, are counted.
    if (roadClass != summary_.approachClass) {
      summary_.lowestOtherClass = std::min(summary_.lowestOtherClass, roadClass);
      continue;
    }
    switch (candidate->flowClass) {
      case ManoeuvreCandidate::kBothWays:
        ++summary_.enterableCount;
        ++summary_.leavableCount;
        break;
      case ManoeuvreCandidate::kLeaving:
        ++summary_.leavableCount;
        summary_.oneWayPresent = 1;
        break;
      case ManoeuvreCandidate::kEntering:
        ++summary_.enterableCount;
        summary_.oneWayPresent = 1;
        break;
      // An arm of the approach class that is not attached to the junction makes the whole summary
      // an error.
      default:
        return false;
    }
  }
  return true;
}

void ArmAttributeLayer::Finish() {
  // Called after sending and after each accepted answer; whichever brings the pending count to
  // zero completes the layer. A failed arm has already set kError, so no summary is built from
  // incomplete records.
  if (status_ == kError || pending_ != 0) return;
  status_ = Summarise() ? kCalculated : kError;
}

int ArmAttributeLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  if (step_ == 0) {
    const int links = LinksLayer()->Calculate();
    if (links == kError) status_ = kError;
    if (links != kCalculated) return status_;
    step_ = 1;
  }
  if (step_ == 1) {
    MapDataServer* server = context_->GetMapServer();
    const IntMap& arms = LinksLayer()->GetArms();
    pending_ = arms.GetCount();
    DeleteCandidates(candidates_);
    // Sized at one and a half times the arm count, rounded down: 5 arms ask for 7.
    candidates_.InitHashTable(static_cast<std::uint32_t>(pending_ + pending_ / 2), false);
    MapPosition position = arms.GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t node = 0;
      arms.GetNextAssoc(position, link, node);
      auto* candidate = new ManoeuvreCandidate;
      // Stored before the request is sent, so the map owns the memory the request writes to and
      // OnRequestDone can find it by link.
      candidates_[link] = candidate;
      if (server == nullptr) {
        status_ = kError;
        continue;
      }
      // A nonzero result means the answer comes later and the id must be remembered. Zero means
      // the request is already settled: failed tells whether it went wrong, otherwise info is
      // ready. The link passed last comes back as value in OnRequestDone.
      if (server->SubmitType8(static_cast<std::uint32_t>(link), kAllLanes, &candidate->failed, &candidate->info,
                              context_->GetControllerInterface(), &candidate->requestId, RequesterValue(),
                              static_cast<std::uintptr_t>(link)) != 0) {
        requests_.Add(candidate->requestId);
      } else if (candidate->failed != 0) {
        status_ = kError;
      } else {
        Classify(link, candidate);
        --pending_;
      }
    }
    // Later calls skip the sending and only check for completion.
    step_ = 2;
  }
  Finish();
  return status_;
}

void ArmAttributeLayer::OnRequestDone(int requestId, int /*unused*/, int value) {
  // Answers to requests this layer does not hold, such as withdrawn ones, must not change the
  // pending count.
  if (!requests_.Take(requestId)) return;
  if (pending_ > 0) --pending_;
  ManoeuvreCandidate* candidate = FindCandidate(value);
  if (candidate != nullptr && candidate->requestId == requestId) {
    if (candidate->failed != 0) {
      status_ = kError;
    } else {
      Classify(value, candidate);
    }
  }
  Finish();
}

int ArmAttributeLayer::GetSummary(JunctionSummary* summary) {
  const int status = Calculate();
  if (status == kCalculated) *summary = summary_;
  return status;
}

int ArmAttributeLayer::GetRoadClass(std::int32_t link, std::uint8_t* roadClass) {
  const int status = Calculate();
  // Looked up after Calculate, which may have just created the candidates.
  const ManoeuvreCandidate* candidate = FindCandidate(link);
  if (status == kCalculated && candidate != nullptr) *roadClass = candidate->info.roadClass;
  return status;
}

int ArmAttributeLayer::GetAttributeFlag(std::int32_t link, std::uint8_t* flag) {
  const int status = Calculate();
  const ManoeuvreCandidate* candidate = FindCandidate(link);
  if (status == kCalculated && candidate != nullptr) *flag = candidate->info.elementFlag4;
  return status;
}

int ArmAttributeLayer::GetDirectionSector(std::int32_t link, std::uint8_t* sector) {
  const int status = Calculate();
  const ManoeuvreCandidate* candidate = FindCandidate(link);
  if (status == kCalculated && candidate != nullptr) *sector = candidate->directionSector;
  return status;
}

int ArmAttributeLayer::IsForwardFromJunction(std::int32_t link, bool* forward) {
  const int status = Calculate();
  const ManoeuvreCandidate* candidate = FindCandidate(link);
  int attach = -1;
  // The record's own direction runs from first to second node, so it leads away exactly when the
  // arm is attached at its first node.
  if (status == kCalculated && candidate != nullptr && LinksLayer()->GetAttachNode(link, &attach)) {
    *forward = static_cast<std::uint32_t>(attach) == candidate->info.firstNode;
  }
  return status;
}

int ArmAttributeLayer::IsExitAllowed(std::int32_t link, bool* allowed) {
  *allowed = true;
  const int status = Calculate();
  const ManoeuvreCandidate* candidate = FindCandidate(link);
  // Until the status is calculated, or for an unknown link, the answer stays true. After that
  // kEntering and kNotAttached both forbid the exit.
  if (status == kCalculated && candidate != nullptr) {
    *allowed = candidate->flowClass == ManoeuvreCandidate::kBothWays ||
               candidate->flowClass == ManoeuvreCandidate::kLeaving;
  }
  return status;
}

void ArmAttributeLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  // Withdrawn before the candidates go, since open requests still point into them.
  requests_.Withdraw(context_->GetMapServer());
  DeleteCandidates(candidates_);
  summary_ = JunctionSummary{};
  step_ = 0;
  pending_ = 0;
}

void ArmAttributeLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d arms, %d pending", GetStatusName(status_), candidates_.GetCount(),
                pending_);
}

std::ostream& operator<<(std::ostream& os, const JunctionSummary& s) {
  // The unary plus promotes the std::uint8_t fields to int; without it they would print as
  // characters.
  return os << "{approach " << +s.approachClass << ", next " << +s.nextClass << ", lowest " << +s.lowestClass
            << ", lowest other " << +s.lowestOtherClass << ", enterable " << +s.enterableCount << ", leavable "
            << +s.leavableCount << ", one-way " << +s.oneWayPresent << "}";
}
