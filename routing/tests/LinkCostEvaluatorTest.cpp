// Link costs: modes, speeds, turn penalties, avoided attributes, one-way and non-motor rules and
// the tag rules for links without speed information.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

#include "engine/LinkId.h"
#include "engine/map/MapAttributeEntry.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/LinkCostEvaluator.h"
#include "routing/search/RouteProfile.h"
#include "routing/search/SearchCostLabel.h"
#include "support/MapTestHost.h"

namespace {

// A link as a test describes it. By default it is open both ways at 50, carries the tag attribute
// and is open to non-motor traffic, so the extra charges for missing attributes stay out of a test
// that does not ask for them.
struct LinkSpec {
  std::uint32_t length = 1000;
  std::uint8_t own = 50;
  std::uint8_t against = 50;
  std::uint8_t flags = MapAttributeEntry::kFlagTagAttribute | MapAttributeEntry::kFlagNonMotor;
  bool ferry = false;
  // Heading sectors at the two end nodes, numbered 0 to 7 round the circle. Turn penalties depend
  // on the difference between one link's sector and the other's.
  std::uint8_t startSector = 0;
  std::uint8_t endSector = 4;
};

// Goes through the real encoder, so the evaluator reads the same eight-byte form as it does from a
// block.
std::array<std::uint8_t, 8> Record(const LinkSpec& s) {
  MapAttributeEntry e;
  e.SetLength(s.length);
  e.SetSpeeds(s.own, s.against);
  e.SetByte4(s.ferry, s.startSector, s.endSector);
  e.flags = s.flags;
  std::array<std::uint8_t, 8> bytes{};
  e.Encode(bytes.data());
  return bytes;
}

// Builds an id with the level in the top three bits, block 0x12 above the low byte and the element
// in that byte. LinkId(3, 1) is 0x60001201. Nothing is masked, so the level must stay below 8 and
// the element must not reach into the block number or the direction bit.
std::uint32_t LinkId(std::uint32_t level, std::uint32_t element, bool reversed = false) {
  return (level << 29) | (0x12u << 8) | element | (reversed ? link_id::kDirectionBit : 0);
}

class LinkCostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Profile and evaluator refer to each other, and both links are made before a test sets the
    // options.
    profile.SetEvaluator(&evaluator);
    evaluator.SetProfile(&profile);
    for (RoutingBlock* b : {&currentBlock, &successorBlock}) {
      BlockRef ref;
      // The same block number that LinkId puts into the ids.
      ref.blockId = 0x12;
      b->InitForUse(&pool, ref);
      b->ResetLabels();
    }
  }
  // The profile gets the address of the fixture's options. A test that changes a field afterwards
  // calls SetOptions again before it expects an effect.
  void Use(std::int32_t naviMode, std::int32_t optimisation) {
    options.naviMode = naviMode;
    options.optimisation = optimisation;
    profile.SetOptions(&options);
  }
  // Prices one transition. The search runs backwards from the destination: the successor is the
  // link travelled before the current one, and the cost is that of the current link as entered
  // from the successor. Read the argument pairs in the tests with this in mind.
  LinkCostResult Cost(const LinkSpec& current, std::uint32_t currentId, const LinkSpec& successor,
                      std::uint32_t successorId, bool evaluate = false) {
    currentRecord = Record(current);
    successorRecord = Record(successor);
    // The pair only points at the encoded records, which is why they are members and not locals.
    // Each call overwrites them, while the labels in the blocks persist from one call to the next.
    LinkPair pair{currentRecord.data(), successorRecord.data(), &currentBlock, &successorBlock, currentId, successorId};
    LinkCostResult r;
    if (evaluate)
      evaluator.Evaluate(pair, &r);
    else
      evaluator.LinkCost(pair, &r);
    return r;
  }
  // Gives a reference, so tests can set or clear the tag bit. The index includes the direction, so
  // the two directions of a link have separate labels.
  std::uint32_t& CurrentLabel(std::uint32_t id) { return currentBlock.labels[link_id::DirectedIndex(id)]; }
  std::uint32_t& SuccessorLabel(std::uint32_t id) { return successorBlock.labels[link_id::DirectedIndex(id)]; }

  // Declared before the blocks that work with it, so it is destroyed after them.
  TestMemoryPool pool;
  RouteOptions options;
  RouteProfile profile;
  LinkCostEvaluator evaluator;
  RoutingBlock currentBlock, successorBlock;
  std::array<std::uint8_t, 8> currentRecord{}, successorRecord{};
};

TEST_F(LinkCostTest, ModesFromTheOptions) {
  struct Case {
    const char* what;
    std::int32_t naviMode, optimisation;
    // The shift weighs time against length: time counts 2 to the power of the shift. The estimate
    // uses the same factor, 23 times that power plus 1000, so the fastest car route has 23 * 256 +
    // 1000 = 6888. A shift of -1 marks the rows where time plays no part and the shift is not
    // checked.
    std::int32_t mode, shift, estimate;
  } cases[] = {
      {"car shortest", RouteOptions::kCar, 0, 1, 4, 23 * 16 + 1000},
      {"car fastest", RouteOptions::kCar, 1, 3, 8, 23 * 256 + 1000},
      {"car optimisation 2", RouteOptions::kCar, 2, 2, 6, 23 * 64 + 1000},
      {"pedestrian", RouteOptions::kPedestrian, 1, 0, -1, 1000},
      {"bicycle", RouteOptions::kBicycle, 0, 0, -1, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.naviMode, c.optimisation);
    EXPECT_EQ(evaluator.GetMode(), c.mode);
    if (c.shift >= 0) {
      EXPECT_EQ(evaluator.GetTimeShift(), c.shift);
    }
    EXPECT_EQ(evaluator.GetEstimateFactor(), c.estimate);
  }
}

TEST_F(LinkCostTest, ProfileSpeedsAndAvoidMask) {
  Use(RouteOptions::kCar, 1);
  EXPECT_EQ(profile.GetMaximumSpeed(), 99u);
  // Speeds above the car's maximum are cut to it: 120 becomes 99, while 50 passes unchanged.
  EXPECT_EQ(profile.SpeedFor(120, false), 99u);
  EXPECT_EQ(profile.SpeedFor(50, false), 50u);
  EXPECT_EQ(profile.SpeedFor(50, true), 6u);
  EXPECT_EQ(profile.GetAvoidMask(), 0u);
  options.useTollRoads = false;
  options.useFerries = false;
  options.useRoadClass0 = false;
  options.useTunnels = false;
  profile.SetOptions(&options);
  // Each option that is switched off adds one bit, and the bits combine to 0xE001.
  EXPECT_EQ(profile.GetAvoidMask(), 0x8000u | 0x0001u | 0x2000u | 0x4000u);
  Use(RouteOptions::kPedestrian, 1);
  // On foot and by bicycle the link's own 50 does not count; a walking or cycling speed replaces
  // it.
  EXPECT_EQ(profile.SpeedFor(50, false), 3u);
  Use(RouteOptions::kBicycle, 1);
  EXPECT_EQ(profile.SpeedFor(50, false), 12u);
  // Null options are accepted and leave a profile that avoids nothing and has a maximum speed of
  // 0, so whoever divides by a speed has to allow for zero.
  profile.SetOptions(nullptr);
  EXPECT_EQ(profile.GetAvoidMask(), 0u);
  EXPECT_EQ(profile.GetMaximumSpeed(), 0u);
}

TEST_F(LinkCostTest, CostsByModeSpeedAndLevel) {
  const LinkSpec road{};
  LinkSpec walkway{};
  walkway.flags = MapAttributeEntry::kFlagTagAttribute;  // not open to non-motor traffic
  struct Case {
    const char* what;
    std::int32_t naviMode, optimisation;
    std::uint32_t level;
    LinkSpec current;
    std::int32_t cost;
    // Last, with a default, so that only the row with two closed links has to name a successor.
    LinkSpec successor = LinkSpec{};
  } cases[] = {
      {"car fastest: L + 256L / v", RouteOptions::kCar, 1, 3, road, 1000 + 256000 / 50},
      {"car shortest: L + 16L / v", RouteOptions::kCar, 0, 3, road, 1000 + 16000 / 50},
      {"car speed above the limit", RouteOptions::kCar, 1, 3, LinkSpec{.own = 120, .against = 120}, 1000 + 256000 / 99},
      {"pedestrian: the length", RouteOptions::kPedestrian, 1, 3, road, 1000},
      {"pedestrian level 0 doubles", RouteOptions::kPedestrian, 1, 0, road, 2000},
      {"pedestrian level 1 doubles", RouteOptions::kPedestrian, 1, 1, road, 2000},
      {"pedestrian level 2 times 1.5", RouteOptions::kPedestrian, 1, 2, road, 1500},
      {"pedestrian level 5 unchanged", RouteOptions::kPedestrian, 1, 5, road, 1000},
      {"bicycle level 5 times 4", RouteOptions::kBicycle, 1, 5, road, 4000},
      {"pedestrian between links closed to it: +1000", RouteOptions::kPedestrian, 1, 3, walkway, 2000, walkway},
      {"scaled length", RouteOptions::kPedestrian, 1, 3, LinkSpec{.length = 160000}, 160000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.naviMode, c.optimisation);
    // Successor on another level's table row; no penalties are loaded.
    EXPECT_EQ(Cost(c.current, LinkId(c.level, 1), c.successor, LinkId(c.level, 2)), (LinkCostResult{c.cost, 0}));
  }
  // A pedestrian may not go from an open link onto one closed to it.
  Use(RouteOptions::kPedestrian, 1);
  // The walkway is the current link and the road its successor, which in travel order means from
  // the road onto the walkway.
  EXPECT_TRUE(Cost(walkway, LinkId(3, 1), road, LinkId(3, 2)).forbidden);
}

// The costs divide by speeds through reciprocals: every quotient must be the division's, at the
// small dividends, around every multiple of the speed up to the limit, and beyond the limit.
TEST(SpeedQuotientTest, EveryQuotientIsTheDivisions) {
  using speed_quotient::Divide;
  using speed_quotient::kDividendLimit;
  // Mismatches are counted and checked once at the end, because an expectation for each of the
  // 65536 small dividends of every speed would be slow.
  std::uint64_t wrong = 0;
  // Starts at 1, since the reference division n / v is undefined for zero.
  for (std::uint64_t v = 1; v < speed_quotient::kSpeeds; ++v) {
    for (std::uint64_t n = 0; n < (1u << 16); ++n) wrong += Divide(n, v) != n / v;
    // Covers the last 4097 multiples below the limit, where a rounding error in a reciprocal has
    // grown largest. The limit divided by the speed must be at least 4096: the subtraction is
    // unsigned, and a wrapped start would skip the loop without a failure.
    for (std::uint64_t q = kDividendLimit / v - 4096; q <= kDividendLimit / v; ++q) {
      // The dividends at which the quotient changes: the last one before q, the first one of q and
      // the last one of q. For v = 50 and q = 3 these are 149, 150 and 199, with the quotients 2,
      // 3 and 3.
      for (const std::uint64_t n : {q * v - 1, q * v, q * v + v - 1}) {
        // The last of the three can reach past the limit; such dividends are checked separately
        // below.
        if (n < kDividendLimit) wrong += Divide(n, v) != n / v;
      }
    }
    for (const std::uint64_t n : {kDividendLimit - 1, kDividendLimit, kDividendLimit * 3 + 7, std::uint64_t{1} << 40})
      wrong += Divide(n, v) != n / v;
  }
  // Divisors far above road speeds must give exact quotients too.
  for (const std::uint64_t v : {128u, 1000u, 65535u}) wrong += Divide(123456789, v) != 123456789 / v;
  EXPECT_EQ(wrong, 0u);
}

TEST_F(LinkCostTest, OneWaysAndClosedSuccessors) {
  // Travelled against its drawing order, this link has speed 0 while the other direction has 50.
  // One zero means closed; two zeros would mean that no speed is known, which follows other rules.
  const LinkSpec oneWay{.own = 50, .against = 0};
  const LinkSpec road{};
  struct Case {
    const char* what;
    std::int32_t naviMode;
    bool reversed;           // the current link travelled against its drawing order
    bool successorReversed;  // the successor likewise (its against speed is 0 too)
    bool forbidden;
  } cases[] = {
      {"car along", RouteOptions::kCar, false, false, false},
      {"car against", RouteOptions::kCar, true, false, true},
      {"bicycle against", RouteOptions::kBicycle, true, false, true},
      {"pedestrian against", RouteOptions::kPedestrian, true, false, false},
      {"car entering a closed successor", RouteOptions::kCar, false, true, true},
      {"bicycle entering a closed successor", RouteOptions::kBicycle, false, true, true},
      {"pedestrian entering a closed successor", RouteOptions::kPedestrian, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.naviMode, 1);
    // At most one of the two links is the one-way, so a refusal can be traced to that link.
    const LinkSpec& current = c.reversed ? oneWay : road;
    const LinkSpec& successor = c.successorReversed ? oneWay : road;
    for (bool evaluate : {true, false}) {
      const LinkCostResult r = Cost(current, LinkId(3, 1, c.reversed), successor, LinkId(3, 2, c.successorReversed), evaluate);
      // LinkCost alone leaves the current link's own direction to Evaluate, except that a car
      // never divides by a closed link's speed.
      if (!evaluate && c.naviMode == RouteOptions::kBicycle && c.reversed) continue;
      EXPECT_EQ(r.forbidden != 0, c.forbidden) << (evaluate ? "Evaluate" : "LinkCost");
      if (c.forbidden) {
        // A refusal always comes with the cost -1, so that a caller looking at the cost alone
        // cannot take it for a cheap link.
        EXPECT_EQ(r.cost, -1);
      }
    }
  }
}

TEST_F(LinkCostTest, AvoidedAttributesMultiplyTheCost) {
  LinkSpec toll{};
  toll.flags |= MapAttributeEntry::kFlagToll;
  LinkSpec ferry{};
  ferry.ferry = true;
  const LinkSpec road{};
  Use(RouteOptions::kCar, 1);
  // Taken while everything is still allowed: 1000 + 256000 / 50 = 6120. The factors 8 and 16 below
  // make 48960 and 97920 of it.
  const std::int32_t base = Cost(road, LinkId(3, 1), road, LinkId(3, 2)).cost;
  EXPECT_EQ(Cost(toll, LinkId(3, 1), toll, LinkId(3, 2)).cost, base) << "tolls allowed";
  options.useTollRoads = false;
  options.useFerries = false;
  profile.SetOptions(&options);
  EXPECT_EQ(Cost(toll, LinkId(3, 1), toll, LinkId(3, 2)).cost, 8 * base) << "toll after toll";
  // Entering an avoided stretch costs twice as much as staying on it, which discourages leaving
  // such a road and joining it again.
  EXPECT_EQ(Cost(toll, LinkId(3, 1), road, LinkId(3, 2)).cost, 16 * base) << "toll after a free road";
  // Only the current link's attributes are charged. The toll belongs to the link travelled before,
  // which is charged when that link is itself the current one.
  EXPECT_EQ(Cost(road, LinkId(3, 1), toll, LinkId(3, 2)).cost, base) << "leaving a toll road costs nothing extra";
  // What counts is whether both links share the avoided attribute. The toll road before does not
  // make the ferry a continuation, so the higher factor applies.
  EXPECT_EQ(Cost(ferry, LinkId(3, 1), toll, LinkId(3, 2)).cost, 16 * base) << "a ferry after a toll road";
  EXPECT_EQ(Cost(ferry, LinkId(3, 1), ferry, LinkId(3, 2)).cost, 8 * base);
}

TEST_F(LinkCostTest, TurnPenaltiesByTurnIndexAndLevel) {
  LinkCostProfile code{0, 4};
  // Loads the penalties that belong to the code; the cost tests above run without this call and
  // therefore see none.
  ASSERT_TRUE(evaluator.SetProfileCode(&code));
  Use(RouteOptions::kCar, 1);
  const std::uint32_t L = 1000;
  // Recomputes a penalised cost. The time 3L / v grows by the penalty, and the slower speed that
  // results is used for the whole link. For v = 50, time 60 and distance 500 the speed is 3000 /
  // (60 + 60) = 25 and the length 1500, so the cost is 1500 + 384000 / 25 = 16860. The rounding
  // down at each step is part of the result.
  auto withPenalty = [&](std::uint32_t v, std::uint32_t time, std::uint32_t distance) {
    const std::uint32_t slowed = 3 * L / (3 * L / v + time);
    const std::uint32_t length = L + distance;
    return static_cast<std::int32_t>(length + (length << 8) / (slowed == 0 ? 1 : slowed));
  };
  struct Case {
    const char* what;
    std::uint32_t level;
    // The turn index is the arrival sector minus the departure sector, modulo 8. Arrival 3 and
    // departure 2 give 1; arrival 1 and departure 2 give -1, which wraps to 7.
    std::uint8_t arrivalSector;    // the successor's heading sector at its end node
    std::uint8_t departureSector;  // the current link's at its start node
    bool sameElement;
    std::int32_t cost;
  } cases[] = {
      {"back onto the same link", 3, 2, 2, true, withPenalty(50, 60, 500)},
      {"same sector, another link", 3, 2, 2, false, withPenalty(50, 15, 0)},
      {"turn index 1", 3, 3, 2, false, withPenalty(50, 6, 0)},
      {"turn index 2 on level 0", 0, 4, 2, false, 1000 + 256000 / 50},
      {"turn index 7 on level 3", 3, 1, 2, false, withPenalty(50, 12, 0)},
      {"level 4 has no penalties under code 4", 4, 2, 2, false, 1000 + 256000 / 50},
      {"level 5 never has penalties", 5, 2, 2, false, 1000 + 256000 / 50},
      {"level 6 has no table: no penalty", 6, 2, 2, false, 1000 + 256000 / 50},
      {"level 7 is not looked up", 7, 2, 2, false, 1000 + 256000 / 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LinkSpec successor{.startSector = 0, .endSector = c.arrivalSector};
    const LinkSpec current{.startSector = c.departureSector, .endSector = 0};
    const std::uint32_t currentId = LinkId(c.level, 1);
    // The same element with the direction bit set is a U-turn. Its turn index is 0, like that of
    // the row after it, so only comparing the elements can tell the two apart and choose the much
    // higher penalty.
    const std::uint32_t successorId = c.sameElement ? LinkId(c.level, 1, true) : LinkId(c.level, 2);
    // Same element: the successor travelled against its drawing order arrives at its start.
    const LinkSpec arriving = c.sameElement ? LinkSpec{.startSector = c.arrivalSector, .endSector = 0} : successor;
    EXPECT_EQ(Cost(current, currentId, arriving, successorId).cost, c.cost);
  }
  const std::uint32_t a = LinkId(3, 1), b = LinkId(3, 2);
  // Sectors 3 and 2 give turn index 1, hence the same 6 as in that row of the table.
  EXPECT_EQ(profile.TurnTimePenalty(&a, 3, &b, 2), 6);
  Use(RouteOptions::kPedestrian, 1);
  EXPECT_EQ(profile.TurnTimePenalty(&a, 3, &b, 2), 0) << "only motor vehicles";
}

TEST_F(LinkCostTest, TagRulesForLinksWithoutSpeedInformation) {
  Use(RouteOptions::kCar, 1);
  // Zero in both directions means that no speed is known. A car may still use the link, unlike one
  // that is closed in a single direction.
  const LinkSpec noInfo{.own = 0, .against = 0};
  const LinkSpec road{};
  const std::uint32_t current = LinkId(3, 1), successor = LinkId(3, 2);

  // Evaluate tags a current link without speed information.
  LinkCostResult r = Cost(noInfo, current, noInfo, successor, true);
  EXPECT_FALSE(r.forbidden);
  EXPECT_NE(CurrentLabel(current) & search_label::kTag, 0u);
  EXPECT_NE(SuccessorLabel(successor) & search_label::kTag, 0u) << "the tag spreads to a successor without information";
  // The length becomes 1000 + 1000 and the speed 3, so the cost is 2000 + 512000 / 3 = 172666.
  EXPECT_EQ(r.cost, static_cast<std::int32_t>(2000 + (2000u << 8) / 3)) << "+1000 at the default speed";

  // A tagged stretch may be left towards a real road ...
  r = Cost(noInfo, current, road, successor);
  // Relies on the tag that Evaluate left in the current link's label, as LinkCost is called here
  // without setting one.
  EXPECT_FALSE(r.forbidden);
  // ... but not entered from one.
  CurrentLabel(current) &= ~search_label::kTag;
  // The same links as in the call before; only the tag bit is gone, so the refusal comes from the
  // missing tag.
  r = Cost(noInfo, current, road, successor);
  EXPECT_TRUE(r.forbidden);
  EXPECT_EQ(r.cost, -1);

  // The tag attribute: a current link without it entered from a link with it costs 65535.
  LinkSpec untagged{};
  untagged.flags = MapAttributeEntry::kFlagNonMotor;
  r = Cost(untagged, current, road, successor);
  // 65535 takes the place of the length in both terms: 65535 + 16776960 / 50 = 401074, against
  // 6120 for an ordinary link.
  EXPECT_EQ(r.cost, static_cast<std::int32_t>(65535 + (65535u << 8) / 50));
  // Removes the tag that the first call spread to this label; otherwise the check below would pass
  // without the tag having spread again.
  SuccessorLabel(successor) = RoutingBlock::kNoLabel;
  CurrentLabel(current) |= search_label::kTag;
  r = Cost(untagged, current, untagged, successor);
  EXPECT_NE(SuccessorLabel(successor) & search_label::kTag, 0u);
  // With neither link carrying the attribute and the current one tagged, the 65535 charge does not
  // apply and the ordinary cost returns.
  EXPECT_EQ(r.cost, static_cast<std::int32_t>(1000 + 256000 / 50));
}

TEST_F(LinkCostTest, SpeedTableOverridesTheRecordSpeeds) {
  Use(RouteOptions::kCar, 1);
  const LinkSpec road{};
  const std::uint32_t current = LinkId(3, 1), successor = LinkId(3, 2);
  const std::int32_t normal = Cost(road, current, road, successor).cost;
  currentBlock.speedTable = static_cast<std::uint8_t*>(pool.Allocate(RoutingBlock::kDirectedLinks));
  // Every entry is set, because a block with a table takes its speeds from there for all its
  // links. 50 repeats the record's speed, so the next cost must be unchanged.
  for (std::uint32_t i = 0; i < RoutingBlock::kDirectedLinks; ++i) currentBlock.speedTable[i] = 50;
  EXPECT_EQ(Cost(road, current, road, successor).cost, normal);
  currentBlock.speedTable[1] = 10;  // along the drawing order, slowed (a traffic message)
  // Only the time term changes: 1000 + 25600 = 26600 instead of 6120.
  EXPECT_EQ(Cost(road, current, road, successor).cost, static_cast<std::int32_t>(1000 + 256000 / 10));
  // The reversed link reads its own entry in the part of the table that starts at kAgainst, which
  // still holds 50.
  EXPECT_EQ(Cost(road, LinkId(3, 1, true), road, successor).cost, normal) << "the other direction keeps its speed";
  currentBlock.speedTable[1] = 0;  // closed in that direction
  // Uses Evaluate, which checks the current link's own direction. The opposite direction still has
  // 50, so the zero means closed and not unknown.
  EXPECT_TRUE(Cost(road, current, road, successor, true).forbidden);
}

// Most transitions are priced the short way (a car, the current link with speed information and
// without avoided attributes); a successor block with a speed table takes the full rules. A table
// that repeats the record's speeds must not change a cost, a refusal or a tag.
TEST_F(LinkCostTest, TheUsualTransitionsCostWhatTheFullRulesCost) {
  // Only the two entries of the tested element are ever written, which is enough because the table
  // is attached to the successor's block alone and no other successor is priced.
  auto* table = static_cast<std::uint8_t*>(pool.Allocate(RoutingBlock::kDirectedLinks));
  // Differs from the current link's element 1, so no combination is a U-turn.
  const std::uint32_t element = 2;
  struct Speeds {
    // The pairs cover no speed information, each single direction closed, two different speeds and
    // a pair above the car's limit of 99.
    std::uint8_t own, against;
  } speeds[] = {{0, 0}, {50, 0}, {0, 50}, {30, 90}, {127, 127}};
  int compared = 0;
  for (std::int32_t code : {4, 5, 6}) {
    LinkCostProfile profileCode{0, code};
    ASSERT_TRUE(evaluator.SetProfileCode(&profileCode));
    for (std::int32_t optimisation : {0, 1, 2}) {
      Use(RouteOptions::kCar, optimisation);
      for (std::uint32_t length : {1u, 1000u, 70000u}) {
        for (const std::uint8_t currentFlags : {std::uint8_t{0}, MapAttributeEntry::kFlagTagAttribute}) {
          for (const bool currentTagged : {false, true}) {
            for (const Speeds& s : speeds) {
              for (const std::uint8_t successorFlags : {std::uint8_t{0}, MapAttributeEntry::kFlagTagAttribute}) {
                for (std::uint32_t level = 0; level < 8; ++level) {
                  for (const bool reversed : {false, true}) {
                    for (std::uint8_t sector = 0; sector < 8; ++sector) {
                      // Has speeds in both directions and no avoided attribute, so without a table
                      // the transition qualifies for the short way. The speeds differ from each
                      // other, as do the sectors, so a mixed-up direction or end would show.
                      const LinkSpec current{.length = length, .own = 60, .against = 20, .flags = currentFlags,
                                             .startSector = 3, .endSector = 6};
                      const LinkSpec successor{.own = s.own, .against = s.against, .flags = successorFlags,
                                               .startSector = sector, .endSector = static_cast<std::uint8_t>(7 - sector)};
                      // A level 7 successor is paired with a current link on level 2, which adds a
                      // change of level to the combinations.
                      const std::uint32_t currentId = LinkId(level == 7 ? 2 : level, 1);
                      const std::uint32_t successorId = LinkId(level, element, reversed);
                      // Prices the pair once and returns the result with the successor's label.
                      // Pricing can write a tag, so both labels are set anew each time, and the
                      // table is detached again so that it cannot reach the next plain run.
                      const auto price = [&](bool withTable) {
                        CurrentLabel(currentId) = currentTagged ? RoutingBlock::kNoLabel | search_label::kTag : RoutingBlock::kNoLabel;
                        SuccessorLabel(successorId) = RoutingBlock::kNoLabel;
                        successorBlock.speedTable = withTable ? table : nullptr;
                        table[element] = s.own;
                        // The entries for travel against the drawing order follow at the offset
                        // kAgainst; both must match the record, or the two ways would be given
                        // different speeds.
                        table[RoutingBlock::kAgainst + element] = s.against;
                        const LinkCostResult r = Cost(current, currentId, successor, successorId);
                        successorBlock.speedTable = nullptr;
                        return std::pair{r, SuccessorLabel(successorId)};
                      };
                      const auto plain = price(false), full = price(true);
                      // An assertion, not an expectation: it ends the test at the first difference
                      // instead of printing one for every combination.
                      ASSERT_EQ(plain.first, full.first)
                          << "code " << code << " optimisation " << optimisation << " length " << length << " flags "
                          << int{currentFlags} << "/" << int{successorFlags} << " tagged " << currentTagged << " speeds "
                          << int{s.own} << "/" << int{s.against} << " level " << level << " reversed " << reversed
                          << " sector " << int{sector};
                      ASSERT_EQ(plain.second, full.second) << "the successor's tag";
                      ++compared;
                    }
                  }
                }
              }
            }
          }
        }
      }
    }
  }
  // The product of the loop sizes, 138240. It makes the test fail if a loop is shortened or skips
  // combinations, which would otherwise pass unnoticed.
  EXPECT_EQ(compared, 3 * 3 * 3 * 2 * 2 * 5 * 2 * 8 * 2 * 8);
}

TEST_F(LinkCostTest, WithoutOptionsNothingDividesByZero) {
  // Null options leave the maximum speed at 0, and an integer division by it would be undefined.
  // The exact cost is left open: it must only be allowed and not negative.
  profile.SetOptions(nullptr);
  const LinkSpec road{};
  const LinkCostResult r = Cost(road, LinkId(3, 1), road, LinkId(3, 2), true);
  EXPECT_FALSE(r.forbidden);
  EXPECT_GE(r.cost, 0);
}

}  // namespace
