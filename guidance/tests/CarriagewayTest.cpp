// Roads of two carriageways as one arm each, and the pair numbers of roads that run through a
// junction.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"
#include "support/JunctionTestSupport.h"

namespace {

using Pairs = std::map<std::string, std::string>;  // representative arm -> partner ("-" none)

// Turns the layer's pairs into labels that can be compared as a whole. GetNextAssoc moves the
// position on, and a null position ends the walk, so a layer without pairs gives an empty map. A
// partner of -1 becomes "-". The second arm of a pair appears only as a value: out and in paired
// give the single entry out -> in.
Pairs PairsOf(const CarriagewayPairLayer& layer, const StarJunction& star) {
  Pairs pairs;
  MapPosition position = layer.GetPairs().GetStartPosition();
  while (position != nullptr) {
    std::int32_t arm = 0;
    std::int32_t partner = 0;
    layer.GetPairs().GetNextAssoc(position, arm, partner);
    pairs[star.Label(arm)] = partner == -1 ? "-" : star.Label(partner);
  }
  return pairs;
}

TEST(CarriagewayTest, PairsOfOneWayArms) {
  // Both carriageways share name and class. The case with different names keeps class 2 on both
  // arms, so the name alone prevents the pair.
  const FakeRoad main = Named("Main Road", 2);
  const FakeRoad side = Named("Side Road", 4);
  // Angles decide first: 80 and 100 are 20 degrees apart and pair, 55 and 125 are 70 apart and
  // don't. An arm at 90 lies between the carriageways and parts them, one at 110 doesn't. A
  // reference in the map data overrides this: 20 and 160 pair although they are 140 degrees apart
  // and differ in name. In the last case in1 is dropped altogether, not listed as unpaired.
  const struct {
    const char* what;
    std::vector<StarArm> arms;
    const char* approach;
    Pairs pairs;
  } cases[] = {
      {"the two carriageways of a road pair up, the leaving one is the key",
       {{"S", 180, StarArm::kTwoWay, side}, {"out", 80, StarArm::kOut, main}, {"in", 100, StarArm::kIn, main}},
       "S",
       {{"S", "-"}, {"out", "in"}}},
      {"a third arm between them leaves both unpaired",
       {{"S", 180, StarArm::kTwoWay, side},
        {"out", 80, StarArm::kOut, main},
        {"in", 100, StarArm::kIn, main},
        {"M", 90, StarArm::kTwoWay, Named("Other Road")}},
       "S",
       {{"S", "-"}, {"M", "-"}, {"out", "-"}, {"in", "-"}}},
      {"a third arm outside their angle does not",
       {{"S", 180, StarArm::kTwoWay, side},
        {"out", 80, StarArm::kOut, main},
        {"in", 100, StarArm::kIn, main},
        {"M", 110, StarArm::kTwoWay, Named("Other Road")}},
       "S",
       {{"S", "-"}, {"M", "-"}, {"out", "in"}}},
      {"70 degrees apart is too far",
       {{"S", 180, StarArm::kTwoWay, side}, {"out", 55, StarArm::kOut, main}, {"in", 125, StarArm::kIn, main}},
       "S",
       {{"S", "-"}, {"out", "-"}, {"in", "-"}}},
      {"different names do not pair",
       {{"S", 180, StarArm::kTwoWay, side}, {"out", 80, StarArm::kOut, main}, {"in", 100, StarArm::kIn, Named("High Road", 2)}},
       "S",
       {{"S", "-"}, {"out", "-"}, {"in", "-"}}},
      {"two arms one way in the same direction do not pair",
       {{"S", 180, StarArm::kTwoWay, side}, {"out", 80, StarArm::kOut, main}, {"out2", 100, StarArm::kOut, main}},
       "S",
       {{"S", "-"}, {"out", "-"}, {"out2", "-"}}},
      {"a reference in the map data pairs despite names and directions",
       {{"S", 180, StarArm::kTwoWay, side},
        {"out", 20, StarArm::kOut, Named("North Road", 2), nullptr, "in"},
        {"in", 160, StarArm::kIn, Named("South Road", 2)}},
       "S",
       {{"S", "-"}, {"out", "in"}}},
      {"the approach is the key of its pair",
       {{"S", 180, StarArm::kTwoWay, side}, {"out", 80, StarArm::kOut, main}, {"in", 100, StarArm::kIn, main}},
       "in",
       {{"S", "-"}, {"in", "out"}}},
      {"of two carriageways into the junction from one node one stays: the approach",
       {{"S", 180, StarArm::kTwoWay, side},
        {"in1", 100, StarArm::kIn, Named("Lane A")},
        {"in2", 100, StarArm::kIn, Named("Lane B"), "in1"}},
       "in2",
       {{"S", "-"}, {"in2", "-"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JunctionHarness h;
    const StarJunction star(h.server, c.arms);
    // Pairing works without a next link, but the approach matters: it becomes the key of its own
    // pair. With approach S the entry is out -> in, with approach "in" it is in -> out.
    h.Junction(star.Towards(c.approach), -1);
    auto* layer = h.Layer<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    // The whole map is compared, so an arm that is listed twice over, once as key and once as
    // partner, fails as much as a missing one.
    EXPECT_EQ(c.pairs, PairsOf(*layer, star));
  }
}

TEST(CarriagewayTest, PairingNeedsAnApproach) {
  JunctionHarness h;
  const StarJunction star(h.server, {{"S", 180}, {"N", 0}});
  // Neither link is set. The cases above also have no next link and succeed, so it is the missing
  // approach that gives kError, instead of an empty set of pairs.
  h.Junction(-1, -1);
  EXPECT_EQ(GuidanceLayer::kError, h.Layer<CarriagewayPairLayer>(GuidanceLayerKind::kCarriagewayPair)->Calculate());
}

TEST(ThroughRoadTest, PairNumbers) {
  // The roads carry no names here; class and attribute-2 flag are what the cases vary.
  auto road = [](std::uint8_t roadClass, bool flag) {
    FakeRoad r;
    r.roadClass = roadClass;
    r.attribute2 = flag;
    return r;
  };
  // Two arms form a through road when they are the only two of their class and their flags agree.
  // In the first case S and N pair by class 4, E and W by class 2. The angle between them plays no
  // part: in the turning case S and E pair at 90 degrees. There S is paired but N, alone in class
  // 5, is not, so approach and next don't count as paired.
  const struct {
    const char* what;
    std::vector<StarArm> arms;
    std::vector<std::string> paired;  // arms with a pair number
    bool approachAndNext;             // approach S, next N
  } cases[] = {
      {"two roads cross", {{"S", 180, StarArm::kTwoWay, road(4, true)}, {"N", 0, StarArm::kTwoWay, road(4, true)},
                           {"E", 90, StarArm::kTwoWay, road(2, true)}, {"W", 270, StarArm::kTwoWay, road(2, true)}},
       {"E", "N", "S", "W"}, true},
      {"a road class with three arms has no through road",
       {{"S", 180, StarArm::kTwoWay, road(3, true)}, {"N", 0, StarArm::kTwoWay, road(3, true)},
        {"E", 90, StarArm::kTwoWay, road(3, true)}, {"W", 270, StarArm::kTwoWay, road(1, true)}},
       {}, false},
      {"different attribute-2 flags are no through road",
       {{"S", 180, StarArm::kTwoWay, road(3, true)}, {"N", 0, StarArm::kTwoWay, road(3, false)},
        {"E", 90, StarArm::kTwoWay, road(2, false)}, {"W", 270, StarArm::kTwoWay, road(2, false)}},
       {"E", "W"}, false},
      {"the road turns: the approach pairs with another arm",
       {{"S", 180, StarArm::kTwoWay, road(4, false)}, {"N", 0, StarArm::kTwoWay, road(5, false)},
        {"E", 90, StarArm::kTwoWay, road(4, false)}},
       {"E", "S"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JunctionHarness h;
    const StarJunction star(h.server, c.arms);
    h.Junction(star.Towards("S"), star.Away("N"));
    auto* layer = h.Layer<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
    ASSERT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    std::vector<std::string> paired;
    for (const StarArm& arm : c.arms) {
      bool isPaired = false;
      EXPECT_EQ(GuidanceLayer::kCalculated, layer->IsPaired(star.Link(arm.label), &isPaired));
      if (isPaired) paired.push_back(arm.label);
    }
    // The arms are gathered in the order of the case's list, while the expected labels are in
    // alphabetical order.
    std::sort(paired.begin(), paired.end());
    EXPECT_EQ(c.paired, paired);
    bool both = !c.approachAndNext;
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->ApproachAndNextPaired(&both));
    EXPECT_EQ(c.approachAndNext, both);
  }
}

TEST(ThroughRoadTest, ARoundaboutHasNoThroughRoad) {
  JunctionHarness h;
  const StarJunction star(h.server, {{"S", 180}, {"N", 0}, {"E", 90}, {"W", 270}});
  // The kind is set before the junction is handed to the harness, so the layer meets a roundabout
  // from its first calculation on.
  h.server.SetNodeKind(star.centre, 3);  // entering a roundabout: the approach is off the ring
  h.Junction(star.Towards("S"), star.Away("N"));
  auto* layer = h.Layer<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
  EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
  // Having no through road is a valid result: the status is kCalculated and the table of pair
  // numbers is empty.
  EXPECT_EQ(0, layer->GetPairNumbers().GetCount());
  EXPECT_EQ(0, h.server.GetSubmitted(MapDataServer::kElementName));  // nothing else was worked out
  bool paired = true;
  // Without an approach the question can't be answered, and the layer says so with kError rather
  // than with kCalculated and false.
  h.Junction(-1, star.Away("N"));
  EXPECT_EQ(GuidanceLayer::kError, layer->ApproachAndNextPaired(&paired));
}

}  // namespace
