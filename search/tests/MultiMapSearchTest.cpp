#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/MultiMapLevelRoot.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"

namespace {

// File 0 covers Germany (49) and Austria (43); file 1 Germany only, its place index mostly in
// sub-blocks. Both files and both countries have a NEUSTADT with record number 5.
std::vector<IndexedCountry> FirstFile() {
  return {{.code = 49,
           .places = {{"NEUSTADT", Place(5)},
                      {"BURG", Place(7)},
                      {"BURG STARGARD", Place(8)},
                      {"ALTENTREPTOW", Place(9)},
                      {"DATZEBERG", Place(5, 2)}},  // a part of place 5
           .postcodes = {{"1703", Place(5)},
                         {"17033", Place(5)},
                         {"17094", Place(8)},
                         {"9", Place(8)},
                         {"99999", Place(8)}}},
          {.code = 43, .places = {{"WIEN", Place(1)}, {"NEUSTADT", Place(5)}}}};
}

std::vector<IndexedCountry> SecondFile() {
  IndexedCountry germany{.code = 49, .places = {{"NEUSTADT", Place(5)}, {"BURGWALL", Place(3)}}};
  for (int i = 0; i < 40; ++i) germany.places.push_back({"ZZ" + std::to_string(1000 + i), Place(100 + i)});
  germany.placeAreaLimit = 128;
  return {germany};
}

struct Found {
  std::string text;
  std::uint32_t file;
  int country;
  friend bool operator==(const Found&, const Found&) = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << f.text << "@" << f.file << "/" << f.country;
}

class MultiMapFixture : public ::testing::Test {
 protected:

  // Opens the root over the countries, waiting for the index blocks when they are read later.
  void Open(MultiMapLevelRoot& root, const std::vector<std::int16_t>& codes) {
    ChooseCountries(countries, codes);
    if (root.StartSearch(countries, &harness.server, &listener, 9, &wake, 4) == 1) {
      EXPECT_TRUE(harness.DriveUntil([&] {
        root.Step();
        return root.IsDone();
      }));
    }
  }
  SpellerNode* Type(SpellerNode* node, const std::string& text) {
    for (const char c : text) {
      SpellerNode* child = nullptr;
      if (node->Advance(static_cast<std::uint8_t>(c), &child) == 1) {
        EXPECT_TRUE(harness.DriveUntil([&] {
          node->Step();
          return node->IsDone();
        }));
      }
      node = child;
    }
    return node;
  }
  std::vector<Found> Collect(SpellerNode* node, std::size_t limit) {
    auto* task = dynamic_cast<MultiMapSearchTask*>(node);
    if (task == nullptr) return {};
    matches.clear();
    space.Clear();
    if (task->CollectItems(matches, space, limit) == 1) {
      ++waitedCollections;
      EXPECT_TRUE(harness.DriveUntil([&] {
        task->Step();
        return task->IsDone();
      }));
    }
    std::vector<Found> found;
    for (const SearchMatch& m : matches) found.push_back({m.text, m.fileIndex, m.countryCode});
    return found;
  }

  ServerHarness harness{{BuildIndexedMap(FirstFile()), BuildIndexedMap(SecondFile())}};
  DestinationList countries;
  WaitingCallback listener, wake;
  std::vector<SearchMatch> matches;
  MatchWorkSpace space;
  int waitedCollections = 0;  // collections that waited for a sub-block
};

class MultiMapSearchTest : public MultiMapFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { harness.h.files.SetBackgroundReads(GetParam()); }
};

// Every cell is asked at once; the root opens them in grid order when the last has come and
// reports once. Austria has no source in the file that does not cover it.
TEST_P(MultiMapSearchTest, TheRootWaitsForEveryCellAndReportsOnce) {
  CityLevelRoot root;
  ChooseCountries(countries, {49, 43});
  const int answer = root.StartSearch(countries, &harness.server, &listener, 9, &wake, 4);
  EXPECT_EQ(answer, GetParam() ? 1 : 0);
  EXPECT_EQ(root.GetSources().empty(), GetParam());
  ASSERT_TRUE(harness.DriveUntil([&] {
    root.Step();
    return root.IsDone();
  }));
  root.Step();
  EXPECT_EQ(listener.Count(), GetParam() ? 1u : 0u);
  EXPECT_EQ(wake.Count(), GetParam() ? 3u : 0u);
  for (const auto& call : listener.Calls()) EXPECT_EQ(call.userValue, 9u);
  ASSERT_EQ(root.GetSources().size(), 3u);
  const auto& origins = *root.GetOrigins();
  ASSERT_EQ(origins.size(), 3u);
  const std::vector<std::pair<std::uint32_t, int>> cells = {{0, 49}, {0, 43}, {1, 49}};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(origins[i].root, root.GetSources()[i]);
    EXPECT_EQ(origins[i].fileIndex, cells[i].first);
    EXPECT_EQ(origins[i].countryCode, cells[i].second);
  }
  // A country no file covers gives no cell; one without an index a cell but no source.
  RegionLevelRoot region;
  ChooseCountries(countries, {43, 41});
  EXPECT_EQ(region.StartSearch(countries, &harness.server, &listener, 1), 0);
  EXPECT_TRUE(region.GetSources().empty());
  ASSERT_EQ(region.GetCells().size(), 1u);
  EXPECT_EQ(region.GetCells()[0].countryCode, 43);
  PostcodeLevelRoot postcodes;
  ChooseCountries(countries, {43});
  EXPECT_EQ(postcodes.StartSearch(countries, &harness.server, &listener, 1), 0);
  EXPECT_TRUE(postcodes.GetSources().empty());
  EXPECT_EQ(postcodes.GetCells().size(), 1u);
}

// The matches of all sources in one order: by text, a name before the longer names it begins,
// equal names one after the other in source order, each file's and country's place 5 kept.
// Names of a part go to the parts. The collection stops at its limit.
TEST_P(MultiMapSearchTest, CollectionsMergeEverySourceInOneOrder) {
  CityLevelRoot root;
  Open(root, {49, 43});
  const std::vector<Found> all = {{"ALTENTREPTOW", 0, 49}, {"BURG", 0, 49},     {"BURG STARGARD", 0, 49},
                                  {"BURGWALL", 1, 49},     {"NEUSTADT", 0, 49}, {"NEUSTADT", 0, 43},
                                  {"NEUSTADT", 1, 49},     {"WIEN", 0, 43}};
  const struct {
    const char* typed;
    std::size_t limit;
    std::vector<Found> found;
  } cases[] = {
      {"", 10, {all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7], {"ZZ1000", 1, 49}, {"ZZ1001", 1, 49}}},
      {"", 3, {all[0], all[1], all[2]}},
      {"BURG", 10, {all[1], all[2], all[3]}},
      {"BURGS", 10, {all[2]}},  // past the blank
      {"NEU", 2, {all[4], all[5], all[6]}},  // equal names are taken together
      {"NEU", 100, {all[4], all[5], all[6]}},
      {"Q", 10, {}},  // a dead end
      {"", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " limit " + std::to_string(c.limit));
    EXPECT_EQ(Collect(Type(&root, c.typed), c.limit), c.found);
  }
  // Everything: the 40 names of the sub-blocks in order after WIEN, the part on its own.
  const std::vector<Found> every = Collect(&root, 1000);
  ASSERT_EQ(every.size(), 48u);
  EXPECT_EQ(every[8].text, "ZZ1000");
  EXPECT_EQ(every[47].text, "ZZ1039");
  ASSERT_EQ(space.parts.size(), 1u);
  EXPECT_EQ(space.parts[0].text, "DATZEBERG");
  EXPECT_EQ(space.parts[0].hit.entry.number, 2u);
  EXPECT_EQ(matches[4].hit.key, matches[5].hit.key);
  EXPECT_NE(matches[4].hit.root, matches[5].hit.root);
  EXPECT_EQ(waitedCollections > 0, GetParam());
}

// A postcode index lists a place again under a new text that is not shorter than the first
// text listed.
TEST_P(MultiMapSearchTest, PostcodesListAPlaceUnderEachLongEnoughText) {
  PostcodeLevelRoot root;
  Open(root, {49});
  ASSERT_EQ(root.GetSources().size(), 1u);
  std::vector<std::string> texts;
  for (const Found& f : Collect(&root, 100)) texts.push_back(f.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1703", "17033", "17094", "99999"}));  // "9" is shorter
}

// Cancelled while its blocks are awaited, the root withdraws every wait and never reports.
TEST_F(MultiMapFixture, CancellingTheRootWithdrawsEveryWait) {
  harness.h.files.SetBackgroundReads(true);
  CityLevelRoot root;
  ChooseCountries(countries, {49, 43});
  ASSERT_EQ(root.StartSearch(countries, &harness.server, &listener, 9, &wake, 4), 1);
  root.Restart();
  EXPECT_FALSE(root.IsOpening());
  harness.CompleteReads();
  root.Step();
  EXPECT_EQ(listener.Count(), 0u);
  EXPECT_TRUE(root.GetSources().empty());
}

INSTANTIATE_TEST_SUITE_P(Reads, MultiMapSearchTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "later" : "atOnce"; });

}  // namespace
