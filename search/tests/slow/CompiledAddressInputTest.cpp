// The address input of the search input factory over the two compiled extracts loaded together,
// on a real route point resolver: the country, then places typed letter by letter (every result
// lists the next letter), their items with merged postcodes and the area above, postcodes.
// Expectations from the OSM input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/RoutePoint.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/CityRecord.h"
#include "search/DestinationSearchJobs.h"
#include "search/MapObjectNameJob.h"
#include "search/MapObjectReference.h"
#include "search/PlaceLevel.h"
#include "search/RecordFetchJob.h"
#include "search/AddressInput.h"
#include "search/SearchInputFactory.h"
#include "support/InputOnResolver.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/RoadBlocks.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// The resolver's one final event.
class Resolution : public ResolutionListener {
 public:
  // The second argument is ignored, and progress events leave the flag alone. Every other event,
  // whatever its outcome, counts as the end, so the tests judge success by the output list.
  void OnResolution(int event, int) override {
    if (event != kProgress) done = true;
  }
  // Only sleeps and looks at the flag, so the event has to come from another thread. It gives up
  // after 20000 sleeps of 500 microseconds, about 10 seconds at the least, and then returns false.
  bool Wait() {
    for (int i = 0; i < 20000 && !done; ++i) std::this_thread::sleep_for(std::chrono::microseconds(500));
    return done;
  }
  // Atomic because one thread sets it while another polls it. It is never set back to false, so
  // each search needs a Resolution of its own.
  std::atomic<bool> done{false};
};

class CompiledAddressInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the Neubrandenburg extract becomes the first map file, and the link
    // search test takes its country table from entry 0. An extract that yields no bytes skips the
    // test instead of failing it.
    const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
    const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
    if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
    harness = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{a.bytes, b.bytes});
    // Built on the harness by reference, so the harness must exist first and outlive it; TearDown
    // therefore drops env before the harness goes.
    env = std::make_unique<InputOnResolver>(*harness);
    ASSERT_TRUE(env->IsReady());
    // Borrowed from env and not to be used once TearDown has reset it.
    input = env->input.get();
    // The names are single-byte text: \xD6 is the O umlaut in Latin-1. The escape ends at the S,
    // which is no hex digit.
    input->SetLevelOption(0, {{49, "DEUTSCHLAND"}, {75, "LIECHTENSTEIN"}, {41, "SCHWEIZ"}, {43, "\xD6STERREICH"}});
  }
  void TearDown() override { env.reset(); }
  void Edit(int answer) { ASSERT_TRUE(env->Edit(answer)); }
  std::string Next() { return env->Next(); }
  void Fetch(DestinationList& list, int first = 0, int last = 100) { ASSERT_TRUE(env->Fetch(list, first, last)); }
  // The country whose name is given, chosen on level 0.
  void Choose(const char* name, DestinationList& chosen) {
    // The country level is the root and takes no context. The record chosen here is what the tests
    // pass as context when they select level 2 (postcodes) or level 3 (places).
    ASSERT_EQ(input->SelectLevel(0, nullptr), 0);
    Edit(input->SetLevelText(name));
    Fetch(chosen, 0, 10);
    ASSERT_EQ(chosen.GetCount(), 1);
  }
  // Compares the whole name with its case, so "Neubrandenburg" does not match
  // "Neubrandenburg/Datzeberg". The result points into the list and must not be used after the
  // list is filled again.
  const DestinationRecord* Find(const DestinationList& list, const std::string& city) {
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.GetAt(i)->GetCity() == city) return list.GetAt(i);
    }
    return nullptr;
  }
  std::string Cities(const DestinationList& list) {
    std::string all;
    for (int i = 0; i < list.GetCount(); ++i) all += std::string(list.GetAt(i)->GetCity()) + "; ";
    return all;
  }

  std::unique_ptr<ServerHarness> harness;
  std::unique_ptr<InputOnResolver> env;
  AddressInput* input = nullptr;
};

TEST_F(CompiledAddressInputTest, NeubrandenburgTypedLetterByLetter) {
  DestinationList germany;
  Choose("DEUTSCHLAND", germany);
  EXPECT_EQ(germany.GetAt(0)->countryCode, 49);
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  const std::string name = "NEUBRANDENBURG";
  // Starts from an empty text, so the first pass below can ask for the letters that may begin a
  // name.
  Edit(input->SetLevelText(""));
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Asked before the letter is typed: at i = 3 the text is "NEU" and the offered letters must
    // include B. On failure the message shows the text typed so far.
    EXPECT_NE(Next().find(name[i]), std::string::npos) << name.substr(0, i);
    Edit(input->TypeChar(static_cast<std::uint8_t>(name[i])));
  }
  DestinationList list;
  Fetch(list);
  const DestinationRecord* city = Find(list, "Neubrandenburg");
  ASSERT_NE(city, nullptr) << Cities(list);
  EXPECT_EQ(city->cityAdminNumber, 0);
  // The field may hold several postcodes merged into one text, so only a shared piece of them is
  // looked for.
  EXPECT_NE(std::string(city->GetZip()).find("170"), std::string::npos) << city->GetZip();
  EXPECT_STRNE(city->GetOrder1(), "");
  RecordProperty("zip", city->GetZip());
  RecordProperty("order1", city->GetOrder1());

  // A district: the place's name and the district's.
  Edit(input->SetLevelText("DATZEBERG"));
  Fetch(list);
  EXPECT_NE(Find(list, "Neubrandenburg/Datzeberg"), nullptr) << Cities(list);

  // On the postcode level, 17094 lists Burg Stargard.
  ASSERT_EQ(input->SelectLevel(2, &germany), 0);
  Edit(input->SetLevelText("17094"));
  Fetch(list);
  EXPECT_NE(Find(list, "Burg Stargard"), nullptr) << Cities(list);
}

TEST_F(CompiledAddressInputTest, SchaanAndVaduz) {
  DestinationList liechtenstein;
  Choose("LIECHTENSTEIN", liechtenstein);
  EXPECT_EQ(liechtenstein.GetAt(0)->countryCode, 75);
  DestinationList list;
  ASSERT_EQ(input->SelectLevel(2, &liechtenstein), 0);
  Edit(input->SetLevelText("9494"));
  Fetch(list);
  EXPECT_NE(Find(list, "Schaan"), nullptr) << Cities(list);
  ASSERT_EQ(input->SelectLevel(3, &liechtenstein), 0);
  Edit(input->SetLevelText("SCHAAN"));
  Fetch(list);
  EXPECT_NE(Find(list, "Schaan"), nullptr) << Cities(list);
  // Still on level 3: setting the text replaces SCHAAN, with no need to select the level again.
  Edit(input->SetLevelText("VADUZ"));
  Fetch(list);
  const DestinationRecord* vaduz = Find(list, "Vaduz");
  ASSERT_NE(vaduz, nullptr) << Cities(list);
  EXPECT_STREQ(vaduz->GetOrder1(), "Wahlkreis Oberland");
}

// The resolver's link search on a link of a street of Neubrandenburg's part table: that street,
// its place and the entry's postcode.
TEST_F(CompiledAddressInputTest, TheLinkSearchOnARealStreet) {
  DestinationList germany, list;
  Choose("DEUTSCHLAND", germany);
  ASSERT_EQ(input->SelectLevel(3, &germany), 0);
  Edit(input->SetLevelText("NEUBRANDENBURG"));
  Fetch(list);
  const DestinationRecord* city = Find(list, "Neubrandenburg");
  ASSERT_NE(city, nullptr) << Cities(list);
  const MapFileEntry* file = harness->h.set.GetInfo()->GetEntries().GetAt(0);
  const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), 49);
  RecordFetchJob fetch;
  fetch.Start(city->cityClusterId, 0, country, &harness->server);
  ASSERT_TRUE(harness->DriveUntil([&] {
    fetch.Step();
    return fetch.IsDone();
  }));
  const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
  const PartTable table(record, fetch.GetTrailing(), fetch.GetTrailingSize());
  int checked = 0;
  // Samples every seventh entry (0, 7, 14 and so on) until five were checked. Entries skipped
  // below do not count towards the five.
  for (std::uint32_t e = 0; e < table.GetCount() && checked < 5; e += 7) {
    SCOPED_TRACE(e);
    const PartTableEntry entry = table.GetEntry(e);
    ObjectReference street;
    // The search starts from the street's first element, so an entry that does not decode or has
    // no elements cannot be used.
    if (!DecodeStreetReference(entry, 0, street) || street.elements.empty()) continue;
    MapObjectNameJob name;
    name.Start(0, entry, &harness->server);
    ASSERT_TRUE(harness->DriveUntil([&] {
      name.Step();
      return name.IsDone();
    }));
    char postcode[PartTableEntry::kPostcodeCapacity] = {};
    entry.GetPostcode(postcode);

    env->resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
    std::vector<RoutePoint*> output;
    Resolution done;
    // The resolver may still be busy with earlier work, so it gets up to 1000 waits of a
    // millisecond to become idle. Running out of waits is no failure in itself; the start below is
    // what gets asserted.
    for (int i = 0; i < 1000 && env->resolver.GetState() != RoutePointResolver::kIdle; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The resolver keeps working after this call returns, so output and done must stay alive, and
    // output is read only after the final event.
    ASSERT_TRUE(env->resolver.StartPrefixSearch(street.elements[0], &output, &done));
    ASSERT_TRUE(done.Wait());
    ASSERT_EQ(output.size(), 1u);
    // The name job gives the name as stored, while the resolver's point carries it in title case,
    // so the expectation goes through the same conversion.
    EXPECT_STREQ(output[0]->GetStreet(), PlaceLevel::TitleCased(name.GetName().CStr()).c_str());
    // A prefix test, so a district form such as "Neubrandenburg/Datzeberg" passes too.
    EXPECT_EQ(std::string(output[0]->GetCity()).rfind("Neubrandenburg", 0), 0u) << output[0]->GetCity();
    EXPECT_STREQ(output[0]->GetZip(), postcode);
    EXPECT_NE(output[0]->latitude, 0.0);
    // The points in the output belong to the caller.
    delete output[0];
    ++checked;
  }
  // Without this the test would pass if every sampled entry had been skipped.
  EXPECT_GT(checked, 0);
}

// Named roads of the Liechtenstein extract that lie in no place (Swiss and Austrian roads across
// the border) carry no code pair: the link search ends there without a result.
TEST(CompiledLinkSearchTest, ARoadOutsideEveryPlaceGivesNoResult) {
  const std::string input = ExtractPath("liechtenstein-2013-08-03.osm.pbf");
  if (input.empty()) GTEST_SKIP() << "extract not found";
  // Compiled here because the test needs the compiler's own links and roads, not just the finished
  // file, to pick its candidates.
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {input};
  std::unique_ptr<MapCompilation> c;
  ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
  ServerHarness harness({c->writer.Build()});
  InputOnResolver env(harness);
  ASSERT_TRUE(env.IsReady());
  env.resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
  // Runs parallel to the links: ids[l] is the id under which the map file knows links[l].
  const std::vector<std::uint32_t> ids = FullLinkIds(c->roadBlocks, c->links.size());
  int tried = 0;
  for (std::size_t l = 0; l < c->links.size() && tried < 5; ++l) {
    const RoadLink& link = c->links[l];
    // Record number 0 means the link was given no place. The limit of five counts links, so
    // several may belong to one road.
    if (link.cityRecord != 0 || c->network.roads[link.road].name.empty()) continue;
    SCOPED_TRACE(c->network.roads[link.road].name.str() + " in country " + std::to_string(link.country));
    ++tried;
    for (int i = 0; i < 1000 && env.resolver.GetState() != RoutePointResolver::kIdle; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<RoutePoint*> output;
    Resolution done;
    ASSERT_TRUE(env.resolver.StartPrefixSearch(ids[l], &output, &done));
    // The final event is expected even when nothing is found; the empty output is what tells the
    // two apart.
    ASSERT_TRUE(done.Wait());
    EXPECT_TRUE(output.empty());
    for (RoutePoint* p : output) delete p;
  }
  // The loop stops at five, so this demands that the extract holds at least five such links.
  EXPECT_EQ(tried, 5);
}

}  // namespace
