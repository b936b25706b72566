// The GPS status screen over a fixture form: the signal icon's state (clamped for replayed
// satellite counts), the altitude in steps of 5 m, the status record's sticky satellites and the
// position kept after a fix loss, the texts of a fix with and without time, speed in both unit
// modes, hostile skin formats, a closing while redraws are queued, and a fix told while the screen
// opens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "devices/gpsscreens/GPSSimulationArea.h"
#include "devices/gpsscreens/GPSView.h"
#include "devices/gpsscreens/GpsStatusRecord.h"
#include "devices/tests/support/PositionLog.h"
#include "foundation/MainThreadInvoker.h"
#include "mapview/CompassBitmapElement.h"
#include "mapview/HeadingObservable.h"
#include "mapview/MapElementMakers.h"
#include "platform/MessageLoop.h"
#include "platform/SystemTime.h"
#include "skin/NStateIcon.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinElement.h"

namespace {

constexpr char kGpsScreensTexts[] = R"(20006 : "No fix"; 20007 : "Searching"; 20008 : "Valid fix";)";

constexpr char kGpsScreensForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; }
  GPSView
  {
    FgColorByInvalidGPS : 200,0,0;
    Status { class : skintext; id : 115; coordinates : 0,0,100,20; }
    Latitude { class : skintext; id : 112; coordinates : 0,20,100,20; textcolor : 0,0,255; }
    Longitude { class : skintext; id : 111; coordinates : 0,40,100,20; }
    Utc { class : skintext; id : 110; coordinates : 0,60,100,20; }
    Speed { class : skintext; id : 113; coordinates : 0,80,100,20; text : "%s%n%s%s"; }
    Course { class : skintext; id : 114; coordinates : 0,100,100,20; }
    Altitude { class : skintext; id : 10007; coordinates : 100,0,100,20; text : "%s %s"; }
    AltitudeLabel { class : skintext; id : 10150; coordinates : 100,20,100,20; text : alt; }
    Time { class : skintext; id : 10176; coordinates : 100,40,100,20; }
    TimeLabel { class : skintext; id : 10177; coordinates : 100,60,100,20; text : time; }
    Signal { class : nstateicon; id : 10009; coordinates : 200,0,20,20; states : 5; }
    Hdop { class : skintext; id : 10175; coordinates : 200,20,100,20; }
    HdopLabel { class : skintext; id : 10174; coordinates : 200,40,100,20; text : hdop; }
  }
  GPSSimulationArea { FileName { class : skintext; id : 1; coordinates : 0,0,200,20; } }
}
)";

PositionRecord GpsScreensFix(double speed, int altitude, int hour) {
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  fix.latitude = 53.5;
  fix.latitudeValid = 1;
  fix.longitude = 13.25;
  fix.longitudeValid = 1;
  fix.SetSpeed(speed);
  fix.altitude = altitude;
  fix.altitudeValid = 1;
  fix.satellites = 8;
  fix.satellitesValid = 1;
  fix.utc.hour = static_cast<std::int16_t>(hour);
  fix.utc.minute = 5;
  fix.utc.second = 9;
  return fix;
}

class GpsScreensTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    UseForms(kGpsScreensForms);
  }
  // The skin with these forms, in a fresh host.
  void UseForms(const char* forms) {
    if (host_ && host_->IsInitialised()) host_->Exit();
    WriteSkin(std::string(kAreaTexts) + kGpsScreensTexts, forms);
    host_ = std::make_unique<SkinHost>(&settings_);
    AddMapElementMakers(host_->GetAppElementFactory());
    ASSERT_TRUE(host_->Init());
  }
  void TearDown() override {
    if (host_ && host_->IsInitialised()) host_->Exit();
    host_.reset();
    MainThreadInvoker::Instance()->Destroy();
    SkinHostFixture::TearDown();
  }
  // The status screen opened over the record, showing the fix: handed to it after opening, or with
  // a position manager the manager's current fix at opening.
  std::unique_ptr<GPSView> Open(const PositionRecord& fix, PositionManager* positions = nullptr,
                                PriorityStateTable* table = nullptr) {
    auto view = std::make_unique<GPSView>(positions, &status_, table);
    view->SetUnitManager(&units_);
    if (positions != nullptr) positions->OnPosition(fix);
    AreaRect rect{0, 319, 40, 199};
    EXPECT_TRUE(host_->OpenForm(GPSView::kFormName, view.get(), &rect, nullptr, nullptr, nullptr, 1));
    if (positions == nullptr) view->OnPosition(fix);
    MainThreadInvoker::Instance()->RunQueued();
    return view;
  }
  void Close() {
    host_->CloseForm(GPSView::kFormName, 0);
    ce::RunUntilIdle();
  }
  std::string Text(int id) {
    const char* text = host_->FindElement(GPSView::kFormName, id)->GetText();
    return text != nullptr ? text : "";
  }
  bool Visible(int id) { return host_->FindElement(GPSView::kFormName, id)->IsVisible(); }

  GpsStatusRecord status_;
  UnitManager units_{settings_, [](int) -> const char* { return nullptr; }};
};

TEST(GpsScreensValues, TheSignalIconStateAndTheAltitudeStep) {
  const struct {
    bool qualityValid;
    int quality, satellites, state;
  } signal[] = {{true, 100, 0, 4}, {true, 50, 0, 1}, {true, 0, 0, 0}, {false, 0, 3, 3}, {false, 0, 8, 4}, {false, 0, 0, 0}};
  for (const auto& s : signal) {
    EXPECT_EQ(GPSView::SignalState(5, s.qualityValid, s.quality, s.satellites), s.state)
        << s.quality << " " << s.satellites;
  }
  for (const auto& [metres, shown] : {std::pair{412, 410}, std::pair{414, 410}, std::pair{415, 415}, std::pair{4, 0}}) {
    EXPECT_EQ(GPSView::ShownAltitude(metres), shown) << metres;
  }
}

// A fix told while the screen opens, at the moment it asks the manager for the current fix: the
// manager holds its lock while it tells its listeners, the screen among them, so the screen must
// not ask while it holds its own. A hang shows as an opening that never ends; its threads can then
// never be ended, so the scene is left to them.
TEST(GpsScreensLocks, AFixToldWhileTheScreenAsksForTheCurrentOneLetsItOpen) {
  struct Scene {
    PositionManager positions;
    GpsStatusRecord status;
    // Listed before the screen: once it has the record the manager holds its lock until the
    // screen was told too.
    PositionLog first;
    GPSView view{&positions, &status, nullptr};
    std::atomic<bool> told{false};
    std::thread delivery;
    std::thread opening;
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
  };
  auto scene = std::make_unique<Scene>();
  Scene& s = *scene;
  s.positions.AddListener(&s.first);
  s.positions.SetReadHookForTest([&s] {
    if (s.told.exchange(true)) return;
    s.delivery = std::thread([&s] { s.positions.OnPosition(GpsScreensFix(30, 100, 12)); });
    s.first.WaitFor(1, 60000);
  });
  s.opening = std::thread([&s] {
    s.view.OnLoad();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.opened = true;
    s.changed.notify_all();
  });
  bool opened = false;
  {
    std::unique_lock<std::mutex> hold(s.mutex);
    opened = s.changed.wait_for(hold, std::chrono::seconds(30), [&s] { return s.opened; });
  }
  if (!opened) {
    s.delivery.detach();
    s.opening.detach();
    static Scene* hung = scene.release();
    FAIL() << "the screen and the manager wait for each other (" << hung << ")";
  }
  s.opening.join();
  s.delivery.join();
  ASSERT_TRUE(s.told);
  // The screen shows the fix told while it opened.
  const std::vector<PositionRecord> told = s.first.Records();
  ASSERT_EQ(told.size(), 1u);
  std::lock_guard<std::mutex> hold(s.status.lock);
  EXPECT_EQ(s.status.fixStatus, PositionRecord::kValidFix);
  EXPECT_DOUBLE_EQ(s.status.latitude, told[0].latitude);
}

TEST(GpsScreensValues, TheRecordKeepsTheSatellitesFlagAndTheLastPositionAfterAFixLoss) {
  GpsStatusRecord record;
  PositionRecord fix = GpsScreensFix(50, 100, 12);
  record.Fill(fix);
  EXPECT_TRUE(record.satellitesSeen);
  EXPECT_EQ(record.altitude, 100);
  PositionRecord lost;
  lost.fixStatus = PositionRecord::kNoFix;
  record.Fill(lost);
  EXPECT_TRUE(record.satellitesSeen) << "sticky";
  EXPECT_DOUBLE_EQ(record.latitude, 53.5);
  EXPECT_TRUE(record.latitudeValid);
  EXPECT_FALSE(record.speedValid);
  EXPECT_FALSE(record.satellitesValid);
}

TEST_F(GpsScreensTest, TheTextsOfAFixWithAndWithoutTimeInBothUnits) {
  auto view = Open(GpsScreensFix(49.5, 414, 12));
  EXPECT_EQ(Text(110), "12:05:09");
  EXPECT_TRUE(Visible(10176));
  EXPECT_EQ(Text(115), "Valid fix");
  // The hostile speed format: the number, then everything from "%n" as it stands.
  EXPECT_EQ(Text(113), "50%n%s%s");
  EXPECT_EQ(Text(10007).substr(0, 4), "410 ");
  EXPECT_EQ(dynamic_cast<NStateIcon*>(host_->FindElement(GPSView::kFormName, 10009))->GetState(), 4);
  Close();

  units_.SetUnitMode(1);
  view = Open(GpsScreensFix(80.5, 415, -1));
  EXPECT_EQ(Text(110), GPSView::kUnknown);
  EXPECT_FALSE(Visible(10176));
  EXPECT_FALSE(Visible(10177));
  EXPECT_EQ(Text(113).substr(0, 2), "50") << "80.5 km/h are 50.02 mph";
  Close();
}

// The "Time" row reads as the status bar's clock, in the device's zone (the local clock is ahead
// of the fix by the zone's offset); the UTC row keeps UTC.
TEST_F(GpsScreensTest, TheTimeRowShowsTheFixOnTheLocalClock) {
  ce::TIME_ZONE_INFORMATION saved{};
  ce::GetTimeZoneInformation(&saved);
  const int biases[] = {-120, -60, 300, -330, 0, 600};  // minutes west of UTC, as the zone record counts
  for (int bias : biases) {
    SCOPED_TRACE(bias);
    ce::TIME_ZONE_INFORMATION zone{};
    zone.Bias = bias;
    ce::SetTimeZoneInformation(&zone);
    ce::SYSTEMTIME now{};
    ce::GetSystemTime(&now);
    PositionRecord fix = GpsScreensFix(50, 100, now.wHour);
    fix.utc.minute = static_cast<std::int16_t>(now.wMinute);
    fix.utc.second = static_cast<std::int16_t>(now.wSecond);
    const int local = ((now.wHour * 60 + now.wMinute - bias) % 1440 + 1440) % 1440;
    char want[32];
    std::snprintf(want, sizeof want, "%2d:%.2d:%.2d", local / 60, local % 60, static_cast<int>(now.wSecond));
    char utc[32];
    std::snprintf(utc, sizeof utc, "%.2d:%.2d:%.2d", now.wHour, now.wMinute, static_cast<int>(now.wSecond));
    auto view = Open(fix);
    EXPECT_EQ(Text(10176), want);
    EXPECT_EQ(Text(110), utc) << "UTC stays UTC";
    Close();
  }
  ce::SetTimeZoneInformation(&saved);
}

TEST_F(GpsScreensTest, AfterAFixLossTheLastPositionStaysInTheInvalidColour) {
  auto view = Open(GpsScreensFix(30, 100, 12));
  const std::string latitude = Text(112);
  PositionRecord lost;
  lost.fixStatus = PositionRecord::kNoFix;
  view->OnPosition(lost);
  MainThreadInvoker::Instance()->RunQueued();
  EXPECT_EQ(Text(112), latitude);
  EXPECT_EQ(host_->FindElement(GPSView::kFormName, 112)->GetTextColour().red, 200);
  EXPECT_EQ(Text(115), "No fix");
  EXPECT_FALSE(Visible(113));
  Close();
}

TEST_F(GpsScreensTest, TheStatusTextFollowsTheFixStatusAndTheHdopItsValue) {
  const struct {
    std::int32_t status;
    bool hdop;
    const char* text;
  } cases[] = {
      {PositionRecord::kNoFix, false, "No fix"},
      {PositionRecord::kLowerGradeFix, false, "Searching"},
      {PositionRecord::kValidFix, true, "Valid fix"},
      {PositionRecord::kValidFix, false, "Valid fix"},
      {7, false, GPSView::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.hdop ? " with HDOP" : ""));
    PositionRecord fix = GpsScreensFix(30, 100, 12);
    fix.fixStatus = c.status;
    fix.hdop = 1.4f;
    fix.hdopValid = c.hdop ? 1 : 0;
    auto view = Open(fix);
    EXPECT_EQ(Text(115), c.text);
    if (c.status == PositionRecord::kValidFix) {
      EXPECT_EQ(Visible(10175), c.hdop);
      EXPECT_EQ(Visible(10174), c.hdop);
      if (c.hdop) {
        EXPECT_EQ(Text(10175), "1.4");
      }
    }
    Close();
  }
}

TEST_F(GpsScreensTest, WithoutASignalIconNoFixReadsAsSearching) {
  UseForms(R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; }
  GPSView { Status { class : skintext; id : 115; coordinates : 0,0,100,20; } }
}
)");
  PositionRecord lost;
  lost.fixStatus = PositionRecord::kNoFix;
  auto view = Open(lost);
  EXPECT_EQ(Text(115), "Searching");
  Close();
}

TEST_F(GpsScreensTest, TheStatusTableCanSayThereIsNoFixYet) {
  // The top value of the table at opening: 30 and 31 say the receiver has not delivered yet.
  const struct {
    std::uint16_t top;
    const char* text;
  } opening[] = {{30, "No fix"}, {31, "No fix"}, {29, "Valid fix"}, {0, "Valid fix"}};
  for (const auto& c : opening) {
    SCOPED_TRACE(c.top);
    PositionManager positions;
    PriorityStateTable table(4);
    table.SetSlot(1, c.top);
    auto view = Open(GpsScreensFix(30, 100, 12), &positions, &table);
    EXPECT_EQ(Text(115), c.text);
    Close();
  }
  // Any change of slot 2 while the screen is open, whatever its value.
  PositionManager positions;
  PriorityStateTable table(4);
  auto view = Open(GpsScreensFix(30, 100, 12), &positions, &table);
  ASSERT_EQ(Text(115), "Valid fix");
  table.SetSlot(3, 5);
  MainThreadInvoker::Instance()->RunQueued();
  EXPECT_EQ(Text(115), "Valid fix") << "another slot";
  table.SetSlot(2, 40);
  MainThreadInvoker::Instance()->RunQueued();
  EXPECT_EQ(Text(115), "No fix");
  EXPECT_FALSE(Visible(113));
  Close();
}

// The compass starts at the course and validity of the fix the screen opens with, instead of
// turning there from north.
TEST_F(GpsScreensTest, TheCompassStartsAtTheFixItOpensWith) {
  std::string forms = kGpsScreensForms;
  const std::string last = "    HdopLabel { class : skintext; id : 10174; coordinates : 200,40,100,20; text : hdop; }\n";
  forms.insert(forms.find(last) + last.size(),
               "    Rose { class : compassbitmapelement; id : 10283; coordinates : 220,60,60,60; states : 8; }\n");
  UseForms(forms.c_str());
  const struct {
    const char* name;
    double course;
    std::uint8_t courseValid;
    std::uint16_t top;  // the status table's top value: 30 says there is no fix yet
    int heading;
    bool valid;
    int state;
  } cases[] = {
      {"east", 90.0, 1, 0, 90, true, 6},
      {"south-west, truncated", 225.9, 1, 0, 225, true, 3},
      {"no course: north", 90.0, 0, 0, 0, true, 0},
      {"no fix yet", 180.0, 1, 30, 180, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PositionManager positions;
    PriorityStateTable table(4);
    table.SetSlot(1, c.top);
    PositionRecord fix = GpsScreensFix(30, 100, 12);
    fix.course = c.course;
    fix.courseValid = c.courseValid;
    auto view = Open(fix, &positions, &table);
    HeadingObservable& heading = view->GetHeadingSource().GetHeading();
    EXPECT_EQ(heading.GetDisplayedHeading(), c.heading);
    EXPECT_EQ(heading.IsFixValid(), c.valid);
    auto* rose = dynamic_cast<CompassBitmapElement*>(host_->FindElement(GPSView::kFormName, 10283));
    ASSERT_NE(rose, nullptr);
    ce::RunUntilIdle();
    rose->Paint();
    EXPECT_EQ(rose->GetState(), c.state);
    Close();
  }
}

TEST_F(GpsScreensTest, ClosingDropsTheRedrawsStillQueued) {
  auto view = Open(GpsScreensFix(30, 100, 12));
  for (int i = 0; i < 3; ++i) view->OnPosition(GpsScreensFix(40, 100, 12));
  Close();
  view.reset();
  // Nothing may reach the closed and deleted form (the sanitizer build tells).
  MainThreadInvoker::Instance()->RunQueued();
  ce::RunUntilIdle();
}

// The simulation screen names no file and unknown values in the skin's language; a skin without
// those texts gets the German wording.
TEST_F(GpsScreensTest, TheSimulationScreenNamesNoFileAndUnknownValuesInTheSkinsWords) {
  constexpr char kSimulationForm[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; }
  GPSSimulationArea
  {
    FileName { class : skintext; id : 1; coordinates : 0,0,200,20; }
    GPSLatitude { class : skintext; id : 2; coordinates : 0,20,200,20; }
  }
}
)";
  const struct {
    const char* texts;
    const char* noFile;
    const char* unknown;
  } cases[] = {
      {"", GPSSimulationArea::kNoFile, GPSSimulationArea::kUnknown},
      {R"(17411 : "No file opened"; 17412 : "unknown";)", "No file opened", "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noFile);
    if (host_ && host_->IsInitialised()) host_->Exit();
    WriteSkin(std::string(kAreaTexts) + c.texts, kSimulationForm);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    GPSSimulationArea area(nullptr, nullptr);
    AreaRect rect{0, 319, 40, 199};
    ASSERT_TRUE(host_->OpenForm(GPSSimulationArea::kFormName, &area, &rect, nullptr, nullptr, nullptr, 1));
    EXPECT_STREQ(host_->FindElement(GPSSimulationArea::kFormName, 1)->GetText(), c.noFile);
    EXPECT_STREQ(host_->FindElement(GPSSimulationArea::kFormName, 2)->GetText(), c.unknown);
    host_->CloseForm(GPSSimulationArea::kFormName, 0);
    ce::RunUntilIdle();
  }
}

}  // namespace
