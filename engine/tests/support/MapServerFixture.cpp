/*
 * Writes a small map of hand-made blocks and runs a map data server over map files in memory.
 * TownMap::Build turns the block builders' parts into file bytes; the harness puts such bytes into
 * its file list, opens the set over them and connects the server. Background reads wait in that
 * list until CompleteReads finishes them, and WaitingCallback collects the server's answers under
 * a mutex, so that a test can wait for them from another thread. Blocks refer to each other by ids
 * that follow from the order of adding, so the builders and TownMap's constants have to change
 * together.
 */
#include "support/MapServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/map/MapBlock.h"
#include "tools/mapwriter/MapBlockWriter.h"

void WaitingCallback::OnDataReady(std::uintptr_t id, std::uintptr_t userValue, std::uintptr_t secondValue) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back({static_cast<int>(id), userValue, secondValue});
  }
  cv_.notify_all();
}

bool WaitingCallback::WaitFor(std::size_t n, unsigned milliseconds) {
  std::unique_lock<std::mutex> hold(mutex_);
  // The condition is checked before the first wait as well, so calls that came earlier count. The
  // list is not emptied between waits: n counts from the callback's creation.
  return cv_.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return calls_.size() >= n; });
}

std::size_t WaitingCallback::Count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return calls_.size();
}

std::vector<WaitingCallback::Call> WaitingCallback::Calls() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return calls_;
}

std::map<int, int> WaitingCallback::PerRequest() const {
  std::lock_guard<std::mutex> hold(mutex_);
  std::map<int, int> out;
  for (const Call& c : calls_) ++out[c.requestId];
  return out;
}

ServerHarness::ServerHarness(std::vector<std::vector<std::uint8_t>> files) {
  for (auto& bytes : files) h.files.AddFile(std::move(bytes));
  h.Open();
  // GoogleTest's ASSERT macros return from the function and do not compile in a constructor, hence
  // EXPECT: after a failure the setup goes on.
  EXPECT_TRUE(h.set.GetInfo()->IsUsable());
  budget.SetBudget(4000000);
  cache.Init();
  server.SetMapFiles(h.set.GetInfo());
  server.SetBlockCache(&cache);
  EXPECT_TRUE(server.CreateServices(&locks, &workers));
  EXPECT_TRUE(server.Connect());
  sizes = {kIndexPageSize, h.set.GetInfo()->largestBlockSize};
}

ServerHarness::~ServerHarness() {
  server.Disconnect();
  server.CancelAll();
}

void ServerHarness::CompleteReads() {
  for (std::uint32_t f = 0; f < h.files.GetCount(); ++f) {
    while (h.files.PendingReads() > 0) {
      const std::size_t before = h.files.PendingReads();
      h.files.CompleteRead(f);
      // A completed read can set off the next one. When the count has not gone down, the loop
      // turns to the next file and leaves what is still waiting for a later call.
      if (h.files.PendingReads() >= before) break;  // none of this file
    }
  }
}

int ServerHarness::HeldReferences() const {
  int held = 0;
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  for (std::uint32_t f = 0; f < const_cast<FakeMapFileList&>(h.files).GetCount(); ++f) {
    for (std::uint32_t offset : h.files.readOffsets) {
      // The cache key includes the stored size, which a read offset does not tell, so the known
      // sizes are tried at each offset.
      for (std::uint32_t size : sizes) {
        if (!seen.insert({offset, size}).second) continue;
        held += cache.GetReferenceCount(BlockKey(f, offset, size));
      }
    }
  }
  return held;
}

// Without these sizes HeldReferences would miss parts whose stored size is neither that of an
// index page nor that of the largest block.
void ServerHarness::AddBlocks(const std::vector<MapFileWriter::IndexedBlock>& blocks) {
  for (const MapFileWriter::IndexedBlock& b : blocks) {
    sizes.push_back(b.geometry.storedSize);
    sizes.push_back(b.names.storedSize);
  }
}

namespace {

MapBlockParts BuildP() {
  MapBlockWriter w;
  const int a = w.AddNode(100, 500), b = w.AddNode(300, 500), c = w.AddNode(300, 700), g = w.AddNode(700, 700);
  w.AddRoad(a, b, {.kind = 3, .speedOwn = 50, .speedAgainst = 50, .name = "Main Street"}, {{200, 520}});
  w.AddRoad(b, c, {.kind = 4, .speedOwn = 30, .speedAgainst = 0, .name = "North Road"});
  // The third road, so element 2, to which BuildQ links back. Its end is node 0 of block Q, and
  // (400,500) has to stay equal to that node's position there.
  w.AddRoadToExternal(b, TownMap::kNodeX, {400, 500}, {.kind = 2, .name = "Bridge Street"});

  // Element 3: two polylines with 1 and 2 intermediate points and attribute items.
  MapElementSpec e;
  e.kind = 5;
  e.bit3 = true;
  e.headerForm = 1;
  e.headerByte = 0x2A;
  e.value = 0xDEADBEEF;
  e.entry.SetSpeeds(20, 10);
  e.entry.SetByte4(false, 6, 1);
  e.entry.flags = MapAttributeEntry::kFlagJunctionSection;
  e.entry.SetLength(1234);
  e.firstNode = c;
  e.lastNode = g;
  e.names.main.push_back({"Ring", 0});
  MapPolylineSpec p0;
  p0.points = {{300, 700}, {400, 750}, {500, 750}};
  // The two polylines meet at (500,750), a plain point of the road and no node, so this one's end
  // and the next one's start are both marked that way.
  p0.lastIsNode = false;
  p0.byte0Bits = 0x18;  // bits 3-5: 3
  p0.lineAttribute = 2;
  p0.byte1Bits = 0x05;  // pass-over (bit 0) and flag 4 (bit 2)
  // A type 1 item (value 7), then a lane entry: count 2, values 3 and -2, one word, two items.
  p0.items = {0x81, 7,
              0x03, 16, 3, 0, 0xFE, 0xFF, 2, 1, 0x45, 0x23, 0x01, 0x00,
              0x02, 0x51,   // flag B: the value is word 0; codes 5 and 1
              0x31, 0x20};  // flag A clear (bit 0 set), value 3, codes 2 and 0
  MapPolylineSpec p1;
  p1.points = {{500, 750}, {600, 760}, {650, 720}, {700, 700}};
  p1.firstIsNode = false;
  p1.byte1Bits = 0x08;  // roundabout
  p1.items = {0x03, 10, 1, 0, 2, 0, 1, 0, 0x10, 0x44};  // count 1, no words, value 1, codes 4 and 4
  e.polylines = {p0, p1};
  w.AddElement(e);

  w.SetNodeKind(b, 4);
  // Turn data at b: the links meet in the slots 0 (e0), 1 (e1), 2 (e2).
  w.SetNodeMode(b, 1);
  w.SetTurnMask(b, 0, 0b110);
  w.SetTurnMask(b, 1, 0b001);
  w.SetTurnMask(b, 2, 0b000);
  w.SetNodeMode(c, 2);
  w.SetPartByte(9);
  w.SetNameCategory(2);
  w.AddRunItem(true, 2, {1, 2});
  w.AddRunItem(false, 3, {1, 2, 3, 4, 5});
  w.AddRunItem(true, 257);
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  return parts;
}

MapBlockParts BuildQ() {
  MapBlockWriter w;
  // x must be added first: TownMap::kNodeX names node 0 of this block.
  const int x = w.AddNode(400, 500), d = w.AddNode(700, 500), f = w.AddNode(400, 300);
  w.AddRoad(x, d, {.kind = 3, .name = "East Street"});
  w.AddRoad(f, x, {.kind = 4, .speedOwn = 0, .speedAgainst = 40, .name = "South Lane"});
  w.AddExternalLink(x, TownMap::Link(TownMap::kP, 2));
  w.SetNodeMode(x, 0);
  w.SetNodeKind(x, 3);
  w.SetNameCategory(2);
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  return parts;
}

MapBlockParts BuildS() {
  MapBlockWriter w;
  const int m = w.AddNode(-5000, -5000), n = w.AddNode(-4900, -5000);
  w.AddRoad(m, n, {.kind = 5, .name = "Far Road"});
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  return parts;
}

MapBlockParts BuildR() {
  MapBlockWriter w(10);
  const int m = w.AddNode(0, 3000), n = w.AddNode(2000, 3000);
  w.AddRoad(m, n, {.kind = 0, .name = "Motorway"});
  MapBlockParts parts;
  EXPECT_TRUE(w.Build(parts)) << w.Error();
  return parts;
}

}  // namespace

std::vector<std::uint8_t> TownMap::Build(const Options& options, std::vector<MapFileWriter::IndexedBlock>* blocks) {
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  w.SetLevelCount(options.levelCount);
  w.SetBlockIdBase(kBase);
  w.SetIndexPageCapacity(3);
  MapBlockOptions blockOptions;
  blockOptions.compressGeometry = options.compress;
  blockOptions.compressAttributes = options.compress;
  blockOptions.compressNames = options.compress;
  if (options.withLevel0) {
    MapBlockParts p = BuildP();
    // Changes the finished geometry bytes, so it has to happen before the block is added to the
    // file.
    if (options.mirroredSectors) p.geometry[MapBlockHead::kFlagsAt] |= 0x04;
    // Ids are given in the order of adding: 100, 101 and 102 here, then 103 below, with the level
    // 2 in the bits from 21 up.
    EXPECT_EQ(w.AddMapBlock(0, p, blockOptions), kP);
    EXPECT_EQ(w.AddMapBlock(0, BuildQ(), blockOptions), kQ);
    EXPECT_EQ(w.AddMapBlock(0, BuildS(), blockOptions), kS);
  } else {
    // Without the three level 0 blocks the base moves on to 103, so the motorway block keeps the
    // id kR.
    w.SetBlockIdBase(kBase + 3);
  }
  EXPECT_EQ(w.AddMapBlock(2, BuildR(), blockOptions), kR);
  if (blocks != nullptr) *blocks = w.Blocks();
  return w.Build();
}
