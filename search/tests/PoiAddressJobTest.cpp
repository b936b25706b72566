#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/PoiRecordReader.h"
#include "search/AreaCityTask.h"
#include "search/BlockReadJob.h"
#include "search/LinkNameTask.h"
#include "search/ObjectBlockLookupJob.h"
#include "search/PoiAddressJob.h"
#include "support/MapServerFixture.h"
#include "support/PoiMaps.h"

namespace {

std::string PoiAddressJobText(const char* text) { return text == nullptr ? "(null)" : text; }

// The POIs of the address cases, in one block of the town. City table: 0 = OSTSTADT (20/1),
// 1 = the town (20/0), 2 = the parent cycle (30/1), 3 = WOLDEGK (40/0, only in the second file).
PoiBlockFixture AddressBlock() {
  PoiBlockFixture b;
  b.originX = PoiMaps::kTownX - 1000;
  b.originY = PoiMaps::kTownY - 1000;
  b.links = {PoiMaps::Link(0)};
  b.cities = {{20, 1}, {20, 0}, {30, 1}, {40, 0}};
  auto poi = [&](const char* name, std::uint8_t city, std::uint8_t linkLow) {
    PoiSpec p;
    p.category = 11;
    p.x = PoiMaps::kTownX + static_cast<std::int32_t>(b.pois.size());
    p.y = PoiMaps::kTownY;
    p.name = name;
    p.cityIndex = city;
    p.linkIndex = 0;
    p.linkLow = linkLow;
    return p;
  };
  PoiSpec own = poi("RATHAUS", 0, 0);
  own.hasStreetCity = true;
  own.street = "AM MARKT";
  own.city = "17099";
  own.extraText = "ANDERSDORF";
  b.pois.push_back(own);
  b.pois.push_back(poi("APOTHEKE", 0, 0));  // on MARKTPLATZ
  b.pois.push_back(poi("KIOSK", 1, 1));     // on LANDSTRASSE, which lies in no place
  b.pois.push_back(poi("RUNDE", 2, 2));     // on BAHNHOFSTRASSE
  b.pois.push_back(poi("FERNE", 3, 0));
  PoiSpec beyond = poi("JENSEITS", 9, 0);
  beyond.linkIndex = 7;
  b.pois.push_back(beyond);
  return b;
}

class PoiAddressJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.h.files.SetBackgroundReads(true);
    ObjectBlockLookupJob lookup;
    lookup.Start(0, 1, &key, &harness.server);
    ASSERT_TRUE(Drive(lookup));
    ASSERT_TRUE(lookup.IsFound());
    read.Start(key, &harness.server);
    ASSERT_TRUE(Drive(read));
    block = PoiBlock(read.GetData(), read.GetSize());
    ASSERT_TRUE(block.IsValid());
  }
  bool Drive(NavJob& job) {
    return harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }
  ServerHarness harness{{PoiMaps::Town({AddressBlock()}), PoiMaps::Neighbour()}};
  BlockKey key;
  BlockReadJob read;
  PoiBlock block;
};

// Own texts need no task; references give the link's name, the place above the area, the area,
// the ZIP of the link's first street and the highest area above the place; a missing area record
// is found in the other file; a cycle and indexes beyond the tables end with what was found.
TEST_F(PoiAddressJobTest, AddressesOfTheRecords) {
  const struct {
    const char *street, *city, *zip, *area, *order1;
    bool linkTasks, areaTask, cityTask;
  } cases[] = {
      {"AM MARKT", "ANDERSDORF", "17099", "", "", false, false, false},
      {"MARKTPLATZ", "NEUBRANDENBURG", "17031", "OSTSTADT", "MECKLENBURG-VORPOMMERN", true, true, true},
      {"LANDSTRASSE", "NEUBRANDENBURG", "", "(null)", "MECKLENBURG-VORPOMMERN", true, true, true},
      {"BAHNHOFSTRASSE", "(null)", "17033", "KREIS", "MECKLENBURG-VORPOMMERN", true, true, true},
      {"MARKTPLATZ", "WOLDEGK", "17031", "(null)", "", true, true, true},
      {"(null)", "(null)", "", "(null)", "", false, false, false},
  };
  for (std::uint32_t r = 0; r < std::size(cases); ++r) {
    SCOPED_TRACE(r);
    const auto& c = cases[r];
    PoiAddressJob job;
    job.Start(block.GetRecord(r), 0x0300000B, block, 0, &harness.server);
    EXPECT_STREQ(job.GetStreet(), "");
    ASSERT_TRUE(Drive(job));
    EXPECT_EQ(PoiAddressJobText(job.GetStreet()), c.street);
    EXPECT_EQ(PoiAddressJobText(job.GetCity()), c.city);
    EXPECT_EQ(PoiAddressJobText(job.GetZip()), c.zip);
    EXPECT_EQ(PoiAddressJobText(job.GetAreaName()), c.area);
    EXPECT_EQ(PoiAddressJobText(job.GetOrder1()), c.order1);
    EXPECT_EQ(job.HasLinkNameTask(), c.linkTasks);
    EXPECT_EQ(job.HasStreetSearch(), c.linkTasks);
    EXPECT_EQ(job.HasAreaCityTask(), c.areaTask);
    EXPECT_EQ(job.HasCityRecordTask(), c.cityTask);
    EXPECT_EQ(job.GetCategoryId(), 0x0300000Bu);
    EXPECT_EQ(job.GetCountryCode(), PoiMaps::kCountry);
  }
  EXPECT_EQ(block.CityCount(), 4u);
}

TEST_F(PoiAddressJobTest, AreaCityTaskClimbs) {
  const struct {
    std::uint32_t key;
    const char *city, *area;
    std::vector<std::string> others;
  } cases[] = {
      {20, "NEUBRANDENBURG", "(null)", {"NB"}},
      {20 | (1u << 16), "NEUBRANDENBURG", "OSTSTADT", {"NB"}},
      {21, "NEUBRANDENBURG-MITTE", "(null)", {}},
      // Two parts of one record, then another record: one fetch for the first two.
      {10 | (1u << 16), "DEUTSCHLAND", "MECKLENBURG-VORPOMMERN", {}},
      {20 | (7u << 16), "(null)", "(null)", {}},
      {99, "(null)", "(null)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    AreaCityTask task;
    task.Start(c.key, PoiMaps::kCountry, 0, &harness.server);
    ASSERT_TRUE(Drive(task));
    EXPECT_EQ(PoiAddressJobText(task.GetCityName()), c.city);
    EXPECT_EQ(PoiAddressJobText(task.GetAreaName()), c.area);
    EXPECT_EQ(task.GetOtherNames(), c.others);
  }
  AreaCityTask task;
  task.Start(10 | (1u << 16), PoiMaps::kCountry, 0, &harness.server);
  ASSERT_TRUE(Drive(task));
  EXPECT_EQ(task.GetRecordsFetched(), 2u);
  // The cycle within record 30 is climbed without a fetch per step, and ends.
  task.Start(30 | (1u << 16), PoiMaps::kCountry, 0, &harness.server);
  ASSERT_TRUE(Drive(task));
  EXPECT_EQ(task.GetCityName(), nullptr);
  EXPECT_EQ(task.GetRecordsFetched(), 1u);
  // Another country, and a record of the other file.
  task.Start(20, 75, 0, &harness.server);
  EXPECT_TRUE(task.IsDone());
  task.Start(40, PoiMaps::kCountry, 0, &harness.server);
  ASSERT_TRUE(Drive(task));
  EXPECT_EQ(PoiAddressJobText(task.GetCityName()), "WOLDEGK");
}

TEST_F(PoiAddressJobTest, LinkNames) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {PoiMaps::Link(0), "MARKTPLATZ"}, {PoiMaps::Link(2), "BAHNHOFSTRASSE"}, {PoiMaps::Link(9), "(null)"},
      {(999u << 8), "(null)"}};
  for (const auto& [link, name] : cases) {
    SCOPED_TRACE(link);
    LinkNameTask task;
    task.Start(link, &harness.server);
    ASSERT_TRUE(Drive(task));
    EXPECT_EQ(PoiAddressJobText(task.GetName()), name);
  }
  // A withdrawn request leaves the task started; a new start answers.
  LinkNameTask task;
  task.Start(PoiMaps::Link(1), &harness.server);
  task.Restart();
  EXPECT_TRUE(task.IsStarted());
  task.Start(PoiMaps::Link(1), &harness.server);
  ASSERT_TRUE(Drive(task));
  EXPECT_EQ(PoiAddressJobText(task.GetName()), "LANDSTRASSE");
}

// A restarted job, started again, answers as a fresh one.
TEST_F(PoiAddressJobTest, RestartThenStartAgain) {
  PoiAddressJob job;
  job.Start(block.GetRecord(1), 1, block, 0, &harness.server);
  job.Step();
  job.Restart();
  job.Start(block.GetRecord(1), 1, block, 0, &harness.server);
  ASSERT_TRUE(Drive(job));
  EXPECT_EQ(PoiAddressJobText(job.GetStreet()), "MARKTPLATZ");
  EXPECT_EQ(PoiAddressJobText(job.GetZip()), "17031");
}

}  // namespace
