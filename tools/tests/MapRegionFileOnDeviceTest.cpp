// Map region files written to disk by the writer, found and read by the program's own host
// services (folder scan, file list, pool, locks), opened by the engine's file set and served by
// its block cache: the writer and the readers agree byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CriticalSectionLockable.h"
#include "app/HeapMemoryPool.h"
#include "app/HostMapFileList.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MapFileSet.h"
#include "platform/TestDeviceRoot.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Content(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed * 31 + i / 3);
  return b;
}

TEST(MapRegionFileOnDeviceTest, HostFindsWriterFilesAndTheCacheServesTheirBlocks) {
  ce::TestDeviceRoot root;
  const std::filesystem::path folder = std::filesystem::path(root.HostFolder()) / "MapRegions";
  std::filesystem::create_directories(folder);

  // Two files of one region holding the same blocks; both are used.
  std::vector<BlockKey> keys;
  const std::vector<Bytes> contents = {Content(20000, 1), Content(70000, 2), Content(300, 3)};
  for (const char* name : {"A.psf", "B.psf"}) {
    MapFileWriter writer;
    writer.SetRegion(4, 0);
    writer.SetCounts(1, 2);
    writer.AddCountry(49);
    keys = {writer.AddCompressedBlock(contents[0]).Key(0), writer.AddCompressedBlock(contents[1]).Key(0),
            writer.AddRawBlock(contents[2]).Key(0)};
    writer.SetObjectIndex(1, keys[0].offset);
    ASSERT_TRUE(writer.WriteFile((folder / name).string()));
  }
  std::filesystem::create_directories(folder / "NotAMap.psf");  // folders are not map files

  HostMapFileList list;
  list.AddFolderSource(u"\\MapRegions", u"*.psf");
  list.OpenSources();
  ASSERT_EQ(list.GetCount(), 2u);

  CriticalSectionLockable setLock, budgetLock, mainLock, releaseLock;
  MapFileSet set(&list, &setLock, nullptr);
  list.SetListener(&set);
  set.Open();
  ASSERT_TRUE(set.GetInfo()->IsUsable());
  EXPECT_EQ(set.GetInfo()->firstTotal, 2);
  EXPECT_EQ(set.GetInfo()->secondTotal, 4);

  HeapMemoryPool pool;
  MemoryBudgetCache budget(&pool, &budgetLock);
  budget.SetBudget(4000000);
  MapFileReader reader(&set);
  BlockCache cache(&reader, &budget, &mainLock, &releaseLock);
  cache.Init();
  for (std::uint32_t file = 0; file < 2; ++file) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      BlockKey key = keys[i];
      key.fileIndex = file;
      SCOPED_TRACE(key);
      const std::uint8_t* data = nullptr;
      BlockHandle handle = 0;
      ASSERT_EQ(cache.GetBlock(key, &data, &handle, 0, nullptr, {}), kMapDataReady);
      EXPECT_TRUE(std::equal(contents[i].begin(), contents[i].end(), data));
      cache.ReleaseByData(data);
    }
  }
  // A block that the index would place beyond the end of the file fails alone.
  const std::uint8_t* data = nullptr;
  BlockHandle handle = 0;
  EXPECT_EQ(cache.GetBlock(BlockKey(0, 1u << 24, 100), &data, &handle, 0, nullptr, {}), kMapDataDamaged);
  EXPECT_TRUE(set.GetInfo()->GetEntries().GetAt(0)->IsOpen());

  budget.Clear();
  set.Close();
}

}  // namespace
