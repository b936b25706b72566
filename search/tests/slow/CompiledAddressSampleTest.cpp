// Addresses the project's other checks never chose, typed as a user types them: from each of the
// two compiled extracts a seeded sample drawn evenly from four groups (building outlines and nodes,
// numbers with and without a letter), each typed through the address input (country, its place on
// the city level, the street, the whole house number on level 7). The first item of level 7 must
// carry the typed number and lie within 100 m of the address's own position (no address may be
// missing: every one of the sample is on a road of its street in the map). The sample holds
// addresses whose street is a named road of their place near them; what lies outside every place or
// names a street the map has no road of is no address the map can find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "foundation/TextFunctions.h"
#include "search/AddressInput.h"
#include "search/names/NameNormalizer.h"
#include "support/InputOnResolver.h"
#include "support/MapDistance.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/HouseNumberStage.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/TerminalText.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

std::string Upper(const std::string& text) {
  std::string out;
  for (const char c : text) out += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(c)));
  return out;
}

// One sampled address and the place whose street it is.
struct Sampled {
  const NetworkAddress* address;
  std::uint16_t place;    // the area record of its street's place
  std::string placeName;  // that place's name (map text)
};

struct Extract {
  const char* file;
  int country;
  const char* countryName;
  std::size_t perGroup;  // addresses drawn from each of the four groups
};

// Seeded; each group shuffled on its own so that rare groups (numbers with a letter on nodes) are
// as present as common ones; a short group gives all it has.
std::vector<Sampled> Sample(const MapCompilation& c, std::size_t perGroup, unsigned seed) {
  std::unordered_map<std::string, std::vector<std::uint32_t>> byName;
  for (std::uint32_t l = 0; l < c.links.size(); ++l) {
    const std::string& name = c.network.roads[c.links[l].road].name;
    if (!name.empty() && c.links[l].cityRecord != 0) byName[name].push_back(l);
  }
  std::vector<Sampled> groups[4];
  for (const NetworkAddress& a : c.network.addresses) {
    if (a.interpolated || LeadingNumber(a.houseNumber) == 0) continue;
    const auto it = byName.find(a.street);
    if (it == byName.end()) continue;
    double best = -1;
    std::uint32_t nearest = 0;
    for (const std::uint32_t l : it->second) {
      const std::span<const NetworkPoint> p = c.links[l].points;
      for (std::size_t i = 1; i < p.size(); ++i) {
        const double d = SegmentDistance(a.point, p[i - 1], p[i]);
        if (best < 0 || d < best) {
          best = d;
          nearest = l;
        }
      }
    }
    // An address more than a kilometre from every road of its street's name names a street of
    // another place.
    MapPoint at = a.point;
    if (best < 0 || best * at.GetCosLat() > 1000) continue;
    const std::uint16_t record = c.links[nearest].cityRecord;
    const auto place = std::find_if(c.places.places.begin(), c.places.places.end(),
                                    [&](const SearchPlace& p) { return p.record == record; });
    if (place == c.places.places.end() || place->parts.empty()) continue;
    const bool letter = a.houseNumber.str().find_first_not_of("0123456789") != std::string::npos;
    groups[(a.outline ? 2 : 0) + (letter ? 1 : 0)].push_back({&a, record, place->parts[0].name});
  }
  std::mt19937 random(seed);
  std::vector<Sampled> sample;
  for (std::vector<Sampled>& group : groups) {
    std::shuffle(group.begin(), group.end(), random);
    group.resize(std::min(group.size(), perGroup));
    sample.insert(sample.end(), group.begin(), group.end());
  }
  return sample;
}

class CompiledAddressSampleTest : public ::testing::Test {
 protected:
  // Chooses the country, the place and the street and sets the number; the level-7 items.
  bool Type(const Extract& e, const Sampled& s, DestinationList& results, std::string& failure) {
    DestinationList country, places, place, streets, street;
    if (input->SelectLevel(0, nullptr) != 0 || !env->Edit(input->SetLevelText(e.countryName)) ||
        !env->Fetch(country, 0, 10) || country.GetCount() != 1) {
      failure = "country";
      return false;
    }
    if (input->SelectLevel(3, &country) != 0 ||
        !env->Edit(input->SetLevelText(MakeNameIndexKey(s.placeName.c_str(), e.country).CStr())) ||
        !env->Fetch(places, 0, 100)) {
      failure = "place";
      return false;
    }
    for (int i = 0; i < places.GetCount() && place.GetCount() == 0; ++i) {
      const DestinationRecord& r = *places.GetAt(i);
      if (r.cityClusterId == s.place && r.cityAdminNumber == 0) place.AddCopy(r);
    }
    if (place.GetCount() == 0) {
      failure = "place not listed";
      return false;
    }
    if (input->SelectLevel(4, &place) != 0 ||
        !env->Edit(input->SetLevelText(MakeNameIndexKey(s.address->street.c_str(), e.country).CStr())) ||
        !env->Fetch(streets, 0, 100)) {
      failure = "street";
      return false;
    }
    for (int i = 0; i < streets.GetCount() && street.GetCount() == 0; ++i) {
      if (Upper(streets.GetAt(i)->GetStreet()).rfind(s.address->street, 0) == 0) street.AddCopy(*streets.GetAt(i));
    }
    if (street.GetCount() == 0) {
      failure = "street not listed";
      return false;
    }
    if (input->SelectLevel(7, &street) != 0 || !env->Edit(input->SetLevelText(s.address->houseNumber.c_str())) ||
        !env->Fetch(results, 0, 100) || results.GetCount() == 0) {
      failure = "no result";
      return false;
    }
    return true;
  }

  std::unique_ptr<ServerHarness> harness;
  std::unique_ptr<InputOnResolver> env;
  AddressInput* input = nullptr;
};

TEST_F(CompiledAddressSampleTest, SampledAddressesLandAtTheirPosition) {
  const Extract extracts[] = {{"neubrandenburg-2016.osm.bz2", 49, "DEUTSCHLAND", 70},
                              {"liechtenstein-2013-08-03.osm.pbf", 75, "LIECHTENSTEIN", 30}};
  std::size_t total = 0, within = 0;
  for (const Extract& e : extracts) {
    SCOPED_TRACE(e.file);
    const std::string path = ExtractPath(e.file);
    if (path.empty()) GTEST_SKIP() << e.file << " not found";
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {path};
    std::unique_ptr<MapCompilation> c;
    ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
    harness = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{c->writer.Build()});
    env = std::make_unique<InputOnResolver>(*harness);
    ASSERT_TRUE(env->IsReady());
    input = env->input.get();
    input->SetLevelOption(0, {{e.country, e.countryName}});
    const std::vector<Sampled> sample = Sample(*c, e.perGroup, 20261213);
    std::size_t near = 0, missing = 0;
    std::vector<double> distances;
    for (const Sampled& s : sample) {
      const NetworkAddress& a = *s.address;
      const std::string what = TerminalTextFromDevice((a.outline ? "outline " : "node ") + a.street.str() + " " + a.houseNumber.str() +
                                                      " in " + s.placeName);
      DestinationList results;
      std::string failure;
      if (!Type(e, s, results, failure)) {
        ++missing;
        std::cout << "  missing: " << what << ": " << failure << "\n";
        continue;
      }
      const DestinationRecord& r = *results.GetAt(0);
      MapPoint at;
      at.SetFromGeoCoord(GeoCoord(r.latitude, r.longitude));
      const double d = std::hypot(double(at.x) - a.point.x, double(at.y) - a.point.y) * at.GetCosLat();
      distances.push_back(d);
      const bool numbered = std::string(r.GetHouseNumber()) == a.houseNumber.str().substr(0, 7);
      if (!numbered) {
        ++missing;
        std::cout << "  missing: " << what << ": number not found, street middle " << std::lround(d) << " m away\n";
      } else if (d <= 100) {
        ++near;
      } else {
        std::cout << "  far: " << what << ": " << std::lround(d) << " m\n";
      }
    }
    std::sort(distances.begin(), distances.end());
    const double median = distances.empty() ? -1 : distances[distances.size() / 2];
    std::cout << e.file << ": " << sample.size() << " addresses, " << near << " within 100 m ("
              << std::fixed << std::setprecision(1) << 100.0 * double(near) / double(std::max<std::size_t>(1, sample.size()))
              << " %), " << missing << " missing; median " << median << " m\n"
              << std::defaultfloat;
    EXPECT_EQ(missing, 0u);
    total += sample.size();
    within += near;
    env.reset();
    harness.reset();
  }
  EXPECT_GE(total, 300u);
  // The map holds house numbers as runs along the links: a number lands where its link side's
  // runs put it, on the road. Where that is too far from the house (a number with a letter standing
  // away from its bare number, "7a" to "7f" spread over a yard; a range "112-114"; a house far
  // back from every road), the map keeps the address's own position, which the destination shows.
  EXPECT_GE(double(within), 0.97 * double(total)) << within << " of " << total;
}

}  // namespace
