// The map element in a form made by the program's element factory, over a map view state whose
// renders come from a fake engine: where the shifted bitmap leaves strips, which vehicle state it
// shows, and how taps, drags and long presses become map actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/ActionTarget.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/TimerManager.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/AddOnHost.h"
#include "mapview/CompassBitmapElement.h"
#include "mapview/CompassPrimitiveElement.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapElementMakers.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewElement.h"
#include "mapview/MapViewPlacement.h"
#include "mapview/MapViewState.h"
#include "mapview/ScaleElement.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Png.h"
#include "render/PerspectiveView.h"
#include "skin/SkinNode.h"
#include "support/FakeMapRenderEngine.h"
#include "support/GoldenScreen.h"
#include "support/GuidanceFormFixture.h"

namespace {

// The skin text below repeats these numbers, kStates as VehicleBitmapStates2D : 8 and kFrame as
// the 16,16 of the car.png entries, so a change here has to be made there too. Eight states make
// steps of 45 degrees.
constexpr int kStates = 8;
constexpr int kFrame = 16;

// The colour of vehicle state i: whole 5:6:5 steps, so that the screen shows it unchanged.
ce::COLORREF StateColour(int i) {
  // Red rises and blue falls by 32 a state, so no two states share a colour: state 0 is (0, 200,
  // 248), state 6 is (192, 200, 56). A ninth state would take blue below zero.
  return ce::RGB(static_cast<ce::BYTE>(i * 32), 200, static_cast<ce::BYTE>(248 - i * 32));
}

// A strip of kStates frames, one below the other, each filled with its state's colour.
bool WriteVehicleStrip(const std::string& path) {
  std::unique_ptr<Surface> strip(CreateDibSurface(kFrame, kFrame * kStates, PixelFormats::kRgb24));
  if (strip == nullptr || strip->GetBits() == nullptr) return false;
  for (int y = 0; y < kFrame * kStates; ++y) {
    // Integer division picks the frame: row 35 is 35 / 16 = 2, the third state.
    const ce::COLORREF c = StateColour(y / kFrame);
    for (int x = 0; x < kFrame; ++x) {
      std::uint8_t* pixel = strip->GetBits() + y * strip->GetStride() + 3 * x;
      // A COLORREF has red in its lowest byte, while a 24-bit DIB pixel starts with blue, so the
      // bytes are taken from the third one down.
      pixel[0] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
      pixel[1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
      pixel[2] = static_cast<std::uint8_t>(c & 0xFF);
    }
  }
  return ce::WriteBitmapPng(strip->GetBitmapHandle(), path);
}

// Car: a strip of eight states; the pedestrian has numbered states whose second is missing; the
// bicycle names its strip without a count; the motorcycle's 3D count is read under the plan view's
// name when the 3D one is absent.
inline const char kMapViewElementMapForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  Map
  {
    coordinates : 0,0,320,240;
    View
    {
      class : MAPVIEW; id : 42; coordinates : 20,30,200,150;
      VehicleBitmapStates2D : 8; VehicleBitmap2D : "car.png,0,0,16,16,-8,-8";
      VehicleBitmap2D_Pedestrian1 : "car.png,0,0,16,16,-8,-8"; VehicleBitmap2D_Pedestrian2 : "absent.png,0,0,4,4";
      VehicleBitmap2D_Pedestrian3 : "car.png,0,16,16,16,-8,-8";
      VehicleBitmap2D_Bicycle : "car.png,0,0,16,16,-8,-8";
      VehicleBitmapStates2D_Motorcycle : 3; VehicleBitmap3D_Motorcycle : "car.png,0,0,16,16,-8,-8";
    }
  }
  Bare { coordinates : 0,0,320,240; View { class : mapview; id : 43; coordinates : 20,30,200,150; } }
}
)";

// Records the map menu's actions and the map point a search was asked for.
class MapMenuRecorder : public ActionTarget {
 public:
  // A null action is kept as an empty text, so that the number of calls stays visible. The search
  // point is read while the action runs and is overwritten by the next action of a map element;
  // clearing actions leaves it as it was.
  bool OnAction(const char* action, SkinElement* element) override {
    actions.push_back(action != nullptr ? action : "");
    if (auto* map = dynamic_cast<MapViewElement*>(element)) searchPoint = map->GetSearchPoint();
    return true;
  }
  std::vector<std::string> actions;
  FloatPoint searchPoint{};
};

class RecordingAddOn : public AddOnHost {
 public:
  void NotifyClick(const Point& point) override { clicks.push_back(point); }
  std::vector<Point> clicks;
};

// The real state, with the bitmap placed where the test says.
class PlacedState : public MapViewState {
 public:
  using MapViewState::MapViewState;
  // The settings and the canvas are ignored, so neither a vehicle fix nor a new centre moves the
  // bitmap. Where it lies depends on offset alone, while rendering and swapping stay those of
  // MapViewState.
  Point& GetBitmapOffset(Point& out, const MapViewSettings&, MapCanvasAdapter*) override {
    out = offset;
    return out;
  }
  // The bitmap is kBitmapMargin larger than the element each way, and half of that to the left and
  // above centres it. With the margin of 20 this is (-10, -10).
  Point offset{-MapViewElement::kBitmapMargin / 2, -MapViewElement::kBitmapMargin / 2};
};

class MapViewElementTest : public GuidanceFormFixture {
 protected:
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
    // The long-press timer counts on the test clock.
    TimerManager::DestroyInstance();
  }
  void TearDown() override {
    // The element lets go of the state and the state of the element before the state is detached
    // and destroyed, so neither is left pointing at the other. Both null checks are needed because
    // Open may have stopped at an assertion before it set the pointers.
    if (element_ != nullptr) element_->SetState(nullptr);
    if (state_ != nullptr) {
      state_->SetMapElement(nullptr);
      state_->Detach();
      state_.reset();
    }
    skin_->UnregisterActionTarget("MapMenu");
    TimerManager::DestroyInstance();
    MainThreadInvoker::Instance()->Destroy();
    GuidanceFormFixture::TearDown();
  }

  // Opens the form with the map element bound to an attached, rendered state.
  void Open(const char* form = "Map", int id = 42, const char* texts = "") {
    std::filesystem::create_directories(device_.HostFolder() + "/Skins");
    ASSERT_TRUE(WriteVehicleStrip(device_.HostFolder() + "/Skins/car.png"));
    extraTexts_ = texts;
    WriteSkin(std::string(kAreaTexts) + " " + extraTexts_, kMapViewElementMapForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    // The makers have to be in the factory before OpenForm builds the elements, or the class
    // MAPVIEW would have no maker.
    AddMapElementMakers(host_->GetAppElementFactory());
    ASSERT_TRUE(host_->Init());
    ASSERT_TRUE(host_->OpenForm(form, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    element_ = dynamic_cast<MapViewElement*>(host_->FindElement(form, id));
    ASSERT_NE(element_, nullptr) << "made by the factory, the class name in any letter case";
    skin_->RegisterActionTarget("MapMenu", &menu_);
    state_ = std::make_unique<PlacedState>(&settings_);
    state_->SetRenderEngine(&engine_);
    state_->SetMapElement(element_);
    // The automatic adjustments are off, so that only the tests change the view. rawPosition_ is
    // read here, which is why a test has to set it before Open.
    state_->SetViewOptions(false, rawPosition_);
    state_->SetForceRender();
    element_->SetState(state_.get());
    element_->SetController(&controller_);
    element_->SetAddOnHost(&addOn_);
    ASSERT_TRUE(state_->Attach());
    // Update only asks for the render and the worker draws it. WaitIdle makes sure that the
    // rendered settings and the front bitmap are there before a test reads them.
    state_->Update();
    ASSERT_TRUE(engine_.WaitIdle());
    state_->backgroundColour.SetRgba(248, 0, 248, 255);
    Repaint();
  }

  // The first run of the loop delivers what was posted earlier, the second what the paint itself
  // posted. Pixels read after a change without this call would still show the previous picture.
  void Repaint() {
    ce::RunUntilIdle();
    element_->Invalidate();
    element_->Update();
    ce::RunUntilIdle();
  }

  // The screen pixel at a point of the element.
  std::uint32_t At(int x, int y) { return ScreenPixelAt(element_->GetScreenX() + x, element_->GetScreenY() + y); }
  std::uint32_t Background() { return ce::RGB(248, 0, 248); }
  // The fake engine fills the bitmap with one colour derived from the view, so a pixel can be
  // checked without regard to its place. The pattern has red in its high byte and a COLORREF in
  // its low one, hence the repacking.
  std::uint32_t MapColour() {
    MapViewSettings rendered;
    const std::uint32_t p = FakeMapRenderEngine::PatternOf(state_->GetRenderedSettings(rendered));
    return ce::RGB(static_cast<ce::BYTE>(p >> 16), static_cast<ce::BYTE>(p >> 8), static_cast<ce::BYTE>(p));
  }
  // A valid fix at the rendered centre, which the bitmap shows at its anchor.
  void FixAtCentre(double course, bool courseValid = true) {
    MapViewSettings rendered;
    state_->GetRenderedSettings(rendered);
    GpsFix fix;
    fix.fixKind = 2;
    fix.mercatorX = rendered.centreX;
    fix.mercatorY = rendered.centreY;
    fix.course = course;
    fix.courseValid = courseValid ? 1 : 0;
    state_->SetVehicleFix(fix);
  }
  // The element point where the rendered centre shows with the test's offset.
  Point CentreInElement() {
    // The anchor counts from the bitmap's corner and the offset from the element's, so their sum
    // is an element point: an anchor of 110 with an offset of -10 gives 100.
    MapViewSettings rendered;
    state_->GetRenderedSettings(rendered);
    return Point{rendered.anchorX + state_->offset.x, rendered.anchorY + state_->offset.y};
  }
  // The map point under an element point, as the front bitmap's geometry has it.
  FloatPoint MapPointUnder(int x, int y) {
    // Holds for the default offset only. Half the margin is added to get from the element to the
    // bitmap, so element point (68, 48) is bitmap point (78, 58); a test that changes offset
    // cannot use this.
    FloatPoint p{};
    MapViewPlacement::UnprojectPoint(*state_->GetFrontCanvas()->GetViewGeometry(),
                                     static_cast<float>(x + MapViewElement::kBitmapMargin / 2),
                                     static_cast<float>(y + MapViewElement::kBitmapMargin / 2), p.x, p.y);
    return p;
  }
  MapViewSettings Wanted() {
    MapViewSettings wanted = state_->BeginEdit();
    state_->EndEdit();
    return wanted;
  }

  ce::TestClock clock_;
  FakeMapRenderEngine engine_;
  std::unique_ptr<PlacedState> state_;
  MapViewController controller_{nullptr};
  MapViewElement* element_ = nullptr;
  MapMenuRecorder menu_;
  RecordingAddOn addOn_;
  bool rawPosition_ = false;
  std::string extraTexts_;
};

// A strip overlaps the bitmap by one pixel. At offset 1 the bitmap starts in column 1, yet columns
// 0 and 1 show the background and the map begins in column 2. On the right, offset -25 puts the
// bitmap's last column at w + 20 - 25 - 1 = w - 6, which also belongs to the strip.
TEST_F(MapViewElementTest, TheShiftedBitmapLeavesStripsInTheBackgroundColour) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int w = element_->GetWidth();
  const int h = element_->GetHeight();
  const struct {
    Point offset;
    std::vector<Point> background;  // element points in the background colour
    std::vector<Point> map;         // and in the map's
  } cases[] = {
      {{-10, -10}, {}, {{0, 0}, {w - 1, h - 1}, {0, h - 1}, {w - 1, 0}}},
      {{1, -10}, {{0, 5}, {1, h - 1}}, {{2, 5}, {w - 1, h - 1}}},
      {{-10, 3}, {{5, 0}, {w - 1, 3}}, {{5, 4}, {w - 1, h - 1}}},
      // The strip starts on the bitmap's last column or row.
      {{-25, -10}, {{w - 6, 5}, {w - 1, h - 1}}, {{w - 7, 5}, {0, 0}}},
      {{-10, -24}, {{5, h - 5}, {w - 1, h - 1}}, {{5, h - 6}, {0, 0}}},
      // Shifted past the bitmap's own size: nothing of it is left.
      {{w + 20, 0}, {{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}}, {}},
      {{0, -(h + 21)}, {{0, 0}, {w - 1, h - 1}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
    state_->offset = c.offset;
    Repaint();
    for (const Point& p : c.background) EXPECT_EQ(At(p.x, p.y), Background()) << p.x << ", " << p.y;
    for (const Point& p : c.map) EXPECT_EQ(At(p.x, p.y), MapColour()) << p.x << ", " << p.y;
  }
}

// The states turn against the course in steps of 45 degrees, rounded and wrapped: 90 gives -2,
// which is state 6. The change from 0 to 7 lies at 22.5, between 22 and 23. Courses outside the
// circle wrap too: 725 counts as 5 and -90 as 270.
TEST_F(MapViewElementTest, TheVehicleStateTurnsWithTheCourse) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(element_->GetVehicleStateCount(MapViewElement::kCar, false), kStates);
  const Point centre = CentreInElement();
  const struct {
    double course;
    int state;
  } cases[] = {{0, 0}, {22, 0}, {23, 7}, {45, 7}, {90, 6}, {180, 4}, {270, 2}, {359, 0}, {-90, 2}, {725, 0}};
  for (const auto& c : cases) {
    FixAtCentre(c.course);
    Repaint();
    EXPECT_EQ(At(centre.x, centre.y), StateColour(c.state)) << c.course;
  }
  // Without a valid course the last one stays.
  FixAtCentre(90);
  Repaint();
  // A course of 0 would show state 0 if it were taken.
  FixAtCentre(0, false);
  Repaint();
  EXPECT_EQ(At(centre.x, centre.y), StateColour(6));
  EXPECT_EQ(element_->GetVehicleCourse(), 90);
}

// The state comes from heading minus course: heading 90 with course 0 gives 90 / 45 = 2. With 16
// states a step is 22.5 degrees, so a course of 45 gives -2 and wraps to 14. A count of 0 yields
// state 0.
TEST_F(MapViewElementTest, VehicleStatesFollowTheMapHeading) {
  const struct {
    int course;
    int heading;
    int states;
    int state;
  } cases[] = {{90, 90, 8, 0}, {90, 0, 8, 6}, {90, 360, 8, 6}, {0, 90, 8, 2}, {45, 0, 16, 14}, {10, 0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(MapViewElement::VehicleState(c.course, c.heading, c.states), c.state)
        << c.course << " on " << c.heading << " of " << c.states;
  }
}

// A count without a bitmap is worth nothing: the motorcycle has a plan count of 3 but only a 3D
// bitmap, so its plan view has 0 states.
TEST_F(MapViewElementTest, VehicleBitmapsLoadFromStripsOrNumberedStates) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const struct {
    int kind;
    bool perspective;
    int states;
  } cases[] = {
      {MapViewElement::kCar, false, 8},
      {MapViewElement::kCar, true, 0},
      {MapViewElement::kPedestrian, false, 1},  // stops at the missing second state
      {MapViewElement::kBicycle, false, 1},     // a strip without its count
      {MapViewElement::kMotorcycle, true, 3},   // the count under the plan view's name
      {MapViewElement::kMotorcycle, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(element_->GetVehicleStateCount(c.kind, c.perspective), c.states)
        << c.kind << (c.perspective ? " 3D" : " plan");
  }
}

// The Bare form names no vehicle bitmap, so the arrow takes over. Its tip lies on the fix and the
// notch in its back 13 pixels behind, so a point 8 pixels below the tip is inside the body.
TEST_F(MapViewElementTest, WithoutBitmapsTheArrowIsDrawnAndTheRawPositionWithSkinText8010) {
  rawPosition_ = true;
  ASSERT_NO_FATAL_FAILURE(Open("Bare", 43));
  const Point centre = CentreInElement();
  FixAtCentre(0);
  MapViewSettings rendered;
  state_->GetRenderedSettings(rendered);
  {
    // The settings lock comes before the vehicle lock.
    LockGuard hold(&state_->GetVehicleLock());
    state_->GetRawFix() = GpsFix{};
    state_->GetRawFix().fixKind = 2;
    // 40 pixels left of the vehicle.
    state_->GetRawFix().mercatorX = rendered.centreX - 40 * rendered.resolution;
    state_->GetRawFix().mercatorY = rendered.centreY;
  }
  // Comes after the block, so that the paint does not start with the vehicle lock already held.
  Repaint();
  // The arrow points up from the fix: white inside, below its tip.
  EXPECT_EQ(At(centre.x, centre.y + 8), ce::RGB(0xF8, 0xFC, 0xF8));
  EXPECT_NE(At(centre.x - 40, centre.y), MapColour()) << "the raw position's dot";
  EXPECT_EQ(At(centre.x - 40, centre.y + 10), MapColour());
}

// The limit of 8 pixels holds for each axis by itself: (8, 8) is still a tap although it is more
// than 11 pixels long, while (9, 0) is a drag. The search uses the point where the finger was
// lifted, not where it went down.
TEST_F(MapViewElementTest, ATapSearchesUnderTheFingerAndADragPans) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The fixture's controller has no state to pan, so this test brings one that has. It is a local,
  // and the fixture's own is put back at the end because TearDown still uses the element.
  MapViewController controller(state_.get());
  element_->SetController(&controller);
  element_->OnPointerDown(60, 40);
  EXPECT_TRUE(element_->IsLongPressTimerRunning());
  element_->OnDragOver(68, 48, nullptr);  // 8 pixels: still a tap
  element_->OnPointerUp(68, 48);
  EXPECT_FALSE(element_->IsLongPressTimerRunning());
  ASSERT_EQ(menu_.actions, std::vector<std::string>{"dynMapStartSearch"});
  const FloatPoint expected = MapPointUnder(68, 48);
  EXPECT_FLOAT_EQ(menu_.searchPoint.x, expected.x);
  EXPECT_FLOAT_EQ(menu_.searchPoint.y, expected.y);
  EXPECT_EQ(Wanted().centreX, state_->BeginEdit().centreX);
  state_->EndEdit();

  const MapViewSettings before = Wanted();
  menu_.actions.clear();
  element_->OnPointerDown(60, 40);
  element_->OnDragOver(69, 40, nullptr);  // 9 pixels: a drag
  EXPECT_FALSE(element_->IsLongPressTimerRunning());
  EXPECT_NE(Wanted().centreX, before.centreX) << "panned through the controller";
  EXPECT_EQ(Wanted().centreY, before.centreY);
  element_->OnDrop(69, 40, nullptr);  // no further move from the new press point
  element_->OnPointerUp(69, 40);
  EXPECT_EQ(menu_.actions, std::vector<std::string>{"move"}) << "no search after a drag";

  // Slow moves add up from the press point.
  menu_.actions.clear();
  element_->OnPointerDown(60, 40);
  // Each step is one pixel, far below the limit. The distance is taken from the press at y 40, so
  // the step to 49 is the ninth and makes the one move; measured from step to step it would never
  // become a drag.
  for (int y = 41; y <= 49; ++y) element_->OnDragOver(60, y, nullptr);
  element_->OnPointerUp(60, 49);
  EXPECT_EQ(menu_.actions, std::vector<std::string>{"move"});
  element_->SetController(&controller_);
}

TEST_F(MapViewElementTest, AHeldPressGoesToTheAddOnAndTheReleaseStillSearches) {
  ASSERT_NO_FATAL_FAILURE(Open());
  element_->OnPointerDown(50, 70);
  // Stops 250 ms short of the limit to show that nothing fires early; the next run goes exactly up
  // to it.
  ce::RunFor(MapViewElement::kLongPressMs - 250);
  EXPECT_TRUE(addOn_.clicks.empty());
  ce::RunFor(250);
  ASSERT_EQ(addOn_.clicks.size(), 1u);
  const FloatPoint expected = MapPointUnder(50, 70);
  EXPECT_EQ(addOn_.clicks[0].x, static_cast<std::int32_t>(expected.x));
  EXPECT_EQ(addOn_.clicks[0].y, static_cast<std::int32_t>(expected.y));
  element_->OnPointerUp(50, 70);
  EXPECT_EQ(menu_.actions, std::vector<std::string>{"dynMapStartSearch"});

  // A drag before the second stops the timer.
  element_->OnPointerDown(50, 70);
  element_->OnDragOver(70, 70, nullptr);
  // Twice the press time, so that a timer still running would have added a second click.
  ce::RunFor(2 * MapViewElement::kLongPressMs);
  EXPECT_EQ(addOn_.clicks.size(), 1u);
  element_->OnPointerUp(70, 70);
}

TEST_F(MapViewElementTest, InTheThreeDimensionalViewPressesDragsAndTapsDoNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The 3D view is rendered and swapped in before the presses, so that the wanted and the rendered
  // view agree on it.
  state_->BeginEdit().perspective = 1;
  state_->EndEdit();
  state_->SetForceRender();
  state_->Update();
  ASSERT_TRUE(engine_.WaitIdle());
  Repaint();
  const MapViewSettings before = Wanted();
  // Press and DragTo answer true here although they do nothing. Where the skin text turns pressing
  // off, both answer false.
  EXPECT_TRUE(element_->Press(60, 40));
  EXPECT_FALSE(element_->IsLongPressTimerRunning());
  EXPECT_TRUE(element_->DragTo(100, 100, nullptr));
  element_->OnPointerUp(100, 100);
  EXPECT_TRUE(menu_.actions.empty());
  EXPECT_EQ(Wanted().centreX, before.centreX);
  ce::RunFor(2 * MapViewElement::kLongPressMs);
  EXPECT_TRUE(addOn_.clicks.empty());
}

struct PressingText {
  const char* text;
  bool disables;
};

// Googletest finds this by its name for failure messages. Without it the struct's bytes would be
// printed, and with them a pointer that can differ from run to run.
void PrintTo(const PressingText& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class PressingTextTest : public MapViewElementTest, public testing::WithParamInterface<PressingText> {};

TEST_P(PressingTextTest, SkinText7300TurnsPressingOffButNotTheSearch) {
  const PressingText c = GetParam();
  // The joined string is a temporary that lives until Open returns, and Open copies it into
  // extraTexts_.
  ASSERT_NO_FATAL_FAILURE(Open("Map", 42, (std::string("7300 : \"") + c.text + "\";").c_str()));
  EXPECT_EQ(element_->IsDragEnabled(), !c.disables);
  if (!c.disables) return;
  const MapViewSettings before = Wanted();
  EXPECT_FALSE(element_->Press(60, 40));
  EXPECT_FALSE(element_->IsLongPressTimerRunning());
  EXPECT_FALSE(element_->DragTo(100, 100, nullptr));
  EXPECT_EQ(Wanted().centreX, before.centreX);
  element_->OnPointerUp(60, 40);
  EXPECT_EQ(menu_.actions, std::vector<std::string>{"dynMapStartSearch"});
}

// The first text meets all the conditions: 16 characters, DON at the start and E as the eighth
// character. Each of the others misses exactly one of them and leaves pressing on.
INSTANTIATE_TEST_SUITE_P(Texts, PressingTextTest,
                         testing::Values(PressingText{"DONxxxxExxxxxxxx", true},
                                         PressingText{"DONxxxxExxxxxxx", false},  // 15 characters
                                         PressingText{"DONxxxxFxxxxxxxx", false},
                                         PressingText{"DOMxxxxExxxxxxxx", false}));

// The engine is asked for the element's size plus the margin of 20, so 160 by 100 becomes 180 by
// 120. The last submission counts, because Open has already rendered the first size.
TEST_F(MapViewElementTest, ResizingSizesTheView) {
  ASSERT_NO_FATAL_FAILURE(Open());
  element_->Resize(160, 100);
  ASSERT_TRUE(engine_.WaitIdle());
  const std::vector<MapViewSettings> views = engine_.Submitted();
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back().width, 180);
  EXPECT_EQ(views.back().height, 120);
}

TEST_F(MapViewElementTest, UnboundItPaintsNothingAndIgnoresTaps) {
  ASSERT_NO_FATAL_FAILURE(Open());
  element_->SetState(nullptr);
  element_->OnPointerDown(10, 10);
  element_->OnPointerUp(10, 10);
  EXPECT_TRUE(menu_.actions.empty());
  ce::RunFor(2 * MapViewElement::kLongPressMs);
  EXPECT_TRUE(addOn_.clicks.empty());
  element_->SetState(state_.get());
}

}  // namespace

namespace {

// The factory needs no form, only a node with a class property. The last name begins with a known
// one and still has to give null, so the whole name must match.
TEST(MapElementMakersTest, TheProgramsFactoryMakesEachClassInAnyLetterCase) {
  AppElementFactory factory;
  AddMapElementMakers(factory);
  const struct {
    const char* className;
    bool (*made)(SkinElement*);
  } cases[] = {
      {"MapView", [](SkinElement* e) { return dynamic_cast<MapViewElement*>(e) != nullptr; }},
      {"MAPVIEW", [](SkinElement* e) { return dynamic_cast<MapViewElement*>(e) != nullptr; }},
      {"scaleelement", [](SkinElement* e) { return dynamic_cast<ScaleElement*>(e) != nullptr; }},
      {"CompassBitmapElement", [](SkinElement* e) { return dynamic_cast<CompassBitmapElement*>(e) != nullptr; }},
      {"compassprimitiveELEMENT",
       [](SkinElement* e) { return dynamic_cast<CompassPrimitiveElement*>(e) != nullptr; }},
      {"MapViews", [](SkinElement* e) { return e == nullptr; }},
  };
  for (const auto& c : cases) {
    // Declared before the element, so the node outlives the element made from it.
    SkinNode node(nullptr);
    node.AddProperty("class", c.className);
    std::unique_ptr<SkinElement> element(factory.CreateElement(&node));
    EXPECT_TRUE(c.made(element.get())) << c.className;
  }
}

}  // namespace
