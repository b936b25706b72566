// Label texts and their pools, the feature record the drawing fills, and metric lengths in map
// units.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GeoMath.h"
#include "engine/map/LabelPool.h"
#include "engine/map/MapFeature.h"
#include "support/MapTestHost.h"

namespace {

// Checks label storage, the feature record and metre conversion, each in its own test. A label is
// built as a record whose first byte is its whole size: "A7" with two codes takes 1 + 2 + 2 + 1 =
// 6 bytes, ending in a zero. A table copies the record and answers its index, which a MapFeature
// setter then takes, with -1 meaning no label. In this test the number table has four places, so
// the order of the additions decides which one fails.
TEST(LabelPoolTest, EqualLabelsAreStoredOnce) {
  TestMemoryPool memory;
  LabelPool pool(4, &memory);
  PascalName number;
  ASSERT_TRUE(number.AssignWithCodes(2, 1, "A7"));
  EXPECT_EQ(number.Data()[0], 6);
  EXPECT_EQ(number.Data()[5], 0);

  // The same road number in two features of one view: one record, referenced by both.
  const int first = pool.numberLabels.FindOrAdd(number.Data());
  PascalName again;
  again.AssignWithCodes(2, 1, "A7");
  const int second = pool.numberLabels.FindOrAdd(again.Data());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(pool.numberLabels.GetCount(), 1u);
  EXPECT_NE(pool.numberLabels.Get(0), number.Data()) << "the table keeps its own copy";
  EXPECT_TRUE(PascalName::Equals(pool.numberLabels.Get(0), number.Data()));

  // Same text with other codes, and the name form of the same text, are other labels.
  PascalName otherKind;
  // Only the second code differs, 3 against 1, which is enough for a new record at index 1.
  otherKind.AssignWithCodes(2, 3, "A7");
  EXPECT_EQ(pool.numberLabels.FindOrAdd(otherKind.Data()), 1);
  PascalString name;
  ASSERT_TRUE(name.Assign("A7"));
  // The name form has no code bytes: size, two letters and the closing zero make 4.
  EXPECT_EQ(name.Data()[0], 4);
  EXPECT_EQ(pool.nameLabels.FindOrAdd(name.Data()), 0);
  EXPECT_FALSE(PascalString::Equals(name.Data(), number.Data()));

  // A full table answers -1 and the feature keeps no label.
  for (const char* text : {"B1", "B2"}) {
    // A7 already fills two places with its two codes, so B1 and B2 take the last two of the four.
    PascalName n;
    n.AssignWithCodes(2, 1, text);
    EXPECT_GE(pool.numberLabels.FindOrAdd(n.Data()), 0);
  }
  PascalName overflow;
  overflow.AssignWithCodes(2, 1, "B3");
  const int index = pool.numberLabels.FindOrAdd(overflow.Data());
  EXPECT_EQ(index, -1);
  MapFeature feature;
  // The -1 can be passed on unchecked: the setter leaves the label kind at 0.
  feature.SetKind32(index);
  EXPECT_EQ(feature.LabelKind(), 0);
  // The search comes before the room check, so a full table refuses only labels it does not hold
  // yet.
  EXPECT_EQ(pool.numberLabels.FindOrAdd(number.Data()), 0) << "an existing label is still found";

  PascalString symbol;
  ASSERT_TRUE(symbol.AssignSymbol(1, "Peak"));
  // A symbol record has one code byte: 1 + 1 + 4 letters + 1 = 7.
  EXPECT_EQ(symbol.Data()[0], 7);
  EXPECT_EQ(pool.symbolLabels.Add(symbol.Data()), 0);
  EXPECT_EQ(pool.symbolLabels.Add(symbol.Data()), 1) << "symbol labels are added without a search";

  LabelTable noAllocator(4, nullptr);
  // There are four free places, but no memory to copy the record into, so the answer is -1.
  EXPECT_EQ(noAllocator.Add(name.Data()), -1);
  const std::uint8_t empty[1] = {0};
  // A record whose size byte is 0 is refused even though the table has room.
  EXPECT_EQ(pool.nameLabels.Add(empty), -1);
}

TEST(LabelPoolTest, NamePoolGrowsInStepsWithFirstFit) {
  TestMemoryPool memory;
  // Each step adds two buffers of 100 bytes. The first two requests of 60 need one buffer each,
  // leaving 40 and 40; the 30 then goes into the first, leaving 10.
  NamePool pool(&memory, 2, 100);
  EXPECT_EQ(pool.Allocate(0), nullptr);
  std::uint8_t* a = pool.Allocate(60);
  std::uint8_t* b = pool.Allocate(60);
  std::uint8_t* c = pool.Allocate(30);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(c, a + 60) << "first fit: the first buffer still has room";
  EXPECT_EQ(pool.GetSteps(), 1u);
  // Neither 10 nor 40 bytes are enough for 60, so a second step is taken, making four blocks in
  // the memory pool.
  EXPECT_NE(pool.Allocate(60), nullptr);
  EXPECT_EQ(pool.GetSteps(), 2u);
  EXPECT_EQ(memory.BlockCount(), 4u);
  // Another step would not help, since a name has to fit in one buffer; null is the answer.
  EXPECT_EQ(pool.Allocate(101), nullptr) << "longer than a buffer";
  // Reset hands every buffer back to the memory pool, so names allocated before it must no longer
  // be used.
  pool.Reset();
  EXPECT_EQ(memory.BlockCount(), 0u);
}

TEST(MapFeatureTest, SettersKeepTheirBits) {
  MapFeature f;
  f.SetBit1(true);
  f.SetBit2(true);
  f.SetKind16(5);
  EXPECT_EQ(f.flags, MapFeature::kElementFlag | MapFeature::kListD | MapFeature::kNameLabel);
  EXPECT_EQ(f.label, 5);
  // The new kind replaces the name kind; the kinds share one field of the flags and do not add up.
  f.SetKind8(2);
  EXPECT_EQ(f.LabelKind(), MapFeature::kSymbolLabel);
  f.SetBit1(false);
  // With -1 the kind is cleared, and only the bit set by SetBit2 is left.
  f.SetKind32(-1);
  EXPECT_EQ(f.flags, MapFeature::kListD);

  FixedList<MapListPoint> points(2);
  ASSERT_NE(points.Next(), nullptr);
  // Next takes a slot at once, so a caller that may give up notes the count first. Rolling back to
  // 1 here drops the second point and keeps the first.
  const std::uint32_t saved = points.GetCount();
  ASSERT_NE(points.Next(), nullptr);
  EXPECT_EQ(points.Next(), nullptr) << "full";
  points.RollBack(saved);
  EXPECT_EQ(points.GetCount(), 1u);
}

TEST(MapUnitsTest, MetricLengthsGrowWithLatitude) {
  EXPECT_EQ(MetersToMapUnits(100, 0), 100u);
  EXPECT_EQ(MetersToMapUnitsExact(100, 0), 100u);
  std::uint32_t previous = 100;
  // The values rise so that each table result can be compared with the one before it.
  for (std::int32_t y : {1000000, 3000000, 5000000, 8000000, 12000000, 16000000, 20000000}) {
    SCOPED_TRACE(y);
    const std::uint32_t table = MetersToMapUnits(1000, y);
    const std::uint32_t exact = MetersToMapUnitsExact(1000, y);
    EXPECT_EQ(MetersToMapUnits(1000, -y), table);
    // The table may be off by 1 percent, plus one unit for rounding.
    EXPECT_NEAR(static_cast<double>(table), exact, exact * 0.01 + 1);
    EXPECT_GE(table, previous);
    previous = table;
  }
  EXPECT_EQ(MetersToMapUnits(70000, 6000000), MetersToMapUnitsExact(70000, 6000000)) << "long lengths are exact";
  // The length is divided by the cosine of the latitude and rounded to the nearest unit; a cosine
  // of 0.5 would turn 1000 metres into 2000 units.
  EXPECT_EQ(MetersToMapUnitsExact(1000, 6000000),
            static_cast<std::uint32_t>(std::floor(1000 / MercatorLatitudeCosine(6000000) + 0.5)));
}

}  // namespace
