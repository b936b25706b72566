/*
 * Maps a layer kind or a rule slot to a freshly made object of the matching class, so that the
 * code asking for it need not know the concrete classes. Layers are given the context they work
 * in, while rules are given their slot number. One rule also needs another that the rule table
 * must already hold, which makes the order of creation matter. A single shared instance is the
 * default for a GuidanceController that is given no components of its own.
 */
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
#include "guidance/junction/LaneLayer.h"
#include "guidance/junction/PredictedLinkLayer.h"
#include "guidance/junction/RoundaboutLayer.h"
#include "guidance/junction/StarSectorLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"
#include "guidance/context/ManoeuvreRuleTable.h"
#include "guidance/rules/CreateLegs.h"
#include "guidance/rules/FilterStraightOn.h"
#include "guidance/rules/ManoeuvreTypeRules.h"
#include "guidance/rules/RuleCreateMan.h"

namespace {
// The engine's layers and rules; the rule slots 2, 4 and 5 stay empty.
class StandardGuidanceComponents : public GuidanceComponents {
 public:
  // Makes a new layer on each call and keeps no pointer to it, so the caller has to own the
  // result. A kind without a case gives null.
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
      case GuidanceLayerKind::kRoundabout:
        return new RoundaboutLayer(context);
      case GuidanceLayerKind::kLane:
        return new LaneLayer(context);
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
  // Hands the slot on to the rule it makes. A further rule needs a case here, or its slot yields
  // null like the empty ones.
  ManoeuvreRule* CreateRule(int slot, ManoeuvreRuleTable* table) override {
    switch (slot) {
      case ManoeuvreRuleTable::kCalculateManoeuvreType:
        return new CalculateManoeuvreType(slot);
      case ManoeuvreRuleTable::kFilterDrawingCategoryStar:
        return new FilterDrawingCategoryStar(slot);
      case ManoeuvreRuleTable::kCalculateStarBasics:
        return new CalculateStarBasics(slot);
      case ManoeuvreRuleTable::kCalcRDBBasics:
        return new CalcRDBBasics(slot);
      case ManoeuvreRuleTable::kRuleCreateMan:
        return new RuleCreateMan(slot);
      case ManoeuvreRuleTable::kFilterStraightOn:
        return new FilterStraightOn(slot);
      case ManoeuvreRuleTable::kCreateLegs:
        return new CreateLegs(slot);
      case ManoeuvreRuleTable::kIndicateError:
        return new IndicateError(slot);
      case ManoeuvreRuleTable::kRuleTrajectoryPrediction:
        // The prediction rule receives the straight-on rule itself, read from the table at this
        // moment, so the kFilterStraightOn slot has to be filled before this one is created. The
        // cast is unchecked and relies on that slot holding the FilterStraightOn made above.
        return new RuleTrajectoryPrediction(
            slot, static_cast<FilterStraightOn*>(table->GetRule(ManoeuvreRuleTable::kFilterStraightOn)));
      default:
        return nullptr;
    }
  }
};
}  // namespace

// The object is made on the first call, which C++ guards against concurrent callers, and lives
// until the program exits. Callers share it and must not delete it.
GuidanceComponents* GetStandardGuidanceComponents() {
  static StandardGuidanceComponents components;
  return &components;
}
