// The route point resolver on the compiled Neubrandenburg extract: a destination on a road's
// shape is anchored on that road's link at its percentage along it.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GeoMath.h"
#include "engine/LinkId.h"
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/LinkPosition.h"
#include "routing/resolver/RoutePointResolver.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// Converts a map point back to degrees and uses it to check the resolver against a road's own
// geometry. A first resolution near the centre yields some link, whose shape is then fetched from
// the resolver's map data server. A point on that shape goes through the resolver again, and the
// anchor must match the position computed directly from the shape. Answers arrive through
// callbacks, so the harness is driven until one has been counted.
DestinationRecord DestinationAt(const MapPoint& p) {
  DestinationRecord destination;
  // Moves half a unit away from zero, so that truncating on the way back gives the same integer:
  // 100 becomes 100.5 and -100 becomes -100.5.
  const double mx = p.x + (p.x >= 0 ? 0.5 : -0.5);
  const double my = p.y + (p.y >= 0 ? 0.5 : -0.5);
  destination.longitude = mx / (geo::kEarthRadius * geo::kDegToRad);
  // Inverse Mercator; dividing by half a degree in radians supplies the factor 2. At my = 0 the
  // exponential is 1, its arctangent a quarter pi, and the latitude 0.
  destination.latitude = (std::atan(std::exp(my / geo::kEarthRadius)) - geo::kQuarterPi) / geo::kHalfDegToRad;
  destination.geocodeType = 0;
  return destination;
}

// The mutex lets events arrive on one thread while another polls Count().
struct Waiting : ResolutionListener {
  void OnResolution(int event, int) override {
    std::lock_guard<std::mutex> guard(mutex);
    events.push_back(event);
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> guard(mutex);
    return events.size();
  }
  std::mutex mutex;
  std::vector<int> events;
};

TEST(ResolverExtractTest, ADestinationOnARoadInNeubrandenburgIsAnchoredOnIt) {
  CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ServerHarness harness({std::move(map.bytes)});
  RoutePointResolver resolver;
  resolver.SetMapFiles(harness.h.set.GetInfo());
  resolver.SetBlockCache(&harness.cache);
  ASSERT_TRUE(resolver.Init(&harness.workers, &harness.locks));

  // First near the market place, wherever the nearest road is.
  MapPoint centre;
  centre.SetFromGeoCoord(GeoCoord(53.5575, 13.2610));
  Waiting first;
  std::vector<RoutePoint*> output;
  ASSERT_TRUE(resolver.Resolve(DestinationAt(centre), &output, &first));
  ASSERT_TRUE(harness.DriveUntil([&] { return first.Count() > 0; }));
  ASSERT_EQ(first.events, (std::vector<int>{ResolutionListener::kResolved}));
  ASSERT_EQ(output.size(), 1u);
  const std::uint32_t link = static_cast<std::uint32_t>(output[0]->GetMapReferences().at(0).c);
  // The caller owns the points. Clearing the list lets the later size check count only the second
  // resolution.
  for (RoutePoint* point : output) delete point;
  output.clear();

  // That road's shape, and a destination on it.
  WaitingCallback callback;
  int flag = -1;
  MapPointList* shape = nullptr;
  std::uint32_t polylines = 0;
  int id = 0;
  // The mask clears bits 27 and 28: 0x1A000005 becomes 0x02000005.
  const int answer = resolver.GetMapDataServer().SubmitElementPoints(link & 0xE7FFFFFFu, nullptr, nullptr, &flag,
                                                                    &shape, &polylines, 0, &callback, &id, 0, 0);
  // Zero means the shape is already there; otherwise it comes with the callback.
  if (answer != 0) {
    ASSERT_TRUE(harness.DriveUntil([&] { return callback.Count() > 0; }));
  }
  ASSERT_NE(shape, nullptr);
  ASSERT_GE(shape->size(), 2u);
  // Halfway along its longest segment: no other road passes there.
  std::size_t longest = 1;
  // Index i stands for the segment from point i - 1 to point i. Squared lengths are enough to
  // compare: 25 for a step of (3, 4) loses to 36 for (0, 6).
  for (std::size_t i = 1; i < shape->size(); ++i) {
    const auto length = [&](std::size_t k) {
      const double dx = (*shape)[k].x - (*shape)[k - 1].x;
      const double dy = (*shape)[k].y - (*shape)[k - 1].y;
      return dx * dx + dy * dy;
    };
    if (length(i) > length(longest)) longest = i;
  }
  const MapPoint onRoad(((*shape)[longest - 1].x + (*shape)[longest].x) / 2,
                        ((*shape)[longest - 1].y + (*shape)[longest].y) / 2);
  // Must come before the shape is freed.
  const LinkPosition expected = ComputeLinkPosition(onRoad, *shape);
  MapDataServer::FreeElementLists(shape);

  Waiting second;
  ASSERT_TRUE(resolver.Resolve(DestinationAt(onRoad), &output, &second));
  ASSERT_TRUE(harness.DriveUntil([&] { return second.Count() > 0; }));
  ASSERT_EQ(second.events, (std::vector<int>{ResolutionListener::kResolved}));
  ASSERT_EQ(output.size(), 1u);
  const MapReference reference = output[0]->GetMapReferences().at(0);
  // Either direction of the road counts as a match.
  EXPECT_EQ(static_cast<std::uint32_t>(reference.c) & ~link_id::kDirectionBit, link & ~link_id::kDirectionBit);
  EXPECT_EQ(reference.a, static_cast<std::int32_t>(expected.percent));
  EXPECT_EQ(reference.b, expected.kind);
  // Catches a percentage of 0 on both sides, which the equality above would accept.
  EXPECT_GT(reference.a, 0) << "halfway along a segment lies past the link's start";
  for (RoutePoint* point : output) delete point;
  resolver.Shutdown();
}

}  // namespace
