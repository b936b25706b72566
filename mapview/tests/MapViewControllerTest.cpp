// The map view controller over a real guidance snapshot filled by the test writer on its own
// thread, and a map view state over the fake render engine: the free map's repaints and route
// renders, the autozoom's scale, the zoom steps, rotation, panning, the position and overview
// views, the mode icon, and its start and stop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GeoMath.h"
#include "engine/IntRect.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewState.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "render/BitSet.h"
#include "search/SearchServiceHolder.h"
#include "skin/NStateIcon.h"
#include "skin/SkinNode.h"
#include "support/FakeMapRenderEngine.h"
#include "support/FakeMapViewElement.h"
#include "support/SnapshotWriter.h"

namespace {

// Drives a map view controller from two sides, by direct calls and by snapshot changes, and checks
// the view it asks for. Values filled in by a test go through writer.Write into the GuidanceInfo,
// which notifies the controller as its listener; the controller then edits the MapViewState, and
// Wanted() reads the result back. Renders and repaints are counted in the fake engine and the fake
// element. The wanted view is read straight after a write, while counts of renders need
// engine.WaitIdle() first, because rendering finishes later. Most tests loop over a table of cases
// on one shared state, so a round has to put back whatever the previous one changed.
constexpr std::int32_t kX = 1000000;
constexpr std::int32_t kY = 7000000;

// The engine's search service with extents the test sets (none: the question fails).
class ExtentSource : public SearchServiceHolder {
 public:
  bool GetMapFilesExtent(IntRect& out) const override { return Give(files, out); }
  bool GetRouteExtent(IntRect& out) const override { return Give(route, out); }
  std::optional<IntRect> files;
  std::optional<IntRect> route;

 private:
  static bool Give(const std::optional<IntRect>& box, IntRect& out) {
    // An empty optional leaves out untouched and returns false, so the controller sees a failed
    // question and not an empty box.
    if (!box) return false;
    out = *box;
    return true;
  }
};

// A controller whose skin text 8008 the test sets, remembering the change sets it was given.
class TestController : public MapViewController {
 public:
  using MapViewController::MapViewController;
  // The change set is copied before the base class runs, so a test sees it as it arrived. A null
  // change set is not recorded but still passed on. The vector has no lock, and Update runs on the
  // thread that reports the change.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    if (changes != nullptr) seen.push_back(*changes);
    MapViewController::Update(source, changes);
  }
  const char* speedCapText = nullptr;
  std::vector<GuidanceChangeSet> seen;  // read after the writer is idle

 protected:
  // Text numbers other than kSpeedCapText get null, as does the cap itself until a test sets
  // speedCapText.
  const char* GetSkinText(int number) override { return number == kSpeedCapText ? speedCapText : nullptr; }
};

// An icon with the seven states of the view-layout codes.
class ModeIcon : public NStateIcon {
 public:
  ModeIcon() : NStateIcon(SevenStates(), 0) {}

 private:
  static SkinNode* SevenStates() {
    static SkinNode node(nullptr);
    // The static initialiser adds the property once, however many icons are made, since they share
    // this node. The comma expression exists to give the flag a value.
    static const bool made = (node.AddProperty("states", "7"), true);
    (void)made;
    return &node;
  }
};

// Fix kind 2 is what the tests below use for a valid fix; a test that needs an invalid one sets
// the kind to 1 afterwards. Course and speed are marked valid even when they are left at 0.
GpsFix MapViewControllerFix(std::int32_t x, std::int32_t y, double course = 0.0, float speed = 0.0f) {
  GpsFix fix;
  fix.fixKind = 2;
  fix.mercatorX = x;
  fix.mercatorY = y;
  fix.course = course;
  fix.courseValid = 1;
  fix.speed = speed;
  fix.speedValid = 1;
  return fix;
}

// The vehicle at (x, y), raw and matched alike.
SnapshotValues VehicleAt(std::int32_t x, std::int32_t y, double course = 0.0, float speed = 0.0f) {
  SnapshotValues values;
  values.positionValid = 1;
  values.position = MapViewControllerFix(x, y, course, speed);
  // Copied after the raw position is complete. Tests that need the two to differ change one of
  // them afterwards.
  values.matchedPosition = values.position;
  return values;
}

class MapViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own thread plays the user-interface thread. Its message loop turns when a test
    // calls ce::RunUntilIdle(), which lets a test look at the moment before a posted update
    // arrives.
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
    state.SetRenderEngine(&engine);
    state.SetMapElement(&element);
    // The state renders the wanted view as it is: what the controller wants is what is drawn.
    state.SetViewOptions(false, false);
  }
  void TearDown() override {
    // The controller goes first, while the state, the snapshot and the extents it points to still
    // exist. Then the writer comes to rest, and the loop is drained once the hidden window is
    // gone, so no message is left over for the next test.
    controller.reset();
    writer.WaitIdle();
    MainThreadInvoker::Instance()->Destroy();
    ce::RunUntilIdle();
    ThreadBinding::SetUiThread(0);
  }
  // Wires a controller to the fixture's state, snapshot and extents but does not start it. In
  // "controller = MakeController()" the new controller is built before the old one is destroyed,
  // so for a moment both refer to the same state.
  std::unique_ptr<TestController> MakeController() {
    auto made = std::make_unique<TestController>(&state);
    made->SetGuidanceInfo(&info);
    made->SetExtentSource(&extents);
    return made;
  }
  MapViewSettings Wanted() {
    // BeginEdit gives a reference into the state; the copy is taken before EndEdit closes the
    // edit, so the returned view no longer depends on the state.
    MapViewSettings view = state.BeginEdit();
    state.EndEdit();
    return view;
  }
  void Edit(const std::function<void(MapViewSettings&)>& edit) {
    edit(state.BeginEdit());
    state.EndEdit();
  }
  // The wanted view at (x, y) with the scale, its resolution and heading 0.
  void Place(std::int32_t x, std::int32_t y, std::uint16_t scale, std::int16_t heading = 0) {
    Edit([&](MapViewSettings& v) {
      v.centreX = x;
      v.centreY = y;
      v.scale = scale;
      // Scale is metres per pixel on the ground, resolution is map units per pixel, and the ratio
      // between them depends on y. The cast needs a result of at most 65535, so a coarse scale far
      // north must be checked with MetresFitResolution first.
      v.resolution = static_cast<std::uint16_t>(MetresToMapUnits(scale, y));
      v.heading = heading;
    });
  }

  // The order of these members matters: the controller's initialiser takes the addresses of state,
  // info and extents, so it stands last and is destroyed first. It runs before SetUp, when the
  // state has neither engine nor element yet.
  FakeMapRenderEngine engine;
  FakeMapViewElement element{240, 320};
  MapViewState state;
  GuidanceInfo info;
  SnapshotWriter writer{info};
  ExtentSource extents;
  std::unique_ptr<TestController> controller = MakeController();
};

}  // namespace

TEST_F(MapViewControllerTest, FreeMapRepaintsForAVehicleNearTheViewAndRendersOnlyForRouteChanges) {
  ASSERT_TRUE(state.Attach());
  ASSERT_TRUE(controller->Start());
  // Flags 0 switch off tracking and autozoom, which leaves a free map. Place comes afterwards so
  // that it has the last word on the view.
  controller->ApplyViewMode(0);
  Place(kX, kY, 10);
  ASSERT_TRUE(engine.WaitIdle());
  const std::int32_t r = Wanted().resolution;
  ASSERT_GT(r, 10);

  // The view is 240 x 320 pixels: its right edge lies 120 pixels, its bottom edge 160 pixels from
  // the centre.
  struct Case {
    const char* name;
    int pixelsRight;
    int pixelsDown;
    bool repaint;
  };
  const Case cases[] = {
      {"55 pixels beyond the right edge", 120 + 55, 0, true},
      {"65 pixels beyond the right edge", 120 + 65, 0, false},
      {"55 pixels beyond the left edge", -120 - 55, 0, true},
      {"55 pixels below the bottom edge", 0, 160 + 55, true},
      {"65 pixels below the bottom edge", 0, 160 + 65, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = element.repaints.load();
    // y grows northwards, so a point further down the screen has a smaller y. With the centre at
    // kX, 55 pixels beyond the right edge is kX + 175 * r. The repaint count is read right after
    // Write, so the test relies on the controller having handled the change by the time Write
    // returns.
    writer.Write(VehicleAt(kX + c.pixelsRight * r, kY - c.pixelsDown * r));
    EXPECT_EQ(element.repaints.load() - before, c.repaint ? 1 : 0);
  }
  ASSERT_TRUE(engine.WaitIdle());
  EXPECT_EQ(Wanted().centreX, kX) << "a free map is not moved by the vehicle";

  struct RouteCase {
    const char* name;
    std::function<void(SnapshotValues&)> change;
    bool renders;
  };
  // The cases change this one object in turn and never reset it, so each write differs from the
  // one before by a single field. The route itself is written and rendered before counting starts,
  // or its first appearance would be counted in the first case.
  SnapshotValues values = VehicleAt(kX, kY);
  values.hasRoute = 1;
  values.segmentCount = 20;
  values.routeRevision = 1;
  writer.Write(values);  // the route the cases change
  ASSERT_TRUE(engine.WaitIdle());
  const RouteCase routeCases[] = {
      {"a new segment index", [](SnapshotValues& v) { v.currentSegmentIndex = 4; }, false},
      {"a new manoeuvre index", [](SnapshotValues& v) { v.manoeuvreIndex = 6; }, false},
      {"a new route revision", [](SnapshotValues& v) { v.routeRevision = 2; }, true},
      {"a new segment count", [](SnapshotValues& v) { v.segmentCount = 25; }, true},
      {"a new route taken", [](SnapshotValues& v) { v.newRouteTaken = 1; }, true},
  };
  for (const RouteCase& c : routeCases) {
    SCOPED_TRACE(c.name);
    const int submits = engine.SubmitCount();
    c.change(values);
    writer.Write(values);
    // A new route taken is an event, not a lasting value; left at 1 it would be reported again
    // with the write of any case added after it.
    values.newRouteTaken = 0;
    ASSERT_TRUE(engine.WaitIdle());
    EXPECT_EQ(engine.SubmitCount() - submits, c.renders ? 1 : 0);
  }
}

// What one guidance update tells the autozoom (the defaults: no route, nothing known).
struct Drive {
  bool route = false;
  std::int32_t toManoeuvre = -1;  // -1: not valid
  std::int32_t remaining = -1;
  std::int32_t toDestination = -1;
  // 255 stands for a road class that is not known; the controller then keeps the class it had.
  std::int32_t current = 255;
  std::int32_t next = 255;
  std::int32_t after = 255;
  bool arrived = false;
  bool destinationArea = false;
  float speed = 0.0f;
};

// A negative distance is still copied but its valid flag is cleared. The remaining distance has no
// such flag, so there the -1 itself tells that nothing is known.
SnapshotValues Written(const Drive& d) {
  SnapshotValues v = VehicleAt(kX, kY, 0.0, d.speed);
  v.hasRoute = d.route ? 1 : 0;
  v.manoeuvreDistance = d.toManoeuvre;
  v.manoeuvreDistanceValid = d.toManoeuvre >= 0 ? 1 : 0;
  v.remainingDistance = d.remaining;
  v.targetDistance = d.toDestination;
  v.targetDistanceValid = d.toDestination >= 0 ? 1 : 0;
  v.roadClassCurrent = d.current;
  v.roadClassNext = d.next;
  v.roadClassAfter = d.after;
  v.waypointReached = d.arrived ? 1 : 0;
  v.onLastSegment = d.destinationArea ? 1 : 0;
  return v;
}

TEST_F(MapViewControllerTest, AutozoomFitsTheDistanceIntoItsPixelsWithinTheRoadClassLimits) {
  struct Case {
    const char* name;
    bool start;  // with Start: 45 pixels (the margin before the first attach + 15), else 30
    const char* speedCapText;
    std::vector<Drive> writes;
    std::uint16_t scale;
    int upper;
    int lower;
    std::int32_t distance;
  };
  // The scale is distance / pixels, then held within the limits of the two classes. A motorway
  // with 6000 m gives 6000 / 30 = 200 and is cut to 9; 2400 / 30 = 80 passes unchanged; 1485 / 30
  // = 49.5 rounds to 50; 30 / 30 = 1 is lifted to 10 by the lower class 7. With the speed cap,
  // class 4 runs from 1 at standstill to 5, so 100 km/h gives 3.
  const Case cases[] = {
      {"the defaults: 300 m in 30 pixels is 10, capped by class 4 at 5", false, nullptr, {{}}, 5, 4, 4, 300},
      {"speed cap at standstill gives the class's finest scale", true, "YES", {{}}, 1, 4, 4, 300},
      {"speed cap at 100 km/h lies half way", true, "YES", {{.speed = 100.0f}}, 3, 4, 4, 300},
      {"speed cap at 250 km/h is the class's upper limit", true, "YES", {{.speed = 250.0f}}, 5, 4, 4, 300},
      {"a skin text of NO leaves the cap off", true, "NO", {{}}, 5, 4, 4, 300},
      {"an empty skin text leaves the cap off", true, "", {{}}, 5, 4, 4, 300},
      {"a motorway zooms at most to 9", false, nullptr, {{.route = true, .toManoeuvre = 6000, .current = 1}}, 9, 1,
       4, 6000},
      {"road class 12 zooms like 0", false, nullptr, {{.route = true, .toManoeuvre = 3000, .current = 12}}, 40, 0, 4,
       3000},
      {"road class 0", false, nullptr, {{.route = true, .toManoeuvre = 3000, .current = 0}}, 40, 0, 4, 3000},
      {"road class 255 keeps the classes", false, nullptr,
       {{.route = true, .toManoeuvre = 6000, .current = 1}, {.route = true, .toManoeuvre = 6000}}, 9, 1, 4, 6000},
      {"the next roads' class bounds the scale from below", false, nullptr,
       {{.route = true, .toManoeuvre = 30, .current = 7, .next = 255, .after = 7}}, 10, 7, 7, 30},
      {"without a manoeuvre distance the leg's remaining distance", false, nullptr,
       {{.route = true, .remaining = 2400, .current = 7}}, 80, 7, 4, 2400},
      {"without guidance the distance to the destination, rounded to whole metres per pixel", false, nullptr,
       {{.toDestination = 1485, .current = 7}}, 50, 7, 4, 1485},
      {"a destination closer than 10 m keeps the distance", false, nullptr, {{.toDestination = 9, .current = 7}}, 10,
       7, 4, 300},
      {"arrived: classes 4 and the longest distance", false, nullptr,
       {{.route = true, .toManoeuvre = 50, .current = 7, .arrived = true}}, 5, 4, 4, 65535},
      {"the destination area: classes 6", false, nullptr,
       {{.route = true, .toManoeuvre = 50, .current = 7, .destinationArea = true}}, 3, 6, 6, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh controller for each case, because zoom classes and distance are remembered from one
    // update to the next.
    controller = MakeController();
    controller->speedCapText = c.speedCapText;
    if (c.start) {
      ASSERT_TRUE(controller->Start());
      EXPECT_EQ(controller->GetAutozoomPixels(), 45);
    } else {
      // Registering by hand delivers the updates without Start, so the autozoom keeps its initial
      // 30 pixels.
      info.AddListener(controller.get());
    }
    // Several writes in one case show what is remembered: after class 1 an update with class 255
    // still zooms as class 1.
    for (const Drive& d : c.writes) writer.Write(Written(d));
    const MapViewSettings view = Wanted();
    EXPECT_EQ(view.scale, c.scale);
    // The resolution is compared at the y of the view's own centre, since the same scale gives
    // another resolution at another y.
    EXPECT_EQ(view.resolution, MetresToMapUnits(c.scale, view.centreY));
    EXPECT_EQ(controller->GetUpperZoomClass(), c.upper);
    EXPECT_EQ(controller->GetLowerZoomClass(), c.lower);
    EXPECT_EQ(controller->GetAutozoomDistance(), c.distance);
    EXPECT_TRUE(state.IsAutozoom());
  }
}

TEST_F(MapViewControllerTest, ZoomStepsGoToTheNextStepAndEndTheAutozoomButKeepTracking) {
  struct Case {
    std::uint16_t from;
    bool in;
    std::uint16_t to;
  };
  // A scale close to a step counts as that step, otherwise a step between its neighbours would be
  // taken: 510 goes in to 300 and not to 500. Above the coarsest step both directions lead to
  // 15000, so zooming out from 16000 makes the view finer.
  const Case cases[] = {
      {510, true, 300},     // 510 counts as lying on 500
      {700, true, 500},     // between 750 and 500: the next finer step
      {500, true, 300},     {2, true, 1},         {4, true, 1},
      {1, true, 1},         // the finest step: nothing
      {15000, true, 12500}, {15100, true, 12500}, {16000, true, 15000},
      {16000, false, 15000}, {15000, false, 15000},  // the coarsest step: nothing
      {13000, false, 15000}, {12500, false, 15000},
      {500, false, 750},    {700, false, 750},    {740, false, 1250},  // 740 counts as lying on 750
      {1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.in ? " in" : " out"));
    Place(kX, kY, c.from);
    if (c.in) {
      controller->ZoomIn();
    } else {
      controller->ZoomOut();
    }
    const MapViewSettings view = Wanted();
    EXPECT_EQ(view.scale, c.to);
    // At either end of the steps the scale stays. Resolution and layers are then not compared, as
    // Place does not set the layers and nothing may have filled them.
    if (c.to != c.from) {
      EXPECT_EQ(view.resolution, MetresToMapUnits(c.to, kY));
      // Up to 5 m/px every layer from 0 to 22; from 200 m/px on only 0, 1 and 7 to 22.
      BitSet layers;
      // The targets in the table are either at most 5 or at least 200, and this expression knows
      // only those two ranges. A row with a target in between would need its own expectation.
      for (int layer = 0; layer <= 22; ++layer) layers.Set(layer, c.to <= 5 || layer < 2 || layer > 6);
      EXPECT_EQ(view.detailLayers, layers);
    }
  }

  // Far in the north a coarser step would not fit the resolution: the scale stays.
  const std::int32_t north = 16000000;
  // Checks the premise first: at this y a scale of 12500 needs more than the 16-bit resolution can
  // hold. Without it, the unchanged 10000 below would prove nothing.
  ASSERT_FALSE(MetresFitResolution(12500, north));
  Place(kX, north, 10000);
  controller->ZoomOut();
  EXPECT_EQ(Wanted().scale, 10000);

  controller->ApplyViewMode(MapViewController::kTracking | MapViewController::kAutozoom);
  ASSERT_TRUE(state.IsAutozoom());
  Place(kX, kY, 500);
  controller->ZoomIn();
  // A zoom by hand trades the autozoom flag for kIconVariant and leaves tracking on, which is
  // view-layout code 5.
  EXPECT_EQ(controller->GetViewFlags(), MapViewController::kTracking | MapViewController::kIconVariant);
  EXPECT_TRUE(state.IsTracking());
  EXPECT_FALSE(state.IsAutozoom());
  EXPECT_EQ(controller->GetIconCode(), 5);
}

TEST_F(MapViewControllerTest, RotationModesTurnTheViewWithTheCourseOrNorthUp) {
  // The course is cut to whole degrees, not rounded: 123.7 becomes heading 123.
  state.SetVehicleFix(MapViewControllerFix(kX, kY, 123.7));
  struct Case {
    const char* name;
    int mode;
    std::uint16_t scale;
    bool headingUpBefore;
    bool headingUp;
    std::uint8_t perspective;
  };
  // In automatic mode the scale decides, with a band in which the present orientation is kept so
  // that the map does not flip back and forth around one limit. A scale of 95 turns heading up,
  // 127 turns north up, and 100 lies inside the band and changes nothing. The fixed modes ignore
  // the scale.
  const Case cases[] = {
      {"automatic at 100 keeps heading up", MapViewController::kAutomatic, 100, true, true, 0},
      {"automatic at 100 keeps north up", MapViewController::kAutomatic, 100, false, false, 0},
      {"automatic at 95 turns heading up", MapViewController::kAutomatic, 95, false, true, 0},
      {"automatic at 127 turns north up", MapViewController::kAutomatic, 127, true, false, 0},
      {"heading up", MapViewController::kHeadingUp, 5000, false, true, 0},
      {"three-dimensional heading up", MapViewController::kHeadingUp3d, 5000, false, true, 1},
      {"north up", MapViewController::kNorthUp, 5, true, false, 0},
      {"an unknown mode acts as heading up", 42, 5000, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Heading 77 is neither the course nor north, and perspective is set to 1 below, so a mode
    // that forgets to write either one is noticed.
    Place(kX, kY, c.scale, 77);
    Edit([](MapViewSettings& v) { v.perspective = 1; });
    state.SetHeadingUp(c.headingUpBefore);
    controller->SetMode(c.mode);
    const MapViewSettings view = Wanted();
    EXPECT_EQ(state.IsHeadingUp(), c.headingUp);
    EXPECT_EQ(view.heading, c.headingUp ? 123 : 0);
    EXPECT_EQ(view.perspective, c.perspective);
    // The mode is stored as given: 42 is still reported as 42 although it turns the map like
    // heading up.
    EXPECT_EQ(controller->GetRotationMode(), c.mode);
  }
}

TEST_F(MapViewControllerTest, PanningMovesTheCentreWithinTheMercatorBoundsAndLeavesTracking) {
  struct Case {
    const char* name;
    std::int32_t y;
    std::uint16_t scale;
    std::int16_t heading;
    int dx;
    int dy;
    std::int64_t pixelsX;  // expected centre, as pixels of the old resolution from the old one
    std::int64_t pixelsY;
    std::optional<std::int32_t> fixedY;  // or this y
  };
  // At heading 0 a drag of (50, 30) moves the centre by -50 pixels in x and +30 in y, as y grows
  // northwards. Heading 180 reverses both signs. In the fourth row the bound is 92188 units away,
  // so 1000 pixels at 93 units or more would pass it, and the centre stops there.
  const Case cases[] = {
      {"north up: against the drag across, with it along y", kY, 10, 0, 50, 30, -50, 30, {}},
      {"heading 90: the offsets turn with the map", kY, 10, 90, 50, 0, 0, 50, {}},
      {"heading 180", kY, 10, 180, 50, 30, 50, -30, {}},
      {"near 87 degrees north the centre stops", 23000000, 30, 0, 0, 1000, 0, 0, 23092188},
      {"where the resolution would overflow the old centre stays", 20000000, 5000, 0, 40, 100, 0, 0, 20000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pan clears both flags, so they are set anew for every case. Place follows so that the
    // mode change cannot alter the starting view.
    controller->ApplyViewMode(MapViewController::kTracking | MapViewController::kAutozoom);
    Place(kX, c.y, c.scale, c.heading);
    // Read before the move, because the move is measured in the old resolution and a new y brings
    // a new one.
    const std::int64_t r = Wanted().resolution;
    ASSERT_TRUE(controller->MoveByPixels(c.dx, c.dy));
    const MapViewSettings view = Wanted();
    if (c.fixedY) {
      EXPECT_EQ(view.centreY, *c.fixedY);
      // In the last case the drag also has 40 pixels across, yet x stays: a move whose resolution
      // would not fit is dropped as a whole. The call still returns true and still ends tracking.
      EXPECT_EQ(view.centreX, kX);
    } else {
      EXPECT_EQ(view.centreX, kX + c.pixelsX * r);
      EXPECT_EQ(view.centreY, c.y + c.pixelsY * r);
    }
    EXPECT_EQ(view.resolution, MetresToMapUnits(c.scale, view.centreY));
    EXPECT_EQ(controller->GetViewFlags(), 0);
    EXPECT_FALSE(state.IsTracking());
    EXPECT_FALSE(state.IsAutozoom());
  }
  // A drag of no length is refused with false.
  EXPECT_FALSE(controller->MoveByPixels(0, 0));
}

TEST_F(MapViewControllerTest, ARouteOverviewAskedBeforeStartIsCarriedOutOnceAttachedAndStarted) {
  // Attached before the question or only afterwards: either way nothing is framed before Start.
  for (const bool attachFirst : {false, true}) {
    SCOPED_TRACE(attachFirst ? "attached first" : "attached afterwards");
    controller = MakeController();
    // The second argument is the northern edge, so the larger y comes first. The box is 14000
    // units wide and 22000 high.
    extents.route = IntRect(kX, kY + 22000, kX + 14000, kY);
    if (attachFirst) {
      ASSERT_TRUE(state.Attach());
    }
    Place(kX - 50000, kY, 5);
    // True here means that the request was accepted: before Start it is only noted as pending, and
    // the centre stays where Place put it.
    EXPECT_TRUE(controller->ShowRouteOverview());
    EXPECT_EQ(controller->GetPendingOverview(), MapViewController::kRouteOverview);
    EXPECT_EQ(Wanted().centreX, kX - 50000);
    if (!attachFirst) {
      ASSERT_TRUE(state.Attach());
    }
    ASSERT_TRUE(controller->Start());
    EXPECT_EQ(controller->GetPendingOverview(), MapViewController::kNoOverview);
    const MapViewSettings view = Wanted();
    EXPECT_EQ(view.centreX, kX + 7000);
    EXPECT_EQ(view.centreY, kY + 11000);
    // The element's 240 x 320 pixels less 100: 14000 / 140 + 1 across, 22000 / 220 + 1 along y.
    EXPECT_EQ(view.resolution, 101);
    // An overview fixes the resolution first and derives the scale from it, the reverse of Place.
    EXPECT_EQ(view.scale, MapUnitsToMetres(101, view.centreY));
    EXPECT_EQ(view.heading, 0);
    EXPECT_EQ(controller->GetViewFlags(), 0);
    // The wanted view is there at once, but the rendered settings change only when the engine has
    // finished.
    ASSERT_TRUE(engine.WaitIdle());
    MapViewSettings rendered;
    EXPECT_EQ(state.GetRenderedSettings(rendered).centreX, kX + 7000) << "rendered";
    // Detached again so that the second round can begin in its own order of attaching.
    state.Detach();
  }
}

TEST_F(MapViewControllerTest, ADegenerateRouteBoxFallsBackToTheVehicleAndTheDestination) {
  ASSERT_TRUE(state.Attach());
  ASSERT_TRUE(controller->Start());
  struct Case {
    const char* name;
    std::optional<IntRect> route;
    bool destination;
    bool shown;
  };
  const Case cases[] = {
      {"a box of 0 x 0", IntRect(kX, kY, kX, kY), true, true},
      {"no box", {}, true, true},
      {"a box of 0 x 0 without a destination", IntRect(kX, kY, kX, kY), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extents.route = c.route;
    SnapshotValues values;
    values.position = MapViewControllerFix(kX, kY);  // the raw position; the matched one is not valid
    // The coordinates are filled in even when the flag is 0, so the last case shows that the flag
    // decides and not the values.
    values.legPositionValid = c.destination ? 1 : 0;
    values.legPosition.x = kX + 28000;
    values.legPosition.y = kY - 44000;
    writer.Write(values);
    // Placed after the write, since the snapshot change may itself move the view of a started
    // controller. The copy taken next is what a refused overview must leave unchanged.
    Place(kX - 50000, kY, 5);
    const MapViewSettings before = Wanted();
    EXPECT_EQ(controller->ShowRouteOverview(), c.shown);
    const MapViewSettings view = Wanted();
    if (c.shown) {
      EXPECT_EQ(view.centreX, kX + 14000);
      EXPECT_EQ(view.centreY, kY - 22000);
      // The box now spans vehicle and destination: 28000 / 140 + 1 = 201 across and 44000 / 220 +
      // 1 = 201 along y, with the centre half way between the two points.
      EXPECT_EQ(view.resolution, 28000 / 140 + 1);
    } else {
      EXPECT_FALSE(MapViewSettings::Differs(view, before)) << view;
    }
  }
}

TEST_F(MapViewControllerTest, AutozoomWithoutAVehicleShowsTheMapExtent) {
  ASSERT_TRUE(state.Attach());
  struct Case {
    const char* name;
    std::optional<IntRect> files;
    std::int32_t x;
    std::int32_t y;
    std::uint16_t resolution;
  };
  // The coarser of the two axes wins: 14000 / 140 + 1 = 101 across against 2200 / 220 + 1 = 11
  // along y. A box of a single point counts like no box and leads to the same fixed view.
  const Case cases[] = {
      {"no map files", {}, 1225150, 6360887, 30},
      {"a map file of one point", IntRect(kX, kY, kX, kY), 1225150, 6360887, 30},
      {"the map files' box", IntRect(kX, kY + 2200, kX + 14000, kY), kX + 7000, kY + 1100, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller = MakeController();
    extents.files = c.files;
    Place(kX - 50000, kY, 5);
    ASSERT_TRUE(controller->Start());  // autozoom without a valid vehicle fix
    const MapViewSettings view = Wanted();
    EXPECT_EQ(view.centreX, c.x);
    EXPECT_EQ(view.centreY, c.y);
    EXPECT_EQ(view.resolution, c.resolution);
    EXPECT_EQ(view.scale, MapUnitsToMetres(c.resolution, c.y));
    // Unlike the route overview, showing the extent leaves tracking and autozoom on, so the view
    // can follow the vehicle once a fix arrives.
    EXPECT_EQ(controller->GetViewFlags(), MapViewController::kIconVariant | MapViewController::kTracking |
                                              MapViewController::kAutozoom)
        << "the view mode stays";
  }
}

TEST_F(MapViewControllerTest, ShowPositionCentresOnThePointTheVehicleOrTheRawPosition) {
  ASSERT_TRUE(state.Attach());
  ASSERT_TRUE(controller->Start());
  MapPoint point;
  point.x = kX + 500;
  point.y = kY + 700;
  EXPECT_TRUE(controller->ShowPosition(&point));
  MapViewSettings view = Wanted();
  EXPECT_EQ(view.centreX, point.x);
  EXPECT_EQ(view.centreY, point.y);
  EXPECT_EQ(view.scale, 30);
  EXPECT_EQ(view.resolution, MetresToMapUnits(30, point.y));
  EXPECT_EQ(controller->GetViewFlags(), 0);

  // Without a vehicle: the raw position, and without that nothing.
  SnapshotValues values;
  // Only the raw position is filled; the matched one stays invalid, so the state has no vehicle to
  // offer.
  values.position = MapViewControllerFix(kX + 9, kY + 9);
  writer.Write(values);
  EXPECT_TRUE(controller->ShowPosition());
  EXPECT_EQ(Wanted().centreX, kX + 9);
  values.position.fixKind = 1;
  writer.Write(values);
  // Scale 5 differs from the 30 that ShowPosition sets, so a refused call shows in the scale.
  Place(kX, kY, 5);
  EXPECT_FALSE(controller->ShowPosition());
  EXPECT_EQ(Wanted().scale, 5);
  state.SetVehicleFix(MapViewControllerFix(kX + 3, kY + 3));
  EXPECT_TRUE(controller->ShowPosition());
  EXPECT_EQ(Wanted().centreX, kX + 3);
}

TEST_F(MapViewControllerTest, TheModeIconShowsSixLessTheViewLayoutCode) {
  ModeIcon icon;
  controller->AttachModeIcon(&icon);
  EXPECT_EQ(icon.GetState(), 0) << "the initial code 6";
  state.SetVehicleFix(MapViewControllerFix(kX, kY));
  struct Case {
    std::uint8_t flags;
    int code;
  };
  // Flag 4 gives code 3 whether or not flag 2 is set, flag 2 alone gives 2, neither gives 1, and
  // flag 1 adds three. Flags 7 thus give 3 + 3 = 6 and icon state 0.
  const Case cases[] = {{4, 3}, {5, 6}, {6, 3}, {7, 6}, {2, 2}, {3, 5}, {0, 1}, {1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.flags));
    controller->ApplyViewMode(c.flags);
    EXPECT_EQ(controller->GetIconCode(), c.code);
    EXPECT_EQ(icon.GetState(), 6 - c.code);
  }
  // Without the autozoom permitted, bit 2 is dropped.
  controller->SetAutozoomPermitted(false);
  // Flags 7 without the autozoom act as 3, which is code 5 and icon state 6 - 5 = 1.
  controller->ApplyViewMode(7);
  EXPECT_EQ(controller->GetIconCode(), 5);
  EXPECT_EQ(icon.GetState(), 1);

  // A change on the engine's thread reaches the icon on the user-interface thread.
  controller->SetAutozoomPermitted(true);
  controller->SetViewFlags(0);
  info.AddListener(controller.get());
  // The code changes during the write on the writer's thread, while the icon waits for the message
  // loop. Until then it shows the old state 1; afterwards it shows 6 - 1 = 5.
  writer.Write(VehicleAt(kX, kY));
  EXPECT_EQ(controller->GetIconCode(), 1);
  EXPECT_EQ(icon.GetState(), 1) << "not yet";
  ce::RunUntilIdle();
  EXPECT_EQ(icon.GetState(), 5);
  // Added by hand without Start, so it is also taken off by hand.
  info.RemoveListener(controller.get());
}

TEST_F(MapViewControllerTest, StartReplaysTheGuidanceOnceWithAValidRawFixAndStopLeavesIt) {
  struct Case {
    const char* name;
    int rawFixKind;
    bool replayed;
  };
  const Case cases[] = {{"valid raw fix", 2, true}, {"2D raw fix", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller = MakeController();
    SnapshotValues values = VehicleAt(kX + 40, kY + 40, 90.0);
    // Only the raw fix is altered; the matched one keeps kind 2. The second case therefore shows
    // that the raw fix decides about the replay.
    values.position.fixKind = c.rawFixKind;
    // Written before Start, when the controller is not yet a listener, so whatever it has seen
    // after Start comes from the replay.
    writer.Write(values);
    ASSERT_TRUE(state.Attach());
    ASSERT_TRUE(controller->Start());
    ASSERT_EQ(controller->seen.size(), c.replayed ? 1u : 0u);
    if (c.replayed) {
      GuidanceChangeSet expected;
      expected.manoeuvreDistanceChanged = 1;
      expected.targetDistanceChanged = 1;
      EXPECT_EQ(controller->seen[0], expected);
      GpsFix vehicle;
      EXPECT_EQ(state.GetVehicleFix(vehicle).mercatorX, kX + 40);
    }
    EXPECT_EQ(info.CountListener(controller.get()), 1);
    // The same values again still reach the controller, so the count grows by one in both cases.
    writer.Write(values);
    EXPECT_EQ(controller->seen.size(), c.replayed ? 2u : 1u) << "listening";

    ASSERT_TRUE(engine.WaitIdle());
    // The closed gate holds the forced render back, so one is surely pending when Stop is called
    // and has to drop it. The gate is opened afterwards so that the engine can come to rest.
    engine.SetGateOpen(false);
    state.SetForceRender();
    state.Update();
    ASSERT_TRUE(state.IsRenderPending());
    controller->Stop();
    EXPECT_EQ(info.CountListener(controller.get()), 0);
    EXPECT_FALSE(state.IsRenderPending());
    engine.SetGateOpen(true);
    ASSERT_TRUE(engine.WaitIdle());
    state.Detach();
    // The state outlives the controller; a fix left in it would carry over into the next case.
    state.SetVehicleFix(GpsFix());
  }
}

TEST_F(MapViewControllerTest, ASnapshotThatGoesAwayIsForgotten) {
  auto other = std::make_unique<GuidanceInfo>();
  controller->SetGuidanceInfo(other.get());
  ASSERT_TRUE(controller->Start());
  ASSERT_EQ(other->CountListener(controller.get()), 1);
  // The snapshot is destroyed while the controller still listens. The controller must drop its
  // pointer then, because Stop and GetDestinationPoint below run without any snapshot.
  other.reset();
  EXPECT_EQ(controller->GetGuidanceInfo(), nullptr);
  controller->Stop();
  MapPoint destination;
  EXPECT_FALSE(controller->GetDestinationPoint(destination));
}
