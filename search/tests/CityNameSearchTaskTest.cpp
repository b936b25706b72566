#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/DestinationRecord.h"
#include "search/CityNameSearchTask.h"
#include "search/IndexCandidateTasks.h"
#include "search/SearchResultCollector.h"
#include "search/names/NameEditDistance.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"

namespace {

constexpr std::uint32_t CityNameSearchTaskKey(std::uint32_t record, std::uint32_t part = 0) { return record | (part << 16); }

class CityNameSearchTaskTest : public ::testing::Test {
 protected:
  CityNameSearchTaskTest() : harness({BuildPlaceMap(49), BuildPlaceMap(75)}) {}

  const std::uint8_t* Country(std::uint32_t file, std::uint8_t code) const {
    const MapFileEntry* e = harness.h.set.GetInfo()->GetEntries().GetAt(file);
    return MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), code);
  }
  bool Finish(NavJob& job) {
    return harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }
  CityNameSearchTask& Search(const char* text, int mode, int divisor = 1, std::uint32_t file = 0,
                             std::uint8_t code = 49) {
    task.Start(text, mode, static_cast<int>(file), divisor, Country(file, code), &harness.server);
    EXPECT_TRUE(Finish(task));
    return task;
  }

  ServerHarness harness;
  CityNameSearchTask task;
};

TEST_F(CityNameSearchTaskTest, PlaceNamesInThreeClasses) {
  const struct {
    const char* text;
    std::vector<std::uint32_t> keys;
    int firstClass;
    int twoClasses;
  } cases[] = {
      // The place and its part of the same name first, then the record of part keys below the name.
      {"NEUBRANDENBURG", {CityNameSearchTaskKey(20), CityNameSearchTaskKey(20, 3), CityNameSearchTaskKey(21), CityNameSearchTaskKey(20), CityNameSearchTaskKey(20, 3), CityNameSearchTaskKey(21)}, 2, 3},
      // One letter missing: only the tolerant pass finds it, and the names below it.
      {"NEUBRANDENBUG", {CityNameSearchTaskKey(20), CityNameSearchTaskKey(20, 3), CityNameSearchTaskKey(21)}, 0, 0},
      {"OSTSTADT", {CityNameSearchTaskKey(20, 1), CityNameSearchTaskKey(20, 1)}, 1, 1},
      {"BURG", {CityNameSearchTaskKey(22), CityNameSearchTaskKey(22)}, 1, 1},
      {"GREIFSWALD", {}, 0, 0},
      {"", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Search(c.text, 0);
    EXPECT_EQ(task.GetKeys(), c.keys);
    EXPECT_EQ(task.GetFirstClassCount(), c.firstClass);
    EXPECT_EQ(task.GetTwoClassCount(), c.twoClasses);
  }
}

TEST_F(CityNameSearchTaskTest, TheCityBudgetIsSharedByThePairs) {
  // "ORT1" spells no name: the tolerant pass collects the places below "ORT " until the
  // budget is spent (the leaf that crosses it is kept).
  EXPECT_EQ(Search("ORT1", 0, 3).GetMatchLimit(), 66);
  EXPECT_EQ(task.GetKeys().size(), 67u);
  EXPECT_EQ(Search("ORT1", 0, 1).GetMatchLimit(), 200);
  EXPECT_EQ(task.GetKeys().size(), 200u);  // every one there is
  // The postcode limit does not depend on the pairs.
  EXPECT_EQ(Search("17033", 1, 3).GetMatchLimit(), 500);
}

TEST_F(CityNameSearchTaskTest, PostcodesAreTakenAsTypedWithTheirPositionsInModeTwo) {
  Search("17033", 1);
  EXPECT_EQ(task.GetKeys(), (std::vector<std::uint32_t>{CityNameSearchTaskKey(20)}));
  EXPECT_TRUE(task.GetPostcodeMatches().empty());
  Search("17034", 1);
  EXPECT_TRUE(task.GetKeys().empty());
  Search("1703", 1);  // every postcode it begins
  EXPECT_EQ(task.GetKeys(), (std::vector<std::uint32_t>{CityNameSearchTaskKey(20), CityNameSearchTaskKey(20), CityNameSearchTaskKey(20)}));
  Search("17094", 2);
  EXPECT_EQ(task.GetKeys(), (std::vector<std::uint32_t>{CityNameSearchTaskKey(22)}));
  ASSERT_EQ(task.GetPostcodeMatches().size(), 1u);
  const PostcodeMatch& m = task.GetPostcodeMatches()[0];
  EXPECT_EQ(m.flags, PostcodeMatch::kPosition);
  EXPECT_EQ(m.x, 1010500);
  EXPECT_EQ(m.y, 700500);
  EXPECT_EQ(m.cityRecord, 22);
  EXPECT_EQ(m.text, "17094");
  EXPECT_STREQ(task.GetMatchText(256), "17094");
}

TEST_F(CityNameSearchTaskTest, AMissingIndexOrCountryEndsWithoutMatches) {
  task.Start("NEUBRANDENBURG", 0, 0, 1, nullptr, &harness.server);
  ASSERT_TRUE(Finish(task));
  EXPECT_TRUE(task.GetKeys().empty());
}

// The collector with the tasks that read the map: both files reuse the record numbers, and each
// place resolves in its own file.
TEST_F(CityNameSearchTaskTest, TheCollectorFindsAndResolvesPlacesOfEveryFile) {
  IndexCandidateTasks tasks;
  SearchResultCollector collector(tasks);
  std::vector<std::uint16_t> table(kNameDistanceSize * kNameDistanceSize);
  FillNameDistanceBorders(table.data());
  const struct {
    std::int16_t country;
    int mode;
    const char* city;
    const char* zip;
    std::vector<SearchHit> resolved;
  } cases[] = {
      // The place, its part of the same name and the record of part keys named after it.
      {-1,
       SearchResultCollector::kCityName,
       "NEUBRANDENBURG",
       "",
       {{CityNameSearchTaskKey(20), 0, nullptr, 49}, {CityNameSearchTaskKey(20), 1, nullptr, 75}, {CityNameSearchTaskKey(21), 0, nullptr, 49}, {CityNameSearchTaskKey(21), 1, nullptr, 75}}},
      {49, SearchResultCollector::kCityName, "NEUBRANDENBUG", "", {{CityNameSearchTaskKey(20), 0, nullptr, 49}, {CityNameSearchTaskKey(21), 0, nullptr, 49}}},
      {75, SearchResultCollector::kCityName, "OSTSTADT", "", {{CityNameSearchTaskKey(20), 1, nullptr, 75}}},
      {-1, SearchResultCollector::kZip, "", "17094", {{CityNameSearchTaskKey(22), 0, nullptr, 49}, {CityNameSearchTaskKey(22), 1, nullptr, 75}}},
      {49, SearchResultCollector::kCityName, "GREIFSWALD", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.city + std::string("/") + c.zip);
    DestinationRecord work;
    work.countryCode = c.country;
    work.SetCity(c.city);
    work.SetZip(c.zip);
    const DestinationRecord upper = work;
    collector.Start(work, &upper, c.mode, table.data(), &harness.server);
    ASSERT_TRUE(Finish(collector));
    EXPECT_EQ(collector.GetDistinctResolvedHits(), c.resolved);
  }
}

}  // namespace

namespace {

// An index most of whose names lie in pages: they are read through the block cache as the walk
// meets their list records, and the result is that of the index in one block.
TEST(CityNameSearchTaskPagesTest, PagesAreReadAsTheWalkMeetsThem) {
  IndexNames names;
  for (std::uint32_t i = 0; i < 80; ++i) names.push_back({"DORF " + std::to_string(100 + i), Place(100 + i)});
  names.push_back({"NEUBRANDENBURG", Place(20)});
  ServerHarness harness({BuildIndexedMap({{.code = 49, .places = names, .placeAreaLimit = 128}}),
                         BuildIndexedMap({{.code = 49, .places = names}})});
  harness.h.files.SetBackgroundReads(true);
  std::size_t pages[2] = {0, 0};
  for (const char* text : {"DORF 15", "NEUBRANDENBUG", "DORF 1"}) {
    SCOPED_TRACE(text);
    std::vector<std::uint32_t> keys[2];
    for (std::uint32_t file = 0; file < 2; ++file) {
      const MapFileEntry* e = harness.h.set.GetInfo()->GetEntries().GetAt(file);
      CityNameSearchTask task;
      task.Start(text, 0, static_cast<int>(file), 1,
                 MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), 49), &harness.server);
      ASSERT_TRUE(harness.DriveUntil([&] {
        task.Step();
        return task.IsDone();
      }));
      keys[file] = task.GetKeys();
      pages[file] += task.GetPagesRead();
    }
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys[0], keys[1]);
  }
  EXPECT_GT(pages[0], 0u);
  EXPECT_EQ(pages[1], 0u);
}

}  // namespace
