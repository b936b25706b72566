// The compass roses: the bitmap compass's state for a heading, the whole-degree sine the drawn
// rose is laid out with, and the bitmap compass made by the program's element factory following
// its heading observable.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/SinDegrees.h"
#include "mapview/CompassBitmapElement.h"
#include "mapview/CompassPrimitiveElement.h"
#include "mapview/HeadingObservable.h"
#include "mapview/MapElementMakers.h"
#include "platform/MessageLoop.h"
#include "platform/Screen.h"
#include "support/GoldenScreen.h"
#include "support/GuidanceFormFixture.h"

namespace {

// The states split the circle evenly and count against the heading: with 8 states a step is 45
// degrees, so 90 is two steps and gives 8 - 2 = 6. The heading goes to the nearest step, hence 22
// still gives 0 and 23 gives 7. At the top 338 rounds to a full turn, which is state 0 again, not
// 8. Negative headings and those past a turn wrap first: -90 is 270, six steps, state 2.
TEST(CompassBitmapElementTest, PicksTheStateThatPutsTheHeadingUp) {
  const struct {
    int heading;
    int state;
  } cases[] = {{0, 0}, {22, 0}, {23, 7}, {90, 6}, {180, 4}, {338, 0}, {-90, 2}, {720, 0}, {-360, 0}, {360, 0}};
  for (const auto& c : cases) EXPECT_EQ(CompassBitmapElement::StateForHeading(c.heading, 8), c.state) << c.heading;
  EXPECT_EQ(CompassBitmapElement::StateForHeading(90, 0), 0) << "no states";
}

// Angles outside one turn come back to it, in both directions: 450 counts as 90. The tolerance
// allows for floating point, where the sine of a multiple of pi need not be exactly 0.
TEST(SinDegreesTest, AnyWholeAngle) {
  const struct {
    int degrees;
    double sine;
  } cases[] = {{90, 1.0}, {270, -1.0}, {-90, -1.0}, {450, 1.0}, {360, 0.0}, {-720, 0.0}, {30, 0.5}, {210, -0.5}};
  for (const auto& c : cases) EXPECT_NEAR(SinDegrees(c.degrees), c.sine, 1e-12) << c.degrees;
}

// Class names differ in letter case on purpose. Wide has no FgColorByInvalidGPS and must take blue
// from its form, while Narrow overrides it with green.
inline const char kCompassForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  Map
  {
    coordinates : 0,0,320,240;
    Rose { class : compassbitmapelement; id : 3; coordinates : 10,10,60,60; states : 8; }
  }
  Drawn
  {
    coordinates : 0,0,320,240; bgcolor : 255,255,255; bgmode : opaque; FgColorByInvalidGPS : 0,0,255;
    Wide
    {
      class : COMPASSPRIMITIVEELEMENT; id : 4; coordinates : 0,0,100,120; bgcolor : 255,255,255;
      sizebigpointofcompass : 10; sizesmallpointofcompass : 6; fgcolor : 255,0,0;
    }
    Narrow
    {
      class : CompassPrimitiveElement; id : 5; coordinates : 200,0,30,120; bgcolor : 255,255,255;
      sizebigpointofcompass : 10; fgcolor : 255,0,0; FgColorByInvalidGPS : 0,255,0;
    }
  }
}
)";

class CompassElementTest : public GuidanceFormFixture {};

TEST_F(CompassElementTest, TheBitmapCompassFollowsItsHeadingObservable) {
  SkinHost& host = MakeGuidanceHost(kCompassForms, [](AppElementFactory& factory) { AddMapElementMakers(factory); });
  ASSERT_TRUE(host.OpenForm("Map", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  // The cast gives null for a missing element as well as for one of another class, so the
  // assertion below covers both.
  auto* rose = dynamic_cast<CompassBitmapElement*>(host.FindElement("Map", 3));
  ASSERT_NE(rose, nullptr) << "the class name in any letter case";
  ASSERT_EQ(rose->GetStateCount(), 8);
  HeadingObservable heading;
  heading.Attach(&rose->GetObserver());
  heading.SetDisplayedHeading(90);
  heading.NotifyObservers();
  ce::RunUntilIdle();
  rose->Paint();
  EXPECT_EQ(rose->GetState(), 6);
  heading.Detach(&rose->GetObserver());
  rose->Paint();
  EXPECT_EQ(rose->GetState(), 6) << "detached, the rose stays where it was";
}

TEST_F(CompassElementTest, TheDrawnRoseTakesTheInvalidColourUntilTheFixIsValid) {
  SkinHost& host = MakeGuidanceHost(kCompassForms, [](AppElementFactory& factory) { AddMapElementMakers(factory); });
  ASSERT_TRUE(host.OpenForm("Drawn", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* wide = dynamic_cast<CompassPrimitiveElement*>(host.FindElement("Drawn", 4));
  auto* narrow = dynamic_cast<CompassPrimitiveElement*>(host.FindElement("Drawn", 5));
  ASSERT_NE(wide, nullptr) << "the class name in any letter case";
  ASSERT_NE(narrow, nullptr);
  // The pixel checks below rest on these numbers: the north disc is centred at y = 55 - 30 = 25,
  // and x = 50 is half of the width of 100.
  const CompassPrimitiveElement::Layout layout = wide->GetLayout();
  EXPECT_EQ(layout.size, 10);
  EXPECT_EQ(layout.radius, 30);
  EXPECT_EQ(layout.centreY, 55);
  EXPECT_EQ(wide->GetInvalidColour().blue, 255) << "taken from the parent";
  EXPECT_EQ(narrow->GetInvalidColour().green, 255) << "its own comes first";
  // A width of 30 leaves no room for a ring, which the layout tells by a negative radius.
  EXPECT_LT(narrow->GetLayout().radius, 0);

  HeadingObservable heading;
  heading.Attach(&wide->GetObserver());
  heading.Attach(&narrow->GetObserver());
  heading.SetDisplayedHeading(0);
  heading.NotifyObservers();
  ce::RunUntilIdle();
  const int x = wide->GetScreenX();
  const int y = wide->GetScreenY();
  // Colours read back from the screen have lost their low bits: 255 comes back as 0xF8 in red and
  // blue, and as 0xFC in green.
  EXPECT_EQ(ScreenPixelAt(x + 50, y + 25), ce::RGB(0, 0, 0xF8)) << "the north disc, without a valid fix";
  EXPECT_EQ(ScreenPixelAt(x + 50, y + 45), ce::RGB(0xF8, 0, 0)) << "the inner pointer keeps its fill";
  heading.SetFixValid(true);
  heading.NotifyObservers();
  ce::RunUntilIdle();
  EXPECT_EQ(ScreenPixelAt(x + 50, y + 25), ce::RGB(0xF8, 0, 0));
  // Too narrow for a ring: only the pointers.
  const int nx = narrow->GetScreenX();
  const int ny = narrow->GetScreenY();
  const int cx = narrow->GetWidth() / 2;
  EXPECT_EQ(ScreenPixelAt(nx + cx, ny + 45), ce::RGB(0xF8, 0, 0));
  // This is the form's white background as the screen returns it.
  EXPECT_EQ(ScreenPixelAt(nx + cx, ny + 25), ce::RGB(0xF8, 0xFC, 0xF8)) << "no point where the north disc would be";
  heading.Detach(&wide->GetObserver());
  heading.Detach(&narrow->GetObserver());
}

}  // namespace
