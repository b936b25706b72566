/*
 * Checks the device layer against a simulated device: a test fills a `ce::DeviceConfig`, installs
 * it, calls the query or action, and compares the result with what `ce::GetDeviceActivity()`
 * recorded. The platform id and a known platform type are kept between calls, so tests either
 * clear those caches after changing the configuration or leave them on purpose to prove the
 * keeping. Calls that pause between retries run under a test clock moved by a second thread. Later
 * tests cover launching a process, registry references, number formatting and the private heap,
 * mostly through tables of cases that include the boundary values.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/DeviceEnvironment.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/PrivateHeap.h"
#include "foundation/RegistryReference.h"
#include "foundation/SystemHelpers.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"

namespace {

// Runs `body` under a test clock that a helper thread moves on whenever the body sleeps, so that
// retries with pauses take no real time.
template <typename Body>
void WithSleepingClock(Body body) {
  // The body runs on the calling thread and blocks in its pauses, so another thread has to move
  // the clock; without it the first pause would never end.
  ce::TestClock clock;
  std::atomic<bool> done{false};
  std::thread driver([&] {
    while (!done) {
      // Time advances only when somebody is waiting for it. The wait must also come back without a
      // waiter, so that the loop sees `done` once the body has finished.
      if (clock.WaitForTimedWaiters(1, 20)) clock.Advance(100);
    }
  });
  body();
  // Set before the join, since the driver leaves its loop only on this flag and the join would
  // otherwise wait forever.
  done = true;
  driver.join();
}

// Gives each test its own device root and a clean start. The device configuration and the platform
// caches are process-wide, so whatever one test leaves there would be seen by the next.
class DeviceEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatformCaches(); }
  void TearDown() override {
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  static void UseDevice(const ce::DeviceConfig& config) {
    // A kept id or type would hide the new configuration, so the caches are cleared with every
    // change made through here. Tests that want to see a kept value call `ce::SetDeviceConfig`
    // directly instead.
    ce::SetDeviceConfig(config);
    ResetPlatformCaches();
  }

  ce::TestDeviceRoot root_;
};

TEST_F(DeviceEnvironmentTest, PlatformIdFollowsTheBeginningOfTheOemText) {
  struct Case {
    const char16_t* text;
    int id;
  } cases[] = {
      {u"TLPNA608", 13},
      {u"TLPNA608 Route 4.3", 13},
      {u"TLPNA914K Europe", 14},
      {u"TLPNA914", 12},  // too short for the model: another model of the maker
      {u"TLPNA9", 12},
      {u"TLPNA836K", 15},
      {u"TLPNA722K", 16},
      {u"TLPNA722k", 12},  // letters compare by case
      {u"TOLVAN P3", 12},
      {u"TLPPC 2", 12},
      {u"TLSP", 12},
      {u"TLPEA5", 12},
      {u"tlpna608", 0},
      {u" TLPNA608", 0},
      {u"TLP", 0},
      {u"Pocket PC", 0},
      {u"", 0},
  };
  // Each text is tried twice: directly through the matching function, then as the device's own OEM
  // text. The second path gives the right answer only because `UseDevice` drops the id kept from
  // the previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text));
    EXPECT_EQ(PlatformIdFromOemText(c.text), c.id);
    ce::DeviceConfig config;
    config.oemInfo = c.text;
    UseDevice(config);
    EXPECT_EQ(GetPlatformIdFromOemInfo(), c.id);
  }
  // No text at all counts as an unrecognised one and gives 0.
  EXPECT_EQ(PlatformIdFromOemText(nullptr), 0);
}

TEST_F(DeviceEnvironmentTest, PlatformIdWaitsForTheOemTextAndIsKept) {
  // At most nine requests are made. With 3 refusals the fourth request succeeds, with 8 the ninth
  // still does, and with 9 the query gives up and answers 0.
  struct Case {
    int unavailable;
    int id;
    int requests;
  } cases[] = {{0, 14, 1}, {3, 14, 4}, {8, 14, 9}, {9, 0, 9}, {50, 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unavailable);
    ce::DeviceConfig config;
    config.oemInfo = u"TLPNA914K";
    config.oemInfoUnavailable = c.unavailable;
    UseDevice(config);
    // Starts at a value that no case expects, so a body that never ran could not pass.
    int id = -1;
    WithSleepingClock([&] { id = GetPlatformIdFromOemInfo(); });
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(ce::GetDeviceActivity().oemInfoRequests, c.requests);
    // Kept: no further request.
    EXPECT_EQ(GetPlatformId(), c.id);
    // The 0 of a failed query is kept as well: in the case of 9 refusals a tenth request would
    // have succeeded and turned the id into 14.
    EXPECT_EQ(ce::GetDeviceActivity().oemInfoRequests, c.requests);
  }
}

// The device's own line decides over the OEM text; without it (the default image) the text does;
// values outside 1 to 254 are not taken. The id is kept until the caches are reset.
TEST_F(DeviceEnvironmentTest, ExtendedPlatformIdOfTheDeviceFileWinsOverTheOemText) {
  struct Case {
    const char* lines;
    int id;
  } cases[] = {{"oem info = TLPNA914K\nextended platform = 3\n", 3},
               {"oem info = TLPNA914K\n", 14},
               {"extended platform = 10\n", 10},
               {"extended platform = 0\n", 0},
               {"extended platform = 255\n", 0},
               {"extended platform = three\n", 0},
               {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ce::DeviceConfig config;
    // Parsed into a fresh configuration, so a setting with no line in the text stays at its
    // default and cannot come from the case before.
    ce::ParseDeviceConfig(c.lines, config);
    UseDevice(config);
    EXPECT_EQ(GetPlatformId(), c.id);
  }
  ce::DeviceConfig config;
  config.extendedPlatform = 9;
  UseDevice(config);
  EXPECT_EQ(GetPlatformId(), 9);
  config.extendedPlatform = 7;
  // Installed without clearing the caches, so the device now says 7 while the kept id is still 9.
  ce::SetDeviceConfig(config);
  EXPECT_EQ(GetPlatformId(), 9);  // kept
  ResetPlatformCaches();
  EXPECT_EQ(GetPlatformId(), 7);
}

TEST_F(DeviceEnvironmentTest, PlatformQueriesOfTheModelTable) {
  // The two queries are not opposites. `TLPNA608` (id 13) and `TLSP` (id 12) belong to the model
  // table without being 14, and an unrecognised text (id 0) is outside the table but also "not
  // 14".
  struct Case {
    const char16_t* text;
    bool modelTable;
    bool not14;
  } cases[] = {{u"TLPNA914K", true, false}, {u"TLPNA608", true, true}, {u"TLSP", true, true}, {u"Other", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text));
    ce::DeviceConfig config;
    config.oemInfo = c.text;
    UseDevice(config);
    EXPECT_EQ(IsModelTablePlatform(), c.modelTable);
    EXPECT_EQ(IsNotPlatformId14(), c.not14);
  }
}

TEST_F(DeviceEnvironmentTest, PlatformTypeFromTheOemTextOrTheRadioLibrary) {
  // The OEM text is looked at first and may match anywhere in it, with case respected: `Pendo`
  // wins although the radio library is present, while `marro` matches nothing. The library decides
  // only when the text names no known type.
  struct Case {
    const char16_t* text;
    bool ril;
    int type;
  } cases[] = {{u"Navigator Marro 200", false, kPlatformPendoMarro},
               {u"Pendo", true, kPlatformPendoMarro},
               {u"The Zirbo One", true, kPlatformZirbo},
               {u"marro", false, kPlatformUnknown},
               {u"Phone Edition", true, kPlatformPhone},
               {u"Plain", false, kPlatformUnknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text));
    ce::DeviceConfig config;
    config.oemInfo = c.text;
    if (c.ril) config.libraries = {u"ril.dll"};
    UseDevice(config);
    EXPECT_EQ(GetPlatformType(), c.type);
    // The probe must release the library again, which the count of libraries still loaded shows.
    EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);  // loaded only to look
  }
  // Unknown is asked again: the library that appears later is found.
  ce::DeviceConfig config;
  config.oemInfo = u"Plain";
  UseDevice(config);
  EXPECT_EQ(GetPlatformType(), kPlatformUnknown);
  config.libraries = {u"ril.dll"};
  // The caches are left alone here, so the new answer shows that an unknown type was not stored.
  ce::SetDeviceConfig(config);
  EXPECT_EQ(GetPlatformType(), kPlatformPhone);
  config.libraries.clear();
  ce::SetDeviceConfig(config);
  EXPECT_EQ(GetPlatformType(), kPlatformPhone);  // a known type is kept
}

TEST_F(DeviceEnvironmentTest, BacklightLevelIsClampedSetAndQueried) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  // Levels run from 1 to 8, and a value outside is moved to the nearer end: 12 becomes 8, while 0
  // and -3 become 1.
  struct Case {
    int set;
    int expected;
  } cases[] = {{0, 1}, {12, 8}, {-3, 1}, {1, 1}, {5, 5}, {8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    SetBacklightLevel(c.set);
    EXPECT_EQ(GetBacklightLevel(), c.expected);
  }
  ce::DeviceConfig config;
  config.backlightControl = false;
  ce::SetDeviceConfig(config);
  // Without backlight control the answer is 0, which lies outside the 1 to 8 range and so cannot
  // be mistaken for a level.
  EXPECT_EQ(GetBacklightLevel(), 0);
}

TEST_F(DeviceEnvironmentTest, BatteryAndExternalPowerFallBackToTheFirstForm) {
  // Either form of the power query is enough on its own; with neither, the battery is -1 and
  // external power is false even though the line status is 1. A percentage of 255 also gives -1,
  // whereas 0 is a real reading. Only a line status of 1 counts as external power, so 255 does
  // not.
  struct Case {
    bool ex2;
    bool ex;
    ce::BYTE percent;
    ce::BYTE acLine;
    int battery;
    bool external;
  } cases[] = {{true, true, 80, 1, 80, true},   {false, true, 35, 0, 35, false},  {true, false, 255, 1, -1, true},
               {false, false, 50, 1, -1, false}, {true, true, 0, 255, 0, false}, {true, true, 100, 0, 100, false}};
  for (const Case& c : cases) {
    // The percentage is widened to `int` because a byte would be streamed as a character.
    SCOPED_TRACE(testing::Message() << c.ex2 << c.ex << " " << int{c.percent});
    ce::DeviceConfig config;
    config.powerStatusEx2 = c.ex2;
    config.powerStatusEx = c.ex;
    config.batteryPercent = c.percent;
    config.acLineStatus = c.acLine;
    ce::SetDeviceConfig(config);
    EXPECT_EQ(GetBatteryPercent(), c.battery);
    EXPECT_EQ(IsOnExternalPower(), c.external);
    EXPECT_EQ(IsExternalPowerConnected(), c.external);
  }
}

TEST_F(DeviceEnvironmentTest, SignalsReachThePowerManagerAndTheBacklightDriver) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  // The system's parties hold their events open and wait on them.
  ce::HANDLE reload = ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, kReloadActivityTimeoutsEvent);
  ce::HANDLE backlight = ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, kBacklightChangeEvent);
  ASSERT_NE(reload, nullptr);
  ASSERT_NE(backlight, nullptr);

  SignalReloadActivityTimeouts();
  // A timeout of 0 only looks at the present state: the event must already be set when the
  // signalling call returns.
  EXPECT_EQ(ce::WaitForSingleObject(reload, 0), ce::WAIT_OBJECT_0);
  // The two signals are separate, so reloading the timeouts must not wake the backlight driver.
  EXPECT_EQ(ce::WaitForSingleObject(backlight, 0), ce::WAIT_TIMEOUT);
  EXPECT_EQ(ce::GetDeviceActivity().idleTimerResets, 1);

  SignalBacklightChange();
  EXPECT_EQ(ce::WaitForSingleObject(backlight, 0), ce::WAIT_OBJECT_0);
  // Besides setting its event, the backlight signal sends a pair of key events. Their flags differ
  // by one bit: 4 for the first and 6, which is 4 + 2, for the second.
  const auto keys = ce::GetDeviceActivity().keyEvents;
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].virtualKey, 252);
  EXPECT_EQ(keys[0].scanCode, 252);
  EXPECT_EQ(keys[0].flags, 4u);
  EXPECT_EQ(keys[1].flags, 6u);
  ce::CloseHandle(reload);
  ce::CloseHandle(backlight);

  // Nobody listening: the signal still goes out without harm.
  SignalBacklightChange();
  // The simulated device only counts the reboot, so the test carries on after it.
  RebootDevice();
  EXPECT_EQ(ce::GetDeviceActivity().reboots, 1);
}

TEST_F(DeviceEnvironmentTest, DeviceIdComesFromTheHalForTheMakersModels) {
  // The text is the preset id followed by the platform id, two upper-case hex digits per byte.
  // Requests are counted to pin the retries: six failures, one answer that the buffer is too small
  // and one success make 8, while constant failure stops at 9. An unsupported request is not
  // repeated, and a device outside the maker's models is never asked.
  struct Case {
    const char* what;
    const char16_t* oem;
    std::vector<ce::BYTE> preset;
    std::vector<ce::BYTE> platform;
    int failures;
    bool supported;
    const char* text;
    int requests;
  } cases[] = {
      {"answer at once", u"TLPNA914K", {0x01, 0xAB}, {0x00, 0xFF}, 0, true, "01AB00FF", 1},
      {"answer bigger than the first buffer", u"TLPNA608", std::vector<ce::BYTE>(300, 0x5A), {0x11}, 0, true,
       nullptr, 2},
      {"transient failures, then a small buffer learns the size", u"TLSP", {0xC0, 0xDE}, {0x42}, 6, true, "C0DE42", 8},
      {"failing throughout", u"TLSP", {0xC0}, {0x42}, 100, true, "", 9},
      {"not supported", u"TLPNA914K", {0x01}, {0x02}, 0, false, "", 1},
      {"empty preset id", u"TLPNA914K", {}, {0x02}, 0, true, "", 1},
      {"other devices have no id", u"Pocket PC", {0x01}, {0x02}, 0, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ce::DeviceConfig config;
    config.oemInfo = c.oem;
    config.presetId = c.preset;
    config.platformId = c.platform;
    config.deviceIdFailures = c.failures;
    config.deviceIdSupported = c.supported;
    UseDevice(config);
    String text;
    // The retries pause between requests, so the call needs the moving clock to finish.
    WithSleepingClock([&] { GetDeviceIdText(text); });
    EXPECT_EQ(ce::GetDeviceActivity().deviceIdRequests, c.requests);
    if (c.text) {
      EXPECT_EQ(text, StringRef(c.text));
    } else {
      // Each half is cut to 256 bytes.
      EXPECT_EQ(text.GetLength(), 2 * (256 + 1));
      // The preset half fills digits 0 to 511. Offset 510 is therefore its last pair, and the
      // platform id has to follow directly.
      EXPECT_EQ(String(text.GetNarrow() + 510), StringRef("5A11"));
    }
  }
}

TEST_F(DeviceEnvironmentTest, DeviceIdTextOfARecord) {
  // A record starts with both lengths at 0, which gives an empty text. The lengths decide how many
  // bytes of each array are written out.
  DeviceIdRecord record;
  EXPECT_EQ(DeviceIdHexText(record), StringRef(""));
  record.platformId[0] = 0x12;
  record.platformIdLength = 1;
  EXPECT_EQ(DeviceIdHexText(record), StringRef(""));  // no preset id: no text
  record.presetId[0] = 0x01;
  record.presetId[1] = 0xAB;
  record.presetIdLength = 2;
  EXPECT_EQ(DeviceIdHexText(record), StringRef("01AB12"));
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  // Without a process file system nothing can be counted, and the caller sees 0.
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    // Entries that have no readable `stat`, or whose process has gone since the listing, yield no
    // line and are skipped.
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces or parentheses, so parsing
    // starts after the last one. From `71 (a b) Z 70` this reads state `Z` and parent 70.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && state == 'Z') ++zombies;
  }
  closedir(proc);
  return zombies;
}

// The helper is a shell script that reports its arguments through a file. It is stored as
// `Helper.exe` and started as `\helper.exe`, so the lookup has to ignore case.
TEST_F(DeviceEnvironmentTest, LaunchProcessStartsAHelperWithoutLeavingAZombie) {
  const std::string helper = root_.HostFolder() + "/Helper.exe";
  // The script writes to `ran.tmp` and then renames it, so the polling loop never reads a
  // half-written `ran.txt`. The temporary stream closes at the end of this statement, before the
  // script is started.
  std::ofstream(helper) << "#!/bin/sh\necho \"$1 $2\" > \"$(dirname \"$0\")/ran.tmp\"\n"
                        << "mv \"$(dirname \"$0\")/ran.tmp\" \"$(dirname \"$0\")/ran.txt\"\n";
  // The script can be executed only with this permission set.
  chmod(helper.c_str(), 0755);

  ASSERT_TRUE(LaunchProcess("\\helper.exe", "-root \\Storage"));
  std::string line;
  // The helper runs on its own after the launch returns, so the result is polled, for about five
  // seconds at most.
  for (int i = 0; i < 500 && line.empty(); ++i) {
    std::ifstream in(root_.HostFolder() + "/ran.txt");
    std::getline(in, line);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Also shows that the argument text was split in two: passed as one argument, `$2` would be
  // empty and the line would end in a space.
  EXPECT_EQ(line, "-root \\Storage");
  int zombies = ZombieChildren();
  // The helper may be reaped a little after its file appears, so a zombie gets about two seconds
  // to go away.
  for (int i = 0; i < 200 && zombies > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  EXPECT_EQ(zombies, 0);

  EXPECT_FALSE(LaunchProcess(nullptr, "x"));
  EXPECT_FALSE(LaunchProcess("\\Missing.exe", nullptr));
}

TEST_F(DeviceEnvironmentTest, RegistryReferenceGivesTheValueOrItsDefault) {
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, u"Software\\Player", 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr,
                               &key, nullptr),
            ce::ERROR_SUCCESS);
  // Stores text as the registry holds it: 16-bit units, low byte first, with the terminator
  // included. `P` becomes 50 00, and an empty text is still two bytes long.
  auto setText = [&](const char16_t* name, const std::u16string& text) {
    std::vector<ce::BYTE> data;
    for (char16_t ch : text + u'\0') {
      data.push_back(static_cast<ce::BYTE>(ch & 0xFF));
      data.push_back(static_cast<ce::BYTE>(ch >> 8));
    }
    ce::RegSetValueEx(key, name, 0, ce::REG_SZ, data.data(), static_cast<ce::DWORD>(data.size()));
  };
  setText(u"Path", u"\\Storage\\Player.exe");
  setText(u"Empty", u"");
  setText(u"Accent", u"Caf\u00e9");
  const ce::DWORD number = 7;
  ce::RegSetValueEx(key, u"Number", 0, ce::REG_DWORD, reinterpret_cast<const ce::BYTE*>(&number), 4);
  ce::RegCloseKey(key);

  // A reference is root, key, value name and default, separated by commas. Root names respect
  // case, fields past the fourth are ignored, and a missing default is empty. An empty text or a
  // number counts as not found, so the default is written and the result is false.
  struct Case {
    const char* reference;
    bool found;
    const char* text;
  } cases[] = {
      {"HKLM,Software\\Player,Path,\\Windows\\default.exe", true, "\\Storage\\Player.exe"},
      {"HKLM,Software\\Player,Missing,fallback", false, "fallback"},
      {"HKLM,Software\\Player,Empty,fallback", false, "fallback"},
      {"HKLM,Software\\Player,Number,fallback", false, "fallback"},
      {"hklm,Software\\Player,Path,fallback", false, "fallback"},
      {"HKCU,Software\\Player,Path,fallback", false, "fallback"},
      {"HKLM,Software\\Player,Accent", true, "Caf\xe9"},
      {"HKLM,Software\\Player,Missing", false, ""},
      {"HKLM", false, ""},
      {"HKLM,Software\\Player,Path,fallback,ignored,fields", true, "\\Storage\\Player.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    char buffer[64];
    // The filler makes a missing terminator show up as a wrong text.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(ReadRegistryReference(c.reference, buffer, sizeof(buffer)), c.found);
    EXPECT_STREQ(buffer, c.text);
  }

  // The buffer's capacity bounds what is written.
  char small[8];
  std::memset(small, '#', sizeof(small));
  // A capacity of 6 leaves room for five characters and the terminator. The value still counts as
  // found although it was cut.
  EXPECT_TRUE(ReadRegistryReference("HKLM,Software\\Player,Path,x", small, 6));
  EXPECT_STREQ(small, "\\Stor");
  EXPECT_EQ(small[6], '#');
  // The default obeys the same bound: capacity 4 gives three characters.
  EXPECT_FALSE(ReadRegistryReference("HKLM,Software\\Player,Missing,a long default text", small, 4));
  EXPECT_STREQ(small, "a l");
  // With no reference, no buffer or no capacity the call refuses.
  EXPECT_FALSE(ReadRegistryReference(nullptr, small, sizeof(small)));
  EXPECT_FALSE(ReadRegistryReference("HKLM,a,b,c", nullptr, 10));
  EXPECT_FALSE(ReadRegistryReference("HKLM,a,b,c", small, 0));
}

TEST_F(DeviceEnvironmentTest, RegistryReferenceFields) {
  ce::HKEY root = nullptr;
  String key, name, fallback;
  ASSERT_TRUE(ParseRegistryReference("HKCR,Classes\\x,Value,Def", root, key, name, fallback));
  EXPECT_EQ(root, ce::HKEY_CLASSES_ROOT);
  EXPECT_EQ(key, StringRef("Classes\\x"));
  EXPECT_EQ(name, StringRef("Value"));
  EXPECT_EQ(fallback, StringRef("Def"));
  ASSERT_TRUE(ParseRegistryReference("HKCU,Only", root, key, name, fallback));
  EXPECT_EQ(root, ce::HKEY_CURRENT_USER);
  // Fields left out are emptied, not left at the `Value` and `Def` of the previous call.
  EXPECT_EQ(name, StringRef(""));
  EXPECT_EQ(fallback, StringRef(""));
  // An unknown root name does not fail the parse; it gives a null root, so callers have to check
  // the root as well as the result.
  ASSERT_TRUE(ParseRegistryReference("HKEY_LOCAL_MACHINE,k,v,d", root, key, name, fallback));
  EXPECT_EQ(root, nullptr);
  EXPECT_FALSE(ParseRegistryReference(nullptr, root, key, name, fallback));
}

TEST(SystemHelpersTest, FormatDecimalWritesOnlyIntoARoomyEnoughBuffer) {
  // The capacity includes the terminator: `42` needs 3 and `-2147483648` needs 12. That lowest
  // value is written as a subtraction because 2147483648 does not fit an `int` literal.
  struct Case {
    std::int32_t value;
    std::size_t capacity;
    const char* text;  // null: refused
  } cases[] = {{0, 2, "0"},           {0, 1, nullptr},           {42, 3, "42"},
               {42, 2, nullptr},      {-7, 3, "-7"},             {-7, 2, nullptr},
               {2147483647, 11, "2147483647"}, {-2147483647 - 1, 12, "-2147483648"}, {-2147483647 - 1, 11, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.capacity);
    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    char* result = FormatDecimal(c.value, buffer, c.capacity);
    if (c.text) {
      EXPECT_EQ(result, buffer);
      EXPECT_STREQ(buffer, c.text);
    } else {
      EXPECT_EQ(result, nullptr);
      // A refusal leaves the buffer as it was, with no partial number in it.
      EXPECT_EQ(buffer[0], '#');
    }
  }
  EXPECT_EQ(FormatDecimal(5, nullptr, 10), nullptr);
}

TEST(SystemHelpersTest, TextCopiesHeapAndSmallQueries) {
  // The copy belongs to the caller and goes back through `StrFree`. Null is accepted by both
  // functions.
  char* copy = StrDuplicate("Alpha");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Alpha");
  StrFree(copy);
  EXPECT_EQ(StrDuplicate(nullptr), nullptr);
  StrFree(nullptr);
  EXPECT_EQ(GetCurrentThreadIdFast(), GetCurrentThreadIdFast());

  PrivateHeap heap(4 << 20);
  ASSERT_TRUE(heap.IsValid());
  void* block = heap.Alloc(1000);
  ASSERT_NE(block, nullptr);
  // Growing may move the block, so only the new pointer is used from here on.
  void* grown = heap.ReAlloc(block, 100000);
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(heap.Free(grown));
  // Freeing the same block again is reported as a failure.
  EXPECT_FALSE(heap.Free(grown));
  EXPECT_NE(heap.Alloc(16), nullptr);  // given back when the heap goes
}

TEST_F(DeviceEnvironmentTest, MemoryAndVersionOfTheDevice) {
  ce::DeviceConfig config;
  config.availablePhysical = 12345678;
  config.osMajor = 4;
  config.osMinor = 20;
  ce::SetDeviceConfig(config);
  std::uint32_t bytes = 0;
  EXPECT_TRUE(GetFreePhysicalMemory(bytes));
  EXPECT_EQ(bytes, 12345678u);
  const OsVersion version = GetOsVersion();
  EXPECT_EQ(version.major, 4);
  EXPECT_EQ(version.minor, 20);
  EXPECT_EQ(AudioSkinName(), StringRef(u"VMAudio.skn"));
}

}  // namespace
