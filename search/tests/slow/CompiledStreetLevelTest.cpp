// Streets and house numbers through the address input on the two compiled extracts loaded
// together: a place chosen on the city or postcode level, its streets typed on level 4 and a house
// number located on level 7. Expectations from the OSM input (the compiler's addresses).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "foundation/TextFunctions.h"
#include "search/AddressInput.h"
#include "search/names/NameNormalizer.h"
#include "support/InputOnResolver.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

std::string CompiledStreetLevelUpper(const std::string& text) {
  std::string out;
  for (const char c : text) out += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(c)));
  return out;
}

class CompiledStreetLevelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* extract : {"neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"}) {
      const std::string input = ExtractPath(extract);
      if (input.empty()) return;
      MapCompiler compiler;
      MapCompilerOptions options;
      options.inputs = {input};
      std::unique_ptr<MapCompilation> c;
      if (!compiler.Run(options, c) || !c) return;
      files_->push_back(c->writer.Build());
      addresses_->push_back(c->network.addresses);
      roads_->emplace_back();
      for (const auto& road : c->network.roads) {
        if (!road.name.empty()) roads_->back().insert(CompiledStreetLevelUpper(road.name));
      }
    }
  }
  static void TearDownTestSuite() {
    files_->clear();
    addresses_->clear();
    roads_->clear();
  }
  void SetUp() override {
    if (files_->size() != 2) GTEST_SKIP() << "extracts not found or not compiled";
    harness = std::make_unique<ServerHarness>(*files_);
    env = std::make_unique<InputOnResolver>(*harness);
    ASSERT_TRUE(env->IsReady());
    input = env->input.get();
    input->SetLevelOption(0, {{49, "DEUTSCHLAND"}, {75, "LIECHTENSTEIN"}, {41, "SCHWEIZ"}});
  }
  void TearDown() override { env.reset(); }

  void Edit(int answer) { ASSERT_TRUE(env->Edit(answer)); }
  void Fetch(DestinationList& list) { ASSERT_TRUE(env->Fetch(list, 0, 100)); }
  // The items of a text set on a level.
  void Items(int level, const DestinationList& context, const std::string& text, DestinationList& out) {
    ASSERT_EQ(input->SelectLevel(level, &context), 0);
    Edit(input->SetLevelText(text.c_str()));
    Fetch(out);
  }
  void Country(const char* name, DestinationList& out) { Items(0, out, name, out); }
  // The city item shown as city among those of the text, appended to chosen.
  void Place(int level, const DestinationList& country, const std::string& text, const std::string& city,
             DestinationList& chosen) {
    DestinationList list;
    Items(level, country, text, list);
    std::string all;
    for (int i = 0; i < list.GetCount(); ++i) {
      all += std::string(list.GetAt(i)->GetCity()) + "; ";
      if (list.GetAt(i)->GetCity() == city) {
        chosen.AddCopy(*list.GetAt(i));
        return;
      }
    }
    ADD_FAILURE() << city << " not among " << all;
  }
  static const DestinationRecord* Street(const DestinationList& list, const std::string& street) {
    for (int i = 0; i < list.GetCount(); ++i) {
      if (CompiledStreetLevelUpper(list.GetAt(i)->GetStreet()) == CompiledStreetLevelUpper(street)) return list.GetAt(i);
    }
    return nullptr;
  }
  static std::string Streets(const DestinationList& list) {
    std::string all;
    for (int i = 0; i < list.GetCount(); ++i) all += std::string(list.GetAt(i)->GetStreet()) + "; ";
    return all;
  }
  // Metres from the record to the OSM address of that street and number in the file's input.
  static double Distance(const DestinationRecord& r, std::size_t file, const std::string& street, const char* number) {
    double best = -1;
    for (const NetworkAddress& a : (*addresses_)[file]) {
      if (a.street != CompiledStreetLevelUpper(street) || a.houseNumber != number) continue;
      MapPoint at;
      at.SetFromGeoCoord(GeoCoord(r.latitude, r.longitude));
      const double d = std::hypot(double(at.x) - a.point.x, double(at.y) - a.point.y) * at.GetCosLat();
      if (best < 0 || d < best) best = d;
    }
    return best;
  }
  // The house number on the street items given.
  void Number(const DestinationList& streets, const char* number, DestinationList& out) {
    ASSERT_EQ(input->SelectLevel(7, &streets), 0);
    Edit(input->SetLevelText(number));
    Fetch(out);
  }

  static inline std::vector<std::vector<std::uint8_t>>* files_ = new std::vector<std::vector<std::uint8_t>>;
  static inline std::vector<std::vector<NetworkAddress>>* addresses_ = new std::vector<std::vector<NetworkAddress>>;
  // Per file the names of its roads, upper case.
  static inline std::vector<std::set<std::string>>* roads_ = new std::vector<std::set<std::string>>;
  std::unique_ptr<ServerHarness> harness;
  std::unique_ptr<InputOnResolver> env;
  AddressInput* input = nullptr;
};

const std::string kCompiledStreetLevelGreif = "Greifstra\xDF" "e";

// Germany, Neubrandenburg, GREIF letter by letter (the next letters after each key), Greifstraße
// with its stored sharp s; 12 lands near the OSM address.
TEST_F(CompiledStreetLevelTest, GreifstrasseTwelve) {
  DestinationList germany, city, streets, results;
  Country("DEUTSCHLAND", germany);
  Place(3, germany, "NEUBRANDENBURG", "Neubrandenburg", city);
  ASSERT_EQ(city.GetCount(), 1);
  ASSERT_EQ(input->SelectLevel(4, &city), 0);
  const std::string typed = "GREIF";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    Edit(input->TypeChar(static_cast<std::uint8_t>(typed[i])));
    if (i + 1 < typed.size()) {
      EXPECT_NE(env->Next().find(typed[i + 1]), std::string::npos) << typed.substr(0, i + 1);
    }
  }
  EXPECT_NE(env->Next().find('S'), std::string::npos);
  Fetch(streets);
  const DestinationRecord* greif = Street(streets, kCompiledStreetLevelGreif);
  ASSERT_NE(greif, nullptr) << Streets(streets);
  EXPECT_STREQ(greif->GetStreet(), kCompiledStreetLevelGreif.c_str());
  DestinationList chosen;
  chosen.AddCopy(*greif);
  Number(chosen, "12", results);
  ASSERT_GE(results.GetCount(), 1);
  EXPECT_STREQ(results.GetAt(0)->GetHouseNumber(), "12");
  const double d = Distance(*results.GetAt(0), 0, kCompiledStreetLevelGreif, "12");
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 100) << results.GetAt(0)->latitude << " " << results.GetAt(0)->longitude;
  std::cout << "Greifstrasse 12: " << d << " m from the OSM address\n";

  // A leading road word typed with its blank restarts the word.
  Items(4, city, "ALLEE GREIF", streets);
  EXPECT_NE(Street(streets, kCompiledStreetLevelGreif), nullptr) << Streets(streets);
}

// STARGARDER STRASSE in three chosen places: one street per place record. Bargensdorf is a part of
// Burg Stargard, whose whole index its context searches.
TEST_F(CompiledStreetLevelTest, OneStreetPerPlaceRecord) {
  DestinationList germany, chosen, streets;
  Country("DEUTSCHLAND", germany);
  Place(3, germany, "NEUBRANDENBURG", "Neubrandenburg", chosen);
  Place(3, germany, "BARGENSDORF", "Burg Stargard/Bargensdorf", chosen);
  Place(3, germany, "HOLLDORF", "Holldorf", chosen);
  ASSERT_EQ(chosen.GetCount(), 3);
  Items(4, chosen, "STARGARDER STRASSE", streets);
  std::set<std::uint16_t> places;
  for (int i = 0; i < streets.GetCount(); ++i) {
    EXPECT_EQ(CompiledStreetLevelUpper(streets.GetAt(i)->GetStreet()), "STARGARDER STRA\xDF" "E");
    places.insert(streets.GetAt(i)->cityClusterId);
  }
  EXPECT_EQ(streets.GetCount(), 3) << Streets(streets);
  EXPECT_EQ(places.size(), 3u);
}

// A postcode chosen on level 2 searches its part table entries only: a street whose addresses all
// carry another postcode is not found there, one of the postcode is.
TEST_F(CompiledStreetLevelTest, APostcodeSearchesItsEntries) {
  DestinationList germany, chosen, streets;
  Country("DEUTSCHLAND", germany);
  Place(2, germany, "17033", "Neubrandenburg", chosen);
  ASSERT_EQ(chosen.GetCount(), 1);
  std::map<std::string, std::set<std::string>> postcodes;
  for (const NetworkAddress& a : (*addresses_)[0]) {
    if (a.city == "NEUBRANDENBURG" && (*roads_)[0].contains(a.street)) postcodes[a.street].insert(a.postcode);
  }
  int in = 0, out = 0;
  for (const auto& [street, codes] : postcodes) {
    const bool only = codes.size() == 1;
    if (!only || (in >= 5 && out >= 5)) continue;
    const bool of17033 = *codes.begin() == "17033";
    if ((of17033 && in >= 5) || (!of17033 && out >= 5)) continue;
    (of17033 ? in : out)++;
    Items(4, chosen, MakeNameIndexKey(street.c_str(), 49).CStr(), streets);
    EXPECT_EQ(Street(streets, street) != nullptr, of17033) << street << ": " << Streets(streets);
  }
  EXPECT_EQ(in, 5);
  EXPECT_EQ(out, 5);
}

// Every street of Neubrandenburg's addresses that a road carries the name of is found by typing its
// name as a user types it.
TEST_F(CompiledStreetLevelTest, EveryStreetWithAnAddress) {
  DestinationList germany, city, streets;
  Country("DEUTSCHLAND", germany);
  Place(3, germany, "NEUBRANDENBURG", "Neubrandenburg", city);
  ASSERT_EQ(city.GetCount(), 1);
  std::set<std::string> names;
  for (const NetworkAddress& a : (*addresses_)[0]) {
    if (a.city == "NEUBRANDENBURG" && (*roads_)[0].contains(a.street)) names.insert(a.street);
  }
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    Items(4, city, MakeNameIndexKey(name.c_str(), 49).CStr(), streets);
    if (Street(streets, name) == nullptr) missing.push_back(name);
  }
  std::cout << names.size() << " streets with addresses, " << missing.size() << " not found:";
  for (const std::string& m : missing) std::cout << " " << m << ";";
  std::cout << "\n";
  EXPECT_TRUE(missing.empty());
}

// Liechtenstein: Schaan, IM PARDIEL, 26; Vaduz, STÄDTLE, 32.
TEST_F(CompiledStreetLevelTest, SchaanAndVaduz) {
  const struct {
    const char* place;
    const char* typed;
    const char* street;
    const char* number;
  } cases[] = {
      {"Schaan", "IM PARDIEL", "Im Pardiel", "26"},
      {"Vaduz", "ST\xC4" "DTLE", "St\xE4" "dtle", "32"},
  };
  DestinationList country;
  Country("LIECHTENSTEIN", country);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    DestinationList chosen, streets, results;
    Place(3, country, CompiledStreetLevelUpper(c.place), c.place, chosen);
    ASSERT_EQ(chosen.GetCount(), 1);
    Items(4, chosen, c.typed, streets);
    const DestinationRecord* street = Street(streets, c.street);
    ASSERT_NE(street, nullptr) << Streets(streets);
    DestinationList one;
    one.AddCopy(*street);
    Number(one, c.number, results);
    ASSERT_GE(results.GetCount(), 1);
    EXPECT_STREQ(results.GetAt(0)->GetHouseNumber(), c.number);
    const double d = Distance(*results.GetAt(0), 1, c.street, c.number);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 100);
    std::cout << c.place << ", " << c.street << " " << c.number << ": " << d << " m\n";
  }
}

}  // namespace
