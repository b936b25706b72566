// Damaged block parts must end every request of the map data server cleanly: no read outside a
// part, no crash, every block reference given back, and no request left behind.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/map/MapBytes.h"
#include "support/MapServerFixture.h"

namespace {

using Town = TownMap;
using Bytes = std::vector<std::uint8_t>;
using Block = MapFileWriter::IndexedBlock;

// One way to damage the file. The change is made in place before the server opens the file, and
// the block entry gives the offsets of the three parts.
struct Damage {
  const char* what;
  std::function<void(Bytes& file, const Block& p)> apply;
};

// Runs every kind of request on P's elements and around them.
void AskEverything(ServerHarness& h, NavJobCallback* callback) {
  MapDataServer& s = h.server;
  // P has four elements, so 4 and 5 ask for elements behind its last one.
  for (std::uint32_t e = 0; e < 6; ++e) {
    const std::uint32_t link = Town::Link(Town::kP, e);
    int flag = -1;
    std::uint8_t found = 0;
    std::uint32_t node = Town::Link(Town::kP, 1), polylines = 0;
    std::uint16_t count = 0;
    MapPointList* points = nullptr;
    // Reads finish at once in this test, so every submit must return 0, which means that the
    // request ended inside the call and no callback follows.
    EXPECT_EQ(s.SubmitElementPoints(link, &node, &found, &flag, &points, &polylines, 1, callback, nullptr, 0, 0), 0);
    MapDataServer::FreeElementLists(points);
    EXPECT_EQ(s.SubmitElementPath(link, &node, &found, 1, 1, 1, &flag, &points, &count, &polylines, 0, callback, nullptr,
                                  0, 0),
              0);
    MapDataServer::FreeElementLists(points);
    for (std::uint8_t direction : {0, 1}) {
      IdList* links = nullptr;
      ByteArray* weights = nullptr;
      EXPECT_EQ(s.SubmitLinkShape(link, direction, &links, &weights, &node, &flag, callback, nullptr, 0, 0), 0);
      MapDataServer::FreeLinkShapeResults(links, weights);
      LinkNodeRecord* record = nullptr;
      EXPECT_EQ(s.SubmitLinkRequest(link, direction, &flag, callback, nullptr, &record, 0, 0), 0);
      MapDataServer::FreeResultArray(record);
    }
    for (std::uint8_t selector : {0, 1, 255}) {
      RouteLinkInfo info;
      EXPECT_EQ(s.SubmitType8(link, selector, &flag, &info, callback, nullptr, 0, 0), 0);
    }
    MapNameRecordCopy name;
    EXPECT_EQ(s.SubmitElementScan(link, &flag, &name, callback, nullptr, 0, 0), 0);
    RunTableCopy runs;
    EXPECT_EQ(s.SubmitType7(link, &flag, &runs, callback, nullptr, 0, 0), 0);
  }
  for (const MapPoint& p : {MapPoint(150, 515), MapPoint(300, 520), MapPoint(600, 740), MapPoint(-3000, 9000)}) {
    for (std::int16_t heading : {std::int16_t{367}, std::int16_t{90}}) {
      int flag = -1;
      NearestRoadResultArray* results = nullptr;
      EXPECT_EQ(s.SubmitNearestRoad(p, heading, 0, &flag, &results, callback, nullptr, 0, 0), 0);
      ASSERT_NE(results, nullptr);
      // Flag 0 goes together with exactly one result. When nothing is found the array still exists
      // and has to be freed as well.
      EXPECT_EQ(flag == 0, results->size() == 1);
      MapDataServer::FreeResultArray(results);
    }
  }
}

TEST(MapServerDamageTest, DamagedPartsEndEveryRequestCleanly) {
  const auto fill = [](Bytes& file, std::uint32_t at, std::uint32_t n, std::uint8_t value) {
    // The loop stops at the end of the file, so a long fill cannot write outside the buffer. It
    // may run on into the part that follows.
    for (std::uint32_t i = 0; i < n && at + i < file.size(); ++i) file[at + i] = value;
  };
  // In the geometry part byte 20 holds flags, 21 the coordinate step, 22 and 23 the node and
  // element counts, and from 24 on there is one 16-bit offset per element. The attribute part
  // starts with the 16-bit offset of its entry table and has the entry count at byte 2.
  const Damage damages[] = {
      {"element offsets past the part", [&](Bytes& f, const Block& p) { fill(f, p.geometry.offset + 24, 8, 0xFF); }},
      {"element count beyond the table", [&](Bytes& f, const Block& p) { f[p.geometry.offset + 23] = 255; }},
      {"node count beyond the part", [&](Bytes& f, const Block& p) { f[p.geometry.offset + 22] = 255; }},
      {"zero coordinate step", [&](Bytes& f, const Block& p) { f[p.geometry.offset + 21] = 0; }},
      {"wide coordinates in a narrow part", [&](Bytes& f, const Block& p) { f[p.geometry.offset + 20] |= 1; }},
      {"255 deltas in the first polyline",
       [&](Bytes& f, const Block& p) { f[p.geometry.offset + ReadU16Le(&f[p.geometry.offset + 24]) + 4] = 255; }},
      {"255 polylines in every element",
       [&](Bytes& f, const Block& p) {
         // Element offsets count from the start of the part. For element 2 the offset is read at
         // 24 + 4 = 28, and the byte after the element's first is its polyline count.
         for (std::uint32_t e = 0; e < 4; ++e) f[p.geometry.offset + ReadU16Le(&f[p.geometry.offset + 24 + 2 * e]) + 1] = 255;
       }},
      {"entry table past the part", [&](Bytes& f, const Block& p) { fill(f, p.attributes.offset, 2, 0xFF); }},
      {"255 entries", [&](Bytes& f, const Block& p) { f[p.attributes.offset + 2] = 255; }},
      {"node records past the part", [&](Bytes& f, const Block& p) { fill(f, p.attributes.offset + 6, 128, 0xFF); }},
      {"every node outside the block",
       [&](Bytes& f, const Block& p) {
         // The entry table has 8 bytes per element, and the two low bits of byte 5 are set in each
         // entry.
         const std::uint32_t table = ReadU16Le(&f[p.attributes.offset]);
         for (std::uint32_t e = 0; e < 4; ++e) f[p.attributes.offset + table + 8 * e + 5] |= 0x03;
       }},
      {"name records past the part", [&](Bytes& f, const Block& p) { fill(f, p.names.offset + 5, 12, 0xFF); }},
  };
  std::vector<Damage> all(std::begin(damages), std::end(damages));
  // And bytes flipped at random in all three parts.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    all.push_back({"random bytes", [seed](Bytes& f, const Block& p) {
                     // The seed is fixed, so a failing case comes back the same in the next run.
                     // Each seed writes 18 bytes, six per part, and the remainder keeps every
                     // position inside its part.
                     std::mt19937 random(seed);
                     for (const StoredBlock& part : {p.geometry, p.attributes, p.names}) {
                       for (int i = 0; i < 6; ++i) f[part.offset + random() % part.storedSize] = static_cast<std::uint8_t>(random());
                     }
                   }});
  }
  for (const Damage& d : all) {
    SCOPED_TRACE(d.what);
    std::vector<Block> blocks;
    // Every case starts from a fresh file. The block entries are not changed, so the server still
    // finds the parts and reads the damaged bytes.
    Bytes file = Town::Build({}, &blocks);
    d.apply(file, blocks[0]);
    ServerHarness h({file});
    h.AddBlocks(blocks);
    WaitingCallback callback;
    AskEverything(h, &callback);
    // No request was pending, so a single callback would already be an error.
    EXPECT_EQ(callback.Count(), 0u);
    EXPECT_EQ(h.server.GetRequestCount(), 0u);
    // Requests that gave up halfway through damaged data must have returned the blocks they had
    // loaded.
    EXPECT_EQ(h.HeldReferences(), 0);
  }
}

}  // namespace
