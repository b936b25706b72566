// The scale bar: the round distance and the bar length for each kind of units, and the bar as
// painted in a fixture form built through the program's element factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/UnitManager.h"
#include "app/tests/support/MemorySettings.h"
#include "foundation/CriticalSection.h"
#include "mapview/MapElementMakers.h"
#include "mapview/MapViewModel.h"
#include "mapview/ScaleBar.h"
#include "mapview/ScaleElement.h"
#include "platform/MessageLoop.h"
#include "platform/Screen.h"
#include "render/MapViewSettings.h"
#include "support/GoldenScreen.h"
#include "support/GuidanceFormFixture.h"

namespace {

// The unit set-ups a row can ask for: kNone hands ScaleBar no UnitManager, kMetric one in metric
// mode, and kYards and kMiles an imperial one, told apart by the short-in-miles flag.
enum class ScaleElementUnits { kNone, kMetric, kYards, kMiles };

// At 4 metres per pixel, 60 pixels span 240 m; the round distance below that is 200 m, and 200 / 4
// gives a bar of 50 pixels. The bar may therefore end up shorter than minPixels.
struct ScaleCase {
  ScaleElementUnits units;
  std::uint32_t metresPerPixel;
  int minPixels;
  const char* label;
  int pixels;
};

TEST(ScaleBarTest, PicksARoundDistanceAndTheBarThatShowsIt) {
  // The imperial rows follow the same path: 16 m x 60 is 960 m or 1049 yards, the label becomes
  // 750 y, and 750 yards are about 686 m, which at 16 m per pixel round to 43 pixels.
  const ScaleCase cases[] = {
      {ScaleElementUnits::kNone, 4, 60, "200 m", 50},
      {ScaleElementUnits::kNone, 40, 60, "2 km", 50},
      {ScaleElementUnits::kNone, 30, 60, "1,5 km", 50},
      {ScaleElementUnits::kNone, 1, 10, "25 m", 25},       // below the first step: the bar is longer
      {ScaleElementUnits::kNone, 200, 60, "10 km", 50},    // 1000 after the step: one more power of ten
      {ScaleElementUnits::kMetric, 4, 60, "200 m", 50},
      {ScaleElementUnits::kMetric, 30, 60, "1,5 km", 50},
      {ScaleElementUnits::kMiles, 20, 100, "1 mls", 80},   // 2000 m: 1250 thousandths, one mile
      {ScaleElementUnits::kYards, 20, 100, "1 mls", 80},
      {ScaleElementUnits::kYards, 20, 60, "0,75 mls", 60}, // 1200 m: 750 thousandths, both decimals
      {ScaleElementUnits::kYards, 7, 143, "0,5 mls", 114},
      {ScaleElementUnits::kYards, 2, 60, "100 y", 46},     // 131 yards
      {ScaleElementUnits::kYards, 16, 60, "750 y", 43},    // 1049 yards are held below a thousand
      {ScaleElementUnits::kMiles, 4, 60, "0.12 mls", 50},  // 200 m in miles
  };
  MemorySettings settings;
  for (const ScaleCase& c : cases) {
    UnitManager units(settings, [](int) -> const char* { return nullptr; });
    // Both setters run for every row, so no row relies on what an earlier one left in the shared
    // settings.
    units.SetUnitMode(c.units == ScaleElementUnits::kYards || c.units == ScaleElementUnits::kMiles ? UnitManager::kImperial
                                                                            : UnitManager::kMetric);
    units.SetShortInMiles(c.units == ScaleElementUnits::kMiles);
    // A null manager must give the metric result: the rows for 4 and 30 metres per pixel stand
    // under both kNone and kMetric with equal labels and lengths.
    const ScaleBar bar = ScaleBar::Compute(c.metresPerPixel, c.minPixels, c.units == ScaleElementUnits::kNone ? nullptr : &units);
    EXPECT_EQ(bar.label, c.label) << c.metresPerPixel << " m/px over " << c.minPixels;
    EXPECT_EQ(bar.pixels, c.pixels) << c.label;
  }
  // The length comes from dividing by the metres per pixel, so a scale of zero needs an answer of
  // its own.
  EXPECT_EQ(ScaleBar::Compute(0, 60, nullptr).pixels, 0) << "no scale yet";
}

// A map view model that only has a rendered scale.
class ScaleOnly : public MapViewModel {
 public:
  explicit ScaleOnly(std::uint16_t scale) { rendered_.scale = scale; }
  void Update() override {}
  void Detach() override {}
  bool Attach() override { return true; }
  MapCanvasAdapter* GetFrontCanvas() override { return nullptr; }
  void DrawVehicle(SkinCanvas*, PerspectiveView*, const Point&, const MapViewSettings&) override {}
  MapViewModel* GetSelf() override { return this; }
  bool IsAttached() override { return true; }
  // Edits go straight into the settings handed out as rendered, which leaves EndEdit nothing to
  // do.
  MapViewSettings& BeginEdit() override { return rendered_; }
  void EndEdit() override {}
  MapViewSettings& GetRenderedSettings(MapViewSettings& out) override {
    out.Assign(rendered_);
    return out;
  }
  bool SetViewSize(int, int) override { return false; }
  Point& GetBitmapOffset(Point& out, const MapViewSettings&, MapCanvasAdapter*) override { return out; }
  GpsFix& GetVehicleFix(GpsFix& out) override { return out; }
  GpsFix& GetRawFix() override { return fix_; }
  bool ShowsRawPosition() override { return false; }
  CriticalSection& GetVehicleLock() override { return lock_; }

 private:
  MapViewSettings rendered_;
  GpsFix fix_;
  CriticalSection lock_;
};

inline const char kScaleForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  Map
  {
    coordinates : 0,0,320,240; bgcolor : 0,128,0; bgmode : opaque;
    Scale
    {
      class : SCALEelement; id : 2; coordinates : 10,180,130,50;
      ypostext : 0; yposscale : 30; minsizescale : 60; textcolor : 0,0,0; bgcolor : 0,128,0; bgmode : opaque;
    }
  }
}
)";

class ScaleElementTest : public GuidanceFormFixture {};

TEST_F(ScaleElementTest, PaintsTheBarInThirdsCentredInTheElement) {
  SkinHost& host = MakeGuidanceHost(kScaleForms, [](AppElementFactory& factory) { AddMapElementMakers(factory); });
  ASSERT_TRUE(host.OpenForm("Map", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* scale = dynamic_cast<ScaleElement*>(host.FindElement("Map", 2));
  ASSERT_NE(scale, nullptr) << "the class name in any letter case";
  const int x = scale->GetScreenX();
  const int y = scale->GetScreenY() + 30;
  // The bar is centred: with the form's width of 130, (130 - 50 - 1) / 2 is 39, the half pixel
  // dropped. The 50 is the expected bar length and has to follow any change of the state's scale
  // or of minsizescale.
  const int j = (scale->GetWidth() - 50 - 1) / 2;
  const ce::COLORREF black = ce::RGB(0, 0, 0);
  // White as a 5:6:5 surface returns it: red and blue lose their low three bits and green its low
  // two. Black and the green of 0x80 have none of those bits set and read back unchanged.
  const ce::COLORREF white = ce::RGB(0xF8, 0xFC, 0xF8);
  ce::RunUntilIdle();
  const ce::COLORREF green = ce::RGB(0, 0x80, 0);
  EXPECT_EQ(ScreenPixelAt(x + j + 2, y + 1), green) << "no bar without a state";
  ScaleOnly state(4);  // 200 m over 50 pixels
  scale->SetState(&state);
  scale->Invalidate();
  ce::RunUntilIdle();
  // A third of the bar is about 17 pixels, so offsets 2, 25 and 48 fall into the first, middle and
  // last third. Offset 60 is past the bar but, at 39 + 60 = 99 of 130, still inside the element.
  EXPECT_EQ(ScreenPixelAt(x + j + 2, y + 1), black);
  EXPECT_EQ(ScreenPixelAt(x + j + 25, y + 1), white) << "the middle third";
  EXPECT_EQ(ScreenPixelAt(x + j + 48, y + 2), black);
  EXPECT_EQ(ScreenPixelAt(x + j + 60, y + 1), green) << "the bar ends after 50 pixels";
  // The state is a local of this test while the element belongs to the form, so the pointer is
  // taken back before the state is destroyed.
  scale->SetState(nullptr);
}

}  // namespace
