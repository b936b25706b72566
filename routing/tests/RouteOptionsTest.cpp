/*
 * Checks the defaults of the route options, how they are copied, and how they are written to and
 * read from a key-value storage. InKeyOrder flattens the stored members into one list whose order
 * matches kKeys, so entry i of one belongs to entry i of the other, and both must change together.
 * The changed flag, the lock and the id list are not in that list and are checked on their own.
 * The storage tests share a fixture that gives each of them its own storage object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Lockable.h"
#include "routing/RouteOptions.h"
#include "support/RouteServiceStorage.h"

namespace {

// The 17 stored values in key order.
std::vector<std::int64_t> InKeyOrder(const RouteOptions& o) {
  // Flags become 0 or 1, and the 64-bit element type holds both signed and unsigned members
  // without loss, so one vector comparison covers them all.
  return {o.optimisation,   o.useTollRoads,        o.useFerries,          o.useTunnels,
          o.useTrafficInfo, o.useTrafficInfoIfPedestrianOrCyclist,     o.useCorridor,
          o.useCorridorAbroad, o.timeHorizon,    o.useRoadClass0,       o.requestStartRegionMap,
          o.requestDestinationRegionMap,         o.requestOverviewMap,  o.trafficUpdateTime,
          o.naviMode,       o.dynamicRoutingRadius, o.trafficJamAvoidanceMode};
}

// GetNextAt returns the id at the node and moves the node on, which is why the loop has no step of
// its own. The node becomes null after the last id.
std::vector<std::uint32_t> Ids(const RouteOptions& o) {
  std::vector<std::uint32_t> ids;
  for (auto* node = o.idList.GetHeadPosition(); node != nullptr;) ids.push_back(o.idList.GetNextAt(node));
  return ids;
}

// Only the address of this lock matters to the tests, which check that the pointer is carried
// over.
class NoLock : public Lockable {
 public:
  int Lock() override { return 0; }
  int Unlock() override { return 0; }
};

// The order must follow InKeyOrder, and the spelling must match the stored names letter for
// letter, since the storage is asked for exactly these strings.
const char* const kKeys[] = {"ROOptimation",
                             "ROUseTollRoads",
                             "ROUseFerries",
                             "ROUseTunnels",
                             "ROUseTrafficInfo",
                             "ROUseTrafficInfoOptionIfPedestrianOrCyclist",
                             "ROUseCorridor",
                             "ROUseCorridorAbroad",
                             "ROTimeHorizon",
                             "ROUseRoadClass0",
                             "RORequestStartRegionMap",
                             "RORequestDestinationRegionMap",
                             "RORequestOverviewMap",
                             "ROTTIUpdateTime",
                             "RONaviMode",
                             "RODynamicRoutingRadius",
                             "ROTJAMode"};

TEST(RouteOptionsTest, DefaultsAndMotorVehicles) {
  const RouteOptions o;
  EXPECT_EQ(InKeyOrder(o), (std::vector<std::int64_t>{1, 1, 1, 1, 0, 0, 1, 0, 45, 1, 0, 0, 0, 0, 0, 50000, 1}));
  EXPECT_FALSE(o.changed);
  EXPECT_EQ(o.lock, nullptr);
  EXPECT_EQ(o.idList.GetCount(), 0);

  struct Case {
    std::int32_t mode;
    bool motor;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {-1, false}};
  // Of the modes tried, just 0 and 3 count as motor vehicles; a value out of range such as -1 does
  // not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RouteOptions m;
    m.naviMode = c.mode;
    EXPECT_EQ(m.IsMotorVehicle(), c.motor);
  }
}

TEST(RouteOptionsTest, AssignCopiesAllButTheChangedFlag) {
  NoLock lock;
  RouteOptions from;
  from.optimisation = RouteOptions::kShortest;
  from.useFerries = false;
  // A negative value shows that the sign survives the copy.
  from.timeHorizon = -3;
  from.trafficUpdateTime = 600;
  from.naviMode = RouteOptions::kBicycle;
  from.lock = &lock;
  from.changed = true;
  for (std::uint32_t id : {7u, 8u, 9u}) from.idList.AddTail(id);

  RouteOptions to;
  // The target holds more ids than the source, so both appending and overwriting without cutting
  // the rest would leave extra ids behind.
  for (std::uint32_t id : {1u, 2u, 3u, 4u, 5u}) to.idList.AddTail(id);
  to.Assign(from);
  EXPECT_EQ(InKeyOrder(to), InKeyOrder(from));
  EXPECT_FALSE(to.changed);
  // The pointer itself is copied, so both records then share one lock.
  EXPECT_EQ(to.lock, &lock);
  EXPECT_EQ(Ids(to), (std::vector<std::uint32_t>{7, 8, 9}));

  to.changed = true;
  to.Assign(from);
  EXPECT_TRUE(to.changed);  // left as it was

  const RouteOptions copy(from);
  // A copy starts unchanged even though its source has the flag set.
  EXPECT_FALSE(copy.changed);
  EXPECT_EQ(Ids(copy), (std::vector<std::uint32_t>{7, 8, 9}));
  EXPECT_EQ(InKeyOrder(copy), InKeyOrder(from));
}

class RouteOptionsStorageTest : public ::testing::Test {
 protected:
  RouteServiceStorage storage;
};

TEST_F(RouteOptionsStorageTest, AnEmptyStorageGivesTheDefaults) {
  RouteOptions o;
  // These two differ from the defaults, so the test would fail if a missing key left the old value
  // standing instead of resetting it.
  o.useTollRoads = false;
  o.naviMode = 2;
  o.changed = true;
  o.ReadFromStore(storage.Storage());
  EXPECT_EQ(InKeyOrder(o), InKeyOrder(RouteOptions()));
  EXPECT_TRUE(o.changed);  // no key: kept
}

TEST_F(RouteOptionsStorageTest, RoundTripsThroughARestartUnderTheRONames) {
  // Each stored member gets a value other than its default. A member left out on writing or
  // reading would come back as its default and show up.
  RouteOptions o;
  o.optimisation = 0;
  o.useTollRoads = false;
  o.useFerries = false;
  o.useTunnels = false;
  o.useTrafficInfo = true;
  o.useTrafficInfoIfPedestrianOrCyclist = true;
  o.useCorridor = false;
  o.useCorridorAbroad = true;
  o.timeHorizon = 90;
  o.useRoadClass0 = false;
  o.requestStartRegionMap = true;
  o.requestDestinationRegionMap = true;
  o.requestOverviewMap = true;
  o.trafficUpdateTime = 300;
  o.naviMode = 3;
  o.dynamicRoutingRadius = 120000;
  o.trafficJamAvoidanceMode = 0;
  o.WriteToStore(storage.Storage());
  // Reopening comes between writing and reading so that the values have to come from the storage
  // as reopened.
  storage.Reopen();

  const std::vector<std::int64_t> expected = InKeyOrder(o);
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    SCOPED_TRACE(kKeys[i]);
    std::uint32_t value = 0;
    // The raw numbers are looked up by name as well, because a round trip alone would not notice
    // two keys swapped in both the writer and the reader.
    ASSERT_TRUE(storage.StoredNumber(kKeys[i], value));
    EXPECT_EQ(value, static_cast<std::uint32_t>(expected[i]));
  }
  RouteOptions read;
  read.ReadFromStore(storage.Storage());
  EXPECT_EQ(InKeyOrder(read), expected);
}

// Flags keep 8 bits and count as true when these are not zero: 0x101 leaves 1, and 2 stays 2. The
// two times keep 16 bits: 0x1FFFF leaves 0xFFFF, which is -1 as a signed value, and 0x10005 leaves
// 5.
TEST_F(RouteOptionsStorageTest, StoredValuesAreCutToTheMembersWidths) {
  struct Case {
    const char* key;
    std::uint32_t stored;
  } cases[] = {{"ROUseTollRoads", 256}, {"ROUseFerries", 0x101}, {"ROTimeHorizon", 0x1FFFF},
               {"ROTTIUpdateTime", 0x10005}, {"ROUseTunnels", 2}};
  // The numbers go straight into the storage, since a RouteOptions object could not hold them for
  // WriteToStore to write.
  for (const Case& c : cases) ASSERT_TRUE(storage.Storage().WriteValue(c.key, c.stored));
  RouteOptions read;
  read.ReadFromStore(storage.Storage());
  EXPECT_FALSE(read.useTollRoads);  // 256 keeps its low 8 bits: 0
  EXPECT_TRUE(read.useFerries);
  EXPECT_EQ(read.timeHorizon, -1);
  EXPECT_EQ(read.trafficUpdateTime, 5);
  EXPECT_TRUE(read.useTunnels);
  // A negative time horizon is written widened and reads back.
  read.timeHorizon = -7;
  read.WriteToStore(storage.Storage());
  RouteOptions again;
  again.ReadFromStore(storage.Storage());
  // The low 16 bits of -7 are 0xFFF9, and cutting the stored number back to them gives -7 again.
  EXPECT_EQ(again.timeHorizon, -7);
}

}  // namespace
