// The screens' reads of the route request on the whole engine: the compiled Neubrandenburg map, a
// route requested through the engine's route request manager and a recorded car drive handed in
// fix by fix through the drive session. A listener of the snapshot reads, as a screen does, inside
// every notification: while the route is calculated the request reads "calculating", and a failed
// request never does. Once the route is followed the screens' active request is the manager while
// the engine's request in progress is none; the screens' cancel then has nothing to stop, and
// their stop ends the guidance within a few fixes.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "engine/Observer.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidance/ScreenRequestOperations.h"
#include "navengine/NavEngine.h"
#include "routing/request/RouteRequestManager.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/tests/support/CompiledExtract.h"

using namespace screen_readings;

namespace {

// Reads the request's status slot in every notification, on the engine's thread with the lock held.
class StatusReader : public Observer {
 public:
  explicit StatusReader(int slot) : slot_(slot) {}
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    if (source == nullptr || changes == nullptr) return;
    const RouteRequestStatus* status = source->GetRouteRequestStatus(slot_);
    const bool calculating = IsRouteCalculating(*source, slot_);
    if (status->state == RouteRequestManager::kRunning && status->code == RouteRequestManager::kCalculating) {
      ++calculatingSeen;
      if (!calculating) ++calculatingMissed;
    }
    if (status->state == RouteRequestManager::kFailed) {
      ++failedSeen;
      if (calculating) ++failedReadAsCalculating;
    }
  }
  int calculatingSeen = 0;
  int calculatingMissed = 0;
  int failedSeen = 0;
  int failedReadAsCalculating = 0;

 private:
  int slot_;
};

class ScreenReadingsDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    const std::string map = CompileExtract("neubrandenburg-2016.osm.bz2").path;
    if (drive.empty() || map.empty()) GTEST_SKIP() << "the drive or the map extract is missing";
    ASSERT_TRUE(track.Read(drive)) << track.Error();
    ASSERT_GT(track.fixes.size(), 100u);
    ASSERT_TRUE(session.OpenMap(map)) << session.Error();
    ASSERT_TRUE(session.Start()) << session.Error();
    info = session.GetEngine()->GetGuidanceInfo();
    requests = session.GetEngine()->GetRouteRequestManager();
    reader = std::make_unique<StatusReader>(requests->GetId());
    info->AddListener(reader.get());
  }
  // The reader stays a listener until the engine is gone.
  void TearDown() override { session.Stop(); }

  // Hands in the next fix.
  void FeedNext() {
    ASSERT_LT(next, track.fixes.size());
    ASSERT_TRUE(session.Feed(track.fixes[next], next)) << session.Error();
    ++next;
  }

  DriveTrack track;
  DriveSession session;
  GuidanceInfo* info = nullptr;
  RouteRequestManager* requests = nullptr;
  std::size_t next = 0;
  std::unique_ptr<StatusReader> reader;
};

TEST_F(ScreenReadingsDriveTest, TheCalculationTheFollowedRequestAndTheScreensCancelAndStop) {
  const StatusReader& seen = *reader;
  ASSERT_TRUE(session.RequestRoute(track.fixes.back().position)) << session.Error();

  // The route is calculated once a fix puts the car on a road, and then followed.
  constexpr std::size_t kFixesToRoute = 30;
  bool followed = false;
  while (!followed && next < kFixesToRoute) {
    ASSERT_NO_FATAL_FAILURE(FeedNext());
    ScopedLock hold(info->lock);
    followed = GetActiveRouteRequest(*info) != nullptr;
  }
  ASSERT_TRUE(followed) << "no route followed after " << next << " fixes";
  EXPECT_GT(seen.calculatingSeen, 0);
  EXPECT_EQ(seen.calculatingMissed, 0) << "a calculation that did not read as one";
  {
    ScopedLock hold(info->lock);
    EXPECT_EQ(GetActiveRouteRequest(*info), requests) << "the followed request is the manager";
    EXPECT_EQ(GetRequestInProgress(*info), nullptr) << "no request in progress while a route is followed";
    EXPECT_FALSE(IsRouteCalculating(*info, requests->GetId()));
    EXPECT_TRUE(IsGuidanceActive(*info));
    EXPECT_EQ(GetVehicleKind(*info), 0) << "a car route";
  }

  // Cancel: the request succeeded, so there is nothing left to stop.
  CancelRequest(*requests);
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(FeedNext());
  {
    ScopedLock hold(info->lock);
    EXPECT_EQ(GetActiveRouteRequest(*info), requests) << "cancel ended the followed route";
    EXPECT_TRUE(IsGuidanceActive(*info));
    EXPECT_EQ(info->GetRouteRequestStatus(requests->GetId())->state, RouteRequestManager::kReady);
  }

  // Stop: the guidance ends within a few fixes, and the followed request reads none although the
  // snapshot still names the manager as its last successful request.
  StopGuidance(*requests);
  constexpr int kFixesToStop = 5;
  bool stopped = false;
  for (int i = 0; i < kFixesToStop && !stopped; ++i) {
    ASSERT_NO_FATAL_FAILURE(FeedNext());
    ScopedLock hold(info->lock);
    stopped = !IsGuidanceActive(*info);
  }
  ASSERT_TRUE(stopped) << "guidance still on " << kFixesToStop << " fixes after the stop";
  {
    ScopedLock hold(info->lock);
    EXPECT_EQ(GetActiveRouteRequest(*info), nullptr);
    EXPECT_EQ(info->lastSuccessfulRequest, requests);
    EXPECT_FALSE(IsRouteActive(*info));
    EXPECT_EQ(GetVehicleKind(*info), 0);
  }

  // A recalculation without a route job fails at once: the failed request never reads as
  // calculating, though it went through the calculating step.
  const int calculatingBefore = seen.calculatingSeen;
  SendRequestEvent(*requests, 4, 0);
  ASSERT_TRUE(session.Settle());
  {
    ScopedLock hold(info->lock);
    EXPECT_EQ(info->GetRouteRequestStatus(requests->GetId())->state, RouteRequestManager::kFailed);
    EXPECT_FALSE(IsRouteCalculating(*info, requests->GetId()));
    EXPECT_EQ(GetRequestInProgress(*info), nullptr);
  }
  EXPECT_GT(seen.calculatingSeen, calculatingBefore);
  EXPECT_GT(seen.failedSeen, 0);
  EXPECT_EQ(seen.failedReadAsCalculating, 0);
  EXPECT_EQ(seen.calculatingMissed, 0);
}

}  // namespace
