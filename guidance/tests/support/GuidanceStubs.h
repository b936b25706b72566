// Stub layers and rules for the guidance context and its rule table: layers that record their
// resets and answers (the junction type, links and span positions with the context's queries),
// rules that run a script per slot, and the components that make them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "guidance/context/GuidanceComponents.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/context/JunctionQueries.h"
#include "guidance/context/ManoeuvreRule.h"

// Records what the context does with a layer.
class StubLayer : public GuidanceLayer {
 public:
  explicit StubLayer(GuidanceContext* context) : GuidanceLayer(context) {}
  void OnRequestDone(int requestId, int, int value) override { done.push_back({requestId, value}); }
  void Reset(int first, int next) override {
    GuidanceLayer::Reset(first, next);
    resets.push_back({first, next});
  }
  void Dump() override {}
  std::vector<std::pair<int, int>> resets;
  std::vector<std::pair<int, int>> done;
};

class StubTypeLayer : public StubLayer, public JunctionTypeQuery {
 public:
  using StubLayer::StubLayer;
  void ClearInternalLinks() override { internalLinks.clear(); }
  void AddInternalLink(int link) override { internalLinks.push_back(link); }
  int Calculate(int* type) override {
    *type = junctionType;
    return status;
  }
  int junctionType = 3;
  int status = kCalculated;
  std::vector<int> internalLinks;
};

class StubLinksLayer : public StubLayer, public JunctionInsideLinkSink {
 public:
  using StubLayer::StubLayer;
  void SetInsideLink(int link) override { insideLinks.push_back(link); }
  std::vector<int> insideLinks;
};

class StubSpanLayer : public StubLayer, public JunctionSpanQuery {
 public:
  using StubLayer::StubLayer;
  int Calculate() override {
    ++calculations;
    return kCalculated;
  }
  // Inside when the next link's number is in the set.
  bool IsOutsideJunction() override { return insideNext.count(GuidanceContext::LinkNumber(nextLink_)) == 0; }
  std::map<std::int32_t, int> insideNext;
  int calculations = 0;
};

// A rule that logs its slot and runs the body that its components hold for the slot at the time
// (done without one).
class ScriptRule : public ManoeuvreRule {
 public:
  using Bodies = std::map<int, std::function<int(GuidanceContext*)>>;
  ScriptRule(int slot, std::vector<int>* log, const Bodies* bodies)
      : ManoeuvreRule("ScriptRule", slot), log_(log), bodies_(bodies) {}
  int Execute(GuidanceContext* context) override {
    log_->push_back(GetId());
    auto it = bodies_->find(GetId());
    return it != bodies_->end() && it->second ? it->second(context) : kDone;
  }

 private:
  std::vector<int>* log_;
  const Bodies* bodies_;
};

// Makes stub layers at every position (the type, links and span positions with their queries)
// and a script rule in each slot of `slots` (every named slot unless changed before use).
class StubComponents : public GuidanceComponents {
 public:
  GuidanceLayer* CreateLayer(GuidanceLayerKind kind, GuidanceContext* context) override {
    StubLayer* layer = nullptr;
    switch (kind) {
      case GuidanceLayerKind::kJunctionType: layer = type = new StubTypeLayer(context); break;
      case GuidanceLayerKind::kJunctionLinks: layer = links = new StubLinksLayer(context); break;
      case GuidanceLayerKind::kJunctionSpan: layer = span = new StubSpanLayer(context); break;
      default: layer = new StubLayer(context); break;
    }
    layers[static_cast<int>(kind)] = layer;
    return layer;
  }
  ManoeuvreRule* CreateRule(int slot, ManoeuvreRuleTable*) override {
    if (slots.count(slot) == 0) return nullptr;
    return new ScriptRule(slot, &log, &rules);
  }

  std::set<int> slots = {0, 1, 3, 6, 7, 8, 9, 10, 11};
  ScriptRule::Bodies rules;
  std::vector<int> log;
  StubLayer* layers[kLayerKindCount] = {};
  StubTypeLayer* type = nullptr;
  StubLinksLayer* links = nullptr;
  StubSpanLayer* span = nullptr;
};
