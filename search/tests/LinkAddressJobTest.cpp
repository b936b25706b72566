/*
 * Runs the address lookup for a link in two ways over one small place map: stepped by hand on the
 * test's own thread, and started through the resolver, which reports to a listener. Both ways
 * deliver heap-allocated route points into a vector the test passes in, and the test deletes them.
 * The fixture turns background reads on, so the resolver test keeps a second thread completing
 * them while it waits for events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/RoutePoint.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/LinkAddressJob.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"

namespace {

// The element takes the low 8 bits and the block id the bits above, so element 2 gives
// kPlaceMapBlock * 256 + 2. An element above 255 would run into the block id.
constexpr std::uint32_t LinkAddressJobLink(std::uint32_t element) { return (kPlaceMapBlock << 8) | element; }

class LinkAddressJobTest : public ::testing::Test {
 protected:
  void SetUp() override { harness.h.files.SetBackgroundReads(true); }
  ServerHarness harness{{BuildPlaceMap(49)}};
};

// A link's street, its place (with the part it lies in, once when the part is named as the
// place), postcode and area above, at the middle of the link; links outside every place, or of a
// place no file holds, give nothing.
TEST_F(LinkAddressJobTest, TheAddressOfALink) {
  const struct {
    std::uint32_t element;
    // When false, the output must stay empty and the remaining columns are not compared.
    bool found;
    const char *street, *city, *zip;
    int admin;
    const char* area;  // the topmost area above the place
  } cases[] = {
      {0, true, "Marktplatz", "Neubrandenburg/Oststadt", "17031", 1, "Mecklenburg-Vorpommern"},
      {2, true, "Bahnhofstrasse", "Neubrandenburg", "17033", 0, "Mecklenburg-Vorpommern"},
      {3, true, "Ringstrasse", "Neubrandenburg", "17033", 3, "Mecklenburg-Vorpommern"},
      {1, false, "", "", "", 0, ""},
      {4, false, "", "", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    std::vector<RoutePoint*> output;
    LinkAddressJob job;
    job.Start(LinkAddressJobLink(c.element), &harness.server, &output);
    ASSERT_TRUE(harness.DriveUntil([&] {
      job.Step();
      return job.IsDone();
    }));
    // Has to be an ASSERT: output[0] is read below, and a wrong count must end the test before
    // that.
    ASSERT_EQ(output.size(), c.found ? 1u : 0u);
    if (!c.found) continue;
    const RoutePoint& p = *output[0];
    EXPECT_STREQ(p.GetStreet(), c.street);
    EXPECT_STREQ(p.GetCity(), c.city);
    EXPECT_STREQ(p.GetZip(), c.zip);
    EXPECT_STREQ(p.GetOrder1Area(), c.area);
    EXPECT_EQ(p.cityClusterId, 20);
    EXPECT_EQ(p.cityAdminNumber, c.admin);
    EXPECT_EQ(p.countryCode, 49);
    EXPECT_EQ(p.slot, 0);
    EXPECT_NE(p.latitude, 0.0);
    delete output[0];
  }
  // MARKTPLATZ runs east from x 1001000 to 1001200: its middle lies between its ends.
  std::vector<RoutePoint*> output;
  LinkAddressJob job;
  job.Start(LinkAddressJobLink(0), &harness.server, &output);
  ASSERT_TRUE(harness.DriveUntil([&] {
    job.Step();
    return job.IsDone();
  }));
  ASSERT_EQ(output.size(), 1u);
  MapPoint middle;
  middle.SetFromGeoCoord(GeoCoord(output[0]->latitude, output[0]->longitude));
  // Halfway between 1001000 and 1001200; the tolerance of 2 allows for rounding on the way through
  // degrees and back.
  EXPECT_NEAR(middle.x, 1001100, 2);
  EXPECT_NEAR(middle.y, 700000, 2);
  delete output[0];
}

class Events : public ResolutionListener {
 public:
  void OnResolution(int event, int) override {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
    cv.notify_all();
  }
  // Counts events since the listener was made, not since the last call, so the second search waits
  // for 2. An event that came before the call satisfies the predicate at once; after ten seconds
  // without enough events it returns false.
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= n; });
  }
  std::vector<int> events;
  std::mutex mutex;
  std::condition_variable cv;
};

// The resolver's link search makes the link address job: the street, or nothing found.
TEST_F(LinkAddressJobTest, TheResolversLinkSearch) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      harness.CompleteReads();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  RoutePointResolver resolver;
  resolver.SetMapFiles(harness.h.set.GetInfo());
  resolver.SetBlockCache(&harness.cache);
  resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
  ASSERT_TRUE(resolver.Init(&harness.workers, &harness.locks));
  Events listener;
  std::vector<RoutePoint*> output;
  ASSERT_TRUE(resolver.StartPrefixSearch(LinkAddressJobLink(0), &output, &listener));
  ASSERT_TRUE(listener.WaitFor(1));
  EXPECT_EQ(listener.events[0], ResolutionListener::kResolved);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_STREQ(output[0]->GetStreet(), "Marktplatz");
  delete output[0];
  // Drops the deleted pointer, so that the empty check at the end speaks for the second search
  // alone.
  output.clear();
  // The event can arrive before the resolver is idle again, so the next search waits for that, for
  // at most 1000 sleeps of 1 ms.
  for (int i = 0; i < 1000 && resolver.GetState() != RoutePointResolver::kIdle; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(resolver.StartPrefixSearch(LinkAddressJobLink(1), &output, &listener));
  ASSERT_TRUE(listener.WaitFor(2));
  EXPECT_EQ(listener.events[1], ResolutionListener::kNothingFound);
  EXPECT_TRUE(output.empty());
  stop = true;
  // The thread uses harness and stop by reference and must end before they do.
  reader.join();
  resolver.Shutdown();
}

}  // namespace
