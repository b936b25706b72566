// The map file writer: header bytes at their offsets, block layout, LZMA blocks with their real
// size, and nothing written where no reader reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/map/LzmaBlock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileHeader.h"
#include "tools/mapwriter/CityRecordWriter.h"
#include "tools/mapwriter/LzmaBlockEncoder.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The checks read the built bytes at literal offsets instead of going through Decode, so a wrong
// offset shared by the writer and the decoder would still show. Decode is compared once, at the
// end.
TEST(MapFileWriterTest, HeaderFieldsLieAtTheirOffsets) {
  MapFileWriter w;
  w.SetBounds(IntRect(-5, 6, 7, -8));
  w.SetRegion(12, 3);
  w.SetCompressedKinds(false, true);
  w.SetLevelCount(6);
  w.SetCounts(-2, 9);
  w.SetLargestBlockSize(8192);
  const Bytes file = w.Build();
  // With no block or table added, Build returns the header alone. ASSERT stops the test on another
  // size, because the reads below index as far as byte 475.
  ASSERT_EQ(file.size(), kMapFileHeaderSize);
  EXPECT_EQ(ReadU32Le(&file[4]), 32u);
  EXPECT_EQ(ReadU32Le(&file[32]), 8192u);
  EXPECT_EQ(ReadU32Le(&file[36]), 6u);
  EXPECT_EQ(ReadI32Le(&file[40]), -2);
  // The first and last of IntRect's four arguments, 12 bytes apart, which leaves room for just the
  // other two 32-bit values between them.
  EXPECT_EQ(ReadI32Le(&file[300]), -5);
  EXPECT_EQ(ReadI32Le(&file[312]), -8);
  // The flags share one word: (false, true) arrives as 2, the second flag being bit 1.
  EXPECT_EQ(ReadU32Le(&file[316]), 2u);
  EXPECT_EQ(file[320], 12);
  EXPECT_EQ(file[322], 3);
  // The second argument of SetCounts; the first lies far away from it, at 40.
  EXPECT_EQ(ReadI32Le(&file[336]), 9);
  // No directory, country table or level table was asked for.
  for (std::uint32_t at : {12u, 16u, 20u, 24u, 28u}) EXPECT_EQ(ReadU32Le(&file[at]), 0u) << at;
  // Bytes of no field stay 0.
  for (std::uint32_t at : {0u, 8u, 44u, 171u, 204u, 299u, 321u, 323u, 324u, 340u, 475u}) {
    EXPECT_EQ(file[at], 0) << at;
  }
  EXPECT_EQ(MapFileHeader::Decode(file.data()), w.Header());
}

TEST(MapFileWriterTest, BlocksFollowTheHeaderAndTablesFollowTheBlocks) {
  MapFileWriter w;
  const StoredBlock a = w.AddRawBlock(Bytes(100, 1));
  const StoredBlock b = w.AddRawBlock(Bytes(50, 2));
  // The index refers to its block by file offset, so the block has to be added first to learn that
  // offset.
  w.SetObjectIndex(3, a.offset);
  w.AddCountry(49);
  ASSERT_TRUE(w.SetLevelThresholds({10, 20}));
  EXPECT_EQ(a, (StoredBlock{kMapFileHeaderSize, 100, false}));
  EXPECT_EQ(b, (StoredBlock{kMapFileHeaderSize + 100, 50, false}));
  EXPECT_EQ(b.Key(4), BlockKey(4, kMapFileHeaderSize + 100, 50));

  const Bytes file = w.Build();
  const MapFileHeader h = MapFileHeader::Decode(file.data());
  // 100 + 50 block bytes, then the directory at once, without padding.
  EXPECT_EQ(h.directoryOffset, kMapFileHeaderSize + 150);
  EXPECT_EQ(ReadU32Le(&file[h.directoryOffset]), 3u);
  EXPECT_EQ(ReadU32Le(&file[h.directoryOffset + 4]), a.offset);
  EXPECT_EQ(h.countryTableOffset, h.directoryOffset + kMapIndexDirectorySize);
  EXPECT_EQ(ReadU16Le(&file[h.countryTableOffset + 1]), 1);
  // The entry's position is stored relative to the start of the country table, not of the file.
  const std::uint16_t entry = ReadU16Le(&file[h.countryTableOffset + 3]);
  EXPECT_EQ(file[h.countryTableOffset + entry + 20], 49);
  EXPECT_EQ(h.levelTableSize, kMapLevelTableSize);
  // Thresholds take 4 bytes each: 20, the second, lies at 4, and the first slot without a
  // threshold, at 8, holds the unused mark.
  EXPECT_EQ(ReadU32Le(&file[h.levelTableOffset + 4]), 20u);
  EXPECT_EQ(ReadU32Le(&file[h.levelTableOffset + 8]), kMapLevelUnused);
  EXPECT_EQ(h.levelTableOffset + kMapLevelTableSize, file.size());
  // The last byte of one block and the first byte of the next: their different fill values show
  // that neither runs into the other.
  EXPECT_EQ(file[a.offset + 99], 1);
  EXPECT_EQ(file[b.offset], 2);
}

TEST(MapFileWriterTest, LevelTableHoldsAtMostEightThresholds) {
  MapFileWriter w;
  // A refused list must leave the writer as it was: the table size stays 0, and the same writer
  // then takes eight, the exact limit.
  EXPECT_FALSE(w.SetLevelThresholds({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(MapFileHeader::Decode(w.Build().data()).levelTableSize, 0u);
  EXPECT_TRUE(w.SetLevelThresholds({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(MapFileWriterTest, LzmaBlocksCarryTheirRealSizeAndDecode) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 gen(7);
  Bytes noise(100000);
  for (auto& v : noise) v = static_cast<std::uint8_t>(gen());
  // The edge cases of the encoder: nothing at all, a single byte, a long run that shrinks greatly,
  // and noise that hardly shrinks.
  const Bytes contents[] = {Bytes(), Bytes(1, 42), Bytes(200000, 0), noise};
  for (const Bytes& content : contents) {
    SCOPED_TRACE(content.size());
    const Bytes stored = EncodeLzmaBlock(content);
    ASSERT_GE(stored.size(), kLzmaHeaderSize);
    // An LZMA header has one properties byte and four bytes of dictionary size, then the 64-bit
    // uncompressed size at 5.
    EXPECT_EQ(ReadU64Le(&stored[5]), content.size());
    std::uint32_t size = 0;
    ASSERT_TRUE(LzmaUncompressedSize(stored.data(), static_cast<std::uint32_t>(stored.size()), size));
    ASSERT_EQ(size, content.size());
    // One byte more than the content, as a guard that the decoder must leave at 0xCC. It also
    // gives the empty content a buffer of one byte.
    Bytes out(size + 1, 0xCC);
    EXPECT_TRUE(DecodeLzmaBlock(stored.data(), static_cast<std::uint32_t>(stored.size()), out.data(), size));
    EXPECT_TRUE(std::equal(content.begin(), content.end(), out.begin()));
    EXPECT_EQ(out[size], 0xCC) << "nothing written beyond the declared size";
  }
}

TEST(MapFileWriterTest, CompressedBlockIsStoredAsTheEncoderMadeIt) {
  MapFileWriter w;
  const Bytes content(5000, 9);
  const StoredBlock block = w.AddCompressedBlock(content);
  EXPECT_TRUE(block.compressed);
  const Bytes file = w.Build();
  // Encoding the same content a second time works as a reference because the encoder gives equal
  // output for equal input.
  const Bytes stored = EncodeLzmaBlock(content);
  ASSERT_EQ(block.storedSize, stored.size());
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), file.begin() + block.offset));
}

TEST(MapFileWriterTest, WriteFileWritesWhatBuildReturns) {
  MapFileWriter w;
  w.SetRegion(1, 0);
  w.AddCompressedBlock(Bytes(3000, 4));
  w.AddCountry(27);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velomar_writer_" + std::to_string(::getpid()) + ".psf");
  ASSERT_TRUE(w.WriteFile(path.string()));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  // Build runs here after WriteFile has already laid out the file, so this also checks that laying
  // it out again gives the same bytes.
  EXPECT_EQ(written, w.Build());
  EXPECT_FALSE(w.WriteFile("/nonexistent-folder/x.psf"));
}

// The same blocks and tables, written in memory and spooled: a file of every part the writer lays
// out behind the blocks (index trees, directory, tables, record and object block indexes, the
// padding for the largest attribute part).
void FillWriter(MapFileWriter& w) {
  w.SetRegion(1, 0);
  w.SetCompressedKinds(true, true);
  w.SetLargestBlockSize(20000);
  w.AddCountry(27);
  // A failing ASSERT leaves this helper, not the test that called it, which then goes on with a
  // partly filled writer.
  ASSERT_TRUE(w.SetLevelThresholds({10, 20}));
  const StoredBlock raw = w.AddRawBlock(Bytes(700, 3));
  w.AddCompressedBlock(Bytes(3000, 4));
  EXPECT_NE(w.AddPoiBlock(Bytes(400, 5), IntRect(0, 100, 100, 0)), 0u);
  EXPECT_TRUE(w.AddOverviewBlock(1, Bytes(300, 6), IntRect(0, 200, 200, 0)));
  CityRecordSpec record;
  record.number = 1;
  CityPartSpec part;
  part.x = 10;
  part.y = 20;
  part.names = {{"ORT"}};
  record.parts.push_back(part);
  ASSERT_TRUE(w.AddCityRecord(27, record)) << w.Error();
  w.SetObjectIndex(1, raw.offset);
}

TEST(MapFileWriterTest, SpooledBlocksMakeTheFileBuildMakes) {
  MapFileWriter inMemory;
  FillWriter(inMemory);
  Bytes expected = inMemory.Build();
  expected[4] ^= 0xFF;  // what the header patch below changes

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velomar_spool_" + std::to_string(::getpid()) + ".psf");
  MapFileWriter spooled;
  // Spooling has to be switched on before FillWriter adds its first block; afterwards it is
  // refused.
  ASSERT_TRUE(spooled.SpoolBlocksTo(path.string()));
  FillWriter(spooled);
  Bytes built = spooled.Build();
  // The patch passed to FinishSpool reaches the file, not what Build returned before it, so the
  // same byte is flipped here by hand.
  built[4] ^= 0xFF;
  EXPECT_EQ(built, expected);
  std::uint64_t size = 0;
  // The callback changes the header bytes on their way to the file; the comparison with the
  // expected bytes fails if the change is lost.
  ASSERT_TRUE(spooled.FinishSpool([](std::uint8_t* header) { header[4] ^= 0xFF; }, size));
  std::ifstream in(path, std::ios::binary);
  const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  EXPECT_EQ(size, written.size());
  EXPECT_EQ(written, expected);
}

TEST(MapFileWriterTest, SpoolingStartsBeforeTheFirstBlockInAFolderThatExists) {
  MapFileWriter late;
  late.AddRawBlock(Bytes(10, 1));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velomar_spool_late_" + std::to_string(::getpid()) + ".psf");
  EXPECT_FALSE(late.SpoolBlocksTo(path.string()));
  // The refusal must come before the file is created, so that no empty file stays behind.
  EXPECT_FALSE(std::filesystem::exists(path));
  std::uint64_t size = 0;
  // Without a spool that was started, finishing reports failure.
  EXPECT_FALSE(late.FinishSpool({}, size));
  MapFileWriter nowhere;
  EXPECT_FALSE(nowhere.SpoolBlocksTo("/nonexistent-folder/x.psf"));
}

}  // namespace
