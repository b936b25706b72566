// The element data sources bound to the engine through the program's element factory: each source
// registered once with the snapshot, detached for null with the elements keeping their last
// state, no listener left after the screen component's order, and source switches while the
// engine's writer thread updates (no deadlock; run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <string>

#include "foundation/CriticalSection.h"
#include "mapview/ManouevreDistanceElement.h"
#include "platform/MessageLoop.h"
#include "routing/GuidanceTextItem.h"
#include "support/GuidanceFormFixture.h"

namespace {

SnapshotValues OnRoute(std::int32_t metres, const char* nextRoad) {
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  values.countryCode = 49;
  values.manoeuvreDistance = metres;
  values.manoeuvreDistanceValid = 1;
  values.manoeuvreArms = 0x1101;
  values.manoeuvreExit = 12;
  values.manoeuvreFamily = 1;
  values.displayNamesNext = {GuidanceTextItem(nextRoad, 0)};
  return values;
}

class ElementDataSourcesTest : public GuidanceFormFixture {
 protected:
  std::string SignName() {
    SignpostObservable& signs = sources_.GetSignpostDataSource().GetObservable();
    LockGuard guard(signs.GetLock());
    const char* name = signs.GetSignRecord().GetText(SignpostRecord::kName);
    return name != nullptr ? name : "(none)";
  }
  std::uint32_t ExitLeg() {
    GpsStatusObservable& status = sources_.GetGpsStatusModel().GetObservable();
    LockGuard guard(status.GetLock());
    return status.GetExitLeg();
  }
};

TEST_F(ElementDataSourcesTest, TheSameEngineTwiceRegistersEachSourceOnce) {
  AppElementFactory factory;
  sources_.Register(factory);
  EXPECT_EQ(info_.GetListenerCount(), 0);
  factory.SetNavigationSource(&engine_);
  factory.SetNavigationSource(&engine_);
  EXPECT_EQ(info_.CountListener(&sources_.GetSignpostDataSource()), 1);
  EXPECT_EQ(info_.CountListener(&sources_.GetGpsStatusModel()), 1);
  EXPECT_EQ(info_.GetListenerCount(), 2);
  EXPECT_EQ(factory.GetNavigationSource(), &engine_);

  // A second engine takes them over.
  GuidanceInfo other;
  FakeEngine second;
  second.guidance = &other;
  factory.SetNavigationSource(&second);
  EXPECT_EQ(info_.GetListenerCount(), 0);
  EXPECT_EQ(other.GetListenerCount(), 2);
  factory.SetNavigationSource(nullptr);
  EXPECT_EQ(other.GetListenerCount(), 0);
}

TEST_F(ElementDataSourcesTest, NullDetachesBothAndTheyKeepTheirLastState) {
  AppElementFactory factory;
  sources_.Register(factory);
  factory.SetNavigationSource(&engine_);
  writer_.Write(OnRoute(300, "Nordring"));
  EXPECT_EQ(SignName(), "Nordring");
  EXPECT_EQ(ExitLeg(), 12u);

  factory.SetNavigationSource(nullptr);
  EXPECT_EQ(info_.GetListenerCount(), 0);
  SnapshotValues later = OnRoute(200, "Suedring");
  later.manoeuvreExit = 4;
  writer_.Write(later);
  EXPECT_EQ(SignName(), "Nordring");
  EXPECT_EQ(ExitLeg(), 12u);
}

TEST_F(ElementDataSourcesTest, TheScreenComponentsOrderLeavesNoListenerOnTheSnapshot) {
  // Engine before the forms, the forms go with the host, null at the end.
  SkinHost& host = MakeGuidanceHost();
  ASSERT_TRUE(host.OpenForm("Guidance", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  ASSERT_NE(dynamic_cast<ManouevreDistanceElement*>(host.FindElement("Guidance", 1)), nullptr);
  EXPECT_EQ(info_.GetListenerCount(), 3) << "both sources and the distance box";
  writer_.Write(OnRoute(300, "Nordring"));
  ce::RunUntilIdle();
  host.Exit();
  EXPECT_EQ(info_.GetListenerCount(), 2);
  host.GetAppElementFactory().SetNavigationSource(nullptr);
  EXPECT_EQ(info_.GetListenerCount(), 0);
  // The host was made and exited without an engine too: nothing registers.
}

TEST_F(ElementDataSourcesTest, SourcesSwitchWhileTheWriterUpdates) {
  SkinHost& host = MakeGuidanceHost();
  ASSERT_TRUE(host.OpenForm("Guidance", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* element = dynamic_cast<ManouevreDistanceElement*>(host.FindElement("Guidance", 1));
  ASSERT_NE(element, nullptr);
  AppElementFactory& factory = host.GetAppElementFactory();
  constexpr int kRounds = 200;
  for (int round = 0; round < kRounds; ++round) {
    SnapshotValues values = OnRoute(100 + round * 10, round % 2 ? "Nordring" : "Suedring");
    values.manoeuvreExit = static_cast<std::int8_t>(round % 16);
    values.hasLanes = 1;
    values.lanes = {{1, static_cast<std::uint8_t>(round % 8), 0}, {2, 8, 0}, {3, 8, 1}};
    writer_.Post(values);
    factory.SetNavigationSource(round % 3 == 0 ? nullptr : &engine_);
    if (round % 10 == 0) ce::RunUntilIdle();  // paints read the observables under their locks
  }
  factory.SetNavigationSource(&engine_);
  writer_.WaitIdle();
  writer_.Write(OnRoute(450, "Ostring"));
  ce::RunUntilIdle();
  EXPECT_EQ(SignName(), "Ostring");
  EXPECT_EQ(element->GetDistanceText(), "450 m");
  EXPECT_EQ(info_.GetListenerCount(), 3);
}

}  // namespace
