// The first range that holds a code, among ranges added in order: shapes that a file may choose
// (nested, crossed, touching, repeated, the wrong way round, at the ends of the code space), and
// many generated ones, each answered as a test of every range in order answers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "mapview/PoiRangeIndex.h"

namespace {

struct Range {
  std::uint32_t lower;
  std::uint32_t upper;
};

// Ranges stand for the types by their position (types are only compared by address).
const PoiType* TypeOf(std::size_t i) { return reinterpret_cast<const PoiType*>(std::uintptr_t{i + 1} * 16); }

const PoiType* FirstHolding(const std::vector<Range>& ranges, std::uint32_t code) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].lower <= code && code <= ranges[i].upper) return TypeOf(i);
  }
  return nullptr;
}

// Every range's ends and their neighbours, and the given codes.
std::vector<std::uint32_t> Probes(const std::vector<Range>& ranges, std::vector<std::uint32_t> codes) {
  for (const Range& r : ranges) {
    for (std::uint32_t end : {r.lower, r.upper}) {
      codes.push_back(end);
      codes.push_back(end - 1);
      codes.push_back(end + 1);
    }
  }
  return codes;
}

void ExpectAnswersOfTheScan(const std::vector<Range>& ranges, const std::vector<std::uint32_t>& codes) {
  PoiRangeIndex index;
  for (std::size_t i = 0; i < ranges.size(); ++i) index.Add(ranges[i].lower, ranges[i].upper, TypeOf(i));
  for (std::uint32_t code : Probes(ranges, codes)) {
    ASSERT_EQ(index.Find(code), FirstHolding(ranges, code)) << "code " << code;
  }
}

TEST(PoiRangeIndexTest, TheFirstRangeThatHoldsACodeWins) {
  constexpr std::uint32_t kLast = 0xFFFFFFFFu;
  struct Case {
    const char* what;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      {"none", {}},
      {"a later range inside an earlier one", {{10, 100}, {20, 30}}},
      {"an earlier range inside a later one", {{20, 30}, {10, 100}}},
      {"crossing ranges", {{10, 50}, {40, 90}, {0, 45}}},
      {"touching ranges", {{10, 19}, {20, 29}, {0, 40}}},
      {"the same range again", {{5, 9}, {5, 9}, {5, 9}}},
      {"the wrong way round holds nothing", {{50, 10}, {20, 30}}},
      {"single codes", {{7, 7}, {7, 7}, {6, 8}}},
      {"the ends of the code space", {{kLast, kLast}, {0, 0}, {0, kLast}, {kLast - 5, kLast}}},
      {"many small ranges, then one over them all", {{10, 11}, {20, 21}, {30, 31}, {40, 41}, {0, 100}, {5, 35}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAnswersOfTheScan(c.ranges, {0, 1, 15, 25, 35, 99, 1000, kLast});
  }
}

TEST(PoiRangeIndexTest, GeneratedRangesAnswerAsTheScan) {
  std::mt19937 random(234);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Small code spaces make ranges meet; a few rounds use the whole 32 bits.
    const std::uint32_t space = round % 10 == 9 ? 0xFFFFFFFFu : 64u << (round % 6);
    std::uniform_int_distribution<std::uint32_t> code(0, space);
    std::vector<Range> ranges(static_cast<std::size_t>(1 + round % 40));
    for (Range& r : ranges) {
      r.lower = code(random);
      // Mostly short ranges, some long, a few the wrong way round.
      const std::uint32_t length = round % 3 == 0 ? code(random) : code(random) % 16;
      r.upper = random() % 17 == 0 ? r.lower - 1 - length % 8 : r.lower + std::min(length, space - r.lower);
    }
    std::vector<std::uint32_t> codes;
    for (int i = 0; i < 64; ++i) codes.push_back(code(random));
    ExpectAnswersOfTheScan(ranges, codes);
  }
}

TEST(PoiRangeIndexTest, ClearForgetsEveryRange) {
  PoiRangeIndex index;
  index.Add(1, 10, TypeOf(0));
  index.Clear();
  EXPECT_EQ(index.Find(5), nullptr);
  index.Add(4, 6, TypeOf(1));
  EXPECT_EQ(index.Find(5), TypeOf(1));
}

}  // namespace
