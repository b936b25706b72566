// POI addresses and the POIs of a place on the compiled Neubrandenburg and Liechtenstein maps,
// against the OpenStreetMap input: a POI with addr:* tags answers those texts and the place it
// lies in; one without them the name, place and postcode of its nearest named road. Pharmacies
// named Marien-Apotheke in Neubrandenburg and museums named Landesmuseum in Vaduz are found as the
// only candidates of their place.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "routing/DestinationRecord.h"
#include "search/PlacePoiSearchJob.h"
#include "search/PoiAddressJob.h"
#include "support/CompiledPlaces.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/OsmExtractReader.h"
#include "tools/mapc/RoadNetwork.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

std::string Text(const char* text) { return text == nullptr ? "(null)" : text; }

bool IsGermanPostcode(const std::string& code) {
  if (code.size() != 5) return false;
  for (char c : code) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

class CompiledPoiSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
    const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
    if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
    server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{a.bytes, b.bytes});
    server->h.files.SetBackgroundReads(true);
  }
  bool Finish(NavJob& job) {
    return server->DriveUntil([&] {
      job.Step();
      return job.IsDone();
    });
  }
  // The candidates of a place search for the name among the category's POIs of the place.
  std::vector<PlaceCandidate> SearchPlace(std::uint32_t file, std::uint8_t country, const char* place,
                                          std::uint16_t category, const char* name) {
    const CompiledPlace p = FindCompiledPlace(*server, file, country, place);
    EXPECT_NE(p.number, 0) << place;
    DestinationRecord destination;
    destination.countryCode = country;
    destination.SetCity(place);
    destination.SetName(name);
    const std::uint32_t id = (3u << 24) | category;
    destination.GetPoiTypeRanges().Add(PoiTypeRange::Of(id, id));
    BlockKeyArray blocks;
    std::vector<PlaceCandidate> candidates;
    PlacePoiSearchJob job;
    job.Start(p.rect, &blocks, &p.names, SearchHit(p.number, static_cast<int>(file), p.countryEntry, country),
              &destination, &destination, &server->server, &candidates);
    EXPECT_TRUE(Finish(job));
    return candidates;
  }

  std::unique_ptr<ServerHarness> server;
};

TEST_F(CompiledPoiSearchTest, AddressesOfTheNeubrandenburgPois) {
  RoadNetwork network;
  OsmExtractReader osm;
  ASSERT_TRUE(osm.Read({ExtractPath("neubrandenburg-2016.osm.bz2")}, network)) << osm.Error();
  // The input's POIs by name; a compiled POI is matched to the nearest of its name.
  std::multimap<std::string, const NetworkPoi*> byName;
  for (const NetworkPoi& p : network.pois) byName.emplace(p.name, &p);

  int withStreet = 0, streetOk = 0, zipTagged = 0, zipOk = 0, cityOk = 0, withoutStreet = 0, roadAddress = 0;
  int marien = 0;
  ForEachCompiledPoi(*server, 0, [&](const BlockKey&, const PoiBlock& block, std::uint32_t r) {
    PoiRecordReader reader;
    reader.SetRecord(block.GetRecord(r), block);
    if (!reader.Decode() || (reader.GetFlags() & PoiRecordReader::kFlagHidden) != 0) return;
    const NetworkPoi* best = nullptr;
    std::int64_t bestDistance = 0;
    const auto range = byName.equal_range(reader.name);
    for (auto it = range.first; it != range.second; ++it) {
      const std::int64_t dx = it->second->point.x - reader.GetX(), dy = it->second->point.y - reader.GetY();
      if (best == nullptr || dx * dx + dy * dy < bestDistance) {
        best = it->second;
        bestDistance = dx * dx + dy * dy;
      }
    }
    if (best == nullptr || bestDistance > 50 * 50) return;  // a postcode point
    PoiAddressJob job;
    job.Start(block.GetRecord(r), 0, block, 0, &server->server);
    ASSERT_TRUE(Finish(job));
    SCOPED_TRACE(std::string(reader.name) + " #" + std::to_string(best->osmId));
    if (!best->street.empty()) {
      ++withStreet;
      streetOk += Text(job.GetStreet()) == best->street;
      if (IsGermanPostcode(best->postcode)) {
        ++zipTagged;
        zipOk += Text(job.GetZip()) == best->postcode;
      }
      EXPECT_EQ(Text(job.GetStreet()), best->street);
    } else {
      ++withoutStreet;
      // The nearest named road's name and postcode.
      if (job.GetStreet() != nullptr && IsGermanPostcode(Text(job.GetZip()))) ++roadAddress;
    }
    EXPECT_TRUE(IsGermanPostcode(Text(job.GetZip())) || std::string(Text(job.GetZip())).empty()) << job.GetZip();
    if (best->city == "NEUBRANDENBURG") cityOk += Text(job.GetCity()) == "NEUBRANDENBURG";
    if (std::string(reader.name) == "MARIEN-APOTHEKE") {
      ++marien;
      EXPECT_EQ(Text(job.GetStreet()), "WAAGESTRA\xDF" "E");  // sharp s kept, code page 1252
      EXPECT_EQ(Text(job.GetCity()), "NEUBRANDENBURG");
      EXPECT_TRUE(IsGermanPostcode(Text(job.GetZip()))) << job.GetZip();
      RecordProperty("marienZip", Text(job.GetZip()));
    }
  });
  EXPECT_EQ(marien, 1);
  EXPECT_GT(withStreet, 100);
  EXPECT_EQ(streetOk, withStreet);
  EXPECT_EQ(zipOk, zipTagged);
  EXPECT_GT(withoutStreet, 100);
  // Nearly every POI without a street lies within reach of a named road.
  EXPECT_GT(roadAddress * 10, withoutStreet * 8) << roadAddress << " of " << withoutStreet;
  EXPECT_GT(cityOk, 50);
  RecordProperty("withStreet", withStreet);
  RecordProperty("withoutStreet", withoutStreet);
  RecordProperty("roadAddress", roadAddress);
}

TEST_F(CompiledPoiSearchTest, ThePlacesPoisByName) {
  const std::vector<PlaceCandidate> pharmacies = SearchPlace(0, 49, "NEUBRANDENBURG", 11, "MARIEN-APOTHEKE");
  ASSERT_EQ(pharmacies.size(), 1u);
  EXPECT_EQ(pharmacies[0].score, 50);
  EXPECT_EQ(pharmacies[0].nameDistance, 0);
  const std::vector<PlaceCandidate> museums = SearchPlace(1, 75, "VADUZ", 19, "LANDESMUSEUM");
  ASSERT_EQ(museums.size(), 1u);
  EXPECT_EQ(museums[0].score, 151);
  EXPECT_EQ(museums[0].nameDistance, 0);
}

}  // namespace
