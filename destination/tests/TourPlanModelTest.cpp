/*
 * Checks how a tour plan takes in, orders, removes and restores its elements, using points whose
 * distances can be worked out by hand. Fill puts records into a model in a given order, the
 * operation under test runs, and Names reads the resulting order back as one string. New
 * destinations go where the trip grows least, between a fixed start and a fixed end, and Optimise
 * applies the same rule to stops already in the plan. Growth is bounded by six elements and, from
 * three elements on, by 5000 km of legs. Each test builds its own model, so nothing carries over
 * between them.
 */
#include "destination/tourplan/TourPlanModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PositionRecord.h"
#include "engine/GeoCoord.h"
#include "routing/DestinationList.h"

namespace {

// geocodeType 1 marks the coordinates as usable; a default record has none and AddDestination
// refuses it with -1.
DestinationRecord TourPlanModelAt(double latitude, double longitude, const char* name = "") {
  DestinationRecord record;
  record.geocodeType = 1;
  record.latitude = latitude;
  record.longitude = longitude;
  record.SetName(name);
  return record;
}

PositionRecord Position(double latitude, double longitude) {
  PositionRecord position;
  position.latitude = latitude;
  position.longitude = longitude;
  return position;
}

// An element without a name still gets its comma, so a plan that begins with an unnamed
// placeholder reads ",p,p,d".
std::string Names(TourPlanModel& model) {
  std::string names;
  for (int i = 0; i <= model.GetLastIndex(); ++i) names += (i ? "," : "") + std::string(model.GetElement(i)->GetName());
  return names;
}

// A plan with a start (position placeholder) and the named destinations, in that order.
void Fill(TourPlanModel& model, const std::vector<DestinationRecord>& records) {
  // AddEmptyElement adds nothing once the plan is at a limit, and SetLastElement would then
  // overwrite the previous record. The records passed in must therefore fit the limits up to the
  // last one.
  model.RemoveAllElements();
  for (const DestinationRecord& record : records) {
    model.AddEmptyElement();
    model.SetLastElement(record);
  }
}

// Points along one meridian, 1 km apart: on the line, the cheapest place is plain to see.
DestinationRecord OnLine(double km, const char* name) { return TourPlanModelAt(53.5 + km / 111.19, 13.26, name); }

TEST(TourPlanModelTest, InsertionPlacesWhereTheTripLengthensLeast) {
  struct Case {
    const char* what;
    std::vector<DestinationRecord> plan;
    DestinationRecord added;
    int index;
    const char* after;
  };
  // It has a name but no coordinates, so it is an empty destination to the plan; the name would
  // show in the result if it were kept.
  DestinationRecord empty;
  empty.SetName("empty");
  // For a at 4 km between x at 2 and y at 6, index 2 leaves the trip at 9 km, while 1 and 3 make
  // it 13. For a at 30 with the destination at 5, index 1 gives 30 + 28 + 3 = 61 and index 2 gives
  // 2 + 28 + 25 = 55; appending would be shorter but would change the destination. On a tie the
  // lowest index wins. An empty plan returns 1 although its single element is at 0.
  const Case cases[] = {
      {"an empty plan: the first becomes the start, a placeholder", {}, OnLine(0, "a"), 1, "a"},
      {"a start alone: the destination", {OnLine(0, "s")}, OnLine(5, "a"), 1, "s,a"},
      {"start and empty destination: it is replaced", {OnLine(0, "s"), empty}, OnLine(5, "a"), 1, "s,a"},
      {"start and destination: before it", {OnLine(0, "s"), OnLine(9, "d")}, OnLine(20, "a"), 1, "s,a,d"},
      {"between the stops it lies between", {OnLine(0, "s"), OnLine(2, "x"), OnLine(6, "y"), OnLine(9, "d")},
       OnLine(4, "a"), 2, "s,x,a,y,d"},
      {"never after the final destination", {OnLine(0, "s"), OnLine(2, "x"), OnLine(5, "d")}, OnLine(30, "a"), 2,
       "s,x,a,d"},
      {"never before the start", {OnLine(10, "s"), OnLine(12, "x"), OnLine(15, "d")}, OnLine(0, "a"), 1, "s,a,x,d"},
      {"equal totals: nearer the start", {OnLine(0, "s"), OnLine(5, "x"), OnLine(5, "y"), OnLine(9, "d")},
       OnLine(5, "a"), 1, "s,a,x,y,d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TourPlanModel model;
    Fill(model, c.plan);
    EXPECT_EQ(model.AddDestination(c.added), c.index);
    EXPECT_EQ(Names(model), c.after);
  }
  TourPlanModel model;
  // The first destination does not get a separate start before it: the record itself becomes
  // element 0, marked as a placeholder with geocodeType 0.
  model.AddDestination(OnLine(0, "a"));
  EXPECT_TRUE(model.IsDummy(0));
  EXPECT_EQ(model.GetElement(0)->geocodeType, 0);
  EXPECT_EQ(model.AddDestination(DestinationRecord()), -1) << "no coordinates";
}

TEST(TourPlanModelTest, Limits) {
  TourPlanModel model;
  // The first call creates the start and the other five add one element each, so six calls fill
  // the plan up to index 5.
  for (int i = 0; i < 6; ++i) EXPECT_GE(model.AddDestination(OnLine(i, "x")), 0) << i;
  EXPECT_FALSE(model.CanAddElement()) << "six elements";
  EXPECT_EQ(model.AddDestination(OnLine(7, "x")), -1);
  // Both of these add nothing to a full plan and report nothing; the unchanged last index is the
  // only sign.
  model.AddEmptyElement();
  model.AddPositionElement(Position(53, 13));
  EXPECT_EQ(model.GetLastIndex(), 5);

  struct Case {
    const char* what;
    std::vector<DestinationRecord> plan;
    bool canAdd;
  };
  // The south point is 44.9 degrees down the same meridian, about 4993 km away. The far point is
  // the antipode of north, half the earth's circumference or about 20015 km away.
  const DestinationRecord north = TourPlanModelAt(53.5, 13.26), south = TourPlanModelAt(53.5 - 44.9, 13.26), far = TourPlanModelAt(-53.5, 13.26 + 180);
  // Only three or more elements are measured, so north to far alone passes. Going to south and
  // back is 2 x 4993 = 9986 km. The empty element lies about 6070 km from north, which is enough
  // to exceed the limit by itself.
  const Case cases[] = {
      {"two elements: no length limit", {north, far}, true},
      {"4993 km of legs", {north, north, south}, true},
      {"over 5000 km", {north, south, north}, false},
      // Two half-way legs: 4e9 cm, which a 32-bit sum would wrap to a negative number.
      {"legs over 2^31 cm in all", {north, far, north}, false},
      {"an empty element counts at 0, 0", {north, north, DestinationRecord()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(model, c.plan);
    EXPECT_EQ(model.CanAddElement(), c.canAdd);
    const int before = model.GetLastIndex();
    model.AddEmptyElement();
    // AddEmptyElement follows the same limits as CanAddElement: the index grows by one or stays.
    EXPECT_EQ(model.GetLastIndex(), before + (c.canAdd ? 1 : 0));
  }
}

// Identical points (a placeholder at the vehicle's position and a destination there) are 0 cm
// apart at every latitude, where rounding could push the cosine past 1.
TEST(TourPlanModelTest, IdenticalPointsAreZeroApart) {
  // Rounding differs from one latitude to the next, so 1001 of them from 53.5 to 53.6 are tried
  // rather than one.
  for (int step = 0; step <= 1000; ++step) {
    const double latitude = 53.5 + step * 0.0001;
    SCOPED_TRACE(latitude);
    const DestinationRecord here = TourPlanModelAt(latitude, 13.2613, "p");
    // 4999.9 km to the south: with 0 cm for the first leg, the plan is just inside the limit.
    const DestinationRecord away = TourPlanModelAt(latitude - 44.966, 13.2613, "d");
    const std::int64_t leg = GeoCoord(latitude, 13.2613).GreatCircleDistanceCm(GeoCoord(away.latitude, away.longitude));
    // The leg must be within the last kilometre below the limit (100000 cm). Only then does a
    // first leg wrongly measured as long push the plan over it and make CanAddElement fail.
    ASSERT_LE(leg, TourPlanModel::kMaxTourLengthCm);
    ASSERT_GT(leg, TourPlanModel::kMaxTourLengthCm - 100000);
    TourPlanModel model;
    model.AddPositionElement(Position(latitude, 13.2613));
    model.AddEmptyElement();
    model.SetLastElement(here);
    model.AddEmptyElement();
    model.SetLastElement(away);
    EXPECT_TRUE(model.CanAddElement());
    // TourPlanModelAt the start's point: 0 + 0 + the long leg at both places; the tie keeps it at 1.
    EXPECT_EQ(model.InsertElement(new TourPlanElement(here)), 1);
    // Four elements are enough for Optimise to run; the two equal stops tie again and keep their
    // places before the destination.
    EXPECT_TRUE(model.Optimise());
    EXPECT_EQ(Names(model), ",p,p,d");
  }
}

// A five-stop tour across Neubrandenburg (places of the OpenStreetMap extract of 2016).
// Bee-line distances in km, from the formula by hand:
//         Stn   Bur   Tro   Wei   Ost   Neu
//   Stn    -   7.46  5.31  3.91  2.58  8.14
//   Bur  7.46   -   11.92 10.08  5.93 11.71
//   Tro  5.31 11.92   -    7.16  5.99  5.33
//   Wei  3.91 10.08  7.16   -    6.45 11.45
//   Ost  2.58  5.93  5.99  6.45   -    6.86
//   Neu  8.14 11.71  5.33 11.45  6.86   -
// Optimise starts from Stn, Bur, Neu (7.46 + 11.71 = 19.17) and inserts in turn:
//   Tro: before Bur 5.31 + 11.92 + 11.71 = 28.94, before Neu 7.46 + 11.92 + 5.33 = 24.71 -> Stn Bur Tro Neu
//   Wei: 3.91 + 10.08 + 17.25 = 31.24, 10.08 + 7.16 + 12.79 = 30.03, 7.16 + 11.45 + 19.38 = 37.99
//        -> Stn Bur Wei Tro Neu
//   Ost: 2.58 + 5.93 + 22.57 = 31.08, 5.93 + 6.45 + 19.95 = 32.33, 6.45 + 5.99 + 22.87 = 35.31,
//        5.99 + 6.86 + 24.70 = 37.55 -> Stn Ost Bur Wei Tro Neu
TEST(TourPlanModelTest, OptimiseReordersTheStopsByCheapestInsertion) {
  TourPlanModel model;
  Fill(model, {TourPlanModelAt(53.562029, 13.261358, "Stn"), TourPlanModelAt(53.4997494, 13.303131, "Bur"), TourPlanModelAt(53.6066527, 13.2899543, "Tro"),
               TourPlanModelAt(53.5680899, 13.2029951, "Wei"), TourPlanModelAt(53.5529617, 13.2972874, "Ost"),
               TourPlanModelAt(53.5974269, 13.3692673, "Neu")});
  model.SetMode(TourPlanModel::kModeTour);
  // Index 3 is Wei both before and after the reordering.
  model.SetCurrentIndex(3);
  // Optimise overwrites the order in place and does not touch the snapshot, so the old order can
  // only come back from one saved beforehand.
  model.SaveSnapshot();
  EXPECT_TRUE(model.Optimise());
  EXPECT_EQ(Names(model), "Stn,Ost,Bur,Wei,Tro,Neu");
  EXPECT_EQ(model.GetCurrentIndex(), 3);
  EXPECT_TRUE(model.RestoreSnapshot()) << "the snapshot is untouched";
  EXPECT_EQ(Names(model), "Stn,Bur,Tro,Wei,Ost,Neu");

  // With a start, one stop and a destination there is nothing to reorder. The result is false and
  // the plan stays as it is, even though x lies beyond d.
  Fill(model, {OnLine(0, "s"), OnLine(9, "x"), OnLine(3, "d")});
  EXPECT_FALSE(model.Optimise()) << "three elements";
  EXPECT_EQ(Names(model), "s,x,d");
}

TEST(TourPlanModelTest, SnapshotAndUndo) {
  TourPlanModel model;
  // Restoring without a snapshot fails and leaves the plan empty, which is what the last index -1
  // means.
  EXPECT_FALSE(model.RestoreSnapshot()) << "no snapshot";
  EXPECT_EQ(model.GetLastIndex(), -1);
  Fill(model, {OnLine(0, "s"), OnLine(5, "d")});
  model.SetMode(TourPlanModel::kModeTour);
  model.SaveSnapshot();
  // Mode, elements and current index are all changed after saving. The first two come back; the
  // index does not belong to the snapshot and stays 4 even though the restored plan ends at 1.
  model.SetMode(TourPlanModel::kModeSingle);
  model.AddDestination(OnLine(2, "x"));
  model.SetCurrentIndex(4);
  EXPECT_TRUE(model.RestoreSnapshot());
  EXPECT_EQ(Names(model), "s,d");
  EXPECT_EQ(model.GetMode(), TourPlanModel::kModeTour);
  EXPECT_EQ(model.GetCurrentIndex(), 4) << "the current index is not touched";
  EXPECT_TRUE(model.RestoreSnapshot()) << "the snapshot stays";
  EXPECT_TRUE(model.DiscardSnapshot());
  EXPECT_FALSE(model.RestoreSnapshot());

  // A plan of more than 5000 km (as a file may bring it) comes back whole.
  model.RemoveAllElements();
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) model.AddDestination(TourPlanModelAt(53.5, 13.26, name));
  // SetElementAt does not check the length, so it can make a plan that AddDestination would not
  // have allowed: the leg from b to this point is over 10000 km.
  model.SetElementAt(2, TourPlanModelAt(-40, 13.26, "far"));
  ASSERT_FALSE(model.CanAddElement());
  model.SaveSnapshot();
  model.RemoveAllElements();
  // Restoring must not go through the length check. Taken over one by one, the elements would stop
  // after a, b and far, since three elements over 5000 km accept no fourth.
  EXPECT_TRUE(model.RestoreSnapshot());
  EXPECT_EQ(model.GetLastIndex(), 5);
  EXPECT_STREQ(model.GetElement(2)->GetName(), "far");
}

TEST(TourPlanModelTest, ElementOperations) {
  TourPlanModel model;
  Fill(model, {OnLine(0, "s"), OnLine(1, "a"), OnLine(2, "b")});
  EXPECT_EQ(model.GetElement(-1), nullptr);
  EXPECT_EQ(model.GetElement(3), nullptr);
  // Single mode ignores the stored index and takes the last element; tour mode uses the stored
  // one, 1 at first, which is the first stop after the start.
  EXPECT_EQ(model.GetCurrentIndex(), 2) << "single mode: the last";
  model.SetMode(TourPlanModel::kModeTour);
  EXPECT_EQ(model.GetCurrentIndex(), 1);
  // An index past the end is accepted. GetCurrentElement is what lowers it, here from 7 to 2, so
  // the order of the next two checks matters.
  model.SetCurrentIndex(7);
  EXPECT_STREQ(model.GetCurrentElement()->GetName(), "b");
  EXPECT_EQ(model.GetCurrentIndex(), 2) << "lowered to the last index";
  model.SetCurrentElement(OnLine(3, "c"));
  EXPECT_EQ(Names(model), "s,a,c");

  // The model swaps any two neighbours, the start included. Keeping the start in place is up to
  // the list screen's move commands.
  EXPECT_TRUE(model.MoveUp(1));
  EXPECT_EQ(Names(model), "a,s,c");
  EXPECT_TRUE(model.MoveDown(0));
  EXPECT_EQ(Names(model), "s,a,c");
  // The first element cannot go up, the last cannot go down, and an index past the end is refused;
  // each returns false.
  EXPECT_FALSE(model.MoveUp(0));
  EXPECT_FALSE(model.MoveDown(2));
  EXPECT_FALSE(model.MoveUp(3));

  EXPECT_TRUE(model.AllDestinationsValid());
  model.SetElementAt(0, DestinationRecord());
  EXPECT_FALSE(model.AllDestinationsValid()) << "tour mode: the start counts";
  model.SetMode(TourPlanModel::kModeSingle);
  EXPECT_TRUE(model.AllDestinationsValid()) << "single mode: the start does not";
  // Validity of a single element does not depend on the mode. A record without coordinates is
  // invalid until SetAsPosition turns it into a placeholder, which counts as valid.
  EXPECT_FALSE(model.IsElementValid(0));
  model.SetAsPosition(0);
  EXPECT_TRUE(model.IsElementValid(0));
  EXPECT_TRUE(model.IsDummy(0));
  model.UpdateDummyPositions(Position(50, 10));
  EXPECT_EQ(model.GetElement(0)->latitude, 50);
  EXPECT_EQ(model.GetElement(1)->latitude, OnLine(1, "").latitude) << "only placeholders";
  // Giving an element a position replaces the whole record, name included, but does not make it a
  // placeholder, so later position updates leave it alone.
  model.SetElementPosition(1, Position(51, 11));
  EXPECT_EQ(model.GetElement(1)->latitude, 51);
  EXPECT_STREQ(model.GetElement(1)->GetName(), "") << "cleared";
  EXPECT_FALSE(model.IsDummy(1));

  DestinationList list;
  list.AddCopy(OnLine(9, "old"));
  // The list's former content is replaced and the start is left out: three elements give two
  // destinations, with the plan's element 2 at list index 1.
  model.CopyDestinationsTo(list);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(1)->latitude, OnLine(3, "").latitude);

  // The invalid middle element goes, leaving the last index at 1. Index 5 is out of range and
  // removes nothing; removing 0 leaves a single element, too few for a valid plan.
  model.SetElementAt(1, DestinationRecord());
  model.RemoveInvalidElements();
  EXPECT_EQ(model.GetLastIndex(), 1);
  model.RemoveElement(5);
  model.RemoveElement(0);
  EXPECT_EQ(model.GetLastIndex(), 0);
  EXPECT_FALSE(model.AllDestinationsValid()) << "fewer than two";
}

}  // namespace
