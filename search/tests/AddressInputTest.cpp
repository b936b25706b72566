#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressInput.h"
#include "search/SearchInputFactory.h"
#include "support/MapServerFixture.h"
#include "support/InputOnResolver.h"
#include "support/NameIndexMaps.h"
#include "support/StreetPlaceMap.h"

namespace {

// A real resolver with its worker over the place map; the input comes from the factory.
class AddressInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env.IsReady());
    ChooseCountries(germany, {49});
  }
  void Edit(int answer) { ASSERT_TRUE(env.Edit(answer)); }
  std::string Next() { return env.Next(); }
  int Count() { return env.Count(); }
  std::vector<std::string> Fetch(int first, int last) {
    DestinationList list;
    EXPECT_TRUE(env.Fetch(list, first, last));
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
  InputOnResolver env{harness};
  std::unique_ptr<AddressInput>& input = env.input;
  RoutePointResolver& resolver = env.resolver;
  InputListener& listener = env.listener;
  DestinationList germany;
};

// An edit makes the input busy until the step after its notification: a second edit, and one
// from inside the notification, answer -2; the results are read once it has come. Then the items.
TEST_F(AddressInputTest, EditsNotifyOnceWithTheNextCharacters) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  // Inside a notification: an edit is refused (the input is busy until the next step), and so
  // are the resolver's own requests (the input's job still runs). The notification waits until
  // this thread has tried a second edit, which the busy input refuses.
  int answerInside = 1;
  bool resolverRefused = false;
  std::atomic<bool> triedSecond{false};
  listener.inside = [&] {
    answerInside = input->TypeChar('X');
    std::vector<RoutePoint*> output;
    DestinationRecord destination;
    resolverRefused = !resolver.StartPrefixSearch(1, &output, nullptr) && !resolver.Resolve(destination, &output, nullptr);
    for (int i = 0; i < 600000 && !triedSecond; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  };
  const int first = input->TypeChar('n');
  EXPECT_EQ(input->TypeChar('e'), -2);
  triedSecond = true;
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

// The destination screen clears the busy flag as soon as a result is told and may type the next
// character at once, while the input's job is still queued on the resolver: that edit is neither
// lost nor stepped twice (one more notice, and the level holds both characters once).
TEST_F(AddressInputTest, AnEditRightAfterItsNoticeIsSteppedOnce) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  std::atomic<int> notices{0};
  std::atomic<int> answerInside{1};
  listener.inside = [&] {
    if (notices++ != 0) return;
    input->ClearBusy();
    answerInside = input->TypeChar('e');
  };
  ASSERT_EQ(input->TypeChar('n'), 0);
  ASSERT_TRUE(listener.WaitForResults(2));
  // A second stepping of the same edit would tell a third result.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  listener.inside = nullptr;
  EXPECT_EQ(answerInside, 0);
  EXPECT_EQ(notices, 2);
  input->ClearBusy();
  EXPECT_EQ(Text(3), "NE");
  EXPECT_EQ(Next(), "U");
}

// A screen handles a notice later, on its own thread: meanwhile the next letter may have been typed
// into the idle input, and its edit may even have finished. Each notice tells the serial of its
// operation, and only the results of the last operation started are those of its notice: the
// fetch's notice, handled after the edit of the letter typed next, is stale (the item list still
// holds the places of the shorter text), the edit's is not. Serials never repeat, not even in
// another input.
TEST_F(AddressInputTest, ANoticeHandledAfterTheNextOperationIsStale) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  std::vector<std::uint32_t> told;  // the serials of the notices, in turn
  listener.inside = [&] { told.push_back(input->GetNoticedOperation()); };
  Edit(input->TypeChar('n'));
  const std::vector<std::string> items = Fetch(0, 10);
  ASSERT_EQ(items.size(), 3u);
  // The fetch's notice waits on the screen's queue while the letter is typed and its edit ends.
  Edit(input->TypeChar('e'));
  listener.inside = nullptr;
  ASSERT_EQ(told.size(), 3u);
  const std::uint32_t edit = told[0], fetch = told[1], next = told[2];
  EXPECT_LT(edit, fetch);
  EXPECT_LT(fetch, next);
  EXPECT_TRUE(input->IsResultReady());
  EXPECT_FALSE(input->IsResultOf(fetch)) << "the items of \"N\" would be shown for \"NE\"";
  EXPECT_FALSE(input->IsResultOf(edit));
  EXPECT_TRUE(input->IsResultOf(next));
  EXPECT_FALSE(input->IsResultOf(0));
  // A second input's first operation has a serial of its own.
  SearchInput* made = nullptr;
  ASSERT_EQ(SearchInputFactory::Instance().Create(SearchInputFactory::kAddressInput, &made), 0);
  std::unique_ptr<AddressInput> other(static_cast<AddressInput*>(made));
  InputListener otherListener;
  other->AddListener(&otherListener);
  ASSERT_EQ(other->SelectLevel(3, &germany), 0);
  ASSERT_EQ(other->TypeChar('n'), 0);
  ASSERT_TRUE(otherListener.WaitForResults(1));
  EXPECT_FALSE(other->IsResultOf(edit));
  EXPECT_FALSE(input->IsResultOf(next + 1));
  for (int i = 0; i < 200000 && other->IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  other->RemoveListener(&otherListener);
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
  DestinationList countries;
  ASSERT_TRUE(env.Fetch(countries, 0, 5));
  ASSERT_EQ(countries.GetCount(), 1);
  EXPECT_EQ(countries.GetAt(0)->countryCode, 49);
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

// An input deleted while it waits in the resolver's queue behind another is never stepped: the
// worker, held in the first input's notice meanwhile, goes on with the first input alone.
TEST_F(AddressInputTest, AnInputDeletedWhileQueuedIsNotStepped) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  std::atomic<bool> inNotice{false}, release{false};
  listener.inside = [&] {
    inNotice = true;
    while (!release) std::this_thread::yield();
  };
  const int first = input->TypeChar('n');
  while (!inNotice) std::this_thread::yield();
  SearchInput* made = nullptr;
  ASSERT_EQ(SearchInputFactory::Instance().Create(5, &made), 0);
  std::unique_ptr<AddressInput> second(static_cast<AddressInput*>(made));
  ASSERT_EQ(second->SelectLevel(3, &germany), 0);
  ASSERT_EQ(second->TypeChar('b'), 0);
  second.reset();
  release = true;
  Edit(first);
  Edit(input->TypeChar('e'));
  EXPECT_EQ(Text(3), "NE");
  listener.inside = nullptr;
}

// An input deleted on another thread while the worker tells its listeners waits for the notice
// to end before anything of it goes.
TEST_F(AddressInputTest, AnInputDeletedDuringItsNoticeWaitsForIt) {
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  std::atomic<bool> inNotice{false}, deleting{false}, noticeOver{false};
  listener.inside = [&] {
    inNotice = true;
    while (!deleting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    noticeOver = true;
  };
  ASSERT_EQ(input->TypeChar('n'), 0);
  while (!inNotice) std::this_thread::yield();
  std::thread deleter([&] {
    deleting = true;
    input.reset();
    EXPECT_TRUE(noticeOver) << "the input went while its notice ran";
  });
  deleter.join();
  listener.inside = nullptr;
  EXPECT_EQ(resolver.QueuedJobCount(), 0);
}

// The factory makes the address input only, and says so with its result codes; without a
// resolver it answers 0 with no input.
TEST_F(AddressInputTest, TheFactoryMakesOnlyTheAddressInput) {
  SearchInputFactory& factory = SearchInputFactory::Instance();
  for (const int type : {-1, 0, 4, 6, 7}) EXPECT_FALSE(factory.Supports(type)) << type;
  EXPECT_TRUE(factory.Supports(5));
  std::vector<int> types = {9};
  factory.ListTypes(types);
  EXPECT_EQ(types, (std::vector<int>{9, 5}));

  SearchInput* made = reinterpret_cast<SearchInput*>(&types);  // must stay untouched
  EXPECT_EQ(factory.Create(4, &made), -2);
  EXPECT_EQ(made, reinterpret_cast<SearchInput*>(&types));
  made = nullptr;
  ASSERT_EQ(factory.Create(5, &made), 0);
  std::unique_ptr<SearchInput> second(made);
  EXPECT_NE(dynamic_cast<AddressInput*>(second.get()), nullptr);
  second.reset();

  factory.SetLockFactory(nullptr);
  made = reinterpret_cast<SearchInput*>(&types);
  EXPECT_EQ(factory.Create(5, &made), 0);
  EXPECT_EQ(made, nullptr);
  factory.SetLockFactory(&harness.locks);
}

// The street and house-number levels through the input, over the street fixture map.
class StreetInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(env.IsReady()); }
  void Edit(int answer) { ASSERT_TRUE(env.Edit(answer)); }

  ServerHarness harness{{StreetPlaceMap::Build()}};
  InputOnResolver env{harness};
  std::unique_ptr<AddressInput>& input = env.input;
  InputListener& listener = env.listener;
};

// A street typed letter by letter lists the next letters; its items go to level 7, where typing,
// deleting and listing start nothing and setting the text ends with a result notice without a
// listing; the items stay sound after the street level is reset (they hold copies of their map
// references).
TEST_F(StreetInputTest, StreetThenHouseNumber) {
  DestinationList places;
  places.AddCopy(StreetPlaceMap::Place(20, 0, {0, 1, 2}));
  places.AddCopy(StreetPlaceMap::Place(22, 0, {0}));
  ASSERT_EQ(input->SelectLevel(4, &places), 0);
  const std::string typed = "GREIF";
  Edit(input->TypeChar('G'));
  EXPECT_EQ(env.Next(), "R");
  for (std::size_t i = 1; i < typed.size(); ++i) Edit(input->TypeChar(static_cast<std::uint8_t>(typed[i])));
  EXPECT_EQ(env.Next(), "S");
  DestinationList streets;
  ASSERT_TRUE(env.Fetch(streets, 0, 100));
  ASSERT_EQ(streets.GetCount(), 2);
  EXPECT_STREQ(streets.GetAt(0)->GetStreet(), "Greifstrasse");

  // The street level is reset while the screens hold its items.
  input->ResetLevel();
  ASSERT_EQ(input->SelectLevel(7, &streets), 0);
  for (const int answer : {input->TypeChar('1'), input->DeleteChar(), input->ListCandidates()}) EXPECT_EQ(answer, 0);
  EXPECT_FALSE(input->IsBusy());
  Edit(input->SetLevelText("5b"));
  EXPECT_EQ(env.Next(), "");
  int count = 42;
  EXPECT_EQ(input->GetResult(&count), 0);
  EXPECT_EQ(count, 42);
  std::vector<std::uint8_t> extended;
  EXPECT_EQ(input->GetExtendedNextChars(extended), 0);
  EXPECT_TRUE(extended.empty());
  const char* text = nullptr;
  ASSERT_TRUE(input->GetLevelText(7, &text));
  EXPECT_STREQ(text, "5b");
  DestinationList results;
  ASSERT_TRUE(env.Fetch(results, 0, 100));
  ASSERT_EQ(results.GetCount(), 2);
  EXPECT_STREQ(results.GetAt(0)->GetHouseNumber(), "5b");
  EXPECT_STREQ(results.GetAt(0)->GetZip(), "17033");
  EXPECT_STREQ(results.GetAt(1)->GetHouseNumber(), "");
  EXPECT_EQ(results.GetAt(1)->cityClusterId, 22);

  // Setting the street level's text resets level 7.
  ASSERT_EQ(input->SelectLevel(4, &places), 0);
  Edit(input->SetLevelText("MARKT"));
  ASSERT_TRUE(input->GetLevelText(7, &text));
  EXPECT_STREQ(text, "");
}

}  // namespace
