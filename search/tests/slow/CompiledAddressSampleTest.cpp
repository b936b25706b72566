// Addresses the project's other checks never chose, typed as a user types them: from each of the
// two compiled extracts a seeded sample drawn evenly from four groups (building outlines and nodes,
// numbers with and without a letter), and a fifth of numbers with a letter whose bare number stands
// more than 100 m away, each typed through the address input (country, its place on the city level,
// the street, the whole house number on level 7). The first item of level 7 must carry the typed
// number and lie within 100 m of the address's own position (no address may be missing: every one
// of the sample is on a road of its street in the map). That item, resolved as a route request
// resolves a destination without coordinates, must give its house too: the first route point
// carries the typed number and lies within 100 m (a chosen address the search cannot find again is
// one the user cannot be guided to). The sample holds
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
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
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
  bool apart = false;     // a number with a letter whose bare number stands elsewhere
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
  // Numbers with a letter whose bare number stands more than 100 m away on the same street of the
  // same place ("12b" in a back yard, "12" at the road): the bare number's house is the wrong place
  // to land. They make a fifth group, apart from those the letter group drew.
  std::map<std::tuple<std::string, std::uint16_t, std::uint32_t>, std::vector<NetworkPoint>> bare;
  for (const int g : {0, 2}) {
    for (const Sampled& s : groups[g]) {
      bare[{s.address->street.str(), s.place, LeadingNumber(s.address->houseNumber.str())}].push_back(s.address->point);
    }
  }
  std::vector<Sampled> apart;
  for (const int g : {1, 3}) {
    for (const Sampled& s : groups[g]) {
      const auto it = bare.find({s.address->street.str(), s.place, LeadingNumber(s.address->houseNumber.str())});
      if (it == bare.end()) continue;
      MapPoint at = s.address->point;
      if (std::all_of(it->second.begin(), it->second.end(), [&](const NetworkPoint& p) {
            return std::hypot(double(p.x) - at.x, double(p.y) - at.y) * at.GetCosLat() > 100;
          })) {
        apart.push_back(s);
      }
    }
  }
  std::mt19937 random(seed);
  std::vector<Sampled> sample;
  for (std::vector<Sampled>& group : groups) {
    std::shuffle(group.begin(), group.end(), random);
    group.resize(std::min(group.size(), perGroup));
    sample.insert(sample.end(), group.begin(), group.end());
  }
  std::erase_if(apart, [&](const Sampled& s) {
    return std::any_of(sample.begin(), sample.end(), [&](const Sampled& t) { return t.address == s.address; });
  });
  std::shuffle(apart.begin(), apart.end(), random);
  apart.resize(std::min(apart.size(), perGroup));
  for (Sampled& s : apart) s.apart = true;
  sample.insert(sample.end(), apart.begin(), apart.end());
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
  std::size_t total = 0, within = 0, apartTotal = 0;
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
    std::size_t near = 0, missing = 0, resolved = 0, elsewhere = 0, unresolved = 0, apart = 0, apartLanded = 0;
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
      // The chosen item as a route request resolves it without coordinates (the destination
      // input's free entry hands it over so): the route point is the house chosen, letter and all.
      std::vector<RoutePoint*> points;
      bool landed = false;
      std::string answer;
      if (!env->ResolveByAddress(r, points) || points.empty()) {
        ++unresolved;
        std::cout << "  not resolved: " << what << " (postcode \"" << TerminalTextFromDevice(r.GetZip()) << "\")\n";
      } else {
        const RoutePoint& p = *points.front();
        MapPoint q;
        q.SetFromGeoCoord(GeoCoord(p.latitude, p.longitude));
        const double off = std::hypot(double(q.x) - a.point.x, double(q.y) - a.point.y) * q.GetCosLat();
        landed = off <= 100 && std::string(p.GetHouseNumber()) == a.houseNumber.str().substr(0, 7);
        answer = "number \"" + TerminalTextFromDevice(p.GetHouseNumber()) + "\" " + std::to_string(std::lround(off)) + " m away";
      }
      for (RoutePoint* p : points) delete p;
      if (landed) {
        ++resolved;
      } else if (!answer.empty()) {
        ++elsewhere;
        std::cout << "  resolved elsewhere: " << what << ": " << answer << "\n";
      }
      if (s.apart) {
        ++apart;
        if (numbered && d <= 100 && landed) ++apartLanded;
      }
    }
    std::sort(distances.begin(), distances.end());
    const double median = distances.empty() ? -1 : distances[distances.size() / 2];
    std::cout << e.file << ": " << sample.size() << " addresses, " << near << " within 100 m ("
              << std::fixed << std::setprecision(1) << 100.0 * double(near) / double(std::max<std::size_t>(1, sample.size()))
              << " %), " << missing << " missing; median " << median << " m\n"
              << std::defaultfloat << "  resolved within 100 m with their number: " << resolved << ", elsewhere: " << elsewhere
              << ", not at all: " << unresolved << "; numbers with a letter whose bare number stands elsewhere: "
              << apartLanded << " of " << apart << "\n";
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(elsewhere, 0u);
    EXPECT_EQ(unresolved, 0u);
    EXPECT_EQ(apartLanded, apart);
    apartTotal += apart;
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
  EXPECT_GT(apartTotal, 0u);
}

}  // namespace
