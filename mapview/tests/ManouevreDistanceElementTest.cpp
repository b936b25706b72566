// The distance box in a fixture form built through the program's element factory, over a
// guidance snapshot that the test writer fills on its own thread: its text, its box in the
// signpost colours (kept as a reviewed picture), and hiding for good once there is no distance.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/CriticalSection.h"
#include "mapview/ManouevreDistanceElement.h"
#include "mapview/SignpostStyleTable.h"
#include "platform/MessageLoop.h"
#include "platform/Screen.h"
#include "routing/GuidanceTextItem.h"
#include "support/GoldenScreen.h"
#include "support/GuidanceFormFixture.h"
#include "support/ScreenPixels.h"

namespace {

// On a route in Germany: the current road has no number, the next one is the B27 (class 3).
SnapshotValues OnTheB27(std::int32_t metres) {
  SnapshotValues values;
  values.guidanceRunning = 1;
  values.hasRoute = 1;
  values.countryCode = 49;
  values.manoeuvreDistance = metres;
  values.manoeuvreDistanceValid = 1;
  values.displayNamesNext = {GuidanceTextItem("B27 Hauptstrasse", 0)};
  GuidanceNameItem number;
  number.text = "B27";
  number.value = 3;
  number.flag = 1;
  values.typedNamesNext = {number};
  return values;
}

class ManouevreDistanceElementTest : public GuidanceFormFixture {
 protected:
  ManouevreDistanceElement* OpenDistance() {
    SkinHost& host = MakeGuidanceHost();
    EXPECT_TRUE(host.OpenForm("Guidance", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    auto* element = dynamic_cast<ManouevreDistanceElement*>(host.FindElement("Guidance", 1));
    EXPECT_NE(element, nullptr);
    return element;
  }
};

TEST_F(ManouevreDistanceElementTest, ShowsTheDistanceToTheManoeuvreOrToTheRoute) {
  ManouevreDistanceElement* element = OpenDistance();
  ASSERT_NE(element, nullptr);
  struct Case {
    const char* name;
    SnapshotValues values;
    const char* text;
  };
  SnapshotValues offRoute = OnTheB27(350);
  offRoute.guidanceRunning = 0;
  offRoute.targetDistance = 1234;
  offRoute.targetDistanceValid = 1;
  SnapshotValues offRouteUnknown = offRoute;
  offRouteUnknown.targetDistanceValid = 0;
  SnapshotValues unknown = OnTheB27(350);
  unknown.manoeuvreDistanceValid = 0;
  const Case cases[] = {
      {"350 m ahead", OnTheB27(350), "350 m"},
      {"9974 m ahead", OnTheB27(9974), "10.0km"},
      {"off the route", offRoute, "1.2 km"},
      {"off the route, distance unknown", offRouteUnknown, ""},
      {"on the route, distance unknown", unknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writer_.Write(c.values);
    EXPECT_EQ(element->GetDistanceText(), c.text);
  }
  // In yards with an imperial unit manager.
  units_.SetUnitMode(UnitManager::kImperial);
  writer_.Write(OnTheB27(974));
  EXPECT_EQ(element->GetDistanceText(), "1050y");
  // A notification without a snapshot changes nothing.
  element->OnGuidanceUpdate(nullptr, nullptr);
  EXPECT_EQ(element->GetDistanceText(), "1050y");
}

TEST_F(ManouevreDistanceElementTest, PaintsItsBoxInTheSignpostColours) {
  ManouevreDistanceElement* element = OpenDistance();
  ASSERT_NE(element, nullptr);
  writer_.Write(OnTheB27(350));
  ce::RunUntilIdle();
  ASSERT_TRUE(element->IsVisible());
  // A German B road on the sign, no number on the road driven: yellow with a black border.
  const int x = element->GetScreenX();
  const int y = element->GetScreenY();
  EXPECT_EQ(PixelAt(x + 10, y + 14), Shown(255, 238, 0));
  EXPECT_EQ(PixelAt(x + 50, y + 1), Shown(0, 0, 0)) << "the border, inset by its width";
  EXPECT_EQ(GoldenScreenDifferences("distance_box_b_road.png"), 0);
}

TEST_F(ManouevreDistanceElementTest, WithoutAStyleTableTheBoxHasTheElementsOwnColours) {
  ManouevreDistanceElement* element = OpenDistance();
  ASSERT_NE(element, nullptr);
  element->SetStyleTable(nullptr);
  writer_.Write(OnTheB27(350));
  ce::RunUntilIdle();
  const int x = element->GetScreenX();
  const int y = element->GetScreenY();
  EXPECT_EQ(PixelAt(x + 10, y + 14), Shown(0, 255, 255));
  EXPECT_EQ(PixelAt(x + 50, y + 3), Shown(255, 0, 255));
}

TEST_F(ManouevreDistanceElementTest, HidesOnAnEmptyTextAndStaysHidden) {
  ManouevreDistanceElement* element = OpenDistance();
  ASSERT_NE(element, nullptr);
  writer_.Write(OnTheB27(350));
  ce::RunUntilIdle();
  EXPECT_TRUE(element->IsVisible());
  SnapshotValues unknown = OnTheB27(350);
  unknown.manoeuvreDistanceValid = 0;
  writer_.Write(unknown);
  ce::RunUntilIdle();
  EXPECT_FALSE(element->IsVisible());
  const int x = element->GetScreenX();
  const int y = element->GetScreenY();
  EXPECT_EQ(PixelAt(x + 10, y + 14), Shown(40, 40, 40)) << "the form shows through";
  writer_.Write(OnTheB27(200));
  ce::RunUntilIdle();
  EXPECT_FALSE(element->IsVisible()) << "only the screen that holds it shows it again";
  EXPECT_EQ(element->GetDistanceText(), "200 m");
}

}  // namespace
