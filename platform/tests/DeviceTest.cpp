/*
 * Checks the simulated device through the Windows CE style calls a program would make. A test puts
 * a configuration in place, by text parsed from a file or string or by a filled DeviceConfig, then
 * compares what the calls answer with it. Configuration and activity record are shared by the
 * process, so the fixture resets the configuration after each of its tests and holds a device root
 * for the length of one. Activity counts are compared as absolute numbers, so loads are paired
 * with frees. The private heap test stands apart and needs no configuration.
 */
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Power.h"
#include "platform/ProcessHeap.h"
#include "platform/Sip.h"
#include "platform/TestDeviceRoot.h"

namespace ce {
// GoogleTest prints both sides of a failed comparison through this operator. It has to be in
// namespace ce, where argument-dependent lookup finds it for a RECT.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
// EXPECT_EQ on two RECTs needs this, found through namespace ce in the same way. All four edges
// must match exactly.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace ce

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  // The configuration outlives the fixture object, so without this the next test would begin with
  // the settings of the last one. TearDown runs before the members are destroyed, so root_ still
  // exists here.
  void TearDown() override { ce::ResetDeviceConfig(); }

  void WriteConfigFile(const std::string& text) {
    // The stream is a temporary: it is closed at the end of the statement, so the text is complete
    // in the file before the caller goes on. A file already there is replaced.
    std::ofstream(root_.HostFolder() + "/" + ce::kDeviceConfigFileName) << text;
  }

  // Asks for the OEM text with a buffer of the given size in bytes, not characters, and gives
  // "<failed>" when the call refuses, so that a refusal differs from an empty text.
  std::u16string OemText(ce::UINT bytes = 256) {
    // One unit more than the call is told of: 10 bytes make 6 units, of which the call may use 5.
    // The '#' filling keeps units it did not write from passing as a terminator.
    std::vector<char16_t> buffer(bytes / 2 + 1, u'#');
    if (!ce::SystemParametersInfo(ce::SPI_GETOEMINFO, bytes, buffer.data(), 0)) return u"<failed>";
    return std::u16string(buffer.data());
  }

  ce::TestDeviceRoot root_;
};

TEST_F(DeviceTest, ConfigurationFileOfTheDeviceRootDescribesTheModel) {
  // Besides plain values the text has a comment line, a comment behind a value, a name in other
  // case and an unknown name. None of these may disturb the other lines.
  WriteConfigFile(
      "# a 320x240 model\n"
      "screen = 320x240\n"
      "work area = 0, 0, 320, 214\n"
      "oem info = TLPNA914K Europe\n"
      "os version = 4.20.1088\n"
      "memory = 1000000, 250000\n"
      "libraries = ril.dll, gpstmc.dll\n"
      "Battery = 42   # names ignore case\n"
      "unknown thing = 7\n");
  // Must come after the file is written: it drops the configuration held so far, and the queries
  // below then answer from the file.
  ce::ResetDeviceConfig();

  EXPECT_EQ(ce::GetSystemMetrics(ce::SM_CXSCREEN), 320);
  EXPECT_EQ(ce::GetSystemMetrics(ce::SM_CYSCREEN), 240);
  ce::RECT work{};
  ASSERT_TRUE(ce::SystemParametersInfo(ce::SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (ce::RECT{0, 0, 320, 214}));
  EXPECT_EQ(OemText(), u"TLPNA914K Europe");
  ce::OSVERSIONINFO version{};
  // The caller states the structure's size before the call, as GetVersionEx requires.
  version.dwOSVersionInfoSize = sizeof(version);
  ASSERT_TRUE(ce::GetVersionEx(&version));
  EXPECT_EQ(version.dwMajorVersion, 4u);
  EXPECT_EQ(version.dwMinorVersion, 20u);
  EXPECT_EQ(version.dwBuildNumber, 1088u);
  ce::MEMORYSTATUS memory{};
  ce::GlobalMemoryStatus(&memory);
  EXPECT_EQ(memory.dwTotalPhys, 1000000u);
  EXPECT_EQ(memory.dwAvailPhys, 250000u);
  // The load is derived, not configured: 750000 of 1000000 bytes are in use, which is 75 percent.
  EXPECT_EQ(memory.dwMemoryLoad, 75u);
  EXPECT_EQ(ce::GetDeviceConfig().batteryPercent, 42);
  EXPECT_EQ(ce::GetDeviceConfig().libraries.size(), 2u);
  // The file lists "ril.dll"; the Windows folder in front and the capitals do not keep it from
  // matching.
  ce::HMODULE ril = ce::LoadLibrary(u"\\Windows\\RIL.DLL");
  EXPECT_NE(ril, nullptr);
  // Gives the reference back, since later tests compare the number of loaded libraries with
  // absolute values.
  ce::FreeLibrary(ril);
}

TEST_F(DeviceTest, DeviceIdHalvesMayBeEmpty) {
  ce::DeviceConfig config;
  // The comma parts the two hexadecimal halves, and digits of either case are read: "0aFF" becomes
  // the bytes 0A and FF. The blank after the comma leaves the second half empty.
  ce::ParseDeviceConfig("device id = 0aFF, \n", config);
  EXPECT_EQ(config.presetId, (std::vector<ce::BYTE>{0x0A, 0xFF}));
  EXPECT_TRUE(config.platformId.empty());
  // Parsed into the same config on purpose: the empty first half has to clear the 0A FF of the
  // line before, not leave it standing.
  ce::ParseDeviceConfig("device id = ,01", config);
  EXPECT_TRUE(config.presetId.empty());
  EXPECT_EQ(config.platformId, std::vector<ce::BYTE>{0x01});
}

// Covers missing parts ("screen = 320"), values out of range ("battery = 256"), more memory
// available than there is in total ("10, 20"), an odd number of hex digits ("123,") and a name
// without '='. A rejected line leaves its setting as it was.
TEST_F(DeviceTest, MalformedConfigurationValuesKeepTheDefaults) {
  const ce::DeviceConfig defaults;
  struct Case {
    const char* line;
  } cases[] = {{"screen = 320"},         {"screen = -5x10"},        {"screen = 99999x10"}, {"work area = 1,2,3"},
               {"os version = 5.x"},     {"memory = 10, 20"},       {"battery = 256"},     {"ac line = -1"},
               {"backlight = 9"},        {"device id = 0G12, 00"},  {"device id = 123,"},  {"device id = 01,02,03"},  {"sip = yes"},
               {"oem info unavailable"}, {"power status ex2 = 2"},   {"ui language = 10000"}, {"ui language = german"},
               {"winsock = 2"},          {"winsock = 1.256"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh config for each line, so that a value let through by one case cannot show up in the
    // next. The whole list of fields is compared, which also catches a bad line that changes a
    // neighbouring setting.
    ce::DeviceConfig config;
    ce::ParseDeviceConfig(c.line, config);
    EXPECT_EQ(config.screenWidth, defaults.screenWidth);
    EXPECT_EQ(config.screenHeight, defaults.screenHeight);
    EXPECT_EQ(config.workArea, defaults.workArea);
    EXPECT_EQ(config.osMinor, defaults.osMinor);
    EXPECT_EQ(config.availablePhysical, defaults.availablePhysical);
    EXPECT_EQ(config.batteryPercent, defaults.batteryPercent);
    EXPECT_EQ(config.acLineStatus, defaults.acLineStatus);
    EXPECT_EQ(config.backlightLevel, defaults.backlightLevel);
    EXPECT_EQ(config.presetId, defaults.presetId);
    EXPECT_EQ(config.sip, defaults.sip);
    EXPECT_EQ(config.oemInfoUnavailable, defaults.oemInfoUnavailable);
    EXPECT_EQ(config.powerStatusEx2, defaults.powerStatusEx2);
    EXPECT_EQ(config.uiLanguage, defaults.uiLanguage);
    EXPECT_EQ(config.winsockVersion, defaults.winsockVersion);
  }
}

TEST_F(DeviceTest, OemTextFailsWhileUnavailableThenIsCutToTheBuffer) {
  ce::DeviceConfig config;
  config.oemInfo = u"TLPNA608 Route";
  // A count of requests, not a switch: the first two fail and the third gets the text.
  config.oemInfoUnavailable = 2;
  ce::SetDeviceConfig(config);

  EXPECT_EQ(OemText(), u"<failed>");
  EXPECT_EQ(OemText(), u"<failed>");
  EXPECT_EQ(OemText(), u"TLPNA608 Route");
  EXPECT_EQ(OemText(10), u"TLPN");  // 10 bytes: four characters and the terminator
  // Failed requests count as well: two refused, one in full and one cut make four.
  EXPECT_EQ(ce::GetDeviceActivity().oemInfoRequests, 4);
}

// This control code gets no input buffer. The input size argument carries either the level to set
// or kBacklightQuery, and a query's answer comes back through the last argument.
TEST_F(DeviceTest, BacklightLevelIsSetAndQueriedThroughTheInputSize) {
  ce::DeviceConfig config;
  config.backlightLevel = 3;
  ce::SetDeviceConfig(config);

  ce::DWORD level = 0;
  ASSERT_TRUE(ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, ce::kBacklightQuery, nullptr, 0, &level));
  EXPECT_EQ(level, 3u);
  for (ce::DWORD set : {1u, 8u, 6u}) {
    ASSERT_TRUE(ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, set, nullptr, 0, nullptr));
    ASSERT_TRUE(ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, ce::kBacklightQuery, nullptr, 0, &level));
    EXPECT_EQ(level, set);
  }
  // Levels 0 and 10 are refused and change nothing: the 6 set last in the loop is still there. The
  // check below also shows that a level set by the call lands in the device configuration.
  EXPECT_FALSE(ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, 0, nullptr, 0, nullptr));
  EXPECT_FALSE(ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, 10, nullptr, 0, nullptr));
  EXPECT_EQ(ce::GetDeviceConfig().backlightLevel, 6);

  config.backlightControl = false;
  ce::SetDeviceConfig(config);
  // Level 4 lies between levels accepted above, so the refusal comes from the missing backlight
  // control alone, and the error code says so.
  EXPECT_FALSE(ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, 4, nullptr, 0, nullptr));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_NOT_SUPPORTED);
}

// Puts four bytes together with the lowest first, so 19 00 00 00 gives 25. The caller must make
// sure that at + 3 is inside the vector. The last byte is widened before the shift, because 0x80
// or more shifted by 24 does not fit a signed int.
ce::DWORD WordAt(const std::vector<ce::BYTE>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<ce::DWORD>(b[at + 3]) << 24);
}

// The answer is five 32-bit words followed by the two ids: total size, offset and length of the
// preset id, offset and length of the platform id. With 3 and 2 id bytes the total is 20 + 3 + 2 =
// 25, and the ids begin at 20 and 23.
TEST_F(DeviceTest, HalDeviceIdAnswersItsLayoutOrTheSizeItNeeds) {
  ce::DeviceConfig config;
  config.presetId = {0x01, 0xAB, 0x02};
  config.platformId = {0x7F, 0x80};
  config.deviceIdFailures = 1;
  ce::SetDeviceConfig(config);

  // Filled with 0xEE, so that a field the call leaves unwritten cannot pass for an expected small
  // number.
  std::vector<ce::BYTE> buffer(64, 0xEE);
  // The one configured failure is used up here, although 64 bytes would be enough; the calls after
  // it are answered normally.
  EXPECT_FALSE(ce::KernelIoControl(ce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer.data(), 64, nullptr));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_GEN_FAILURE);

  // Sixteen bytes do not even hold the five words, yet the first word is written: a caller learns
  // the needed size of 25 from it and can ask again.
  EXPECT_FALSE(ce::KernelIoControl(ce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer.data(), 16, nullptr));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(WordAt(buffer, 0), 25u);

  ce::DWORD returned = 0;
  // A buffer of exactly the needed size is enough.
  ASSERT_TRUE(ce::KernelIoControl(ce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer.data(), 25, &returned));
  EXPECT_EQ(returned, 25u);
  EXPECT_EQ(WordAt(buffer, 4), 20u);
  EXPECT_EQ(WordAt(buffer, 8), 3u);
  EXPECT_EQ(WordAt(buffer, 12), 23u);
  EXPECT_EQ(WordAt(buffer, 16), 2u);
  EXPECT_EQ(std::vector<ce::BYTE>(buffer.begin() + 20, buffer.begin() + 25),
            (std::vector<ce::BYTE>{0x01, 0xAB, 0x02, 0x7F, 0x80}));

  config.deviceIdSupported = false;
  ce::SetDeviceConfig(config);
  EXPECT_FALSE(ce::KernelIoControl(ce::IOCTL_HAL_GET_DEVICEID, nullptr, 0, buffer.data(), 64, nullptr));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_NOT_SUPPORTED);
}

TEST_F(DeviceTest, RebootIdleTimerAndInjectedKeysAreRecorded) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  ce::SystemIdleTimerReset();
  ce::SystemIdleTimerReset();
  ce::keybd_event(252, 252, ce::KEYEVENTF_SILENT, 0);
  ce::keybd_event(252, 252, ce::KEYEVENTF_SILENT | ce::KEYEVENTF_KEYUP, 0);
  EXPECT_TRUE(ce::KernelIoControl(ce::IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr));

  const ce::DeviceActivity activity = ce::GetDeviceActivity();
  EXPECT_EQ(activity.idleTimerResets, 2);
  EXPECT_EQ(activity.reboots, 1);
  ASSERT_EQ(activity.keyEvents.size(), 2u);
  EXPECT_EQ(activity.keyEvents[1].virtualKey, 252);
  EXPECT_EQ(activity.keyEvents[1].scanCode, 252);
  // The two flags of the second event combined: KEYEVENTF_SILENT is 4 and KEYEVENTF_KEYUP is 2.
  EXPECT_EQ(activity.keyEvents[1].flags, 6u);
  EXPECT_EQ(activity.keyEventCount, 2);
  // A control code the device does not know fails with an error of its own kind, not silently.
  EXPECT_FALSE(ce::KernelIoControl(0x01019999, nullptr, 0, nullptr, 0, nullptr));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_NOT_SUPPORTED);
}

// A program that wakes the backlight at every fix sends key events for as long as it drives: the
// record holds the latest ones in order and counts them all, but never grows past its bound.
TEST_F(DeviceTest, InjectedKeyRecordKeepsOnlyTheLatestEvents) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  // The wake key pressed and released in turn, each event told apart by its scan code.
  const int sent = static_cast<int>(10 * ce::kKeptKeyEvents) + 2;
  // Even numbers are presses and odd ones releases. The check below uses the same function, so
  // sending and expecting cannot drift apart.
  const auto flags = [](int k) { return ce::KEYEVENTF_SILENT | (k % 2 == 1 ? ce::KEYEVENTF_KEYUP : 0u); };
  for (int k = 0; k < sent; ++k) ce::keybd_event(252, static_cast<ce::BYTE>(k % 256), flags(k), 0);

  const ce::DeviceActivity activity = ce::GetDeviceActivity();
  EXPECT_EQ(activity.keyEventCount, sent);
  // An ASSERT, as the loop below relies on this size to work out which event an entry stands for.
  ASSERT_EQ(activity.keyEvents.size(), ce::kKeptKeyEvents);
  for (std::size_t k = 0; k < activity.keyEvents.size(); ++k) {
    // Entry 0 is the oldest event kept. With a bound of 64, for example, 642 events would be sent
    // and entry 0 would be number 578: scan code 578 % 256 = 66, a press.
    const int number = sent - static_cast<int>(ce::kKeptKeyEvents) + static_cast<int>(k);
    EXPECT_EQ(activity.keyEvents[k].scanCode, number % 256) << "entry " << k;
    EXPECT_EQ(activity.keyEvents[k].flags, flags(number)) << "entry " << k;
  }
}

TEST_F(DeviceTest, OutsideLibrariesLoadOnlyWhenTheDeviceCarriesThem) {
  ce::DeviceConfig config;
  config.libraries = {u"svoxdll.dll"};
  ce::SetDeviceConfig(config);

  EXPECT_EQ(ce::LoadLibrary(u"ril.dll"), nullptr);
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_MOD_NOT_FOUND);
  ce::HMODULE first = ce::LoadLibrary(u"SvoxDll.dll");
  ce::HMODULE second = ce::LoadLibrary(u"\\Windows\\svoxdll.dll");
  ASSERT_NE(first, nullptr);
  // Both spellings lead to one library, so the handles are equal and it counts once. Each load
  // still adds a reference: the count drops to 0 only after the second FreeLibrary, and a third
  // one fails.
  EXPECT_EQ(first, second);
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 1);
  EXPECT_TRUE(ce::FreeLibrary(first));
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 1);
  EXPECT_TRUE(ce::FreeLibrary(second));
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
  EXPECT_FALSE(ce::FreeLibrary(first));
}

TEST_F(DeviceTest, ALibraryCopiedIntoAFolderLoadsByItsPathOnly) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  std::filesystem::create_directories(root_.HostFolder() + "/Card2");
  std::ofstream(root_.HostFolder() + "/Card2/addon.dll") << "code";
  // Gives Card1 a folder with a library's name. It also means that Card1 exists, so the load of
  // addon.dll from there fails for the missing file, not for a missing folder.
  std::filesystem::create_directories(root_.HostFolder() + "/Card1/folder.dll");

  EXPECT_EQ(ce::LoadLibrary(u"addon.dll"), nullptr);  // not carried: the bare name fails
  EXPECT_EQ(ce::LoadLibrary(u"\\Card1\\addon.dll"), nullptr);
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(ce::LoadLibrary(u"Card1\\folder.dll"), nullptr);  // a folder is no library
  // Neither the missing leading backslash nor the capitals matter for a path.
  ce::HMODULE found = ce::LoadLibrary(u"Card2\\ADDON.DLL");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 1);
  EXPECT_TRUE(ce::FreeLibrary(found));
}

namespace moduletest {
// Unload takes no argument that could carry a counter, so the count is kept at namespace scope.
int g_unloads = 0;
int Answer() { return 42; }
void Unload() { ++g_unloads; }
}  // namespace moduletest

TEST_F(DeviceTest, ALibraryModuleExportsItsNamesAndUnloadsWithTheLastReference) {
  // Registering only supplies the code behind the name. Whether a load succeeds is still decided
  // by the configured libraries, as the end of this test shows.
  ce::RegisterLibraryModule(
      u"probe.dll",
      ce::LibraryModule{{{u"Answer", reinterpret_cast<ce::FARPROC>(&moduletest::Answer)}}, &moduletest::Unload});
  ce::DeviceConfig config;
  config.libraries = {u"probe.dll", u"plain.dll"};
  ce::SetDeviceConfig(config);
  // The counter lives as long as the process, so a repeated run would otherwise begin with the
  // count of the run before.
  moduletest::g_unloads = 0;

  ce::HMODULE probe = ce::LoadLibrary(u"\\Windows\\PROBE.DLL");
  ASSERT_NE(probe, nullptr);
  // The cast back must name the function's true type; calling through another one would be
  // undefined.
  auto answer = reinterpret_cast<int (*)()>(ce::GetProcAddress(probe, u"Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Export names are compared with case, unlike library names.
  EXPECT_EQ(ce::GetProcAddress(probe, u"answer"), nullptr);
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_PROC_NOT_FOUND);

  // A carried library without a module loads but exports nothing.
  ce::HMODULE plain = ce::LoadLibrary(u"plain.dll");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ce::GetProcAddress(plain, u"Answer"), nullptr);
  EXPECT_TRUE(ce::FreeLibrary(plain));
  // Freeing the plain library must not run the unload function of the probe, which is still
  // loaded.
  EXPECT_EQ(moduletest::g_unloads, 0);

  // The test hook hides a name.
  config.hiddenExports = {u"Answer"};
  // Changing the configuration does not unload the probe: its handle stays valid, and just the
  // lookup of the hidden name fails.
  ce::SetDeviceConfig(config);
  EXPECT_EQ(ce::GetProcAddress(probe, u"Answer"), nullptr);
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_PROC_NOT_FOUND);

  // A second reference to the loaded module. The unload function runs once, with the last of the
  // two frees and not with the first.
  ce::HMODULE again = ce::LoadLibrary(u"probe.dll");
  EXPECT_EQ(again, probe);
  EXPECT_TRUE(ce::FreeLibrary(probe));
  EXPECT_EQ(moduletest::g_unloads, 0);
  EXPECT_TRUE(ce::FreeLibrary(again));
  EXPECT_EQ(moduletest::g_unloads, 1);
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
  // The name is still hidden here, yet the error is about the handle: a handle whose last
  // reference is gone is refused before names are looked at.
  EXPECT_EQ(ce::GetProcAddress(probe, u"Answer"), nullptr);
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_INVALID_HANDLE);

  // A library the device does not carry fails even with a module behind its name.
  config.libraries = {};
  ce::SetDeviceConfig(config);
  EXPECT_EQ(ce::LoadLibrary(u"probe.dll"), nullptr);
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(ce::ERROR_MOD_NOT_FOUND, 126u);
}

// The two query forms can be missing independently of each other, so all four combinations are
// tried. The value 255 has to come through unchanged.
TEST_F(DeviceTest, PowerStatusFormsAnswerAsConfigured) {
  struct Case {
    bool ex2;
    bool ex;
    ce::BYTE percent;
    ce::BYTE acLine;
  } cases[] = {{true, true, 80, 1}, {false, true, 30, 0}, {true, false, 255, 255}, {false, false, 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ex2 << c.ex << int{c.percent});
    ce::DeviceConfig config;
    config.powerStatusEx2 = c.ex2;
    config.powerStatusEx = c.ex;
    config.batteryPercent = c.percent;
    config.acLineStatus = c.acLine;
    ce::SetDeviceConfig(config);

    ce::SYSTEM_POWER_STATUS_EX2 ex2{};
    const ce::DWORD filled = ce::GetSystemPowerStatusEx2(&ex2, sizeof(ex2), ce::TRUE);
    // This form returns the number of bytes it filled, 0 when the device lacks it, while the older
    // form below returns just TRUE or FALSE.
    EXPECT_EQ(filled, c.ex2 ? sizeof(ex2) : 0u);
    if (filled) {
      EXPECT_EQ(ex2.BatteryLifePercent, c.percent);
      EXPECT_EQ(ex2.ACLineStatus, c.acLine);
    }
    ce::SYSTEM_POWER_STATUS_EX ex{};
    EXPECT_EQ(ce::GetSystemPowerStatusEx(&ex, ce::TRUE), c.ex ? ce::TRUE : ce::FALSE);
    if (c.ex) {
      EXPECT_EQ(ex.BatteryLifePercent, c.percent);
      EXPECT_EQ(ex.ACLineStatus, c.acLine);
    }
  }
}

TEST_F(DeviceTest, InputPanelCoversTheBottomOfTheWorkAreaWhileShown) {
  ce::DeviceConfig config;
  config.workArea = {0, 0, 480, 272};
  config.sipHeight = 80;
  ce::SetDeviceConfig(config);

  ce::SIPINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(ce::SipGetInfo(&info));
  EXPECT_EQ(info.fdwFlags, ce::SIPF_DOCKED);
  // The panel takes the full width and the lowest 80 rows: 272 - 80 = 192 is its top. Its place is
  // reported even while hidden, when the visible desktop is still the whole work area.
  EXPECT_EQ(info.rcSipRect, (ce::RECT{0, 192, 480, 272}));
  EXPECT_EQ(info.rcVisibleDesktop, (ce::RECT{0, 0, 480, 272}));

  ASSERT_TRUE(ce::SipShowIM(ce::SIPF_ON | ce::SIPF_LOCKED));
  ASSERT_TRUE(ce::SipGetInfo(&info));
  EXPECT_EQ(info.fdwFlags, ce::SIPF_ON | ce::SIPF_LOCKED | ce::SIPF_DOCKED);
  // While the panel is shown, the visible desktop ends where the panel begins, at 192.
  EXPECT_EQ(info.rcVisibleDesktop, (ce::RECT{0, 0, 480, 192}));

  ASSERT_TRUE(ce::SipShowIM(ce::SIPF_OFF));
  ASSERT_TRUE(ce::SipGetInfo(&info));
  // Hiding clears the locked flag together with the on flag; only the docked flag is left.
  EXPECT_EQ(info.fdwFlags, ce::SIPF_DOCKED);

  // A structure size that does not fit is refused even though the device has a panel.
  info.cbSize = 12;
  EXPECT_FALSE(ce::SipGetInfo(&info));
  config.sip = false;
  ce::SetDeviceConfig(config);
  // The size is set right again, so that the refusals below can only come from the missing panel.
  info.cbSize = sizeof(info);
  EXPECT_FALSE(ce::SipGetInfo(&info));
  EXPECT_FALSE(ce::SipShowIM(ce::SIPF_ON));
}

TEST(PrivateHeapTest, LimitedHeapRefusesWhatWouldExceedItAndFreesOnDestroy) {
  // The last argument is the limit of 100 bytes. Only the requested sizes count towards it: 60 +
  // 41 is refused, while 60 + 40 fills it exactly.
  ce::HANDLE heap = ce::HeapCreate(0, 1024, 100);
  ASSERT_NE(heap, nullptr);
  void* a = ce::HeapAlloc(heap, ce::HEAP_ZERO_MEMORY, 60);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(a)[59], 0);
  EXPECT_EQ(ce::HeapAlloc(heap, 0, 41), nullptr);
  void* b = ce::HeapAlloc(heap, 0, 40);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ce::HeapReAlloc(heap, 0, b, 41), nullptr);  // the block stays as it was
  EXPECT_EQ(ce::HeapSize(heap, 0, b), 40u);
  EXPECT_TRUE(ce::HeapFree(heap, 0, a));
  // A block already freed is recognised and refused.
  EXPECT_FALSE(ce::HeapFree(heap, 0, a));
  // With the first block's 60 bytes given back, the second can grow from 40 to the full 100. The
  // zero flag also covers the part added by growing.
  void* grown = ce::HeapReAlloc(heap, ce::HEAP_ZERO_MEMORY, b, 100);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(grown)[99], 0);

  // A maximum of 0 means no limit: the heap starts at 0x1000 bytes and still gives out a block of
  // 1 MiB.
  ce::HANDLE other = ce::HeapCreate(0x1000, 0, 0);
  EXPECT_FALSE(ce::HeapFree(other, 0, grown));  // not a block of that heap
  void* big = ce::HeapAlloc(other, 0, 1 << 20);
  EXPECT_NE(big, nullptr);
  EXPECT_TRUE(ce::HeapDestroy(other));
  EXPECT_TRUE(ce::HeapDestroy(heap));  // gives back the blocks still held
  // The handle of a destroyed heap is refused with null.
  EXPECT_EQ(ce::HeapAlloc(heap, 0, 1), nullptr);
}

// The receiver library's scenario is a file of the device root: a name reaching out of it is
// refused.
TEST_F(DeviceTest, TheReceiverScenarioNamesAFileOfTheDeviceRoot) {
  struct Case {
    const char* line;
    const char* scenario;
  };
  // Only a bare file name is taken: "sub\tmc.scn" would stay inside the device root and is refused
  // all the same. A refused name leaves the setting empty.
  for (const Case& c : {Case{"gpstmc scenario = tmc.scn", "tmc.scn"}, Case{"gpstmc scenario = ../tmc.scn", ""},
                        Case{"gpstmc scenario = sub\\tmc.scn", ""}, Case{"gpstmc scenario = ..", ""},
                        Case{"gpstmc scenario =", ""}}) {
    SCOPED_TRACE(c.line);
    ce::DeviceConfig config;
    ce::ParseDeviceConfig(c.line, config);
    EXPECT_EQ(config.gpsTmcScenario, c.scenario);
  }
}

// The receiver's serial port and the phone module's script: a port out of COM1 to COM8 and a
// script reaching out of the device root keep the defaults.
TEST_F(DeviceTest, TheReceiverPortAndThePhoneScriptAreParsedWithinTheirBounds) {
  struct Case {
    const char* text;
    int port;
    const char* script;
  };
  // Ports 0 and 9 lie just outside the range, and "com1" is refused because a plain number is
  // expected. "a/b" fails for its separator alone. The last case has no script line, so the script
  // keeps its empty default.
  for (const Case& c : {Case{"gpstmc port = 3\nril script = ril.txt", 3, "ril.txt"},
                        Case{"gpstmc port = 0\nril script = ../ril.txt", 0, ""},
                        Case{"gpstmc port = 9\nril script = a/b", 0, ""}, Case{"gpstmc port = com1", 0, ""}}) {
    SCOPED_TRACE(c.text);
    ce::DeviceConfig config;
    ce::ParseDeviceConfig(c.text, config);
    EXPECT_EQ(config.gpsTmcPort, c.port);
    EXPECT_EQ(config.rilScript, c.script);
  }
}

}  // namespace
