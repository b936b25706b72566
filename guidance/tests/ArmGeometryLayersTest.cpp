// Arm geometry on drawn junctions: the arms' directions from their shapes (15 m out), the junction
// centre, directions relative to the approach as seen from the centre, carriageway pairs, through
// roads and the pictogram sectors.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "guidance/junction/ArmDirectionLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/JunctionLinksLayer.h"
#include "guidance/junction/CarriagewayPairLayer.h"
#include "guidance/junction/JunctionCentreLayer.h"
#include "guidance/junction/RingLinkSource.h"
#include "guidance/junction/StarSectorLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"
#include "support/JunctionTestSupport.h"

namespace {

// Per arm label: a number the layers gave it.
using ByArm = std::map<std::string, int>;
// Per arm label: its partner's label ("-" none).
using PairTable = std::map<std::string, std::string>;

// Draws a junction on the fake map server and compares layer results by arm label instead of link
// id. A test adds its roads through Arm, names approach and next with h.Junction, and then calls
// the helpers, which run a layer and turn its answer into a map. Comparing whole maps also catches
// an arm that is missing or one too many.
class ArmGeometryLayersTest : public testing::Test {
 protected:
  // The link runs from the first node to the second. For a one-way road this order is the
  // direction of travel, so it decides whether the arm enters or leaves the junction.
  std::uint32_t Arm(const std::string& label, std::uint32_t from, std::uint32_t to, const FakeRoad& road,
                    const std::vector<MapPoint>& via = {}) {
    const std::uint32_t link = h.server.AddLink(from, to, road, via);
    labels[static_cast<std::int32_t>(link)] = label;
    return link;
  }
  std::string Label(std::int32_t link) const {
    // Layers may report a link together with its direction, so the id is reduced to the bare
    // element id under which Arm stored the label. A link added without Arm comes out as "?",
    // which makes the map comparison fail instead of hiding the link.
    const auto found = labels.find(static_cast<std::int32_t>(link_id::ElementId(static_cast<std::uint32_t>(link))));
    return found == labels.end() ? "?" : found->second;
  }
  // Asks for each labelled arm in turn rather than walking the layer's results. An arm without a
  // direction is left out of the map, so no placeholder value can slip into a comparison.
  ByArm Relative() {
    auto* shapes = h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
    // ASSERT_* needs a function that returns void. In these helpers a failed layer is therefore
    // reported with EXPECT_EQ and the helper still goes on to read it.
    EXPECT_EQ(GuidanceLayer::kCalculated, shapes->Calculate());
    ByArm out;
    for (const auto& [link, label] : labels) {
      int degrees = -1;
      if (shapes->GetRelativeDirection(link, &degrees)) out[label] = degrees;
    }
    return out;
  }
  // Holds the arms the layer keeps after joining carriageways, so it can be shorter than Relative:
  // the dual carriageway crossing has six arms there and four here.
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
      // Besides filling arm and partner, the call moves position on; position becomes null after
      // the last entry, which ends the loop.
      layer->GetPairs().GetNextAssoc(position, arm, partner);
      out[Label(arm)] = partner == -1 ? "-" : Label(partner);
    }
    return out;
  }
  // Arms with the same number form one through road. An arm that continues nowhere has no entry:
  // in the fork, R is absent while S and L share 0.
  ByArm PairNumbers() {
    auto* layer = h.Layer<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
    EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
    return Collect(layer->GetPairNumbers());
  }
  // Sectors count clockwise from the approach at 0, with 4 for 90 degrees and 8 for 180, so one
  // sector spans 22.5 degrees. In the fork, 176 / 22.5 = 7.8 and 184 / 22.5 = 8.2 both round to 8,
  // which is why R has to move.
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
  // Two entries whose links carry the same label would fall together here, the later one replacing
  // the earlier.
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
  // Keyed by the link id without direction, the form to which Label reduces its argument.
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
  // Coordinates grow to the east and to the north. A lies 20 units above B, which makes the two
  // carriageways 20 m apart.
  const std::uint32_t a = s.AddNode(10000, 10010), b = s.AddNode(10000, 9990);
  const FakeRoad side = Named("Side Road", 4);
  const FakeRoad main = OneWay(Named("Main Road", 2));
  const std::uint32_t sb = Arm("S", s.AddNode(10000, 9800), b, side);
  // Added towards B, so this carriageway enters the junction, while ES on the next line starts at
  // B and leaves it. EN and WN do the same at A. The pair table depends on this, as its keys are
  // the leaving arms ES and WN.
  Arm("WS", s.AddNode(9800, 9990), b, main);
  Arm("ES", b, s.AddNode(10200, 9990), main);
  FakeRoad inside = side;
  inside.passOver = true;
  // Added straight to the server and so without a label: if a layer took this link between the two
  // nodes for an arm, it would show up as "?".
  s.AddLink(b, a, inside);
  // The bend lies 15 m north of A (10025 - 10010), the distance at which directions are measured.
  // A direction taken towards the arm's far end, 100 m further east, would miss the expected 180.
  const std::uint32_t an = Arm("N", a, s.AddNode(10100, 10025), side, {MapPoint(10000, 10025)});
  Arm("EN", s.AddNode(10200, 10010), a, main);
  Arm("WN", a, s.AddNode(9800, 10010), main);
  h.Junction(Forward(sb), Forward(an));

  // Directions 15 m out: the N arm leads north first, east after.
  EXPECT_EQ((ByArm{{"S", 0}, {"WS", 90}, {"WN", 90}, {"N", 180}, {"ES", 270}, {"EN", 270}}), Relative());
  // Preset to the opposite of the expected answer, so that a call which leaves it untouched fails
  // the test.
  bool spread = false;
  EXPECT_EQ(GuidanceLayer::kCalculated, h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape)->IsSpreadJunction(&spread));
  EXPECT_TRUE(spread);
  // Between the two nodes.
  EXPECT_EQ(MapPoint(9999, 10000), Centre());
  // One arm per road: each carriageway pair is keyed by its arm that leaves the junction.
  EXPECT_EQ((PairTable{{"S", "-"}, {"N", "-"}, {"ES", "EN"}, {"WN", "WS"}}), Pairs());
  // WS and EN are gone, merged into WN and ES. The members of each pair had equal directions, so
  // the merged values stay 90 and 270.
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
  // The arms all meet at this one node, unlike the crossing above with its two, so the junction
  // must not count as spread.
  const std::uint32_t c = s.AddNode(10000, 10000);
  FakeRoad main = Named("Long Road", 3);
  main.attribute2 = true;
  FakeRoad minor = Named("Exit Road", 5);
  minor.attribute2 = true;
  const std::uint32_t sc = Arm("S", s.AddNode(10000, 9900), c, main);
  // L carries on the name and class of the approach while R differs in both; the shared pair
  // number of S and L goes with this.
  const std::uint32_t cl = Arm("L", c, s.AddNode(9990, 10100), main);
  Arm("R", c, s.AddNode(10010, 10100), minor);
  h.Junction(Forward(sc), Forward(cl));
  // Four degrees to either side of straight on is what one unit sideways makes at 15 m out
  // (atan(1/15) is about 3.8 degrees).
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 176}, {"R", 184}}), Relative());
  bool spread = true;
  EXPECT_EQ(GuidanceLayer::kCalculated, h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape)->IsSpreadJunction(&spread));
  EXPECT_FALSE(spread);
  // The arms' lines are all steep, so nearly parallel: their starts make the centre.
  EXPECT_EQ(MapPoint(10000, 10000), Centre());
  // The branches run close together but belong to different roads, so they must not be taken for
  // two carriageways of one.
  EXPECT_EQ((PairTable{{"S", "-"}, {"L", "-"}, {"R", "-"}}), Pairs());
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 176}, {"R", 184}}), Directions());
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 0}}), PairNumbers());
  // Both branches lie straight on: the minor one moves up a sector, then one more to leave a gap.
  EXPECT_EQ((ByArm{{"S", 0}, {"L", 8}, {"R", 10}}), Sectors());
}

// Checks the centre calculation alone, without a server or layers, on arms given as a start and a
// far point. In the vertical case the line has slope 100 through (1000, 1100); going 100 down to y
// = 1000 moves it 1 to the left, so it meets the level arms at x = 999.
TEST(JunctionCentreTest, CentreOfArms) {
  struct Arm {
    MapPoint start, far;
  };
  const struct {
    const char* what;
    std::vector<Arm> arms;
    MapPoint centre;
  } cases[] = {
      {"arms of one node: their crossings are the node",
       {{{1000, 1000}, {1100, 1100}}, {{1000, 1000}, {1100, 1000}}, {{1000, 1000}, {900, 1100}}},
       {1000, 1000}},
      // A vertical arm's line stands as a steep one (slope 100 through its far point), whose
      // crossings lie a unit off.
      {"a vertical arm", {{{1000, 1000}, {1000, 1100}}, {{1000, 1000}, {1100, 1000}}, {{1000, 1000}, {900, 1000}}},
       {999, 1000}},
      {"two nodes: the crossings of the arms' lines near the starts",
       {{{1000, 990}, {1000, 900}}, {{1000, 990}, {1100, 990}}, {{1000, 1010}, {1000, 1100}}, {{1000, 1010}, {900, 1010}}},
       {999, 1000}},
      {"nearly parallel lines give the midpoint of their starts, not a far crossing",
       {{{1000, 1000}, {1100, 1010}}, {{1000, 1010}, {1100, 1030}}, {{1010, 1000}, {1110, 1012}}},
       {1003, 1003}},
      {"with fewer than two crossings near the starts, the mean start",
       {{{1000, 1000}, {1100, 1000}}, {{1060, 1000}, {1060, 1100}}},
       {1030, 1000}},
      {"an arm without two points takes no part", {{{1000, 1000}, {1000, 1000}}, {{1040, 1000}, {1140, 1000}}},
       {1040, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The records own the shapes and must outlive the call; arms merely borrows them in the form
    // CentreOfArms takes.
    std::vector<std::unique_ptr<ArmShapeRecord>> records;
    std::vector<const ArmShapeRecord*> arms;
    for (const Arm& arm : c.arms) {
      records.push_back(std::make_unique<ArmShapeRecord>(0));
      // Equal points in a row of the table stand for an arm with a single shape point. The count
      // given to SetShape has to match the length of the list.
      const bool point = arm.start == arm.far;
      records.back()->SetShape(point ? new MapPointList{arm.start} : new MapPointList{arm.start, arm.far},
                               point ? 1 : 2);
      arms.push_back(records.back().get());
    }
    MapPoint centre;
    // A failure here ends the whole test, later rows included, so that an unset centre is not
    // compared; a wrong centre below is reported and the remaining rows still run.
    ASSERT_TRUE(JunctionCentreLayer::CentreOfArms(arms, &centre));
    EXPECT_EQ(c.centre, centre);
  }
  MapPoint centre;
  // Without arms there is no centre, and the result says so instead of handing out a default
  // point.
  EXPECT_FALSE(JunctionCentreLayer::CentreOfArms({}, &centre));
}

// Uses a star of arms drawn by compass bearing round one node. Relative to the approach at 180,
// the bearings 80 and 100 become 260 and 280, so the joined arm is expected near 270.
TEST(ArmDirectionTest, OneWayCarriagewaysOfOneNodeShareTheMeanOfTheirDirections) {
  JunctionHarness h;
  const FakeRoad main = Named("Main Road", 2);
  const StarJunction star(h.server, {{"S", 180, StarArm::kTwoWay, Named("Side Road")},
                                     {"out", 80, StarArm::kOut, main},
                                     {"in", 100, StarArm::kIn, main},
                                     {"N", 0, StarArm::kTwoWay, Named("Side Road")}});
  h.Junction(star.Towards("S"), star.Away("N"));
  auto* layer = h.Layer<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
  ASSERT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
  std::map<std::string, int> relative;
  MapPosition position = layer->GetDirections().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t degrees = 0;
    layer->GetDirections().GetNextAssoc(position, link, degrees);
    relative[star.Label(link)] = degrees;
  }
  // The road of two carriageways is one arm, keyed by its leaving carriageway, half-way between.
  auto* shapes = h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  int out = 0, in = 0;
  ASSERT_TRUE(shapes->GetRelativeDirection(star.Link("out"), &out));
  ASSERT_TRUE(shapes->GetRelativeDirection(star.Link("in"), &in));
  // The expected mean comes from the directions the shape layer measured, not from the drawn
  // bearings, so rounding in the drawing cannot upset it. The map has no entry for "in".
  EXPECT_EQ((std::map<std::string, int>{{"S", 0}, {"N", 180}, {"out", (out + in) / 2}}), relative);
  // Were the two directions equal, the mean would equal either of them and the check above could
  // not tell averaging from copying.
  EXPECT_NE(out, in);
}

// An arm with a single shape point is harmless unless it is the approach, because the other
// directions are measured from that one.
TEST(ArmShapeTest, AnArmWithoutTwoShapePointsHasNoDirection) {
  const struct {
    const char* what;
    const char* shortArm;
    int status;
  } cases[] = {
      {"another arm: the layer finishes without its direction", "E", GuidanceLayer::kCalculated},
      {"the approach: nothing can be measured from it", "S", GuidanceLayer::kError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JunctionHarness h;
    FakeRoad cut;
    cut.singlePoint = true;
    std::vector<StarArm> arms = {{"S", 180}, {"N", 0}, {"E", 90}};
    for (StarArm& arm : arms) {
      // Wrapping the label in a string compares the text; two character pointers would be compared
      // by address.
      if (std::string(arm.label) == c.shortArm) arm.road = cut;
    }
    const StarJunction star(h.server, arms);
    h.Junction(star.Towards("S"), star.Away("N"));
    // Must come before Calculate: path answers are held back, so the layer stops at kCalculating
    // and finishes within CompletePending. This runs the path on which answers arrive later.
    h.server.AnswerLaterFor(MapDataServer::kElementPath);
    auto* shapes = h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
    EXPECT_EQ(GuidanceLayer::kCalculating, shapes->Calculate());
    h.server.CompletePending();
    EXPECT_EQ(c.status, shapes->GetStatus());
    int degrees = -1;
    EXPECT_FALSE(shapes->GetRelativeDirection(star.Link(c.shortArm), &degrees));
    // Just the finished layer has directions to offer; there, N lies opposite the approach and
    // must be unaffected by the short arm.
    if (c.status == GuidanceLayer::kCalculated) {
      EXPECT_TRUE(shapes->GetRelativeDirection(star.Link("N"), &degrees));
      EXPECT_EQ(180, degrees);
    }
  }
}

// Differs from the single-point arm above: there E was read and merely had no direction, here
// reading E itself fails, and that fails the layer although E is not the approach.
TEST(ArmShapeTest, AShapeThatCannotBeReadFailsTheLayer) {
  JunctionHarness h;
  const StarJunction star(h.server, {{"S", 180}, {"N", 0}, {"E", 90}});
  h.Junction(star.Towards("S"), star.Away("N"));
  // The junction's links are collected before E is made missing, so the failure strikes the
  // reading of its shape and not the search for arms.
  ASSERT_EQ(GuidanceLayer::kCalculated, h.Layer<JunctionLinksLayer>(GuidanceLayerKind::kJunctionLinks)->Calculate());
  h.server.AnswerLaterFor(MapDataServer::kElementPath);
  auto* shapes = h.Layer<ArmShapeLayer>(GuidanceLayerKind::kArmShape);
  EXPECT_EQ(GuidanceLayer::kCalculating, shapes->Calculate());
  // The shape requests are already waiting at this point, and CompletePending then answers them
  // with E missing.
  h.server.MissObject(static_cast<std::uint32_t>(star.Link("E")));
  h.server.CompletePending();
  EXPECT_EQ(GuidanceLayer::kError, shapes->GetStatus());
  // The centre is worked out from the arm shapes, so their error has to carry through to this
  // layer.
  EXPECT_EQ(GuidanceLayer::kError, h.Layer<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre)->Calculate());
}

// Stands in for the roundabout layer: the ring links it would have collected.
class RingLinks : public GuidanceLayer, public RingLinkSource {
 public:
  explicit RingLinks(GuidanceContext* context) : GuidanceLayer(context) {}
  void OnRequestDone(int, int, int) override {}
  void Dump() override {}
  const IntMap& GetRingLinks() const override { return ring; }
  // Maps a ring link to the node at which it starts. The test fills it; left empty, it describes a
  // ring without points.
  IntMap ring;
};

// Replaces just the roundabout layer and leaves the other kinds to the standard components, so the
// real centre and direction layers run on ring links chosen by the test.
class RingComponents : public GuidanceComponents {
 public:
  GuidanceLayer* CreateLayer(GuidanceLayerKind kind, GuidanceContext* context) override {
    // Keeps a pointer to the layer it hands out so that the test can fill the ring. It is null
    // until the layer has been created.
    if (kind == GuidanceLayerKind::kRoundabout) return ring = new RingLinks(context);
    return GetStandardGuidanceComponents()->CreateLayer(kind, context);
  }
  ManoeuvreRule* CreateRule(int, ManoeuvreRuleTable*) override { return nullptr; }
  RingLinks* ring = nullptr;
};

//                X2
//                |
//        R3 <--- R2          a ring of four one-way links round (10000, 10000); the approach A
//        |       ^           enters it at R1, where the exit X1 leaves too
//        v       |
//        R4 ---> R1 --- X1
//                |
//                A
TEST(RoundaboutGeometryTest, CentreFromTheRingAndDirectionsFromTheArmsMidPoints) {
  // Declared before the harness, which is given its address; destruction runs in reverse order, so
  // the components outlive the harness.
  RingComponents components;
  JunctionHarness h(&components);
  FakeMapDataServer& s = h.server;
  // The nodes are the corners of a square, 20 m east or west and 20 m north or south of (10000,
  // 10000), so the mean of their coordinates is exactly that point.
  const std::uint32_t r1 = s.AddNode(10020, 9980, 3), r2 = s.AddNode(10020, 10020, 3),
                      r3 = s.AddNode(9980, 10020, 3), r4 = s.AddNode(9980, 9980, 3);
  FakeRoad ring = OneWay(FakeRoad{});
  ring.roundabout = true;
  // The links follow one another anticlockwise, R1 to R2 to R3 to R4 and back, each starting where
  // the one before ends.
  const std::uint32_t ring1 = s.AddLink(r1, r2, ring), ring2 = s.AddLink(r2, r3, ring);
  const std::uint32_t ring3 = s.AddLink(r3, r4, ring), ring4 = s.AddLink(r4, r1, ring);
  const std::uint32_t approach = s.AddLink(s.AddNode(10020, 9880), r1);
  const std::uint32_t exit = s.AddLink(r1, s.AddNode(10120, 9980));
  // These entries have to be in place before the centre layer is calculated, as they are its
  // source for the ring.
  components.ring->ring[static_cast<std::int32_t>(ring1)] = static_cast<std::int32_t>(r1);
  components.ring->ring[static_cast<std::int32_t>(ring2)] = static_cast<std::int32_t>(r2);
  components.ring->ring[static_cast<std::int32_t>(ring3)] = static_cast<std::int32_t>(r3);
  components.ring->ring[static_cast<std::int32_t>(ring4)] = static_cast<std::int32_t>(r4);
  // The next link is the first piece of the ring, not the exit: the junction under test is the
  // entry at R1.
  h.Junction(Forward(approach), Forward(ring1));

  auto* centre = h.Layer<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre);
  h.server.AnswerLaterFor(MapDataServer::kElementPath);
  EXPECT_EQ(GuidanceLayer::kCalculating, centre->Calculate());
  h.server.CompletePending();
  ASSERT_EQ(GuidanceLayer::kCalculated, centre->GetStatus());
  EXPECT_EQ(MapPoint(10000, 10000), centre->GetCentre());

  // Every arm starts at R1, so all lie at one angle from the centre; their mid points, 50 m
  // (approach, exit) and 20 m (ring links) out, tell them apart.
  auto* directions = h.Layer<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
  EXPECT_EQ(GuidanceLayer::kCalculating, directions->Calculate());
  h.server.CompletePending();
  // Calling Calculate again on a finished layer returns its result, so this serves as the status
  // check.
  ASSERT_EQ(GuidanceLayer::kCalculated, directions->Calculate());
  std::map<std::int32_t, int> relative;
  MapPosition position = directions->GetDirections().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t degrees = 0;
    directions->GetDirections().GetNextAssoc(position, link, degrees);
    relative[link] = degrees;
  }
  // The four links that touch R1 are listed. ring2 and ring3 do not reach that node and must not
  // appear as arms.
  const std::map<std::int32_t, int> expected = {{static_cast<std::int32_t>(approach), 0},
                                                {static_cast<std::int32_t>(ring4), 45},
                                                {static_cast<std::int32_t>(ring1), 225},
                                                {static_cast<std::int32_t>(exit), 270}};
  EXPECT_EQ(expected, relative);
}

// The ring map stays empty, so there is nothing from which to take a centre. The layer must answer
// with an error and not fall back on the start of the approach.
TEST(RoundaboutGeometryTest, ARingWithoutPointsHasNoCentre) {
  RingComponents components;
  JunctionHarness h(&components);
  const std::uint32_t r = h.server.AddNode(10000, 10000, 4);
  const std::uint32_t approach = h.server.AddLink(h.server.AddNode(10000, 9900), r);
  h.Junction(Forward(approach), -1);
  EXPECT_EQ(GuidanceLayer::kError, h.Layer<JunctionCentreLayer>(GuidanceLayerKind::kJunctionCentre)->Calculate());
}

}  // namespace
