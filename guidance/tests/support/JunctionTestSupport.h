// A guidance context with the engine's junction layers over a fake map-data server, for tests that
// look at the layers of one junction at a time, and helpers to draw junctions as stars of arms.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/LinkId.h"
#include "guidance/context/GuidanceComponents.h"
#include "guidance/context/GuidanceContext.h"
#include "support/FakeMapDataServer.h"

// The direction bit of a link id: travel from the link's second node to its first.
inline std::int32_t Reversed(std::uint32_t link) { return static_cast<std::int32_t>(link | link_id::kDirectionBit); }
inline std::int32_t Forward(std::uint32_t link) { return static_cast<std::int32_t>(link); }

class JunctionHarness {
 public:
  explicit JunctionHarness(GuidanceComponents* components = GetStandardGuidanceComponents())
      : context(nullptr, components) {
    context.SetMapServer(&server);
  }

  // Makes every layer ready for the junction between an approach link and the next link, as the
  // context does for each junction.
  void Junction(std::int32_t approach, std::int32_t next) {
    for (GuidanceLayer* layer : context.GetLayers()) layer->Reset(approach, next);
    if (GuidanceLayer* span = context.GetLayer(GuidanceLayerKind::kJunctionSpan)) span->Reset(approach, next);
  }

  template <typename L>
  L* Layer(GuidanceLayerKind kind) const {
    return context.LayerAs<L>(kind);
  }

  // Declared first: the layers withdraw their requests from it when the context goes.
  FakeMapDataServer server;
  GuidanceContext context;
};

// A node in a compass direction and distance (metres) from a centre node; near the equator one
// map unit is one metre.
inline std::uint32_t NodeAt(FakeMapDataServer& server, std::uint32_t centre, int degrees, int metres,
                            std::uint8_t kind = 1) {
  const double radians = degrees * 3.14159265358979323846 / 180.0;
  const MapPoint& c = server.NodePosition(centre);
  return server.AddNode(c.x + static_cast<int>(std::lround(metres * std::sin(radians))),
                        c.y + static_cast<int>(std::lround(metres * std::cos(radians))), kind);
}

// One-way roads: open only in the link's own direction.
inline FakeRoad OneWay(FakeRoad road) {
  road.backwardSpeed = 0;
  return road;
}
inline FakeRoad Named(const char* name, std::uint8_t roadClass = 3) {
  FakeRoad road;
  road.name = name;
  road.roadClass = roadClass;
  return road;
}

// A junction of one node and arms in given compass directions, each arm a link of its own (drawn
// towards the centre, except one-way arms out of it); arms are known by their labels.
struct StarArm {
  enum Flow { kTwoWay, kIn, kOut };
  const char* label;
  int degrees;
  Flow flow = kTwoWay;
  FakeRoad road = {};
  const char* sameFarNodeAs = nullptr;  // starts at the far node of an earlier arm
  const char* partner = nullptr;        // names the arm of the other carriageway in its record
};

class StarJunction {
 public:
  StarJunction(FakeMapDataServer& server, const std::vector<StarArm>& arms) {
    centre = server.AddNode(10000, 10000);
    for (const StarArm& arm : arms) {
      const std::uint32_t far =
          arm.sameFarNodeAs != nullptr ? farNodes_.at(arm.sameFarNodeAs) : NodeAt(server, centre, arm.degrees, 100);
      farNodes_[arm.label] = far;
      FakeRoad road = arm.road;
      if (arm.flow != StarArm::kTwoWay) road.backwardSpeed = 0;
      if (arm.flow == StarArm::kOut) {
        outgoing_.insert(arm.label);
        links_[arm.label] = server.AddLink(centre, far, road);
      } else {
        links_[arm.label] = server.AddLink(far, centre, road);
      }
    }
    for (const StarArm& arm : arms) {
      if (arm.partner == nullptr) continue;
      FakeRoad& road = server.EditRoad(links_.at(arm.label));
      road.linkKind = 1;
      road.attributeKind = 2;
      road.partner = links_.at(arm.partner);
    }
  }
  // The arm's link travelled towards the centre (as an approach) or away from it (as a next link).
  std::int32_t Towards(const std::string& label) const {
    const std::uint32_t link = links_.at(label);
    return outgoing_.count(label) != 0 ? Reversed(link) : Forward(link);
  }
  std::int32_t Away(const std::string& label) const {
    const std::uint32_t link = links_.at(label);
    return outgoing_.count(label) != 0 ? Forward(link) : Reversed(link);
  }
  std::int32_t Link(const std::string& label) const { return static_cast<std::int32_t>(links_.at(label)); }
  std::string Label(std::int32_t link) const {
    for (const auto& [label, id] : links_) {
      if (static_cast<std::int32_t>(id) == static_cast<std::int32_t>(link_id::ElementId(static_cast<std::uint32_t>(link)))) {
        return label;
      }
    }
    return "?";
  }

  std::uint32_t centre = 0;

 private:
  std::map<std::string, std::uint32_t> links_;
  std::map<std::string, std::uint32_t> farNodes_;
  std::set<std::string> outgoing_;
};
