/*
 * Decides whether the route's link can be confused with another arm, and predicts the arm a driver
 * would take unguided. Evaluate gets the layers ready and StraightOnTest scores the link against
 * the arms that may be taken; turning, class, pairing, attribute flag and name all scale the
 * scores. A link whose weighted score reaches that of an arm counts as competed.
 * RuleTrajectoryPrediction runs the same test with the other arms in the link's place and keeps
 * the first that passes. A layer that is not finished is passed up as kNotReady.
 */
#include "guidance/rules/FilterStraightOn.h"

#include <cstdlib>

#include "engine/LinkId.h"
#include "guidance/context/ManoeuvreWeights.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmDirectionLayer.h"
#include "guidance/junction/ArmNameLayer.h"
#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/LinkEnds.h"
#include "guidance/junction/PredictedLinkLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"
#include "guidance/rules/RuleSupport.h"

namespace {
constexpr int kPairFactor = 30;
constexpr int kPlainFactor = 10;
constexpr int kCandidatePairFactor = 8;
constexpr int kWindowFrom = 150;
constexpr int kWindowTo = 210;
constexpr int kWindowDeviation = 300;
constexpr int kWindowValue = 150;

// Attribute-2 arms weigh four times.
int WithAttribute2(int value, bool flag) { return flag ? value * 40 / 10 : value; }

bool SameMainName(ArmNameLayer* names, std::int32_t a, std::int32_t b) {
  if (names == nullptr) return false;
  bool same = false;
  const NameMatchOptions options(1, 0, 0);
  return names->SameName(a, b, &same, options) == GuidanceLayer::kCalculated && same;
}
}  // namespace

int FilterStraightOn::Execute(GuidanceContext* context) {
  const std::int32_t next = NextLink(context);
  if (next == -1) return kFailed;
  const int result = Evaluate(context, next);
  // Only 1 is translated; 0 and kNotReady go through unchanged.
  return result == 1 ? kDone : result;
}

int FilterStraightOn::Evaluate(GuidanceContext* context, std::int32_t link) {
  auto* through = context->LayerAs<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
  auto* directions = context->LayerAs<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
  if (through == nullptr || directions == nullptr) return 0;
  // The through-road layer only has to be free of errors here, while the directions must be
  // finished because the angles are read from them.
  if (through->Calculate() == GuidanceLayer::kError) return 0;
  const int status = directions->Calculate();
  if (status == GuidanceLayer::kError) return 0;
  if (status != GuidanceLayer::kCalculated) return kNotReady;
  return StraightOnTest(context, link);
}

int FilterStraightOn::StraightOnTest(GuidanceContext* context, std::int32_t link) {
  auto* through = context->LayerAs<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
  auto* directions = context->LayerAs<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
  auto* attributes = context->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  auto* names = context->LayerAs<ArmNameLayer>(GuidanceLayerKind::kArmName);
  auto* pairs = context->LayerAs<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair);
  if (attributes == nullptr || pairs == nullptr) return 0;
  const std::int32_t approach = ApproachLink(context);
  if (approach == -1) return 0;
  JunctionSummary summary;
  const int attributeStatus = attributes->GetSummary(&summary);
  if (attributeStatus == GuidanceLayer::kError) return 0;
  if (attributeStatus != GuidanceLayer::kCalculated) return kNotReady;
  const int pairStatus = pairs->Calculate();
  if (pairStatus == GuidanceLayer::kError) return 0;
  if (pairStatus != GuidanceLayer::kCalculated) return kNotReady;

  const IntMap& angles = directions->GetDirections();
  std::int32_t angle = 0;
  if (!angles.Lookup(ArmKey(link), angle)) {
    if (summary.approachClass == 0) return 0;
    // Without a direction for the link the approach stands in for it, and class, pairing, flag and
    // name below are then the approach's.
    link = approach;
    angles.Lookup(ArmKey(link), angle);
  }
  std::uint8_t linkClass = 7;
  attributes->GetRoadClass(link, &linkClass);
  const int e = Deviation(angle);
  bool sharedPair = false;
  through->ApproachAndNextPaired(&sharedPair);
  const bool linkPaired = through->GetPairNumber(ArmKey(link)) != -1;
  const bool approachPaired = through->GetPairNumber(ArmKey(approach)) != -1;
  int g = 0;
  if (sharedPair) {
    g = e * RoadClassWeight(linkClass);
  } else {
    // Pairing on either link triples the weight: a deviation of 20 gives 600 instead of 200.
    g = e * (linkPaired || approachPaired ? kPairFactor : kPlainFactor);
  }
  std::uint8_t approachFlag = 0;
  std::uint8_t linkFlag = 0;
  attributes->GetAttributeFlag(approach, &approachFlag);
  attributes->GetAttributeFlag(link, &linkFlag);
  g = WithAttribute2(g, approachFlag != 0 || linkFlag != 0);
  int s = g * AngleBandWeight(e) / 10;
  // A road that keeps its name is easier to follow, so its score is halved and reaches a
  // candidate's less often.
  if (SameMainName(names, approach, link)) s /= 2;

  const IntMap& arms = pairs->GetPairs();
  std::int32_t previous = 0;
  for (MapPosition position = arms.GetStartPosition(); position != nullptr;) {
    std::int32_t arm = 0;
    std::int32_t partner = 0;
    arms.GetNextAssoc(position, arm, partner);
    if (SameLink(arm, approach) || SameLink(arm, link)) continue;
    bool allowed = false;
    attributes->IsExitAllowed(arm, &allowed);
    if (!allowed) continue;
    // A candidate without a direction of its own takes that of the candidate before it.
    std::int32_t armAngle = previous;
    angles.Lookup(ArmKey(arm), armAngle);
    previous = armAngle;
    int w = Deviation(armAngle);
    const int difference = std::abs(angle - armAngle);
    // For a strongly turning link, an arm 150 to 210 away from it gets the fixed value 150 in
    // place of its own deviation; a difference of 180 qualifies, 211 does not.
    if (e >= kWindowDeviation && difference >= kWindowFrom && difference <= kWindowTo) w = kWindowValue;
    // The smaller pair factor lowers a, so a paired candidate is reached sooner: a deviation of 50
    // gives 400 instead of 500.
    int a = w * (through->GetPairNumber(ArmKey(arm)) != -1 ? kCandidatePairFactor : kPlainFactor);
    std::uint8_t armFlag = 0;
    attributes->GetAttributeFlag(arm, &armFlag);
    a = WithAttribute2(a, armFlag != 0);
    if (SameMainName(names, arm, link)) a /= 2;
    std::uint8_t armClass = 7;
    attributes->GetRoadClass(arm, &armClass);
    // The factor 10 scales a to the pair weight: s = 200 with weight 10 reaches a = 150, since
    // 2000 >= 1500, and one such arm settles the result.
    if (s * RoadClassPairWeight(armClass, linkClass) >= a * 10) return 1;
  }
  return 0;
}

// Works only on a new route and ends with kDone even when nothing can be predicted; only
// unfinished layers make it answer kNotReady.
int RuleTrajectoryPrediction::Execute(GuidanceContext* context) {
  if (!context->IsNewRoute()) return kDone;
  auto* pairs = context->LayerAs<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair);
  auto* attributes = context->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  auto* predicted = context->LayerAs<PredictedLinkLayer>(GuidanceLayerKind::kPredictedLink);
  if (pairs == nullptr || attributes == nullptr || predicted == nullptr) return kDone;
  const int status = pairs->Calculate();
  if (status == GuidanceLayer::kError) return kDone;
  if (status != GuidanceLayer::kCalculated) return kNotReady;
  const std::int32_t approach = ApproachLink(context);
  const std::int32_t next = NextLink(context);
  if (approach == -1 || next == -1) return kDone;
  std::int32_t found = -1;
  if (straightOn_ != nullptr) {
    const IntMap& arms = pairs->GetPairs();
    for (MapPosition position = arms.GetStartPosition(); position != nullptr;) {
      std::int32_t arm = 0;
      std::int32_t partner = 0;
      arms.GetNextAssoc(position, arm, partner);
      if (SameLink(arm, approach) || SameLink(arm, next)) continue;
      bool allowed = false;
      attributes->IsExitAllowed(arm, &allowed);
      if (!allowed) continue;
      const int result = straightOn_->Evaluate(context, arm);
      // Leaving here stores nothing, so a later run starts the search over from the first arm.
      if (result == kNotReady) return kNotReady;
      if (result != 0) continue;
      bool forward = false;
      attributes->IsForwardFromJunction(arm, &forward);
      const auto number = static_cast<std::uint32_t>(ArmKey(arm));
      found = static_cast<std::int32_t>(forward ? number : number | link_id::kDirectionBit);
      break;
    }
  }
  // Stored even as -1, so a run that finds no arm does not leave an older prediction standing.
  predicted->SetPredictedLink(found);
  return kDone;
}
