// The signpost data source over a real guidance snapshot filled by the test writer: which road
// each record shows on and off a route, the road number taken off the name, and notifications
// only for updates that changed a record.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "foundation/CriticalSection.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/SignpostDataSource.h"
#include "routing/GuidanceTextItem.h"
#include "support/SnapshotWriter.h"

namespace {

class SignpostDataSourceCountingObserver : public AttachableObserver {
 public:
  void Update() override { ++updates; }
  std::atomic<int> updates{0};
};

GuidanceNameItem Number(const char* text, int roadClass) {
  GuidanceNameItem item;
  item.text = text;
  item.value = roadClass;
  item.flag = 1;
  return item;
}

std::string Text(const SignpostRecord& record, SignpostRecord::Text which) {
  const char* text = record.GetText(which);
  return text != nullptr ? text : "(none)";
}

class SignpostDataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.Attach(&info_);
    source_.GetObservable().Attach(&counter_);
  }
  void TearDown() override {
    source_.GetObservable().Detach(&counter_);
    source_.Attach(nullptr);
  }

  // Copies of both records, read under the observable's lock.
  void Read(SignpostRecord& sign, SignpostRecord& current) {
    SignpostObservable& observable = source_.GetObservable();
    LockGuard guard(observable.GetLock());
    sign.Assign(observable.GetSignRecord());
    current.Assign(observable.GetCurrentRoadRecord());
  }

  GuidanceInfo info_;
  SnapshotWriter writer_{info_};
  SignpostDataSource source_;
  SignpostDataSourceCountingObserver counter_;
};

TEST_F(SignpostDataSourceTest, OffARouteTheSignShowsTheCurrentRoadWithoutItsNumber) {
  struct Case {
    const char* name;
    const char* number;
    const char* shown;
  };
  const Case cases[] = {
      {"A7 Nordring", "A7", "Nordring"},
      {"A7", "A7", "(none)"},
      {"A70", "A7", "(none)"},  // the number is a prefix; the next character goes with it
      {"B7", "A7", "B7"},
      {"a7 Nordring", "A7", "Nordring"},
      {"A", "A7", "A"},  // shorter than the number
      {"Nordring", "", "Nordring"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with number " + c.number);
    SnapshotValues values;
    values.countryCode = 49;
    values.displayNames = {GuidanceTextItem(c.name, 0)};
    if (*c.number != '\0') values.typedNames = {Number(c.number, 2)};
    writer_.Write(values);
    SignpostRecord sign, current;
    Read(sign, current);
    EXPECT_EQ(Text(sign, SignpostRecord::kName), c.shown);
    EXPECT_EQ(Text(sign, SignpostRecord::kNumber), *c.number ? c.number : "(none)");
    EXPECT_EQ(Text(sign, SignpostRecord::kDisplayNumber), *c.number ? c.number : "(none)");
    EXPECT_EQ(sign.GetKey(), *c.number ? 4902 : 4900);
    // The current-road record stays empty off a route: class 0, key country x 100.
    EXPECT_EQ(Text(current, SignpostRecord::kName), "(none)");
    EXPECT_EQ(Text(current, SignpostRecord::kNumber), "(none)");
    EXPECT_EQ(current.GetKey(), 4900);
  }
}

TEST_F(SignpostDataSourceTest, OnARouteTheSignShowsTheNextRoadAndTheCurrentRecordTheRoadDriven) {
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.countryCode = 49;
  values.displayNames = {GuidanceTextItem("B27 Hauptstrasse", 0)};
  values.typedNames = {Number("B27", 3)};
  values.displayNamesNext = {GuidanceTextItem("Nordring", 0)};
  values.typedNamesNext = {Number("A7", 2)};
  values.typedNamesNext.front().secondText = "A 7";
  values.nextDirectionText = "Hamburg";
  writer_.Write(values);
  SignpostRecord sign, current;
  Read(sign, current);
  EXPECT_EQ(Text(sign, SignpostRecord::kName), "Nordring");
  EXPECT_EQ(Text(sign, SignpostRecord::kNumber), "A7");
  EXPECT_EQ(Text(sign, SignpostRecord::kDisplayNumber), "A 7");
  EXPECT_EQ(Text(sign, SignpostRecord::kSignText), "Hamburg");
  EXPECT_EQ(sign.GetKey(), 4902);
  EXPECT_EQ(Text(current, SignpostRecord::kName), "B27 Hauptstrasse") << "the current road keeps its number";
  EXPECT_EQ(Text(current, SignpostRecord::kSignText), "(none)");
  EXPECT_EQ(current.GetKey(), 4903);

  // Without a direction text the sign has none; a next-street text that differs only in letter
  // case gives the name its spelling.
  values.nextDirectionText.clear();
  values.nextStreetName = "NORDRING";
  writer_.Write(values);
  Read(sign, current);
  EXPECT_EQ(Text(sign, SignpostRecord::kSignText), "(none)");
  EXPECT_EQ(Text(sign, SignpostRecord::kName), "NORDRING");
  // A next-street text naming another road does not replace the name.
  values.nextStreetName = "Suedring";
  writer_.Write(values);
  Read(sign, current);
  EXPECT_EQ(Text(sign, SignpostRecord::kName), "Nordring");

  // Leaving the route empties the current-road record.
  values.guidanceRunning = 0;
  writer_.Write(values);
  Read(sign, current);
  EXPECT_EQ(Text(sign, SignpostRecord::kName), "Hauptstrasse");
  EXPECT_EQ(sign.GetKey(), 4903);
  EXPECT_EQ(Text(current, SignpostRecord::kName), "(none)");
  EXPECT_EQ(current.GetKey(), 4900);
}

TEST_F(SignpostDataSourceTest, OnlyUpdatesThatChangeARecordReachTheObservers) {
  SnapshotValues values;
  values.countryCode = 49;
  values.displayNames = {GuidanceTextItem("A7 Nordring", 0)};
  values.typedNames = {Number("A7", 2)};
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 1);
  writer_.Write(values);
  values.targetDistance = 1200;  // not a signpost value
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 1);
  // A change of class alone is a change.
  values.typedNames = {Number("A7", 3)};
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 2);
  // The country alone selects other colours but changes no record.
  values.countryCode = 43;
  writer_.Write(values);
  EXPECT_EQ(counter_.updates, 2);
  SignpostRecord sign, current;
  Read(sign, current);
  EXPECT_EQ(sign.GetKey(), 4303);
  {
    SignpostObservable& observable = source_.GetObservable();
    LockGuard guard(observable.GetLock());
    EXPECT_FALSE(observable.HasChanged());
  }
}

TEST_F(SignpostDataSourceTest, ASnapshotThatGoesIsForgotten) {
  auto info = std::make_unique<GuidanceInfo>();
  SignpostDataSource source;
  source.Attach(info.get());
  source.Attach(info.get());
  EXPECT_EQ(info->CountListener(&source), 1);
  info.reset();
  EXPECT_EQ(source.GetSource(), nullptr);
}

}  // namespace
