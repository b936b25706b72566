/*
 * Checks the jobs that turn a street reference or a bare link into a name and a midpoint, and the
 * result node that does both for a street index hit. The fixture serves one small map built in
 * memory; a job is started with the server, stepped until done and then asked for its results.
 * References reach the jobs through an encoded place record, so a test builds a StreetEntry and
 * passes on the street codes the writer gave back. The later tests use background reads, which
 * leave a started job waiting, to check wake-ups, restarts and deletion.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "search/MapObjectDetailJob.h"
#include "search/MapObjectNameJob.h"
#include "search/NameIndex.h"
#include "search/NameResultNode.h"
#include "search/CharTrieNode.h"
#include "search/SpellerNode.h"
#include "tools/mapwriter/NameIndexWriter.h"
#include "support/MapServerFixture.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "search/CityRecord.h"
#include "tools/mapwriter/CityRecordWriter.h"

namespace {

// Both ends count as nodes unless told otherwise. The flags matter for e2, whose two polylines
// meet at a bend inside the element and not at a node.
MapPolylineSpec Polyline(std::vector<MapPoint> points, bool firstIsNode = true, bool lastIsNode = true) {
  MapPolylineSpec p;
  p.points = std::move(points);
  p.firstIsNode = firstIsNode;
  p.lastIsNode = lastIsNode;
  return p;
}

// One road block of three elements:
//
//   y
//   500                  (200,500)
//                            |  e2, second polyline
//   300   (100,300) --- (200,300)      e2, first polyline
//   100   (100,100) ------------ (300,100)   e0: every name list, code pair 1
//   100                                     e1 (500,100) -- (600,100): typed names only, no pair
struct MapObjectJobStreetMap {
  static constexpr std::uint32_t kBase = 300;
  static constexpr std::uint32_t kPairHigh = 7;   // city record number
  static constexpr std::uint32_t kPairLow = 3;    // part table index
  static constexpr std::uint8_t kCategory = 5;
  // Packs the block id above an eight-bit element number: Link(2) is 300 * 256 + 2 = 76802. An
  // element number above 255 would spill into the block id.
  static constexpr std::uint32_t Link(std::uint32_t element) { return (kBase << 8) | element; }

  // Elements are numbered in the order they are added, and the tests address them by that number
  // through Link(). Reordering them shifts the links; the expectations on AddElement catch that.
  static std::vector<std::uint8_t> Build() {
    MapBlockWriter w;
    const int a = w.AddNode(100, 100), b = w.AddNode(300, 100);
    const int c = w.AddNode(500, 100), d = w.AddNode(600, 100);
    const int e = w.AddNode(100, 300), f = w.AddNode(200, 500);

    MapElementSpec e0;
    e0.firstNode = a;
    e0.lastNode = b;
    e0.polylines = {Polyline({{100, 100}, {300, 100}})};
    e0.names.main = {{"LINDENSTRASSE", 0}, {"LINDEN STR", 0}};
    e0.names.listA = {{"LABEL A0", 0}, {"LABEL A1", 0}};
    e0.names.typed = {{1, 255, "B 104"}, {2, 255, "E 251"}};
    e0.names.labelled = {{1, "NACH BERLIN", 0}, {2, "NACH ROSTOCK", 0}};
    // Selector 1 picks the one pair given to SetCodePairs below. e1 leaves the selector at its
    // default, which the name job reports as no code pair.
    e0.names.pairSelector = 1;
    EXPECT_EQ(w.AddElement(e0), 0);

    MapElementSpec e1;
    e1.firstNode = c;
    e1.lastNode = d;
    e1.polylines = {Polyline({{500, 100}, {600, 100}})};
    e1.names.typed = {{1, 255, "A 20"}, {2, 255, "B 96"}};
    EXPECT_EQ(w.AddElement(e1), 1);

    MapElementSpec e2;
    e2.firstNode = e;
    e2.lastNode = f;
    // The lengths are 100 and 200, so half of the whole, 150, lies 50 units up the second
    // polyline, at (200,350).
    e2.polylines = {Polyline({{100, 300}, {200, 300}}, true, false), Polyline({{200, 300}, {200, 500}}, false, true)};
    e2.names.main = {{"RING", 0}};
    EXPECT_EQ(w.AddElement(e2), 2);

    w.SetNameCategory(kCategory);
    // A pair is one 32-bit word with the high code in the upper half: 7 and 3 become 0x00070003,
    // which GetCodePair splits again.
    w.SetCodePairs(0x00010002u, {(kPairHigh << 16) | kPairLow});
    MapBlockParts parts;
    EXPECT_TRUE(w.Build(parts)) << w.Error();

    MapFileWriter file;
    file.SetRegion(3, 0);
    file.AddCountry(49);
    file.SetLevelCount(3);
    file.SetBlockIdBase(kBase);
    EXPECT_EQ(file.AddMapBlock(0, parts), kBase);
    return file.Build();
  }
};

// A place record of one part whose part table entry (postcode 17033) lists the given streets.
struct StreetEntry {
  // Encodes the record once and keeps its bytes. Failures are reported with EXPECT because
  // GoogleTest's fatal assertions cannot be used in a constructor; tests that index codes
  // therefore check their number first.
  explicit StreetEntry(const std::vector<ObjectReference>& streets) {
    CityPartSpec part;
    part.kind = 2;
    part.x = 100;
    part.y = 100;
    part.names = {{"NEUBRANDENBURG"}};
    PartTableEntrySpec entry;
    entry.cityRecord = 1;
    entry.postcode = "17033";
    entry.streets = streets;
    CityRecordSpec spec;
    spec.number = 1;
    spec.parts = {part};
    spec.partTable = {entry};
    CityRecordWriter writer;
    EXPECT_TRUE(writer.Encode(spec, record)) << writer.Error();
    if (!record.streetIndexes.empty()) codes = record.streetIndexes[0];
  }
  PartTableEntry Get() const {
    const CityRecord city(record.main.data(), static_cast<std::uint32_t>(record.main.size()));
    return PartTable(city, record.trailing.data(), static_cast<std::uint32_t>(record.trailing.size())).GetEntry(0);
  }
  // The entry (the only one of the part table) cut to size bytes.
  PartTableEntry Cut(std::uint32_t size) const { return PartTableEntry(record.trailing.data(), size); }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(record.trailing.size()); }

  EncodedCityRecord record;
  // codes[i] is the street code under which streets[i] was stored, the value a job's Start()
  // takes.
  std::vector<std::uint32_t> codes;
};

class MapObjectJobTest : public ::testing::Test {
 protected:
  // Steps the job inside the condition, so that polling is also what moves it on. It needs just
  // Step() and IsDone(), which lets the result node be driven like the jobs.
  template <typename Job>
  bool RunToDone(Job& job) {
    return harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }

  ServerHarness harness{{MapObjectJobStreetMap::Build()}};
};

TEST_F(MapObjectJobTest, NameJobSelectsByKindAndIndexOfTheReference) {
  const std::uint32_t link = MapObjectJobStreetMap::Link(0);
  const struct {
    // The fields are links, flag, attributeA and attributeB. attributeA chooses the list (0 main,
    // 1 listA, 2 typed, 3 labelled) and attributeB the index in it, so 2 and 1 give the second
    // typed name, E 251.
    ObjectReference reference;
    const char* name;
  } cases[] = {
      {{{link}, 0, 0, 0}, "LINDENSTRASSE"},  // short: the first main name
      {{{link}, 0, 0, 1}, "LINDEN STR"},
      {{{link}, 1, 1, 1}, "LABEL A1"},
      {{{link}, 0, 2, 0}, "B 104"},
      {{{link}, 0, 2, 1}, "E 251"},
      {{{link}, 1, 3, 1}, "NACH ROSTOCK"},
      {{{link, MapObjectJobStreetMap::Link(2)}, 0, 3, 0}, "NACH BERLIN"},
      {{{link}, 0, 0, 9}, ""},  // no such name: the record was read, the name is empty
  };
  std::vector<ObjectReference> references;
  for (const auto& c : cases) references.push_back(c.reference);
  const StreetEntry entry(references);
  ASSERT_EQ(entry.codes.size(), references.size());
  ASSERT_TRUE(entry.Get().IsValid());
  for (std::size_t i = 0; i < references.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    MapObjectNameJob job;
    job.Start(entry.codes[i], entry.Get(), &harness.server);
    ASSERT_TRUE(RunToDone(job));
    // Empty means that no record was read. Index 9 lies beyond the two main names, yet the job
    // counts as filled and just has an empty text.
    EXPECT_FALSE(job.IsEmpty());
    EXPECT_STREQ(job.GetName().CStr(), cases[i].name);
    EXPECT_EQ(job.GetNameKind(), cases[i].reference.attributeA);
    EXPECT_EQ(job.GetNameIndex(), cases[i].reference.attributeB);
    EXPECT_EQ(job.GetDirection(), cases[i].reference.flag);
    // These values come from the element whatever name was selected, so they are the same for all
    // cases. The case with two links shows that the first one is read: element 2 has no labelled
    // names and no code pair.
    EXPECT_STREQ(job.GetFirstMainName().CStr(), "LINDENSTRASSE");
    std::uint16_t high = 0, low = 0;
    EXPECT_TRUE(job.GetCodePair(high, low));
    EXPECT_EQ(high, MapObjectJobStreetMap::kPairHigh);
    EXPECT_EQ(low, MapObjectJobStreetMap::kPairLow);
    EXPECT_EQ(job.GetCategoryCode(), MapObjectJobStreetMap::kCategory);
  }
}

// Without a reference there is no kind or index to go by, so StartForLink takes the first name it
// finds. Element 1 has no main names: its first typed name, A 20, is the result while the main
// name stays empty.
TEST_F(MapObjectJobTest, NameJobOfALinkTakesTheFirstNameOfAnyList) {
  const struct {
    std::uint32_t element;
    const char* name;
    const char* mainName;
  } cases[] = {
      {0, "LINDENSTRASSE", "LINDENSTRASSE"},
      {1, "A 20", ""},  // only typed names
      {2, "RING", "RING"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapObjectNameJob job;
    // The added bit 27 lies well above the block id, since Link(2) is 0x12C02, and the same record
    // has to be found with it set.
    job.StartForLink(MapObjectJobStreetMap::Link(c.element) | 0x08000000u, &harness.server);  // either direction
    ASSERT_TRUE(RunToDone(job));
    EXPECT_FALSE(job.IsEmpty());
    EXPECT_EQ(job.GetNameKind(), MapObjectNameJob::kFirstOfAnyList);
    EXPECT_STREQ(job.GetName().CStr(), c.name);
    EXPECT_STREQ(job.GetFirstMainName().CStr(), c.mainName);
  }
  // A record without a code pair leaves both codes and the category at none.
  MapObjectNameJob job;
  job.StartForLink(MapObjectJobStreetMap::Link(1), &harness.server);
  ASSERT_TRUE(RunToDone(job));
  // Preset to 1 so that the zeros checked below must have been written by the failing GetCodePair.
  std::uint16_t high = 1, low = 1;
  EXPECT_FALSE(job.GetCodePair(high, low));
  EXPECT_EQ(high, 0);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(job.GetCategoryCode(), MapObjectNameJob::kNone);
}

// A street code that leads to no link ends the job inside Start(), without a step and with no
// request at the server. That a block is absent is found out by asking, so the second part has to
// drive its jobs.
TEST_F(MapObjectJobTest, ReferencesWithoutLinksAndUnreadableLinks) {
  const StreetEntry entry({{{MapObjectJobStreetMap::Link(0)}, 0, 0, 0}});
  const struct {
    const char* what;
    std::uint32_t code;
    std::uint32_t size;
  } noLink[] = {
      {"street code beyond the table", 5, entry.Size()},
      {"entry cut before its table", 0, 13},  // 11 bytes and the two of the postcode
      {"entry cut inside its table", 0, 15},
      {"no entry", 0, 0},
  };
  for (const auto& c : noLink) {
    SCOPED_TRACE(c.what);
    MapObjectNameJob names;
    names.Start(c.code, entry.Cut(c.size), &harness.server);
    EXPECT_TRUE(names.IsDone());
    EXPECT_TRUE(names.IsEmpty());
    MapObjectDetailJob detail;
    detail.Start(c.code, entry.Cut(c.size), &harness.server);
    EXPECT_TRUE(detail.IsDone());
    GeoCoord middle;
    EXPECT_FALSE(detail.GetMidpoint(middle));
  }
  EXPECT_EQ(harness.server.GetRequestCount(), 0u);

  // A link of a block no file holds: the request answers with nothing.
  MapObjectNameJob names;
  names.StartForLink((MapObjectJobStreetMap::kBase + 50) << 8, &harness.server);
  ASSERT_TRUE(RunToDone(names));
  EXPECT_TRUE(names.IsEmpty());
  MapObjectDetailJob detail;
  detail.StartForLink((MapObjectJobStreetMap::kBase + 50) << 8, &harness.server);
  ASSERT_TRUE(RunToDone(detail));
  GeoCoord middle;
  EXPECT_FALSE(detail.GetMidpoint(middle));
}

// The first case has two links with different middles: (200,100) belongs to element 0, while
// (200,350) would mean that the second link was used.
TEST_F(MapObjectJobTest, DetailJobYieldsTheMiddleOfTheFirstLink) {
  const struct {
    std::vector<std::uint32_t> links;
    MapPoint middle;
  } cases[] = {
      {{MapObjectJobStreetMap::Link(0), MapObjectJobStreetMap::Link(2)}, {200, 100}},  // two points: halfway
      {{MapObjectJobStreetMap::Link(2)}, {200, 350}},                      // two polylines: 150 of 300 units
  };
  std::vector<ObjectReference> references;
  for (const auto& c : cases) references.push_back({c.links, 0, 0, 0});
  const StreetEntry entry(references);
  ASSERT_EQ(entry.codes.size(), references.size());
  for (std::size_t i = 0; i < references.size(); ++i) {
    SCOPED_TRACE(i);
    MapObjectDetailJob job;
    job.Start(entry.codes[i], entry.Get(), &harness.server);
    ASSERT_TRUE(RunToDone(job));
    GeoCoord middle;
    MapPoint point;
    // Asking for the midpoint uses up the point list, so a caller who wants the points must read
    // them before this call.
    ASSERT_TRUE(job.GetMidpoint(middle, &point));
    EXPECT_EQ(point, cases[i].middle);
    GeoCoord expected;
    expected.SetFromMapPoint(cases[i].middle);
    EXPECT_EQ(middle, expected);
    EXPECT_TRUE(job.GetPoints().empty());  // taken with the midpoint
  }
}

// Street index hits resolved to their street: kind 1 by (table index, code), kind 3 by the index's
// own entry and the code, kind 4 through a part key and the member city's index of the child map
// (also for the hit of a kind-4 index typed through the speller); leaves that name nothing give an
// empty node without a request.
TEST_F(MapObjectJobTest, NameResultNodeResolvesStreetIndexHits) {
  const StreetEntry member({{{MapObjectJobStreetMap::Link(0)}, 0, 0, 0}, {{MapObjectJobStreetMap::Link(2)}, 0, 0, 0}});
  ASSERT_EQ(member.codes.size(), 2u);
  // The code of element 2. The leaves below carry it in their eight-bit type or, for kind 3, in
  // the number.
  const std::uint32_t ring = member.codes[1];
  // A record of part keys whose key 1 names entry 0 of the member (record 1); key 0 a record that
  // has no index.
  CityRecordSpec keys;
  keys.number = 9;
  keys.partKeys = true;
  keys.x = keys.y = 100;
  // A part key holds the table index in the upper half and the record number in the lower. Key 0
  // is entry 0 of record 4, for which no member is added; key 1 is entry 0 of record 1.
  keys.keys = {(0u << 16) | 4u, (0u << 16) | 1u};
  keys.names = {{"STARGARDER LAND"}};
  EncodedCityRecord keysRecord;
  CityRecordWriter writer;
  ASSERT_TRUE(writer.Encode(keys, keysRecord)) << writer.Error();
  auto open = [&](int kind, const EncodedCityRecord& record) {
    auto index = std::make_unique<NameIndex>(kind, nullptr, BlockKey(), nullptr, 0);
    index->SetCityTable(record.main.data(), static_cast<std::uint32_t>(record.main.size()), record.trailing.data(),
                        static_cast<std::uint32_t>(record.trailing.size()));
    return index;
  };
  const auto streets = open(1, member.record);
  const auto entryStreets = open(3, member.record);
  // A kind 3 index belongs to a single part table entry, here entry 0, so its leaf needs no table
  // index and uses the number for the street code.
  entryStreets->SetRecordNumber(0);
  const auto own = open(4, keysRecord);
  own->AddMember(1, open(4, member.record));
  // The own index of the record of part keys, typed: its leaf for RING names part key 1.
  NameIndexWriter ownWriter(NameIndexWriter::kPartKeyStreets);
  ASSERT_TRUE(ownWriter.Add("RING", {.number = 1, .type = static_cast<std::uint8_t>(ring), .value = 2}));
  std::vector<std::uint8_t> ownBlock, ownPages;
  ASSERT_TRUE(ownWriter.Build(ownBlock, ownPages));
  // Unlike the indexes from open(), this one has trie data, so its leaf can be reached by typing.
  // From there the way is the same: part key 1, the member's index, the street code.
  NameIndex typed(4, &harness.cache, BlockKey(), ownBlock.data(), static_cast<std::uint32_t>(ownBlock.size()));
  typed.SetCityTable(keysRecord.main.data(), static_cast<std::uint32_t>(keysRecord.main.size()), nullptr, 0);
  typed.AddMember(1, open(4, member.record));
  SpellerNode root;
  root.AddSource(MakeIndexNode(nullptr, 0, &typed, 0).release());
  SpellerNode* node = &root;
  for (const char c : std::string("RING")) {
    SpellerNode* child = nullptr;
    // An answer of 0 means the child is there at once; 1 would mean waiting for a sub-block, which
    // a trie of one short name does not need.
    ASSERT_EQ(node->Advance(static_cast<std::uint8_t>(c), &child), 0);
    ASSERT_TRUE(child != nullptr && !child->IsDeadEnd());
    node = child;
  }
  std::vector<SpellerHit> hits;
  node->CollectHits(hits);
  ASSERT_EQ(hits.size(), 1u);
  {
    NameResultNode result;
    result.Start(*hits[0].root->GetIndex(), hits[0].entry, &harness.server);
    ASSERT_TRUE(RunToDone(result));
    NavString name;
    ASSERT_TRUE(result.GetName(name));
    EXPECT_STREQ(name.CStr(), "RING");
  }
  root.ReleaseSources();
  const NameIndex bare(1, nullptr, BlockKey(), nullptr, 0);
  const struct {
    const char* what;
    const NameIndex* index;
    LeafEntry leaf;
    const char* name;  // null: empty
  } cases[] = {
      {"kind 1", streets.get(), {.number = 0, .type = static_cast<std::uint8_t>(ring)}, "RING"},
      {"kind 3", entryStreets.get(), {.number = ring}, "RING"},
      {"kind 4 through the child map", own.get(), {.number = 1, .type = static_cast<std::uint8_t>(ring)}, "RING"},
      {"kind 4, a member without index", own.get(), {.number = 0, .type = 0}, nullptr},
      {"kind 4, no such part key", own.get(), {.number = 2, .type = 0}, nullptr},
      {"kind 1, no such table entry", streets.get(), {.number = 5, .type = 0}, nullptr},
      {"kind 1, no such street", streets.get(), {.number = 0, .type = 7}, nullptr},
      {"no city table", &bare, {.number = 0, .type = 0}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared once the node is done: a resolved hit must leave no request of its own at the
    // server.
    const int requests = harness.server.GetRequestCount();
    NameResultNode node;
    node.Start(*c.index, c.leaf, &harness.server);
    ASSERT_TRUE(RunToDone(node));
    NavString name;
    GeoCoord middle;
    MapPoint point;
    if (c.name == nullptr) {
      EXPECT_TRUE(node.IsEmpty());
      EXPECT_FALSE(node.GetName(name));
      EXPECT_FALSE(node.GetMidpoint(middle));
      continue;
    }
    ASSERT_FALSE(node.IsEmpty());
    ASSERT_TRUE(node.GetName(name));
    EXPECT_STREQ(name.CStr(), c.name);
    ASSERT_TRUE(node.GetMidpoint(middle, &point));
    EXPECT_EQ(point, MapPoint(200, 350));  // halfway along both polylines of the ring
    EXPECT_EQ(harness.server.GetRequestCount(), requests);
  }
}

// The midpoint lies at half the total length, rounded down: 11 gives 5. In the last case the
// length is 10 + 30 = 40, so 20 units are walked, 10 to the corner and 10 up the second segment,
// to (10,10). The span of 4000000000 units exceeds a signed 32-bit integer, which the sum of the
// lengths has to withstand.
TEST(PolylineMidpointTest, HalfTheLengthInWholeUnits) {
  const struct {
    const char* what;
    MapPointList points;
    bool found;
    MapPoint middle;
  } cases[] = {
      {"no points", {}, false, {}},
      {"one point", {{5, 6}}, true, {5, 6}},
      {"length 0: the first point", {{5, 6}, {5, 6}}, true, {5, 6}},
      {"two points", {{0, 0}, {10, 0}}, true, {5, 0}},
      {"odd length", {{0, 0}, {0, 11}}, true, {0, 5}},
      {"beyond 65535 units", {{0, 0}, {200000, 0}}, true, {100000, 0}},
      {"across the coordinate range", {{-2000000000, 0}, {2000000000, 0}}, true, {0, 0}},
      {"second segment", {{0, 0}, {10, 0}, {10, 30}}, true, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MapPoint middle;
    EXPECT_EQ(PolylineMidpoint(c.points, middle), c.found);
    if (c.found) {
      EXPECT_EQ(middle, c.middle);
    }
  }
}

// Blocks come from the file reader's thread; the server answers on its worker and wakes the
// listener, and the jobs are stepped here.
TEST_F(MapObjectJobTest, AnswersOnTheServersWorkerWakeTheOwner) {
  // Set before the jobs start: with reads done at once, a job could be finished before IsWaiting()
  // is asked.
  harness.h.files.SetBackgroundReads(true);
  WaitingCallback owner;
  MapObjectNameJob names;
  // The listener goes in before the start so that an early answer finds it. Both jobs share one
  // callback, and the values 41 and 42 tell their calls apart.
  names.SetListener(&owner, 41);
  names.StartForLink(MapObjectJobStreetMap::Link(0), &harness.server);
  MapObjectDetailJob detail;
  detail.SetListener(&owner, 42);
  detail.StartForLink(MapObjectJobStreetMap::Link(2), &harness.server);
  EXPECT_TRUE(names.IsWaiting());
  EXPECT_TRUE(detail.IsWaiting());
  ASSERT_TRUE(RunToDone(names));
  ASSERT_TRUE(RunToDone(detail));
  EXPECT_STREQ(names.GetName().CStr(), "LINDENSTRASSE");
  MapPoint point;
  GeoCoord middle;
  ASSERT_TRUE(detail.GetMidpoint(middle, &point));
  EXPECT_EQ(point, MapPoint(200, 350));
  std::size_t fromNames = 0, fromDetail = 0;
  for (const WaitingCallback::Call& call : owner.Calls()) (call.userValue == 41 ? fromNames : fromDetail)++;
  EXPECT_GE(fromNames, 1u);
  EXPECT_GE(fromDetail, 1u);
}

// Restart() takes a waiting job back to the state that IsStarted() reports and withdraws its
// request. Both jobs asked for the same element, so the count reaches 0 only if neither leaves a
// request behind.
TEST_F(MapObjectJobTest, RestartWhileARequestWaits) {
  harness.h.files.SetBackgroundReads(true);
  MapObjectDetailJob detail;
  detail.StartForLink(MapObjectJobStreetMap::Link(0), &harness.server);
  MapObjectNameJob names;
  names.StartForLink(MapObjectJobStreetMap::Link(0), &harness.server);
  ASSERT_TRUE(detail.IsWaiting());
  ASSERT_TRUE(names.IsWaiting());
  detail.Restart();
  names.Restart();
  EXPECT_TRUE(detail.IsStarted());
  EXPECT_TRUE(names.IsStarted());
  EXPECT_EQ(harness.server.GetRequestCount(), 0u);
  // The reads go on without a taker; stepping a restarted job changes nothing.
  harness.CompleteReads();
  detail.Step();
  names.Step();
  EXPECT_TRUE(detail.IsStarted());
  EXPECT_TRUE(detail.GetPoints().empty());

  // Started again, both finish.
  detail.StartForLink(MapObjectJobStreetMap::Link(0), &harness.server);
  names.StartForLink(MapObjectJobStreetMap::Link(0), &harness.server);
  ASSERT_TRUE(RunToDone(detail));
  ASSERT_TRUE(RunToDone(names));
  MapPoint point;
  GeoCoord middle;
  ASSERT_TRUE(detail.GetMidpoint(middle, &point));
  EXPECT_EQ(point, MapPoint(200, 100));
  EXPECT_STREQ(names.GetName().CStr(), "LINDENSTRASSE");
}

// A job deleted while its request waits, or while the answer is being delivered, leaves nothing
// behind for the server's worker to touch.
TEST_F(MapObjectJobTest, JobsDeletedWhileTheirRequestsWait) {
  harness.h.files.SetBackgroundReads(true);
  // Odd rounds complete the reads before the deletion, and every third round asks for element 1.
  // Within six rounds both choices have met in all four combinations.
  for (int round = 0; round < 20; ++round) {
    auto* detail = new MapObjectDetailJob;
    detail->StartForLink(MapObjectJobStreetMap::Link(round % 3 == 1 ? 1 : 0), &harness.server);
    auto* names = new MapObjectNameJob;
    names->StartForLink(MapObjectJobStreetMap::Link(2), &harness.server);
    if (round % 2 == 1) harness.CompleteReads();  // answers may be on their way
    delete detail;
    delete names;
  }
  harness.CompleteReads();
  // The requests of the deleted jobs must drain as well; one left over would keep the count above
  // 0.
  EXPECT_TRUE(harness.DriveUntil([&] { return harness.server.GetRequestCount() == 0; }));
}

}  // namespace
