#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/CityLevel.h"
#include "search/PostcodeLevel.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"

namespace {

struct Item {
  std::string city, zip, suburb, exonym, order1;
  int cluster = 0, part = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << i.city << " | " << i.zip << " | " << i.suburb << " | " << i.exonym << " | " << i.order1 << " | "
            << i.cluster << "/" << i.part << "}";
}

class PlaceLevelTest : public ::testing::TestWithParam<std::uint8_t> {
 protected:
  std::vector<Item> Items(PlaceLevel& level, const char* text, int first = 0, int last = 20) {
    level.SetContext(country);
    level.SetText(text);
    Drive(level);
    DestinationList list;
    level.FetchItems(&list, first, last);
    Drive(level);
    std::vector<Item> items;
    for (int i = 0; i < list.GetCount(); ++i) {
      const DestinationRecord& r = *list.GetAt(i);
      EXPECT_EQ(r.countryCode, GetParam());
      EXPECT_EQ(r.geocodeType, 0);
      EXPECT_NE(r.latitude, 0.0);
      items.push_back({r.GetCity(), r.GetZip(), r.GetCitySuburbName(), r.GetCityExonymName(), r.GetOrder1(),
                       r.cityClusterId, r.cityAdminNumber});
    }
    return items;
  }
  void Drive(PlaceLevel& level) {
    EXPECT_TRUE(harness.DriveUntil([&] {
      level.Step();
      return level.IsDone();
    }));
  }
  void SetUp() override {
    harness.h.files.SetBackgroundReads(true);
    ChooseCountries(country, {GetParam()});
  }

  ServerHarness harness{{BuildPlaceMap(GetParam())}};
  DestinationList country;
};

const char* const kArea = "Mecklenburg-Vorpommern";

// The display rules of the city level: the place with all its postcodes merged, a part with its
// own, a part named as its place shown once, a part found by another of its names, another name
// of the place, a record of part keys; countries 10, 100 and 102 show parts alone.
TEST_P(PlaceLevelTest, CityItems) {
  const bool alone = GetParam() == 10;
  CityLevel level(&harness.server);
  const struct {
    const char* typed;
    std::vector<Item> items;
  } cases[] = {
      {"neubrandenburg",
       {{"Neubrandenburg", "1703x", "", "", kArea, 20, 0},
        {alone ? "Neubrandenburg-Mitte" : "Neubrandenburg/Neubrandenburg-Mitte", alone ? "17031" : "1703x",
         "Neubrandenburg-Mitte", "", kArea, 21, 0},
        {"Neubrandenburg", "17033", "Neubrandenburg", "", kArea, 20, 3}}},
      {"Oststadt",
       {{alone ? "Oststadt" : "Neubrandenburg/Oststadt", "1703x", "Oststadt", "", kArea, 20, 1}}},
      {"datze", {{alone ? "Datzeberg" : "Neubrandenburg/Datzeberg", "17036", "Datzeberg", "", kArea, 20, 2}}},
      {"EAST",
       {{alone ? "East Town (Oststadt)" : "East Town (Neubrandenburg/Oststadt)", "1703x", "Oststadt", "East Town",
         kArea, 20, 1}}},
      {"star", {{"Stargard (Burg Stargard)", "", "", "Stargard", kArea, 22, 0}}},
      {"burg-st", {{"Burg Stargard", "", "", "", kArea, 22, 0}}},
      {"NBX", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Items(level, c.typed), c.items);
  }
  // A page from 95 to 300 holds 100 items.
  const std::vector<Item> page = Items(level, "ORT", 95, 300);
  ASSERT_EQ(page.size(), 100u);
  EXPECT_EQ(page.front().city, "Ort 195");
  EXPECT_EQ(page.back().city, "Ort 294");
}

// The postcode level: a place under each postcode text of the index, its part named when all the
// postcode's entries lie in one part; a single postcode with its own position.
TEST_P(PlaceLevelTest, PostcodeItems) {
  PostcodeLevel level(&harness.server);
  const struct {
    const char* typed;
    std::vector<Item> items;
  } cases[] = {
      {"17031", {{"Neubrandenburg/Oststadt", "17031", "Oststadt", "", kArea, 20, 0}}},
      {"17033", {{"Neubrandenburg", "17033", "", "", kArea, 20, 0}}},  // in parts 0 and 3
      {"17094", {{"Burg Stargard", "17094", "", "", "", 22, 0}}},
      {"1709", {{"Burg Stargard", "17094", "", "", "", 22, 0}}},
      {"17-", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Items(level, c.typed), c.items);
  }
  std::vector<std::string> zips;
  for (const Item& i : Items(level, "170")) zips.push_back(i.zip);
  EXPECT_EQ(zips, (std::vector<std::string>{"17031", "17033", "17036", "17094"}));
}

TEST(PlaceLevelMergeTest, MergedPostcodes) {
  const struct {
    std::vector<std::string> postcodes;
    const char* merged;
  } cases[] = {
      {{}, ""},
      {{"17033"}, "17033"},
      {{"17031", "17032", "17039"}, "1703x"},
      {{"17033", "17094"}, "170xx"},
      {{"17033", "9494"}, "xxxxx"},
      {{"9494", "94901"}, "949x"},  // up to the first one's length
      {{"17033", "17033"}, "17033"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceLevel::MergePostcodes(c.postcodes), c.merged);
}

INSTANTIATE_TEST_SUITE_P(Countries, PlaceLevelTest, ::testing::Values(49, 10),
                         [](const auto& info) { return "code" + std::to_string(info.param); });

}  // namespace
