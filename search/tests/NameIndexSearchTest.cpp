#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/NameIndexSearch.h"
#include "tools/mapwriter/NameIndexWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A writer-made place-name index held in memory; its sub-blocks are handed to a suspended search
// as the map file would give them.
struct MemoryIndex {
  Bytes block;
  Bytes subBlocks;
  NameIndexBlock table{nullptr, 0};

  explicit MemoryIndex(const std::vector<std::string>& names, std::uint32_t areaLimit = NameIndexWriter::kMaxNodeArea) {
    NameIndexWriter w(NameIndexWriter::kCities);
    w.SetNodeAreaLimit(areaLimit);
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_TRUE(w.Add(names[i], {.number = 0, .value = static_cast<std::uint32_t>(i + 1)})) << w.Error();
    }
    EXPECT_TRUE(w.Build(block, subBlocks)) << w.Error();
    table = NameIndexBlock(block.data(), static_cast<std::uint32_t>(block.size()));
  }
};

struct Outcome {
  std::vector<std::string> names;  // of the collected leaves, in order
  std::vector<std::uint32_t> records;
  std::uint32_t firstMatch = 0;
  std::uint32_t passOne = 0;
  int suspensions = 0;
};

Outcome NameIndexSearchSearch(const MemoryIndex& index, const char* text, int limit = 200, bool exactOnly = false,
               bool bigBudget = true) {
  Outcome out;
  HitBuffer hits;
  std::uint32_t page = 0;
  NameIndexSearch search(&LeafEntrySize);
  search.Start(text, limit, exactOnly, bigBudget, index.table.GetNodeArea(), &page, &hits, true);
  for (int i = 0; i < 10000 && !search.IsDone(); ++i) {
    search.Step();
    if (!search.IsSuspended()) continue;
    ++out.suspensions;
    std::uint32_t begin = 0, end = 0;
    EXPECT_TRUE(index.table.GetSubBlock(page, begin, end));
    search.SetSubBlock({index.subBlocks.data() + begin, end - begin});
  }
  EXPECT_TRUE(search.IsDone());
  out.names = search.GetNames();
  std::vector<LeafEntry> entries;
  for (int i = 0; i < hits.GetCount(); ++i) {
    EXPECT_TRUE(hits.ReadLeaf(0, i, entries));
    for (const LeafEntry& e : entries) out.records.push_back(e.value);
  }
  out.firstMatch = search.GetFirstMatchCount();
  out.passOne = search.GetPassOneCount();
  return out;
}

std::vector<int> RowValues(const char* text, const char* path) {
  IndexPathCost cost;
  cost.Reset(text);
  std::vector<int> rows;
  for (int m = 1; path[m - 1] != 0; ++m) rows.push_back(cost.Extend(m, static_cast<std::uint8_t>(path[m - 1])));
  return rows;
}

const std::vector<std::string> kStreets = {"BAHNHOFSTRASSE", "BERGSTRASSE", "BURG",          "HAUPTSTRASSE",
                                           "HAUPTPLATZ",     "HAUPTSTRASSE OST", "MARKT", "MUEHLENWEG"};

TEST(NameIndexSearchTest, RowValuesWeighTheStartOfANameMost) {
  // The T left out: nothing differs until the fifth character; past the text's length the last
  // typed row decides.
  EXPECT_EQ(RowValues("HAUPSTRASSE", "HAUPTSTRASSE"),
            (std::vector<int>{0, 0, 0, 0, 91, 91, 93, 97, 101, 101, 112, 1}));
  // E and U lie in different letter groups: s = 256 / 2 + 16 at the second character.
  EXPECT_EQ(RowValues("BERG", "BURG")[1], 144);
  // An accented letter of the typed letter's group costs a tenth.
  EXPECT_EQ(RowValues("MUHLE", "M\xDCHLE")[1], 14);
}

TEST(NameIndexSearchTest, TwoPassesFindExactPrefixesFirstThenNearNames) {
  const MemoryIndex index(kStreets);
  const struct {
    const char* text;
    bool exactOnly;
    std::vector<std::string> names;
    std::uint32_t firstMatch;
    std::uint32_t passOne;
  } cases[] = {
      // Every name below the typed prefix in the first pass; the second pass adds nothing near.
      {"HAUPTSTR", false, {"HAUPTSTRASSE", "HAUPTSTRASSE OST", "HAUPTSTRASSE", "HAUPTSTRASSE OST"}, 1, 2},
      {"HAUPTSTR", true, {"HAUPTSTRASSE", "HAUPTSTRASSE OST"}, 1, 2},
      // The first pass drops the path at the fifth character, the second follows it to the end.
      {"HAUPSTRASSE", false, {"HAUPTSTRASSE", "HAUPTSTRASSE OST"}, 0, 0},
      {"HAUPSTRASSE", true, {}, 0, 0},
      // 144 at the second character is above the second pass's threshold 122.
      {"BERG", false, {"BERGSTRASSE", "BERGSTRASSE"}, 1, 1},
      {"BURK", false, {"BURG"}, 0, 0},
      {"MARKT", false, {"MARKT", "MARKT"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome out = NameIndexSearchSearch(index, c.text, 200, c.exactOnly);
    EXPECT_EQ(out.names, c.names);
    EXPECT_EQ(out.firstMatch, c.firstMatch);
    EXPECT_EQ(out.passOne, c.passOne);
  }
}

TEST(NameIndexSearchTest, AListRecordSuspendsTheWalkUntilItsSubBlockIsGiven) {
  std::vector<std::string> names = kStreets;
  for (int i = 0; i < 60; ++i) names.push_back("HAUPTWEG " + std::to_string(100 + i));
  const MemoryIndex whole(names);
  const MemoryIndex paged(names, 160);
  ASSERT_GT(paged.table.GetSubBlockCount(), 3u);
  for (const char* text : {"HAUPTWEG 1", "HAUPSTRASSE", "MUEHLENWEG", "HAUPTWEG 15"}) {
    SCOPED_TRACE(text);
    const Outcome a = NameIndexSearchSearch(whole, text);
    const Outcome b = NameIndexSearchSearch(paged, text);
    EXPECT_EQ(a.suspensions, 0);
    EXPECT_GT(b.suspensions, 0);
    EXPECT_EQ(b.names, a.names);
    EXPECT_EQ(b.records, a.records);
    EXPECT_FALSE(a.names.empty());
  }
}

TEST(NameIndexSearchTest, TheBudgetCapsTheHitsAndTheSecondPassGetsWhatTheFirstLeft) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("DORF " + std::to_string(10 + i));
  const MemoryIndex index(names);
  // Without the big budget the first pass may spend 4 x 5 bytes: it stops after the leaf that
  // crosses the limit and leaves no second pass.
  Outcome out = NameIndexSearchSearch(index, "DORF", 5, false, false);
  EXPECT_EQ(out.names.size(), 6u);
  EXPECT_EQ(out.passOne, 6u);
  // With it the first pass takes all 30, beyond the limit of 5: no second pass.
  out = NameIndexSearchSearch(index, "DORF", 5, false, true);
  EXPECT_EQ(out.names.size(), 30u);
  out = NameIndexSearchSearch(index, "DORF 1", 10, false, false);
  EXPECT_EQ(out.passOne, 10u);
  out = NameIndexSearchSearch(index, "DORF 3", 10, false, false);
  EXPECT_EQ(out.passOne, 10u);
  // What the first pass spent is what it took from its own budget: with 40 allowed and one name
  // found, the second pass may spend the 36 bytes left: nine leaves and the one that crosses.
  out = NameIndexSearchSearch(index, "DORF 39", 10, false, false);
  EXPECT_EQ(out.passOne, 1u);
  EXPECT_EQ(out.names.size(), 1u + 10u);
}

TEST(NameIndexSearchTest, ADeepIndexStopsAtTheStackInsteadOfOverflowingIt) {
  const std::string deep(120, 'A');
  const MemoryIndex index({deep, "AB", deep.substr(0, 40) + "B"});
  // The whole deep name lies beyond 50 frames: the walk ends without it.
  const Outcome out = NameIndexSearchSearch(index, "AAAAAAAAAAAAAAAAAA");
  for (const std::string& n : out.names) EXPECT_LE(n.size(), 50u);
  EXPECT_NE(std::find(out.names.begin(), out.names.end(), deep.substr(0, 40) + "B"), out.names.end());
  EXPECT_EQ(std::find(out.names.begin(), out.names.end(), deep), out.names.end());
}

}  // namespace
