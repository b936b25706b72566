/*
 * Checks the functions that read integers and bit fields from raw bytes at positions of any
 * alignment, and the lookup in a packed offset table. Values are little-endian, and widths, shifts
 * or counts outside the supported range give a defined result instead of an error. The position is
 * the last argument throughout, but ReadUIntAt takes its byte count first.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/ByteReaders.h"

namespace {

TEST(ByteReaders, BitFieldsOfOneByte) {
  const std::uint8_t data[] = {0x00, 0xD6, 0xFF};  // 0xD6 = 1101 0110
  struct Case {
    unsigned char shift, bits;
    unsigned int expected;
  };
  // The byte is shifted right and then masked: for shift 1 and 3 bits, 0xD6 becomes 0x6B, and its
  // low three bits are 3. Bits asked for above the top read as zero.
  const Case cases[] = {
      {0, 8, 0xD6}, {0, 9, 0xD6}, {0, 200, 0xD6},  // 8 bits and more: the whole byte
      {3, 0, 0},                                    // no bits
      {6, 4, 0x3},                                  // the top two bits
      {1, 3, 0x3},  {4, 4, 0xD},  {7, 1, 1},
      {8, 8, 0},    {255, 8, 0},                    // shifts of 8 and more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << int{c.shift} << " bits " << int{c.bits});
    EXPECT_EQ(ReadBitsU8At(data, c.shift, c.bits, 1), c.expected);
  }
  EXPECT_EQ(ReadBitsU8At(data + 2, 0, 8, -1), 0xD6u);  // the position is a signed offset
}

TEST(ByteReaders, SingleBits) {
  const std::uint8_t data[] = {0x81};
  EXPECT_TRUE(TestBitAt(data, 7, 0));  // the top bit
  EXPECT_TRUE(TestBitAt(data, 0, 0));
  EXPECT_FALSE(TestBitAt(data, 1, 0));
  // Bit 0 is set, so an index that wrapped around at 8 would answer true here.
  EXPECT_FALSE(TestBitAt(data, 8, 0));
  EXPECT_FALSE(TestBitAt(data, 9, 0));
}

TEST(ByteReaders, UnalignedLittleEndianValues) {
  const std::uint8_t data[] = {0xAA, 0x01, 0x02, 0x03, 0x04, 0xFF};
  EXPECT_EQ(ReadUIntAt(1, data, 1), 0x01u);
  EXPECT_EQ(ReadUIntAt(2, data, 1), 0x0201u);
  EXPECT_EQ(ReadUIntAt(3, data, 1), 0x030201u);
  EXPECT_EQ(ReadUIntAt(4, data, 1), 0x04030201u);
  EXPECT_EQ(ReadUIntAt(4, data, 2), 0xFF040302u);
  // Only counts from 1 to 4 are read. Five bytes do follow position 1, yet the answer is 0 and not
  // a truncated value.
  EXPECT_EQ(ReadUIntAt(5, data, 1), 0u);
  EXPECT_EQ(ReadUIntAt(0, data, 1), 0u);
  EXPECT_EQ(ReadU24At(data, 3), 0xFF0403u);
  EXPECT_EQ(ReadU32At(data, 0), 0x030201AAu);
}

TEST(ByteReaders, BitFieldsOfA16BitWord) {
  const std::uint8_t data[] = {0x34, 0x12, 0xFF};  // word 0x1234 at 0
  EXPECT_EQ(ReadBitsU16At(data, 0, 16, 0), 0x1234u);
  EXPECT_EQ(ReadBitsU16At(data, 4, 8, 0), 0x23u);
  EXPECT_EQ(ReadBitsU16At(data, 12, 4, 0), 0x1u);
  EXPECT_EQ(ReadBitsU16At(data, 0, 0, 0), 0u);
  EXPECT_EQ(ReadBitsU16At(data, 16, 4, 0), 0u);
  EXPECT_EQ(ReadBitsU16At(data, 8, 8, 1), 0xFFu);  // unaligned word 0xFF12
}

}  // namespace

namespace {

// Count 3, base 0x01000010, deltas 5, 0x010203 and 0xFFFFFF.
const std::uint8_t kPackedTable[] = {3, 0, 0x10, 0, 0, 1, 5, 0, 0, 3, 2, 1, 0xFF, 0xFF, 0xFF};

}  // namespace

// The table is a two-byte count, a four-byte base and three-byte deltas, each counted from the
// base and not from the entry before: entry 2 is 0x01000010 + 0x010203 = 0x01010213. Entry i needs
// 6 + 3 * i bytes, so entry 3 needs all 15. For index 0xFFFFFFFF that sum would wrap to 3 in 32
// bits and seem to fit.
TEST(PackedOffsetTableTest, BaseThenThreeByteDeltas) {
  const struct {
    std::uint32_t i;
    std::uint32_t size;
    bool found;
    std::uint32_t value;
  } cases[] = {
      {0, sizeof kPackedTable, true, 0x01000010},
      {1, sizeof kPackedTable, true, 0x01000015},
      {2, sizeof kPackedTable, true, 0x01010213},
      {3, sizeof kPackedTable, true, 0x0200000F},
      {4, sizeof kPackedTable, false, 0},       // beyond the table's bytes
      {3, sizeof kPackedTable - 1, false, 0},   // its last delta cut
      {0, 5, false, 0},                         // no room for the base
      {0xFFFFFFFFu, sizeof kPackedTable, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i);
    // Starts at 7 to show that a refused lookup sets the output to 0.
    std::uint32_t value = 7;
    EXPECT_EQ(PackedOffsetTable::Get(kPackedTable, c.size, c.i, value), c.found);
    EXPECT_EQ(value, c.value);
    if (c.found) {
      EXPECT_EQ(PackedOffsetTable::Get(kPackedTable, c.i), c.value);
    }
  }
  // A sum beyond 32 bits is refused by the bounded form.
  const std::uint8_t high[] = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0};
  std::uint32_t value = 0;
  EXPECT_FALSE(PackedOffsetTable::Get(high, sizeof high, 1, value));
  // Entry 0 is the base alone, so nothing is added and the largest 32-bit value is still returned.
  EXPECT_TRUE(PackedOffsetTable::Get(high, sizeof high, 0, value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
}
