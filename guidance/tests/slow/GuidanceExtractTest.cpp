// Guidance on the compiled Neubrandenburg extract: routes across town calculated by the engine and
// guided by the controller with the standard layers and rules (through the route-turns tool's
// core). The manoeuvres do not depend on whether the map data was at hand, every roundabout entry
// comes with its exit, and the two roundabouts of one route are left at their second exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/routeturns/RouteTurns.h"

namespace {

std::string ExtractPath() {
  const std::string local = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  if (std::filesystem::exists(local)) return local;
  return std::string(VELOMAR_SHARED_DATA_DIR) + "/osm/neubrandenburg-2016.osm.bz2";
}

struct Trip {
  const char* name;
  double fromLat, fromLon, toLat, toLon;
};

const Trip kTrips[] = {
    {"Broda to Weitin", 53.5700, 13.2300, 53.5250, 13.2900},
    {"Reitbahnviertel to Oststadt", 53.5700, 13.2600, 53.5530, 13.2930},
    {"through two roundabouts", 53.5620, 13.2500, 53.5700, 13.2800},
};

class GuidanceExtractTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    turns_ = new RouteTurns;
    if (!turns_->Open(ExtractPath())) ADD_FAILURE() << turns_->Error();
  }
  static void TearDownTestSuite() {
    delete turns_;
    turns_ = nullptr;
  }
  static RouteTurns* turns_;
};

RouteTurns* GuidanceExtractTest::turns_ = nullptr;

TEST_F(GuidanceExtractTest, RoutesAcrossTownGetTheSameManoeuvresWithAColdCache) {
  for (const Trip& t : kTrips) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(turns_->Calculate(GeoCoord(t.fromLat, t.fromLon), GeoCoord(t.toLat, t.toLon))) << turns_->Error();
    ASSERT_TRUE(turns_->Guide(false)) << turns_->Error();
    const std::vector<TurnEntry> warm = turns_->Turns();
    ASSERT_TRUE(turns_->Guide(true)) << turns_->Error();
    EXPECT_EQ(warm, turns_->Turns());
    int counted = 0;
    for (std::size_t i = 0; i < warm.size(); ++i) {
      SCOPED_TRACE(i);
      counted += warm[i].counted ? 1 : 0;
      if (warm[i].kind == 2 || warm[i].kind == 3) {
        ASSERT_LT(i + 1, warm.size());
        EXPECT_EQ(16, warm[i + 1].kind);
        EXPECT_GT(warm[i + 1].routeIndex, warm[i].routeIndex);
        EXPECT_GE(warm[i].exitNumber, 1);
      }
    }
    EXPECT_GE(counted, 3);
  }
}

// Robert-Blum-Straße into Bachstraße, and Torgelower into Ihlenfelder Straße: both the second exit.
TEST_F(GuidanceExtractTest, RoundaboutsAreLeftAtTheExitTheRouteTakes) {
  const Trip& t = kTrips[2];
  ASSERT_TRUE(turns_->Calculate(GeoCoord(t.fromLat, t.fromLon), GeoCoord(t.toLat, t.toLon))) << turns_->Error();
  ASSERT_TRUE(turns_->Guide(false)) << turns_->Error();
  std::vector<int> exits;
  for (const TurnEntry& e : turns_->Turns()) {
    if (e.kind == 2) exits.push_back(e.exitNumber);
  }
  EXPECT_EQ((std::vector<int>{2, 2}), exits);
}

}  // namespace
