#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "search/CharTrieNode.h"
#include "search/IndexListNode.h"
#include "search/NameIndex.h"
#include "search/SpellerNode.h"
#include "support/MapServerFixture.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/NameIndexWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A map file with one road block and a name index (its block, then its sub-blocks right after it).
Bytes MapFileWithIndex(const Bytes& block, const Bytes& subBlocks, StoredBlock& stored) {
  MapBlockWriter roads;
  roads.AddRoad(roads.AddNode(0, 0), roads.AddNode(100, 0), {.name = "X"});
  MapBlockParts parts;
  EXPECT_TRUE(roads.Build(parts));
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  w.SetLevelCount(3);
  w.AddMapBlock(0, parts);
  stored = w.AddRawBlock(block);
  if (!subBlocks.empty()) w.AddRawBlock(subBlocks);
  return w.Build();
}

// A written index in a map file, read through the real map file set and block cache.
struct IndexFile {
  Bytes block;
  Bytes subBlocks;
  StoredBlock stored;
  Bytes file;

  IndexFile(int kind, const std::vector<std::pair<std::string, NameIndexEntry>>& names, std::uint32_t areaLimit) {
    NameIndexWriter index(kind);
    index.SetNodeAreaLimit(areaLimit);
    for (const auto& [key, entry] : names) EXPECT_TRUE(index.Add(key, entry)) << index.Error();
    EXPECT_TRUE(index.Build(block, subBlocks)) << index.Error();
    file = MapFileWithIndex(block, subBlocks, stored);
  }
};

const std::vector<std::pair<std::string, NameIndexEntry>> kSpellerStreets = {
    {"BURG", {.number = 0, .type = 1, .value = 10}},
    {"BURG STARGARD", {.number = 0, .type = 2, .value = 11}},
    {"BURG STARGARD", {.number = 1, .type = 2, .value = 12}},
    {"NEUBRANDENBURG", {.number = 0, .type = 3, .value = 13}},
    {"NEUSTRELITZ", {.number = 0, .type = 4, .value = 14}},
    {"CASPAR D FRIEDRICH", {.number = 0, .type = 5, .value = 15}},
    {"AM MARKT", {.number = 0, .type = 6, .value = 16}},
};

// The speller over one index of the harness's file.
struct Speller {
  Speller(ServerHarness& harness, const IndexFile& file, int kind)
      : index(kind, &harness.cache, file.stored.Key(0), file.block.data(), static_cast<std::uint32_t>(file.block.size())) {
    root.AddSource(MakeIndexNode(nullptr, 0, &index, 0).release());
  }
  ~Speller() { root.ReleaseSources(); }

  NameIndex index;
  SpellerNode root;
};

class SpellerTest : public ::testing::TestWithParam<bool> {
 protected:
  // Runs a request of the node to its end, finishing reads on this thread meanwhile.
  bool Finish(SpellerNode& node) {
    return harness.DriveUntil([&] {
      node.Step();
      return node.IsDone();
    });
  }
  SpellerNode* Type(SpellerNode* node, std::uint8_t c) {
    SpellerNode* child = nullptr;
    if (node->Advance(c, &child) == 1) {
      ++pending;
      EXPECT_TRUE(Finish(*node));
    }
    return child;
  }
  std::vector<std::uint8_t> Next(SpellerNode* node) {
    std::vector<std::uint8_t> chars;
    if (node->Start(&chars) == 1) {
      ++pending;
      EXPECT_TRUE(Finish(*node));
      chars = node->GetNextChars();
    }
    return chars;
  }

  IndexFile file{NameIndexWriter::kStreets, kSpellerStreets, 64};
  int pending = 0;  // requests that had to wait for a sub-block
  ServerHarness harness{{file.file}};
};

// Typing every name letter by letter: the next characters hold the next letter, the count never
// grows, and the name's leaf is among the hits at its end. With sub-blocks read at once, or by
// the reader thread while the node waits.
TEST_P(SpellerTest, TypingEveryNameLeadsToIt) {
  harness.h.files.SetBackgroundReads(GetParam());
  ASSERT_FALSE(file.subBlocks.empty());
  Speller speller(harness, file, NameIndexWriter::kStreets);
  EXPECT_EQ(speller.root.CountMatches(), 6u);
  for (const auto& [name, entry] : kSpellerStreets) {
    SCOPED_TRACE(name);
    SpellerNode* node = &speller.root;
    std::uint32_t count = node->CountMatches();
    for (const char c : name) {
      const std::vector<std::uint8_t> next = Next(node);
      EXPECT_NE(std::find(next.begin(), next.end(), static_cast<std::uint8_t>(c)), next.end()) << c;
      node = Type(node, static_cast<std::uint8_t>(c));
      ASSERT_NE(node, nullptr);
      ASSERT_FALSE(node->IsDeadEnd()) << c;
      const std::uint32_t now = node->CountMatches();
      EXPECT_LE(now, count);
      EXPECT_GE(now, 1u);
      count = now;
    }
    std::vector<SpellerHit> hits;
    node->CollectHits(hits);
    bool found = false;
    for (const SpellerHit& hit : hits) found = found || hit.entry.value == entry.value;
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(pending > 0, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reads, SpellerTest, ::testing::Values(false, true));

TEST_F(SpellerTest, BlanksWordsDeadEndsAndBack) {
  harness.h.files.SetBackgroundReads(true);
  Speller speller(harness, file, NameIndexWriter::kStreets);
  SpellerNode* burg = &speller.root;
  for (const char c : std::string("BURG")) burg = Type(burg, static_cast<std::uint8_t>(c));
  ASSERT_NE(burg, nullptr);
  EXPECT_EQ(burg->CountMatches(), 2u);
  // The characters after the blank are offered too.
  const std::vector<std::uint8_t> next = Next(burg);
  EXPECT_EQ(next, (std::vector<std::uint8_t>{' ', 'S'}));

  // S without the blank: reached directly past the blank and at the next word's start, one
  // source all the same, so the count does not double.
  SpellerNode* s = Type(burg, 'S');
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSources().size(), 1u);
  EXPECT_EQ(s->CountMatches(), 1u);
  // Typed again: the cached child.
  EXPECT_EQ(Type(burg, 'S'), s);

  // A blank that no source takes keeps the node's sources.
  SpellerNode* blank = Type(burg, ' ');
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->GetSources(), burg->GetSources());
  EXPECT_EQ(Type(blank, 'S')->CountMatches(), 1u);

  // Two characters that match nothing, then back.
  SpellerNode* dead = Type(burg, 'X');
  ASSERT_TRUE(dead->IsDeadEnd());
  EXPECT_EQ(dead->CountMatches(), 0u);
  EXPECT_EQ(Type(dead, 'Y'), dead);
  EXPECT_TRUE(Next(dead).empty());
  EXPECT_EQ(dead->Back(true), dead);
  EXPECT_EQ(dead->Back(true), burg);
  EXPECT_EQ(burg->Back(true)->Back(true)->Back(true)->Back(true), &speller.root);
  EXPECT_EQ(speller.root.Back(true), nullptr);
}

// A character record whose only entry ends a name: no characters, the leaf's count. A list record
// of too many names: counted without reading it. Sources of 5, too many and 2 names.
TEST(SpellerCountTest, CountsOfSourcesAndRecords) {
  // Root: 'A' at offset 3, a list record of sub-block 0 with 0xFFFF names.
  const Bytes tooMany = {1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x32, 0x00, 'A', 0x01, 0x00, 0xFF, 0xFF};
  NameIndex many(1, nullptr, BlockKey(0, 0, static_cast<std::uint32_t>(tooMany.size())), tooMany.data(),
                 static_cast<std::uint32_t>(tooMany.size()));
  auto manyRoot = MakeIndexNode(nullptr, 0, &many, 0);
  ASSERT_NE(manyRoot, nullptr);
  EXPECT_EQ(manyRoot->CountMatches(), SpellerSource::kTooMany);

  NameIndexWriter five(NameIndexWriter::kCities), two(NameIndexWriter::kCities);
  for (std::uint32_t i = 0; i < 5; ++i) five.Add("ORT", {.value = i});
  two.Add("A", {.value = 1});
  two.Add("B", {.value = 1});
  Bytes fiveBlock, twoBlock, none;
  ASSERT_TRUE(five.Build(fiveBlock, none));
  ASSERT_TRUE(two.Build(twoBlock, none));
  NameIndex fiveIndex(0, nullptr, {}, fiveBlock.data(), static_cast<std::uint32_t>(fiveBlock.size()));
  NameIndex twoIndex(0, nullptr, {}, twoBlock.data(), static_cast<std::uint32_t>(twoBlock.size()));
  auto fiveRoot = MakeIndexNode(nullptr, 0, &fiveIndex, 0);
  auto twoRoot = MakeIndexNode(nullptr, 0, &twoIndex, 0);

  SpellerNode root;
  root.AddSource(fiveRoot.get());
  root.AddSource(manyRoot.get());
  root.AddSource(twoRoot.get());
  EXPECT_EQ(root.CountMatches(), SpellerSource::kTooMany);
  SpellerNode small;
  small.AddSource(fiveRoot.get());
  small.AddSource(twoRoot.get());
  EXPECT_EQ(small.CountMatches(), 7u);

  // "ORT" ends in a record whose only entry has character 0: no characters, five names.
  SpellerNode* node = &small;
  for (const char c : std::string("ORT")) {
    SpellerNode* child = nullptr;
    ASSERT_EQ(node->Advance(static_cast<std::uint8_t>(c), &child), 0);
    node = child;
  }
  std::vector<std::uint8_t> chars;
  EXPECT_EQ(node->Start(&chars), 0);
  EXPECT_TRUE(chars.empty());
  EXPECT_EQ(node->CountMatches(), 5u);
}

// Two files whose records share numbers: one hit per (file's index, key), so both places stay.
TEST(SpellerCountTest, EqualKeysOfTwoIndexesKeepBothHits) {
  NameIndexWriter first(NameIndexWriter::kCities), second(NameIndexWriter::kCities);
  first.Add("NEUSTADT", {.number = 0, .value = 5});
  first.Add("NEUSTADT", {.number = 0, .value = 5});  // the same place twice in one index: once
  second.Add("NEUSTADT", {.number = 0, .value = 5});
  Bytes a, b, none;
  ASSERT_TRUE(first.Build(a, none));
  ASSERT_TRUE(second.Build(b, none));
  NameIndex ia(0, nullptr, {}, a.data(), static_cast<std::uint32_t>(a.size()));
  NameIndex ib(0, nullptr, {}, b.data(), static_cast<std::uint32_t>(b.size()));
  auto ra = MakeIndexNode(nullptr, 0, &ia, 0);
  auto rb = MakeIndexNode(nullptr, 0, &ib, 0);
  SpellerNode root;
  root.AddSource(ra.get());
  root.AddSource(rb.get());
  SpellerNode* node = &root;
  for (const char c : std::string("NEUSTADT")) {
    SpellerNode* child = nullptr;
    ASSERT_EQ(node->Advance(static_cast<std::uint8_t>(c), &child), 0);
    node = child;
  }
  std::vector<SpellerHit> hits;
  node->CollectHits(hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NE(hits[0].root, hits[1].root);
  EXPECT_EQ(hits[0].key, hits[1].key);
}

// Damaged indexes: a character record that is its own child, a sub-block that is not in the
// table, and a sub-block whose root is a list record of itself end without names.
TEST(SpellerCountTest, DamagedIndexesHaveNoNames) {
  const Bytes cycle = {0, 0, 0x02, 0x00, 'A'};
  NameIndex cyclic(1, nullptr, {}, cycle.data(), static_cast<std::uint32_t>(cycle.size()));
  auto root = MakeIndexNode(nullptr, 0, &cyclic, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->CountMatches(), 0u);
  SpellerSource* node = root.get();
  int steps = 0;
  while (node != nullptr && steps < 1000) {
    node->AdvanceChar('A', &node);
    ++steps;
  }
  EXPECT_LT(steps, 1000);

  const Bytes noTable = {0, 0, 0x32, 0x00, 'A', 0x05, 0x00, 0x03, 0x00};  // list of sub-block 1, none exist
  NameIndex missing(1, nullptr, {}, noTable.data(), static_cast<std::uint32_t>(noTable.size()));
  auto missingRoot = MakeIndexNode(nullptr, 0, &missing, 0);
  SpellerSource* list = nullptr;
  ASSERT_EQ(missingRoot->AdvanceChar('A', &list), SpellerSource::kDone);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->CountMatches(), 3u);  // the stored count, until the sub-block is needed
  std::vector<std::uint8_t> chars;
  EXPECT_EQ(list->Start(chars), SpellerSource::kDone);
  EXPECT_TRUE(chars.empty());
  EXPECT_EQ(list->CountMatches(), 0u);
}

TEST_F(SpellerTest, SubBlockThatListsItself) {
  // Sub-block 0 holds a list record of sub-block 0.
  Bytes self = {1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x32, 0x00, 'A', 0x01, 0x00, 0x09, 0x00};
  Bytes sub = {0x01, 0x00, 0x09, 0x00};
  StoredBlock stored;
  ServerHarness own({MapFileWithIndex(self, sub, stored)});
  NameIndex index(1, &own.cache, stored.Key(0), self.data(), static_cast<std::uint32_t>(self.size()));
  auto root = MakeIndexNode(nullptr, 0, &index, 0);
  SpellerSource* node = nullptr;
  ASSERT_EQ(root->AdvanceChar('A', &node), SpellerSource::kDone);
  std::vector<std::uint8_t> chars;
  EXPECT_EQ(node->Start(chars), SpellerSource::kDone);
  EXPECT_TRUE(chars.empty());
  EXPECT_EQ(root->CountMatches(), 0u);
}

}  // namespace

namespace {

// A sub-block read on the reader's thread wakes the thread that steps the speller.
TEST_F(SpellerTest, SubBlocksThatArriveLaterWakeTheOwner) {
  harness.h.files.SetBackgroundReads(true);
  Speller speller(harness, file, NameIndexWriter::kStreets);
  WaitingCallback owner;
  speller.index.SetWakeListener(&owner, 77);
  SpellerNode* node = &speller.root;
  for (const char c : std::string("NEUSTRELITZ")) node = Type(node, static_cast<std::uint8_t>(c));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->CountMatches(), 1u);
  EXPECT_GT(pending, 0);
  ASSERT_GE(owner.Count(), 1u);
  for (const WaitingCallback::Call& call : owner.Calls()) EXPECT_EQ(call.userValue, 77u);
}

TEST(SpellerForcedCharsTest, TheCharactersOfASingleWay) {
  NameIndexWriter writer(NameIndexWriter::kStreets);
  for (const auto& [key, entry] : kSpellerStreets) writer.Add(key, entry);
  Bytes block, none;
  ASSERT_TRUE(writer.Build(block, none));
  NameIndex index(1, nullptr, {}, block.data(), static_cast<std::uint32_t>(block.size()));
  auto source = MakeIndexNode(nullptr, 0, &index, 0);
  SpellerNode root;
  root.AddSource(source.get());
  const struct {
    const char* typed;
    const char* forced;
  } cases[] = {
      {"NEU", ""},            // B or S
      {"NEUB", "RANDENBURG"},
      {"C", "ASPAR D FRIEDRICH"},
      {"BUR", "G"},           // then BURG ends: the blank is left open
      {"BURG", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SpellerNode* node = &root;
    for (const char* p = c.typed; *p != 0; ++p) {
      SpellerNode* child = nullptr;
      ASSERT_EQ(node->Advance(static_cast<std::uint8_t>(*p), &child), 0);
      node = child;
    }
    std::vector<std::uint8_t> forced;
    node->ListForcedChars(forced);
    EXPECT_EQ(std::string(forced.begin(), forced.end()), c.forced);
  }
}

}  // namespace
