/*
 * Follows the route round a ring to the link that leaves it, then visits the ring node by node and
 * hands the arms found to the junction links layer. Calculate runs the steps in order; step_ and
 * waiting_ let a later call, or an answer in OnRequestDone, take up where the last one stopped.
 * The ring walk borrows the junction type, junction links and arm attribute layers of the context,
 * which stand at one ring node at a time and must be put back to the approach link before Finish.
 */
#include "guidance/junction/RoundaboutLayer.h"

#include "engine/LinkId.h"
#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/LinkEnds.h"
#include "guidance/junction/ManoeuvreCalculator.h"

namespace {
constexpr int kRingBuckets = 19;
// More ring nodes than any roundabout has: a ring whose links never lead back to the entry ends
// the walk here instead of circling for ever.
constexpr int kMaxRingNodes = 256;
}

RoundaboutLayer::RoundaboutLayer(GuidanceContext* context) : GuidanceLayer(context) {
  exits_.InitHashTable(kRingBuckets);
  ringLinks_.InitHashTable(kRingBuckets);
}

// An answer still out would write into failed_ and linkInfo_ of this object.
RoundaboutLayer::~RoundaboutLayer() { requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr); }

void RoundaboutLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  requests_.Withdraw(context_ != nullptr ? context_->GetMapServer() : nullptr);
  step_ = kCheckApproach;
  exitIndex_ = -1;
  exitState_ = kNoExit;
  waiting_ = kIdle;
  entering_ = 0;
  passedFailure_ = 0;
  rounds_ = 0;
  exitLink_ = -1;
  routeIndex_ = context_ != nullptr ? context_->GetJunctionEndIndex() : -1;
  exits_.RemoveAll();
  ringLinks_.RemoveAll();
  ringLink_ = firstLink;
  linkInfo_.ReleaseItems();
}

void RoundaboutLayer::OnRequestDone(int requestId, int /*unused*/, int /*value*/) {
  if (!requests_.Take(requestId)) return;
  waiting_ = kAnswered;
  Calculate();
}

// True means the outcome is already in failed_ and linkInfo_, a failure included; false means the
// answer comes through OnRequestDone.
bool RoundaboutLayer::Request(std::int32_t link) {
  failed_ = 0;
  linkInfo_.ReleaseItems();
  MapDataServer* server = context_->GetMapServer();
  if (server == nullptr) {
    failed_ = 1;
    return true;
  }
  int id = -1;
  if (server->SubmitType8(static_cast<std::uint32_t>(ArmKey(link)), 0, &failed_, &linkInfo_,
                          context_->GetControllerInterface(), &id, RequesterValue(), 0) != 0) {
    requestId_ = id;
    requests_.Add(id);
    waiting_ = kOutstanding;
    return false;
  }
  return true;
}

int RoundaboutLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  int result = kCalculating;
  // A step that returns kCalculating is either waiting or done. When done it has advanced step_,
  // which lets the next step run in the same call; a different result skips the steps after it.
  if (step_ == kCheckApproach) result = CheckApproach();
  if (step_ == kFollowRoute && result == kCalculating) result = FollowRoute();
  if (step_ == kWalkRing && result == kCalculating) result = WalkRing();
  if (step_ == kFinish && result == kCalculating) result = Finish();
  status_ = result;
  return status_;
}

int RoundaboutLayer::CheckApproach() {
  if (waiting_ == kOutstanding) return kCalculating;
  if (waiting_ == kIdle && !Request(firstLink_)) return kCalculating;
  waiting_ = kIdle;
  if (failed_ != 0) return kError;
  if (linkInfo_.roundabout != 0) return kCalculated;  // already on the ring: nothing to do
  entering_ = 1;
  step_ = kFollowRoute;
  return kCalculating;
}

int RoundaboutLayer::FollowRoute() {
  for (;;) {
    if (waiting_ == kOutstanding) return passedFailure_ != 0 ? kError : kCalculating;
    if (waiting_ == kIdle) {
      int next = -1;
      const int answer = context_->NextJunctionStep(routeIndex_, &next);
      // Taken before routeIndex_ moves on, so it ends as the position before the exit: with steps
      // 4 and 5 on the ring and 6 off it, exitIndex_ is 5 and exitLink_ is the link at 6.
      exitIndex_ = routeIndex_;
      if (answer == GuidanceContext::kStepRouteComplete) {
        exitState_ = kRouteEndsOnRing;
        break;
      }
      if (answer != GuidanceContext::kStepLink) {
        // The route built so far ends on the ring: more of it has to be built first.
        if (ManoeuvreQueue* queue = context_->GetQueue()) {
          queue->SetEndReached(true);
          queue->WakeWaiters();
        }
        // routeIndex_ has not moved, so the next Calculate asks for the same step again.
        return passedFailure_ != 0 ? kError : kCalculating;
      }
      routeIndex_ = next;
      std::int32_t link = -1;
      context_->FindLinkFrom(routeIndex_, &link);
      if (!Request(link)) return passedFailure_ != 0 ? kError : kCalculating;
    }
    waiting_ = kIdle;
    if (failed_ != 0) {
      // A link that cannot be read is passed over, but from then on a need to wait in this method
      // returns kError instead of kCalculating.
      passedFailure_ = 1;
      continue;
    }
    if (linkInfo_.roundabout != 0) continue;
    context_->FindLinkFrom(routeIndex_, &exitLink_);
    exitState_ = kExitFound;
    break;
  }
  waiting_ = kIdle;
  step_ = kWalkRing;
  return kCalculating;
}

void RoundaboutLayer::ResetSharedLayers(std::int32_t link) {
  for (GuidanceLayerKind kind :
       {GuidanceLayerKind::kJunctionType, GuidanceLayerKind::kJunctionLinks, GuidanceLayerKind::kArmAttribute}) {
    if (GuidanceLayer* layer = context_->GetLayer(kind)) layer->Reset(link, -1);
  }
}

int RoundaboutLayer::WalkRing() {
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  if (attributes == nullptr) return kError;
  for (;;) {
    if (waiting_ == kIdle) {
      ResetSharedLayers(ringLink_);
      // No request of this layer is out here: the value marks that the shared layers are set to
      // ringLink_. Without it, each call would reset them and lose their progress.
      waiting_ = kOutstanding;
    }
    const int status = attributes->Calculate();
    // A ring node that cannot be read ends the walk as a failure; waiting on it would never end.
    if (status == kError) return kError;
    if (status != kCalculated) return kCalculating;
    waiting_ = kIdle;
    if (!CollectNode() || ++rounds_ >= kMaxRingNodes) break;
  }
  ResetSharedLayers(firstLink_);
  step_ = kFinish;
  return kCalculating;
}

// Records the arm at the ring node just examined and picks the ring link to travel next. False
// ends the walk: the node is unknown, the entry is reached again or no ring link leads on.
bool RoundaboutLayer::CollectNode() {
  auto* type = context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
  auto* links = context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  int node = -1;
  if (type == nullptr || type->GetNode(&node, 1) != kCalculated) return false;
  // Kept because the loop below may overwrite ringLink_.
  const std::int32_t examined = ringLink_;
  bool entrySeen = false;
  bool nextRing = false;
  std::int32_t lastRingLink = -1;
  std::int32_t exitArm = -1;
  std::int32_t exitRingLink = -1;
  const IntMap& arms = links->GetArms();
  for (MapPosition position = arms.GetStartPosition(); position != nullptr;) {
    std::int32_t link = 0;
    std::int32_t attach = 0;
    arms.GetNextAssoc(position, link, attach);
    const ManoeuvreCandidate* candidate = attributes->FindCandidate(link);
    if (candidate == nullptr) continue;
    const RouteLinkInfo& info = candidate->info;
    if (info.roundabout != 0) {
      if (info.firstNode != static_cast<std::uint32_t>(node) && info.secondNode != static_cast<std::uint32_t>(node)) {
        continue;
      }
      ringLinks_[link] = node;
      lastRingLink = link;
      if (candidate->flowClass == ManoeuvreCandidate::kLeaving) {
        // The direction bit stands for travel from the second node to the first, so that travel on
        // ringLink_ ends at the next ring node.
        const bool againstDrawing = ArmAttributeLayer::Passability(info) == 3;
        ringLink_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(link) |
                                              (againstDrawing ? link_id::kDirectionBit : 0u));
        nextRing = true;
      }
    } else if (link == ArmKey(firstLink_)) {
      entrySeen = true;
    } else if (candidate->flowClass == ManoeuvreCandidate::kBothWays ||
               candidate->flowClass == ManoeuvreCandidate::kLeaving) {
      exitArm = link;
      // Stays -1 when no ring link came before the arm in map order; AttachNodeOf then returns the
      // ring node.
      exitRingLink = lastRingLink;
    }
  }
  // Tested before entrySeen, because the approach can be among the arms of the first node too and
  // would end the walk at once.
  if (examined == firstLink_) {
    exits_[ArmKey(firstLink_)] = node;
  } else if (entrySeen) {
    return false;  // back at the entry: the ring is closed
  } else if (exitArm != -1) {
    const ManoeuvreCandidate* arm = attributes->FindCandidate(exitArm);
    // An arm can be listed without having this node at either end; its attach node is then sought
    // by exploration.
    const bool touches = arm != nullptr && (arm->info.firstNode == static_cast<std::uint32_t>(node) ||
                                            arm->info.secondNode == static_cast<std::uint32_t>(node));
    exits_[exitArm] = touches ? node : AttachNodeOf(exitRingLink, exitArm, node);
  }
  return nextRing;
}

int RoundaboutLayer::AttachNodeOf(std::int32_t exitRingLink, std::int32_t exitArm, int node) {
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  const ManoeuvreCandidate* ring = exitRingLink != -1 ? attributes->FindCandidate(exitRingLink) : nullptr;
  if (ring == nullptr) return node;
  const auto at = static_cast<std::uint32_t>(node);
  // Travel on the ring link has to end at the ring node, where the exploration begins. For a link
  // 10-20 the bit is set at node 10 and left clear at node 20.
  const bool fromA = ring->info.firstNode == at && ring->info.secondNode != at;
  const std::int32_t start =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(exitRingLink) | (fromA ? link_id::kDirectionBit : 0u));
  // The calculator reads its starting node from the shared junction type layer, which still stands
  // at this ring node. On return its destructor withdraws requests that are still out.
  ManoeuvreCalculator calculator(context_);
  calculator.Reset(start, exitArm);
  int attach = node;
  // An exploration that would have to wait for map data keeps the ring node as the attach node.
  if (calculator.Calculate() == kCalculated) calculator.FindExit(exitArm, &attach);
  return attach;
}

// step_ stays at kFinish, so while the type layer is waiting a later Calculate comes back here;
// the arms are handed over once that layer is done.
int RoundaboutLayer::Finish() {
  auto* type = context_->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
  auto* links = context_->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  if (type == nullptr || links == nullptr) return kError;
  const int status = type->Calculate(nullptr);
  if (status == kError) return kError;
  if (status != kCalculated) return kCalculating;
  links->AdoptArms(exits_);
  return kCalculated;
}
