// The key fetch and the name read of place candidates over the writer-made search map (records
// 10 region, 20 place with parts, 21 record of part keys), read in the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "search/CityAreaWalkTask.h"
#include "search/CityKeyFetchTask.h"
#include "search/NameListReadTask.h"
#include "support/MapServerFixture.h"
#include "support/SearchMap.h"

namespace {

// Runs the key fetch, the area walk and the name read on tables of keys and compares what each
// task holds once it is done. A key packs the record number into the low 16 bits and the part
// number above them, so part 1 of record 20 is 65556. Each test builds one map server and starts a
// new task for each key, so no result carries over from one case to the next. Steps of the task
// alternate with completed reads until the task reports that it is done. Keys that name no record
// or part must also end the task normally.
constexpr std::uint32_t CityCandidateTaskKey(std::uint32_t record, std::uint32_t part = 0) { return record | (part << 16); }

// The map is built in the member initializer of the server, which already uses the writer. Members
// are initialized in the order of their declaration, so the writer has to stay declared before the
// server.
struct SearchMapServer {
  SearchMapServer() : server(std::vector<std::vector<std::uint8_t>>{SearchMap::Build({}, writer)}) {
    server.h.files.SetBackgroundReads(true);
  }
  const std::uint8_t* Country() const {
    const MapFileEntry* e = server.h.set.GetInfo()->GetEntries().GetAt(0);
    return MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), SearchMap::kCountry);
  }
  // Checks for the end before completing reads, so a task that finishes without waiting returns at
  // once. The limit of 1000 rounds turns a task that never ends into a failed assertion instead of
  // a hanging test.
  bool Drive(NavJob& job) {
    for (int round = 0; round < 1000; ++round) {
      job.Step();
      if (job.IsDone()) return true;
      server.CompleteReads();
    }
    return false;
  }
  MapFileWriter writer;
  ServerHarness server;
};

// Where there is nothing to climb from, as with record 999 or part 9 of record 20, the key the
// task was started with comes back unchanged.
TEST(CityCandidateTaskTest, KeyFetchClimbsToThePlaceWithinTheRecord) {
  const struct {
    const char* name;
    std::uint32_t key;
    std::uint32_t resolved;
  } cases[] = {
      {"the place", CityCandidateTaskKey(20), CityCandidateTaskKey(20)},
      {"a district", CityCandidateTaskKey(20, 1), CityCandidateTaskKey(20)},
      {"a part of kind 3", CityCandidateTaskKey(20, 2), CityCandidateTaskKey(20)},
      {"a record of part keys", CityCandidateTaskKey(21), CityCandidateTaskKey(21)},
      {"a chain that leaves the record stops there", CityCandidateTaskKey(10, 1), CityCandidateTaskKey(10, 2)},
      {"a part the record lacks", CityCandidateTaskKey(20, 9), CityCandidateTaskKey(20, 9)},
      {"a record not in the index", CityCandidateTaskKey(999, 1), CityCandidateTaskKey(999, 1)},
  };
  SearchMapServer map;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CityKeyFetchTask task;
    task.Start(c.key, 0, map.Country(), &map.server.server);
    ASSERT_TRUE(map.Drive(task));
    EXPECT_EQ(task.GetKey(), c.resolved);
    EXPECT_EQ(task.GetFileIndex(), 0);
  }
}

// The areas between a part and the place above it: a walk from two levels below gives both names,
// the upper one next to the place; a walk from a place gives none.
TEST(CityCandidateTaskTest, AreaWalkNamesTheAreasBetweenAPartAndItsPlace) {
  // With a single area in between, the upper name is the one that is set and the lower one stays
  // null.
  const struct {
    const char* name;
    std::uint32_t key;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"two levels below", CityCandidateTaskKey(SearchMap::kRegion, 1), "MECKLENBURG-VORPOMMERN", "MECKLENBURGISCHE SEENPLATTE"},
      {"one level below", CityCandidateTaskKey(SearchMap::kRegion, 2), "MECKLENBURG-VORPOMMERN", nullptr},
      {"a place", CityCandidateTaskKey(SearchMap::kCity), nullptr, nullptr},
      {"a record not in the index", CityCandidateTaskKey(999, 1), nullptr, nullptr},
  };
  SearchMapServer map;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CityAreaWalkTask walk;
    walk.Start(c.key, 0, map.Country(), &map.server.server);
    ASSERT_TRUE(map.Drive(walk));
    // An absent name is a null pointer, from which no std::string may be built, so both sides turn
    // null into "-".
    EXPECT_EQ(walk.GetUpperName() ? std::string(walk.GetUpperName()) : "-", c.upper ? c.upper : "-");
    EXPECT_EQ(walk.GetLowerName() ? std::string(walk.GetLowerName()) : "-", c.lower ? c.lower : "-");
  }
}

TEST(CityCandidateTaskTest, NameReadGivesThePartsNames) {
  const struct {
    const char* name;
    std::uint32_t key;
    const char* main;
    std::vector<std::string> others;
  } cases[] = {
      {"the place", CityCandidateTaskKey(20), "NEUBRANDENBURG", {"NB"}},
      {"a district", CityCandidateTaskKey(20, 1), "OSTSTADT", {}},
      {"a record of part keys", CityCandidateTaskKey(21), "NEUBRANDENBURG-MITTE", {}},
      {"a part the record lacks", CityCandidateTaskKey(20, 9), nullptr, {}},
      {"a record not in the index", CityCandidateTaskKey(999), nullptr, {}},
  };
  SearchMapServer map;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NameListReadTask task;
    task.Start(c.key, 0, map.Country(), &map.server.server);
    ASSERT_TRUE(map.Drive(task));
    EXPECT_EQ(std::string(task.GetMainName() != nullptr ? task.GetMainName() : "-"), c.main != nullptr ? c.main : "-");
    EXPECT_EQ(task.GetOtherNames(), c.others);
  }
}

}  // namespace
