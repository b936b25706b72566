#include "guidance/context/GuidanceComponents.h"

#include "guidance/context/GuidanceLayer.h"
#include "guidance/context/ManoeuvreRule.h"

namespace {
// The engine's layers and rules. Positions and slots whose classes the engine does not have yet
// stay empty: the context then works out no manoeuvre for a junction.
class StandardGuidanceComponents : public GuidanceComponents {
 public:
  GuidanceLayer* CreateLayer(GuidanceLayerKind /*kind*/, GuidanceContext* /*context*/) override { return nullptr; }
  ManoeuvreRule* CreateRule(int /*slot*/, ManoeuvreRuleTable* /*table*/) override { return nullptr; }
};
}  // namespace

GuidanceComponents* GetStandardGuidanceComponents() {
  static StandardGuidanceComponents components;
  return &components;
}
