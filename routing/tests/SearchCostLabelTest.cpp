// Search labels: the compact cost encoding, its rounding, and rebasing of a block's labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "routing/search/SearchCostLabel.h"

namespace {

struct Block {
  std::vector<std::uint32_t> labels = std::vector<std::uint32_t>(search_label::kLabelsPerBlock, search_label::kFresh);
  std::int32_t base = -1;

  void Set(unsigned i, std::uint32_t cost, int slot = 0) {
    labels[i] |= search_label::kReached;
    SetSearchLabel(labels.data(), base, i, cost, slot);
  }
  std::uint32_t Cost(unsigned i) const { return SearchCostLabel::Decode(labels[i], base); }
};

TEST(SearchCostLabelTest, FirstCostSetsTheBaseBelowIt) {
  Block b;
  b.Set(7, 5000000, 3);
  // The base lies an eighth of the cost below it: 5000000 - 625000 = 4375000. The distance fits
  // the mantissa, so the cost comes back exactly.
  EXPECT_EQ(b.base, 4375000);
  EXPECT_EQ(b.labels[7] & search_label::kMantissaMask, 625000u);
  EXPECT_EQ((b.labels[7] >> search_label::kExponentShift) & 3, 0u);
  EXPECT_EQ(SearchCostLabel::NextSlot(b.labels[7]), 3);
  EXPECT_EQ(b.Cost(7), 5000000u);
}

TEST(SearchCostLabelTest, UnreachedLabelHasNoCost) {
  Block b;
  EXPECT_EQ(b.Cost(0), search_label::kNoCost);
  b.Set(1, 10);
  EXPECT_EQ(b.Cost(0), search_label::kNoCost) << "a neighbour's label does not reach this one";
}

// Each exponent step drops three more low bits, and decoding fills them with ones. For example
// 0x800005 needs 24 bits, is stored as 0x800005 >> 3 = 0x100000 with exponent 1, and decodes to
// 0x800007.
struct ValueCase {
  std::uint32_t value;     // above the base
  std::uint32_t exponent;
  std::uint32_t mantissa;
  std::uint32_t decoded;   // above the base
};

TEST(SearchCostLabelTest, ValuesAboveTheBaseRoundDownOnStoreAndUpOnDecode) {
  const ValueCase cases[] = {
      {0, 0, 0, 0},
      {0x7FFFFF, 0, 0x7FFFFF, 0x7FFFFF},
      {0x800000, 1, 0x100000, 0x800007},
      {0x800005, 1, 0x100000, 0x800007},
      {0x10000000, 2, 0x400000, 0x1000003F},
      {0x3FFFFFFF, 3, 0x1FFFFF, 0x3FFFFFFF},
      {0x40000000, 3, 0x200000, (0x200000u << 9) + 511},
      {0xFFFFFFFF, 3, 0x7FFFFF, 0xFFFFFFFF},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.value);
    const std::uint32_t bits = SearchCostLabel::EncodeValue(c.value);
    EXPECT_EQ(bits >> search_label::kExponentShift, c.exponent);
    EXPECT_EQ(bits & search_label::kMantissaMask, c.mantissa);
    EXPECT_EQ(SearchCostLabel::DecodeValue(bits), c.decoded);
    EXPECT_GE(SearchCostLabel::DecodeValue(bits), c.value) << "a coarse label never stands for less";
  }
}

TEST(SearchCostLabelTest, StoringBelowTheBaseRebasesEveryReachedLabel) {
  Block b;
  // The first cost puts the base at 875000, so the second and third lie too far above it for
  // exponent 0 and are stored coarsely.
  const std::uint32_t costs[] = {1000000, 1000000 + 0x800000, 1000000 + 0x10000000, 1234567};
  for (unsigned i = 0; i < 4; ++i) b.Set(i * 100, costs[i], static_cast<int>(i));
  std::vector<std::uint32_t> before;
  for (unsigned i = 0; i < 4; ++i) before.push_back(b.Cost(i * 100));

  b.Set(511, 800, 15);
  EXPECT_EQ(b.base, 800 - 100);
  EXPECT_EQ(b.Cost(511), 800u);
  for (unsigned i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The exact ones stay exact; coarse ones may grow by the rounding of their new exponent.
    const std::uint32_t after = b.Cost(i * 100);
    EXPECT_GE(after, before[i]);
    // 511 is the widest rounding, the nine low bits dropped at exponent 3.
    EXPECT_LE(after - before[i], 511u);
    EXPECT_EQ(SearchCostLabel::NextSlot(b.labels[i * 100]), static_cast<int>(i)) << "rebasing keeps the slot";
    EXPECT_TRUE(SearchCostLabel::IsReached(b.labels[i * 100]));
  }
  EXPECT_EQ(b.Cost(0), 1000000u);
  EXPECT_EQ(b.Cost(300), 1234567u);
  EXPECT_EQ(b.labels[5], search_label::kFresh) << "unreached labels are left alone";
}

TEST(SearchCostLabelTest, CostAboveTheBaseKeepsTheBaseAndFlags) {
  Block b;
  b.Set(0, 100);
  const std::int32_t base = b.base;
  b.labels[9] |= search_label::kTag | search_label::kQueued;
  b.Set(9, 5000, 4);
  EXPECT_EQ(b.base, base);
  EXPECT_EQ(b.Cost(9), 5000u);
  EXPECT_NE(b.labels[9] & search_label::kTag, 0u);
  EXPECT_NE(b.labels[9] & search_label::kQueued, 0u);
  // Still above the base, so nothing is rebased. The slot must be replaced, not merged: 4 combined
  // with 2 would read as 6.
  b.Set(9, 4000, 2);
  EXPECT_EQ(SearchCostLabel::NextSlot(b.labels[9]), 2);
  EXPECT_EQ(b.Cost(9), 4000u);
}

TEST(SearchCostLabelTest, DecodingNearTheTopDoesNotWrap) {
  std::uint32_t label = search_label::kReached | SearchCostLabel::EncodeValue(0xF0000000u);
  // 0xF0000000 + 0x20000000 does not fit 32 bits and would wrap to a cheap 0x10000000. The result
  // must also differ from kNoCost, or a reached link would look unreached.
  EXPECT_GE(SearchCostLabel::Decode(label, 0x20000000), 0xF0000000u);
  EXPECT_NE(SearchCostLabel::Decode(label, 0x20000000), search_label::kNoCost);
}

}  // namespace
