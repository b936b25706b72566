// Route progress on hand-built routes: the next manoeuvre and the distance to it, the tagged
// segments and the stretch before it, the manoeuvre after it and the road it leads onto.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/PositionSample.h"
#include "routing/ManoeuvreSignal.h"
#include "routing/Route.h"
#include "routing/RouteSegment.h"
#include "support/FollowerFixture.h"
#include "support/RouteFixture.h"

namespace {

constexpr std::uint32_t kReady = RouteSegmentFlags::kManoeuvreAnalysed | RouteSegmentFlags::kNamesLoaded;

PositionSample RouteProgressSampleAt(int x, int y) {
  PositionSample s;
  s.mapPosition = Pt(x, y);
  s.heading = 90;
  s.headingValid = 1;
  s.fixValid = 1;
  return s;
}

// n segments of 100 m in a row eastwards: segment i runs from x = 100 i to 100 i + 100.
std::unique_ptr<Route> StraightRoute(int n) {
  auto route = std::make_unique<Route>(1, nullptr, nullptr);
  for (int i = 0; i < n; ++i) {
    auto s = MakeShape({Pt(100 * i, 0), Pt(100 * i + 100, 0)});
    s->flags.word |= kReady;
    route->AddSegment(std::move(s));
  }
  return route;
}

RouteSegment& RouteProgressSeg(Route& r, int i) { return *r.GetSegmentAt(i); }

// The vehicle at x on segment `current`, then one progress update.
ManoeuvreSignal* ProgressAt(Route& r, int current, int x) {
  r.position.currentSegment = current;
  r.position.shapeIndex = 0;
  return r.UpdateProgress(Pt(x, 0), RouteProgressSampleAt(x, 0));
}

TEST(RouteProgressTest, NextManoeuvreAndItsDistance) {
  struct Case {
    const char* what;
    void (*setup)(Route&);
    int current, x;
    int next, distance;
    int found, destinationAhead;
    int recordOf;  // segment whose manoeuvre is returned, -1 for none
  } cases[] = {
      {"the vehicle on the manoeuvre segment", [](Route& r) { RouteProgressSeg(r, 2).manoeuvre.isSet = 1; }, 2, 250, 2, 50, 1, 0, 2},
      {"a plain manoeuvre segment counts with its length",
       [](Route& r) { RouteProgressSeg(r, 3).manoeuvre.isSet = 1; }, 0, 50, 3, 350, 1, 0, 3},
      {"a junction-interior manoeuvre segment does not",
       [](Route& r) {
         RouteProgressSeg(r, 3).manoeuvre.isSet = 1;
         RouteProgressSeg(r, 3).flags.SetFlag200(true);
       },
       0, 50, 3, 250, 1, 0, 3},
      {"the destination before any manoeuvre",
       [](Route& r) {
         RouteProgressSeg(r, 3).flags.SetFlag1(true);
         RouteProgressSeg(r, 4).manoeuvre.isSet = 1;
       },
       0, 50, 3, 350, 1, 1, -1},
      {"the vehicle on the destination segment", [](Route& r) { RouteProgressSeg(r, 3).flags.SetFlag1(true); }, 3, 320, 3, 80, 1,
       1, -1},
      {"a segment ahead not analysed yet",
       [](Route& r) {
         RouteProgressSeg(r, 2).flags.SetFlag4000(false);
         RouteProgressSeg(r, 3).manoeuvre.isSet = 1;
       },
       0, 50, 0, 0, 0, 0, -1},
      {"the current segment not analysed yet", [](Route& r) { RouteProgressSeg(r, 0).flags.SetFlag4000(false); }, 0, 50, 0, 0, 0,
       0, -1},
      {"no manoeuvre: up to the last segment", [](Route&) {}, 3, 350, 5, 250, 0, 0, -1},
      {"a manoeuvre on the last segment is the end of the route", [](Route& r) { RouteProgressSeg(r, 5).manoeuvre.isSet = 1; }, 3,
       350, 5, 250, 0, 0, -1},
      {"on the last segment", [](Route&) {}, 5, 510, 5, 90, 0, 0, -1},
      {"a turn back inside a junction is right here",
       [](Route& r) {
         RouteProgressSeg(r, 1).manoeuvre.isSet = 1;
         RouteProgressSeg(r, 1).flags.SetFlag200(true);
         RouteProgressSeg(r, 1).manoeuvre.junction.junctionType = ManoeuvreLanes::kJunction;
         RouteProgressSeg(r, 1).manoeuvre.junction.exitSector = 0;
       },
       1, 150, 1, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto route = StraightRoute(6);
    c.setup(*route);
    const ManoeuvreSignal* record = ProgressAt(*route, c.current, c.x);
    const RoutePosition& p = route->position;
    EXPECT_EQ(p.nextManoeuvre, c.next);
    EXPECT_EQ(p.distanceToNextManoeuvre, c.distance);
    EXPECT_EQ(p.nextManoeuvreFound, c.found);
    EXPECT_EQ(p.destinationAhead, c.destinationAhead);
    EXPECT_EQ(record, c.recordOf < 0 ? nullptr : &RouteProgressSeg(*route, c.recordOf).manoeuvre);
    EXPECT_EQ(p.nextManoeuvreRecord, record);
  }
}

// Held at the start of a segment across a gap, the vehicle is counted that much further back.
TEST(RouteProgressTest, DistanceAcrossAGap) {
  struct Case {
    int gapAllowance;
    int sampleY;  // metres beside the segment's first point
    int distance;
  } cases[] = {
      {0, 60, 200},   // no gap: the rest of the segment and the manoeuvre segment
      {5, 60, 232},   // 60 m away, half the class 2 distance (28) off: 32 more
      {5, 20, 210},   // at least 10 more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gapAllowance << " sample " << c.sampleY);
    auto route = StraightRoute(3);
    RouteProgressSeg(*route, 1).nameData.SetClass(2);
    RouteProgressSeg(*route, 2).manoeuvre.isSet = 1;
    route->gapAllowance = c.gapAllowance;
    route->position.currentSegment = 1;
    route->position.shapeIndex = 0;
    route->UpdateProgress(Pt(100, 0), RouteProgressSampleAt(100, c.sampleY));
    EXPECT_EQ(route->position.distanceToNextManoeuvre, c.distance);
    EXPECT_EQ(route->position.remainingOnSegment, c.distance - 100);
  }
}

TEST(RouteProgressTest, TaggedSegmentsBeforeTheManoeuvre) {
  auto route = StraightRoute(6);
  for (int i : {1, 2, 3}) RouteProgressSeg(*route, i).manoeuvre.tagA = 1;
  RouteProgressSeg(*route, 4).manoeuvre.isSet = 1;
  ProgressAt(*route, 0, 50);
  const RoutePosition& p = route->position;
  EXPECT_EQ(p.countA, 3);
  EXPECT_EQ(p.historyA, 0xE0);
  EXPECT_EQ(p.distanceToA, 150);  // up to the end of the first tagged segment
  EXPECT_EQ(p.countB, 0);
  EXPECT_EQ(p.historyB, 0);
  EXPECT_EQ(p.distanceToNextManoeuvre, 450);

  // Both registers shift at a tag of either kind; the current segment's tag counts too.
  auto mixed = StraightRoute(6);
  RouteProgressSeg(*mixed, 0).manoeuvre.tagB = 1;
  RouteProgressSeg(*mixed, 1).manoeuvre.tagA = 1;
  RouteProgressSeg(*mixed, 2).manoeuvre.tagB = 1;
  RouteProgressSeg(*mixed, 3).manoeuvre.isSet = 1;
  ProgressAt(*mixed, 0, 50);
  const RoutePosition& q = mixed->position;
  EXPECT_EQ(q.countA, 1);
  EXPECT_EQ(q.countB, 2);
  EXPECT_EQ(q.historyA, 0x40);
  EXPECT_EQ(q.historyB, 0xA0);
  EXPECT_EQ(q.distanceToB, 50);
  EXPECT_EQ(q.distanceToA, 150);

  // A new update starts from nothing.
  ProgressAt(*mixed, 3, 350);
  EXPECT_EQ(mixed->position.countA, 0);
  EXPECT_EQ(mixed->position.historyB, 0);
}

TEST(RouteProgressTest, StretchBeforeTheManoeuvre) {
  auto route = StraightRoute(6);
  RouteProgressSeg(*route, 2).flags.SetFlag4(true);
  RouteProgressSeg(*route, 3).flags.SetFlag4(true);
  RouteProgressSeg(*route, 2).manoeuvre.tagA = 1;
  RouteProgressSeg(*route, 3).manoeuvre.isSet = 1;
  ProgressAt(*route, 0, 50);
  const RoutePosition& p = route->position;
  EXPECT_EQ(p.stretchValid, 1);
  EXPECT_EQ(p.stretchFirst, 2);
  EXPECT_EQ(p.stretchLast, 3);
  EXPECT_EQ(p.stretchDistance, 150);
  EXPECT_EQ(p.stretchCountA, 1);
  EXPECT_EQ(p.stretchCountB, 0);

  // Nearer: the kept stretch only measures again.
  ProgressAt(*route, 1, 170);
  EXPECT_EQ(p.stretchValid, 1);
  EXPECT_EQ(p.stretchDistance, 30);

  // A manoeuvre without stretch segments on the way clears it.
  auto plain = StraightRoute(6);
  RouteProgressSeg(*plain, 3).manoeuvre.isSet = 1;
  plain->position.stretchValid = 1;
  ProgressAt(*plain, 0, 50);
  EXPECT_EQ(plain->position.stretchValid, 0);
}

void SetJunction(RouteSegment& s, int exitSector) {
  s.manoeuvre.isSet = 1;
  s.manoeuvre.junction.junctionType = ManoeuvreLanes::kJunction;
  s.manoeuvre.junction.exitSector = static_cast<std::uint16_t>(exitSector);
  s.manoeuvre.junction.SetArmBit(0);
  s.manoeuvre.junction.SetArmBit(exitSector);
  s.manoeuvre.junction.SetArmBit(8);
}

TEST(RouteProgressTest, TheManoeuvreAfterTheNext) {
  struct Case {
    const char* what;
    void (*setup)(Route&);
    int code, metres, following, followingValid, countAAfter;
  } cases[] = {
      {"two segments on, a left turn",
       [](Route& r) {
         RouteProgressSeg(r, 2).manoeuvre.tagA = 1;
         SetJunction(RouteProgressSeg(r, 3), 4);
       },
       ManoeuvreSignal::kTurnLeft, 200, 3, 1, 1},
      {"right after the next one", [](Route& r) { SetJunction(RouteProgressSeg(r, 2), 12); }, ManoeuvreSignal::kTurnRight, 100, 2,
       1, 0},
      {"none before the end of the route", [](Route&) {}, ManoeuvreSignal::kNoCode, 400, 5, 1, 0},
      {"none before the destination",
       [](Route& r) {
         RouteProgressSeg(r, 3).flags.SetFlag1(true);
         SetJunction(RouteProgressSeg(r, 4), 4);
       },
       ManoeuvreSignal::kNoCode, 200, 5, 1, 0},
      {"a segment on the way not analysed",
       [](Route& r) {
         RouteProgressSeg(r, 3).flags.SetFlag4000(false);
         SetJunction(RouteProgressSeg(r, 4), 4);
       },
       ManoeuvreSignal::kNoCode, 100, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto route = StraightRoute(6);
    SetJunction(RouteProgressSeg(*route, 1), 12);
    c.setup(*route);
    ASSERT_EQ(ProgressAt(*route, 0, 50), &RouteProgressSeg(*route, 1).manoeuvre);
    int metres = -1, type = -1, mask = -1, sector = -1;
    EXPECT_EQ(route->GetNextManoeuvreDetails(&metres, &type, &mask, &sector), c.code);
    EXPECT_EQ(metres, c.metres);
    EXPECT_EQ(route->position.followingValid, c.followingValid);
    if (c.following >= 0) {
      EXPECT_EQ(route->position.followingManoeuvre, c.following);
    }
    EXPECT_EQ(route->position.countAAfter, c.countAAfter);
    if (c.code != ManoeuvreSignal::kNoCode) {
      EXPECT_EQ(type, ManoeuvreLanes::kJunction);
      EXPECT_EQ(sector, RouteProgressSeg(*route, c.following).manoeuvre.junction.exitSector);
      EXPECT_EQ(mask, RouteProgressSeg(*route, c.following).manoeuvre.junction.armMask);
      EXPECT_EQ(route->position.distanceToFollowing, c.metres);
      EXPECT_EQ(route->position.followingDistance, -1);  // no stretch
    }
  }
  // The next manoeuvre on the last segment: nothing follows.
  auto route = StraightRoute(3);
  route->position.nextManoeuvre = 2;
  int metres = -1;
  EXPECT_EQ(route->GetNextManoeuvreDetails(&metres, nullptr, nullptr, nullptr), ManoeuvreSignal::kNoCode);
  EXPECT_EQ(route->position.followingManoeuvre, 2);
  EXPECT_EQ(metres, 0);
}

TEST(RouteProgressTest, KindsOfTheNextAndFollowingManoeuvre) {
  struct Case {
    int roadClass, valueByte, kind;
  } cases[] = {{5, 2, 2}, {1, 2, 1}, {5, 1, 5}, {3, 3, 2}, {2, 2, 2}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.roadClass << " value byte " << c.valueByte);
    auto route = StraightRoute(3);
    RouteProgressSeg(*route, 1).nameData.Set("A1", c.roadClass, 1, static_cast<std::uint8_t>(c.valueByte), 0);
    route->position.nextManoeuvre = 1;
    EXPECT_EQ(route->GetNextManoeuvreKind(), c.kind);
  }
  auto route = StraightRoute(3);
  RouteProgressSeg(*route, 1).nameData.SetClass(4);
  RouteProgressSeg(*route, 2).nameData.SetClass(6);
  RouteProgressSeg(*route, 1).flags.SetFlag200(true);
  route->position.nextManoeuvre = 1;
  EXPECT_EQ(route->GetAfterNextManoeuvreKind(), 6);
  EXPECT_TRUE(route->GetNextManoeuvreFlag());
  RouteProgressSeg(*route, 1).flags.SetFlag1(true);
  EXPECT_FALSE(route->GetNextManoeuvreFlag());
  route->position.nextManoeuvre = 7;
  EXPECT_EQ(route->GetNextManoeuvreKind(), 7);
  EXPECT_EQ(route->GetAfterNextManoeuvreKind(), 7);
  EXPECT_FALSE(route->GetNextManoeuvreFlag());

  route->position.followingManoeuvre = 1;
  EXPECT_EQ(route->GetFollowingManoeuvreKind(), 4);
  EXPECT_TRUE(route->IsFollowingSegmentFlag200());
  RouteProgressSeg(*route, 1).flags.SetFlag4000(false);
  EXPECT_EQ(route->GetFollowingManoeuvreKind(), -1);
  route->position.followingManoeuvre = -1;
  EXPECT_EQ(route->GetFollowingManoeuvreKind(), 8);
  EXPECT_FALSE(route->IsFollowingSegmentFlag200());
  route->position.followingManoeuvre = 3;
  EXPECT_EQ(route->GetFollowingManoeuvreKind(), 8);
}

TEST(RouteProgressTest, NamesAfterTheNextManoeuvre) {
  auto route = StraightRoute(4);
  route->position.nextManoeuvre = 1;
  RouteSegment& after = RouteProgressSeg(*route, 2);
  after.nameData.SetOwnName("Ringstrasse");
  after.nameData.AddEntry("A1", 0, 7);
  after.nameData.AddEntry("E40", 0, 8);

  char buffer[32];
  EXPECT_TRUE(route->GetNextStreetName(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Ringstrasse");
  char small[5];
  EXPECT_TRUE(route->GetNextStreetName(small, sizeof small));
  EXPECT_STREQ(small, "Ring");

  // Direction texts only up to the segments prepared for guidance.
  EXPECT_FALSE(route->GetNextDirectionText(buffer, sizeof buffer));
  route->SetNameLimit(2);
  EXPECT_TRUE(route->GetNextDirectionText(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "A1/E40");
  std::int32_t value = 0;
  EXPECT_TRUE(route->GetNextExtraText(buffer, sizeof buffer, &value));
  EXPECT_STREQ(buffer, "A1");
  EXPECT_EQ(value, 7);

  after.nameData.Clear();
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(route->GetNextStreetName(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[sizeof buffer - 1], '\0');
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(route->GetNextDirectionText(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');

  // Names not loaded (and no one to load them): no name, buffer untouched.
  after.flags.SetFlag8000(false);
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(route->GetNextStreetName(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], 'x');
  route->position.nextManoeuvre = 3;  // nothing after the last segment
  EXPECT_FALSE(route->GetNextStreetName(buffer, sizeof buffer));
}

// manoeuvre at 1 | 2: junction part (0x20000) | 3, 4: slip road "Zubringer" (name type 12)
//                | 5: "Hauptstrasse" signed "B96" | 6: signed "B2"
TEST(RouteProgressTest, TheRoadAManoeuvreLeadsOnto) {
  auto build = [] {
    auto route = StraightRoute(7);
    RouteProgressSeg(*route, 1).manoeuvre.isSet = 1;
    RouteProgressSeg(*route, 2).flags.SetFlag20000(true);
    for (int i : {3, 4}) {
      RouteProgressSeg(*route, i).nameData.SetNameType(12);
      RouteProgressSeg(*route, i).nameData.SetOwnName("Zubringer");
    }
    RouteProgressSeg(*route, 5).nameData.Set("B96", 1, 1, 0, 0);
    RouteProgressSeg(*route, 5).nameData.AddName("Hauptstrasse", 3, "", 0);
    RouteProgressSeg(*route, 6).nameData.Set("B2", 1, 1, 0, 0);
    route->position.nextManoeuvre = 1;
    return route;
  };
  auto route = build();
  ASSERT_TRUE(route->ResolveManoeuvreTarget(1));
  const ManoeuvreSignal& m = RouteProgressSeg(*route, 1).manoeuvre;
  EXPECT_EQ(m.resolved, 1);
  EXPECT_EQ(m.firstSegment, 3);
  EXPECT_EQ(m.targetIndex, 5);
  const auto* signs = route->GetNextManoeuvreNameRecord();
  ASSERT_NE(signs, nullptr);
  ASSERT_EQ(signs->size(), 1u);
  EXPECT_EQ((*signs)[0].text, "B96");
  const auto* names = route->GetNextManoeuvreSegmentData();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ((*names)[0].text, "Hauptstrasse");
  // Once resolved, the target stays.
  RouteProgressSeg(*route, 5).nameData.Clear();
  EXPECT_TRUE(route->ResolveManoeuvreTarget(1));
  EXPECT_EQ(m.targetIndex, 5);

  // A manoeuvre that prefers its road numbers leads onto a road it does not name: no target.
  route = build();
  RouteProgressSeg(*route, 1).nameData.preferText0 = 1;
  RouteProgressSeg(*route, 1).nameData.AddEntry("B2", 0, 0);
  ASSERT_TRUE(route->ResolveManoeuvreTarget(1));
  EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.targetIndex, -1);
  EXPECT_EQ(route->GetNextManoeuvreNameRecord(), nullptr);
  route = build();
  RouteProgressSeg(*route, 1).nameData.preferText0 = 1;
  RouteProgressSeg(*route, 1).nameData.AddEntry("Hauptstrasse", 0, 0);
  ASSERT_TRUE(route->ResolveManoeuvreTarget(1));
  EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.targetIndex, 5);

  // A slip road that runs to the end of an unfinished route: not known yet.
  route = build();
  for (int i : {5, 6}) {
    RouteProgressSeg(*route, i).nameData.Clear();
    RouteProgressSeg(*route, i).nameData.SetNameType(12);
  }
  EXPECT_FALSE(route->ResolveManoeuvreTarget(1));
  EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.resolved, 0);
  EXPECT_FALSE(route->ResolveManoeuvreTarget(6));
}

// The maps give most roads the plain name kind and only a sign, no short name of their own: a turn
// leads onto the signed road it turns into, not through it onto the road of a later manoeuvre.
// manoeuvre at 1 | 2, 3: "John-Schehr-Strasse" | 4, 5: "Wilhelm-Kuelz-Strasse" | 6: "Juri-Gagarin-Ring"
// (of another kind) | and a turn at 6 onto 7, 8: unnamed links | 9: "Woldegker Strasse" | 10 more.
TEST(RouteProgressTest, ATurnLeadsOntoTheSignedRoadItTurnsInto) {
  auto route = StraightRoute(11);
  RouteProgressSeg(*route, 1).manoeuvre.isSet = 1;
  RouteProgressSeg(*route, 6).manoeuvre.isSet = 1;
  for (int i : {2, 3}) RouteProgressSeg(*route, i).nameData.Set("John-Schehr-Strasse", 5, 0, 0, 0);
  for (int i : {4, 5}) RouteProgressSeg(*route, i).nameData.Set("Wilhelm-Kuelz-Strasse", 5, 0, 0, 0);
  RouteProgressSeg(*route, 6).nameData.Set("Juri-Gagarin-Ring", 5, 1, 0, 0);
  for (int i : {7, 8}) RouteProgressSeg(*route, i).nameData.SetNameType(0);
  RouteProgressSeg(*route, 9).nameData.Set("Woldegker Strasse", 2, 0, 0, 0);

  ASSERT_TRUE(route->ResolveManoeuvreTarget(1));
  EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.firstSegment, 2);
  EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.targetIndex, 2);
  route->position.nextManoeuvre = 1;
  const auto* signs = route->GetNextManoeuvreNameRecord();
  ASSERT_NE(signs, nullptr);
  EXPECT_EQ((*signs)[0].text, "John-Schehr-Strasse");

  // Unnamed links lead into the first signed road after them.
  ASSERT_TRUE(route->ResolveManoeuvreTarget(6));
  EXPECT_EQ(RouteProgressSeg(*route, 6).manoeuvre.firstSegment, 7);
  EXPECT_EQ(RouteProgressSeg(*route, 6).manoeuvre.targetIndex, 9);
  // ... unless another manoeuvre lies on them past the junction: that road has no name.
  RouteProgressSeg(*route, 6).manoeuvre.resolved = 0;
  RouteProgressSeg(*route, 8).manoeuvre.isSet = 1;
  ASSERT_TRUE(route->ResolveManoeuvreTarget(6));
  EXPECT_EQ(RouteProgressSeg(*route, 6).manoeuvre.resolved, 1);
  EXPECT_EQ(RouteProgressSeg(*route, 6).manoeuvre.targetIndex, -1);
  // Whether one lies there is known only once the guidance has written the manoeuvres that far (it
  // writes a few ahead of the car, and the road of the manoeuvre after the next is asked for
  // early): until then the target waits, for once resolved it stays.
  RouteProgressSeg(*route, 6).manoeuvre.resolved = 0;
  RouteProgressSeg(*route, 8).manoeuvre.isSet = 0;
  RouteProgressSeg(*route, 8).flags.SetFlag4000(false);
  EXPECT_FALSE(route->ResolveManoeuvreTarget(6));
  EXPECT_EQ(RouteProgressSeg(*route, 6).manoeuvre.resolved, 0);
  RouteProgressSeg(*route, 8).flags.SetFlag4000(true);
  RouteProgressSeg(*route, 8).manoeuvre.isSet = 1;
  ASSERT_TRUE(route->ResolveManoeuvreTarget(6));
  EXPECT_EQ(RouteProgressSeg(*route, 6).manoeuvre.targetIndex, -1);
}

// A route that begins on an unnamed drive facing away from where it goes: 0 runs to where the
// route turns back, 1 back along the same link to a turn at its end, 2: "Jahnstrasse". The car
// stands in front of the turn back ("0 m"), and is told the road it heads for.
TEST(RouteProgressTest, ATurnBackOnAnUnnamedDriveLeadsOntoTheRoadAfterIt) {
  auto route = StraightRoute(4);
  RouteSegment& back = RouteProgressSeg(*route, 0);
  back.flags.SetFlag200(true);
  back.manoeuvre.isSet = 1;
  back.manoeuvre.junction.exitSector = 0;
  back.manoeuvre.junction.armMask = 1;
  back.manoeuvre.junction.junctionType = 1;
  ASSERT_EQ(back.manoeuvre.GetCode(), ManoeuvreSignal::kTurnBack);
  RouteProgressSeg(*route, 1).manoeuvre.isSet = 1;
  RouteProgressSeg(*route, 1).manoeuvre.junction.exitSector = 4;
  for (int i : {0, 1}) RouteProgressSeg(*route, i).nameData.SetNameType(0);
  for (int i : {2, 3}) RouteProgressSeg(*route, i).nameData.Set("Jahnstrasse", 5, 0, 0, 0);

  ASSERT_EQ(ProgressAt(*route, 0, 40), &back.manoeuvre);
  EXPECT_EQ(route->position.nextManoeuvre, 0);
  EXPECT_EQ(route->position.distanceToNextManoeuvre, 0);
  const auto* signs = route->GetNextManoeuvreNameRecord();
  ASSERT_NE(signs, nullptr) << "the turn back names no road";
  EXPECT_EQ((*signs)[0].text, "Jahnstrasse");
  EXPECT_EQ(back.manoeuvre.targetIndex, 2);
  // The turn at the drive's end leads onto the same road.
  ASSERT_TRUE(route->ResolveManoeuvreTarget(1));
  EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.targetIndex, 2);
}

// A roundabout: its entry at 1 (either way round) | 2, 3, 4: the unnamed ring, left at the exit at 4
// | 5: "Bachstrasse" | 6: "Ravensburgstrasse". The entry is announced onto the road after the exit.
TEST(RouteProgressTest, ARoundaboutsEntryLeadsOntoTheRoadAfterItsExit) {
  for (const int entryKind : {2, 3}) {
    SCOPED_TRACE(entryKind);
    auto route = StraightRoute(7);
    RouteProgressSeg(*route, 1).manoeuvre.isSet = 1;
    RouteProgressSeg(*route, 1).manoeuvre.junction.junctionType = entryKind;
    for (int i : {2, 3, 4}) RouteProgressSeg(*route, i).nameData.SetNameType(0);
    RouteProgressSeg(*route, 4).manoeuvre.isSet = 1;
    RouteProgressSeg(*route, 4).manoeuvre.junction.junctionType = 16;
    RouteProgressSeg(*route, 5).nameData.Set("Bachstrasse", 5, 0, 0, 0);
    RouteProgressSeg(*route, 6).nameData.Set("Ravensburgstrasse", 5, 0, 0, 0);

    ASSERT_TRUE(route->ResolveManoeuvreTarget(1));
    EXPECT_EQ(RouteProgressSeg(*route, 1).manoeuvre.targetIndex, 5);
    route->position.nextManoeuvre = 1;
    const auto* signs = route->GetNextManoeuvreNameRecord();
    ASSERT_NE(signs, nullptr);
    EXPECT_EQ((*signs)[0].text, "Bachstrasse");
    ASSERT_TRUE(route->ResolveManoeuvreTarget(4));
    EXPECT_EQ(RouteProgressSeg(*route, 4).manoeuvre.targetIndex, 5);
  }
}

// While a manoeuvre is the next one, the names of the road the manoeuvre after it leads onto are
// asked for: they arrive after the reading, and a turn right after another is announced at once
// when it becomes the next one, which left its road unnamed.
TEST(RouteProgressTest, TheRoadOfTheManoeuvreAfterTheNextIsAskedForAhead) {
  FakeLeg leg;
  Route route(1, &leg, nullptr);
  for (int i = 0; i < 8; ++i) {
    auto s = MakeShape({Pt(100 * i, 0), Pt(100 * i + 100, 0)});
    // The names are there up to the manoeuvre after the next one.
    s->flags.word |= i <= 4 ? kReady : RouteSegmentFlags::kManoeuvreAnalysed;
    route.AddSegment(std::move(s));
  }
  RouteProgressSeg(route, 1).manoeuvre.isSet = 1;
  RouteProgressSeg(route, 4).manoeuvre.isSet = 1;
  RouteProgressSeg(route, 2).nameData.Set("Weg am Hang", 5, 0, 0, 0);
  route.position.nextManoeuvre = 1;
  route.position.followingManoeuvre = 4;
  ASSERT_NE(route.GetNextManoeuvreNameRecord(), nullptr);
  EXPECT_EQ(leg.nameRequests, std::vector<int>{5});
}

// The road of the next manoeuvre is pending while what decides it is still to come, and only
// then: an announcement waits for it, and must not wait for a road that has no name at all.
// manoeuvre at 1 | 2 ... 5 (the last one the destination): what the case makes of them.
TEST(RouteProgressTest, TheRoadOfTheNextManoeuvreIsPendingOnlyWhileItIsBeingRead) {
  struct Case {
    const char* what;
    bool named;  // 2 ... 5 are "Bergstrasse", else roads without a name
    void (*setup)(Route&);
    bool pending;
  } cases[] = {
      {"a named road", true, [](Route&) {}, false},
      {"the named road's names still being read", true,
       [](Route& r) { RouteProgressSeg(r, 2).flags.SetFlag8000(false); }, true},
      {"an unnamed road to the route's end", false, [](Route&) {}, false},
      {"an unnamed road to the end of a route still being calculated", false,
       [](Route& r) { r.SetComplete(false); }, true},
      {"unnamed links whose manoeuvres are not written yet", false,
       [](Route& r) { RouteProgressSeg(r, 3).flags.SetFlag4000(false); }, true},
      {"an unnamed road left at a turn past the junction", false,
       [](Route& r) { RouteProgressSeg(r, 3).manoeuvre.isSet = 1; }, false},
      {"an unnamed link into a road whose names are still being read", false,
       [](Route& r) {
         RouteProgressSeg(r, 3).nameData.Set("B96", 1, 1, 0, 0);
         RouteProgressSeg(r, 3).flags.SetFlag8000(false);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto route = StraightRoute(6);
    route->SetComplete(true);
    RouteProgressSeg(*route, 5).flags.SetFlag1(true);
    RouteProgressSeg(*route, 1).manoeuvre.isSet = 1;
    for (int i = 2; i < 6; ++i) {
      if (c.named) {
        RouteProgressSeg(*route, i).nameData.Set("Bergstrasse", 5, 0, 0, 0);
      } else {
        RouteProgressSeg(*route, i).nameData.SetNameType(0);
      }
    }
    c.setup(*route);
    route->position.nextManoeuvre = 1;
    route->position.nextManoeuvreFound = 1;
    EXPECT_EQ(route->IsNextManoeuvreTargetPending(), c.pending);
    // A road pending names none yet; one known names its road (or none, for a road without a name).
    const auto* signs = route->GetNextManoeuvreNameRecord();
    if (c.pending) {
      EXPECT_EQ(signs, nullptr);
    } else if (c.named) {
      EXPECT_NE(signs, nullptr);
    }
  }
}

//  p: (0,0) -> (100,0) east, signed "A7"   q, q2: "Wendeschleife" northwards
//  s: (100,60) -> (0,60) west, signed "A7" (or "A8"), class 0
TEST(RouteProgressTest, RoadAfterTheManoeuvre) {
  struct Case {
    const char* what;
    const char* signAfter;
    int classAfter;
    bool ownNameOnQ;
    bool result, turnsBack, signChanges;
  } cases[] = {
      {"same sign, turned round", "A7", 0, true, true, true, false},
      {"another sign", "A8", 0, true, true, false, true},
      {"a minor road after the run", "A7", 3, true, false, false, true},
      {"no own name after the manoeuvre: its sign decides", "A7", 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto route = std::make_unique<Route>(1, nullptr, nullptr);
    auto add = [&](std::initializer_list<MapPoint> pts) -> RouteSegment& {
      auto s = MakeShape(pts);
      s->flags.word |= kReady;
      route->AddSegment(std::move(s));
      return *route->GetSegmentAt(route->GetSegmentCount() - 1);
    };
    RouteSegment& p = add({Pt(0, 0), Pt(100, 0)});
    RouteSegment& q = add({Pt(100, 0), Pt(100, 50)});
    RouteSegment& q2 = add({Pt(100, 50), Pt(100, 60)});
    RouteSegment& s = add({Pt(100, 60), Pt(0, 60)});
    add({Pt(0, 60), Pt(-100, 60)});
    p.nameData.Set("A7", 0, 1, 0, 0);
    if (c.ownNameOnQ) {
      q.nameData.Set("", 2, 1, 0, 0);
      q.nameData.signs.clear();
      q.nameData.SetOwnName("Wendeschleife");
      q2.nameData.SetOwnName("Wendeschleife");
    } else {
      q.nameData.Set(c.signAfter, c.classAfter, 1, 0, 0);
    }
    s.nameData.Set(c.signAfter, c.classAfter, 1, 0, 0);
    route->position.nextManoeuvre = 0;
    bool turnsBack = true, signChanges = false;
    EXPECT_EQ(route->GetManoeuvreSide(&turnsBack, &signChanges), c.result);
    EXPECT_EQ(turnsBack, c.turnsBack);
    EXPECT_EQ(signChanges, c.signChanges);
  }
}

}  // namespace
