// The places the map compiler finds in the two real extracts, checked link by link: every named
// link whose middle lies in a place's area carries the code pair of an entry of that place whose
// streets list it, and the place's country; outside every area only a place without area (named by
// the addresses of the street) may list a link; links outside every place (the Swiss and Austrian
// roads of the Liechtenstein extract among them) carry none; no stored name holds a dash or a
// typographic quote that no key types.
#include <gtest/gtest.h>

#include <string>

#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

bool Typeable(const std::string& text) { return text.find_first_of("\x84\x91\x92\x93\x94\x96\x97") == std::string::npos; }

class MapCompilerPlacesExtractTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MapCompilerPlacesExtractTest, NamedLinksInsidePlacesCarryTheirEntry) {
  const std::string input = ExtractPath(GetParam());
  if (input.empty()) GTEST_SKIP() << GetParam() << " not found";
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {input};
  std::unique_ptr<MapCompilation> c;
  ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
  const SearchPlaces& places = c->places;
  ASSERT_FALSE(places.places.empty());
  std::size_t inside = 0, outside = 0;
  for (std::uint32_t l = 0; l < c->links.size(); ++l) {
    const RoadLink& link = c->links[l];
    const std::string& name = c->network.roads[link.road].name;
    EXPECT_TRUE(Typeable(name)) << name;
    const MapPoint& middle = link.points[link.points.size() / 2];
    const SearchPlace* place = places.PlaceAt(middle, link.country);
    // Outside every area a street may still belong to the place its addresses name, but never
    // outside the countries the file holds completely.
    bool inCountry = false;
    for (const NetworkCountry& country : c->network.countries) {
      inCountry = inCountry || country.rings.empty() || RingsContain(country.rings, middle);
    }
    if (place == nullptr && link.cityRecord != 0 && inCountry && !name.empty()) {
      for (const SearchPlace& p : places.places) {
        if (p.record == link.cityRecord && p.area == nullptr) place = &p;
      }
    }
    if (place == nullptr || name.empty()) {
      EXPECT_EQ(link.cityRecord, 0) << name;
      ++outside;
      continue;
    }
    ++inside;
    ASSERT_EQ(link.cityRecord, place->record) << name;
    EXPECT_EQ(link.country, place->country);
    ASSERT_LT(link.partTableIndex, place->partTable.size());
    bool listed = false;
    for (const SearchStreet& s : place->partTable[link.partTableIndex].streets) {
      listed = listed || (s.name == name && std::find(s.links.begin(), s.links.end(), l) != s.links.end());
    }
    EXPECT_TRUE(listed) << name;
  }
  EXPECT_GT(inside, 1000u);
  EXPECT_GT(outside, 0u);
  // A place lies in a country of the file; with complete country boundaries, inside one of them.
  for (const SearchPlace& p : places.places) {
    EXPECT_NE(p.record, 0);
    for (const SearchPart& part : p.parts) EXPECT_TRUE(Typeable(part.name)) << part.name;
    bool known = false;
    for (const NetworkCountry& country : c->network.countries) {
      known = known || (country.number == p.country && (country.rings.empty() || RingsContain(country.rings, p.parts[0].point)));
    }
    EXPECT_TRUE(known) << p.parts[0].name;
    for (const SearchPartTableEntry& e : p.partTable) EXPECT_LE(e.streets.size(), 255u);
  }
  for (const NetworkPoi& poi : c->network.pois) {
    for (const PooledText* text : {&poi.name, &poi.street, &poi.city}) EXPECT_TRUE(Typeable(*text)) << *text;
  }
}

INSTANTIATE_TEST_SUITE_P(Extracts, MapCompilerPlacesExtractTest,
                         ::testing::Values("neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6); });

}  // namespace
