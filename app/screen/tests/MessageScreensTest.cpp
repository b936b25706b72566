// The CSM and system message screens as overlays on the skin host: the low-battery warning at
// falling thresholds with the simulated battery on the test clock, recovery and external power,
// the storage-card message, and the CSM screen with and without a job message.
#include <gtest/gtest.h>

#include <string>

#include "app/screen/CsmScreen.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/SystemMessageScreen.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "skin/SkinElement.h"
#include "skin/SkinFrameImpl.h"
#include "support/FakeEngine.h"
#include "support/SkinHostFixture.h"

namespace {

// Checks when the two message screens appear, close and answer actions while the rest of the skin
// host is real. SetBattery writes a simulated device state, Start or CheckBattery makes the screen
// evaluate it, and the outcome is read from the current screen and from the form nodes in the
// skin. User replies go through skin_->InvokeAction, which finds a screen only after it is
// registered as an action target. The battery level therefore has to be set before Start, and the
// screen registered before the first action.
class MessageScreensTest : public SkinHostFixture {
 protected:
  void SetBattery(int percent, bool externalPower) {
    ce::DeviceConfig device;
    device.screenWidth = 320;
    device.screenHeight = 240;
    device.workArea = {0, 0, 320, 240};
    // A negative percent becomes 255, the value the platform's power status uses for an unknown
    // charge, so SetBattery(-1, false) simulates a device without a battery reading.
    device.batteryPercent = static_cast<ce::BYTE>(percent < 0 ? 255 : percent);
    device.acLineStatus = externalPower ? 1 : 0;
    // Replaces the whole device configuration, which is why the screen size and work area are
    // filled in again on every call.
    ce::SetDeviceConfig(device);
  }

  // The system message screen on the host, activated.
  void ActivateSystemScreen(SkinHost& host) {
    // The host is handed over before Activate, and the action target is registered last, once the
    // screen is ready to receive actions.
    system_.SetSkinHost(&host);
    system_.Activate(nullptr);
    skin_->RegisterActionTarget(SystemMessageScreen::kTargetName, &system_);
  }

  void TearDown() override {
    // The target is a raw pointer to a member of this class, so it is withdrawn before the base
    // tears the skin down. The CSM test never registers this name, so unregistering an unknown
    // name has to be harmless.
    if (skin_) skin_->UnregisterActionTarget(SystemMessageScreen::kTargetName);
    SkinHostFixture::TearDown();
  }

  bool Showing(const char* form) { return skin_->FindNodeElement(form) != nullptr; }
  // Both conditions are needed: the same screen object also shows the storage-card message, so
  // being the current screen does not prove that the battery warning is the one on display.
  bool LowBatteryShown() { return host_->GetScreenManager()->GetCurrentScreen() == &system_ && Showing("SystemMessageArea"); }

  SystemMessageScreen system_;
};

// The warning index counts the thresholds already passed. Start warns at 35 % although none is
// passed, leaving index 0; later checks warn only when a new threshold is reached, as 30 % does by
// raising the index to 1.
TEST_F(MessageScreensTest, ThirtyFivePercentWarnsAtStartAndAgainAtThirty) {
  SetBattery(35, false);
  ActivateSystemScreen(MakeHost());
  system_.Start();
  EXPECT_TRUE(LowBatteryShown());
  EXPECT_TRUE(Showing("SystemMessageDefaultMenu"));
  EXPECT_EQ(system_.GetWarningIndex(), 0);
  EXPECT_TRUE(skin_->InvokeAction("SystemHandling", "continue", nullptr));
  EXPECT_FALSE(LowBatteryShown());
  system_.CheckBattery();
  EXPECT_FALSE(LowBatteryShown()) << "35 % is above the first threshold";
  SetBattery(30, false);
  system_.CheckBattery();
  EXPECT_TRUE(LowBatteryShown());
  EXPECT_EQ(system_.GetWarningIndex(), 1);
}

TEST_F(MessageScreensTest, TwelvePercentSkipsThePassedThresholdsAndRecoveryStepsBack) {
  SetBattery(12, false);
  ActivateSystemScreen(MakeHost());
  system_.Start();
  EXPECT_TRUE(LowBatteryShown());
  EXPECT_EQ(system_.GetWarningIndex(), 3);
  skin_->InvokeAction("SystemHandling", "continue", nullptr);

  // One check per row, continuing from index 3. 10 raises it to 4 and warns; 5 and the missing
  // reading change nothing. 25 steps back through 3 and 2 to 1 and stays there, because 25 is
  // still under the 30 % threshold. 20 then passes the second threshold again and warns.
  struct Step {
    int percent;
    bool shown;
    int index;
  };
  // Falling to 10 warns once more; below it never again until the battery recovers, one
  // threshold per check.
  const Step steps[] = {{10, true, 4}, {5, false, 4}, {-1, false, 4}, {25, false, 3},
                        {25, false, 2}, {25, false, 1}, {25, false, 1}, {20, true, 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.percent);
    SetBattery(step.percent, false);
    system_.CheckBattery();
    EXPECT_EQ(LowBatteryShown(), step.shown);
    EXPECT_EQ(system_.GetWarningIndex(), step.index);
    // Dismisses a warning that may be open, so that the next row sees only what its own check
    // shows. The result is ignored because in many rows nothing is open.
    skin_->InvokeAction("SystemHandling", "continue", nullptr);
  }
}

TEST_F(MessageScreensTest, ExternalPowerClosesTheWarningAtTheNextCheck) {
  SetBattery(12, false);
  SkinHost& host = MakeHost();
  ActivateSystemScreen(host);
  // The clock has to exist before the timer manager is rebuilt, and Start has to come after both,
  // so that the battery timer runs on simulated time.
  ce::TestClock clock;
  // The timer manager's tick is made anew on the test clock.
  TimerManager::DestroyInstance();
  system_.Start();
  ASSERT_TRUE(LowBatteryShown());
  auto* frame = static_cast<SkinFrameImpl*>(skin_->GetMainFrame());
  // Switched off by hand, so that finding the hot keys on again below proves that closing the
  // warning enabled them.
  frame->SetGlobalHotKeysEnabled(false);
  SetBattery(12, true);
  ce::RunFor(SystemMessageScreen::kBatteryInterval);
  EXPECT_FALSE(LowBatteryShown());
  // External power resets the index from 3 to 0 in a single check, unlike a recovering charge,
  // which goes back one threshold per check.
  EXPECT_EQ(system_.GetWarningIndex(), 0);
  EXPECT_TRUE(frame->GlobalHotKeysEnabled());
  // Without a reading nothing is ever shown.
  SetBattery(-1, false);
  ce::RunFor(3 * SystemMessageScreen::kBatteryInterval);
  EXPECT_FALSE(LowBatteryShown());
  // Destroyed while the test clock is still in scope, so that no timer manager tied to it is left
  // for later tests.
  TimerManager::DestroyInstance();
}

TEST_F(MessageScreensTest, TheStorageCardMessageGoesOnTopAndAsksForAReboot) {
  SetBattery(12, false);
  SkinHost& host = MakeHost();
  ActivateSystemScreen(host);
  system_.Start();
  ASSERT_TRUE(LowBatteryShown());
  EXPECT_TRUE(skin_->InvokeAction("SystemHandling", "StorageCardOut", nullptr));
  EXPECT_TRUE(Showing("StorageCardOut"));
  // The storage-card form replaces the battery form within the same screen, so the two are not
  // shown together.
  EXPECT_FALSE(Showing("SystemMessageArea"));
  EXPECT_EQ(system_.GetOverlayInfo().priority, SystemMessageScreen::kStorageCardPriority);
  // Comparing the whole log also proves that the reboot was requested exactly once.
  EXPECT_EQ(log_, std::vector<std::string>{"reboot"});
  EXPECT_FALSE(static_cast<SkinFrameImpl*>(skin_->GetMainFrame())->GlobalHotKeysEnabled());
  EXPECT_FALSE(skin_->InvokeAction("SystemHandling", "other", nullptr));
}

TEST_F(MessageScreensTest, TheCsmScreenShowsAJobMessageAndStaysHiddenWithout) {
  SkinHost& host = MakeHost();
  FakeEngine engine;
  CsmScreen csm;
  csm.SetSkinHost(&host);
  csm.SetNavEngine(&engine);
  csm.Activate(nullptr);
  skin_->RegisterActionTarget(CsmScreen::kTargetName, &csm);
  // Stands in for the map's own target and writes each action it gets to log_, so the test can see
  // what the CSM screen sends when it closes.
  RecordingTarget mapToggle(log_, "MapTurnToggle");
  skin_->RegisterActionTarget("MapTurnToggle", &mapToggle);

  csm.Start();
  EXPECT_EQ(host.GetScreenManager()->GetCurrentScreen(), nullptr);
  EXPECT_FALSE(Showing("CSMMessageArea"));

  // A job with a null message must be passed over: the engine lists it first, yet the text shown
  // comes from the second job.
  MessageJob quiet(1, nullptr);
  MessageJob talking(2, "Route blocked");
  engine.jobs = {&quiet, &talking};
  EXPECT_TRUE(skin_->InvokeAction("CSM", "111", nullptr));
  EXPECT_EQ(host.GetScreenManager()->GetCurrentScreen(), &csm);
  EXPECT_TRUE(Showing("CSMOkCancelMenu"));
  EXPECT_STREQ(host.FindElement("CSMMessageArea", 42)->GetText(), "Route blocked");

  EXPECT_TRUE(skin_->InvokeAction("CSM", "100", nullptr));
  EXPECT_EQ(talking.acknowledged, 1);
  EXPECT_FALSE(Showing("CSMMessageArea"));
  EXPECT_EQ(log_, std::vector<std::string>{"MapTurnToggle (null)"});
  EXPECT_FALSE(skin_->InvokeAction("CSM", "", nullptr));
  // Both targets are locals registered by address, so they are withdrawn before they go out of
  // scope.
  skin_->UnregisterActionTarget("MapTurnToggle");
  skin_->UnregisterActionTarget(CsmScreen::kTargetName);
}

}  // namespace
