#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressInput.h"
#include "search/SearchInputFactory.h"
#include "support/MapServerFixture.h"
#include "support/InputListener.h"
#include "support/NameIndexMaps.h"

namespace {

// A real resolver with its worker over the place map; the input comes from the factory.
class AddressInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.h.files.SetBackgroundReads(true);
    reader = std::thread([this] {
      while (!stop) {
        harness.CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    resolver.SetMapFiles(harness.h.set.GetInfo());
    resolver.SetBlockCache(&harness.cache);
    resolver.SetResolverSlot(&SearchInputFactory::Instance());
    ASSERT_TRUE(resolver.Init(&harness.workers, &harness.locks));
    SearchInputFactory::Instance().SetLockFactory(&harness.locks);
    input.reset(static_cast<AddressInput*>(SearchInputFactory::Instance().Create(5)));
    ASSERT_NE(input, nullptr);
    input->AddListener(&listener);
    ChooseCountries(germany, {49});
  }
  void TearDown() override {
    // The reader goes first: a block it delivers wakes the resolver's worker.
    stop = true;
    reader.join();
    resolver.Shutdown();
    SearchInputFactory::Instance().SetLockFactory(nullptr);
    input.reset();
  }
  // Starts an edit, waits for its result and for the busy flag to clear.
  void Edit(int answer) {
    ASSERT_EQ(answer, 0);
    ASSERT_TRUE(listener.WaitForResults(++results));
    WaitIdle();
  }
  void WaitIdle() {
    for (int i = 0; i < 10000 && input->IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_FALSE(input->IsBusy());
  }
  std::string Next() {
    std::vector<std::uint8_t> chars;
    EXPECT_EQ(input->GetNextChars(chars), 0);
    return std::string(chars.begin(), chars.end());
  }
  int Count() {
    int count = -1;
    EXPECT_EQ(input->GetResult(&count), 0);
    return count;
  }
  std::vector<std::string> Fetch(int first, int last) {
    EXPECT_EQ(input->FetchItems(first, last), 0);
    EXPECT_TRUE(listener.WaitForItems(++items));
    WaitIdle();
    DestinationList list;
    EXPECT_EQ(input->GetItemList(list), 0);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->GetCity());
    return names;
  }
  std::string Text(int level) {
    const char* text = nullptr;
    EXPECT_TRUE(input->GetLevelText(level, &text));
    return text;
  }

  ServerHarness harness{{BuildPlaceMap(49)}};
  std::atomic<bool> stop{false};
  std::thread reader;
  RoutePointResolver resolver;
  std::unique_ptr<AddressInput> input;
  InputListener listener;
  DestinationList germany;
  int results = 0, items = 0;
};

// An edit makes the input busy until the step after its notification: a second edit, and one
// from inside the notification, answer -2; the results are read once it has come. Then the items.
TEST_F(AddressInputTest, EditsNotifyOnceWithTheNextCharacters) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  // Inside a notification: an edit is refused (the input is busy until the next step), and so
  // are the resolver's own requests (the input's job still runs).
  int answerInside = 1;
  bool resolverRefused = false;
  listener.inside = [&] {
    answerInside = input->TypeChar('X');
    std::vector<RoutePoint*> output;
    DestinationRecord destination;
    resolverRefused = !resolver.StartPrefixSearch(1, &output, nullptr) && !resolver.Resolve(destination, &output, nullptr);
  };
  const int first = input->TypeChar('n');
  EXPECT_EQ(input->TypeChar('e'), -2);
  std::vector<std::uint8_t> early;
  EXPECT_EQ(input->GetNextChars(early), -2);
  Edit(first);
  listener.inside = nullptr;
  EXPECT_EQ(answerInside, -2);
  EXPECT_TRUE(resolverRefused);
  EXPECT_EQ(Text(3), "N");
  EXPECT_EQ(Next(), "BE");
  EXPECT_EQ(Count(), 4);  // NEUBRANDENBURG (place and part), NEUBRANDENBURG MITTE, NB
  Edit(input->TypeChar('e'));
  Edit(input->TypeChar('u'));
  EXPECT_EQ(Next(), "B");
  EXPECT_EQ(Fetch(0, 10), (std::vector<std::string>{"Neubrandenburg", "Neubrandenburg/Neubrandenburg-Mitte",
                                                     "Neubrandenburg"}));
  Edit(input->DeleteChar());
  EXPECT_EQ(Text(3), "NE");
}

// SetLevelText resets the level and those that depend on it: postcode and city are alternatives,
// the region level resets both.
TEST_F(AddressInputTest, SetLevelTextResetsTheLevelsBelow) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  Edit(input->SetLevelText("oststadt"));
  EXPECT_EQ(Count(), 1);
  ASSERT_EQ(input->SelectLevel(2, &germany), 0);
  Edit(input->SetLevelText("1703"));
  EXPECT_EQ(Next(), "136");
  EXPECT_EQ(Text(3), "OSTSTADT");
  ASSERT_EQ(input->SelectLevel(1, &germany), 0);
  Edit(input->SetLevelText("x"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Text(2), "");
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(Text(1), "X");
}

// The country level, the level numbers and the answers that need no job.
TEST_F(AddressInputTest, CountriesLevelsAndRefusals) {
  std::vector<int> levels;
  AddressInput::ListLevels(levels);
  EXPECT_EQ(levels, (std::vector<int>{0, 2, 1, 3, 4, 7}));
  EXPECT_EQ(input->SetLevelOption(3, {}), -4);
  EXPECT_EQ(input->SetLevelOption(5, {}), -2);
  EXPECT_EQ(input->SelectLevel(6, &germany), -2);
  EXPECT_EQ(input->GetCurrentLevel(), 0);
  EXPECT_EQ(input->SetLevelOption(0, {{49, "DEUTSCHLAND"}}), 0);
  Edit(input->TypeChar('D'));
  EXPECT_EQ(Text(0), "D");
  EXPECT_EQ(Next(), "E");
  EXPECT_EQ(Count(), 1);
  Edit(input->ListCandidates());
  EXPECT_EQ(Next(), "E");
  EXPECT_EQ(input->FetchItems(0, 5), 0);
  ASSERT_TRUE(listener.WaitForItems(++items));
  WaitIdle();
  DestinationList countries;
  ASSERT_EQ(input->GetItemList(countries), 0);
  ASSERT_EQ(countries.GetCount(), 1);
  EXPECT_EQ(countries.GetAt(0)->countryCode, 49);
  // Levels without objects yet.
  ASSERT_EQ(input->SelectLevel(4, &germany), 0);
  EXPECT_EQ(input->TypeChar('A'), -1);
  // A cancel with nothing pending only clears the busy flag.
  input->Cancel();
  EXPECT_FALSE(input->IsBusy());
}

// Extended characters on the city level: with one name left, the characters that must follow.
TEST_F(AddressInputTest, ExtendedNextCharacters) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  input->SetExtendedCharsMode(1);
  Edit(input->SetLevelText("dat"));
  std::vector<std::uint8_t> extended;
  EXPECT_EQ(input->GetExtendedNextChars(extended), 0);
  EXPECT_EQ(std::string(extended.begin(), extended.end()), "ZEBERG");
}

}  // namespace
