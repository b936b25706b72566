// The address levels over the two compiled extracts loaded together: the country level lists
// the countries of both files, and on the place level of each country (and of both) every place
// and part name typed letter by letter is offered letter by letter and leads to its place, the
// matches of both files merged in one order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "search/CityRecord.h"
#include "search/CountryLevel.h"
#include "search/RecordFetchJob.h"
#include "search/SpellerNode.h"
#include "search/names/NameNormalizer.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"
#include "support/TestAddressLevel.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

struct PlaceName {
  std::string key;
  std::uint32_t file;
  std::uint16_t record;
  std::uint16_t part;
};

class CompiledAddressLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
    const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
    if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
    server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{a.bytes, b.bytes});
    server->h.files.SetBackgroundReads(true);  // index blocks come while the level waits
  }

  bool Finish(NavJob& job) {
    return server->DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }

  // Every place and part name of the country in the file, as the index spells it.
  std::vector<PlaceName> Places(std::uint32_t fileIndex, std::uint8_t code) {
    const MapFileEntry* file = server->h.set.GetInfo()->GetEntries().GetAt(fileIndex);
    const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), code);
    EXPECT_NE(country, nullptr);
    std::vector<PlaceName> names;
    for (std::uint16_t number = 1; country != nullptr; ++number) {
      RecordFetchJob fetch;
      fetch.Start(number, fileIndex, country, &server->server);
      EXPECT_TRUE(Finish(fetch));
      if (fetch.GetRecord() == nullptr) break;
      const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
      for (std::uint32_t i = 0; i < record.GetPartCount(); ++i) {
        const char* name = record.GetPartEntry(i).GetNameList().First();
        // Areas above (kind 1 parts of a record whose part 0 has no name) are no places.
        if (i == 0 && (name == nullptr || *name == 0)) break;
        if (name == nullptr || *name == 0) continue;
        names.push_back({MakeNameIndexKey(name, code).CStr(), fileIndex, number, static_cast<std::uint16_t>(i)});
      }
    }
    return names;
  }

  int Count(TestLevel& level) {
    int count = -1;
    level.CountMatches(&count);
    EXPECT_TRUE(Finish(level));
    return count;
  }

  // Types the name letter by letter from the level's root: each letter is offered before it is
  // typed, the count never grows, and the items at the end hold the place.
  void TypeName(TestLevel& level, const PlaceName& place) {
    SCOPED_TRACE(place.key);
    level.SetText("");
    ASSERT_TRUE(Finish(level));
    int count = Count(level);
    for (const char c : place.key) {
      std::vector<std::uint8_t> next;
      level.ListNextChars(&next);
      ASSERT_TRUE(Finish(level));
      EXPECT_NE(std::find(next.begin(), next.end(), static_cast<std::uint8_t>(c)), next.end()) << c;
      level.TypeChar(static_cast<std::uint8_t>(c));
      ASSERT_TRUE(Finish(level));
      ASSERT_FALSE(level.GetCurrentNode()->IsDeadEnd()) << c;
      const int now = Count(level);
      EXPECT_LE(now, count) << c;
      EXPECT_GE(now, 1) << c;
      count = now;
    }
    EXPECT_EQ(level.GetText(), place.key);
    DestinationList items;
    level.FetchItems(&items, 0, 100);
    ASSERT_TRUE(Finish(level));
    bool found = false;
    for (int i = 0; i < items.GetCount(); ++i) {
      const DestinationRecord& r = *items.GetAt(i);
      found = found || (r.slot == place.file && r.cityClusterId == place.record && r.cityAdminNumber == place.part);
    }
    EXPECT_TRUE(found);
  }

  std::unique_ptr<ServerHarness> server;
};

TEST_F(CompiledAddressLevelTest, TheCountryLevelListsTheCountriesOfBothFiles) {
  CountryLevel level(&server->server);
  level.SetNameMap({{49, "DEUTSCHLAND"}, {75, "LIECHTENSTEIN"}, {41, "SCHWEIZ"}, {43, "\xD6STERREICH"}});
  DestinationList list;
  level.FetchItems(&list, 0, 10);
  std::vector<int> codes;
  for (int i = 0; i < list.GetCount(); ++i) codes.push_back(list.GetAt(i)->countryCode);
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{49, 75}));
}

TEST_F(CompiledAddressLevelTest, EveryPlaceNameTypedOnItsCountrysLevel) {
  for (const auto& [file, code] : {std::pair<std::uint32_t, std::int16_t>{0, 49}, {1, 75}}) {
    SCOPED_TRACE(code);
    const std::vector<PlaceName> places = Places(file, static_cast<std::uint8_t>(code));
    ASSERT_GT(places.size(), 10u);
    DestinationList chosen;
    ChooseCountries(chosen, {code});
    TestLevel level(1, &server->server);
    level.SetContext(chosen);
    for (const PlaceName& place : places) TypeName(level, place);

    // A letter that no name continues: a dead end, and deleting returns from it.
    level.SetText(places.front().key.c_str());
    ASSERT_TRUE(Finish(level));
    level.TypeChar('Q');
    ASSERT_TRUE(Finish(level));
    level.TypeChar('Q');
    ASSERT_TRUE(Finish(level));
    EXPECT_TRUE(level.GetCurrentNode()->IsDeadEnd());
    EXPECT_EQ(Count(level), 0);
    level.DeleteChar();
    level.DeleteChar();
    ASSERT_TRUE(Finish(level));
    EXPECT_FALSE(level.GetCurrentNode()->IsDeadEnd());
    EXPECT_EQ(level.GetText(), places.front().key);
    EXPECT_GE(Count(level), 1);
  }
}

// With both countries chosen: every name of both files leads to its place, and the matches come
// in one order over both files (by text, equal texts in file order).
TEST_F(CompiledAddressLevelTest, BothCountriesMergeTheirMatches) {
  std::vector<PlaceName> places = Places(0, 49);
  const std::vector<PlaceName> second = Places(1, 75);
  places.insert(places.end(), second.begin(), second.end());
  DestinationList chosen;
  ChooseCountries(chosen, {49, 75});
  TestLevel level(1, &server->server);
  level.SetContext(chosen);
  for (const PlaceName& place : places) TypeName(level, place);

  level.SetText("");
  ASSERT_TRUE(Finish(level));
  auto* root = dynamic_cast<MultiMapSearchTask*>(level.GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetSources().size(), 2u);
  std::vector<SearchMatch> matches;
  MatchWorkSpace space;
  if (root->CollectItems(matches, space, 1000000) == 1) {
    ASSERT_TRUE(Finish(*root));
  }
  std::size_t places0 = 0;
  for (const PlaceName& p : places) places0 += p.part == 0 ? 1 : 0;
  EXPECT_EQ(matches.size(), places0);
  EXPECT_EQ(matches.size() + space.parts.size(), places.size());
  for (std::size_t i = 1; i < matches.size(); ++i) {
    const SearchMatch& a = matches[i - 1];
    const SearchMatch& b = matches[i];
    EXPECT_TRUE(a.text < b.text || (a.text == b.text && a.fileIndex <= b.fileIndex)) << a.text << " / " << b.text;
  }
  std::map<std::uint32_t, int> perFile;
  for (const SearchMatch& m : matches) ++perFile[m.fileIndex];
  EXPECT_EQ(perFile.size(), 2u);
}

}  // namespace
