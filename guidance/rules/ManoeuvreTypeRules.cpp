/*
 * Checks a junction step by step: its type, whether its roads call for a manoeuvre, its arm shapes
 * and a roundabout's extent. The rules here ask a layer for its data and turn an error into
 * kFailed and any other unfinished status into kNotReady. What they find is passed on through
 * shared state: an overridden type stays in its layer, and a roundabout's exit index becomes the
 * junction's end in the context.
 */
#include "guidance/rules/ManoeuvreTypeRules.h"

#include "guidance/context/ManoeuvreWeights.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/RoundaboutLayer.h"
#include "guidance/rules/RuleSupport.h"

namespace {
// A layer's status as a rule result: error fails, anything but calculated waits.
int StatusResult(int status) {
  if (status == GuidanceLayer::kError) return ManoeuvreRule::kFailed;
  if (status != GuidanceLayer::kCalculated) return ManoeuvreRule::kNotReady;
  return ManoeuvreRule::kDone;
}
}  // namespace

int CalculateManoeuvreType::Execute(GuidanceContext* context) {
  const std::int32_t next = NextLink(context);
  if (next == -1) {
    if (context->IsRouteComplete()) return kNotApplicable;
    if (ManoeuvreQueue* queue = context->GetQueue()) {
      // The end is flagged before the wake-up, so a waiter that checks the queue on waking finds
      // it set.
      queue->SetEndReached(true);
      queue->WakeWaiters();
    }
    return kNotReady;
  }
  auto* layer = context->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
  if (layer == nullptr) return kFailed;
  int type = -1;
  const int status = layer->Calculate(&type);
  if (status != GuidanceLayer::kCalculated) return StatusResult(status);
  // These types are accepted only where the approach and the next link are the same road; the
  // layer then keeps type 2 in their place.
  if (type == 0 || type == 9 || type == JunctionTypeLayer::kThroughRoundabout) {
    const std::int32_t approach = ApproachLink(context);
    if (approach == -1 || !SameLink(approach, next)) return kFailed;
    layer->OverrideType(2);
  }
  return kDone;
}

int FilterDrawingCategoryStar::Execute(GuidanceContext* context) {
  auto* attributes = context->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  auto* links = context->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  if (attributes == nullptr || links == nullptr) return kFailed;
  JunctionSummary summary;
  const int status = attributes->GetSummary(&summary);
  if (status != GuidanceLayer::kCalculated) return StatusResult(status);
  const std::int32_t approach = ApproachLink(context);
  const std::int32_t next = NextLink(context);
  if (approach == -1 || next == -1) return kNotApplicable;
  if (SameLink(approach, next)) return kDone;
  std::uint8_t approachFlag = 0;
  std::uint8_t nextFlag = 0;
  attributes->GetAttributeFlag(approach, &approachFlag);
  attributes->GetAttributeFlag(next, &nextFlag);
  if ((approachFlag != 0 || nextFlag != 0) && links->GetArms().GetCount() > 2) return kDone;
  if (summary.approachClass != summary.nextClass || summary.lowestClass < summary.approachClass) return kDone;
  if (summary.lowestOtherClass != 255 && MinorClassLimit(summary.approachClass) >= summary.lowestOtherClass) {
    return kDone;
  }
  // Reached only when flags and classes gave no reason for a manoeuvre: two enterable and two
  // leavable arms without one-way roads end in kFailed, while three of each still give kDone.
  if (summary.enterableCount == summary.leavableCount && summary.enterableCount <= 2 &&
      summary.oneWayPresent == 0) {
    return kFailed;
  }
  return kDone;
}

int CalculateStarBasics::Execute(GuidanceContext* context) {
  auto* shapes = context->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  if (shapes == nullptr) return kFailed;
  // CreateLegs uses these shapes only if they are already calculated; this call brings them to
  // that state.
  return StatusResult(shapes->Calculate());
}

int CalcRDBBasics::Execute(GuidanceContext* context) {
  auto* roundabout = context->LayerAs<RoundaboutLayer>(GuidanceLayerKind::kRoundabout);
  if (roundabout == nullptr) return kFailed;
  const int status = roundabout->Calculate();
  if (status != GuidanceLayer::kCalculated) return StatusResult(status);
  if (roundabout->GetExitState() == RoundaboutLayer::kExitFound && roundabout->IsEntering()) {
    // Moves the junction's end to the exit index; CreateLegs, when it runs afterwards, gives its
    // placeholder this end as route index.
    context->SetJunctionEndIndex(roundabout->GetExitIndex());
    return kDone;
  }
  // A finished layer without a found exit, or a route that is not entering, leaves the end index
  // unchanged.
  return kNotApplicable;
}
