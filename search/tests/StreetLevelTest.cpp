// The street name search task and the street and house-number levels on a fixture map whose
// places carry street indexes of every kind (support/StreetPlaceMap.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "search/HouseNumberLevel.h"
#include "search/StreetLevel.h"
#include "search/StreetNameSearchTask.h"
#include "search/names/NameNormalizer.h"
#include "support/MapServerFixture.h"
#include "support/StreetPlaceMap.h"

namespace {

std::unique_ptr<DestinationList> StreetLevelPlaces(const std::vector<DestinationRecord>& records) {
  auto list = std::make_unique<DestinationList>();
  for (const DestinationRecord& r : records) list->AddCopy(r);
  return list;
}

class StreetSearchTest : public ::testing::Test {
 protected:
  // Starts the task and steps it until its sources are open.
  std::unique_ptr<StreetNameSearchTask> Open(ServerHarness& h, const DestinationList& places) {
    auto task = std::make_unique<StreetNameSearchTask>(places);
    if (task->Start(&h.server, nullptr, 0) == 1) {
      EXPECT_TRUE(h.DriveUntil([&] {
        task->Step();
        return task->IsDone();
      }));
    }
    return task;
  }
  void Finish(AddressLevelBase& level) {
    EXPECT_TRUE(harness.DriveUntil([&] {
      level.Step();
      return level.IsDone();
    }));
  }
  void Type(AddressLevelBase& level, const std::string& text) {
    for (const char c : text) {
      level.TypeChar(static_cast<std::uint8_t>(c));
      Finish(level);
    }
  }
  void Fetch(AddressLevelBase& level, DestinationList& out) {
    out.RemoveAll();
    level.FetchItems(&out, 0, 100);
    Finish(level);
  }
  static MapPoint At(const DestinationRecord& r) {
    MapPoint p;
    p.SetFromGeoCoord(GeoCoord(r.latitude, r.longitude));
    return p;
  }

  ServerHarness harness{{StreetPlaceMap::Build()}};
  ServerHarness parts{{StreetPlaceMap::Build(false)}};
};

// Each place is searched by the index that covers it; the leading road words of the places'
// countries come as one trie per list, each list once.
TEST_F(StreetSearchTest, IndexesAndWordTriesOfThePlaces) {
  const auto task = Open(harness, *StreetLevelPlaces({StreetPlaceMap::Place(20, 0, {}), StreetPlaceMap::Place(22, 0, {}),
                                          StreetPlaceMap::Place(30, 0, {})}));
  ASSERT_TRUE(task->IsDone());
  for (int p = 0; p < 3; ++p) EXPECT_EQ(task->GetPlaceIndex(p), StreetNameSearchTask::kWholePlace) << p;
  // Two places of country 49 and one of 33: the Allée list once and the French list once.
  EXPECT_EQ(task->GetWordListCount(), 2);
  EXPECT_TRUE(task->HasWordList(StreetNameSearchTask::kAllee));
  EXPECT_TRUE(task->HasWordList(StreetNameSearchTask::kFrench));
  EXPECT_EQ(task->GetSources().size(), 5u);
  // A place whose record is missing ends the start without sources.
  const auto missing = Open(harness, *StreetLevelPlaces({StreetPlaceMap::Place(20, 0, {}), StreetPlaceMap::Place(77, 0, {})}));
  EXPECT_TRUE(missing->IsDone());
  EXPECT_TRUE(missing->GetSources().empty());
}

TEST(StreetWordListTest, ListsByCountry) {
  using T = StreetNameSearchTask;
  const struct {
    int country;
    unsigned lists;
  } cases[] = {
      {49, 1u << T::kAllee},
      {43, 1u << T::kAllee},
      {41, (1u << T::kAllee) | (1u << T::kItalian) | (1u << T::kFrench)},
      {33, 1u << T::kFrench},
      {44, 1u << T::kEnglishFrench},
      {200, (1u << T::kEnglishFrench) | (1u << T::kFrench)},
      {34, 1u << T::kSpanish},
      {39, 1u << T::kItalian},
      {75, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(T::WordListsOf(c.country), c.lists) << c.country;
}

// A place without an index of the whole place is searched by the part table entries its ids name,
// or, without ids, by those of its part number (the entry's part, or a part below it).
TEST_F(StreetSearchTest, PartSelection) {
  const struct {
    const char* what;
    std::uint16_t part;
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> entries;
  } cases[] = {
      {"the whole place", 0, {}, {0, 1, 2}},
      {"OSTSTADT and DATZEBERG below it", 1, {}, {1, 2}},
      {"DATZEBERG", 2, {}, {2}},
      {"ids name entry 1", 0, {1}, {1}},
      {"ids win over the part", 2, {0, 1}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto task = Open(parts, *StreetLevelPlaces({StreetPlaceMap::Place(20, c.part, c.ids)}));
    EXPECT_EQ(task->GetPlaceIndex(0), StreetNameSearchTask::kParts);
    EXPECT_EQ(task->GetSelectedParts(0), c.entries);
  }
  // With the index of the whole place, ids still narrow the search to their entries.
  const auto task = Open(harness, *StreetLevelPlaces({StreetPlaceMap::Place(20, 0, {2})}));
  EXPECT_EQ(task->GetSelectedParts(0), std::vector<std::uint32_t>{2});
}

// The context is one record per place record.
TEST(StreetLevelContextTest, OneRecordPerPlaceRecord) {
  DestinationRecord r = StreetPlaceMap::Place(20, 1, {0, 2});
  r.SetCity("Neubrandenburg");
  r.sguNumbers.Add((1u << 16) | 22);
  r.sguNumbers.Add((3u << 16) | 23);
  r.sguNumbers.Add((1u << 16) | 20);
  r.cityAdminNumber = 9;
  DestinationRecord plain = StreetPlaceMap::Place(22, 0, {});
  plain.cityAdminNumber = 5;
  DestinationRecord keys = StreetPlaceMap::Place(21, 0, {});
  keys.cityAdminNumber = 7;
  keys.sguNumbers.Add(20);
  keys.sguNumbers.Add(22);
  StreetLevel level;
  level.SetContext(*StreetLevelPlaces({r, plain, keys}));
  const DestinationList& context = level.GetContext();
  ASSERT_EQ(context.GetCount(), 5);
  // A copy per place record stands for the whole record (admin number 0); the others keep theirs.
  const struct {
    std::uint16_t record;
    std::uint16_t admin;
    std::vector<std::uint32_t> ids;
  } expected[] = {
      {20, 0, {20, (2u << 16) | 20, (1u << 16) | 20}},
      {22, 0, {(1u << 16) | 22}},
      {23, 0, {(3u << 16) | 23}},
      {22, 5, {}},        // no ids: as it was
      {21, 7, {20, 22}},  // a record of part keys: as it was
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const DestinationRecord& c = *context.GetAt(i);
    EXPECT_EQ(c.cityClusterId, expected[i].record);
    EXPECT_EQ(c.cityAdminNumber, expected[i].admin);
    std::vector<std::uint32_t> ids;
    for (int k = 0; k < c.sguNumbers.GetSize(); ++k) ids.push_back(c.sguNumbers[k]);
    EXPECT_EQ(ids, expected[i].ids);
    if (i < 3) { EXPECT_STREQ(c.GetCity(), "Neubrandenburg"); }
  }
}

// Typing a street on the level gives one item per street of each place: its entries in several
// part table entries of one place are one street, the same name in another place another.
TEST_F(StreetSearchTest, StreetItemsByIndexKind) {
  const struct {
    const char* what;
    ServerHarness* map;
    std::vector<DestinationRecord> places;
    const char* typed;
    // Per item: place, references (entry numbers), postcode.
    std::vector<std::tuple<std::uint16_t, std::vector<std::uint32_t>, std::string>> items;
  } cases[] = {
      {"kind 1, two places",
       &harness,
       {StreetPlaceMap::Place(20, 0, {}), StreetPlaceMap::Place(22, 0, {})},
       "GREIF",
       {{20, {0, 1}, ""}, {22, {0}, "17094"}}},
      {"kind 3 by ids",
       &harness,
       {StreetPlaceMap::Place(20, 0, {1})},
       "GREIF",
       {{20, {1}, "17036"}}},
      {"kind 3, two entries of one street",
       &parts,
       {StreetPlaceMap::Place(20, 0, {})},
       "GREIF",
       {{20, {0, 1}, ""}}},
      {"kind 4 with its two member places",
       &harness,
       {[] {
         DestinationRecord k = StreetPlaceMap::Place(21, 0, {});
         k.sguNumbers.Add(20);
         k.sguNumbers.Add(22);
         return k;
       }()},
       "STARG",
       {{21, {0}, "17094"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StreetLevel level(&c.map->server);
    level.SetContext(*StreetLevelPlaces(c.places));
    ServerHarness* saved = &harness;
    (void)saved;
    for (const char ch : std::string(c.typed)) {
      level.TypeChar(static_cast<std::uint8_t>(ch));
      EXPECT_TRUE(c.map->DriveUntil([&] {
        level.Step();
        return level.IsDone();
      }));
    }
    DestinationList items;
    level.FetchItems(&items, 0, 100);
    EXPECT_TRUE(c.map->DriveUntil([&] {
      level.Step();
      return level.IsDone();
    }));
    ASSERT_EQ(items.GetCount(), static_cast<int>(c.items.size()));
    for (int i = 0; i < items.GetCount(); ++i) {
      SCOPED_TRACE(i);
      const DestinationRecord& r = *items.GetAt(i);
      const auto& [place, entries, zip] = c.items[static_cast<std::size_t>(i)];
      EXPECT_EQ(r.cityClusterId, place);
      std::vector<std::uint32_t> refs;
      for (int k = 0; k < r.GetMapRefCount(); ++k) refs.push_back(r.GetMapRefAt(k)->entry);
      EXPECT_EQ(refs, entries);
      if (!zip.empty()) { EXPECT_STREQ(r.GetZip(), zip.c_str()); }
      EXPECT_NE(r.streetId, 0);
      EXPECT_EQ(r.geocodeType, 0);
    }
    if (items.GetCount() > 0) {
      EXPECT_TRUE(std::string(items.GetAt(0)->GetStreet()).rfind("Greifstra", 0) == 0 ||
                  std::string(items.GetAt(0)->GetStreet()).rfind("Stargarder", 0) == 0)
          << items.GetAt(0)->GetStreet();
    }
  }
}

// A leading road word typed with its blank starts the next word: ALLEE GREIF still finds the
// street (the index keeps it without the word).
TEST_F(StreetSearchTest, ALeadingRoadWordRestartsTheWord) {
  StreetLevel level(&harness.server);
  level.SetContext(*StreetLevelPlaces({StreetPlaceMap::Place(20, 0, {})}));
  Type(level, "ALLEE GREIF");
  EXPECT_EQ(level.GetWordPrefix(), "ALLEE ");
  EXPECT_STREQ(level.GetText(), "GREIF");
  DestinationList items;
  Fetch(level, items);
  ASSERT_EQ(items.GetCount(), 1);
  EXPECT_STREQ(items.GetAt(0)->GetStreet(), "Greifstrasse");
}

// The house number on every chosen street: found where a run holds it (the text stored whole),
// the streets without house numbers beside it; else the streets at their middles.
TEST_F(StreetSearchTest, HouseNumbersOnTheChosenStreets) {
  StreetLevel streets(&harness.server);
  streets.SetContext(*StreetLevelPlaces({StreetPlaceMap::Place(20, 0, {}), StreetPlaceMap::Place(22, 0, {})}));
  Type(streets, "GREIF");
  DestinationList chosen;
  Fetch(streets, chosen);
  ASSERT_EQ(chosen.GetCount(), 2);
  // The street level goes away (the screens reset it); the items keep their references.
  streets.Reset();
  const struct {
    const char* text;
    std::vector<std::string> numbers;  // per result, the house number (empty: none)
    std::vector<std::int32_t> x;       // and its x
    std::vector<std::string> zips;     // and the postcode of its street's place
  } cases[] = {
      // 3 of the odd run 1-9 on e3 (3000-4000): 3/10 of the link; beside it GREIFSTRASSE of Burg
      // Stargard (e8), which has no numbers.
      {"3a", {"3a", ""}, {3300, 2500}, {"17033", "17094"}},
      {"9", {"9", ""}, {3900, 2500}, {"17033", "17094"}},
      // The house's own position from the nearer address point of the street with the whole text
      // (case aside); HOLZWEG's 3a is another street's and GREIFSTRASSE 9 lies beyond the kilometre
      // searched around the place on the road.
      {"3b", {"3b", ""}, {3500, 2500}, {"17033", "17094"}},
      {"3B", {"3B", ""}, {3500, 2500}, {"17033", "17094"}},
      // Not in any run: the street without numbers first, then the one whose numbers lack it, at
      // the middle of its central link (e1).
      {"4", {"", ""}, {2500, 1500}, {"17094", "17033"}},
      {"Gartenhaus", {"", ""}, {2500, 1500}, {"17094", "17033"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HouseNumberLevel level(&harness.server);
    level.SetContext(chosen);
    level.SetText(c.text);
    EXPECT_TRUE(level.IsDone());
    EXPECT_STREQ(level.GetText(), c.text);
    DestinationList results;
    Fetch(level, results);
    ASSERT_EQ(results.GetCount(), static_cast<int>(c.numbers.size()));
    for (int i = 0; i < results.GetCount(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(results.GetAt(i)->GetHouseNumber(), c.numbers[static_cast<std::size_t>(i)]);
      EXPECT_NEAR(At(*results.GetAt(i)).x, c.x[static_cast<std::size_t>(i)], 3);
      EXPECT_EQ(results.GetAt(i)->GetZip(), c.zips[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(std::string(results.GetAt(0)->GetCity()).empty(), false);
  }
}

TEST(HouseNumberLevelTest, NumberOfTheText) {
  const struct {
    const char* text;
    std::uint32_t number;
  } cases[] = {{"12", 12}, {"12a", 12}, {"12-14", 12}, {"a12", 0}, {"", 0}, {nullptr, 0}, {"0007", 7}};
  for (const auto& c : cases) EXPECT_EQ(HouseNumberLevel::NumberOf(c.text), c.number) << (c.text ? c.text : "null");
}

// The three lists merged: found ones first, then the streets without numbers (not those that are
// also among the numbered ones when something was found), the numbered ones only when nothing was.
TEST(HouseNumberLevelTest, TheThreeListsMerged) {
  auto rec = [](const char* street, double lat, std::int32_t id) {
    auto* r = new DestinationRecord;
    r->SetStreet(street);
    r->latitude = lat;
    r->streetId = id;
    r->cityClusterId = static_cast<std::uint16_t>(id);
    return r;
  };
  auto streets = [](const DestinationList& list) {
    std::string all;
    for (int i = 0; i < list.GetCount(); ++i) all += std::string(list.GetAt(i)->GetStreet()) + ";";
    return all;
  };
  const struct {
    const char* what;
    bool found;
    const char* out;
  } cases[] = {
      {"found", true, "A;A2;P;"},
      {"nothing found", false, "P;N;"},
  };
  for (const auto& c : cases) {
    DestinationList found, numbered, plain, out;
    if (c.found) {
      found.Add(rec("A", 1, 1));
      found.Add(rec("A", 1, 1));   // the same position: once
      found.Add(rec("A2", 2, 2));
    }
    numbered.Add(rec("N", 3, 3));
    plain.Add(rec("P", 4, 4));
    plain.Add(rec("N", 5, 3));  // the same street as a numbered one: dropped when found
    plain.Add(rec("P", 4, 9));  // the same position as P
    HouseNumberLevel::MergeResults(found, numbered, plain, out);
    EXPECT_EQ(streets(out), c.found ? "A;A2;P;" : "P;N;") << c.what;
    EXPECT_EQ(found.GetCount() + numbered.GetCount() + plain.GetCount(), 0);
  }
}

}  // namespace
