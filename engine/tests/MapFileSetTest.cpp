// Opening map region files written by the map file writer: header and tables, the choice of the
// (world region, vehicle type) pair, and files that are truncated or corrupted.
#include <gtest/gtest.h>

#include "engine/map/MapBytes.h"
#include "engine/map/MapFileName.h"
#include "engine/map/MapFileSet.h"
#include "support/MapTestHost.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

// Each value given to the writer is read back twice over: as decoded header fields and as raw
// bytes of the tables. An offset or width that differs between writer and reader therefore shows
// up here first.
TEST(MapFileSetTest, OpensWhatTheWriterWrote) {
  MapFileWriter writer;
  // Rectangles are given as left, top, right, bottom with y growing upward, so the top value 2000
  // is larger than the bottom value -4000.
  writer.SetBounds(IntRect(-1000, 2000, 3000, -4000));
  writer.SetRegion(7, 2);
  // The first argument stands for overview blocks and the second for POI blocks, which is why the
  // header flags are expected to equal the overview flag alone.
  writer.SetCompressedKinds(true, false);
  writer.SetLevelCount(4);
  writer.SetCounts(11, 22);
  writer.SetLargestBlockSize(4096);
  // Only three thresholds are given for four levels, so the fourth slot of the table has to read
  // as unused.
  ASSERT_TRUE(writer.SetLevelThresholds({100, 200, 400}));
  writer.AddCountry(49);
  writer.AddCountry(43);
  // The content of this block does not matter. It supplies a real, non-zero offset inside the file
  // that the directory can name as the root of the object index.
  const StoredBlock root = writer.AddRawBlock(std::vector<std::uint8_t>(8192, 1));
  writer.SetObjectIndex(2, root.offset);

  MapSetHarness h;
  h.files.AddFile(writer.Build());
  h.storage.values = {{"PreferredWorldRegion", 7}, {"PreferredVehicleType", 2}};
  h.Open();

  const MapFilesInfo* info = h.set.GetInfo();
  ASSERT_TRUE(info->IsUsable());
  EXPECT_TRUE(h.set.IsOpened());
  EXPECT_EQ(info->levelCount, 4u);
  EXPECT_EQ(info->firstTotal, 11);
  EXPECT_EQ(info->secondTotal, 22);
  EXPECT_EQ(info->largestBlockSize, 4096u);
  const MapFileEntry* entry = info->GetEntries().GetAt(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->IsOpen());
  const MapFileHeader* header = entry->GetHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->bounds, IntRect(-1000, 2000, 3000, -4000));
  EXPECT_EQ(header->flags, kMapFlagOverviewCompressed);
  EXPECT_EQ(header->worldRegion, 7);
  EXPECT_EQ(header->vehicleType, 2);
  ASSERT_NE(entry->GetDirectory(), nullptr);
  // Word 0 holds the number of tree levels and word 1 the offset of the root page, in the order
  // SetObjectIndex took them.
  EXPECT_EQ(entry->GetDirectory()->Word(0), 2u);
  EXPECT_EQ(entry->GetDirectory()->Word(1), root.offset);
  ASSERT_NE(entry->GetLevelTable(), nullptr);
  // Table entries are 4 bytes each, little-endian: byte 0 is the first threshold, byte 8 the third
  // (400), and byte 12 the fourth, which was not set.
  EXPECT_EQ(ReadU32Le(entry->GetLevelTable() + 0), 100u);
  EXPECT_EQ(ReadU32Le(entry->GetLevelTable() + 8), 400u);
  EXPECT_EQ(ReadU32Le(entry->GetLevelTable() + 12), kMapLevelUnused);
  ASSERT_NE(entry->GetCountryTable(), nullptr);
  // The count of countries is a 16-bit value that starts at byte 1 of the table. Two countries
  // were added, so it reads 2.
  EXPECT_EQ(ReadU16Le(entry->GetCountryTable() + 1), 2);
  EXPECT_EQ(h.set.GetRegionVehicleTypes(), (std::vector<RegionVehiclePair>{{7, 2}}));
}

TEST(MapFileSetTest, EmptyListOpensUnusable) {
  MapSetHarness h;
  h.Open();
  EXPECT_TRUE(h.set.IsOpened());
  EXPECT_EQ(h.set.GetInfo()->GetEntries().GetCount(), 0u);
  EXPECT_TRUE(h.set.GetRegionVehicleTypes().empty());
  // Opening an empty list succeeds as an operation, but the state stays at its initial value
  // because there was no file that could change it.
  EXPECT_EQ(h.set.GetInfo()->state, MapFilesInfo::kNotOpened);
}

// Files A (region 3, every vehicle type), B (region 3, vehicle type 2), C (region 5, type 1).
TEST(MapFileSetTest, PreferencesChooseAmongFiles) {
  struct Case {
    const char* name;
    // Stored values are put in place before Open, which reads them to pick the pair.
    std::map<std::string, std::uint32_t> stored;
    std::vector<RegionVehiclePair> pairs;
    std::vector<bool> used;  // A, B, C
  };
  // The preferred pair changes places with the first one, and the rest stay where they are: with C
  // preferred, (3,0) (3,2) (5,1) becomes (5,1) (3,2) (3,0), not a rotated list. The first pair
  // then decides which files open. A has vehicle type 0 and so also serves (3,2), while B does not
  // serve (3,0). A region stored without a vehicle type is ignored.
  const Case cases[] = {
      {"no preference", {}, {{3, 0}, {3, 2}, {5, 1}}, {true, false, false}},
      {"B preferred", {{"PreferredWorldRegion", 3}, {"PreferredVehicleType", 2}}, {{3, 2}, {3, 0}, {5, 1}},
       {true, true, false}},
      {"C preferred", {{"PreferredWorldRegion", 5}, {"PreferredVehicleType", 1}}, {{5, 1}, {3, 2}, {3, 0}},
       {false, false, true}},
      {"pair no file offers", {{"PreferredWorldRegion", 9}, {"PreferredVehicleType", 9}}, {{3, 0}, {3, 2}, {5, 1}},
       {true, false, false}},
      {"already first", {{"PreferredWorldRegion", 3}, {"PreferredVehicleType", 0}}, {{3, 0}, {3, 2}, {5, 1}},
       {true, false, false}},
      {"only one value stored", {{"PreferredWorldRegion", 5}}, {{3, 0}, {3, 2}, {5, 1}}, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapSetHarness h;
    // The counts 1, 10 and 100 make each sum name its files: with B preferred, A and B are open
    // and the total is 11.
    h.files.AddFile(BuildUsableMap({.region = 3, .vehicleType = 0, .firstCount = 1}));
    h.files.AddFile(BuildUsableMap({.region = 3, .vehicleType = 2, .firstCount = 10}));
    h.files.AddFile(BuildUsableMap({.region = 5, .vehicleType = 1, .firstCount = 100}));
    h.storage.values = c.stored;
    h.Open();
    EXPECT_EQ(h.set.GetRegionVehicleTypes(), c.pairs);
    int expectedTotal = 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(h.set.GetInfo()->GetEntries().GetAt(i)->IsOpen(), c.used[i]) << "file " << i;
      // Only files in use add to the total, so a closed file whose count slipped in would be
      // noticed.
      if (c.used[i]) expectedTotal += i == 0 ? 1 : i == 1 ? 10 : 100;
    }
    EXPECT_EQ(h.set.GetInfo()->firstTotal, expectedTotal);
    EXPECT_TRUE(h.set.GetInfo()->IsUsable());
  }
}

TEST(MapFileSetTest, WrittenPreferencesTakeEffectAtNextOpen) {
  MapSetHarness h;
  h.files.AddFile(BuildUsableMap({.region = 3}));
  h.files.AddFile(BuildUsableMap({.region = 5}));
  h.Open();
  EXPECT_TRUE(h.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());
  // Written while the set is open. The choice is read back from storage below, and its effect on
  // the files is tested with a second set.
  h.set.WritePreferences(5, 0);
  RegionVehiclePair pair;
  EXPECT_TRUE(h.set.ReadPreferences(pair));
  EXPECT_EQ(pair, (RegionVehiclePair{5, 0}));

  // A second harness with the same files plays the part of the next program start. Only the stored
  // values are carried over.
  MapSetHarness again;
  again.files.AddFile(BuildUsableMap({.region = 3}));
  again.files.AddFile(BuildUsableMap({.region = 5}));
  // This has to come before Open, because the pair is chosen while opening.
  again.storage.values = h.storage.values;
  again.Open();
  EXPECT_FALSE(again.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());
  EXPECT_TRUE(again.set.GetInfo()->GetEntries().GetAt(1)->IsOpen());
}

// A usable map of the region whose header carries the identification.
std::vector<std::uint8_t> NamedMap(std::uint8_t region, const std::string& identification) {
  std::vector<std::uint8_t> bytes = BuildUsableMap({.region = region});
  // The identification is written in place into the finished bytes, so the size of the file and
  // the offsets of its tables stay valid.
  MapFileName::Write(bytes.data(), identification, 0);
  return bytes;
}

// Files A and B of region 3 (each its own identification), C of region 5. A chosen map makes its
// region the one in use and, of that region, only its files; an unknown one changes nothing.
TEST(MapFileSetTest, TheChosenMapIsTheOnlyOneInUseAtTheNextOpen) {
  struct Case {
    const char* chosen;
    // What WritePreferredMap should return. For an unknown name it is false, nothing is stored,
    // and the next start opens both files of region 3 as it would without a choice.
    bool written;
    std::vector<bool> used;  // A, B, C
  };
  const Case cases[] = {
      {"BETA_2020", true, {false, true, false}},
      {"GAMMA_2020", true, {false, false, true}},
      {"ALPHA_2020", true, {true, false, false}},
      {"NOWHERE_1999", false, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    TestEngineStorage stored;
    // The first round stores the choice and the second opens the files with it. The storage
    // outlives the harness of each round, as it would outlive the program.
    for (int start = 0; start < 2; ++start) {
      MapSetHarness h;
      h.files.AddFile(NamedMap(3, "ALPHA_2020"));
      h.files.AddFile(NamedMap(3, "BETA_2020"));
      h.files.AddFile(NamedMap(5, "GAMMA_2020"));
      // Empty in the first round; in the second it holds what the first one wrote.
      h.storage = stored;
      h.Open();
      if (start == 0) {
        EXPECT_EQ(h.set.WritePreferredMap(c.chosen), c.written);
        stored = h.storage;
        continue;
      }
      for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(h.set.GetInfo()->GetEntries().GetAt(i)->IsOpen(), c.used[i]) << "file " << i;
      }
      EXPECT_TRUE(h.set.GetInfo()->IsUsable());
      // A refused name must not be readable afterwards, so the unknown map gives an empty string.
      EXPECT_EQ(h.set.ReadPreferredMap(), c.written ? c.chosen : "");
    }
  }
}

// The region screen chose another region after the map choice: the region's files are all used.
TEST(MapFileSetTest, ALaterRegionChoiceOutranksTheChosenMapOfAnotherRegion) {
  MapSetHarness h;
  h.files.AddFile(NamedMap(3, "ALPHA_2020"));
  h.files.AddFile(NamedMap(5, "GAMMA_2020"));
  h.files.AddFile(NamedMap(5, "DELTA_2020"));
  h.Open();
  ASSERT_TRUE(h.set.WritePreferredMap("ALPHA_2020"));
  // Written after the map choice, so the two disagree: the chosen map belongs to region 3, the
  // chosen region is 5.
  h.set.WritePreferences(5, 0);
  h.Reopen();
  const MapFileEntryArray& entries = h.set.GetInfo()->GetEntries();
  // The chosen map itself stays closed, and it does not narrow region 5 down to one file either:
  // both of that region's files open.
  EXPECT_FALSE(entries.GetAt(0)->IsOpen());
  EXPECT_TRUE(entries.GetAt(1)->IsOpen());
  EXPECT_TRUE(entries.GetAt(2)->IsOpen());
  // Clearing the choice leaves the region's files as they are.
  EXPECT_TRUE(h.set.WritePreferredMap(""));
  EXPECT_EQ(h.set.ReadPreferredMap(), "");
}

TEST(MapFileSetTest, EmptyDirectoryCountsButDoesNotOfferAPair) {
  MapSetHarness h;
  // Without a directory there is nothing to search, so the file gives no pair, and a set made of
  // it alone is not usable.
  h.files.AddFile(BuildUsableMap({.firstCount = 7, .secondCount = 70, .largestBlockSize = 9000, .directory = false}));
  h.Open();
  EXPECT_TRUE(h.set.GetRegionVehicleTypes().empty());
  EXPECT_FALSE(h.set.GetInfo()->IsUsable());

  MapSetHarness both;
  MapFileWriter emptyDirectory;
  emptyDirectory.SetRegion(3, 0);
  emptyDirectory.SetCounts(7, 70);
  emptyDirectory.SetObjectIndex(0, 0);  // written, but both words 0
  both.files.AddFile(emptyDirectory.Build());
  both.files.AddFile(BuildUsableMap({.firstCount = 5, .secondCount = 50, .largestBlockSize = 100}));
  both.Open();
  EXPECT_TRUE(both.set.GetInfo()->IsUsable());
  // The file with the empty directory still adds its block counts: 7 + 5 = 12 and 70 + 50 = 120.
  EXPECT_EQ(both.set.GetInfo()->firstTotal, 12);
  EXPECT_EQ(both.set.GetInfo()->secondTotal, 120);
  EXPECT_EQ(both.set.GetRegionVehicleTypes(), (std::vector<RegionVehiclePair>{{3, 0}}));
}

// Header block counts come from outside: each is held to what its file's size can hold (a
// negative one counts as none), and the totals of several files are summed without overflow.
TEST(MapFileSetTest, BlockCountsAreHeldToWhatTheFilesCanHold) {
  MapSetHarness h;
  const std::vector<std::uint8_t> huge = BuildUsableMap({.firstCount = 0x7FFFFFFF, .secondCount = 0x10000000});
  // The smallest 32-bit value is written as a subtraction because the literal 0x80000000 would be
  // unsigned and could not be negated to it.
  const std::vector<std::uint8_t> negative = BuildUsableMap({.firstCount = -0x7FFFFFFF - 1, .secondCount = -1});
  h.files.AddFile(huge);
  h.files.AddFile(huge);
  h.files.AddFile(negative);
  h.Open();
  ASSERT_TRUE(h.set.GetInfo()->IsUsable());
  // Each huge count is cut to its file's size in bytes and the negative file adds 0, so the sum is
  // twice the size. Adding 0x7FFFFFFF twice would not fit into 32 signed bits.
  EXPECT_EQ(h.set.GetInfo()->firstTotal, static_cast<std::int32_t>(2 * huge.size()));
  EXPECT_EQ(h.set.GetInfo()->secondTotal, static_cast<std::int32_t>(2 * huge.size()));
}

// Every damaged file is dropped without a crash; a good file beside it still makes the set usable.
TEST(MapFileSetTest, RejectsTruncatedAndCorruptedFiles) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes good = BuildUsableMap({});
  const MapFileHeader goodHeader = MapFileHeader::Decode(good.data());
  // Gives a copy of the good file with one 32-bit header field overwritten, so each case differs
  // from a usable file in that field alone.
  auto patched = [&good](std::uint32_t at, std::uint32_t value) {
    Bytes b = good;
    WriteU32Le(b.data() + at, value);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    // False lists the file without letting it be opened, even though its bytes are good.
    bool present;
    // The state expected when the file is the only one. Version and level count have states of
    // their own; other damage leaves the set as not opened.
    int stateAlone;
  };
  // The offsets near the top of the 32-bit range test the bounds check itself: 0xFFFFFFF0 plus a
  // directory of 100 bytes would wrap to 84 and look as if it lay inside the file. The level table
  // size 36 means nine entries of 4 bytes, one more than the eight levels allowed.
  const Case cases[] = {
      {"missing file", good, false, MapFilesInfo::kNotOpened},
      {"empty file", {}, true, MapFilesInfo::kNotOpened},
      {"header cut short", Bytes(good.begin(), good.begin() + 300), true, MapFilesInfo::kNotOpened},
      {"tables cut off", Bytes(good.begin(), good.begin() + kMapFileHeaderSize), true, MapFilesInfo::kNotOpened},
      {"version 31", patched(MapFileHeader::kVersionAt, 31), true, MapFilesInfo::kWrongVersion},
      {"directory beyond the file", patched(MapFileHeader::kDirectoryOffsetAt, 1u << 20), true,
       MapFilesInfo::kNotOpened},
      {"directory offset wraps", patched(MapFileHeader::kDirectoryOffsetAt, 0xFFFFFFF0u), true,
       MapFilesInfo::kNotOpened},
      {"directory runs past the end", patched(MapFileHeader::kDirectoryOffsetAt, std::uint32_t(good.size()) - 100),
       true, MapFilesInfo::kNotOpened},
      {"country table size absurd", patched(MapFileHeader::kCountryTableSizeAt, 0xFFFFFFFFu), true,
       MapFilesInfo::kNotOpened},
      {"country table beyond the file", patched(MapFileHeader::kCountryTableOffsetAt, 1u << 24), true,
       MapFilesInfo::kNotOpened},
      {"country table longer than the file", patched(MapFileHeader::kCountryTableSizeAt, 100000), true,
       MapFilesInfo::kNotOpened},
      {"level table of nine entries", patched(MapFileHeader::kLevelTableSizeAt, 36), true, MapFilesInfo::kNotOpened},
      // The index directory holds the roots of eight levels: a larger count is refused at once
      // (searches used to run once per counted level, 2^31 times for the last two).
      {"nine levels", patched(MapFileHeader::kLevelCountAt, 9), true, MapFilesInfo::kBadLevelCount},
      {"level count 0x7FFFFFFF", patched(MapFileHeader::kLevelCountAt, 0x7FFFFFFFu), true,
       MapFilesInfo::kBadLevelCount},
      {"level count 0x80000000", patched(MapFileHeader::kLevelCountAt, 0x80000000u), true,
       MapFilesInfo::kBadLevelCount},
      {"level table beyond the file",
       [&] {
         // The size 32 is valid for eight entries, so only the offset is at fault. 0x7FFFFFF0 + 32
         // is 0x80000010, which also leaves the signed range.
         Bytes b = patched(MapFileHeader::kLevelTableSizeAt, 32);
         WriteU32Le(b.data() + MapFileHeader::kLevelTableOffsetAt, 0x7FFFFFF0u);
         return b;
       }(),
       true, MapFilesInfo::kNotOpened},
  };
  // The directory cases prove something only if the good file has a directory to begin with.
  ASSERT_NE(goodHeader.directoryOffset, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      MapSetHarness alone;
      alone.files.AddFile(c.bytes, c.present);
      alone.Open();
      EXPECT_FALSE(alone.set.GetInfo()->IsUsable());
      EXPECT_EQ(alone.set.GetInfo()->state, c.stateAlone);
      EXPECT_FALSE(alone.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());
      // A rejected file must not keep a table, since callers take a null directory as the sign
      // that there is nothing to search.
      EXPECT_EQ(alone.set.GetInfo()->GetEntries().GetAt(0)->GetDirectory(), nullptr);
      // Closing has to work for a set in which no file was opened.
      alone.set.Close();
    }
    MapSetHarness mixed;
    // The damaged file comes first, so opening has to go on past it to reach the good one.
    mixed.files.AddFile(c.bytes, c.present);
    mixed.files.AddFile(good);
    mixed.Open();
    EXPECT_TRUE(mixed.set.GetInfo()->IsUsable());
    EXPECT_FALSE(mixed.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());
    EXPECT_TRUE(mixed.set.GetInfo()->GetEntries().GetAt(1)->IsOpen());
  }
}

TEST(MapFileSetTest, CloseClosesEveryFileAndFreesTables) {
  MapSetHarness h;
  h.files.AddFile(BuildUsableMap({}));
  h.files.AddFile(BuildUsableMap({.region = 4}));
  h.Open();
  h.set.Close();
  EXPECT_FALSE(h.set.IsOpened());
  EXPECT_EQ(h.files.closes, 2);
  // The entry stays in the list after closing, but its header is gone, so header pointers taken
  // earlier must not be used any more.
  EXPECT_EQ(h.set.GetInfo()->GetEntries().GetAt(0)->GetHeader(), nullptr);
  h.set.Close();  // a second close does nothing
  EXPECT_EQ(h.files.closes, 2);
}

}  // namespace
