// The map view state over a fake render engine and a fake element: when it renders, how it swaps
// and repaints, the stored view, the heading and scale animation, the bitmap's placement between
// renders, the north arrow on the user-interface thread, and its locks under three threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app/tests/support/MemorySettings.h"
#include "engine/GeoMath.h"
#include "foundation/CriticalSection.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/Surface.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapViewTarget.h"
#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewPlacement.h"
#include "mapview/MapViewState.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "render/PerspectiveView.h"
#include "skin/NStateIcon.h"
#include "skin/SkinEvents.h"
#include "skin/SkinNode.h"
#include "support/FakeMapRenderEngine.h"
#include "support/FakeMapViewElement.h"

namespace {

using FakeElement = FakeMapViewElement;

// The north arrow of a skin with eight states, remembering the thread it was looked up on.
class StateWithArrow : public MapViewState {
 public:
  using MapViewState::MapViewState;
  // Takes the place of the skin lookup and notes the calling thread, which the arrow test checks.
  // The icon is a member, so the pointer stays good as long as the state lives.
  NStateIcon* FindNorthArrow() override {
    lookups.push_back(ce::GetCurrentThreadId());
    return &icon_;
  }
  int ArrowState() const { return icon_.GetState(); }
  std::vector<ce::DWORD> lookups;

 private:
  // The node is static because icon_ is given its address while the state is being built and must
  // not outlive it. The static bool adds the property once, however many states the tests make.
  static SkinNode* EightStates() {
    static SkinNode node(nullptr);
    static const bool made = (node.AddProperty("states", "8"), true);
    (void)made;
    return &node;
  }
  NStateIcon icon_{EightStates(), 0};
};

// Reads a 5:6:5 pixel of two bytes and returns it with red in the high byte, the order that
// PatternOf uses. Coordinates are not checked, so they must lie inside the bitmap.
std::uint32_t PixelOf(MapCanvasAdapter* canvas, int x, int y) {
  Surface* s = canvas->GetRenderer()->GetSurface();
  const Color4 c = Pixel565::Unpack(s->GetBits() + y * s->GetStride() + 2 * x);
  return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

GpsFix ValidFix(std::int32_t x, std::int32_t y, double course) {
  GpsFix fix;
  fix.fixKind = 2;
  fix.mercatorX = x;
  fix.mercatorY = y;
  fix.course = course;
  fix.courseValid = 1;
  return fix;
}

class MapViewStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own thread plays the user-interface thread. States are locals of the tests, so
    // they are gone before TearDown destroys the window, drains the loop and clears this binding.
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  }
  void TearDown() override {
    MainThreadInvoker::Instance()->Destroy();
    ce::RunUntilIdle();
    ThreadBinding::SetUiThread(0);
  }
  // A state bound to the element and attached, with the automatic adjustments on.
  std::unique_ptr<StateWithArrow> Attached(FakeElement* element, bool autoView = true) {
    // The element is passed by address and must outlive the state, so the tests declare it first.
    // Attach is checked with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that
    // returns a value.
    auto state = std::make_unique<StateWithArrow>(&settings);
    state->SetRenderEngine(&engine);
    state->SetMapElement(element);
    state->SetViewOptions(autoView, false);
    state->SetForceRender();
    EXPECT_TRUE(state->Attach());
    return state;
  }
  // Updates and waits until the renders settled.
  void UpdateAndSettle(MapViewState& state) {
    // Update only starts the first render. WaitIdle also covers the renders that follow from it,
    // so one call runs a whole heading or scale animation to its end.
    state.Update();
    ASSERT_TRUE(engine.WaitIdle());
  }
  // Edits the wanted view first.
  template <typename Edit>
  void EditAndSettle(MapViewState& state, Edit edit) {
    edit(state.BeginEdit());
    state.EndEdit();
    UpdateAndSettle(state);
  }

  // Has to outlive the states of the tests, whose destructors still write the view back to it.
  MemorySettings settings;
  FakeMapRenderEngine engine;
};

}  // namespace

// An element of 240 by 320 gets a bitmap of 260 by 340, 10 pixels more on each side, with the
// anchor in its middle at (130, 170). The front pointer is kept from before the update, so that a
// different one afterwards proves the swap.
TEST_F(MapViewStateTest, FirstUpdateAfterAttachRendersTheViewSizedBitmapAndSwapsItToTheFront) {
  FakeElement element(240, 320);
  auto state = Attached(&element);
  EXPECT_EQ(engine.SubmitCount(), 0) << "Attach itself renders nothing";
  EXPECT_EQ(state->GetMarginX(), 48);
  EXPECT_EQ(state->GetMarginY(), 48);
  MapCanvasAdapter* front = state->GetFrontCanvas();
  UpdateAndSettle(*state);
  const auto views = engine.Submitted();
  ASSERT_EQ(views.size(), 1u) << "forced although nothing changed, and only once";
  EXPECT_EQ(views[0].width, 260);
  EXPECT_EQ(views[0].height, 340);
  EXPECT_EQ(views[0].anchorX, 130);
  EXPECT_EQ(views[0].anchorY, 170);
  EXPECT_NE(state->GetFrontCanvas(), front) << "swapped";
  EXPECT_EQ(PixelOf(state->GetFrontCanvas(), 130, 170), FakeMapRenderEngine::PatternOf(views[0]));
  EXPECT_GE(element.repaints.load(), 1);
  EXPECT_FALSE(state->IsRenderPending());
  MapViewSettings rendered;
  EXPECT_FALSE(MapViewSettings::Differs(state->GetRenderedSettings(rendered), views[0]));
  UpdateAndSettle(*state);
  EXPECT_EQ(engine.SubmitCount(), 1) << "an unchanged view does not render again";
}

// SetViewSize answers whether the size changed, and a change renders without a call of Update. The
// renderer's address tells whether the buffers were made anew: an equal size leaves it alone.
TEST_F(MapViewStateTest, ViewSizeRecreatesTheBuffersOnlyWhenItChanges) {
  FakeElement element(240, 320);
  auto state = Attached(&element);
  UpdateAndSettle(*state);
  Renderer* before = state->GetFrontCanvas()->GetRenderer();
  EXPECT_FALSE(state->SetViewSize(240, 320));
  ASSERT_TRUE(engine.WaitIdle());
  EXPECT_EQ(engine.SubmitCount(), 1);
  EXPECT_EQ(state->GetFrontCanvas()->GetRenderer(), before);

  EXPECT_TRUE(state->SetViewSize(300, 200));
  ASSERT_TRUE(engine.WaitIdle());
  const auto views = engine.Submitted();
  ASSERT_EQ(views.size(), 2u) << "a new size forces a render";
  EXPECT_EQ(views[1].width, 320);
  EXPECT_EQ(views[1].height, 220);
  EXPECT_EQ(views[1].anchorX, 160);
  EXPECT_EQ(views[1].anchorY, 110);
  Surface* surface = state->GetFrontCanvas()->GetRenderer()->GetSurface();
  EXPECT_EQ(surface->GetWidth(), 320);
  EXPECT_EQ(surface->GetHeight(), 220);
}

// The element is taken away after Attach. The engine still gets its request, but the front canvas
// stays. Repaints are compared with the earlier count, since attaching may already have caused
// some.
TEST_F(MapViewStateTest, WithoutAnElementNothingIsSwappedOrRepainted) {
  FakeElement element;
  auto state = Attached(&element);
  state->SetMapElement(nullptr);
  const int repaints = element.repaints.load();
  MapCanvasAdapter* front = state->GetFrontCanvas();
  UpdateAndSettle(*state);
  EXPECT_EQ(engine.SubmitCount(), 1);
  EXPECT_EQ(state->GetFrontCanvas(), front);
  EXPECT_EQ(element.repaints.load(), repaints);
}

TEST_F(MapViewStateTest, AnEmptyViewCompletesAtOnceAndARefusedOneIsTriedAgain) {
  FakeElement element;
  auto state = Attached(&element);
  // An empty view: the engine answers 0 and tells nobody; the state finishes the cycle itself.
  state->SetViewSize(-20, 100);
  // The width of -20 plus the margin of 20 is 0, which makes the view empty without being
  // negative.
  MapViewSettings rendered;
  state->GetRenderedSettings(rendered);
  EXPECT_EQ(rendered.width, 0) << "rendered settings taken over";
  EXPECT_FALSE(state->IsRenderPending());
  const int repaints = element.repaints.load();
  EXPECT_GE(repaints, 1);

  state->SetViewSize(100, 100);
  ASSERT_TRUE(engine.WaitIdle());
  // SubmitCount leaves refused requests out. After the refusal the wanted centre still differs
  // from the rendered one, so a plain Update without a new edit is enough to try again.
  const int accepted = engine.SubmitCount();
  engine.RefuseNext();
  EditAndSettle(*state, [](MapViewSettings& v) { v.centreX += 1000; });
  EXPECT_EQ(engine.SubmitCount(), accepted) << "refused";
  EXPECT_FALSE(state->IsRenderPending()) << "a refused request is not waited for";
  UpdateAndSettle(*state);
  ASSERT_EQ(engine.SubmitCount(), accepted + 1) << "the next Update tries again";
  EXPECT_EQ(engine.Submitted().back().centreX, MapViewSettings().centreX + 1000);
}

// A width of -50 plus the margin of 20 is -30, so no surface can be made and the old canvases
// stay. The size is remembered all the same: going back to 240 by 320 counts as a change, answers
// true and renders.
TEST_F(MapViewStateTest, BuffersThatCannotBeMadeRenderNothingAndKeepTheOldPicture) {
  FakeElement element(240, 320);
  auto state = Attached(&element);
  UpdateAndSettle(*state);
  MapCanvasAdapter* front = state->GetFrontCanvas();
  Renderer* renderer = front->GetRenderer();
  const std::uint32_t picture = PixelOf(front, 130, 170);
  EXPECT_TRUE(state->SetViewSize(-50, 320)) << "a size no surface can have";
  ASSERT_TRUE(engine.WaitIdle());
  EXPECT_EQ(engine.SubmitCount(), 1) << "nothing is drawn into buffers of the old size";
  EXPECT_FALSE(state->IsRenderPending());
  EXPECT_EQ(state->GetFrontCanvas(), front);
  EXPECT_EQ(front->GetRenderer(), renderer);
  EXPECT_EQ(PixelOf(front, 130, 170), picture);
  EXPECT_TRUE(state->SetViewSize(240, 320));
  ASSERT_TRUE(engine.WaitIdle());
  EXPECT_EQ(engine.SubmitCount(), 2) << "renders again once the buffers fit";
}

TEST_F(MapViewStateTest, AnUpdateWhileAnotherClientRendersReturnsAtOnceAndTheWorkerClearsTheCanvasLater) {
  FakeElement element;
  auto state = Attached(&element, false);
  UpdateAndSettle(*state);
  const int clears = engine.ClearCount();
  engine.StartForeignRender();
  state->BeginEdit().centreX += 1000;
  state->EndEdit();
  auto update = std::async(std::launch::async, [&state] { state->Update(); });
  // The foreign render lasts until the test ends it: an update that waited for it would never
  // return meanwhile. The minute only guards against that hang; no busy machine comes near it.
  const bool returned = update.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Counted before the foreign render ends, because the worker may clear as soon as it does. The
  // checks come after EndForeignRender, since leaving the test earlier would block in the future's
  // destructor on an Update that was still waiting.
  const int clearsDuringForeignRender = engine.ClearCount();
  engine.EndForeignRender();
  update.wait();
  EXPECT_TRUE(returned) << "the update waited for another client's render";
  EXPECT_EQ(clearsDuringForeignRender, clears) << "nothing was cleared on the caller's thread";
  ASSERT_TRUE(engine.WaitIdle());
  ASSERT_EQ(engine.SubmitCount(), 2);
  EXPECT_EQ(PixelOf(state->GetFrontCanvas(), 5, 5), FakeMapRenderEngine::PatternOf(engine.Submitted()[1]));
  EXPECT_EQ(engine.ClearCount(), clears + 1) << "the canvas that left the screen, on the worker";
}

// The gate holds the first render, so the ten Updates find one under way and submit nothing. Once
// it ends, only the last wanted centre, 1001000, is rendered; the nine before it are dropped.
TEST_F(MapViewStateTest, TenViewChangesDuringOneRenderGiveOneFollowUpWithTheLastView) {
  FakeElement element;
  auto state = Attached(&element, false);
  engine.SetGateOpen(false);
  state->Update();  // the first render waits at the gate
  for (int i = 1; i <= 10; ++i) {
    state->BeginEdit().centreX = 1000000 + i * 100;
    state->EndEdit();
    state->Update();
  }
  engine.SetGateOpen(true);
  ASSERT_TRUE(engine.WaitIdle());
  const auto views = engine.Submitted();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[1].centreX, 1000000 + 1000);
  EXPECT_EQ(PixelOf(state->GetFrontCanvas(), 5, 5), FakeMapRenderEngine::PatternOf(views[1]));
}

TEST_F(MapViewStateTest, ADayNightChangeForcesOneRenderWithTheNewFlag) {
  FakeElement element;
  DayNightSwitch dayNight(nullptr);
  // Built by hand and not with Attached, so that the day and night switch is set before Attach.
  // The switch is declared first and so outlives the state.
  auto state = std::make_unique<StateWithArrow>(&settings);
  state->SetRenderEngine(&engine);
  state->SetDayNightSwitch(&dayNight);
  state->SetMapElement(&element);
  ASSERT_TRUE(state->Attach());
  UpdateAndSettle(*state);
  dayNight.SetMode(DayNightSwitch::kNight);
  ASSERT_TRUE(engine.WaitIdle());
  EXPECT_EQ(engine.NightFlags(), (std::vector<std::uint32_t>{0, 1}));
  const auto views = engine.Submitted();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_FALSE(MapViewSettings::Differs(views[0], views[1])) << "no view change was needed";
  state->Detach();
}

// The arrow turns against the map: a heading of 45 is one step back from 0, which is state 7. 22
// degrees still round to state 0, 23 round to 7, and 360 counts as 0.
TEST_F(MapViewStateTest, TheNorthArrowTurnsOnTheUserInterfaceThreadWhoeverAsks) {
  FakeElement element;
  auto state = Attached(&element);
  const ce::DWORD ui = ce::GetCurrentThreadId();
  struct Case {
    int heading;
    int arrowState;
  };
  for (const Case c : {Case{0, 0}, Case{45, 7}, Case{22, 0}, Case{23, 7}, Case{180, 4}, Case{360, 0}}) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(MapViewState::NorthArrowState(c.heading, 8), c.arrowState);
  }
  // The render worker asks after each render, a controller and an add-on thread ask directly.
  struct Asker {
    const char* who;
    int heading;
    std::function<void()> ask;
  };
  MapViewSettings view;
  // Each case brings its heading into the rendered settings and asks from a thread other than the
  // user interface's. The add-on case changes the view that the controller case has read, so these
  // two have to stay in this order.
  const std::vector<Asker> askers = {
      {"render worker", 45,
       [&] {
         state->BeginEdit().heading = 45;
         state->EndEdit();
         std::thread([&] { state->Update(); }).join();
         ASSERT_TRUE(engine.WaitIdle());
       }},
      {"controller", 23, [&] {
         state->GetRenderedSettings(view);
         view.heading = 23;
         state->SetRenderedSettings(view);
         std::thread([&] { state->RequestRedraw(0); }).join();
       }},
      {"add-on", 22, [&] {
         view.heading = 22;
         state->SetRenderedSettings(view);
         std::thread([&] { state->RequestRedraw(0); }).join();
       }},
  };
  for (const Asker& a : askers) {
    SCOPED_TRACE(a.who);
    state->lookups.clear();
    a.ask();
    EXPECT_TRUE(state->lookups.empty()) << "nothing touches the icon before the loop runs";
    ce::RunUntilIdle();
    ASSERT_FALSE(state->lookups.empty());
    for (const ce::DWORD thread : state->lookups) EXPECT_EQ(thread, ui);
    EXPECT_EQ(state->ArrowState(), MapViewState::NorthArrowState(a.heading, 8));
  }
}

// A stored scale of 0 is replaced by 4. Headings are brought into the range 0 to 360, where 360
// itself stays. A negative heading is stored as its unsigned 32-bit pattern, so -30 goes in as
// 4294967266 and comes back as 330.
TEST_F(MapViewStateTest, StoredViewIsRepairedOnReadAndWrittenBackByTheDestructor) {
  struct Case {
    std::uint32_t storedScale;
    std::int32_t storedHeading;
    std::uint16_t scale;
    std::int16_t heading;
  };
  for (const Case c : {Case{0, -30, 4, 330}, Case{75, 725, 75, 5}, Case{300, 360, 300, 360}, Case{1, 0, 1, 0}}) {
    SCOPED_TRACE(c.storedScale);
    MemorySettings store;
    store.numbers[{u"MapConfig", u"CurrentZoomFactor"}] = c.storedScale;
    store.numbers[{u"MapConfig", u"MapHeading"}] = static_cast<std::uint32_t>(c.storedHeading);
    {
      // The inner block ends this state's life before the store is read, since the destructor does
      // the writing.
      MapViewState state(&store);
      MapViewSettings rendered;
      state.GetRenderedSettings(rendered);
      EXPECT_EQ(rendered.scale, c.scale);
      EXPECT_EQ(rendered.heading, c.heading);
      EXPECT_EQ(rendered.resolution, MetresToMapUnits(c.scale, 0));
    }
    const std::uint32_t scale = store.numbers[{u"MapConfig", u"CurrentZoomFactor"}];
    const std::uint32_t heading = store.numbers[{u"MapConfig", u"MapHeading"}];
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(heading, static_cast<std::uint32_t>(c.heading));
    MapViewState again(&store);
    MapViewSettings rendered;
    again.GetRenderedSettings(rendered);
    EXPECT_EQ(rendered.scale, c.scale) << "round trip";
    EXPECT_EQ(rendered.heading, c.heading);
  }
}

// From 350 to 10 is 20 degrees across north, not 340 back: a step of 12 gives 362, that is 2, and
// the remaining 8 give 10. The test clock moves only with Advance, so the wait ends exactly at
// 9000 + 1000 ms.
TEST_F(MapViewStateTest, HeadingTurnsTheShortWayInStepsAndSmallTurnsWaitTenSeconds) {
  ce::TestClock clock;
  settings.numbers[{u"MapConfig", u"MapHeading"}] = 350;
  FakeElement element;
  auto state = Attached(&element);
  UpdateAndSettle(*state);
  EditAndSettle(*state, [](MapViewSettings& v) { v.heading = 10; });
  std::vector<int> headings;
  for (const MapViewSettings& v : engine.Submitted()) headings.push_back(v.heading);
  EXPECT_EQ(headings, (std::vector<int>{350, 2, 10}));

  EditAndSettle(*state, [](MapViewSettings& v) { v.heading = 15; });
  EXPECT_EQ(engine.SubmitCount(), 3) << "a 5 degree turn waits";
  clock.Advance(9000);
  UpdateAndSettle(*state);
  EXPECT_EQ(engine.SubmitCount(), 3) << "still within ten seconds of the last turn";
  clock.Advance(1000);
  UpdateAndSettle(*state);
  ASSERT_EQ(engine.SubmitCount(), 4);
  EXPECT_EQ(engine.Submitted().back().heading, 15) << "applied at once";
}

// 108 is 8 percent above the rendered 100 and waits, so the way to 400 starts from 100. The steps
// are small at both ends and large in between: 100 to 103 is 3 percent, 128 to 173 about 35, and
// 394 to 400 under 2.
TEST_F(MapViewStateTest, ScaleChangesOfTenPercentWaitAndLargerOnesAnimate) {
  ce::TestClock clock;
  settings.numbers[{u"MapConfig", u"CurrentZoomFactor"}] = 100;
  FakeElement element;
  auto state = Attached(&element);
  UpdateAndSettle(*state);
  EditAndSettle(*state, [](MapViewSettings& v) { v.scale = 108; });
  clock.Advance(9000);
  UpdateAndSettle(*state);
  EXPECT_EQ(engine.SubmitCount(), 1) << "held while compared again within ten seconds";

  EditAndSettle(*state, [](MapViewSettings& v) { v.scale = 400; });
  std::vector<int> scales;
  for (const MapViewSettings& v : engine.Submitted()) scales.push_back(v.scale);
  EXPECT_EQ(scales, (std::vector<int>{100, 103, 111, 128, 173, 234, 269, 309, 355, 383, 394, 400}));
  const MapViewSettings last = engine.Submitted().back();
  EXPECT_EQ(last.resolution, MetresToMapUnits(400, last.centreY));
}

// In the plan view such an edit would come in steps; here one render shows it whole. The vehicle
// fix first draws the plan view's centre away from the default, which makes it visible that the
// tilted view returns to the wanted centre.
TEST_F(MapViewStateTest, TheThreeDimensionalViewIsNeitherTurnedNorZoomedNorShifted) {
  FakeElement element;
  auto state = Attached(&element);
  state->SetVehicleFix(ValidFix(1300000, 6400000, 90));
  UpdateAndSettle(*state);
  const MapViewSettings before = engine.Submitted().back();
  EditAndSettle(*state, [](MapViewSettings& v) {
    v.perspective = 1;
    v.heading = 90;
    v.scale = 400;
  });
  const auto views = engine.Submitted();
  ASSERT_EQ(views.size(), 2u) << "one step to the wanted view";
  EXPECT_EQ(views[1].heading, 90);
  EXPECT_EQ(views[1].scale, 400);
  EXPECT_NE(before.centreX, MapViewSettings().centreX) << "the plan view followed the vehicle";
  EXPECT_EQ(views[1].centreX, MapViewSettings().centreX) << "the tilted one shows the wanted centre";
  // Starts at a value that is not the answer, so that an offset left unwritten would be noticed.
  Point offset{1, 1};
  MapViewSettings rendered;
  EXPECT_EQ(state->GetBitmapOffset(offset, state->GetRenderedSettings(rendered), state->GetFrontCanvas()),
            (Point{-10, -10}));
}

// The old bitmap is moved by the distance between the rendered and the wanted centre. Five pixels
// east are 5 * resolution map units, and the bitmap goes 5 pixels left, from -10 to -15. The
// closed gate keeps the old picture in front while this is checked.
TEST_F(MapViewStateTest, WithoutTrackingTheOldBitmapMovesAgainstTheWantedCentre) {
  FakeElement element;
  auto state = Attached(&element);
  state->SetTracking(false);
  UpdateAndSettle(*state);
  MapViewSettings rendered;
  state->GetRenderedSettings(rendered);
  Point offset;
  EXPECT_EQ(state->GetBitmapOffset(offset, rendered, state->GetFrontCanvas()), (Point{-10, -10}));
  engine.SetGateOpen(false);
  state->BeginEdit().centreX = rendered.centreX + 5 * rendered.resolution;
  state->EndEdit();
  EXPECT_EQ(state->GetBitmapOffset(offset, rendered, state->GetFrontCanvas()), (Point{-15, -10}));
  state->Update();
  EXPECT_EQ(state->GetBitmapOffset(offset, rendered, state->GetFrontCanvas()), (Point{-15, -10}))
      << "until the new picture is there";
  engine.SetGateOpen(true);
  ASSERT_TRUE(engine.WaitIdle());
  state->GetRenderedSettings(rendered);
  EXPECT_EQ(state->GetBitmapOffset(offset, rendered, state->GetFrontCanvas()), (Point{-10, -10}))
      << "the new picture shows the wanted centre";
}

// Integer division snaps the vehicle to whole pixels: at 4 units a pixel, 1300007 becomes 1300004
// and 6400003 becomes 6400000. The centre lies 48 * 4 = 192 units further east, at 1300196.
// Heading-up is off, so the map does not turn with the course.
TEST_F(MapViewStateTest, TrackingKeepsTheCentreAheadOfTheSnappedVehicle) {
  FakeElement element(240, 320);
  auto state = Attached(&element);
  state->SetHeadingUp(false);
  const std::int32_t x = 1300007;
  const std::int32_t y = 6400003;
  state->SetVehicleFix(ValidFix(x, y, 90));
  UpdateAndSettle(*state);
  const MapViewSettings v = engine.Submitted().back();
  // Snapped and moved with the resolution of the wanted view (here at the default latitude).
  const int r = static_cast<int>(MetresToMapUnits(4, 0));
  ASSERT_EQ(r, 4);
  EXPECT_EQ(v.vehicleX, r * (x / r));
  EXPECT_EQ(v.vehicleY, r * (y / r));
  EXPECT_EQ(v.centreX, v.vehicleX + 48 * r) << "48 pixels east of the vehicle, along the course";
  EXPECT_EQ(v.centreY, v.vehicleY);
}

// Mercator stretches lengths by one over the cosine of the latitude, so metres are divided by it,
// rounded and limited to 65535. 50000 metres pass that limit at the higher latitude, and at y
// 2000000000 the cosine is so near zero that even 5 metres do.
TEST(MapViewGeometryTest, MetresToMapUnitsRoundsAndClamps) {
  struct Case {
    std::uint32_t metres;
    std::int32_t y;
    std::uint32_t units;
  };
  const double at = MercatorLatitudeCosine(6360887.0);
  for (const Case c : {Case{10, 0, 10}, Case{1, 6360887, static_cast<std::uint32_t>(std::lround(1 / at))},
                       Case{300, 6360887, static_cast<std::uint32_t>(std::lround(300 / at))},
                       Case{65535, 0, 65535}, Case{50000, 6360887, 65535}, Case{5, 2000000000, 65535}}) {
    SCOPED_TRACE(c.metres);
    EXPECT_EQ(MetresToMapUnits(c.metres, c.y), c.units);
  }
}

// At 2 units a pixel the distances 40 and 30 are 80 and 60 units. Heading 0 adds to y, 90 adds to
// x, and -90 acts like 270. NormaliseHeading keeps both 0 and 360, so north has two values.
TEST(MapViewGeometryTest, OffsetAlongHeadingAndHeadingRange) {
  struct Case {
    int heading;
    std::int32_t x, y;
  };
  for (const Case c : {Case{0, 1000, 1000 + 2 * 30}, Case{90, 1000 + 2 * 40, 1000}, Case{180, 1000, 1000 - 2 * 30},
                       Case{270, 1000 - 2 * 40, 1000}, Case{-90, 1000 - 2 * 40, 1000}}) {
    SCOPED_TRACE(c.heading);
    std::int32_t x = 0, y = 0;
    OffsetAlongHeading(x, y, 1000, 1000, 2, c.heading, 40, 30);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  for (const auto& [in, out] : std::vector<std::pair<int, int>>{{-30, 330}, {725, 5}, {360, 360}, {0, 0}, {-360, 360}}) {
    EXPECT_EQ(NormaliseHeading(in), out) << in;
  }
}

TEST(MapViewPlacementTest, ArrowOfACourseOfNinetyAtHeadingZeroPointsEastFromTheVehicle) {
  PerspectiveView g;
  // Two map units make a pixel, so 20 units east and 8 north are 10 and 4 pixels from the anchor
  // (130, 170). Screen y grows downwards, which puts the tip at (140, 166).
  g.SetCamera(MapIntPair{1000000, 6000000}, MapIntPair{130, 170}, MapIntPair{1000000, 6000000}, 35, 0, 260, 340, 1,
              200, 2.0f);
  float xs[4];
  float ys[4];
  // The vehicle 10 pixels east and 4 north of the centre.
  ASSERT_TRUE(MapViewPlacement::VehicleArrow(g, false, 1000020, 6000008, 0, 0, 90, xs, ys));
  const float tipX = 140, tipY = 166;
  EXPECT_EQ(xs[0], tipX);
  EXPECT_EQ(ys[0], tipY);
  // The body lies behind the tip: 20 pixels to its left, the notch 13.
  EXPECT_EQ((std::vector<float>{xs[1], xs[2], xs[3]}), (std::vector<float>{tipX - 20, tipX - 13, tipX - 20}));
  // The points run tip, right corner, notch, left corner as seen from the vehicle. Facing east its
  // right side is down on the screen, so the second point has the larger y; in the upright arrow
  // below it has the larger x, 138.
  EXPECT_EQ((std::vector<float>{ys[1], ys[2], ys[3]}), (std::vector<float>{tipY + 8, tipY, tipY - 8}));
  // A map turned by the same course shows the arrow upright.
  g.SetCamera(MapIntPair{1000000, 6000000}, MapIntPair{130, 170}, MapIntPair{1000000, 6000000}, 35, 90, 260, 340, 1,
              200, 2.0f);
  ASSERT_TRUE(MapViewPlacement::VehicleArrow(g, false, 1000000, 6000000, 0, 0, 90, xs, ys));
  EXPECT_EQ((std::vector<float>{xs[0], xs[1], xs[2], xs[3]}), (std::vector<float>{130, 138, 130, 122}));
  EXPECT_EQ((std::vector<float>{ys[0], ys[1], ys[2], ys[3]}), (std::vector<float>{170, 190, 183, 190}));
}

// An editing thread, the render worker and a painting user-interface thread at once: the lock
// order holds (no deadlock) and every paint sees a whole front canvas.
TEST_F(MapViewStateTest, EditingRenderingAndPaintingTogetherNeitherDeadlockNorTear) {
  // Gives a bitmap of 140 by 120, so (139, 119) is its last pixel and (70, 60) its middle.
  FakeElement element(120, 100);
  auto state = Attached(&element);
  // With tracking on, the fixes would move the centre and the last one could not be told from the
  // edits.
  state->SetTracking(false);
  constexpr int kRounds = 10000;
  std::atomic<bool> editing{true};
  std::thread editor([&] {
    for (int i = 0; i < kRounds; ++i) {
      MapViewSettings& v = state->BeginEdit();
      v.centreX = 1000000 + (i % 50) * 40;
      v.heading = static_cast<std::int16_t>(i % 360);
      state->EndEdit();
      state->SetVehicleFix(ValidFix(1000000 + i, 6000000, i % 360));
      state->Update();
      if (i % 100 == 0) state->RequestRedraw(0);
    }
    editing = false;
  });
  int paints = 0;
  int torn = 0;
  // Goes on while the views change, and makes at least 100 paints even if the editor is done
  // early.
  while (editing || paints < 100) {
    MapViewSettings rendered;
    state->GetRenderedSettings(rendered);
    // Held from fetching the front canvas until its pixels are read, so that no swap comes in
    // between. It is released before the loop runs, because the calls delivered there may need
    // locks of their own.
    LockGuard paint(&element.GetElementLock());
    MapCanvasAdapter* front = state->GetFrontCanvas();
    Point offset;
    state->GetBitmapOffset(offset, rendered, front);
    // One picture has one colour all over, so a first and a last pixel that differ come from two
    // renders.
    if (front->GetRenderer() != nullptr && PixelOf(front, 0, 0) != PixelOf(front, 139, 119)) ++torn;
    ++paints;
    paint.Release();
    ce::RunUntilIdle();
  }
  // Joined before the wait, as WaitIdle is final only when no further Update can come.
  editor.join();
  ASSERT_TRUE(engine.WaitIdle());
  EXPECT_EQ(torn, 0);
  EXPECT_GT(engine.SubmitCount(), 1) << "renders ran while the views changed";
  const MapViewSettings last = engine.Submitted().back();
  // The last round is 9999, and 9999 % 50 is 49, so the centre is 1000000 + 49 * 40 = 1001960.
  EXPECT_EQ(last.centreX, 1000000 + ((kRounds - 1) % 50) * 40) << "the last view was rendered";
  EXPECT_EQ(PixelOf(state->GetFrontCanvas(), 70, 60), FakeMapRenderEngine::PatternOf(last));
}
