/*
 * Appends a placeholder whose arm mask tells on which sides of the route the other important arms
 * lie. An arm is placed by its compass sector or, when it shares a sector with the approach or the
 * next link, by the finer relative directions. Arms that cannot be placed raise a conflict, which
 * can suppress the placeholder. The arm shapes are not calculated here, only their status is read,
 * so they must have been calculated earlier to be used.
 */
#include "guidance/rules/CreateLegs.h"

#include <memory>

#include "guidance/controller/Manoeuvre.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/rules/RuleSupport.h"

namespace {
constexpr int kMinorRoadClass = 4;  // arms of a class above this are left out
}

int CreateLegs::Execute(GuidanceContext* context) {
  auto* attributes = context->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  auto* links = context->LayerAs<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks);
  auto* types = context->LayerAs<JunctionTypeLayer>(GuidanceLayerKind::kJunctionType);
  auto* shapes = context->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  if (attributes == nullptr || links == nullptr || types == nullptr) return kNotApplicable;
  const int status = attributes->Calculate();
  if (status == GuidanceLayer::kError) return kNotApplicable;
  if (status != GuidanceLayer::kCalculated) return kNotReady;

  int type = 0;
  // A type that could not be calculated is treated like type 0, which ends the rule below.
  if (types->Calculate(&type) != GuidanceLayer::kCalculated) type = 0;
  const std::int32_t approach = ApproachLink(context);
  const std::int32_t next = NextLink(context);
  const IntMap& arms = links->GetArms();
  if (arms.GetCount() <= 2 || type == 0 || approach == -1 || next == -1) return kNotApplicable;

  std::uint8_t t = 0;
  std::uint8_t u = 0;
  attributes->GetDirectionSector(approach, &t);
  attributes->GetDirectionSector(next, &u);
  const bool shaped = shapes != nullptr && shapes->GetStatus() == GuidanceLayer::kCalculated;
  int side = 0;
  bool conflict = false;
  for (MapPosition position = arms.GetStartPosition(); position != nullptr;) {
    std::int32_t arm = 0;
    std::int32_t attach = 0;
    arms.GetNextAssoc(position, arm, attach);
    if (SameLink(arm, approach) || SameLink(arm, next)) continue;
    // Starts above the limit, so an arm stays out if no class is written for it.
    std::uint8_t roadClass = 7;
    attributes->GetRoadClass(arm, &roadClass);
    if (roadClass > kMinorRoadClass) continue;
    std::uint8_t o = 0;
    attributes->GetDirectionSector(arm, &o);
    if (o != t && o != u) {
      // Walk from the next link's sector round the compass: the approach met first puts the arm
      // on the driver's left, the arm met first on the right.
      for (int i = 1; i <= 7; ++i) {
        // With u = 2 and t = 6, an arm in sector 4 is met before the approach and lies right; one
        // in sector 7 lies left.
        const int sector = (u + i) % 8;
        if (sector == t) {
          side |= kLeftBit;
          break;
        }
        if (sector == o) {
          side |= kRightBit;
          break;
        }
      }
    } else if (shaped) {
      bool allowed = false;
      attributes->IsExitAllowed(arm, &allowed);
      if (!allowed) continue;
      int h = 0;
      int g = 0;
      int l = 0;
      shapes->GetRelativeDirection(arm, &h);
      shapes->GetRelativeDirection(next, &g);
      shapes->GetRelativeDirection(approach, &l);
      if (l == h || h == g) continue;
      // The comparison of h and g is used only with the approach at direction 0.
      if (l != 0) {
        conflict = true;
      } else if (h < g) {
        side |= kLeftBit;
      } else {
        side |= kRightBit;
      }
    } else {
      conflict = true;
    }
  }
  // An unplaced arm no longer matters once both sides are marked, because it could not add a
  // further bit.
  if (conflict && side != (kLeftBit | kRightBit)) return kNotApplicable;
  auto placeholder = std::make_unique<Manoeuvre>();
  placeholder->routeIndex = context->GetJunctionEndIndex();
  placeholder->forward = 1;
  placeholder->counted = 0;
  placeholder->junction.armMask = static_cast<std::uint16_t>(side);
  if (ManoeuvreQueue* queue = context->GetQueue()) queue->Append(std::move(placeholder));
  // The result is the same with or without a placeholder, so a caller cannot tell from it whether
  // one was appended.
  return kNotApplicable;
}
