#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search/AddressLevelBase.h"
#include "search/CharTrieNode.h"
#include "search/MultiMapLevelRoot.h"
#include "search/RegionLevel.h"
#include "search/SpellerNode.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"
#include "support/TestAddressLevel.h"

namespace {

std::vector<IndexedCountry> Places() {
  IndexedCountry germany{.code = 49,
                         .places = {{"NEUSTADT", Place(5)},
                                    {"NEUBRANDENBURG", Place(6)},
                                    {"BURG STARGARD", Place(8)},
                                    {"ALTENTREPTOW", Place(9)},
                                    {"MARKT", Place(10)},
                                    {"AMSEL", Place(11)}},
                         .postcodes = {{"17033", Place(6)}, {"17-94", Place(8)}}};
  return {germany};
}

std::vector<IndexedCountry> MorePlaces() {
  IndexedCountry germany{.code = 49, .places = {{"NEUSTADT", Place(5)}}};
  for (int i = 0; i < 40; ++i) germany.places.push_back({"ZZ" + std::to_string(1000 + i), Place(100 + i)});
  germany.placeAreaLimit = 128;
  return {germany};
}

// A root that lets words start again, with an in-memory trie of the leading word "AM " besides
// the place indexes.
class WordRoot : public CityLevelRoot {
 public:
  WordRoot() {
    auto* trie = new CharTrieNode();
    CharTrieNode* node = trie;
    for (const char c : std::string("AM ")) node = node->GetOrAddChild(static_cast<std::uint8_t>(c));
    node->SetWordComplete(true);
    AddSource(trie);
  }
  bool AllowsWordRestart() const override { return true; }
};

class WordLevel : public TestLevel {
 public:
  using TestLevel::TestLevel;

 protected:
  int BuildRoot() override { return StartLevelRoot(std::make_unique<WordRoot>()); }
};

class AddressLevelTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    harness.h.files.SetBackgroundReads(GetParam());
    ChooseCountries(germany, {49});
  }
  // Lets a waiting operation finish, reading on this thread meanwhile.
  void Finish(AddressLevelBase& level) {
    if (!level.IsDone()) ++waits;
    EXPECT_TRUE(active->DriveUntil([&] {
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
  int Count(AddressLevelBase& level) {
    int count = -1;
    level.CountMatches(&count);
    Finish(level);
    return count;
  }
  std::string Next(AddressLevelBase& level) {
    std::vector<std::uint8_t> chars;
    level.ListNextChars(&chars);
    Finish(level);
    return std::string(chars.begin(), chars.end());
  }
  std::vector<std::string> Items(AddressLevelBase& level, int first, int last) {
    DestinationList list;
    level.FetchItems(&list, first, last);
    Finish(level);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->GetCity());
    return names;
  }
  std::unique_ptr<TestLevel> MakeLevel(int mode = 1) {
    auto level = std::make_unique<TestLevel>(mode, &active->server);
    level->SetContext(germany);
    return level;
  }

  ServerHarness harness{{BuildIndexedMap(Places()), BuildIndexedMap(MorePlaces())}};
  ServerHarness* active = &harness;  // the one the levels made next read through
  DestinationList germany;
  int waits = 0;
};

// Letters are typed in upper case; separators become blanks on every level but the postcode
// level.
TEST(AddressLevelCharTest, TypedCharactersAsTheLevelTypesThem) {
  TestLevel city(1, nullptr), postcode(0, nullptr);
  const struct {
    std::uint8_t typed, city, postcode;
  } cases[] = {
      {'a', 'A', 'A'},   {'z', 'Z', 'Z'},   {'A', 'A', 'A'},   {'7', '7', '7'},    {0xE4, 0xC4, 0xC4},
      {0xF6, 0xD6, 0xD6}, {0xF7, 0xF7, 0xF7}, {0xFE, 0xDE, 0xDE}, {0xFF, 0xFF, 0xFF}, {0xDF, 0xDF, 0xDF},
      {'-', ' ', '-'},   {'.', ' ', '.'},   {'/', ' ', '/'},   {' ', ' ', ' '},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.typed));
    EXPECT_EQ(city.MapChar(c.typed), c.city);
    EXPECT_EQ(postcode.MapChar(c.typed), c.postcode);
  }
}

// The first operation on a new level (or after a reset) builds the root, waits for its index
// blocks when they are read later, and then gives what it gives on a level whose root existed.
TEST_P(AddressLevelTest, TheFirstOperationActsAsIfTheRootHadExisted) {
  auto warm = MakeLevel();
  Type(*warm, "n");  // builds the root
  const int warmCount = Count(*warm);
  const std::string warmNext = Next(*warm);
  const std::vector<std::string> warmItems = Items(*warm, 0, 10);
  EXPECT_EQ(warmCount, 3);  // the NEUSTADT of each file, NEUBRANDENBURG
  EXPECT_EQ(warmNext, "E");
  EXPECT_EQ(warmItems, (std::vector<std::string>{"NEUBRANDENBURG", "NEUSTADT", "NEUSTADT"}));
  EXPECT_EQ(Items(*warm, 1, 2), (std::vector<std::string>{"NEUSTADT"}));

  for (const int operation : {1, 3, 4, 5, 6}) {
    SCOPED_TRACE(operation);
    waits = 0;
    // Nothing read yet.
    ServerHarness fresh{{BuildIndexedMap(Places()), BuildIndexedMap(MorePlaces())}};
    fresh.h.files.SetBackgroundReads(GetParam());
    active = &fresh;
    auto cold = MakeLevel();
    cold->Reset();
    EXPECT_TRUE(cold->IsIdle());
    switch (operation) {
      case 1:
        cold->TypeChar('n');
        Finish(*cold);
        EXPECT_STREQ(cold->GetText(), "N");
        EXPECT_EQ(Count(*cold), warmCount);
        break;
      case 3:
        cold->SetText("n");
        Finish(*cold);
        EXPECT_STREQ(cold->GetText(), "N");
        EXPECT_EQ(Next(*cold), warmNext);
        break;
      case 4:
        EXPECT_EQ(Next(*cold), "ABMNZ");
        break;
      case 5:
        EXPECT_EQ(Count(*cold), 47);
        break;
      case 6:
        EXPECT_EQ(Items(*cold, 0, 3), (std::vector<std::string>{"ALTENTREPTOW", "AMSEL", "BURG STARGARD"}));
        break;
    }
    EXPECT_EQ(waits > 0, GetParam());
    cold.reset();
    active = &harness;
  }
}

// The text keeps 99 characters: a longer text is cut, a character beyond is neither kept nor
// typed. A character that no name continues gives a dead end, and deleting returns from it.
TEST_P(AddressLevelTest, TextBoundDeadEndsAndPages) {
  auto level = MakeLevel();
  level->SetText(std::string(120, 'n').c_str());
  Finish(*level);
  EXPECT_EQ(std::string(level->GetText()), std::string(99, 'N'));
  SpellerNode* node = level->GetCurrentNode();
  level->TypeChar('x');
  Finish(*level);
  EXPECT_EQ(std::string(level->GetText()).size(), 99u);
  EXPECT_EQ(level->GetCurrentNode(), node);

  level->SetText("NEUQ");
  Finish(*level);
  EXPECT_STREQ(level->GetText(), "NEUQ");
  EXPECT_TRUE(level->GetCurrentNode()->IsDeadEnd());
  EXPECT_EQ(Count(*level), 0);
  EXPECT_EQ(Next(*level), "");
  EXPECT_TRUE(Items(*level, 0, 10).empty());
  Type(*level, "QQ");
  level->DeleteChar();
  Finish(*level);
  level->DeleteChar();
  Finish(*level);
  EXPECT_TRUE(level->GetCurrentNode()->IsDeadEnd());
  level->DeleteChar();
  Finish(*level);
  EXPECT_STREQ(level->GetText(), "NEU");
  EXPECT_EQ(Count(*level), 3);

  // Separators typed as blanks reach the name with a blank; the postcode level keeps them.
  level->SetText("burg-stargard");
  Finish(*level);
  EXPECT_STREQ(level->GetText(), "BURG STARGARD");
  EXPECT_EQ(Count(*level), 1);
  auto postcodes = MakeLevel(0);
  Type(*postcodes, "17-");
  EXPECT_EQ(Count(*postcodes), 1);
  EXPECT_EQ(Items(*postcodes, 0, 5), (std::vector<std::string>{"17-94"}));

  // Pages: at most the matches there are, from first to before last.
  level->SetText("");
  Finish(*level);
  const struct {
    int first, last;
    std::size_t items;
  } pages[] = {{0, 100, 47}, {5, 8, 3}, {46, 300, 1}, {47, 100, 0}, {5, 5, 0}, {8, 5, 0}, {0, 1000, 47}};
  for (const auto& p : pages) {
    SCOPED_TRACE(std::to_string(p.first) + "-" + std::to_string(p.last));
    EXPECT_EQ(Items(*level, p.first, p.last).size(), std::min<std::size_t>(p.items, AddressLevelBase::kMaxPageItems));
  }
  // With one name left: the characters that must follow.
  level->SetText("alt");
  Finish(*level);
  level->ListExtendedChars();
  EXPECT_EQ(std::string(level->GetExtendedChars().begin(), level->GetExtendedChars().end()), "ENTREPTOW");
  level->SetText("neu");
  Finish(*level);
  level->ListExtendedChars();
  EXPECT_TRUE(level->GetExtendedChars().empty());  // two files
}

// After a complete word and its blank, the next letter starts a new word from the root; the text
// shows only that word, and deleting back over its first letter brings the words before back.
// A reset forgets them.
TEST_P(AddressLevelTest, TheWordRule) {
  WordLevel level(1, &harness.server);
  level.SetContext(germany);
  Type(level, "AM M");
  EXPECT_STREQ(level.GetText(), "M");
  EXPECT_EQ(level.GetWordPrefix(), "AM ");
  EXPECT_EQ(Items(level, 0, 10), (std::vector<std::string>{"MARKT"}));
  Type(level, "ARKT");
  EXPECT_EQ(Count(level), 1);
  for (int i = 0; i < 5; ++i) {
    level.DeleteChar();
    Finish(level);
  }
  EXPECT_STREQ(level.GetText(), "AM ");
  EXPECT_EQ(level.GetWordPrefix(), "");
  // Without the blank the word goes on: AMSEL.
  level.SetText("AMS");
  Finish(level);
  EXPECT_EQ(level.GetWordPrefix(), "");
  EXPECT_EQ(Items(level, 0, 10), (std::vector<std::string>{"AMSEL"}));

  level.SetText("AM M");
  Finish(level);
  EXPECT_STREQ(level.GetText(), "M");
  EXPECT_EQ(level.GetWordPrefix(), "AM ");
  level.Reset();
  level.DeleteChar();
  Finish(level);
  EXPECT_STREQ(level.GetText(), "");
  EXPECT_EQ(level.GetWordPrefix(), "");
}

// The region level's root finds the countries' entries but has no sources.
TEST_P(AddressLevelTest, TheRegionLevelFindsNothing) {
  RegionLevel level(&harness.server);
  level.SetContext(germany);
  Type(level, "NEU");
  EXPECT_STREQ(level.GetText(), "NEU");
  EXPECT_EQ(Count(level), 0);
  EXPECT_EQ(Next(level), "");
  EXPECT_TRUE(Items(level, 0, 10).empty());
  EXPECT_EQ(level.GetContext().GetCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Reads, AddressLevelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "later" : "atOnce"; });

}  // namespace

namespace {

// The level is stepped on a worker and called from an interface thread under one lock, as the
// address input does; blocks arrive on a third thread, which only records them and wakes the
// worker. Operations cancelled at any point leave a level that works afterwards, also when a
// cancel withdraws a read that the host is reporting (the stand-in host reports a read after
// leaving its own lock).
TEST(AddressLevelThreadTest, ReportsOnTheReaderThreadWhileTheInterfaceCancels) {
  DestinationList germany;
  ChooseCountries(germany, {49});
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ServerHarness harness{{BuildIndexedMap(Places()), BuildIndexedMap(MorePlaces())}};
    harness.h.files.SetBackgroundReads(true);
    WaitingCallback wake;
    TestLevel level(1, &harness.server);
    level.SetContext(germany);
    level.SetWakeListener(&wake, 1);
    std::mutex lock;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
      while (!stop) {
        {
          std::lock_guard<std::mutex> guard(lock);
          if (!level.IsDone() && !level.IsIdle()) level.Step();
        }
        std::this_thread::yield();
      }
    });
    std::thread reader([&] {
      while (!stop) {
        harness.CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(20 + 10 * round));
      }
    });
    const char* texts[] = {"ZZ1012", "NEU", "ZZ1039", "BURG"};
    for (int i = 0; i < 8; ++i) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (i % 3 == 0) level.Reset();
        level.SetText(texts[i % 4]);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(30 * (i + round)));
      std::lock_guard<std::mutex> guard(lock);
      level.Restart();
    }
    // Uncancelled, the last text is typed to its end.
    {
      std::lock_guard<std::mutex> guard(lock);
      level.SetText("zz1012");
    }
    bool done = false;
    for (int i = 0; i < 20000 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      std::lock_guard<std::mutex> guard(lock);
      done = level.IsDone();
    }
    stop = true;
    worker.join();
    reader.join();
    ASSERT_TRUE(done);
    EXPECT_STREQ(level.GetText(), "ZZ1012");
    int count = -1;
    level.CountMatches(&count);
    EXPECT_EQ(count, 1);
  }
}

}  // namespace
