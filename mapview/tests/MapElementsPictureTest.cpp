// The map screen's elements together at 480 x 272, with the default skin's pictures: the map
// (a fake render in one colour) with the car, the scale bar, the bitmap and the drawn compass rose
// and the north arrow, their heading turned by fixes handed to the position manager. Kept as a
// reviewed picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/frame/PositionManager.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/TimerManager.h"
#include "graphics/surface/Surface.h"
#include "mapview/CompassBitmapElement.h"
#include "mapview/CompassPrimitiveElement.h"
#include "mapview/HeadingSource.h"
#include "mapview/MapElementMakers.h"
#include "mapview/MapViewElement.h"
#include "mapview/MapViewState.h"
#include "mapview/ScaleElement.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Png.h"
#include "skin/NStateIcon.h"
#include "support/FakeMapRenderEngine.h"
#include "support/GoldenScreen.h"
#include "support/GuidanceFormFixture.h"
#include "tools/skingen/MapArtwork.h"

namespace {

// The sizes of the default skin at 480 x 272.
inline const char kPictureForms[] = R"(Fonts { 0 : "Tahoma,14,700"; 1 : "Tahoma,11,700"; }
Skins
{
  Map
  {
    coordinates : 0,0,480,272;
    View
    {
      class : MapView; id : 42; coordinates : 0,0,480,272;
      VehicleBitmapStates2D : 16; VehicleBitmap2D : "Vehicle2D_Car.png,0,0,28,28,-14,-14,255,0,255";
    }
    Scale
    {
      class : ScaleElement; id : 31337; coordinates : 8,228,120,36; ypostext : 0; yposscale : 24;
      minsizescale : 60; textcolor : 0,0,0; bgcolor : 255,255,255; font : 1;
    }
    Rose
    {
      class : CompassBitmapElement; id : 3; coordinates : 416,8,56,56; states : 16;
      bitmapreference : "CompassRose.png,0,0,56,56,0,0,255,0,255";
    }
    Drawn
    {
      class : CompassPrimitiveElement; id : 4; coordinates : 372,76,100,120; bgcolor : 255,255,255;
      sizebigpointofcompass : 10; sizesmallpointofcompass : 6; fgcolor : 40,40,48;
      fontbigpointofcompass : 1; FgColorByInvalidGPS : 160,160,160;
    }
    North
    {
      class : nstateicon; id : 5; coordinates : 8,8,28,28; states : 8; bgmode : transparent;
      bitmapreference1 : "NorthArrow.png,0,0,28,28,0,0,255,0,255";
      bitmapreference2 : "NorthArrow.png,0,28,28,28,0,0,255,0,255";
      bitmapreference3 : "NorthArrow.png,0,56,28,28,0,0,255,0,255";
      bitmapreference4 : "NorthArrow.png,0,84,28,28,0,0,255,0,255";
      bitmapreference5 : "NorthArrow.png,0,112,28,28,0,0,255,0,255";
      bitmapreference6 : "NorthArrow.png,0,140,28,28,0,0,255,0,255";
      bitmapreference7 : "NorthArrow.png,0,168,28,28,0,0,255,0,255";
      bitmapreference8 : "NorthArrow.png,0,196,28,28,0,0,255,0,255";
    }
  }
}
)";

// Text ids 7600 to 7607 run clockwise from north in steps of 45 degrees. The test hands them to
// WriteSkin behind the area texts.
constexpr const char* kCompassTexts = R"(7600 : "N"; 7601 : "NE"; 7602 : "E"; 7603 : "SE"; 7604 : "S"; 7605 : "SW"; 7606 : "W"; 7607 : "NW";)";

// A null surface returns false before its bitmap handle is asked for, so a strip that could not be
// drawn fails the caller's assertion instead of crashing.
bool Write(const SurfacePtr& surface, const std::string& path) {
  return surface != nullptr && ce::WriteBitmapPng(surface->GetBitmapHandle(), path);
}

class MapElementsPictureTest : public GuidanceFormFixture {
 protected:
  // The base fixture runs first, so that the 480 x 272 device set here is the one in force when
  // the form is opened. The platform caches are reset after the change, not before it.
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    ce::DeviceConfig device;
    device.screenWidth = 480;
    device.screenHeight = 272;
    device.workArea = {0, 0, 480, 272};
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
    // Drops a timer manager that an earlier test may have left, so this test starts without old
    // timers.
    TimerManager::DestroyInstance();
  }
  // Undoes SetUp in reverse: timers first, then the invoker with its hidden window, and the base
  // fixture last.
  void TearDown() override {
    TimerManager::DestroyInstance();
    MainThreadInvoker::Instance()->Destroy();
    GuidanceFormFixture::TearDown();
  }

  // Not used by name. As a member it exists from before SetUp until after TearDown.
  ce::TestClock clock_;
};

TEST_F(MapElementsPictureTest, MapScaleBarAndCompassesTurnedByTheFixes) {
  const std::string folder = device_.HostFolder() + "/Skins";
  std::filesystem::create_directories(folder);
  // The three pictures must lie in the Skins folder under the names the skin text uses before the
  // form is opened. The sizes must agree with it too: a car of 28 pixels has the offset -14, half
  // its size, which centres it on its position.
  ASSERT_TRUE(Write(DrawVehicleStrip(VehicleArt::kCar, false, 28), folder + "/Vehicle2D_Car.png"));
  ASSERT_TRUE(Write(DrawCompassStrip(56), folder + "/CompassRose.png"));
  ASSERT_TRUE(Write(DrawNorthArrowStrip(28), folder + "/NorthArrow.png"));
  WriteSkin(std::string(kAreaTexts) + " " + kCompassTexts, kPictureForms);
  host_ = std::make_unique<SkinHost>(&settings_);
  // The makers are added before Init and OpenForm, so that the map's own element classes are known
  // when the skin's form is built.
  AddMapElementMakers(host_->GetAppElementFactory());
  ASSERT_TRUE(host_->Init());
  ASSERT_TRUE(host_->OpenForm("Map", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* map = dynamic_cast<MapViewElement*>(host_->FindElement("Map", 42));
  auto* scale = dynamic_cast<ScaleElement*>(host_->FindElement("Map", 31337));
  auto* rose = dynamic_cast<CompassBitmapElement*>(host_->FindElement("Map", 3));
  auto* drawn = dynamic_cast<CompassPrimitiveElement*>(host_->FindElement("Map", 4));
  auto* north = dynamic_cast<NStateIcon*>(host_->FindElement("Map", 5));
  // A cast gives null for a missing id as well as for an element of another class, so this one
  // check covers both.
  ASSERT_TRUE(map && scale && rose && drawn && north);

  FakeMapRenderEngine engine;
  // The north arrow of this form.
  class State : public MapViewState {
   public:
    // The arrow belongs to the form in the host; the state only keeps a pointer to it and must not
    // outlive the form's use of it.
    State(SettingsAccess* settings, NStateIcon* arrow) : MapViewState(settings), arrow_(arrow) {}
    NStateIcon* FindNorthArrow() override { return arrow_; }

   private:
    NStateIcon* arrow_;
  } state(&settings_, north);
  state.SetRenderEngine(&engine);
  state.SetMapElement(map);
  state.SetViewOptions(false, false);
  // The map stands still: the picture shows the bitmap where it was rendered.
  state.SetTracking(false);
  state.SetForceRender();
  map->SetState(&state);
  scale->SetState(&state);
  scale->SetUnitManager(&units_);
  ASSERT_TRUE(state.Attach());
  {
    // BeginEdit hands out the pending settings by reference, and EndEdit closes the edit. Both
    // values have to be in place before Update below asks for the render.
    MapViewSettings& view = state.BeginEdit();
    view.scale = 4;
    view.heading = 60;
    state.EndEdit();
  }
  state.Update();
  // The render has to be finished here, as the rendered settings read further down place the car.
  ASSERT_TRUE(engine.WaitIdle());

  PositionManager positions;
  HeadingSource heading;
  // A fix travels from the position manager to the heading source, and from its heading to the
  // observers of both compasses. The chain is complete before the fix is handed in.
  positions.AddListener(&heading);
  heading.GetHeading().Attach(&rose->GetObserver());
  heading.GetHeading().Attach(&drawn->GetObserver());
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  fix.course = 60;
  fix.courseValid = 1;
  positions.OnPosition(fix);
  // Until the compass has turned all the way.
  ASSERT_TRUE(ce::RunFor(10000));
  // Settled within the few degrees the compass lets pass.
  const int shown = heading.GetHeading().GetDisplayedHeading();
  // The sixteen states are 22.5 degrees apart, so headings of 55 and 60 may fall into different
  // ones. The rose is therefore checked against the heading really shown, not against 60.
  EXPECT_NEAR(shown, 60, 5);
  EXPECT_EQ(rose->GetState(), CompassBitmapElement::StateForHeading(shown, 16));

  MapViewSettings rendered;
  state.GetRenderedSettings(rendered);
  GpsFix car;
  car.fixKind = 2;
  // The car sits at the centre of the rendered view, so it appears in the middle of the map. Its
  // course of 75 differs from the map's heading of 60, which keeps the two directions
  // distinguishable.
  car.mercatorX = rendered.centreX;
  car.mercatorY = rendered.centreY;
  car.course = 75;
  car.courseValid = 1;
  state.SetVehicleFix(car);
  state.RequestRedraw(0);
  ce::RunUntilIdle();
  map->Invalidate();
  ce::RunUntilIdle();
  // The arrow follows the map's heading of 60, not the car's course of 75.
  EXPECT_EQ(north->GetState(), MapViewState::NorthArrowState(60, 8));
  EXPECT_EQ(GoldenScreenDifferences("map_elements_480x272.png"), 0);

  // The elements live in the fixture's host and outlast this function, while the state, the
  // heading and the position manager are locals. Every link between them is cut before the locals
  // go.
  heading.GetHeading().Detach(&rose->GetObserver());
  heading.GetHeading().Detach(&drawn->GetObserver());
  positions.RemoveListener(&heading);
  map->SetState(nullptr);
  scale->SetState(nullptr);
  state.SetMapElement(nullptr);
  state.Detach();
}

}  // namespace
