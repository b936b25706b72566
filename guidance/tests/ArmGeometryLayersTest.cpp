// Arm geometry on drawn junctions: the arms' directions from their shapes (15 m out), the junction
// centre, directions relative to the approach as seen from the centre, carriageway pairs, through
// roads and the pictogram sectors.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "guidance/junction/ArmDirectionLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/JunctionCentreLayer.h"
#include "guidance/junction/StarSectorLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"
#include "support/JunctionTestSupport.h"

namespace {

// Per arm label: a number the layers gave it.
using ByArm = std::map<std::string, int>;
// Per arm label: its partner's label ("-" none).
using PairTable = std::map<std::string, std::string>;

class ArmGeometryLayersTest : public testing::Test {
 protected:
  std::uint32_t Arm(const std::string& label, std::uint32_t from, std::uint32_t to, const FakeRoad& road,
                    const std::vector<MapPoint>& via = {}) {
    const std::uint32_t link = h.server.AddLink(from, to, road, via);
    labels[static_cast<std::int32_t>(link)] = label;
    return link;
  }
  std::string Label(std::int32_t link) const {
    const auto found = labels.find(static_cast<std::int32_t>(link_id::ElementId(static_cast<std::uint32_t>(link))));
    return found == labels.end() ? "?" : found->second;
  }
  ByArm Relative() {
    auto* shapes = h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
    EXPECT_EQ(GuidanceLayer::kCalculated, shapes->Calculate());
    ByArm out;
    for (const auto& [link, label] : labels) {
      int degrees = -1;
      if (shapes->GetRelativeDirection(link, &degrees)) out[label] = degrees;
    }
    return out;
  }
  ByArm Directions() {
    auto* layer = h.Layer<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    return Collect(layer->GetDirections());
  }
  PairTable Pairs() {
    auto* layer = h.Layer<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    PairTable out;
    MapPosition position = layer->GetPairs().GetStartPosition();
    while (position != nullptr) {
      std::int32_t arm = 0;
      std::int32_t partner = 0;
      layer->GetPairs().GetNextAssoc(position, arm, partner);
      out[Label(arm)] = partner == -1 ? "-" : Label(partner);
    }
    return out;
  }
  ByArm PairNumbers() {
    auto* layer = h.Layer<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    return Collect(layer->GetPairNumbers());
  }
  ByArm Sectors() {
    auto* layer = h.Layer<StarSectorLayer>(GuidanceLayerKind::kStarSector);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    ByArm out;
    MapPosition position = layer->GetItems().GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      SectorItem* item = nullptr;
      layer->GetItems().GetNextAssoc(position, link, item);
      out[Label(link)] = item->Sector();
    }
    return out;
  }
  MapPoint Centre() {
    auto* layer = h.Layer<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    return layer->GetCentre();
  }
  ByArm Collect(const IntMap& map) const {
    ByArm out;
    MapPosition position = map.GetStartPosition();
    while (position != nullptr) {
      std::int32_t link = 0;
      std::int32_t value = 0;
      map.GetNextAssoc(position, link, value);
      out[Label(link)] = value;
    }
    return out;
  }

  JunctionHarness h;
  std::map<std::int32_t, std::string> labels;
};

//                          N
//                          |
//   WN <== (westbound) <== A <== EN        a road of two carriageways, 20 m apart,
//                          |               crossed by a single road S - N
//   WS ==> (eastbound) ==> B ==> ES        (the N arm turns east 15 m from A)
//                          |
//                          S               approach S -> B, next A -> N
TEST_F(ArmGeometryLayersTest, DualCarriagewayCrossing) {
  FakeMapDataServer& s = h.server;
  const std::uint32_t a = s.AddNode(10000, 10010), b = s.AddNode(10000, 9990);
  const FakeRoad side = Named("Side Road", 4);
  const FakeRoad main = OneWay(Named("Main Road", 2));
  const std::uint32_t sb = Arm("S", s.AddNode(10000, 9800), b, side);
  Arm("WS", s.AddNode(9800, 9990), b, main);
  Arm("ES", b, s.AddNode(10200, 9990), main);
  FakeRoad inside = side;
  inside.passOver = true;
  s.AddLink(b, a, inside);
  const std::uint32_t an = Arm("N", a, s.AddNode(10100, 10025), side, {MapPoint(10000, 10025)});
  Arm("EN", s.AddNode(10200, 10010), a, main);
  Arm("WN", a, s.AddNode(9800, 10010), main);
  h.Junction(Forward(sb), Forward(an));

  // Directions 15 m out: the N arm leads north first, east after.
  EXPECT_EQ((ByArm{{"S", 0}, {"WS", 90}, {"WN", 90}, {"N", 180}, {"ES", 270}, {"EN", 270}}), Relative());
  bool spread = false;
  EXPECT_EQ(GuidanceLayer::kCalculated, h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape)->IsSpreadJunction(&spread));
  EXPECT_TRUE(spread);
  // Between the two nodes.
  EXPECT_EQ(MapPoint(9999, 10000), Centre());
  // One arm per road: each carriageway pair is keyed by its arm that leaves the junction.
  EXPECT_EQ((PairTable{{"S", "-"}, {"N", "-"}, {"ES", "EN"}, {"WN", "WS"}}), Pairs());
  EXPECT_EQ((ByArm{{"S", 0}, {"WN", 90}, {"N", 180}, {"ES", 270}}), Directions());
  // The side road runs through (approach and next), and so does the main road.
  EXPECT_EQ((ByArm{{"S", 0}, {"N", 0}, {"ES", 1}, {"WN", 1}}), PairNumbers());
  bool through = false;
  EXPECT_EQ(GuidanceLayer::kCalculated,
            h.Layer<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad)->ApproachAndNextPaired(&through));
  EXPECT_TRUE(through);
  EXPECT_EQ((ByArm{{"S", 0}, {"WN", 4}, {"N", 8}, {"ES", 12}}), Sectors());
}

//      L     R        a road forks into a main branch L and a minor branch R, their ends 20 m
//       \   /         apart 100 m on
//         C
//         |
//         S           approach S -> C, next C -> L
TEST_F(ArmGeometryLayersTest, Fork) {
  FakeMapDataServer& s = h.server;
  const std::uint32_t c = s.AddNode(10000, 10000);
  FakeRoad main = Named("Long Road", 3);
  main.attribute2 = true;
  FakeRoad minor = Named("Exit Road", 5);
  minor.attribute2 = true;
  const std::uint32_t sc = Arm("S", s.AddNode(10000, 9900), c, main);
  const std::uint32_t cl = Arm("L", c, s.AddNode(9990, 10100), main);
  Arm("R", c, s.AddNode(10010, 10100), minor);
  h.Junction(Forward(sc), Forward(cl));
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 176}, {"R", 184}}), Relative());
  bool spread = true;
  EXPECT_EQ(GuidanceLayer::kCalculated, h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape)->IsSpreadJunction(&spread));
  EXPECT_FALSE(spread);
  // The arms' lines are all steep, so nearly parallel: their starts make the centre.
  EXPECT_EQ(MapPoint(10000, 10000), Centre());
  EXPECT_EQ((PairTable{{"S", "-"}, {"L", "-"}, {"R", "-"}}), Pairs());
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 176}, {"R", 184}}), Directions());
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 0}}), PairNumbers());
  // Both branches lie straight on: the minor one moves up a sector, then one more to leave a gap.
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 8}, {"R", 10}}), Sectors());
}

}  // namespace
