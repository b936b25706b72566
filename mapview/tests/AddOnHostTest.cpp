// The map add-on host against our add-on library behind "dstcom02.dll": the records it sends,
// where it finds the library, painting over a map picture through the library's command 9, the
// repaint command, and stopping while the library waits or paints. Every test that runs the poll
// thread runs under a watchdog that reports a deadlock instead of hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/addon/dstcomdll/DstComDll.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/AddOnHost.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapViewState.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Gdi.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"
#include "render/MapViewSettings.h"
#include "render/PerspectiveView.h"
#include "support/FakeMapViewElement.h"

namespace {

// Centre of the views and place of the test fix. In millionths of a degree it is 53557500 and
// 13261000, the numbers that the expected position records hold.
const GeoCoord kAddOnCentre(53.5575, 13.2610);
// Slightly north-east of the centre, so that a marker drawn at the middle of the picture by
// mistake would not pass for the right one.
const GeoCoord kAddOnMarker(53.5580, 13.2625);
// The 5:6:5 pixel format of the map's surfaces.
constexpr PixelFormat kAddOnFormat565 = 5;

// Aborts the test program with a message when the guarded scope outlives its time: a deadlock is
// reported, not waited for.
class AddOnWatchdog {
 public:
  // The worker waits until the destructor sets finished_ or the time runs out. The predicate
  // covers spurious wake-ups and a scope that ends before the wait has begun. Aborting ends the
  // whole process, because a deadlocked thread could not be joined.
  explicit AddOnWatchdog(int seconds) : worker_([this, seconds] {
    std::unique_lock<std::mutex> lock(lock_);
    if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
      std::fprintf(stderr, "deadlock: %s did not finish within %d s\n",
                   ::testing::UnitTest::GetInstance()->current_test_info()->name(), seconds);
      std::abort();
    }
  }) {}
  // The flag changes under the lock, and the lock is released before the join, since the worker
  // needs it to leave its wait.
  ~AddOnWatchdog() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      finished_ = true;
    }
    done_.notify_all();
    worker_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  // Declared last because the thread starts during construction and uses the lock, the condition
  // and the flag at once; members are constructed in the order of their declaration.
  std::thread worker_;
};

// Matches only at the start of a line, so "marker" does not find "no marker" and "answer" does not
// find "unanswered". The lines keep the order of the log.
std::vector<std::string> AddOnLines(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : GetDstComLog()) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

// A map picture of a flat or tilted view around the centre, with a renderer that has a device
// context (combined) or not (direct pixels).
struct AddOnCanvas {
  AddOnCanvas(int width, int height, bool perspective, bool withDc = true) {
    surface = CreateDibSurface(width, height, kAddOnFormat565);
    canvas.SetRenderer(withDc ? CreateCombinedRenderer(surface) : CreateDirectRenderer(surface));
    MapPoint centre;
    centre.SetFromGeoCoord(kAddOnCentre);
    PerspectiveView view;
    view.SetCamera(MapIntPair{centre.x, centre.y}, MapIntPair{width / 2, height / 2}, MapIntPair{centre.x, centre.y},
                   perspective ? 45 : 0, 0, width, height, 1, 200, 2.0f);
    canvas.SetView(&view);
    // The settings repeat the size and the tilt of the view, because PaintExternal receives them
    // beside the canvas and both must describe the same picture.
    settings.width = width;
    settings.height = height;
    settings.perspective = perspective ? 1 : 0;
  }
  // The renderer was created on the surface, so it leaves the canvas before the surface is
  // deleted.
  ~AddOnCanvas() {
    canvas.SetRenderer(nullptr);
    delete surface;
  }
  // The renderer has its device context only between Begin and End.
  ce::COLORREF PixelAt(int x, int y) {
    Renderer* renderer = canvas.GetRenderer();
    renderer->Begin();
    const ce::COLORREF colour = ce::GetPixel(renderer->GetDC(), x, y);
    renderer->End();
    return colour;
  }

  Surface* surface = nullptr;
  MapCanvasAdapter canvas;
  MapViewSettings settings;
};

// A fix with a position and 7 satellites, but without a valid course or speed; a test that needs
// those sets the value and its valid flag itself.
GpsFix AddOnFix() {
  GpsFix fix;
  fix.fixKind = 1;
  fix.latitude = kAddOnCentre.latitude;
  fix.latitudeValid = 1;
  fix.longitude = kAddOnCentre.longitude;
  fix.longitudeValid = 1;
  fix.satellites = 7;
  fix.satellitesValid = 1;
  return fix;
}

// Gives each test a registered library, an empty log and a device that carries the library. The
// host's load state is static and would carry over from one host or test to the next, so it is
// forgotten both before and after a test.
class AddOnHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDstComDll();
    ResetDstCom();
    AddOnHost::ForgetLibrary();
    Carry(true);
  }
  void TearDown() override {
    AddOnHost::ForgetLibrary();
    ce::ResetDeviceConfig();
  }
  // Whether the device carries the library, and names it hides.
  static void Carry(bool carried, std::vector<std::u16string> hidden = {}) {
    ce::DeviceConfig config;
    if (carried) config.libraries = {u"dstcom02.dll"};
    config.hiddenExports = std::move(hidden);
    ce::SetDeviceConfig(config);
  }
  // With this script a paint leaves a "marker x y" line in the log, by which the tests see that
  // the host answered the library's conversion.
  static DstComScript MarkerScript() {
    DstComScript script;
    script.marker = true;
    script.markerLongitude = kAddOnMarker.longitude;
    script.markerLatitude = kAddOnMarker.latitude;
    return script;
  }

  ce::TestDeviceRoot root_;
};

TEST_F(AddOnHostTest, CoursesAndFixesBecomeTheLibrarysPositionRecord) {
  // The fraction is cut towards zero before the wrap: -30.5 becomes -30 and then 330, where
  // wrapping first would give 329. A full turn is not folded to 0: 360 stays 360, and -720 gives
  // 360 too.
  const struct {
    double course;
    std::int32_t whole;
  } courses[] = {{-30.5, 330}, {725.0, 5}, {360.0, 360}, {0.0, 0}, {359.9, 359}, {-720.0, 360}};
  for (const auto& c : courses) EXPECT_EQ(AddOnHost::WholeCourse(c.course), c.whole) << c.course;

  GpsFix located = AddOnFix();
  // Expected as 47 in the records below, cut and not rounded.
  located.speed = 47.8f;
  located.speedValid = 1;
  located.course = -30.5;
  located.courseValid = 1;
  GpsFix noSatellites = located;
  // A valid count of zero takes the position out of the record, while course and speed stay.
  noSatellites.satellites = 0;
  GpsFix noCount = located;
  // An unknown count differs from zero: the position stays, and the record holds 3.3 in place of
  // the count.
  noCount.satellitesValid = 0;
  GpsFix noFix = located;
  noFix.fixKind = 0;
  GpsFix onlyMercator = located;
  // One invalid half of the coordinate is enough to make the mercator point the source of both.
  onlyMercator.latitudeValid = 0;
  MapPoint point;
  point.SetFromGeoCoord(kAddOnCentre);
  onlyMercator.mercatorX = point.x;
  onlyMercator.mercatorY = point.y;
  // The expected position comes from the point converted back, not from kAddOnCentre, because the
  // way to a map point and back can change the last digits.
  GeoCoord back;
  back.SetFromMapPoint(point);
  const std::int32_t lon = 13261000, lat = 53557500;
  const struct {
    const char* name;
    GpsFix fix;
    AddOnPosition expected;
  } cases[] = {
      {"located", located, {lon, lat, 330, 47, 7.0f}},
      {"no satellites", noSatellites, {0, 0, 330, 47, 0.0f}},
      {"no satellite count", noCount, {lon, lat, 330, 47, 3.3f}},
      {"no fix", noFix, {0, 0, 330, 47, 0.0f}},
      {"mercator only", onlyMercator,
       {static_cast<std::int32_t>(back.longitude * 1e6), static_cast<std::int32_t>(back.latitude * 1e6), 330, 47, 7.0f}},
      {"nothing valid", GpsFix{}, {0, 0, -1, -1, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AddOnPosition p = AddOnHost::MakePosition(c.fix);
    // A difference of one millionth of a degree is allowed, since cutting a product such as
    // 13.2610 * 1e6 to a whole number can land one below.
    EXPECT_NEAR(p.longitude, c.expected.longitude, 1);
    EXPECT_NEAR(p.latitude, c.expected.latitude, 1);
    EXPECT_EQ(p.course, c.expected.course);
    EXPECT_EQ(p.speed, c.expected.speed);
    EXPECT_EQ(p.satellites, c.expected.satellites);
  }
}

TEST_F(AddOnHostTest, BindingTellsVersionPathAndPositionsAndALongPathIsNotPassed) {
  AddOnWatchdog watchdog(20);
  const std::u16string shortPath = u"\\Storage\\Velomar\\VelomarApp.exe";
  for (const bool tooLong : {false, true}) {
    SCOPED_TRACE(tooLong ? "a path of 500 characters" : "the program's path");
    ResetDstCom();
    // The backslash and 499 letters make 500 characters, the first length that is no longer
    // passed; the two checks at the end of the test pin the limit between 499 and 500.
    ce::SetModulePath(tooLong ? u"\\" + std::u16string(499, u'p') : shortPath);
    AddOnHost host;
    host.Start();
    ASSERT_TRUE(host.HasPollThread());
    EXPECT_EQ(AddOnHost::GetLoadState(), AddOnHost::kLoaded);
    GpsFix fix = AddOnFix();
    fix.courseValid = 1;
    fix.course = 725.0;
    host.SendPosition(fix);
    // The log is read only after Stop, when the poll thread has gone and can add no more lines.
    host.Stop();
    const std::vector<std::string> log = GetDstComLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "init");
    EXPECT_EQ(AddOnLines("version"), std::vector<std::string>{"version " + std::to_string(4332 | 0x2000000)});
    EXPECT_EQ(AddOnLines("path"),
              tooLong ? std::vector<std::string>{} : std::vector<std::string>{"path \\Storage\\Velomar\\VelomarApp.exe"});
    // The course of 725 degrees arrives as 5, and the speed, which the fix does not mark as valid,
    // as -1.
    EXPECT_EQ(AddOnLines("position"), std::vector<std::string>{"position 13261000 53557500 5 -1 7.0"});
  }
  EXPECT_EQ(AddOnHost::PathArgument(std::u16string(499, u'x')).size(), 499u);
  EXPECT_TRUE(AddOnHost::PathArgument(std::u16string(500, u'x')).empty());
}

TEST_F(AddOnHostTest, WithoutTheLibraryNothingRunsAndItIsSearchedOnce) {
  Carry(false);
  AddOnHost host;
  EXPECT_FALSE(AddOnHost::IsLoaded());
  EXPECT_EQ(AddOnHost::GetLoadState(), AddOnHost::kUnavailable);
  // Carried from now on, but not searched again in this run.
  Carry(true);
  EXPECT_FALSE(AddOnHost::IsLoaded());
  host.Start();
  EXPECT_FALSE(host.HasPollThread());
  AddOnCanvas picture(120, 80, false);
  // Each of these calls has to return quietly on a host without a library; the empty log shows
  // that none of them reached one.
  host.SendPosition(AddOnFix());
  host.NotifyClick(Point{0, 0});
  host.PaintExternal(&picture.canvas, picture.settings, AddOnFix());
  host.Stop();
  EXPECT_TRUE(GetDstComLog().empty());
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
}

TEST_F(AddOnHostTest, ALibraryWithoutItsTwoRequiredEntryPointsIsNotUsed) {
  // The two names are hidden one at a time, so that each is shown to be required by itself. The
  // load state must be forgotten in every round, or the first failed search would stand and the
  // second name would not be tried.
  for (const char16_t* missing : {u"MN_Init_V01", u"MN_Exit_V01"}) {
    SCOPED_TRACE(ce::ToUtf8(missing));
    AddOnHost::ForgetLibrary();
    ResetDstCom();
    Carry(true, {missing});
    AddOnHost host;
    host.Start();
    EXPECT_FALSE(host.HasPollThread());
    EXPECT_EQ(AddOnHost::GetLoadState(), AddOnHost::kUnavailable);
    host.SendPosition(AddOnFix());
    host.Stop();
    // With only the exit function hidden, an empty log also shows that the init function was not
    // called before the check.
    EXPECT_TRUE(GetDstComLog().empty());
  }
}

TEST_F(AddOnHostTest, ALibraryOnTheSecondStorageCardIsUsedAfterTheFirstFails) {
  AddOnWatchdog watchdog(20);
  Carry(false);
  ASSERT_TRUE(ce::AddStorageCard(u"Card1"));
  ASSERT_TRUE(ce::AddStorageCard(u"Card2"));
  // The device carries no library and the first card is left empty, so the search has to go past
  // both to reach this file.
  std::ofstream(root_.HostFolder() + "/Card2/dstcom02.dll") << "add-on";
  AddOnHost host;
  host.Start();
  EXPECT_TRUE(host.HasPollThread());
  EXPECT_TRUE(AddOnHost::IsLoaded());
  host.Stop();
  EXPECT_EQ(AddOnLines("init").size(), 1u);
  EXPECT_EQ(AddOnLines("unload").size(), 1u);
}

TEST_F(AddOnHostTest, TheMarkerLandsAtTheConvertedPixelFlatAndTilted) {
  AddOnWatchdog watchdog(30);
  for (const bool perspective : {false, true}) {
    SCOPED_TRACE(perspective ? "tilted" : "flat");
    ResetDstCom(MarkerScript());
    AddOnCanvas picture(480, 272, perspective);
    AddOnHost host;
    host.Start();
    host.PaintExternal(&picture.canvas, picture.settings, AddOnFix());
    host.Stop();

    // Where the view's own matrices put the marker's map point.
    MapPoint marker;
    marker.SetFromGeoCoord(kAddOnMarker);
    const PerspectiveView& view = *picture.canvas.GetViewGeometry();
    struct {
      float x, y;
    } expected{static_cast<float>(marker.x), static_cast<float>(marker.y)};
    // The tilted view needs the division by r[3] before the result is scaled and moved to the
    // middle of the picture; the flat view only needs its matrix and the move.
    if (perspective) {
      const float p[4] = {expected.x, expected.y, 0.0f, 1.0f};
      float r[4];
      view.Projection(1).TransformPoint(r, p);
      expected.x = r[0] / r[3] * static_cast<float>(view.ScaleX()) + static_cast<float>(view.HalfWidth());
      expected.y = r[1] / r[3] * static_cast<float>(view.ScaleY()) + static_cast<float>(view.HalfHeight());
    } else {
      view.Flat(1).TransformPoint(expected.x, expected.y);
      expected.x += static_cast<float>(view.HalfWidth());
      expected.y += static_cast<float>(view.HalfHeight());
    }
    // Cut to whole pixels, the form in which the log states the marker's place.
    const int x = static_cast<int>(expected.x), y = static_cast<int>(expected.y);
    EXPECT_EQ(AddOnLines("paint"), std::vector<std::string>{perspective ? "paint 480 272 1" : "paint 480 272 0"});
    EXPECT_EQ(AddOnLines("marker"), std::vector<std::string>{"marker " + std::to_string(x) + " " + std::to_string(y)});
    // Keeps the marker and the probe 6 pixels to its right inside the 480 x 272 picture; outside
    // it, the colours read below would mean nothing.
    ASSERT_TRUE(x > 6 && x < 474 && y > 6 && y < 266) << x << "," << y;
    // Copied back onto the map picture.
    EXPECT_EQ(picture.PixelAt(x, y), ce::RGB(248, 0, 248));  // magenta as 5:6:5 keeps it
    // Black beside the marker shows that the magenta is a bounded mark and not a filled picture.
    EXPECT_EQ(picture.PixelAt(x + 6, y), ce::RGB(0, 0, 0));
  }
}

TEST_F(AddOnHostTest, TheSurfaceIsKeptForOneSizeAndMadeAgainForAnother) {
  AddOnWatchdog watchdog(30);
  AddOnHost host;
  host.Start();
  EXPECT_EQ(host.GetSurfaceState(), AddOnHost::kNoSurface);
  AddOnCanvas first(200, 100, false);
  host.PaintExternal(&first.canvas, first.settings, AddOnFix());
  EXPECT_EQ(host.GetSurfaceState(), AddOnHost::kSurfaceReady);
  // The handle stands for the surface: the same one after the next paint means that the surface
  // was reused.
  const ce::HDC made = host.GetSurfaceDc();
  host.PaintExternal(&first.canvas, first.settings, AddOnFix());
  EXPECT_EQ(host.GetSurfaceDc(), made);
  AddOnCanvas second(160, 120, false);
  host.PaintExternal(&second.canvas, second.settings, AddOnFix());
  EXPECT_NE(host.GetSurfaceDc(), made);
  // The new surface has the new size: its last column can be drawn, the one after it cannot.
  EXPECT_NE(ce::SetPixel(host.GetSurfaceDc(), 159, 119, 0), ce::CLR_INVALID);
  EXPECT_EQ(ce::SetPixel(host.GetSurfaceDc(), 160, 119, 0), ce::CLR_INVALID);
  host.Stop();
  // Keeping the surface spares only its creation; the library was still asked to paint all three
  // times.
  EXPECT_EQ(AddOnLines("paint").size(), 3u);
}

TEST_F(AddOnHostTest, ARendererWithoutADeviceContextNeverAsksTheLibraryToPaint) {
  AddOnWatchdog watchdog(20);
  ResetDstCom(MarkerScript());
  AddOnHost host;
  host.Start();
  AddOnCanvas picture(120, 80, false, false);
  // Secures the premise of the test: the last argument above chose the renderer that works on
  // pixels directly and offers no device context to copy from or to.
  ASSERT_EQ(picture.canvas.GetRenderer()->GetKind(), Renderer::kKindDirect);
  host.PaintExternal(&picture.canvas, picture.settings, AddOnFix());
  host.Stop();
  EXPECT_TRUE(AddOnLines("paint").empty());
}

TEST_F(AddOnHostTest, CommandsRepaintConvertOnlyDuringAPaintAndEndTheLoop) {
  AddOnWatchdog watchdog(20);
  FakeMapViewElement element(100, 60);
  MapViewState state;
  state.SetMapElement(&element);
  AddOnHost host;
  host.SetMapViewState(&state);
  host.Start();
  // A conversion outside a paint stays unanswered, also after one was answered in a paint.
  ResetDstCom(MarkerScript());
  QueueDstComCommand(9, kAddOnMarker.longitude, kAddOnMarker.latitude);
  QueueDstComCommand(11);
  // Commands queued behind 77 and 0 are still expected to be served, so neither of the two may end
  // the loop.
  QueueDstComCommand(77);
  QueueDstComCommand(0);
  // The first conversion must have been refused before the paint starts; otherwise it could fall
  // into the paint and be answered there.
  ASSERT_TRUE(WaitForDstComLog("unanswered", 5000));
  AddOnCanvas picture(120, 80, false);
  host.PaintExternal(&picture.canvas, picture.settings, AddOnFix());
  EXPECT_EQ(AddOnLines("marker").size(), 1u);
  QueueDstComCommand(9, kAddOnMarker.longitude, kAddOnMarker.latitude);
  QueueDstComCommand(1);
  // Command 10 ends the loop by the library's own wish; the host then parks its poll thread.
  QueueDstComCommand(10);
  // The commands are served on the poll thread, so the count is awaited and not read at once. The
  // watchdog's 20 seconds run out before the loop's own 60.
  for (int i = 0; i < 6000 && GetDstComCommandsServed() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(GetDstComCommandsServed(), 8);
  // One conversion was queued before the paint and one after it, and both have to go unanswered.
  EXPECT_EQ(AddOnLines("unanswered").size(), 2u);
  EXPECT_TRUE(AddOnLines("answer").empty());
  EXPECT_GE(element.repaints.load(), 1);
  // The host lets go of the state first, then its thread ends, and only then does the state give
  // up the element, so that no late repaint command meets an element being withdrawn.
  host.SetMapViewState(nullptr);
  host.Stop();
  state.SetMapElement(nullptr);
}

TEST_F(AddOnHostTest, StopEndsTheCommandWaitAndTwoActivationsBothPaint) {
  AddOnWatchdog watchdog(30);
  for (int activation = 1; activation <= 2; ++activation) {
    SCOPED_TRACE(activation);
    ResetDstCom(MarkerScript());
    AddOnHost host;
    host.Start();
    ASSERT_TRUE(host.HasPollThread());
    // The library waits in its command handler until the exit.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    AddOnCanvas picture(120, 80, false);
    host.PaintExternal(&picture.canvas, picture.settings, AddOnFix());
    host.Stop();
    EXPECT_EQ(AddOnLines("marker").size(), 1u);
    const std::vector<std::string> log = GetDstComLog();
    ASSERT_GE(log.size(), 3u);
    // The library is told to exit before it is unloaded, and nothing may be logged between the two
    // or after them.
    EXPECT_EQ(log[log.size() - 2], "exit");
    EXPECT_EQ(log.back(), "unload");
    // Stop leaves the state at not tried, unlike a failed search, so the second activation loads
    // the library again.
    EXPECT_EQ(AddOnHost::GetLoadState(), AddOnHost::kNotTried);
  }
}

TEST_F(AddOnHostTest, StopDuringAPaintFreesTheLibraryOnlyAfterThePaint) {
  AddOnWatchdog watchdog(30);
  ResetDstCom(MarkerScript());
  AddOnHost host;
  host.Start();
  // Holds the library inside its paint. The wait for the "paint" line makes sure that the paint
  // has begun before the other thread calls Stop.
  HoldDstComPaint(true);
  AddOnCanvas picture(120, 80, false);
  std::thread painter([&] { host.PaintExternal(&picture.canvas, picture.settings, AddOnFix()); });
  ASSERT_TRUE(WaitForDstComLog("paint", 5000));
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    host.Stop();
    stopped = true;
  });
  // Leaves Stop time to go wrong: one that did not wait for the paint would have returned or
  // logged an exit or unload by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(stopped.load());
  EXPECT_TRUE(AddOnLines("exit").empty());
  EXPECT_TRUE(AddOnLines("unload").empty());
  // Released before the joins, because both threads are waiting for this paint to end.
  HoldDstComPaint(false);
  painter.join();
  stopper.join();
  const std::vector<std::string> log = GetDstComLog();
  // The test accepts either ending of the held paint, with its marker or with "no marker"; what
  // counts is that it comes before the unload.
  const auto marker = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("marker", 0) == 0 || l == "no marker"; });
  const auto unload = std::find(log.begin(), log.end(), "unload");
  ASSERT_NE(marker, log.end());
  ASSERT_NE(unload, log.end());
  EXPECT_LT(marker - log.begin(), unload - log.begin());
}

TEST_F(AddOnHostTest, WithoutACommandHandlerThePollThreadParks) {
  AddOnWatchdog watchdog(20);
  Carry(true, {u"MN_CommandHandler"});
  AddOnHost host;
  host.Start();
  ASSERT_TRUE(host.HasPollThread());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // After 100 ms the thread should be parked. A count that then stands still for another 200 ms
  // shows that it sleeps and does not spin.
  const int steps = host.GetPollSteps();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(host.GetPollSteps(), steps);
  EXPECT_LE(steps, 2);
  host.Stop();
  EXPECT_FALSE(host.HasPollThread());
}

TEST_F(AddOnHostTest, PositionsClicksPaintsAndCommandsInParallel) {
  AddOnWatchdog watchdog(60);
  ResetDstCom(MarkerScript());
  FakeMapViewElement element(100, 60);
  MapViewState state;
  state.SetMapElement(&element);
  AddOnHost host;
  host.SetMapViewState(&state);
  host.Start();
  std::atomic<bool> done{false};
  // Each thread counts its calls: the paints start once all three are calling, so that they run
  // in parallel however the threads are scheduled (the watchdog reports a thread that never gets
  // going).
  std::atomic<int> positionsSent{0}, clicksSent{0}, commandsQueued{0};
  // The three threads call the host until done is set, without a fixed number of rounds, so that
  // they cannot finish before the 20 paints do.
  std::thread positions([&] {
    for (int i = 0; !done; ++i) {
      host.SendPosition(AddOnFix());
      ++positionsSent;
    }
  });
  std::thread clicks([&] {
    MapPoint point;
    point.SetFromGeoCoord(kAddOnCentre);
    for (int i = 0; !done; ++i) {
      host.NotifyClick(Point{point.x, point.y});
      ++clicksSent;
    }
  });
  std::thread commands([&] {
    for (int i = 0; !done; ++i) {
      // Alternates between repaint and conversion commands; a conversion may fall inside a paint
      // or between two, so the test expects no fixed number of answers.
      QueueDstComCommand(i % 2 == 0 ? 11 : 9, kAddOnMarker.longitude, kAddOnMarker.latitude);
      ++commandsQueued;
      // Limits the queueing to about a thousand commands a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (positionsSent == 0 || clicksSent == 0 || commandsQueued == 0) std::this_thread::yield();
  AddOnCanvas picture(120, 80, false);
  for (int i = 0; i < 20; ++i) host.PaintExternal(&picture.canvas, picture.settings, AddOnFix());
  // The threads are joined before the host is stopped, so none of them still calls it during the
  // teardown.
  done = true;
  positions.join();
  clicks.join();
  commands.join();
  host.SetMapViewState(nullptr);
  host.Stop();
  state.SetMapElement(nullptr);
  // Each paint must reach the library in spite of the other calls; none may be skipped because the
  // host is busy.
  EXPECT_EQ(AddOnLines("paint").size(), 20u);
  EXPECT_FALSE(AddOnLines("click 2 0").empty());
}

}  // namespace
