// The power-save manager on the test clock: when standing fixes, the guidance and the power
// supply let it dim the backlight, restoring it, its action target and the voice prompter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/MapSettings.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PowerEnvironment.h"
#include "app/frame/PowerSaveManager.h"
#include "app/frame/PositionManager.h"
#include "app/frame/VoicePrompter.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "support/FakePowerEnvironment.h"

namespace {

// Runs a power-save manager against a fake environment, with a test clock moved on by ce::RunFor
// in place of real waiting. The fixture holds the environment, the guidance and the position
// manager; a test hooks its own manager to them, publishes guidance and fixes, runs the clock and
// reads the backlight back from the fake. One test needs no clock and follows notices from the
// guidance to a recording prompter. The last one leaves the fixture and checks the program's real
// environment against the map settings.
constexpr int kBright = 7;
constexpr int kDim = 2;

// Status 0 stands for no fix in the tests, 2 goes with a moving state of 1 or 2, and 3 is the
// status that brings the light back.
PositionRecord PowerSaveManagerFix(int status, int movingState) {
  PositionRecord record;
  record.fixStatus = status;
  record.movingState = movingState;
  return record;
}

// The clock is the first member, so it exists before SetUp and outlives the other members.
class PowerSaveManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // A timer manager left by an earlier test in this process would run on the real clock.
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    // Control needs both text 8009 and a readable backlight level; the test without control takes
    // them away one at a time.
    environment_.texts = {{8009, "1"}};
    environment_.backlight = kBright;
    environment_.backlightValues = {{u"ACBrightness", kBright}, {u"BattBrightness", kDim}};
  }
  void TearDown() override {
    // Managers are locals of the test bodies, so they are gone before the timer manager is dropped
    // here.
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }
  // Publishes a guidance state: active, route type, distance to the next manoeuvre, straight on.
  void Guide(bool active, int routeType, int distance, bool straightOn) {
    guidance_.BeginUpdate();
    guidance_.guidanceRunning = active ? 1 : 0;
    guidance_.routeKind = routeType;
    guidance_.manoeuvreDistance = distance;
    guidance_.manoeuvreDistanceValid = 1;
    // 257 is 0x0101, so the two values differ in the low byte only. Straight on is the combination
    // of 257, exit 8 and family 1; with exit 6 the same arms no longer count as straight on.
    guidance_.manoeuvreArms = straightOn ? 257 : 0x0105;
    guidance_.manoeuvreExit = straightOn ? 8 : 4;
    guidance_.manoeuvreFamily = 1;
    guidance_.EndUpdate();
  }

  ce::TestClock clock_;
  FakePowerEnvironment environment_;
  GuidanceInfo guidance_;
  PositionManager positions_;
};

TEST_F(PowerSaveManagerTest, DimsAfterThirtySecondsOnlyWhereNothingNeedsTheLight) {
  struct Case {
    const char* what;
    bool active;
    int routeType;
    int distance;
    bool straightOn;
    int fixStatus;
    int moving;  // 1 moving, 2 standing
    bool powerSave;
    bool externalPower;
    bool night;
    // Set once per case and not moved on with the clock: 10000 stays below the 30 s limit even
    // after the clock has run 32.5 s.
    std::uint32_t idleMs;
    bool dims;
  };
  // How near a manoeuvre must be to keep the light depends on the route type: 4000 m is near for
  // type 0 but not for type 2, where 500 m is. With a near manoeuvre only standing and straight on
  // together allow dimming; without one a moving vehicle dims too.
  const Case cases[] = {
      {"standing, straight on, 4000 m, type 0", true, 0, 4000, true, 2, 2, true, false, false, 40000, true},
      {"standing, not straight on, 4000 m, type 0", true, 0, 4000, false, 2, 2, true, false, false, 40000, false},
      {"moving, straight on, 4000 m, type 0", true, 0, 4000, true, 2, 1, true, false, false, 40000, false},
      {"no manoeuvre within 5000 m", true, 0, 6000, false, 2, 1, true, false, false, 40000, true},
      {"type 2, 4000 m, not straight on", true, 2, 4000, false, 2, 1, true, false, false, 40000, true},
      {"type 2, 500 m, not straight on", true, 2, 500, false, 2, 2, true, false, false, 40000, false},
      {"type 1 never has a near manoeuvre", true, 1, 100, false, 2, 1, true, false, false, 40000, true},
      {"no guidance", false, 0, 100, false, 2, 1, true, false, false, 40000, true},
      {"no fix", true, 0, 100, false, 0, 0, true, false, false, 40000, true},
      {"touched 10 s ago", true, 0, 4000, true, 2, 2, true, false, false, 10000, false},
      {"external power by day", true, 0, 4000, true, 2, 2, true, true, false, 40000, false},
      {"external power by night", true, 0, 4000, true, 2, 2, true, true, true, 40000, true},
      {"power save off", true, 0, 4000, true, 2, 2, false, false, false, 40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    environment_.backlight = kBright;
    environment_.powerSave = c.powerSave;
    environment_.externalPower = c.externalPower;
    environment_.night = c.night;
    environment_.idleMs = c.idleMs;
    // A new manager per case starts without any fix counted, which the check after the first fix
    // relies on.
    PowerSaveManager manager(&environment_);
    manager.SetPositionManager(&positions_);
    manager.SetGuidance(&guidance_);
    manager.Start();
    // Without control the light would stay bright anyway, and the cases that expect no dimming
    // would prove nothing.
    ASSERT_TRUE(manager.IsControlAvailable());
    Guide(c.active, c.routeType, c.distance, c.straightOn);
    positions_.OnPosition(PowerSaveManagerFix(c.fixStatus, c.moving));
    EXPECT_FALSE(manager.IsDimRequested()) << "one fix of the status is not enough";
    positions_.OnPosition(PowerSaveManagerFix(c.fixStatus, c.moving));
    ASSERT_TRUE(ce::RunFor(20000));
    EXPECT_EQ(environment_.backlight, kBright) << "never before 30 s";
    // 20000 + 12500 = 32500 ms in all, so dimming may come up to 2.5 s after the limit and still
    // pass.
    ASSERT_TRUE(ce::RunFor(12500));
    EXPECT_EQ(environment_.backlight, c.dims ? kDim : kBright);
    // A fix that needs the light brings it back at once.
    if (c.dims) {
      // One fix is enough to restore, with no clock run in between, while dimming takes two fixes
      // and the wait.
      positions_.OnPosition(PowerSaveManagerFix(3, 0));
      EXPECT_EQ(environment_.backlight, kBright);
      EXPECT_FALSE(manager.IsDimRequested());
    }
    manager.Stop();
  }
}

TEST_F(PowerSaveManagerTest, WithoutBacklightControlItOnlySignalsWhenRestoring) {
  for (bool textMissing : {true, false}) {
    SCOPED_TRACE(textMissing ? "no text 8009" : "level cannot be read");
    if (textMissing) {
      environment_.texts.clear();
    } else {
      environment_.texts = {{8009, "1"}};
      environment_.backlight = -1;
    }
    // Well past the 30 s limit, so a recent touch cannot be what prevents the dimming.
    environment_.idleMs = 100000;
    environment_.backlightSignals = 0;
    PowerSaveManager manager(&environment_);
    manager.SetPositionManager(&positions_);
    manager.Start();
    EXPECT_FALSE(manager.IsControlAvailable());
    positions_.OnPosition(PowerSaveManagerFix(2, 2));
    // A single fix cannot ask for dimming, so it takes the restoring path, which signals here
    // because no level can be set.
    EXPECT_EQ(environment_.backlightSignals, 1);
    positions_.OnPosition(PowerSaveManagerFix(2, 2));
    positions_.OnPosition(PowerSaveManagerFix(2, 2));
    ASSERT_TRUE(ce::RunFor(60000));
    EXPECT_TRUE(environment_.levelsSet.empty());
    // The result tells whether the manager acted on the change: false without control, true in the
    // focus test, where control is available.
    EXPECT_FALSE(manager.OnFocusChanged(1));
    manager.Stop();
    // The action target never outlives the manager, whether or not control was available.
    EXPECT_TRUE(environment_.targets.empty());
  }
}

TEST_F(PowerSaveManagerTest, FocusChangesStopAndResumeTheWatching) {
  environment_.idleMs = 100000;
  PowerSaveManager manager(&environment_);
  manager.SetPositionManager(&positions_);
  manager.Start();
  EXPECT_EQ(environment_.targets.count(PowerSaveManager::kFocusTarget), 1u);
  // No guidance is set in this test, so two fixes of status 0 are enough to start the dimming.
  positions_.OnPosition(PowerSaveManagerFix(0, 0));
  positions_.OnPosition(PowerSaveManagerFix(0, 0));
  ASSERT_TRUE(ce::RunFor(32500));
  EXPECT_EQ(environment_.backlight, kDim);
  // Losing the focus brightens and stops listening; getting it back listens again.
  EXPECT_TRUE(manager.OnFocusChanged(1));
  EXPECT_EQ(environment_.backlight, kBright);
  // The idle time is still 100 s and the full wait passes again, so only the stopped watching
  // keeps the light on.
  ASSERT_TRUE(ce::RunFor(32500));
  EXPECT_EQ(environment_.backlight, kBright);
  EXPECT_TRUE(manager.OnFocusChanged(0));
  positions_.OnPosition(PowerSaveManagerFix(3, 0));
  positions_.OnPosition(PowerSaveManagerFix(3, 0));
  EXPECT_FALSE(manager.IsDimRequested()) << "listening again";
  manager.Stop();
  EXPECT_TRUE(environment_.targets.empty());
}

class RecordingPrompter : public VoicePrompter {
 public:
  void Generate(const GuidanceNotice* notice, std::int8_t value, std::int16_t type, std::int32_t distance) override {
    // std::to_string widens the 8-bit value to int, so 3 is recorded as the digit and not as a
    // character.
    calls.push_back(std::to_string(notice->kind) + " " + std::to_string(value) + " " + std::to_string(type) + " " +
                    std::to_string(distance));
  }
  std::vector<std::string> calls;
};

TEST_F(PowerSaveManagerTest, HandsNewNoticesToTheVoicePrompterAndForgetsAGuidanceThatGoes) {
  RecordingPrompter prompter;
  PowerSaveManager manager(&environment_);
  manager.SetVoicePrompter(&prompter);
  // On the heap so that the test can destroy it while the manager still refers to it.
  auto info = std::make_unique<GuidanceInfo>();
  // Start is not called in this test: setting the guidance is enough for notices to reach the
  // prompter.
  manager.SetGuidance(info.get());
  GuidanceNotice notice;
  notice.kind = 12;
  notice.type = 3;
  info->BeginUpdate();
  info->manoeuvreDistance = 420;
  info->manoeuvreRoadClass = 3;
  info->announcementStage = 2;
  info->SetNotice(&notice, 0);
  info->EndUpdate();
  info->BeginUpdate();
  info->manoeuvreDistance = 300;
  info->EndUpdate();  // the same notice: nothing new to say
  // Kind 12, road class 3, notice type 3 and 420 m; the announcement stage, 2, is not passed on.
  // The update to 300 m adds no second call.
  EXPECT_EQ(prompter.calls, (std::vector<std::string>{"12 3 3 420"}));
  // Guidance not active allows dimming; active, only the straight-on state does.
  EXPECT_TRUE(manager.DoesGuidanceAllowDimming());
  info->BeginUpdate();
  info->guidanceRunning = 1;
  info->manoeuvreArms = 257;
  info->manoeuvreExit = 8;
  info->manoeuvreFamily = 1;
  info->EndUpdate();
  EXPECT_TRUE(manager.DoesGuidanceAllowDimming());
  info->BeginUpdate();
  info->manoeuvreExit = 6;
  info->EndUpdate();
  EXPECT_FALSE(manager.DoesGuidanceAllowDimming());
  // The prompter gets the road kind at the next manoeuvre, whatever the announcement stage: the
  // motorway phrasing follows the road, not how far the announcements have got.
  const struct {
    std::uint8_t roadClass;
    std::uint8_t stage;
    const char* call;
  } kinds[] = {{0, 1, "12 0 3 300"}, {0, 3, "12 0 3 300"}, {3, 0, "12 3 3 300"}, {3, 3, "12 3 3 300"}, {7, 2, "12 7 3 300"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::to_string(k.roadClass) + " at stage " + std::to_string(k.stage));
    prompter.calls.clear();
    info->BeginUpdate();
    info->manoeuvreRoadClass = k.roadClass;
    info->announcementStage = k.stage;
    // The notice object is the same as before, so the second argument, 1 instead of 0, is what
    // makes it count as new.
    info->SetNotice(&notice, 1);  // said again
    info->EndUpdate();
    EXPECT_EQ(prompter.calls, std::vector<std::string>{k.call});
  }
  info->SetNotice(nullptr, 0);
  info.reset();  // tells its listeners it goes
  manager.SetVoicePrompter(nullptr);
  // The guidance is already deleted here, so this must not touch the old object; it relies on the
  // manager having dropped it when told.
  manager.SetGuidance(nullptr);
}

}  // namespace

namespace {

// Only the power-save flag matters to the test, which flips it directly; the other answers are
// fixed and the remaining calls do nothing.
class PowerSaveFlagSettings : public MapSettings {
 public:
  std::int32_t GetRotation() const override { return 9; }
  std::int32_t GetDesign() const override { return 1; }
  bool IsSmartCenterOn() const override { return true; }
  bool IsPowerSaveOn() const override { return on; }
  void Reload() override {}
  void SaveAndDetach() override {}
  void Attach(MapViewController*) override {}
  void Detach(const MapViewController*) override {}
  bool on = true;
};

}  // namespace

// The program's environment answers the map settings' flag, and "on" before there are settings.
TEST(ProgramPowerEnvironmentTest, PowerSavingFollowsTheMapSettings) {
  NavAppObject application;
  // It is handed no settings, so it has to find them through the application object.
  ProgramPowerEnvironment environment;
  EXPECT_TRUE(environment.IsPowerSaveOn()) << "no map settings yet";
  PowerSaveFlagSettings settings;
  application.SetMapSettings(&settings);
  EXPECT_TRUE(environment.IsPowerSaveOn());
  // Changed without setting the settings again, which shows that the flag is read at each call and
  // not remembered.
  settings.on = false;
  EXPECT_FALSE(environment.IsPowerSaveOn());
  // The settings are declared after the application and so destroyed before it; taking them out
  // keeps it from holding a dangling pointer.
  application.SetMapSettings(nullptr);
}
