// The compiler's access and turn restriction rules on small OpenStreetMap snippets: which ways
// cars may drive, only start or end on, or never enter, how that reaches the link records, and
// which transitions the restriction relations forbid at their via node.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/CompiledMap.h"
#include "support/OsmFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/OsmTagMapping.h"

namespace {

// Each row feeds one tag set to ClassifyRoad. The more specific key wins: with motor_vehicle=no
// and motorcar=destination the way is destination-only, not closed. In a semicolon list the most
// open value counts, so forestry;customers gives destination-only where forestry alone closes the
// track. Delivery opens a service road for destinations but leaves a pedestrian zone closed.
TEST(MapCompilerAccessTest, AccessTagsDecideWhatCarsMayDo) {
  struct Case {
    const char* what;
    OsmTags tags;
    bool closed;
    bool destinationOnly;
    bool motorOnly;
  } cases[] = {
      {"plain road", {{"highway", "residential"}}, false, false, false},
      {"footway", {{"highway", "footway"}}, true, false, false},
      {"steps", {{"highway", "steps"}}, true, false, false},
      {"pedestrian zone open to delivery", {{"highway", "pedestrian"}, {"motor_vehicle", "delivery"}}, true, false, false},
      {"motor_vehicle=no", {{"highway", "unclassified"}, {"motor_vehicle", "no"}}, true, false, false},
      {"access=no", {{"highway", "service"}, {"access", "no"}}, true, false, false},
      {"access=no, cars allowed", {{"highway", "unclassified"}, {"access", "no"}, {"motorcar", "yes"}}, false, false, false},
      {"vehicle=no", {{"highway", "track"}, {"vehicle", "no"}}, true, false, false},
      {"agricultural and forestry", {{"highway", "track"}, {"motor_vehicle", "agricultural;forestry"}}, true, false, false},
      {"forestry and customers", {{"highway", "track"}, {"motor_vehicle", "forestry;customers"}}, false, true, false},
      {"forestry", {{"highway", "track"}, {"motor_vehicle", "forestry"}}, true, false, false},
      {"private", {{"highway", "service"}, {"access", "private"}}, false, true, false},
      {"destination", {{"highway", "residential"}, {"motor_vehicle", "destination"}}, false, true, false},
      {"customers", {{"highway", "service"}, {"access", "customers"}}, false, true, false},
      {"delivery by motorcar", {{"highway", "service"}, {"motorcar", "delivery"}}, false, true, false},
      {"private but cars welcome", {{"highway", "service"}, {"access", "private"}, {"motor_vehicle", "yes"}}, false, false, false},
      {"closed but destination for cars", {{"highway", "service"}, {"motor_vehicle", "no"}, {"motorcar", "destination"}}, false, true, false},
      {"motorway", {{"highway", "motorway"}}, false, false, true},
      {"motorway ramp", {{"highway", "motorway_link"}}, false, false, true},
      {"motor road", {{"highway", "trunk"}, {"motorroad", "yes"}}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadAttributes a;
    bool reversed = false;
    // A way closed to cars still classifies as a road. The closure shows only in the attributes,
    // so footways and steps have to return true here as well.
    ASSERT_TRUE(ClassifyRoad(c.tags, a, reversed));
    // In RoadAttributes nonMotor means closed to cars. The link record's kFlagNonMotor reads the
    // other way round: it is set on an ordinary street and clear on a motorway.
    EXPECT_EQ(a.nonMotor, c.closed);
    EXPECT_EQ(a.destinationOnly, c.destinationOnly);
    EXPECT_EQ(a.motorOnly, c.motorOnly);
  }
}

TEST(MapCompilerAccessTest, RestrictionRelationsForCars) {
  struct Case {
    const char* what;
    OsmTags tags;
    // kNone covers relations that do not bind cars, have an unknown value or are not of type
    // restriction. kConditional is kept apart from it because the compiler counts those relations
    // in its summary.
    RestrictionKind kind;
  } cases[] = {
      {"no left turn", {{"type", "restriction"}, {"restriction", "no_left_turn"}}, RestrictionKind::kNo},
      {"only straight on", {{"type", "restriction"}, {"restriction", "only_straight_on"}}, RestrictionKind::kOnly},
      {"for cars alone", {{"type", "restriction"}, {"restriction:motorcar", "no_u_turn"}}, RestrictionKind::kNo},
      {"for lorries alone", {{"type", "restriction"}, {"restriction:hgv", "no_right_turn"}}, RestrictionKind::kNone},
      {"cars excepted", {{"type", "restriction"}, {"restriction", "no_left_turn"}, {"except", "bicycle; motorcar"}}, RestrictionKind::kNone},
      {"bicycles excepted", {{"type", "restriction"}, {"restriction", "no_left_turn"}, {"except", "bicycle"}}, RestrictionKind::kNo},
      {"conditional", {{"type", "restriction"}, {"restriction:conditional", "no_left_turn @ (Mo-Fr 07:00-09:00)"}}, RestrictionKind::kConditional},
      {"unknown value", {{"type", "restriction"}, {"restriction", "give_way"}}, RestrictionKind::kNone},
      {"not a restriction", {{"type", "route"}, {"restriction", "no_left_turn"}}, RestrictionKind::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The except list is split at semicolons and blanks around a value do not matter: "bicycle;
    // motorcar" frees cars and gives kNone, while "bicycle" alone leaves the ban in force.
    EXPECT_EQ(RestrictionKindOf(c.tags), c.kind);
  }
}

// A crossing at node 5 (row 0, column 0): ways 101 (west), 102 (east), 103 (north) and 104
// (south) end there; way 105 runs from the north end of 103 on to the north-east. Each test adds
// one relation and reads the compiled masks back from a stage after "routing".
class RestrictionCompile : public ::testing::Test {
 protected:
  // Copies the compilation's tables into the test fixture while the compiler runs. The compiler is
  // a local of Compile(), so Allowed() and the count checks work on these copies afterwards.
  struct Capture : MapCompilerStage {
    explicit Capture(RestrictionCompile* owner) : owner(owner) {}
    const char* Name() const override { return "capture"; }
    bool Run(MapCompilation& c, std::string&) override {
      owner->network = c.network;
      owner->links = c.links;
      owner->plans = c.roadBlocks;
      owner->counts = c.summary.restrictions;
      return true;
    }
    // Not owned. The fixture outlives the stage, which goes away with the compiler at the end of
    // Compile().
    RestrictionCompile* owner;
  };

  // Starts a new fixture, so the relation of the previous case is gone. Ways 101 and 104 are drawn
  // towards node 5 and 102 and 103 away from it, so the crossing is the last node of some links
  // and the first node of others.
  void Draw() {
    osm = std::make_unique<OsmFixture>();
    OsmFixture& osm = *this->osm;
    osm.Node(1, 0, -1);
    osm.Node(2, 0, 1);
    osm.Node(3, 1, 0);
    osm.Node(4, -1, 0);
    osm.Node(5, 0, 0);
    osm.Node(6, 2, 1);
    osm.Way(101, {1, 5}, {{"highway", "residential"}});
    osm.Way(102, {5, 2}, {{"highway", "residential"}});
    osm.Way(103, {5, 3}, {{"highway", "residential"}});
    osm.Way(104, {4, 5}, {{"highway", "residential"}});
    osm.Way(105, {3, 6}, {{"highway", "residential"}});
  }

  // Needs Draw() first, and the case's relation added before the call, because the map is written
  // to disk here and compiled from that file.
  void Compile() {
    MapCompiler compiler;
    // The turn masks have to be in the road block plans before the capture copies them, hence the
    // place after "routing".
    ASSERT_TRUE(compiler.InsertAfter("routing", std::make_unique<Capture>(this)));
    MapCompilerOptions options;
    options.inputs = {osm->Write("crossing.osm")};
    options.output = osm->Folder() + "/crossing.psf";
    CompileSummary summary;
    ASSERT_TRUE(compiler.Compile(options, summary)) << compiler.Error();
  }

  // Whether a car may turn from way `from` into way `to` at the crossing's node.
  bool Allowed(std::int64_t from, std::int64_t to) const {
    // The masks speak of slots, not ways, so the slot order of the node is rebuilt first: the
    // plan's own links at the node in plan order, then its external links. Changing this order
    // would test the wrong bits.
    const std::uint32_t via = ViaNode();
    for (std::uint32_t p = 0; p < plans.size(); ++p) {
      const RoadBlockPlan& plan = plans[p];
      const auto at = std::find(plan.nodes.begin(), plan.nodes.end(), via);
      if (at == plan.nodes.end()) continue;
      const std::uint32_t index = static_cast<std::uint32_t>(at - plan.nodes.begin());
      std::vector<std::int64_t> slots;  // way of each slot
      for (std::uint32_t l : plan.links) {
        if (links[l].firstNode == via || links[l].lastNode == via) slots.push_back(network.roads[links[l].road].osmId);
      }
      for (const auto& [node, linkId] : plan.externalLinks) {
        if (node != index) continue;
        for (const RoadBlockPlan& other : plans) {
          // A link id holds the block's id above the low 8 bits and the link's index within that
          // block below them: 0x0305 is entry 5 of block 3. The block is looked up by its id, not
          // by its position in plans.
          if ((linkId >> 8) == other.id) slots.push_back(network.roads[links[other.links[linkId & 0xFF]].road].osmId);
        }
      }
      if (slots.size() < 2) continue;  // not the home record
      // Gives slots.size() for a way that has no slot here, so callers may pass only ways that
      // meet at the crossing.
      const auto slotOf = [&](std::int64_t way) {
        return static_cast<std::uint32_t>(std::find(slots.begin(), slots.end(), way) - slots.begin());
      };
      const std::uint32_t f = slotOf(from), t = slotOf(to);
      for (const RoadBlockPlan::TurnMask& m : plan.turnMasks) {
        // A mask belongs to the slot being entered, and its bits stand for the slots a car comes
        // from; a set bit allows the turn. If 101 to 104 had slots 0 to 3, banning 101 to 103
        // would leave slot 2 the mask 1110 in binary, and bit 0 reads 0.
        if (m.node == index && m.slot == t) return (m.mask >> f) & 1;
      }
      // A target slot without a mask is unrestricted, U-turns included.
      return true;
    }
    // The false below would pass for a forbidden turn, so the missing record is reported as a
    // failure of its own.
    ADD_FAILURE() << "no record of the via node";
    return false;
  }

  // The network numbers its nodes itself, so the crossing is found by its coordinates and not by
  // OSM id 5. If it is missing the result is nodes.size().
  std::uint32_t ViaNode() const {
    const MapPoint p = OsmFixture::Point(0, 0);
    return static_cast<std::uint32_t>(std::find(network.nodes.begin(), network.nodes.end(), p) - network.nodes.begin());
  }

  std::unique_ptr<OsmFixture> osm;
  // These tables refer to each other by index: a plan lists indexes into links, and a link's road
  // is an index into network.roads. They have to come from the same compilation.
  RoadNetwork network;
  std::vector<RoadLink> links;
  std::vector<RoadBlockPlan> plans;
  RestrictionCounts counts;
};

// Compiles the crossing anew for each relation and compares all 16 pairs of arms with the
// forbidden list. An only restriction turns into bans on the other exits: only 104 to 103 forbids
// 104 to 101, to 102 and back into 104.
TEST_F(RestrictionCompile, NoAndOnlyRestrictionsBecomeTheViaNodesMasks) {
  struct Case {
    const char* what;
    std::vector<OsmFixture::Member> members;
    OsmFixture::Tags tags;
    std::vector<std::pair<std::int64_t, std::int64_t>> forbidden;  // (from way, to way)
    std::uint64_t applied, viaWay, conditional, unusable;
  } cases[] = {
      {"no left turn from the west into the north",
       {{"way", 101, "from"}, {"node", 5, "via"}, {"way", 103, "to"}},
       {{"type", "restriction"}, {"restriction", "no_left_turn"}},
       {{101, 103}}, 1, 0, 0, 0},
      {"only straight on from the south",
       {{"way", 104, "from"}, {"node", 5, "via"}, {"way", 103, "to"}},
       {{"type", "restriction"}, {"restriction", "only_straight_on"}},
       {{104, 101}, {104, 102}, {104, 104}}, 1, 0, 0, 0},
      {"no U-turn on the east road",
       {{"way", 102, "from"}, {"node", 5, "via"}, {"way", 102, "to"}},
       {{"type", "restriction"}, {"restriction", "no_u_turn"}},
       {{102, 102}}, 1, 0, 0, 0},
      {"cars excepted",
       {{"way", 101, "from"}, {"node", 5, "via"}, {"way", 103, "to"}},
       {{"type", "restriction"}, {"restriction", "no_left_turn"}, {"except", "motorcar"}},
       {}, 0, 0, 0, 0},
      {"via a way: left out",
       {{"way", 104, "from"}, {"way", 103, "via"}, {"way", 105, "to"}},
       {{"type", "restriction"}, {"restriction", "no_right_turn"}},
       {}, 0, 1, 0, 0},
      {"conditional: left out",
       {{"way", 101, "from"}, {"node", 5, "via"}, {"way", 103, "to"}},
       {{"type", "restriction"}, {"restriction:conditional", "no_left_turn @ (22:00-06:00)"}},
       {}, 0, 0, 1, 0},
      {"ways that do not meet at the via node",
       {{"way", 101, "from"}, {"node", 5, "via"}, {"way", 105, "to"}},
       {{"type", "restriction"}, {"restriction", "no_left_turn"}},
       {}, 0, 0, 0, 1},
      {"a via node outside the roads",
       {{"way", 101, "from"}, {"node", 99, "via"}, {"way", 103, "to"}},
       {{"type", "restriction"}, {"restriction", "no_left_turn"}},
       {}, 0, 0, 0, 1},
      {"no via member",
       {{"way", 101, "from"}, {"way", 103, "to"}},
       {{"type", "restriction"}, {"restriction", "no_left_turn"}},
       {}, 0, 0, 0, 1},
  };
  // Way 105 is left out because it does not touch node 5 and so has no slot there.
  const std::int64_t ways[] = {101, 102, 103, 104};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Draw();
    osm->RelationOf(900, c.members, c.tags);
    Compile();
    // Every restriction read ends in one of the counts; one excepted for cars is not read.
    EXPECT_EQ(counts.read, c.applied + c.viaWay + c.conditional + c.unusable);
    EXPECT_EQ(counts.applied, c.applied);
    EXPECT_EQ(counts.viaWay, c.viaWay);
    EXPECT_EQ(counts.conditional, c.conditional);
    EXPECT_EQ(counts.unusable, c.unusable);
    for (std::int64_t from : ways) {
      // Includes from == to, which checks the U-turn on each arm; without a relation against it
      // that turn is expected to be allowed.
      for (std::int64_t to : ways) {
        const bool forbidden = std::find(c.forbidden.begin(), c.forbidden.end(), std::pair{from, to}) != c.forbidden.end();
        EXPECT_EQ(Allowed(from, to), !forbidden) << from << " -> " << to;
      }
    }
  }
}

// Checks the access rules in the finished map file, read back through CompiledMap, rather than in
// the compiler's tables.
TEST(MapCompilerAccessRecordTest, LinkRecordsCarryTheAccessEncoding) {
  OsmFixture osm;
  // Node i + 1 lies in column i, so the way from node n to n + 1 starts at column n - 1: way 13,
  // {3, 4}, is the row for column 2.
  for (int i = 0; i < 8; ++i) osm.Node(i + 1, 0, i);
  osm.Way(11, {1, 2}, {{"highway", "residential"}, {"oneway", "yes"}});
  osm.Way(12, {2, 3}, {{"highway", "footway"}});
  osm.Way(13, {3, 4}, {{"highway", "service"}, {"access", "private"}});
  osm.Way(14, {4, 5}, {{"highway", "motorway"}});
  osm.Way(15, {5, 6}, {{"highway", "track"}, {"motor_vehicle", "no"}});
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {osm.Write("access.osm")};
  options.output = osm.Folder() + "/access.psf";
  CompileSummary summary;
  ASSERT_TRUE(compiler.Compile(options, summary)) << compiler.Error();
  CompiledMap map;
  ASSERT_TRUE(map.Load(options.output));
  struct Expected {
    int column;  // the road starting at this column
    // Speeds with and against the drawn direction, in steps that fit 1.2 km/h: 30 / 1.2 = 25, 120
    // / 1.2 = 100, and 20 / 1.2 = 16.7 is stored as 17. Zero bars cars from that direction; the
    // motorway gets it without a oneway tag.
    std::uint8_t own, against;
    // through is false only for the destination-only road. The closed ways keep it true, so their
    // closure shows in the two zero speeds and not in this flag.
    bool through, nonMotor;
  } expected[] = {
      {0, 25, 0, true, true},    // one-way residential (30 km/h)
      {1, 0, 0, true, true},     // footway: no speed
      {2, 17, 17, false, true},  // private: start or end only (20 km/h)
      {3, 100, 0, true, false},  // motorway: no pedestrians (120 km/h)
      {4, 0, 0, true, true},     // closed track
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.column);
    const MapPoint first = OsmFixture::Point(0, e.column);
    // The first point identifies a road because each way starts at its own column and keeps its
    // drawn direction. Roads without points are skipped before front() is called.
    const auto road = std::find_if(map.roads.begin(), map.roads.end(), [&](const CompiledRoad& r) {
      return !r.points.empty() && r.points.front() == first;
    });
    ASSERT_NE(road, map.roads.end());
    EXPECT_EQ(road->entry.SpeedOwn(), e.own);
    EXPECT_EQ(road->entry.SpeedAgainst(), e.against);
    EXPECT_EQ((road->entry.flags & MapAttributeEntry::kFlagTagAttribute) != 0, e.through);
    EXPECT_EQ((road->entry.flags & MapAttributeEntry::kFlagNonMotor) != 0, e.nonMotor);
  }
}

}  // namespace
