// The search result collector over writer-made map files (their countries and flags) with name
// searches, name reads and key fetches scripted per map country: which countries are searched,
// how the matches are ranked, checked, trimmed and resolved.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "routing/DestinationRecord.h"
#include "search/CityCandidateTasks.h"
#include "search/SearchResultCollector.h"
#include "search/names/NameEditDistance.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"

namespace {

// The record sits in the low 16 bits and the part number above it, so record 4 with part 1 is 4 |
// 65536 = 65540. Records must stay below 65536 or they would run into the part. Part 0 marks the
// place itself.
constexpr std::uint32_t SearchResultCollectorKey(std::uint32_t record, std::uint32_t part = 0) { return record | (part << 16); }

// The entry is a raw country record of the map file. Its code is a single byte, which the tests
// widen to int for comparing and printing.
std::uint8_t CodeOf(const std::uint8_t* entry) { return entry[MapCountryTable::kRecordCodeAt]; }

// What the name search of one (file, country) finds.
struct Script {
  // Keys in class order, best first; the two counts below cut the list into classes.
  std::vector<std::uint32_t> keys;
  // How many keys at the front are first class.
  int first = 0;
  // First and second class together, not the second class alone: with first = 1 and two = 3, key 0
  // is first class, keys 1 and 2 are second, and the rest are third.
  int two = 0;
};

// The arguments of one name search as the collector passed them. The defaulted comparison lets a
// test compare the whole list of searches, order included, in one check.
struct Started {
  std::string text;
  int mode;
  int file;
  int divisor;
  int code;
  bool operator==(const Started&) const = default;
};

// Lets a failed comparison print the searches in readable form. It has to be in the namespace of
// Started for gtest to find it by argument lookup.
std::ostream& operator<<(std::ostream& out, const Started& s) {
  return out << "{" << s.text << " mode " << s.mode << " file " << s.file << " /" << s.divisor << " country " << s.code
             << "}";
}

using CollectedPlace = std::tuple<int, int, std::uint32_t>;  // file, country code, key

// The names a read delivers for one place; an empty main name is reported as none.
struct SearchResultCollectorNames {
  std::string main;
  std::vector<std::string> others;
};

// The job factory handed to the collector. Its jobs take their answers from the maps below and log
// each start in the vectors, so a test fills the maps before collecting and reads the logs
// afterwards. The jobs keep a reference to this object, so it must outlive them.
class ScriptedTasks : public CityCandidateTasks {
 public:
  // By file index and country code. A pair without an entry finds nothing.
  std::map<std::pair<int, int>, Script> scripts;
  std::map<CollectedPlace, SearchResultCollectorNames> names;
  std::map<CollectedPlace, std::uint32_t> parents;  // resolved keys; a key resolves to itself otherwise
  // This and the two logs below are in the order of the starts, and a Restart of a job adds
  // nothing to them.
  std::vector<Started> searches;
  std::vector<CollectedPlace> reads;
  std::vector<CollectedPlace> fetches;

  // A name search that takes two steps: the first moves it from started to step 2, the second ends
  // it.
  class Search : public CityNameSearch {
   public:
    explicit Search(ScriptedTasks& owner) : owner_(owner) {}
    // The script is copied here, so changing the map later does not affect a search already
    // started.
    void Start(const char* text, int mode, int file, int divisor, const std::uint8_t* entry,
               MapDataServer* server) override {
      // The base Start comes first because Step decides by the job's state.
      NavJob::Start(server);
      owner_.searches.push_back({text, mode, file, divisor, CodeOf(entry)});
      // Indexing the map creates an empty script for a country that has none, so that search ends
      // normally with no keys.
      script_ = owner_.scripts[{file, CodeOf(entry)}];
    }
    // Two steps, so that the collector has to come back.
    void Step() override { IsStarted() ? SetStep2() : SetDone(); }
    // Only the state goes back; the script stays, so the same keys would be found again.
    void Restart() override { SetStarted(); }
    const std::vector<std::uint32_t>& GetKeys() const override { return script_.keys; }
    int GetFirstClassCount() const override { return script_.first; }
    int GetTwoClassCount() const override { return script_.two; }
    // Always empty: in postcode mode too, the matches of these tests come through the keys.
    const std::vector<PostcodeMatch>& GetPostcodeMatches() const override { return none_; }

   private:
    ScriptedTasks& owner_;
    Script script_;
    std::vector<PostcodeMatch> none_;
  };

  // Resolves a key to its place in a single step; the answer is already known at Start.
  class Fetch : public CityKeyFetch {
   public:
    explicit Fetch(ScriptedTasks& owner) : owner_(owner) {}
    // The log takes the key that was asked for, not the one it resolves to, so tests can tell
    // requests from results.
    void Start(std::uint32_t key, int file, const std::uint8_t* entry, MapDataServer* server) override {
      NavJob::Start(server);
      file_ = file;
      const CollectedPlace place{file, CodeOf(entry), key};
      owner_.fetches.push_back(place);
      // A lookup without inserting, because a missing entry means that the key resolves to itself,
      // not to 0.
      auto it = owner_.parents.find(place);
      key_ = it != owner_.parents.end() ? it->second : key;
    }
    void Step() override { SetDone(); }
    void Restart() override { SetStarted(); }
    std::uint32_t GetKey() const override { return key_; }
    int GetFileIndex() const override { return file_; }

   private:
    ScriptedTasks& owner_;
    std::uint32_t key_ = 0;
    int file_ = -1;
  };

  // Reads the names of one place in two steps, like the search.
  class Read : public CityNameRead {
   public:
    explicit Read(ScriptedTasks& owner) : owner_(owner) {}
    void Start(std::uint32_t key, int file, const std::uint8_t* entry, MapDataServer* server) override {
      NavJob::Start(server);
      const CollectedPlace place{file, CodeOf(entry), key};
      owner_.reads.push_back(place);
      // A place without scripted names gets an empty record, which GetMainName turns into a null
      // pointer.
      names_ = owner_.names[place];
    }
    void Step() override { IsStarted() ? SetStep2() : SetDone(); }
    void Restart() override { SetStarted(); }
    // The pointer leads into this job's own copy of the names, so it holds only until the next
    // Start or the end of the job.
    const char* GetMainName() const override { return names_.main.empty() ? nullptr : names_.main.c_str(); }
    const std::vector<std::string>& GetOtherNames() const override { return names_.others; }

   private:
    ScriptedTasks& owner_;
    SearchResultCollectorNames names_;
  };

  // Each call makes a new job that the caller owns, so several can be under way without sharing
  // state.
  std::unique_ptr<CityNameSearch> CreateNameSearch() override { return std::make_unique<Search>(*this); }
  std::unique_ptr<CityKeyFetch> CreateKeyFetch() override { return std::make_unique<Fetch>(*this); }
  std::unique_ptr<CityNameRead> CreateNameRead() override { return std::make_unique<Read>(*this); }
};

// File 0: Germany (49) and Liechtenstein (75); file 1: Germany. Flags per country as given.
std::vector<std::vector<std::uint8_t>> Maps(std::uint8_t germanyFlags = 0) {
  // The position in this list is the file index used in the scripts and in the expected results.
  // The flags go to Germany only; Liechtenstein keeps its default.
  return {BuildIndexedMap({{.code = 49, .flags = germanyFlags}, {.code = 75}}),
          BuildIndexedMap({{.code = 49, .flags = germanyFlags}})};
}

// One collector with everything it needs, made anew for each case so that logs and results do not
// carry over. The tasks are declared before the collector, so they are built first and destroyed
// after it.
struct Collection {
  explicit Collection(std::uint8_t flags = 0) : harness(Maps(flags)) {
    // The table already has its full size here, since member initializers run before the
    // constructor's body. Collect hands the same table to the collector.
    FillNameDistanceBorders(table.data());
  }
  // Starts and steps the collector until it is done; false when it never ends.
  bool Collect(int mode, std::int16_t country, const char* city = "NEUBRANDENBURG", const char* zip = "17033") {
    DestinationRecord work;
    work.countryCode = country;
    work.SetCity(city);
    work.SetZip(zip);
    // The collector gets a pointer to this record. A member is used, not the local one, so that it
    // still exists when a test reads the results after Collect has returned.
    search = work;
    collector.Start(work, &search, mode, table.data(), &harness.server);
    // The bound turns a collector that never ends into a failed test instead of a hang.
    for (int i = 0; i < 100000; ++i) {
      // Checked before stepping, so a collector that is done at once is not stepped at all.
      if (collector.IsDone()) return true;
      collector.Step();
    }
    return false;
  }

  ServerHarness harness;
  ScriptedTasks tasks;
  SearchResultCollector collector{tasks};
  DestinationRecord search;
  std::vector<std::uint16_t> table = std::vector<std::uint16_t>(kNameDistanceSize * kNameDistanceSize);
};

// Drops file and country, so it suits only tests in which a single country has matches.
std::vector<std::uint32_t> Keys(const std::vector<SearchHit>& hits) {
  std::vector<std::uint32_t> keys;
  for (const SearchHit& h : hits) keys.push_back(h.key);
  return keys;
}

// Keys of records from..from+count-1, with part numbers where `parts` says (index -> part).
std::vector<std::uint32_t> Records(std::uint32_t from, std::uint32_t count,
                                   const std::map<std::uint32_t, std::uint32_t>& parts = {}) {
  // Records(5000, 3, {{1, 1}}) gives 5000, 5001 with part 1, and 5002. The map goes by index, not
  // by record number.
  std::vector<std::uint32_t> keys;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto it = parts.find(i);
    keys.push_back(SearchResultCollectorKey(from + i, it != parts.end() ? it->second : 0));
  }
  return keys;
}

// Every part number non-zero except the listed indexes.
std::map<std::uint32_t, std::uint32_t> PartsExcept(std::uint32_t count, std::vector<std::uint32_t> places) {
  // All indexes get part 1 first, then the listed ones are erased; an index without an entry is a
  // place of its own in Records. PartsExcept(351, {3, 47, 60}) on records from 5000 leaves 5003,
  // 5047 and 5060 as places.
  std::map<std::uint32_t, std::uint32_t> parts;
  for (std::uint32_t i = 0; i < count; ++i) parts[i] = 1;
  for (std::uint32_t p : places) parts.erase(p);
  return parts;
}

// The divisor expected in each search equals the number of searches started: three for all
// entries, two for Germany in both files, one for Liechtenstein.
TEST(SearchResultCollectorTest, SearchesTheChosenCountriesInFileOrderAndSharesTheBudget) {
  const struct {
    const char* name;
    // Mode 0 searches by the city name, mode 1 by the postcode; the expected text shows which
    // field was used.
    int mode;
    // -1 stands for no restriction to a country.
    std::int16_t country;
    std::vector<Started> expected;
  } cases[] = {
      {"every entry of every file",
       0,
       -1,
       {{"NEUBRANDENBURG", 0, 0, 3, 49}, {"NEUBRANDENBURG", 0, 0, 3, 75}, {"NEUBRANDENBURG", 0, 1, 3, 49}}},
      {"one code in both files", 0, 49, {{"NEUBRANDENBURG", 0, 0, 2, 49}, {"NEUBRANDENBURG", 0, 1, 2, 49}}},
      {"one code in one file", 0, 75, {{"NEUBRANDENBURG", 0, 0, 1, 75}}},
      {"postcode", 1, 75, {{"17033", 1, 0, 1, 75}}},
      {"a code no file has", 0, 41, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collection run;
    ASSERT_TRUE(run.Collect(c.mode, c.country));
    EXPECT_EQ(run.tasks.searches, c.expected);
    // No scripts are set, so the searches find nothing; the collector must still come to its end,
    // even for a code that starts no search.
    EXPECT_TRUE(run.collector.GetCandidates().empty());
    EXPECT_TRUE(run.collector.GetResolvedHits().empty());
  }
}

// Classes, trims and the mode's cap on the merged list; one German search of file 0 each (country
// 49 with bit 4 of its flags set keeps everything).
TEST(SearchResultCollectorTest, RanksTrimsAndCapsTheCandidates) {
  // The first list is taken by value and extended, so the shared lists below stay unchanged from
  // case to case.
  auto concat = [](std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::uint32_t> hundredSecond = Records(1000, 100);
  // Records 5000 to 5350. Only the places at 3 and 47 lie among the first 50, so the trimmed class
  // ends with 5047 and keeps 48 keys, parts included.
  const std::vector<std::uint32_t> manyThird = Records(5000, 351, PartsExcept(351, {3, 47, 60}));
  // Records 1000 to 1449, of which 1010, 1390 and 1420 are places. Moved to the front they take
  // positions 0 to 2, so 1420 survives the limit of 400 although it was found at position 420.
  const std::vector<std::uint32_t> bigSecond = Records(1000, 450, PartsExcept(450, {10, 390, 420}));
  const struct {
    const char* name;
    int mode;
    std::uint8_t flags;
    Script script;
    // Length, beginning and last key together pin down the list without spelling out hundreds of
    // keys.
    std::size_t count;
    std::vector<std::uint32_t> head;  // the first candidates
    std::uint32_t last;
  } cases[] = {
      {"351 third-class with 100 second-class: the third goes", 0, 0,
       {concat(hundredSecond, manyThird), 0, 100}, 100, {SearchResultCollectorKey(1000)}, SearchResultCollectorKey(1099)},
      {"351 third-class with 99 second-class: places among its first 50", 0, 0,
       {concat(Records(1000, 99), manyThird), 0, 99}, 99 + 48, {SearchResultCollectorKey(1000)}, SearchResultCollectorKey(5047)},
      {"kept all", 1, 0x10, {concat(hundredSecond, manyThird), 0, 100}, 451, {SearchResultCollectorKey(1000)}, SearchResultCollectorKey(5350, 1)},
      {"second class over 400: places first, up to the last below 400", 1, 0,
       {bigSecond, 0, 450}, 3, {SearchResultCollectorKey(1010), SearchResultCollectorKey(1390), SearchResultCollectorKey(1420)}, SearchResultCollectorKey(1420)},
      {"first class first, then second, then third", 0, 0,
       {{SearchResultCollectorKey(7), SearchResultCollectorKey(8), SearchResultCollectorKey(9), SearchResultCollectorKey(8), SearchResultCollectorKey(7)}, 1, 3}, 3, {SearchResultCollectorKey(7), SearchResultCollectorKey(8), SearchResultCollectorKey(9)}, SearchResultCollectorKey(9)},
      {"a key repeated in a worse class stays in the better one", 1, 0,
       {{SearchResultCollectorKey(7), SearchResultCollectorKey(7), SearchResultCollectorKey(7), SearchResultCollectorKey(8)}, 1, 2}, 2, {SearchResultCollectorKey(7), SearchResultCollectorKey(8)}, SearchResultCollectorKey(8)},
      {"city mode keeps 400", 0, 0, {Records(1000, 450), 450, 450}, 400, {SearchResultCollectorKey(1000)}, SearchResultCollectorKey(1399)},
      {"postcode mode keeps them all", 1, 0, {Records(1000, 450), 450, 450}, 450, {SearchResultCollectorKey(1000)}, SearchResultCollectorKey(1449)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collection run(c.flags);
    // File 1 has Germany too and is searched as well, but without a script it adds nothing to the
    // counts.
    run.tasks.scripts[{0, 49}] = c.script;
    ASSERT_TRUE(run.Collect(c.mode, 49));
    const std::vector<std::uint32_t> keys = Keys(run.collector.GetCandidates());
    // Has to stop the case on a mismatch: the lines below take the head's length from the list and
    // read its last key, which a shorter or empty list would not allow.
    ASSERT_EQ(keys.size(), c.count);
    EXPECT_EQ(std::vector<std::uint32_t>(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(c.head.size())),
              c.head);
    EXPECT_EQ(keys.back(), c.last);
    // One resolved hit per candidate, in candidate order.
    EXPECT_EQ(Keys(run.collector.GetResolvedHits()), keys);
  }
}

// The third class is checked against the typed name (main name or any other name within 330);
// the first two classes, postcodes and countries that turn the check off are not.
TEST(SearchResultCollectorTest, ChecksTheNamesOfTheThirdClass) {
  const struct {
    const char* name;
    int mode;
    std::uint8_t flags;
    const char* typed;
    // Key 1 is in every list, as the first class is not checked.
    std::vector<std::uint32_t> kept;
    // One read for each of the three third-class keys, whether it is kept or dropped, and none
    // where the check is off.
    std::size_t reads;
  } cases[] = {
      {"typed in full", 0, 0, "NEUBRANDENBURG", {SearchResultCollectorKey(1), SearchResultCollectorKey(2), SearchResultCollectorKey(3)}, 3},
      {"one letter missing", 0, 0, "NEUBRANDENBUG", {SearchResultCollectorKey(1), SearchResultCollectorKey(2), SearchResultCollectorKey(3)}, 3},
      {"another name of the place", 0, 0, "FRIEDLAND", {SearchResultCollectorKey(1), SearchResultCollectorKey(4)}, 3},
      {"nothing alike", 0, 0, "ROSTOCK", {SearchResultCollectorKey(1)}, 3},
      {"postcode mode", 1, 0, "ROSTOCK", {SearchResultCollectorKey(1), SearchResultCollectorKey(2), SearchResultCollectorKey(3), SearchResultCollectorKey(4)}, 0},
      {"the country turns the check off", 0, MapCountryTable::kFlagNoNameCheck, "ROSTOCK",
       {SearchResultCollectorKey(1), SearchResultCollectorKey(2), SearchResultCollectorKey(3), SearchResultCollectorKey(4)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collection run(c.flags);
    // SearchResultCollectorKey 1 is first class and nameless; 2, 3 and 4 are third class.
    run.tasks.scripts[{0, 49}] = {{SearchResultCollectorKey(1), SearchResultCollectorKey(2), SearchResultCollectorKey(3), SearchResultCollectorKey(4)}, 1, 1};
    run.tasks.names[{0, 49, SearchResultCollectorKey(2)}] = {"NEUBRANDENBURG", {}};
    run.tasks.names[{0, 49, SearchResultCollectorKey(3)}] = {"NEUBRANDENBURG", {"BURG STARGARD"}};
    // FRIEDLAND is the second of the other names, so this key is kept only if the check goes on
    // past the main name and the first other one.
    run.tasks.names[{0, 49, SearchResultCollectorKey(4)}] = {"WOLDEGK", {"WOLGAST", "FRIEDLAND"}};
    // The typed name goes in as the city. The postcode stays at its default, so in postcode mode
    // the name has no influence.
    ASSERT_TRUE(run.Collect(c.mode, 49, c.typed));
    EXPECT_EQ(Keys(run.collector.GetCandidates()), c.kept);
    EXPECT_EQ(run.tasks.reads.size(), c.reads);
  }
}

// Each candidate is resolved in its own file and country; a place repeated by its neighbours is
// resolved once; equal keys of two files are two places.
TEST(SearchResultCollectorTest, ResolvesEachPlaceOnceInItsOwnFile) {
  // All keys are first class here, so neither the name check nor the trims change the list.
  Collection run;
  // File 0 Germany: place 20 after two of its parts; file 1 Germany and file 0 Liechtenstein
  // reuse the number 20 for their own places, next to each other in the list.
  run.tasks.scripts[{0, 49}] = {{SearchResultCollectorKey(5), SearchResultCollectorKey(20, 1), SearchResultCollectorKey(20, 2), SearchResultCollectorKey(7), SearchResultCollectorKey(20)}, 5, 5};
  run.tasks.scripts[{0, 75}] = {{SearchResultCollectorKey(20)}, 1, 1};
  run.tasks.scripts[{1, 49}] = {{SearchResultCollectorKey(5), SearchResultCollectorKey(20)}, 2, 2};
  run.tasks.parents[{0, 49, SearchResultCollectorKey(20, 1)}] = SearchResultCollectorKey(20);
  run.tasks.parents[{0, 49, SearchResultCollectorKey(20, 2)}] = SearchResultCollectorKey(20);
  // Key 5 resolves to 9 in file 1 but to itself in file 0, which shows that each candidate is
  // resolved in its own file.
  run.tasks.parents[{1, 49, SearchResultCollectorKey(5)}] = SearchResultCollectorKey(9);
  ASSERT_TRUE(run.Collect(0, -1));

  // The classes are filled from the last task to the first.
  const std::vector<SearchHit> candidates = run.collector.GetCandidates();
  std::vector<CollectedPlace> listed;
  for (const SearchHit& h : candidates) listed.emplace_back(h.mapFile, h.countryCode, h.key);
  const std::vector<CollectedPlace> expected = {{1, 49, SearchResultCollectorKey(5)},     {1, 49, SearchResultCollectorKey(20)},    {0, 75, SearchResultCollectorKey(20)},
                                       {0, 49, SearchResultCollectorKey(5)},     {0, 49, SearchResultCollectorKey(20, 1)}, {0, 49, SearchResultCollectorKey(20, 2)},
                                       {0, 49, SearchResultCollectorKey(7)},     {0, 49, SearchResultCollectorKey(20)}};
  EXPECT_EQ(listed, expected);
  // Nothing is skipped: the parts of 20 come before their place, and the neighbours that share the
  // number 20 differ in file or country.
  EXPECT_EQ(run.tasks.fetches, expected);

  std::vector<CollectedPlace> resolved;
  for (const SearchHit& h : run.collector.GetResolvedHits()) resolved.emplace_back(h.mapFile, h.countryCode, h.key);
  // One entry per candidate, so Germany's place 20 of file 0 appears three times: twice through
  // its parts and once by itself.
  const std::vector<CollectedPlace> expectedResolved = {{1, 49, SearchResultCollectorKey(9)},    {1, 49, SearchResultCollectorKey(20)}, {0, 75, SearchResultCollectorKey(20)},
                                               {0, 49, SearchResultCollectorKey(5)},    {0, 49, SearchResultCollectorKey(20)}, {0, 49, SearchResultCollectorKey(20)},
                                               {0, 49, SearchResultCollectorKey(7)},    {0, 49, SearchResultCollectorKey(20)}};
  EXPECT_EQ(resolved, expectedResolved);

  std::vector<CollectedPlace> distinct;
  for (const SearchHit& h : run.collector.GetDistinctResolvedHits()) distinct.emplace_back(h.mapFile, h.countryCode, h.key);
  // Ordered by key, then file, then country, with repeats removed: the three entries for place 20
  // of file 0 in Germany become one, and eight hits become six.
  const std::vector<CollectedPlace> expectedDistinct = {{0, 49, SearchResultCollectorKey(5)}, {0, 49, SearchResultCollectorKey(7)}, {1, 49, SearchResultCollectorKey(9)},
                                               {0, 49, SearchResultCollectorKey(20)}, {0, 75, SearchResultCollectorKey(20)}, {1, 49, SearchResultCollectorKey(20)}};
  EXPECT_EQ(distinct, expectedDistinct);
}

// A place followed by its own parts is resolved once (the parts resolve to it); the check reaches
// the last pair of the list too.
TEST(SearchResultCollectorTest, APlaceFollowedByItsPartsIsResolvedOnce) {
  // A part is dropped only when it follows its place with nothing but other parts of that place
  // between them. In the first case 4 with part 2 goes too, although its direct neighbour is part
  // 1.
  const struct {
    const char* name;
    std::uint8_t flags;
    std::vector<std::uint32_t> keys;
    std::vector<std::uint32_t> fetched;
  } cases[] = {
      {"parts after the place", 0, {SearchResultCollectorKey(4), SearchResultCollectorKey(4, 1), SearchResultCollectorKey(4, 2), SearchResultCollectorKey(3)}, {SearchResultCollectorKey(4), SearchResultCollectorKey(3)}},
      {"at the end of the list", 0, {SearchResultCollectorKey(3), SearchResultCollectorKey(4), SearchResultCollectorKey(4, 1)}, {SearchResultCollectorKey(3), SearchResultCollectorKey(4)}},
      {"a part before the place", 0, {SearchResultCollectorKey(4, 1), SearchResultCollectorKey(4), SearchResultCollectorKey(3)}, {SearchResultCollectorKey(4, 1), SearchResultCollectorKey(4), SearchResultCollectorKey(3)}},
      {"another place between", 0, {SearchResultCollectorKey(4), SearchResultCollectorKey(3), SearchResultCollectorKey(4, 1)}, {SearchResultCollectorKey(4), SearchResultCollectorKey(3), SearchResultCollectorKey(4, 1)}},
      {"kept all", 0x10, {SearchResultCollectorKey(4), SearchResultCollectorKey(4, 1)}, {SearchResultCollectorKey(4), SearchResultCollectorKey(4, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collection run(c.flags);
    const int n = static_cast<int>(c.keys.size());
    // Both counts cover the whole list, so all keys are first class and only the rule for parts
    // can shorten it.
    run.tasks.scripts[{0, 49}] = {c.keys, n, n};
    ASSERT_TRUE(run.Collect(1, 49));
    std::vector<std::uint32_t> fetched;
    // The key alone is enough, since only file 0's Germany has matches.
    for (const CollectedPlace& p : run.tasks.fetches) fetched.push_back(std::get<2>(p));
    EXPECT_EQ(fetched, c.fetched);
    // The parts are already missing from the candidates, not just from the fetches.
    EXPECT_EQ(Keys(run.collector.GetCandidates()), c.fetched);
    EXPECT_EQ(run.collector.GetResolvedHits().size(), c.fetched.size());
  }
}

// A restart drops the searches: stepped again, the collector ends with nothing.
TEST(SearchResultCollectorTest, RestartAbandonsTheSearch) {
  Collection run;
  // A match is scripted, so an empty result at the end comes from the restart and not from a
  // search without matches.
  run.tasks.scripts[{0, 49}] = {{SearchResultCollectorKey(4)}, 1, 1};
  DestinationRecord work;
  work.countryCode = 49;
  work.SetCity("NEUBRANDENBURG");
  // The one record serves as both arguments; it is local to the test and outlives all the steps
  // below.
  run.collector.Start(work, &work, 0, run.table.data(), &run.harness.server);
  // The scripted search needs two steps of its own, so the restart comes before its match has been
  // resolved.
  run.collector.Step();
  run.collector.Restart();
  // The collector is back in the started state, not done, so it still has to be stepped to reach
  // its end.
  EXPECT_TRUE(run.collector.IsStarted());
  // A single step is enough now, because no searches are left to wait for.
  run.collector.Step();
  EXPECT_TRUE(run.collector.IsDone());
  EXPECT_TRUE(run.collector.GetResolvedHits().empty());
}

}  // namespace
