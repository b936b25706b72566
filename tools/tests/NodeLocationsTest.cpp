// The node locations the ways get: every stored node is found whether its input's ids are dense
// (one array) or far apart (pairs), in order or not; a node several inputs hold answers with the
// first input's location; unknown ids, the gaps of a dense run and negative ids answer undefined.
// The nodes of dense runs keep a number each beside their location; any other node has no slot.
// Once the nodes are forgotten, the numbered ones' locations come out in number order, also those
// the caller numbered itself, and across the pieces of the list.
#include <gtest/gtest.h>

#include <climits>

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/mapc/NodeLocations.h"

namespace {

osmium::Location At(int i) { return osmium::Location(10 + i, 20 + i); }

TEST(NodeLocationsTest, EveryInputsNodesAreFound) {
  using Input = std::vector<std::pair<std::int64_t, int>>;  // id, location number
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    std::vector<std::pair<std::int64_t, int>> expected;  // id, location number (-1: undefined)
  };
  const Case cases[] = {
      {"dense ids with a gap", {{{5, 1}, {6, 2}, {8, 3}}}, {{5, 1}, {6, 2}, {7, -1}, {8, 3}, {4, -1}, {9, -1}}},
      {"ids far apart", {{{1, 1}, {1000000, 2}, {5000000000, 3}}}, {{1, 1}, {1000000, 2}, {5000000000, 3}, {2, -1}}},
      {"an unsorted input", {{{30, 1}, {10, 2}, {2000, 3}, {20, 4}}}, {{10, 2}, {20, 4}, {30, 1}, {2000, 3}}},
      {"a node of two inputs keeps the first's location",
       {{{1, 1}, {2, 2}, {3, 3}}, {{3, 4}, {4, 5}}},
       {{1, 1}, {3, 3}, {4, 5}}},
      {"the second input far from the first", {{{1, 1}, {2, 2}}, {{900000, 3}}}, {{2, 2}, {900000, 3}}},
      {"dense ids that then spread out",
       {{{1, 1}, {2, 2}, {4, 3}, {5000000000, 4}, {5000000001, 5}}},
       {{1, 1}, {2, 2}, {3, -1}, {4, 3}, {5000000000, 4}, {5000000001, 5}, {5000000002, -1}}},
      {"dense ids that go back keep the first of a repeated id",
       {{{1, 1}, {2, 2}, {3, 3}, {2, 4}, {0, 5}, {3, 6}}},
       {{0, 5}, {1, 1}, {2, 2}, {3, 3}}},
      {"a repeated id in order keeps the first", {{{1, 1}, {2, 2}, {2, 3}, {3, 4}}}, {{2, 2}, {3, 4}}},
      {"negative ids", {{{-7, 1}, {3, 2}, {4, 3}}}, {{-7, -1}, {3, 2}, {4, 3}}},
      {"no input", {}, {{1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeLocations locations;
    for (const Input& input : c.inputs) {
      for (const auto& [id, i] : input) locations.Add(id, At(i));
      locations.Seal();
    }
    for (const auto& [id, i] : c.expected) {
      EXPECT_EQ(locations.Get(id), i < 0 ? osmium::Location() : At(i)) << id;
    }
  }
}

TEST(NodeLocationsTest, DenseNodesKeepANumberEach) {
  using Input = std::vector<std::int64_t>;  // ids
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    std::vector<std::int64_t> withSlot, withoutSlot;
  };
  const Case cases[] = {
      {"dense ids with a gap", {{5, 6, 8}}, {5, 6, 8}, {4, 7, 9}},
      {"ids far apart", {{1, 1000000, 5000000000}}, {}, {1, 1000000, 5000000000}},
      {"dense first input, sparse second", {{1, 2, 3}, {900000, 5000000000}}, {1, 2, 3}, {900000, 5000000000}},
      {"dense again in the second input", {{1, 2}, {900000, 900001}}, {1, 2, 900000, 900001}, {3}},
      {"a node of a dense and a sparse input answers from the dense one",
       {{1, 2, 3}, {3, 5000000000}},
       {1, 2, 3},
       {5000000000}},
      {"a gap of the dense input held by a sparse one", {{1, 3}, {2, 5000000000}}, {1, 3}, {2, 5000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeLocations locations;
    int i = 0;
    for (const Input& input : c.inputs) {
      for (const std::int64_t id : input) locations.Add(id, At(++i));
      locations.Seal();
    }
    std::uint32_t number = 0;
    for (const std::int64_t id : c.withoutSlot) EXPECT_FALSE(locations.NumberOf(id, number)) << id;
    std::vector<osmium::Location> before;
    for (const std::int64_t id : c.withSlot) {
      ASSERT_TRUE(locations.NumberOf(id, number)) << id;
      EXPECT_EQ(number, NodeLocations::kNoNumber) << id;
      before.push_back(locations.Get(id));
      locations.SetNumber(id, static_cast<std::uint32_t>(id * 10));
    }
    for (std::size_t k = 0; k < c.withSlot.size(); ++k) {
      const std::int64_t id = c.withSlot[k];
      ASSERT_TRUE(locations.NumberOf(id, number)) << id;
      EXPECT_EQ(number, id * 10) << id;
      // The number takes the location's place; the location is still answered.
      EXPECT_EQ(locations.Get(id), before[k]) << id;
    }
  }
}

TEST(NodeLocationsTest, ALocationThatLooksNumberedIsNone) {
  // Damaged input may carry any coordinate: one that looks like a numbered node's place must not
  // be taken for a number.
  NodeLocations locations;
  locations.Add(1, At(1));
  locations.Add(2, osmium::Location(INT32_MIN, 5));
  locations.Seal();
  EXPECT_EQ(locations.Get(2), osmium::Location());
  std::uint32_t number = 0;
  ASSERT_TRUE(locations.NumberOf(1, number));
  EXPECT_EQ(number, NodeLocations::kNoNumber);
}

TEST(NodeLocationsTest, NumberedLocationsOutliveTheNodes) {
  NodeLocations locations;
  locations.Add(1, At(1));
  locations.Add(2, At(2));
  locations.Add(3, At(3));
  locations.Seal();
  locations.Add(5000000000, At(4));
  locations.Seal();
  // Numbers beyond the first piece of the list, one of them twice (the later one holds), and one
  // never given.
  const std::uint32_t far = (1u << 20) + 7;
  locations.SetNumber(3, 0);
  locations.SetNumber(1, far);
  locations.KeepNumbered(2, locations.Get(5000000000));
  locations.SetNumber(2, 2);
  locations.Forget();
  EXPECT_EQ(locations.Get(1), osmium::Location());
  std::vector<osmium::Location> drained;
  locations.DrainNumbered(far + 2, [&](std::uint32_t number, const osmium::Location& l) {
    EXPECT_EQ(number, drained.size());
    drained.push_back(l);
  });
  ASSERT_EQ(drained.size(), far + 2);
  EXPECT_EQ(drained[0], At(3));
  EXPECT_EQ(drained[1], osmium::Location());
  EXPECT_EQ(drained[2], At(2));
  EXPECT_EQ(drained[far], At(1));
  EXPECT_EQ(drained[far + 1], osmium::Location());
}

}  // namespace
