// Where a guidance context gets its layers and its rule table gets its rules. The engine uses the
// standard set (StandardGuidanceComponents); tests hand in stubs.
#pragma once

class GuidanceContext;
class GuidanceLayer;
class ManoeuvreRule;
class ManoeuvreRuleTable;

// Positions of the layers in the context: 0 to 13 are the registered layers in creation order,
// JunctionSpan is made last and kept apart (the context addresses it by itself, never through the
// list).
enum class GuidanceLayerKind : int {
  kJunctionLinks = 0,
  kArmShape = 1,
  kThroughRoad = 2,
  kStarSector = 3,
  kCarriagewayPair = 4,
  kJunctionCentre = 5,
  kJunctionType = 6,
  kArmName = 7,
  kArmAttribute = 8,
  kRoundabout = 9,
  kArmDirection = 10,
  kPredictedLink = 11,
  kLane = 12,
  kIdle = 13,
  kJunctionSpan = 14,
};

constexpr int kRegisteredLayerCount = 14;
constexpr int kLayerKindCount = 15;

class GuidanceComponents {
 public:
  virtual ~GuidanceComponents() = default;
  // The layer of a position, made with the context as its owner and owned by the context; null
  // leaves the position empty. The context asks for the positions in order 0 to 14.
  virtual GuidanceLayer* CreateLayer(GuidanceLayerKind kind, GuidanceContext* context) = 0;
  // The rule of a table slot (0 to 11, asked in that order), owned by the table; null for an empty
  // slot. A rule may look up the rules of lower slots in the table while it is made
  // (RuleTrajectoryPrediction takes the straight-on test of slot 8).
  virtual ManoeuvreRule* CreateRule(int slot, ManoeuvreRuleTable* table) = 0;
};

// The engine's own layers and rules; a process-wide object without state.
GuidanceComponents* GetStandardGuidanceComponents();
