#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "routing/DestinationRecord.h"
#include "search/BlockListJob.h"
#include "search/PlacePoiSearchJob.h"
#include "support/MapServerFixture.h"
#include "support/PoiMaps.h"

namespace {

constexpr std::uint32_t Category(std::uint32_t code) { return (3u << 24) | code; }

PoiSpec PlacePoiSearchJobPoi(std::uint16_t category, const char* name, std::uint8_t city, std::int32_t dx) {
  PoiSpec p;
  p.category = category;
  p.name = name;
  p.cityIndex = city;
  p.x = PoiMaps::kTownX + dx;
  p.y = PoiMaps::kTownY + 100;
  p.hasStreetCity = true;
  p.street = "MARKTPLATZ";
  p.city = "17033";
  return p;
}

// Block 1, in the town, city table 0 = the town (20/0), 1 = OSTSTADT (20/1), 2 = DATZEBERG (20/2).
PoiBlockFixture TownBlock() {
  PoiBlockFixture b;
  b.originX = PoiMaps::kTownX - 4000;
  b.originY = PoiMaps::kTownY - 4000;
  b.cities = {{20, 0}, {20, 1}, {20, 2}};
  b.pois.push_back(PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 1, 0));                    // r0
  b.pois.push_back(PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 2, 1));                    // r1: another part
  b.pois.push_back(PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 1, 2));                    // r2: flag bit 4
  PoiSpec own = PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 0, 3);                        // r3: own city text
  own.extraText = "NEUBRANDENBURG";
  b.pois.push_back(own);
  b.pois.push_back(PlacePoiSearchJobPoi(11, "ZAHNARZTPRAXIS DR SCHULZE UND KOLLEGEN", 1, 4));  // r4: far off by name
  PoiSpec object = PlacePoiSearchJobPoi(11, "VERWEIS", 1, 5);                             // r5: stands for block 2's record 0
  object.objectId = (2u << 8) | 0;
  b.pois.push_back(object);
  b.pois.push_back(PlacePoiSearchJobPoi(19, "MARIEN-APOTHEKE", 1, 6));                    // r6: a museum
  PoiSpec zip = PlacePoiSearchJobPoi(36, "1234", 0, 7);                                   // r7: a postcode point
  zip.extraText = "ANDERSDORF";
  b.pois.push_back(zip);
  b.noPenalty = {2};
  return b;
}

// Block 2, far outside the town: found only through the object reference.
PoiBlockFixture FarBlock() {
  PoiBlockFixture b;
  b.originX = PoiMaps::kTownX + 200000;
  b.originY = PoiMaps::kTownY;
  b.cities = {{20, 0}};
  PoiSpec p = PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 0, 200000);
  p.y = PoiMaps::kTownY;
  b.pois.push_back(p);
  return b;
}

// Block 3, in the town, of country 100: city table 0 = OSTSTADT, 1 = DATZEBERG.
PoiBlockFixture CountryHundredBlock() {
  PoiBlockFixture b = TownBlock();
  b.country = 100;
  b.cities = {{20, 1}, {20, 2}};
  b.pois = {PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 0, 10), PlacePoiSearchJobPoi(11, "MARIEN-APOTHEKE", 1, 11)};
  b.noPenalty = {};
  return b;
}

struct Hit {
  int block, record, score, nameDistance, cityClass, partFlag;
  std::uint32_t category;
  friend bool operator==(const Hit&, const Hit&) = default;
};

std::ostream& operator<<(std::ostream& os, const Hit& h) {
  return os << "{block " << h.block << " record " << h.record << " score " << h.score << " distance "
            << h.nameDistance << " class " << h.cityClass << " part flag " << h.partFlag << " category " << std::hex
            << h.category << std::dec << "}";
}

class PlacePoiSearchJobTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.h.files.SetBackgroundReads(true); }

  std::vector<Hit> Search(std::uint32_t placeKey, const char* name, const char* zip, std::int16_t country = 49,
                          bool byId = false, std::vector<std::uint32_t> categories = {11, 36}) {
    DestinationRecord destination;
    destination.countryCode = country;
    destination.SetCity("NEUBRANDENBURG");
    destination.SetName(name);
    destination.SetZip(zip);
    for (std::uint32_t c : categories) destination.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(c), Category(c)));
    PlacePoiSearchJob job;
    job.SetPlaceById(byId);
    const IntRect rect(PoiMaps::kTownX - 5000, PoiMaps::kTownY + 5000, PoiMaps::kTownX + 5000, PoiMaps::kTownY - 5000);
    ownerBlocks.assign(1, BlockKey());  // one block of an earlier place
    owner.clear();
    job.Start(rect, &ownerBlocks, &names, SearchHit(placeKey, 0, nullptr, 49), &destination, &destination,
              &harness.server, &owner);
    EXPECT_TRUE(harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    }));
    std::vector<Hit> hits;
    for (const PlaceCandidate& c : owner) {
      hits.push_back({c.blockNumber, c.recordIndex, c.score, c.nameDistance, c.cityClass, c.partFlag, c.category});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      return std::tie(a.block, a.record) < std::tie(b.block, b.record);
    });
    return hits;
  }

  ServerHarness harness{{PoiMaps::Town({TownBlock(), FarBlock(), CountryHundredBlock()})}};
  std::vector<std::string> names{"NEUBRANDENBURG", "NB"};
  BlockKeyArray ownerBlocks;
  std::vector<PlaceCandidate> owner;
};

TEST_F(PlacePoiSearchJobTest, ScoresThePoisOfThePlace) {
  // The town's block and the country-100 block meet the rectangle (blocks 1 and 2 after the
  // owner's one); the located object block follows them (3).
  const std::vector<Hit> part = Search(20 | (1u << 16), "MARIEN-APOTHEKE", "");
  const std::vector<Hit> expected = {
      {1, 0, 50, 0, 1, 3, Category(11)},   // the part itself
      {1, 1, 51, 0, 50, 3, Category(11)},  // another part of the place: class 50, one point more
      {1, 2, 0, 0, 1, 3, Category(11)},    // no name penalty
      {1, 3, 50, 0, 0, 3, Category(11)},   // its own city text names the place
      {3, 0, 50, 0, 10, 3, Category(11)},  // located through the object index
  };
  EXPECT_EQ(part, expected);
  EXPECT_EQ(ownerBlocks.size(), 4u);
  // Without a part number: class 0, no extra point, part flag 2.
  const std::vector<Hit> whole = Search(20, "MARIEN-APOTHEKE", "");
  ASSERT_EQ(whole.size(), 5u);
  for (const Hit& h : whole) {
    EXPECT_EQ(h.partFlag, 2);
    if (h.block == 1 && h.record < 3) {
      EXPECT_EQ(h.cityClass, 0);
    }
  }
  EXPECT_EQ(whole[1].score, 50);
  // By id: no name distance, another part costs class 250.
  const std::vector<Hit> byId = Search(20 | (1u << 16), "MARIEN-APOTHEKE", "", 49, true);
  ASSERT_GE(byId.size(), 2u);
  EXPECT_EQ(byId[1].cityClass, 250);
  EXPECT_EQ(byId[1].score, 51);
}

TEST_F(PlacePoiSearchJobTest, PostcodePointsAgainstTheTypedZip) {
  const struct {
    const char* zip;
    int score;  // -1: not kept
  } cases[] = {{"12345", 40}, {"1234", 0}, {"1299", -1}, {"", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zip);
    const std::vector<Hit> hits = Search(20, "NICHTS", c.zip, 49, false, {36});
    if (c.score < 0) {
      EXPECT_TRUE(hits.empty());
      continue;
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].record, 7);
    EXPECT_EQ(hits[0].score, c.score);
    EXPECT_EQ(hits[0].category, Category(36));
  }
}

// In country 100 a POI of another part of the place's record is not one of the place's.
TEST_F(PlacePoiSearchJobTest, CountryHundredNeedsThePart) {
  const std::vector<Hit> hits = Search(20 | (1u << 16), "MARIEN-APOTHEKE", "", 100);
  const std::vector<Hit> expected = {{2, 0, 50, 0, 1, 3, Category(11)}};
  EXPECT_EQ(hits, expected);
}

TEST_F(PlacePoiSearchJobTest, NoBlockInTheRectangle) {
  DestinationRecord destination;
  destination.countryCode = 49;
  destination.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(11), Category(11)));
  PlacePoiSearchJob job;
  const IntRect rect(-900000, -800000, -800000, -900000);
  job.Start(rect, &ownerBlocks, &names, SearchHit(20, 0, nullptr, 49), &destination, &destination, &harness.server,
            &owner);
  ASSERT_TRUE(harness.DriveUntil([&] {
    job.Step();
    return job.IsDone();
  }));
  EXPECT_TRUE(owner.empty());
  EXPECT_TRUE(ownerBlocks.empty());
}

TEST_F(PlacePoiSearchJobTest, BlockListRestartsAndListsAgain) {
  BlockKeyArray keys;
  BlockListJob list;
  const IntRect rect(PoiMaps::kTownX - 5000, PoiMaps::kTownY + 5000, PoiMaps::kTownX + 5000, PoiMaps::kTownY - 5000);
  list.Start(rect, &keys, &harness.server);
  list.Restart();
  EXPECT_TRUE(list.IsStarted());
  keys.clear();
  list.Start(rect, &keys, &harness.server);
  ASSERT_TRUE(harness.DriveUntil([&] {
    list.Step();
    return list.IsDone();
  }));
  EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
