// The shell's device screens with a fixture skin on the simulated device: the backlight, the
// power-off times, the battery state on the test clock, the device identity and the volume over
// the wave output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DeviceEnvironment.h"
#include "foundation/DeviceUtilities.h"
#include "platform/Device.h"
#include "platform/Sync.h"
#include "platform/Registry.h"
#include "platform/WaveOut.h"
#include "programs/shell/DeviceScreens.h"
#include "programs/shell/ShellDevice.h"
#include "programs/shell/tests/support/ShellFixture.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateIcon.h"
#include "skin/SkinMessage.h"

namespace {

// Drives the shell's device screens from outside. A test describes a simulated device, starts the
// shell with one skin that holds five small forms, opens a form by a MainFU action and compares
// icon states, texts, registry values or the wave volume. The constants here are the skin text
// that StartDevice joins, and the expected numbers rest on their element names and on the eight
// states of each icon. Clicks go straight to a screen's handler, found by its type number: 8 for
// brightness, 10 for volume. The last test runs without a shell and calls the core library
// directly.
const char kBrightnessForm[] =
    "    BrightnessLevel { class : nstateicon; coordinates : 10,30,100,20; states : 8; }\n"
    "    BrightnessMinus { class : skinbutton; coordinates : 10,60,40,30; }\n"
    "    BrightnessPlus { class : skinbutton; coordinates : 60,60,40,30; }\n";
const char kVolumeForm[] =
    "    VolumeLevel { class : nstateicon; coordinates : 10,30,100,20; states : 8; }\n"
    "    VolumeMinus { class : skinbutton; coordinates : 10,60,40,30; }\n"
    "    VolumePlus { class : skinbutton; coordinates : 60,60,40,30; }\n";
const char kBatteryForm[] =
    "    BatteryStatusIcon { class : nstateicon; coordinates : 10,30,100,20; states : 8; }\n"
    "    StatusText { class : skintext; coordinates : 10,60,200,20; }\n";
const char kPowerForm[] =
    "    BatteryStatusIcon { class : nstateicon; coordinates : 10,30,100,20; states : 8; }\n"
    "    StatusText { class : skintext; coordinates : 10,60,200,20; }\n"
    "    PowerOffDropDownBox { class : dropdown; coordinates : 10,90,200,30; listbox : PowerOffTextListBox;\n"
    "             listboxform : PowerPopup; droppedcoordinates : 10,120,200,120; }\n"
    "    ACPowerOffDropDownBox { class : dropdown; coordinates : 240,90,200,30; listbox : ACPowerOffTextListBox;\n"
    "             listboxform : ACPowerPopup; droppedcoordinates : 240,120,200,120; }\n";
// Each dropdown in kPowerForm names its popup by listboxform and the list inside by listbox, so
// the names here must match those. A list 120 high with rows of at least 30 has room for four
// rows, enough for the three entries the texts yield.
const char kPowerPopups[] =
    "  PowerPopup\n  {\n    coordinates : 0,0,200,120;\n"
    "    PowerOffTextListBox { class : listbox; coordinates : 0,0,200,120; elemminheight : 30; }\n  }\n"
    "  ACPowerPopup\n  {\n    coordinates : 0,0,200,120;\n"
    "    ACPowerOffTextListBox { class : listbox; coordinates : 0,0,200,120; elemminheight : 30; }\n  }\n";
const char kDeviceInfoForm[] =
    "    ModelID { class : skintext; coordinates : 10,30,300,20; text : \"unknown\"; }\n"
    "    PresetID { class : skintext; coordinates : 10,50,300,20; }\n"
    "    PlatformID { class : skintext; coordinates : 10,70,300,20; }\n"
    "    UniqueID { class : skintext; coordinates : 10,90,300,20; }\n";
// 40602 to 40605 are the power-off choices, a label and the minutes after the comma: "30
// minutes,30" stands for 1800 seconds. 40603 has no comma and number and must give no entry, which
// leaves 300, 1800 and 3600 seconds at the indexes 0 to 2.
const char kDeviceTexts[] =
    "  40602 : \"5 minutes,5\";\n  40603 : \"no minutes\";\n  40604 : \"30 minutes,30\";\n  40605 : \"1 hour,60\";\n"
    "  40700 : \"Charging\";\n  40702 : \"%d %% %s\";\n  40703 : \"Connected\";\n";

class DeviceScreensTest : public ShellRunTest {
 protected:
  // The caches are reset after the new configuration is set, so that what is read next comes from
  // this device and not from the one before. It can be called while the shell runs; a screen shows
  // the change once it is opened again.
  void UseDevice(const ce::DeviceConfig& config) {
    ce::SetDeviceConfig(config);
    ResetPlatformCaches();
  }
  // One skin carries all five forms with their texts and popups, so a test can open whichever
  // screen it needs. A test that wants its own device values calls UseDevice before this.
  void StartDevice() {
    Start(Skin({}, kDeviceTexts,
               {{"BrightnessScreen", kBrightnessForm}, {"VolumeScreen", kVolumeForm}, {"BatteryStatus", kBatteryForm},
                {"PowermanagmentScreen", kPowerForm}, {"DeviceInfoScreen", kDeviceInfoForm}},
               kPowerPopups));
  }
  NStateIcon* Icon(const char* name) { return dynamic_cast<NStateIcon*>(SkinManager::Instance()->FindElement(name)); }
  // A missing element and an element without text both give an empty string, so a comparison with
  // the expected text fails in the normal way instead of reading through a null pointer.
  std::string Text(const char* name) {
    SkinElement* element = SkinManager::Instance()->FindElement(name);
    return element && element->GetText() ? element->GetText() : "";
  }
  // A click (message 30) on the named element, as the form's handler gets it.
  bool Click(int type, const char* name) {
    // The message skips hit testing and goes to the handler of the given screen type, with the
    // element as its sender. The result is the handler's own answer, true when it took the click.
    SkinMessage click(SkinMessage::kTapAction);
    return App().GetScreens().GetHandler(type)->HandleMessage(SkinManager::Instance()->FindElement(name), &click);
  }
  int Backlight() { return ShellDevice::GetBacklightLevel(); }
  // 0xFFFFFFFF stands for "not there": it is returned when the key cannot be opened and is also
  // the start value for the query. A test that expects 7 or 300 therefore fails when nothing was
  // stored.
  static std::uint32_t Dword(ce::HKEY root, const char16_t* key, const char16_t* name) {
    ce::HKEY opened = nullptr;
    if (ce::RegOpenKeyEx(root, key, 0, 0, &opened) != ce::ERROR_SUCCESS) return 0xFFFFFFFFu;
    ce::DWORD value = 0xFFFFFFFFu, size = sizeof value, type = 0;
    ce::RegQueryValueEx(opened, name, nullptr, &type, reinterpret_cast<ce::BYTE*>(&value), &size);
    ce::RegCloseKey(opened);
    return value;
  }
};

// Levels run one above the icon's states: level 5 shows state 4, and level 8 shows state 7, the
// last of the eight. The first half opens the screen with an unknown level, the second opens it
// again with a known one.
TEST_F(DeviceScreensTest, BrightnessFollowsTheIconAndIsStoredForTheNavigator) {
  ce::DeviceConfig unknown;
  unknown.backlightLevelKnown = false;
  UseDevice(unknown);
  StartDevice();
  ASSERT_TRUE(Action("MainFU", "Brightness"));
  EXPECT_EQ(Icon("BrightnessLevel")->GetState(), 7) << "an unknown level: 7 and the last state";

  ce::DeviceConfig known;
  known.backlightLevel = 5;
  UseDevice(known);
  // The form is left and opened again because the level is taken over at opening; the new
  // configuration alone would not move an icon already on show.
  ASSERT_TRUE(Action("MainFU", "Main"));
  ASSERT_TRUE(Action("MainFU", "Brightness"));
  // Looked up again after the reopening, since an element goes away with its form and a pointer
  // from the first opening would no longer be valid.
  NStateIcon* icon = Icon("BrightnessLevel");
  EXPECT_EQ(icon->GetState(), 4);
  // Each row gives the expected state and level after one click, and the rows build on each other:
  // from state 4 one step down to 3, then up to 7. The sixth click finds the icon at its end and
  // must change neither number.
  struct Step {
    const char* button;
    int state;
    int level;
  } steps[] = {{"BrightnessMinus", 3, 4}, {"BrightnessPlus", 4, 5}, {"BrightnessPlus", 5, 6}, {"BrightnessPlus", 6, 7},
               {"BrightnessPlus", 7, 8}, {"BrightnessPlus", 7, 8}};  // the last state stays at level 8
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    EXPECT_TRUE(Click(8, step.button));
    EXPECT_EQ(icon->GetState(), step.state);
    EXPECT_EQ(Backlight(), step.level);
  }
  // One step down from level 8 gives 7, a value that differs from the device's starting level 5,
  // so the stored number can only come from the clicks.
  ASSERT_TRUE(Click(8, "BrightnessMinus"));
  ASSERT_TRUE(Action("MainFU", "Main"));  // closing stores the level
  EXPECT_EQ(Dword(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar\\PowerManagement\\Backlight", u"ACBrightness"), 7u);
  // The same level has to reach the navigator's registry text file as well as the registry, so it
  // is read back from both places.
  std::uint32_t inFile = 0;
  ASSERT_TRUE(RegFile::ReadDword(String(kShellNavigatorFile), String(u"PowerManagement\\Backlight"),
                                 String(u"ACBrightness"), inFile));
  EXPECT_EQ(inFile, 7u);
}

// The stored seconds select the first entry that is at least as long: 600 lies between 300 and
// 1800 and selects index 1, and 1800 selects index 1 exactly. 7200 is longer than 3600 and falls
// back to the last entry, index 2, while 0 or no value gives index 0.
TEST_F(DeviceScreensTest, PowerOffTimesFromTheStoredValuesAndWrittenAtEachChoice) {
  // The row without stored values must stay first. Later rows write time-outs that nothing removes
  // between the passes, so after them "none stored" could no longer be set up.
  struct Case {
    const char* name;
    int battery;  // -1: not stored
    int ac;
    int batterySelected;
    int acSelected;
  } cases[] = {{"none stored", -1, -1, 0, 0},
               {"0 (never)", 0, 0, 0, 0},
               {"between entries", 600, 1800, 1, 1},
               {"longer than every entry", 7200, 7200, 2, 2}};
  StartDevice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.battery >= 0) {
      ShellDevice::WriteBatteryTimeouts(c.battery);
      ShellDevice::WriteAcTimeouts(c.ac);
    }
    ASSERT_TRUE(Action("MainFU", "Powermanagement"));
    auto* battery = dynamic_cast<DropDown*>(SkinManager::Instance()->FindElement("PowerOffDropDownBox"));
    auto* ac = dynamic_cast<DropDown*>(SkinManager::Instance()->FindElement("ACPowerOffDropDownBox"));
    ASSERT_NE(battery, nullptr);
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(battery->GetList()->GetEntryCount(), 3) << "a text without minutes is skipped";
    EXPECT_EQ(battery->GetList()->GetSelected(), c.batterySelected);
    EXPECT_EQ(ac->GetList()->GetSelected(), c.acSelected);
    ASSERT_TRUE(Action("MainFU", "Main"));
  }
  // A choice writes the time-out with the idle values and sets the power manager's event.
  ASSERT_TRUE(Action("MainFU", "Powermanagement"));
  // The power manager holds its event open and waits on it.
  const ce::HANDLE reload = ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, kReloadActivityTimeoutsEvent);
  ASSERT_NE(reload, nullptr);
  auto* ac = dynamic_cast<DropDown*>(SkinManager::Instance()->FindElement("ACPowerOffDropDownBox"));
  // The loop left 7200 stored with the last entry selected, so the choice of the first entry, 5
  // minutes, is a real change and must arrive as 300 seconds.
  ac->GetList()->Select(0, true);
  // The handler gets the dropdown's closing message directly, as it would when the list closes
  // after a choice; the values below are written in answer to it.
  SkinMessage closing(DropDown::kClosing);
  EXPECT_TRUE(App().GetScreens().GetHandler(9)->HandleMessage(ac, &closing));
  const char16_t* key = u"SYSTEM\\CurrentControlSet\\Control\\Power\\Timeouts";
  EXPECT_EQ(Dword(ce::HKEY_LOCAL_MACHINE, key, u"ACSuspend"), 300u);
  EXPECT_EQ(Dword(ce::HKEY_LOCAL_MACHINE, key, u"ACUserIdle"), 1u);
  EXPECT_EQ(Dword(ce::HKEY_LOCAL_MACHINE, key, u"ACSystemIdle"), 1u);
  // A wait of 0 ms only polls. The event was created unsignalled, so success here shows that the
  // choice has set it.
  EXPECT_EQ(ce::WaitForSingleObject(reload, 0), ce::WAIT_OBJECT_0);
  ce::CloseHandle(reload);
}

// On battery the states 0 to 3 are used, with external power the states 4 to 7. Every row needs a
// shell of its own, because the device is described before the start.
TEST_F(DeviceScreensTest, TheBatteryIconOnBatteryAndWhileCharging) {
  struct Case {
    const char* name;
    int percent;
    int acLine;
    int extendedPlatform;
    int state;
    const char* text;
  } cases[] = {{"full", 100, 0, 0, 3, "100 % %s"},
               {"half", 50, 0, 0, 2, "50 % %s"},
               {"lowered from h - 1", 80, 0, 0, 2, "80 % %s"},
               {"empty", 0, 0, 0, 0, "0 % %s"},
               {"charging", 40, 1, 0, 5, "Charging"},
               {"charged", 100, 1, 0, 7, "Charging"},
               {"platform 14", 40, 1, 14, 4, "Connected"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ce::DeviceConfig config;
    config.batteryPercent = static_cast<ce::BYTE>(c.percent);
    config.acLineStatus = static_cast<ce::BYTE>(c.acLine);
    config.extendedPlatform = c.extendedPlatform;
    UseDevice(config);
    StartDevice();
    ASSERT_TRUE(Action("MainFU", "BatteryStatus"));
    EXPECT_EQ(Icon("BatteryStatusIcon")->GetState(), c.state);
    EXPECT_EQ(Text("StatusText"), c.text) << "the percentage format takes one integer";
    // The shell is shut down, released and its remaining work run off before the next row starts
    // another, so that nothing left over from this one acts on the next device.
    WhileTheClockRuns([&] { shell_->Exit(); });
    shell_.reset();
    ce::RunUntilIdle();
  }
}

// At 40 % the icon starts at state 5, moves up one state per tick and wraps from 7 to 4, so it
// stays in the upper half: 5, 6, 7, 4, 5, 6.
TEST_F(DeviceScreensTest, ChargingAnimatesTheUpperHalfEvery250ms) {
  ce::DeviceConfig config;
  config.batteryPercent = 40;
  config.acLineStatus = 1;
  UseDevice(config);
  StartDevice();
  ASSERT_TRUE(Action("MainFU", "BatteryStatus"));
  NStateIcon* icon = Icon("BatteryStatusIcon");
  std::vector<int> states{icon->GetState()};
  // The timer still has the slow battery interval when the screen opens, so the first step takes
  // kBatteryMs; waiting only kChargingMs here would find the icon still at 5.
  ce::RunFor(BatteryStatusScreen::kBatteryMs);  // the first tick switches to 250 ms
  states.push_back(icon->GetState());
  for (int i = 0; i < 4; ++i) {
    ce::RunFor(BatteryStatusScreen::kChargingMs);
    states.push_back(icon->GetState());
  }
  EXPECT_EQ(states, std::vector<int>({5, 6, 7, 4, 5, 6}));
  ASSERT_TRUE(Action("MainFU", "Main"));
  ce::RunFor(1000);  // the timer left with the form
  EXPECT_EQ(Icon("BatteryStatusIcon"), nullptr);
}

// The identifier bytes become two upper-case hex digits each, with leading zeros kept: 0x01, 0xAB
// gives 01AB and 0x0C gives 0C. The unique text joins the preset and the platform digits in that
// order.
TEST_F(DeviceScreensTest, DeviceIdentity) {
  ce::DeviceConfig config;
  config.oemInfo = u"TLPNA914K Europe";
  config.presetId = {0x01, 0xAB};
  config.platformId = {0x0C};
  UseDevice(config);
  StartDevice();
  ASSERT_TRUE(Action("MainFU", "DeviceInfo"));
  EXPECT_EQ(Text("ModelID"), "TLPNA914K Europe");
  EXPECT_EQ(Text("PresetID"), "PresetID: 01AB");
  EXPECT_EQ(Text("PlatformID"), "PlatformID: 0C");
  EXPECT_EQ(Text("UniqueID"), "Both: 01AB0C");
}

// Eight states divide the 16-bit volume range into steps of 65536 / 8 = 8192. The start volume
// 0x7FFF is 32767, just below four steps, so it counts as index 3, and one step up gives 4 * 8192
// = 0x8000.
TEST_F(DeviceScreensTest, VolumeOverTheWaveOutputInStepsOfTheIcon) {
  StartDevice();
  ASSERT_FALSE(ShellDevice::IsNavigationAudioActive()) << "no audio manager on this device";
  // The two 16-bit halves of the number are the left and the right channel; both get the same
  // volume here, and the screen is expected to move both together.
  ASSERT_EQ(ce::waveOutSetVolume(nullptr, 0x7FFF7FFF), ce::MMSYSERR_NOERROR);
  ASSERT_TRUE(Action("MainFU", "SetupVolume"));
  auto* volume = static_cast<VolumeScreen*>(App().GetScreens().GetHandler(10));
  EXPECT_EQ(volume->Steps(), 8);
  EXPECT_EQ(volume->StepSize(), 8192);
  EXPECT_EQ(volume->CurrentIndex(), 3);
  EXPECT_EQ(Icon("VolumeLevel")->GetState(), 3);
  EXPECT_TRUE(Click(10, "VolumePlus"));
  ce::DWORD wave = 0;
  ce::waveOutGetVolume(nullptr, &wave);
  EXPECT_EQ(wave, 0x80008000u);
  EXPECT_EQ(Icon("VolumeLevel")->GetState(), 4);
  // Three clicks reach index 7 and the fourth must change nothing. A plain 7 * 8192 would be
  // 0xE000, so the full 0xFFFF shows that the last index is set to the maximum.
  for (int i = 0; i < 4; ++i) Click(10, "VolumePlus");
  ce::waveOutGetVolume(nullptr, &wave);
  EXPECT_EQ(wave, 0xFFFFFFFFu) << "the last step is the maximum";
  EXPECT_EQ(Icon("VolumeLevel")->GetState(), 7);
  // Seven clicks lead from index 7 to 0; the two more check that the volume stops at 0 and does
  // not wrap round.
  for (int i = 0; i < 9; ++i) Click(10, "VolumeMinus");
  ce::waveOutGetVolume(nullptr, &wave);
  EXPECT_EQ(wave, 0u);
  EXPECT_EQ(Icon("VolumeLevel")->GetState(), 0);
}

// The function is fetched by name at run time, so the test covers the library lookup as well as
// the call. It has no fixture and therefore makes its own device root.
TEST(ShellDeviceVolume, TheCoreLibraryTakesTheRegistryVolume) {
  ce::TestDeviceRoot root;
  const ce::HMODULE core = ce::LoadLibrary(u"coredll.dll");
  ASSERT_NE(core, nullptr) << "the system library is always there";
  auto update = reinterpret_cast<void (*)()>(ce::GetProcAddress(core, u"AudioUpdateFromRegistry"));
  ASSERT_NE(update, nullptr);
  // Only the difference is checked, so updates counted earlier in the same process do not matter.
  const int before = ce::GetDeviceActivity().audioRegistryUpdates;
  update();
  EXPECT_EQ(ce::GetDeviceActivity().audioRegistryUpdates, before + 1);
  ce::FreeLibrary(core);
}

}  // namespace
