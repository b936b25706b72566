#include "guidance/context/GuidanceComponents.h"

#include "guidance/context/GuidanceLayer.h"
#include "guidance/context/ManoeuvreRule.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmDirectionLayer.h"
#include "guidance/junction/ArmNameLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/IdleLayer.h"
#include "guidance/junction/JunctionCentreLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/JunctionSpanLayer.h"
#include "guidance/junction/JunctionTypeLayer.h"
#include "guidance/junction/PredictedLinkLayer.h"
#include "guidance/junction/StarSectorLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"

namespace {
// The engine's layers and rules. Positions and slots whose classes the engine does not have yet
// stay empty: the context then works out no manoeuvre for a junction.
class StandardGuidanceComponents : public GuidanceComponents {
 public:
  GuidanceLayer* CreateLayer(GuidanceLayerKind kind, GuidanceContext* context) override {
    switch (kind) {
      case GuidanceLayerKind::kJunctionLinks:
        return new JunctionLinksLayer(context);
      case GuidanceLayerKind::kArmShape:
        return new ArmShapeLayer(context);
      case GuidanceLayerKind::kThroughRoad:
        return new ThroughRoadLayer(context);
      case GuidanceLayerKind::kStarSector:
        return new StarSectorLayer(context);
      case GuidanceLayerKind::kCarriagewayPair:
        return new CarriagewayPairLayer(context);
      case GuidanceLayerKind::kJunctionCentre:
        return new JunctionCentreLayer(context);
      case GuidanceLayerKind::kJunctionType:
        return new JunctionTypeLayer(context);
      case GuidanceLayerKind::kArmName:
        return new ArmNameLayer(context);
      case GuidanceLayerKind::kArmAttribute:
        return new ArmAttributeLayer(context);
      case GuidanceLayerKind::kArmDirection:
        return new ArmDirectionLayer(context);
      case GuidanceLayerKind::kPredictedLink:
        return new PredictedLinkLayer(context);
      case GuidanceLayerKind::kIdle:
        return new IdleLayer(context);
      case GuidanceLayerKind::kJunctionSpan:
        return new JunctionSpanLayer(context);
      default:
        return nullptr;
    }
  }
  ManoeuvreRule* CreateRule(int /*slot*/, ManoeuvreRuleTable* /*table*/) override { return nullptr; }
};
}  // namespace

GuidanceComponents* GetStandardGuidanceComponents() {
  static StandardGuidanceComponents components;
  return &components;
}
