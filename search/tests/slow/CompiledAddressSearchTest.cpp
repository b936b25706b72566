// Addresses resolved through the route point resolver's address search on the two compiled
// extracts loaded together: OSM addresses with street and number and a city or a postcode land
// near their own position; typed variants (SS for the sharp s, a misspelt town, a postcode alone,
// a missing street) give the expected best points.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "foundation/TextFunctions.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

class Events : public ResolutionListener {
 public:
  void OnResolution(int event, int value) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (event == kProgress) {
      progress.push_back(value);
    } else {
      events.push_back(event);
    }
    cv.notify_all();
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return events.size() >= n; });
  }
  std::vector<int> events, progress;
  std::mutex mutex;
  std::condition_variable cv;
};

std::string CompiledAddressSearchUpper(const std::string& text) {
  std::string out;
  for (const char c : text) out += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(c)));
  return out;
}

struct Address {
  NetworkAddress a;
  std::uint32_t file;
  std::int16_t country;
};

class CompiledAddressSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* extracts[] = {"neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"};
    const std::int16_t countries[] = {49, 75};
    for (std::uint32_t f = 0; f < 2; ++f) {
      const std::string input = ExtractPath(extracts[f]);
      if (input.empty()) return;
      MapCompiler compiler;
      MapCompilerOptions options;
      options.inputs = {input};
      std::unique_ptr<MapCompilation> c;
      if (!compiler.Run(options, c) || !c) return;
      files_->push_back(c->writer.Build());
      std::set<std::string> roads;
      for (const auto& road : c->network.roads) {
        if (!road.name.empty()) roads.insert(CompiledAddressSearchUpper(road.name));
      }
      for (const NetworkAddress& a : c->network.addresses) {
        if (!a.street.empty() && !a.houseNumber.empty() && (!a.city.empty() || !a.postcode.empty()) &&
            roads.contains(a.street) && !a.interpolated) {
          addresses_->push_back({a, f, countries[f]});
        }
      }
    }
  }
  void SetUp() override {
    if (files_->size() != 2) GTEST_SKIP() << "extracts not found or not compiled";
    server = std::make_unique<ServerHarness>(*files_);
    server->h.files.SetBackgroundReads(true);
    reader = std::thread([this] {
      while (!stop) {
        server->CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    resolver = std::make_unique<RoutePointResolver>();
    resolver->SetMapFiles(server->h.set.GetInfo());
    resolver->SetBlockCache(&server->cache);
    resolver->SetSearchJobFactory(&DestinationSearchJobs::Instance());
    ASSERT_TRUE(resolver->Init(&server->workers, &server->locks));
  }
  void TearDown() override {
    stop = true;
    if (reader.joinable()) reader.join();
    if (resolver) resolver->Shutdown();
  }
  // The ranked points of the destination (the caller deletes them).
  std::vector<RoutePoint*> Resolve(DestinationRecord d) {
    d.poiSearchType = DestinationRecord::kSearchAddress;
    d.geocodeType = DestinationRecord::kNoCoordinates;
    std::vector<RoutePoint*> output;
    for (int w = 0; w < 5000 && resolver->GetState() != RoutePointResolver::kIdle; ++w) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t before = listener.events.size();
    EXPECT_TRUE(resolver->Resolve(d, &output, &listener));
    EXPECT_TRUE(listener.WaitFor(before + 1));
    return output;
  }
  static double Metres(const RoutePoint& p, const MapPoint& at) {
    MapPoint q;
    q.SetFromGeoCoord(GeoCoord(p.latitude, p.longitude));
    return std::hypot(double(q.x) - at.x, double(q.y) - at.y) * q.GetCosLat();
  }
  static DestinationRecord Typed(std::int16_t country, const char* city, const char* zip, const char* street,
                                 const char* number) {
    DestinationRecord d;
    d.countryCode = country;
    d.SetCity(city);
    d.SetZip(zip);
    d.SetStreet(street);
    d.SetHouseNumber(number);
    return d;
  }
  const Address* Find(const std::string& street, const char* number) const {
    for (const Address& a : *addresses_) {
      if (a.a.street == CompiledAddressSearchUpper(street) && a.a.houseNumber == number) return &a;
    }
    return nullptr;
  }
  static void Delete(std::vector<RoutePoint*>& points) {
    for (RoutePoint* p : points) delete p;
    points.clear();
  }

  static inline std::vector<std::vector<std::uint8_t>>* files_ = new std::vector<std::vector<std::uint8_t>>;
  static inline std::vector<Address>* addresses_ = new std::vector<Address>;
  std::unique_ptr<ServerHarness> server;
  std::unique_ptr<RoutePointResolver> resolver;
  std::thread reader;
  std::atomic<bool> stop{false};
  Events listener;
};

const char kGreif[] = "Greifstra\xDF" "e";

TEST_F(CompiledAddressSearchTest, TypedAddressesOfNeubrandenburg) {
  const Address* twelve = Find(kGreif, "12");
  ASSERT_NE(twelve, nullptr);
  // With SS for the sharp s, and the town misspelt.
  for (const char* city : {"Neubrandenburg", "Neubrandenbug"}) {
    SCOPED_TRACE(city);
    std::vector<RoutePoint*> points = Resolve(Typed(49, city, "", "Greifstrasse", "12"));
    ASSERT_FALSE(points.empty());
    EXPECT_STREQ(points[0]->GetStreet(), kGreif);
    EXPECT_STREQ(points[0]->GetHouseNumber(), "12");
    EXPECT_LE(Metres(*points[0], twelve->a.point), 100);
    std::cout << city << ", Greifstrasse 12: " << Metres(*points[0], twelve->a.point) << " m, rank "
              << points[0]->rank << ", " << points.size() << " points\n";
    Delete(points);
  }
  // The postcode alone: the town, with its postcode.
  std::vector<RoutePoint*> points = Resolve(Typed(49, "", "17033", "", ""));
  ASSERT_FALSE(points.empty());
  EXPECT_STREQ(points[0]->GetCity(), "Neubrandenburg");
  EXPECT_STREQ(points[0]->GetZip(), "17033");
  Delete(points);
  // A street the town does not have: the town's centre, at 30 more.
  points = Resolve(Typed(49, "Neubrandenburg", "", "Nirgendwostrasse", "5"));
  ASSERT_FALSE(points.empty());
  EXPECT_STREQ(points[0]->GetStreet(), "");
  EXPECT_EQ(std::string(points[0]->GetCity()).rfind("Neubrandenburg", 0), 0u) << points[0]->GetCity();
  EXPECT_GE(points[0]->rank, 30);
  Delete(points);
}

TEST_F(CompiledAddressSearchTest, RandomOsmAddressesLandNearTheirPosition) {
  std::vector<Address> sample = *addresses_;
  ASSERT_GE(sample.size(), 200u);
  std::mt19937 random(77);
  std::shuffle(sample.begin(), sample.end(), random);
  sample.resize(200);
  std::vector<double> distances;
  int none = 0;
  for (const Address& s : sample) {
    const std::string city = s.a.city;
    std::vector<RoutePoint*> points =
        Resolve(Typed(s.country, city.c_str(), s.a.postcode.c_str(), s.a.street.c_str(), s.a.houseNumber.c_str()));
    if (points.empty()) {
      ++none;
      std::cout << "none: " << s.a.street << " " << s.a.houseNumber << ", " << s.a.postcode << " " << city << "\n";
      continue;
    }
    distances.push_back(Metres(*points[0], s.a.point));
    if (distances.back() > 100) {
      std::cout << "far (" << distances.back() << " m): " << s.a.street << " " << s.a.houseNumber << ", " << s.a.postcode
                << " " << city << " -> " << points[0]->GetStreet() << " " << points[0]->GetHouseNumber() << ", "
                << points[0]->GetCity() << "\n";
    }
    Delete(points);
  }
  std::sort(distances.begin(), distances.end());
  const auto within = [&](double m) { return std::count_if(distances.begin(), distances.end(), [&](double d) { return d <= m; }); };
  const auto at = [&](double p) { return distances.empty() ? -1.0 : distances[std::min(distances.size() - 1, std::size_t(p * distances.size()))]; };
  std::cout << "200 addresses: " << none << " without a point; within 25 m " << within(25) << ", 50 m " << within(50)
            << ", 100 m " << within(100) << ", 500 m " << within(500) << "; median " << at(0.5) << " m, 90th "
            << at(0.9) << " m\n";
  RecordProperty("within100", static_cast<int>(within(100)));
  EXPECT_GE(within(100), 180);
}

// The address job's rules on the real maps: a two-character postcode with a city searches by the
// city, a postcode that finds nothing falls back to the city, a badly misspelt street resolves to
// the town (as a missing one does); progress never falls, and a postcode alone creeps at most to 91
// before the end.
// Liechtenstein's places carry no postcode in the map, while its addresses do: the postcode typed
// with them confirms nothing there and contradicts nothing, so the street, or the town when the
// street is not one of its own, is still found.
TEST_F(CompiledAddressSearchTest, PlacesWithoutPostcodesInTheMap) {
  const struct {
    const char* what;
    const char* street;
    const char* number;
  } cases[] = {
      {"a street of the town", "Zollstrasse", "10"},
      {"a street the town does not have", "Nirgendwostrasse", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RoutePoint*> points = Resolve(Typed(75, "Schaan", "9494", c.street, c.number));
    EXPECT_FALSE(points.empty());
    if (!points.empty()) { EXPECT_EQ(std::string(points[0]->GetCity()).rfind("Schaan", 0), 0u) << points[0]->GetCity(); }
    Delete(points);
  }
}

TEST_F(CompiledAddressSearchTest, PostcodeCityAndProgressRules) {
  const struct {
    const char* what;
    const char* city;
    const char* zip;
    const char* street;
    const char* number;
    const char* expectedStreet;  // of the best point
    const char* expectedCity;    // its beginning
  } cases[] = {
      {"two-character postcode", "Neubrandenburg", "17", "Greifstrasse", "12", kGreif, "Neubrandenburg"},
      // (One digit from the street's own: two digits off cost the results past the cut.)
      {"postcode that finds nothing", "Neubrandenburg", "17035", "Greifstrasse", "12", kGreif, "Neubrandenburg"},
      {"street misspelt beyond the search", "Neubrandenburg", "", "Qxzvwkjstrasse", "1", "", "Neubrandenburg"},
      {"postcode alone", "", "17094", "", "", "", "Burg Stargard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listener.progress.clear();
    std::vector<RoutePoint*> points = Resolve(Typed(49, c.city, c.zip, c.street, c.number));
    ASSERT_FALSE(points.empty());
    EXPECT_STREQ(points[0]->GetStreet(), c.expectedStreet);
    EXPECT_EQ(std::string(points[0]->GetCity()).rfind(c.expectedCity, 0), 0u) << points[0]->GetCity();
    std::lock_guard<std::mutex> lock(listener.mutex);
    for (std::size_t i = 1; i < listener.progress.size(); ++i) {
      EXPECT_GE(listener.progress[i], listener.progress[i - 1]);
      if (listener.progress[i] != 100) {
        EXPECT_LE(listener.progress[i], 91);
      }
    }
    Delete(points);
  }
}

}  // namespace
