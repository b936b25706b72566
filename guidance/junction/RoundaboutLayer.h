// A route that enters a roundabout gets one instruction for the whole roundabout: which exit to
// take. The layer follows the route round the ring to the link on which it leaves, walks the ring
// node by node to collect the roads that leave it, and makes these exits, with the approach link,
// the arms of the junction, so that the rules see the roundabout as one junction.
//
// The walk borrows the junction type, junction links and arm attribute layers (reset to each ring
// node in turn) and leaves them reset to the approach link without next link; the junction links
// layer then presents the roundabout's exits as its arms.
#pragma once

#include <cstdint>

#include "engine/mapserver/RouteLinkInfo.h"
#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/PendingRequests.h"
#include "guidance/junction/RingLinkSource.h"

class RoundaboutLayer : public GuidanceLayer, public RingLinkSource {
 public:
  enum Step : int { kCheckApproach = 0, kFollowRoute = 1, kWalkRing = 2, kFinish = 3 };
  enum ExitState : int { kNoExit = 0, kExitFound = 2, kRouteEndsOnRing = 3 };

  explicit RoundaboutLayer(GuidanceContext* context);
  ~RoundaboutLayer() override;

  int Calculate();

  int GetExitState() const { return exitState_; }
  bool IsEntering() const { return entering_ != 0; }
  int GetExitLink() const { return exitLink_; }
  // Once the exit link is found: the route index of the last roundabout link before it.
  int GetExitIndex() const { return exitIndex_; }
  // Exit arm (and the approach link) -> the node where it joins the ring.
  const IntMap& GetExits() const { return exits_; }
  const IntMap& GetRingLinks() const override { return ringLinks_; }

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override {}

 private:
  enum Waiting : int { kIdle = 0, kOutstanding = 1, kAnswered = 2 };

  // Asks for the link record of a link; false when the answer has to be waited for.
  bool Request(std::int32_t link);
  int CheckApproach();
  int FollowRoute();
  int WalkRing();
  int Finish();
  // Collects the exits of the ring node that the shared layers describe; true when the walk goes
  // on to the next ring node.
  bool CollectNode();
  void ResetSharedLayers(std::int32_t link);
  // The node at which an exit arm that does not touch the ring node leaves the roundabout.
  int AttachNodeOf(std::int32_t exitRingLink, std::int32_t exitArm, int node);

  int step_ = kCheckApproach;
  int exitIndex_ = -1;
  int exitState_ = kNoExit;
  int routeIndex_ = -1;
  int requestId_ = -1;
  int failed_ = 0;
  RouteLinkInfo linkInfo_;
  int waiting_ = kIdle;
  std::uint8_t entering_ = 0;
  std::uint8_t passedFailure_ = 0;  // a route link after the entry could not be read
  int rounds_ = 0;                  // ring nodes walked
  int exitLink_ = -1;
  IntMap exits_;
  std::int32_t ringLink_ = -1;
  IntMap ringLinks_;
  PendingRequests requests_;
};
