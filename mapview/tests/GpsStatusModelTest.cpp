// The manoeuvre status model over a real guidance snapshot filled by the test writer on its own
// thread, and the choice of drawing operation that the elements' Paint makes from the status.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CriticalSection.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/GpsStatusModel.h"
#include "mapview/GpsStatusObserver.h"
#include "support/SnapshotWriter.h"

namespace {

// Counts its updates (called on the writer's thread, inside the observable's lock).
class CountingObserver : public AttachableObserver {
 public:
  void Update() override { ++updates; }
  std::atomic<int> updates{0};
};

// Names the drawing operation Paint chose.
class RecordingObserver : public GpsStatusObserver {
 public:
  void Update() override {}
  void PaintDestinationReached(GpsStatusObservable&) override { calls.push_back("destination reached"); }
  void PaintRampRight(GpsStatusObservable&) override { calls.push_back("ramp right"); }
  void PaintRampLeft(GpsStatusObservable&) override { calls.push_back("ramp left"); }
  void PaintHoming(GpsStatusObservable&) override { calls.push_back("homing"); }
  void PaintJunction(GpsStatusObservable&) override { calls.push_back("junction"); }
  void PaintPreAnnounce(GpsStatusObservable&, int direction) override {
    calls.push_back(direction == kLeft ? "pre-announce left" : direction == kRight ? "pre-announce right"
                                                                                   : "pre-announce straight");
  }
  void PaintRoundaboutRight(GpsStatusObservable&) override { calls.push_back("roundabout right"); }
  void PaintRoundaboutLeft(GpsStatusObservable&) override { calls.push_back("roundabout left"); }
  std::vector<std::string> calls;
};

// On the route, a left turn at a crossing ahead.
SnapshotValues GpsStatusModelOnRoute() {
  // The arms are non-zero, which is what makes this a manoeuvre; the tests change single fields of
  // this state. 0x1111 has bits 0, 4, 8 and 12 set, and the exit 12 is one of them.
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  values.manoeuvreArms = 0x1111;
  values.manoeuvreExit = 12;
  values.manoeuvreFamily = 1;
  values.countryCode = 49;
  return values;
}

class GpsStatusModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source comes before the counter, so an update made by setting the source would not be
    // counted and the first Write counts as 1.
    model_.SetSource(&info_);
    model_.GetObservable().Attach(&counter_);
  }
  void TearDown() override {
    // Both links point to members that are about to go: the counter is destroyed before the model,
    // and the model before the snapshot.
    model_.GetObservable().Detach(&counter_);
    model_.SetSource(nullptr);
  }

  GuidanceInfo info_;
  SnapshotWriter writer_{info_};
  GpsStatusModel model_;
  CountingObserver counter_;
};

TEST_F(GpsStatusModelTest, TheStatusFollowsTheRouteTheManoeuvreAndTheAnnouncement) {
  using S = GpsStatusObservable;
  struct Case {
    const char* name;
    // A plain function pointer, which a lambda converts to as long as it captures nothing.
    void (*change)(SnapshotValues&);
    std::int32_t status;
    std::uint32_t legMask;
    std::uint32_t exitLeg;
    std::int32_t kind;
  };
  // With arms of 0 the model falls back to mask 257 (0x101, bits 0 and 8), exit leg 8 and a
  // junction, even where the family says 3. The status is decided apart from these: guidance off
  // gives kNoRoute with or without a code, a finished leg gives kDestinationReached and keeps mask
  // and exit, and stage 1 gives kPreAnnouncement while stage 2 is a plain manoeuvre again.
  const Case cases[] = {
      {"a manoeuvre ahead", [](SnapshotValues&) {}, S::kManoeuvre, 0x1111, 12, S::kJunction},
      {"a roundabout", [](SnapshotValues& v) { v.manoeuvreFamily = 3; }, S::kManoeuvre, 0x1111, 12, 3},
      {"on the route without a manoeuvre code",
       [](SnapshotValues& v) { v.manoeuvreArms = 0; v.manoeuvreFamily = 3; }, S::kNothing, 257, 8, S::kJunction},
      {"off the route", [](SnapshotValues& v) { v.guidanceRunning = 0; }, S::kNoRoute, 0x1111, 12, S::kJunction},
      {"off the route without a manoeuvre code",
       [](SnapshotValues& v) { v.guidanceRunning = 0; v.manoeuvreArms = 0; }, S::kNoRoute, 257, 8, S::kJunction},
      {"stop reached while following", [](SnapshotValues& v) { v.legFinished = 1; }, S::kDestinationReached,
       0x1111, 12, S::kJunction},
      {"first announcement to the left, whatever the kind",
       [](SnapshotValues& v) { v.announcementStage = 1; v.manoeuvreSide = 5; v.manoeuvreFamily = 2; },
       S::kPreAnnouncement, 0x1111, 12, 2},
      {"second announcement", [](SnapshotValues& v) { v.announcementStage = 2; }, S::kManoeuvre, 0x1111, 12,
       S::kJunction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values start afresh for each row, while the model keeps its state: after the roundabout
    // row, kind 3 must give way to the junction.
    SnapshotValues values = GpsStatusModelOnRoute();
    c.change(values);
    writer_.Write(values);
    GpsStatusObservable& status = model_.GetObservable();
    // Held to the end of the round and released before the next Write, whose update on the
    // writer's thread needs this lock.
    LockGuard guard(status.GetLock());
    EXPECT_EQ(status.GetStatus(), c.status);
    EXPECT_EQ(status.GetLegMask(), c.legMask);
    EXPECT_EQ(status.GetExitLeg(), c.exitLeg);
    EXPECT_EQ(status.GetKind(), c.kind);
  }

  // The pre-announcement is drawn to the left.
  SnapshotValues values = GpsStatusModelOnRoute();
  values.announcementStage = 1;
  // Side 5 is what Paint draws as left; the table above does not check the side, so it is seen
  // here through the drawing.
  values.manoeuvreSide = 5;
  writer_.Write(values);
  RecordingObserver icon;
  model_.GetObservable().Attach(&icon);
  EXPECT_TRUE(icon.Paint());
  model_.GetObservable().Detach(&icon);
  EXPECT_EQ(icon.calls, std::vector<std::string>{"pre-announce left"});
}

TEST_F(GpsStatusModelTest, CopiesAngleSideStreetsAndTheTrafficSide) {
  SnapshotValues values = GpsStatusModelOnRoute();
  values.targetDirection = 135;
  // Pattern A ends up on the right and B on the left; the different values make a swap show.
  values.sideRoadPatternA = 0x80;  // right
  values.sideRoadPatternB = 0x40;  // left
  values.countryCode = 44;
  writer_.Write(values);
  GpsStatusObservable& status = model_.GetObservable();
  {
    LockGuard guard(status.GetLock());
    EXPECT_EQ(status.GetDestinationAngle(), 135);
    EXPECT_EQ(status.GetSideStreetsLeft(), 0x40);
    EXPECT_EQ(status.GetSideStreetsRight(), 0x80);
    EXPECT_TRUE(status.IsLeftHandTraffic());
  }
  // 27 and 44 drive on the left, 49 and 1 on the right; the order makes the flag change in both
  // directions.
  for (std::uint16_t country : {27, 49, 44, 1}) {
    SCOPED_TRACE(country);
    values.countryCode = country;
    writer_.Write(values);
    LockGuard guard(status.GetLock());
    EXPECT_EQ(status.IsLeftHandTraffic(), country == 27 || country == 44);
  }
}

TEST_F(GpsStatusModelTest, LanesAreSortedDescendingAndTooFewLanesCountNone) {
  SnapshotValues values = GpsStatusModelOnRoute();
  values.hasLanes = 1;
  values.laneExitBase = 12;
  values.lanes = {{1, 0, 2}, {3, 1, 0}, {2, 5, 0}};
  writer_.Write(values);
  GpsStatusObservable& status = model_.GetObservable();
  // Copies the first GetLaneCount() entries under the lock and lets it go on return, so the next
  // Write is not blocked. Entries beyond the count are not looked at.
  auto lanes = [&] {
    LockGuard guard(status.GetLock());
    const auto& items = status.GetLaneItems();
    return std::vector<LaneItem>(items.begin(), items.begin() + status.GetLaneCount());
  };
  EXPECT_EQ(lanes(), (std::vector<LaneItem>{{3, 1, 0}, {2, 5, 0}, {1, 0, 2}}));
  {
    LockGuard guard(status.GetLock());
    EXPECT_EQ(status.GetRecommendedLaneDirection(), 12);
  }
  // Same lane, different directions: ordered by direction, then by the third code.
  values.lanes = {{1, 2, 0}, {1, 2, 1}, {1, 7, 0}, {2, 0, 0}};
  writer_.Write(values);
  EXPECT_EQ(lanes(), (std::vector<LaneItem>{{2, 0, 0}, {1, 7, 0}, {1, 2, 1}, {1, 2, 0}}));
  // One lane, or lanes without the valid flag, count none.
  values.lanes = {{1, 0, 0}};
  writer_.Write(values);
  EXPECT_TRUE(lanes().empty());
  values.lanes = {{1, 0, 2}, {3, 1, 0}};
  // Two lanes would be enough to count, so the empty result comes from the flag.
  values.hasLanes = 0;
  writer_.Write(values);
  EXPECT_TRUE(lanes().empty());
}

TEST_F(GpsStatusModelTest, EqualUpdatesCallNobody) {
  SnapshotValues values = GpsStatusModelOnRoute();
  values.hasLanes = 1;
  values.lanes = {{1, 0, 2}, {3, 1, 0}, {2, 5, 0}};  // not in the observable's order
  // The lanes come in unsorted but are stored sorted; comparing them before sorting would report a
  // change on the repeated writes below.
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 1);
  values.targetDistance = 500;  // not copied by the model
  writer_.Write(values);
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 1);
  values.manoeuvreExit = 4;
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 2);
}

TEST_F(GpsStatusModelTest, PaintChoosesOneOperationFromTheStatus) {
  using S = GpsStatusObservable;
  struct Case {
    std::int32_t status;
    std::int32_t kind;
    std::uint32_t legMask;
    std::uint32_t exitLeg;
    std::uint8_t direction;
    const char* operation;  // null: nothing
  };
  // The status is looked at first, and the kind matters for kManoeuvre: without a route a
  // roundabout still gives homing. A junction is drawn as straight on when mask 257 and exit leg 8
  // come together; exit 0 or mask 0x1111 gives the junction. For the ramp layout with mask 0x2C1,
  // exit 6 goes right and 5 left. Direction 2 is right, 5 is left, 0 and 33 are straight. Status 7
  // or kind 5 draws nothing and makes Paint return false.
  const Case cases[] = {
      {S::kManoeuvre, S::kJunction, 257, 8, 0, "pre-announce straight"},
      {S::kManoeuvre, S::kJunction, 257, 0, 0, "junction"},
      {S::kManoeuvre, S::kJunction, 0x1111, 8, 0, "junction"},
      {S::kManoeuvre, S::kRoundaboutCounterClockwise, 257, 8, 0, "roundabout right"},
      {S::kManoeuvre, S::kRoundaboutClockwise, 257, 8, 0, "roundabout left"},
      {S::kManoeuvre, S::kRampLayout, 0x2C1, 6, 0, "ramp right"},
      {S::kManoeuvre, S::kRampLayout, 0x2C1, 5, 0, "ramp left"},
      {S::kManoeuvre, 5, 257, 8, 0, nullptr},
      {S::kNoRoute, S::kRoundaboutClockwise, 257, 8, 0, "homing"},
      {S::kDestinationReached, S::kJunction, 0x1111, 4, 0, "destination reached"},
      {S::kPreAnnouncement, S::kRoundaboutClockwise, 0x1111, 4, 2, "pre-announce right"},
      {S::kPreAnnouncement, S::kJunction, 0x1111, 4, 5, "pre-announce left"},
      {S::kPreAnnouncement, S::kJunction, 0x1111, 4, 0, "pre-announce straight"},
      {S::kPreAnnouncement, S::kJunction, 0x1111, 4, 33, "pre-announce straight"},
      {S::kNothing, S::kJunction, 0x1111, 4, 0, nullptr},
      {7, S::kJunction, 0x1111, 4, 0, nullptr},
  };
  GpsStatusObservable status;
  RecordingObserver icon;
  EXPECT_FALSE(icon.Paint()) << "detached";
  status.Attach(&icon);
  for (const Case& c : cases) {
    // The plus turns the 8-bit direction into an int, which prints as a number and not as a
    // character.
    SCOPED_TRACE(::testing::Message() << "status " << c.status << " kind " << c.kind << " mask " << c.legMask
                                      << " exit " << c.exitLeg << " direction " << +c.direction);
    {
      LockGuard guard(status.GetLock());
      status.SetStatus(c.status);
      status.SetKind(c.kind);
      status.SetLegMask(c.legMask);
      status.SetExitLeg(c.exitLeg);
      status.SetPreAnnouncement(1, c.direction);
    }
    icon.calls.clear();
    EXPECT_EQ(icon.Paint(), c.operation != nullptr);
    EXPECT_EQ(icon.calls, c.operation ? std::vector<std::string>{c.operation} : std::vector<std::string>{});
  }
  status.Detach(&icon);
  EXPECT_FALSE(icon.Paint());
}

TEST_F(GpsStatusModelTest, ASnapshotThatGoesIsForgotten) {
  auto info = std::make_unique<GuidanceInfo>();
  RecursiveTestLock lock;
  // The lock is a separate object that outlives the reset below, as the snapshot may still use it
  // while it goes.
  info->lock = &lock;
  GpsStatusModel model;
  model.SetSource(info.get());
  EXPECT_EQ(info->CountListener(&model), 1);
  // The snapshot goes while the model is still registered with it; the model must drop its
  // pointer, or a later use would touch freed memory.
  info.reset();
  EXPECT_EQ(model.GetSource(), nullptr);
}

}  // namespace
