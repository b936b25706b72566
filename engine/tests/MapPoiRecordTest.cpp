// POI blocks written by the POI block writer and decoded by PoiRecordReader: every field of a
// record, packed phone numbers, object references (short, long, chains) and damaged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/map/MapBytes.h"
#include "engine/map/ObjectReference.h"
#include "engine/map/PoiRecordReader.h"
#include "tools/mapwriter/ObjectReferenceWriter.h"
#include "tools/mapwriter/PoiBlockWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The block id fills the upper 24 bits and the element the low byte, so block 0x20000A with
// element 5 gives 0x20000A05. An id wider than 24 bits would lose its top bits in the shift.
std::uint32_t ElementRef(std::uint32_t blockId, std::uint8_t element) { return (blockId << 8) | element; }

TEST(PoiPhoneNumberTest, NibblesDecodeWithinTheirCapacity) {
  struct Case {
    Bytes packed;
    std::uint32_t capacity;
    int result;
    const char* text;  // compared when the result is 1
    std::uint32_t used;
  };
  // The low nibble of each byte comes first: 0x21 gives '1' then '2', and 0xF5 gives '5' and then
  // the end nibble F. Nibbles A to E stand for ( ) + - and space. In the second row the end is the
  // low nibble, so the high one is ignored. In the third row the number does not fit into 4
  // characters, and the decoder still reports the two bytes it used.
  const Case cases[] = {
      {{0x21, 0x43, 0xF5}, 100, 1, "12345", 3},
      {{0x21, 0x0F}, 100, 1, "12", 2},
      {{0x21, 0x43, 0xF5}, 4, 0, nullptr, 2},
      {{0xBA, 0xDC, 0xFE}, 100, 1, "()+- ", 3},
      {{0x21, 0x43}, 100, 0, nullptr, 2},  // the input ends before the end nibble
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.packed));
    char out[100];
    // The buffer starts without a single zero byte, so the text comparison only matches if the
    // decoder writes the terminator itself.
    std::memset(out, 'x', sizeof out);
    std::uint32_t used = 0;
    EXPECT_EQ(DecodePhoneNumber(c.packed.data(), static_cast<std::uint32_t>(c.packed.size()), out, c.capacity, &used),
              c.result);
    if (c.text != nullptr) {
      EXPECT_STREQ(out, c.text);
    }
    EXPECT_EQ(used, c.used);
  }
  Bytes packed;
  ASSERT_TRUE(PackPhoneNumber("+49 (30) 123-45", packed));
  char out[32];
  // The 15 characters and the end nibble make 16 nibbles. The count of used bytes is optional, so
  // null is passed here.
  ASSERT_EQ(DecodePhoneNumber(packed.data(), static_cast<std::uint32_t>(packed.size()), out, sizeof out, nullptr), 1);
  EXPECT_STREQ(out, "+49 (30) 123-45");
  // The slash has no code: digits, the five signs and the end nibble already take all sixteen
  // values. Packing has to fail instead of dropping the character.
  EXPECT_FALSE(PackPhoneNumber("030/123", packed));
}

TEST(PoiRecordTest, EveryFieldOfARecordDecodesBack) {
  const std::uint32_t road = (2u << 21) | 77;
  PoiSpec full{.category = 500,
               .x = 10040,
               .y = 20060,
               .name = "Hotel Adler",
               .houseForm = PoiSpec::HouseNumber::kText,
               .houseText = "12-14",
               .phone = "+49 30 1234567",
               .hasStreetCity = true,
               .street = "Lindenweg",
               .city = "Berlin",
               .extraText = "Open all year",
               .value = 0xCAFEBABE,
               .references = {ObjectReference{{ElementRef(road, 4)}, 1, 0, 0}}};
  PoiSpec small{.category = 500, .x = 10000, .y = 20000, .hidden = true, .name = "Kiosk",
                .houseForm = PoiSpec::HouseNumber::kU16, .houseValue = 65535};
  PoiSpec text{.category = 320, .x = 10100, .y = 20100, .name = "Museum", .houseForm = PoiSpec::HouseNumber::kU8,
               .houseValue = 7};
  // The origin is (10000, 20000) and the step is 2. Positions are kept as steps from the origin,
  // so the hotel at (10040, 20060) is stored as 20 and 30. The test uses even distances because an
  // odd one could not come back exactly.
  PoiBlockWriter writer(10000, 20000, 2);
  writer.Add(full);
  // The museum is added between the two records of category 500. The block groups records by
  // category, so the hotel and the kiosk become records 0 and 1 and the museum becomes record 2.
  writer.Add(text);
  writer.Add(small);
  Bytes bytes;
  IntRect bounds;
  ASSERT_TRUE(writer.Build(bytes, bounds)) << writer.Error();
  // The rectangle is left, top, right, bottom with the larger y on top. The left and bottom edges
  // come from the kiosk, so a hidden record counts towards the bounds too.
  EXPECT_EQ(bounds, IntRect(10000, 20100, 10100, 20000));
  EXPECT_EQ(ReadU16Le(&bytes[8]), 2) << "the step is a u16 at byte 8";
  const PoiBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ASSERT_TRUE(block.IsValid());
  ASSERT_EQ(block.CategoryCount(), 2);
  ASSERT_EQ(block.RecordCount(), 3);
  EXPECT_EQ(PoiBlockCategoryCode(block, 0), 500);
  EXPECT_EQ(block.CategoryRecordCount(0), 2);
  EXPECT_EQ(PoiBlockCategoryCode(block, 1), 320);
  EXPECT_EQ(block.CategoryFirstRecord(1), 2u);

  PoiRecordReader r;
  r.SetRecord(block.GetRecord(0), block);
  ASSERT_TRUE(r.Decode());
  // 0xEE is 1110 1110 in binary, which leaves only bits 0 and 4 clear.
  EXPECT_EQ(block.GetRecord(0)[0], 0xEE) << "every flag but hidden (bit 4 has no meaning)";
  EXPECT_EQ(block.GetRecord(0)[1], 255);
  EXPECT_EQ(r.GetX(), 10040);
  EXPECT_EQ(r.GetY(), 20060);
  EXPECT_STREQ(r.name, "Hotel Adler");
  EXPECT_STREQ(r.houseNumber, "12-14");
  EXPECT_STREQ(r.phone, "+49 30 1234567");
  EXPECT_STREQ(r.street, "Lindenweg");
  EXPECT_STREQ(r.city, "Berlin");
  EXPECT_STREQ(r.extraText, "Open all year");
  EXPECT_EQ(r.value, 0xCAFEBABEu);
  ASSERT_NE(r.objectReference, nullptr);
  // The size runs from the reference table to the end of the block. It is the limit that the
  // reference functions check against, so a damaged table cannot lead them past the block.
  const std::uint32_t tableSize = static_cast<std::uint32_t>(bytes.data() + bytes.size() - r.objectReference);
  ASSERT_EQ(ObjectReferenceCount(r.objectReference, tableSize), 1u);
  ObjectReference ref;
  ASSERT_TRUE(DecodeObjectReference(r.objectReference, tableSize, 0, ref));
  EXPECT_EQ(ref, (ObjectReference{{ElementRef(road, 4)}, 1, 0, 0}));

  // The same reader is used again on purpose: the kiosk lacks most of the hotel's fields, and none
  // of the earlier values may show through.
  r.SetRecord(block.GetRecord(1), block);
  ASSERT_TRUE(r.Decode());
  EXPECT_EQ(block.GetRecord(1)[0] & PoiRecordReader::kFlagHidden, PoiRecordReader::kFlagHidden);
  EXPECT_EQ(block.GetRecord(1)[6], 0) << "two skipped bytes: the name starts at +8";
  EXPECT_STREQ(r.name, "Kiosk");
  EXPECT_STREQ(r.houseNumber, "65535");
  // A field that the record does not have reads as an empty text, while an absent reference table
  // is a null pointer.
  EXPECT_STREQ(r.phone, "");
  EXPECT_STREQ(r.street, "");
  EXPECT_EQ(r.objectReference, nullptr);
  r.SetRecord(block.GetRecord(2), block);
  ASSERT_TRUE(r.Decode());
  EXPECT_STREQ(r.houseNumber, "7");
  EXPECT_EQ(r.GetX(), 10100);
  // An index equal to the record count is already out of range and gives null.
  EXPECT_EQ(block.GetRecord(3), nullptr);
}

// A damaged block's origin and step place a record beyond the 32-bit range: its place is held at
// the range's ends instead of overflowing.
TEST(PoiRecordTest, PlacesBeyondTheCoordinateRangeAreHeldAtItsEnds) {
  // A valid block is built first, with the largest position 16 bits can hold. The loop then
  // overwrites the origin at bytes 0 and 4 and the step at byte 8, and leaves the record as it is.
  PoiBlockWriter writer(0, 0, 1);
  writer.Add(PoiSpec{.category = 500, .x = 65535, .y = 65535, .name = "Far"});
  Bytes bytes;
  IntRect bounds;
  ASSERT_TRUE(writer.Build(bytes, bounds)) << writer.Error();
  struct Case {
    std::int32_t originX, originY;
    std::int32_t x, y;
  };
  // The distance is 65535 * 65535 = 4294836225, which does not fit into 32 bits by itself. From
  // the smallest origin, -2147483648, it leads to 2147352577, which is still in range. From the
  // two large origins it goes past the upper end and is held at 0x7FFFFFFF. The smallest value is
  // written as a subtraction because its positive literal does not fit an int.
  const Case cases[] = {
      {0x7FFFFF00, -0x7FFFFFFF - 1, 0x7FFFFFFF, 2147352577},
      {-0x7FFFFFFF - 1, 0x7FFF0000, 2147352577, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    WriteI32Le(&bytes[0], c.originX);
    WriteI32Le(&bytes[4], c.originY);
    WriteU16Le(&bytes[8], 65535);
    const PoiBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    PoiRecordReader r;
    r.SetRecord(block.GetRecord(0), block);
    // The position is available straight after SetRecord, without a call to Decode.
    EXPECT_EQ(r.GetX(), c.x);
    EXPECT_EQ(r.GetY(), c.y);
  }
}

TEST(ObjectReferenceTest, ShortLongAndChainedReferencesDecodeBack) {
  const std::uint32_t b1 = (1u << 21) | 10, b2 = (1u << 21) | 11, b3 = (3u << 21) | 12;
  // A reference with one element and zeros in its last two fields fits the short form. A second
  // element or a nonzero value in those fields makes it long, and more than two elements need a
  // chain.
  std::vector<ObjectReference> refs = {
      {{ElementRef(b1, 5)}, 1, 0, 0},                                                  // short
      {{ElementRef(b2, 6)}, 0, 2, 9},                                                  // long, one element
      {{ElementRef(b1, 7), ElementRef(b3, 8)}, 1, 3, 15},                              // long, two elements
      {{ElementRef(b3, 1), ElementRef(b2, 2), ElementRef(b1, 3), ElementRef(b3, 4)}, 0, 1, 0},  // chain
      {{ElementRef(b2, 9)}, 0, 0, 0},                                                  // short
  };
  ObjectReferenceWriter writer;
  Bytes table;
  std::vector<std::uint32_t> indexes;
  ASSERT_TRUE(writer.Encode(refs, table, indexes)) << writer.Error();
  EXPECT_EQ(table[0], 2) << "two short references";
  EXPECT_EQ(table[1], 3);
  // The nine elements use only three different blocks, and each block value is stored once, in 3
  // bytes. The references name a block by its index among these values.
  EXPECT_EQ(table[2], 3) << "three block values";
  // Short references are numbered before long ones, whatever their order in the input. The last
  // input is short and so gets index 1, and the three long ones move to 2, 3 and 4.
  EXPECT_EQ(indexes, (std::vector<std::uint32_t>{0, 2, 3, 4, 1}));
  // The first long reference lies at 3 + 3t + 2a.
  EXPECT_EQ(table[3 + 9 + 4], 0x80 | (9 << 2) | 2) << "A 2, B 9, no second element";
  for (std::size_t i = 0; i < refs.size(); ++i) {
    SCOPED_TRACE(i);
    ObjectReference out;
    ASSERT_TRUE(DecodeObjectReference(table.data(), static_cast<std::uint32_t>(table.size()), indexes[i], out));
    EXPECT_EQ(out, refs[i]);
  }
  // A long reference whose bit 7 is set and whose byte 3 has no chain bit has one element.
  Bytes single = {0, 1, 1, 0x0A, 0x00, 0x20, 0x80, 0x05, 0x00, 0x00, 0x00};
  ObjectReference one;
  ASSERT_TRUE(DecodeObjectReference(single.data(), static_cast<std::uint32_t>(single.size()), 0, one));
  EXPECT_EQ(one.elements, (std::vector<std::uint32_t>{ElementRef(0x20000A, 5)}));
  // The table holds one reference, so index 1 is out of range. The output still has the element
  // from the call before, which shows that a failed decode clears it.
  EXPECT_FALSE(DecodeObjectReference(single.data(), static_cast<std::uint32_t>(single.size()), 1, one));
  EXPECT_TRUE(one.elements.empty());
}

TEST(ObjectReferenceTest, DamagedTablesAreRejected) {
  const std::uint32_t b1 = (1u << 21) | 10;
  // All elements share one block, so the table is 3 head bytes, one 3-byte value, the short
  // reference at 6, the long one at 8 and its chain from 13. The damage below spells its offsets
  // as sums of these sizes.
  std::vector<ObjectReference> refs = {{{ElementRef(b1, 1), ElementRef(b1, 2), ElementRef(b1, 3)}, 0, 1, 1},
                                       {{ElementRef(b1, 4)}, 0, 0, 0}};
  ObjectReferenceWriter writer;
  Bytes good;
  std::vector<std::uint32_t> indexes;
  ASSERT_TRUE(writer.Encode(refs, good, indexes));
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"value index beyond the values", [](Bytes& b) { b[3 + 3 + 1] = 9; }},
      {"long value index beyond the values", [](Bytes& b) { b[3 + 3 + 2 + 2] = 200; }},
      {"chain that never ends", [](Bytes& b) {
         // The chain consists of byte pairs, and bit 7 of the second byte says that another pair
         // follows. With the bit set in every pair the decoder has to stop at the end of the
         // table.
         for (std::size_t i = 3 + 3 + 2 + 5; i + 1 < b.size(); i += 2) b[i + 1] |= 0x80;
       }},
      {"chain offset beyond the table", [](Bytes& b) { b[3 + 3 + 2 + 3] = 0xFF; }},
      {"table cut inside the long reference", [](Bytes& b) { b.resize(3 + 3 + 2 + 3); }},
      {"counts beyond the table", [](Bytes& b) { b[0] = 200; b[1] = 200; }},
      {"table cut inside the head", [](Bytes& b) { b.resize(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes table = good;
    c.damage(table);
    bool anyFailed = false;
    // 400 covers every index that the damaged counts of 200 short and 200 long references claim to
    // have.
    for (std::uint32_t i = 0; i < 400; ++i) {
      ObjectReference out;
      if (!DecodeObjectReference(table.data(), static_cast<std::uint32_t>(table.size()), i, out)) {
        anyFailed = true;
        // Elements collected before the damage was met must not be left in the output.
        EXPECT_TRUE(out.elements.empty());
      }
    }
    EXPECT_TRUE(anyFailed);
  }
}

TEST(PoiRecordTest, DamagedBlocksAndRecordsAreRejected) {
  PoiSpec full{.category = 1, .x = 0, .y = 0, .name = "Name", .houseForm = PoiSpec::HouseNumber::kText,
               .houseText = "1", .phone = "123", .hasStreetCity = true, .street = "S", .city = "C",
               .extraText = "E", .value = 1, .references = {ObjectReference{{0x100}, 0, 0, 0}}};
  PoiBlockWriter writer(0, 0, 1);
  writer.Add(full);
  Bytes good;
  IntRect bounds;
  ASSERT_TRUE(writer.Build(good, bounds));
  // The offset table starts at byte 14 and counts from the start of the block. The damage below
  // uses this value to reach the bytes of the record.
  const std::uint16_t record = ReadU16Le(&good[14]);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    // The block check rejects counts that cannot fit. Damage to a record offset or inside a record
    // leaves the block valid and has to be caught when that record is read.
    bool blockValid;
  };
  const Case cases[] = {
      {"record count beyond the block", [](Bytes& b) { b[13] = 250; }, false},
      {"category count beyond the block", [](Bytes& b) { b[12] = 250; }, false},
      {"record offset beyond the block", [](Bytes& b) { WriteU16Le(&b[14], 0xFFF0); }, true},
      {"texts without terminator", [&](Bytes& b) { std::fill(b.begin() + record + 6, b.end(), 'x'); }, true},
      {"phone without end nibble", [&](Bytes& b) {
         // The texts of this record start at +6. A one-letter name and house number are put back
         // with their terminators, so decoding gets as far as the phone at +10. There each 0x11 is
         // two more digits and the end nibble never comes.
         std::fill(b.begin() + record + 6, b.end(), 0x11);
         b[record + 6] = 'N';
         b[record + 7] = 0;
         b[record + 8] = '1';
         b[record + 9] = 0;
       }, true},
      // The record ends with the 24-bit offset; the 8-byte reference table follows it.
      {"reference offset beyond the block", [](Bytes& b) { b[b.size() - 11] = 0xFF; b[b.size() - 10] = 0xFF; b[b.size() - 9] = 0x7F; }, true},
      {"block cut inside the record", [&](Bytes& b) { b.resize(record + 9); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    c.damage(bytes);
    const PoiBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(block.IsValid(), c.blockValid);
    for (std::uint32_t i = 0; i < 256; ++i) {
      PoiRecordReader r;
      // Indexes past the record count are asked for as well, so the reader must accept a null
      // record and fail in Decode.
      r.SetRecord(block.GetRecord(i), block);
      if (!r.Decode()) {
        EXPECT_STREQ(r.name, "");
        EXPECT_EQ(r.objectReference, nullptr);
      }
      // The result does not matter here. The call only has to stay inside the block for every
      // index.
      block.CategoryCode(i);
    }
  }
}

// A record that ends at the block's last byte: every accessor reads only the block. The block lies
// in a larger buffer whose bytes behind it are 0xEE, so that a read past its end shows as a value.
TEST(PoiRecordTest, EveryReadOfARecordAtTheBlocksEndStaysInTheBlock) {
  PoiBlockWriter writer(1000, 2000, 1);
  writer.Add(PoiSpec{.category = 1, .x = 1007, .y = 2009, .name = "Name"});
  Bytes bytes;
  IntRect bounds;
  ASSERT_TRUE(writer.Build(bytes, bounds)) << writer.Error();
  struct Case {
    const char* what;
    std::uint32_t recordBytes;  // bytes of the record inside the block
    std::int32_t x, y;          // 0 when the position does not lie inside the block
  };
  // x takes bytes 2 and 3 of the record and y bytes 4 and 5. With 5 bytes x is complete, 1000 + 7,
  // while y is cut and reads as 0, not as the origin.
  const Case cases[] = {
      {"the flags byte only", 1, 0, 0},
      {"the flags and the city index", 2, 0, 0},
      {"cut inside x", 3, 0, 0},
      {"x, cut inside y", 5, 1007, 0},
      {"x and y", 6, 1007, 2009},
      {"the whole head", 8, 1007, 2009},
  };
  const std::uint32_t record = ReadU16Le(&bytes[14]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes buffer(bytes.begin(), bytes.begin() + record + c.recordBytes);
    const auto size = static_cast<std::uint32_t>(buffer.size());
    // The block is told only the size before this call, so the added bytes are readable memory
    // that it must not use.
    buffer.resize(size + 16, 0xEE);
    const PoiBlock block(buffer.data(), size);
    PoiRecordReader r;
    r.SetRecord(block.GetRecord(0), block);
    EXPECT_EQ(r.GetX(), c.x);
    EXPECT_EQ(r.GetY(), c.y);
    EXPECT_EQ(r.GetFlags(), 0);
    EXPECT_EQ(r.GetObjectId(), 0u);
    std::uint32_t link = 0;
    r.GetLinkId(link);
    EXPECT_NE(link & 0xFF, 0xEEu);
    // Even the whole head is not enough, because the name would start behind the end of the block.
    EXPECT_FALSE(r.Decode());
  }
}

}  // namespace
