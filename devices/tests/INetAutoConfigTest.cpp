// The internet auto-configuration on the simulated device: our radio interface layer behind
// "\Windows\ril.dll" names the operator and the registration state, test databases lie where the
// device keeps them, and the connection entries are read back from the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/connection/ConnEntryWriter.h"
#include "devices/connection/INetAutoConfig.h"
#include "devices/phone/rildll/RilDll.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/RasService.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "support/RegistryListing.h"
#include "tools/autoconfdb/AutoConfigDbWriter.h"

namespace {

// Runs INetAutoConfig and ConnEntryWriter against a simulated device and checks what they leave
// behind. A test saves one or more databases, scripts the radio layer if it needs another network,
// and calls Run; it then compares the result code with the stored INetConfig values, the RAS phone
// book and listings of the registry. The registry, the radio script and the platform caches are
// shared by the whole process, so the fixture prepares them before a test and resets the device
// after it. Within a test the INetAutoConfig object lives on between runs until config_ is reset,
// and that reset stands for a new program start.
constexpr const char16_t* kSettingsFolder = u"\\Storage\\Settings\\Navigation\\";
// The expected listing in the first Run test spells this path, the proxy path and the destination
// path out in full, so a change here has to be made there too.
constexpr const char16_t* kConnections =
    u"SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
constexpr const char16_t* kProxies = u"SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";
constexpr const char16_t* kDestinations = u"SOFTWARE\\Microsoft\\ConnMgr\\Destinations";

// The keys are operator codes in one number, MCC times 100 plus MNC: 26201 is MCC 262 and MNC 1. A
// current key of -1 ties the record to the home network alone, so it is still found while roaming
// in 23415.
AutoConfigDbEntry INetAutoConfigEntry(std::int32_t home, std::int32_t current, const std::string& address,
                        const std::string& user = "", const std::string& password = "") {
  AutoConfigDbEntry entry;
  entry.homeKey = home;
  entry.currentKey = current;
  entry.address = address;
  entry.userName = user;
  entry.password = password;
  return entry;
}

std::string HostPath(const std::u16string& devicePath) { return ce::MapDevicePath(devicePath); }

// ProgramDatabase appends the database name directly to this text and adds no separator of its
// own.
std::u16string ProgramFolder() {
  String folder;
  folder.AssignModuleFolder();
  return folder.GetWide();
}

// The size counts bytes, and for texts it includes the terminator. A failed ASSERT leaves only
// this helper; the calling test goes on with the value unset.
void SetKey(ce::HKEY root, const std::u16string& path, const char16_t* name, ce::DWORD type, const void* data,
            ce::DWORD size) {
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ce::ERROR_SUCCESS);
  ASSERT_EQ(ce::RegSetValueEx(key, name, 0, type, static_cast<const ce::BYTE*>(data), size), ce::ERROR_SUCCESS);
  ce::RegCloseKey(key);
}
void SetNumber(ce::HKEY root, const std::u16string& path, const char16_t* name, ce::DWORD value) {
  SetKey(root, path, name, ce::REG_DWORD, &value, sizeof value);
}
void SetText(ce::HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& text) {
  // One more character for the terminator, at two bytes each: "work:8080" has 9 characters and is
  // stored as 20 bytes.
  SetKey(root, path, name, ce::REG_SZ, text.c_str(), static_cast<ce::DWORD>((text.size() + 1) * 2));
}
// A multi-string of the given texts.
void SetTexts(ce::HKEY root, const std::u16string& path, const char16_t* name, std::vector<std::u16string> texts) {
  // Each text gets its own terminator and one more ends the list, so {"Work"} becomes 4 + 1 + 1 =
  // 6 characters, or 12 bytes. An empty text inside the list also produces two terminators in a
  // row, which is why the length is taken from the data and not searched for.
  std::u16string data;
  for (const auto& text : texts) data += text + u'\0';
  data += u'\0';
  SetKey(root, path, name, ce::REG_MULTI_SZ, data.data(), static_cast<ce::DWORD>(data.size() * 2));
}

// Tests that never call Operator depend on the default RilScript, which reports 26201 as the home
// network; the records of BothTables match it.
class INetAutoConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRilDll();
    UsePlatform(3);
    SetRilScript(RilScript{});
    ClearRilLog();
    std::filesystem::create_directories(HostPath(kSettingsFolder));
    // Has to exist before the first call of Config(), which builds the configuration on *store_.
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kSettingsFolder), nullptr);
    // WriteDialingLocation gives up when CurrentLoc or the Locations key is missing, so both are
    // put in place here. Location 0 is taken by "Work", which makes 1 the number a run adds.
    SetNumber(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial", u"CurrentLoc", 0);
    SetTexts(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial\\Locations", u"0", {u"Work", u"G", u"G", u"G", u"", u"", u"", u"0"});
  }
  // config_ goes first: it was built on *store_, and destroying it unloads the radio library,
  // which should happen while the device configuration that lists the library still stands.
  void TearDown() override {
    config_.reset();
    store_.reset();
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  // Replaces the whole device configuration, so ril.dll has to be listed again each time. The
  // caches are dropped afterwards; a platform id remembered from before would otherwise hide the
  // new one.
  static void UsePlatform(int id) {
    ce::DeviceConfig device;
    device.libraries = {u"ril.dll"};
    device.extendedPlatform = id;
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
  }
  // Starts from a fresh script, so whatever an earlier script set, such as an error mode, falls
  // back to its default.
  static void Operator(const std::string& numeric, std::uint32_t registration = RIL_REGSTAT_HOME) {
    RilScript script;
    script.operatorNumeric = numeric;
    script.registration = registration;
    SetRilScript(script);
  }
  // The program folder's database, which also gives the version.
  static void ProgramDatabase(const AutoConfigDbContent& content) {
    ASSERT_TRUE(SaveAutoConfigDb(content, HostPath(ProgramFolder() + INetAutoConfigDb::kProgramDatabaseName)));
  }

  // Created on first use, so a test can place its databases and script before the object exists.
  // Later calls return the same object; after config_.reset() the next call builds a new one that
  // knows only what the store holds.
  INetAutoConfig& Config() {
    if (!config_) config_ = std::make_unique<INetAutoConfig>(*store_, String(kSettingsFolder));
    return *config_;
  }
  // 12345 serves as both start value and default, so a missing value cannot pass for the 0 that
  // some tests expect to find stored.
  std::uint32_t Stored(const char16_t* name) {
    std::uint32_t value = 12345;
    store_->ReadDword(String(u"INetConfig"), String(name), value, 12345);
    return value;
  }
  // The record must carry its own size before the call, as RAS uses dwSize to tell record versions
  // apart. The check is an EXPECT because ASSERT cannot be used in a function that returns a
  // value; a missing entry is reported and the test continues.
  static ce::RASENTRY BookEntry(const char16_t* name) {
    ce::RASENTRY entry{};
    entry.dwSize = sizeof entry;
    ce::DWORD size = sizeof entry;
    EXPECT_EQ(ce::RasGetEntryProperties(nullptr, name, &entry, &size, nullptr, nullptr), ce::ERROR_SUCCESS);
    return entry;
  }
  static std::u16string PhoneNumber(const char16_t* name) { return BookEntry(name).szLocalPhoneNumber; }

  ce::TestDeviceRoot root_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<INetAutoConfig> config_;
};

// Both records belong to home network 26201. A second run on the same network with the same
// version does no lookup, so tests that change the content must also raise the version, force the
// run or clear stored state.
AutoConfigDbContent BothTables(std::uint32_t version = 1) {
  AutoConfigDbContent content;
  content.version = version;
  content.gprs = {INetAutoConfigEntry(26201, -1, "web.example", "guest", "secret")};
  content.dialUp = {INetAutoConfigEntry(26201, -1, "+49 800 1234", "dial", "up")};
  return content;
}

// ConnMgr state before the run: the user's own connection, a destination of another network with
// its proxy, and the auto-configured network's destination.
void OtherConnections() {
  // Starts enabled so that the listing after the run, where it reads 0, shows that the run
  // switched it off.
  SetNumber(ce::HKEY_LOCAL_MACHINE, std::u16string(kConnections) + u"\\User GPRS", u"Enabled", 1);
  SetText(ce::HKEY_LOCAL_MACHINE, std::u16string(kDestinations) + u"\\Work", u"DestId", u"{AAAA0001-0000-0000-0000-000000000000}");
  SetText(ce::HKEY_LOCAL_MACHINE, std::u16string(kDestinations) + u"\\The Internet", u"DestId",
          u"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}");
  // The proxy key of the other network is gone after the run, while its destination "Work" stays
  // as it was.
  SetText(ce::HKEY_LOCAL_MACHINE, std::u16string(kProxies) + u"\\HTTP-{AAAA0001-0000-0000-0000-000000000000}", u"Proxy",
          u"work:8080");
}

// The listings are compared as whole texts, so an extra value, a missing key or a different order
// of keys fails the test as well.
TEST_F(INetAutoConfigTest, RunWritesTheEntriesTheConnectionsTheProxyAndTheLocation) {
  ProgramDatabase(BothTables());
  OtherConnections();
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);

  // Passwords are stored as wide characters with their terminator: "secret" takes (6 + 1) * 2 = 14
  // bytes and "up" takes (2 + 1) * 2 = 6.
  EXPECT_EQ(RegistryListing(ce::HKEY_CURRENT_USER, u"Comm\\RasBook"),
            "[Comm\\RasBook]\n"
            "[Comm\\RasBook\\VLM AutoConf G]\n"
            "  Entry = binary:3472 bytes\n"
            "  DevCfg = binary:436 bytes\n"
            "  User = sz:\"guest\"\n"
            "  Domain = sz:\"\"\n"
            "  Password = binary:14 bytes\n"
            "[Comm\\RasBook\\VLM AutoConf C]\n"
            "  Entry = binary:3472 bytes\n"
            "  DevCfg = binary:436 bytes\n"
            "  User = sz:\"dial\"\n"
            "  Domain = sz:\"\"\n"
            "  Password = binary:6 bytes\n");
  // Of the three connections only the GPRS one ends up enabled; the dial-up one is written but
  // left off. Both new connections and the proxy's SrcId carry the DestId already registered for
  // "The Internet", which ties them to that destination.
  EXPECT_EQ(RegistryListing(ce::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\ConnMgr"),
            "[SOFTWARE\\Microsoft\\ConnMgr]\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers]\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}]\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections]\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections\\User GPRS]\n"
            "  Enabled = dword:0\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections\\VLM AutoConf G]\n"
            "  RequirePw = dword:1\n"
            "  Enabled = dword:1\n"
            "  EntryType = dword:0\n"
            "  DestId = sz:\"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}\"\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections\\VLM AutoConf C]\n"
            "  RequirePw = dword:1\n"
            "  Enabled = dword:0\n"
            "  EntryType = dword:0\n"
            "  DestId = sz:\"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}\"\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}]\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}\\HTTP-{ADB0B001-10B5-3F39-27C6-9742E785FCD4}]\n"
            "  Proxy = sz:\"proxy.autoconf.invalid:1159\"\n"
            "  ExtraInfo = sz:\"\"\n"
            "  Override = sz:\"\"\n"
            "  Username = sz:\"\"\n"
            "  DestId = sz:\"{436EF144-B4FB-4863-A041-8F905A62C572}\"\n"
            "  SrcId = sz:\"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}\"\n"
            "  Enable = dword:1\n"
            "  Type = dword:0\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Destinations]\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Destinations\\Work]\n"
            "  DestId = sz:\"{AAAA0001-0000-0000-0000-000000000000}\"\n"
            "[SOFTWARE\\Microsoft\\ConnMgr\\Destinations\\The Internet]\n"
            "  DestId = sz:\"{ADB0B001-10B5-3F39-27C6-9742E785FCD4}\"\n");
  // "Work" keeps number 0, the new location gets 1, and CurrentLoc moves from 0 to 1 to select it.
  EXPECT_EQ(RegistryListing(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial"),
            "[ControlPanel\\Dial]\n"
            "  CurrentLoc = dword:1\n"
            "[ControlPanel\\Dial\\Locations]\n"
            "  0 = multi:\"Work\",\"G\",\"G\",\"G\",\"\",\"\",\"\",\"0\"\n"
            "  1 = multi:\"Mobil\",\"G\",\"G\",\"G\",\"\",\"\",\"\",\"0\"\n");

  // The entry records: the default entry's options with name servers off and compression on.
  const ce::RASENTRY gprs = BookEntry(ConnEntryWriter::kGprsEntryName);
  // The access point name travels in the phone number field behind the "~GPRS!" prefix, whereas
  // the dial-up number below is stored unchanged.
  EXPECT_EQ(std::u16string(gprs.szLocalPhoneNumber), u"~GPRS!web.example");
  EXPECT_EQ(std::u16string(gprs.szDeviceType), u"modem");
  EXPECT_EQ(std::u16string(gprs.szDeviceName), u"Cellular Line");
  EXPECT_EQ(gprs.dwfOptions, (ce::kRasDefaultOptions & ~ce::RASEO_SpecificNameServers) | ce::RASEO_SwCompression);
  const ce::RASENTRY dialUp = BookEntry(ConnEntryWriter::kDialUpEntryName);
  EXPECT_EQ(std::u16string(dialUp.szLocalPhoneNumber), u"+49 800 1234");
  EXPECT_EQ(std::u16string(dialUp.szDeviceName), u"Cellular Line");

  // The dial parameters, read with the dialler's longer record.
  ce::RASDIALPARAMS params{};
  params.dwSize = sizeof params;
  // 14 characters of the name plus its terminator.
  std::copy_n(u"VLM AutoConf G", 15, params.szEntryName);
  ce::BOOL kept = 0;
  ASSERT_EQ(ce::RasGetEntryDialParams(nullptr, &params, &kept), ce::ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(params.szUserName), u"guest");
  EXPECT_EQ(std::u16string(params.szPassword), u"secret");
  EXPECT_TRUE(kept);
}

// Compares the device configuration byte by byte, so a word that is not listed in the table must
// be zero. The dial-up entry has only its three leading size words.
TEST_F(INetAutoConfigTest, DevCfgHoldsTheCellularLineWordsAndTheAccessPointName) {
  AutoConfigDbContent content = BothTables();
  content.gprs[0].address = std::string(70, 'a');  // kept as 63
  ProgramDatabase(content);
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  struct Case {
    const char16_t* entry;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> words;  // offset, value; every other word 0
    std::u16string name;                                         // at offset 88
  } cases[] = {
      {ConnEntryWriter::kGprsEntryName,
       {{0, 436}, {4, 436}, {8, 436}, {12, 1}, {16, 15}, {20, 1}, {24, 2}, {48, 1}, {56, 61}, {60, 61},
        {64, 480}, {68, 6}, {76, 1}, {80, 2}, {84, 2}, {344, 1}, {348, 1}},
       std::u16string(63, u'a')},
      {ConnEntryWriter::kDialUpEntryName, {{0, 436}, {4, 436}, {8, 436}}, u""},
  };
  for (const Case& c : cases) {
    // Both entry names are 14 characters long; they are narrowed to char for the trace.
    SCOPED_TRACE(std::string(c.entry, c.entry + 14));
    std::vector<std::uint8_t> expected(436, 0);
    for (const auto& [offset, value] : c.words) {
      // Words are stored low byte first: 480 is 0x1E0, so offset 64 holds 0xE0, offset 65 holds
      // 0x01, and the next two bytes are 0.
      for (int i = 0; i < 4; ++i) expected[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // Only the low byte of each wide character is set, which is enough for ASCII; the high bytes
    // stay 0 from the fill. 63 characters cover offsets 88 to 213.
    for (std::size_t i = 0; i < c.name.size(); ++i) expected[88 + 2 * i] = static_cast<std::uint8_t>(c.name[i]);
    ce::RASENTRY entry{};
    entry.dwSize = sizeof entry;
    ce::DWORD size = sizeof entry;
    // Larger than the 436 bytes expected and filled with 0xEE, so a byte the call reports but does
    // not write shows up as a difference. The returned size is checked before the buffer is cut
    // down to it.
    std::vector<std::uint8_t> devCfg(1000, 0xEE);
    ce::DWORD devCfgSize = static_cast<ce::DWORD>(devCfg.size());
    ASSERT_EQ(ce::RasGetEntryProperties(nullptr, c.entry, &entry, &size, devCfg.data(), &devCfgSize), ce::ERROR_SUCCESS);
    ASSERT_EQ(devCfgSize, 436u);
    devCfg.resize(devCfgSize);
    EXPECT_EQ(devCfg, expected);
  }
}

// The location is looked up by its exact name, so "Mobile" does not count as "Mobil". If it is
// missing, the search for a number starts at the count of locations: with 0 and 2 present the
// count is 2, which is taken, so 3 is used. A reused location keeps its number but has its texts
// rewritten, and only then is UseDialingLocation set.
TEST_F(INetAutoConfigTest, DialingLocationIsReusedOrAddedUnderAFreeNumber) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, std::u16string>> locations;  // value name, location name
    const char* listing;  // of the locations afterwards
    ce::DWORD currentLoc;
    bool useDialingLocation;
  } cases[] = {
      {"added after the others", {{u"0", u"Work"}, {u"1", u"Mobile"}},
       "  0 = multi:\"Work\"\n  1 = multi:\"Mobile\"\n  2 = multi:\"Mobil\",\"G\",\"G\",\"G\",\"\",\"\",\"\",\"0\"\n", 2, false},
      {"reused under its own number", {{u"0", u"Work"}, {u"5", u"Mobil"}},
       "  0 = multi:\"Work\"\n  5 = multi:\"Mobil\",\"G\",\"G\",\"G\",\"\",\"\",\"\",\"0\"\n", 5, true},
      {"the count names a location already: the next free number", {{u"0", u"Work"}, {u"2", u"Home"}},
       "  0 = multi:\"Work\"\n  2 = multi:\"Home\"\n  3 = multi:\"Mobil\",\"G\",\"G\",\"G\",\"\",\"\",\"\",\"0\"\n", 3, false},
      {"no locations yet", {},
       "  0 = multi:\"Mobil\",\"G\",\"G\",\"G\",\"\",\"\",\"\",\"0\"\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ce::RegDeleteKey(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial");
    // None of the cases ends at 9, so a writer that left CurrentLoc alone would be noticed.
    SetNumber(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial", u"CurrentLoc", 9);
    ce::HKEY key = nullptr;
    // Creates the key even when the case lists no locations; without the key the writer would
    // return false instead of adding number 0.
    ce::RegCreateKeyEx(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial\\Locations", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    ce::RegCloseKey(key);
    for (const auto& [value, name] : c.locations) {
      SetTexts(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial\\Locations", value.c_str(), {name});
    }
    ConnEntryWriter writer;
    EXPECT_TRUE(writer.WriteDialingLocation());
    EXPECT_EQ(RegistryListing(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial\\Locations"),
              std::string("[ControlPanel\\Dial\\Locations]\n") + c.listing);
    const std::string dial = RegistryListing(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial");
    // The line end is part of the search, so an expected 2 does not match a number that merely
    // begins with 2.
    EXPECT_NE(dial.find("CurrentLoc = dword:" + std::to_string(c.currentLoc) + "\n"), std::string::npos) << dial;
    EXPECT_EQ(dial.find("UseDialingLocation = dword:1") != std::string::npos, c.useDialingLocation) << dial;
  }
  // Without a readable current location, or without the locations key, nothing is chosen.
  ce::RegDeleteKey(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial");
  SetTexts(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial\\Locations", u"0", {u"Work"});
  EXPECT_FALSE(ConnEntryWriter().WriteDialingLocation());
  ce::RegDeleteKey(ce::HKEY_CURRENT_USER, u"ControlPanel\\Dial");
  EXPECT_FALSE(ConnEntryWriter().WriteDialingLocation());
}

// The layer is bound for the lifetime of the INetAutoConfig object, not for a single run: neither
// the repeated run nor the forced one initializes it again, and the library is unloaded only when
// the object is destroyed.
TEST_F(INetAutoConfigTest, ThreeRunsBindTheLayerOnce) {
  ProgramDatabase(BothTables());
  for (bool force : {false, false, true}) Config().Run(force);
  const RilLog log = GetRilLog();
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "RIL_Initialize"), 1);
  EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "RIL_Deinitialize"), 0);
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 1);
  config_.reset();
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
}

// One object serves the whole list, so the platform has to be checked in each Run and not just at
// construction. The runs are forced because network and version stay the same, and a stored result
// would otherwise answer for the later cellular ids.
TEST_F(INetAutoConfigTest, OnlyPlatformsWithACellularLineConfigure) {
  ProgramDatabase(BothTables());
  for (int id : {0, 1, 2, 4, 7, 12, 14, 3, 9, 10}) {
    SCOPED_TRACE(id);
    UsePlatform(id);
    const bool cellular = id == 3 || id == 9 || id == 10;
    EXPECT_EQ(Config().Run(true), cellular ? INetAutoConfig::kBothWritten : INetAutoConfig::kNothing);
  }
}

// The first three digits give the MCC and the next two the MNC; a sixth is ignored, so "262019"
// reads as 262 and 1. Text that is too short or contains a letter leaves both codes at 0. "23403"
// is read correctly but has no record, so its codes are stored although nothing is configured.
TEST_F(INetAutoConfigTest, OperatorCodesFromTheNumericName) {
  struct Case {
    const char* numeric;
    std::uint32_t result;
    std::uint16_t mcc, mnc;
  } cases[] = {{"26201", 0, 262, 1}, {"262019", 0, 262, 1}, {"23403", 3, 234, 3}, {"2620", 3, 0, 0},
               {"", 3, 0, 0},        {"26A01", 3, 0, 0}};
  ProgramDatabase(BothTables());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numeric);
    config_.reset();
    // Clears the home codes left by the previous case; a following unreadable name would otherwise
    // still find 262 and 1 in the store. config_ is dropped first so that the new object starts
    // from these values.
    store_->WriteDword(String(u"INetConfig"), String(u"MCCHome"), 0);
    store_->WriteDword(String(u"INetConfig"), String(u"MNCHome"), 0);
    Operator(c.numeric);
    EXPECT_EQ(Config().Run(false), c.result);
    EXPECT_EQ(Stored(u"MCCHome"), c.mcc);
    EXPECT_EQ(Stored(u"MNCHome"), c.mnc);
  }
}

// A record can name both the home and the current network. At home the 23415 record does not fit
// and the general one is used; once roaming in 23415, the specific record, which stands first in
// the table, is taken. The home codes stay at 262 and 1 because a roaming registration updates
// only the current ones.
TEST_F(INetAutoConfigTest, RoamingChangesOnlyTheCurrentCodes) {
  AutoConfigDbContent content = BothTables();
  content.gprs.insert(content.gprs.begin(), INetAutoConfigEntry(26201, 23415, "roam.uk"));
  ProgramDatabase(content);
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!web.example");

  Operator("23415", RIL_REGSTAT_ROAMING);
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!roam.uk");
  EXPECT_EQ(Stored(u"MCCHome"), 262u);
  EXPECT_EQ(Stored(u"MNCHome"), 1u);
  EXPECT_EQ(Stored(u"MCCCurrent"), 234u);
  EXPECT_EQ(Stored(u"MNCCurrent"), 15u);
  EXPECT_EQ(Config().HomeMcc(), 262);
  EXPECT_EQ(Config().CurrentMnc(), 15);
}

// A run repeats the configuration when the network or the database version differs from what was
// stored, or when it is forced. Otherwise it returns the stored result, even from a new object.
TEST_F(INetAutoConfigTest, SameNetworkAndVersionKeepTheStoredResultWithoutALookup) {
  ProgramDatabase(BothTables(4));
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  EXPECT_EQ(Stored(u"DBVersion"), 4u);

  // Same version, other records: only the header is read, so the entries stay as they were.
  AutoConfigDbContent changed = BothTables(4);
  changed.gprs[0].address = "other.example";
  ProgramDatabase(changed);
  config_.reset();  // a new program start reads the stored state
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!web.example");

  EXPECT_EQ(Config().Run(true), INetAutoConfig::kBothWritten);  // forced
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!other.example");

  changed.version = 5;  // a new version configures again
  changed.gprs[0].address = "third.example";
  ProgramDatabase(changed);
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!third.example");
}

// Zeroing the current codes is what makes the retry work: with the version unchanged, only a
// difference in the network can start a new lookup. The roaming case relies on the home codes the
// first case stored, since the records are keyed to 26201 and not to 23415.
TEST_F(INetAutoConfigTest, FailedConfigurationClearsTheCurrentCodesAndTheNextRunConfiguresAgain) {
  struct Case {
    const char* numeric;
    std::uint32_t registration;
    std::uint32_t currentMcc;
  } cases[] = {{"26201", RIL_REGSTAT_HOME, 262}, {"23415", RIL_REGSTAT_ROAMING, 234}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numeric);
    config_.reset();
    // Removes the entries of the previous case, so the phone number read at the end must come from
    // this case's second run.
    ce::RegDeleteKey(ce::HKEY_CURRENT_USER, u"Comm\\RasBook");
    AutoConfigDbContent empty;
    empty.version = 2;
    ProgramDatabase(empty);
    Operator(c.numeric, c.registration);
    EXPECT_EQ(Config().Run(false), INetAutoConfig::kNothing);
    EXPECT_EQ(Stored(u"MCCCurrent"), 0u);
    EXPECT_EQ(Stored(u"MNCCurrent"), 0u);
    EXPECT_EQ(Stored(u"LastConfigResult"), 3u);

    // The operator's record arrives without a new version: the same network configures again.
    ProgramDatabase(BothTables(2));
    EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
    EXPECT_EQ(Stored(u"MCCCurrent"), c.currentMcc);
    EXPECT_EQ(Stored(u"MCCHome"), 262u);
    EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!web.example");
  }
}

// The result adds 1 when the dial-up entry is missing and 2 when the GPRS entry is missing, so 0
// means both were written and 3 means neither was.
TEST_F(INetAutoConfigTest, ResultsAreStoredAsTheLastConfigurationResult) {
  struct Case {
    bool gprs, dialUp;
    std::uint32_t result;
  } cases[] = {{true, true, 0}, {true, false, 1}, {false, true, 2}, {false, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    AutoConfigDbContent content = BothTables();
    if (!c.gprs) content.gprs.clear();
    if (!c.dialUp) content.dialUp.clear();
    ProgramDatabase(content);
    // Forced, because the cases share one network and one version and would otherwise get the
    // first case's stored result back.
    EXPECT_EQ(Config().Run(true), c.result);
    EXPECT_EQ(Stored(u"LastConfigResult"), c.result);
  }
}

TEST_F(INetAutoConfigTest, EachLookupReadsItsOwnDatabaseFirst) {
  AutoConfigDbContent program = BothTables();
  program.gprs[0].address = "program.apn";
  program.dialUp[0].address = "program-phone";
  ProgramDatabase(program);
  AutoConfigDbContent own = BothTables();
  own.gprs[0].address = "korvex.apn";
  own.dialUp[0].address = "korvex-phone";  // never read: the dial-up lookup has its own file
  ASSERT_TRUE(SaveAutoConfigDb(own, HostPath(u"c:\\system\\korvex\\INetAutoConfig.bdb")));
  AutoConfigDbContent settings = BothTables();
  settings.gprs[0].address = "settings.apn";
  settings.dialUp[0].address = "settings-phone";
  ASSERT_TRUE(SaveAutoConfigDb(settings, HostPath(std::u16string(kSettingsFolder) + u"INetAutoConfig.db")));

  EXPECT_EQ(Config().Run(false), INetAutoConfig::kBothWritten);
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!korvex.apn");
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kDialUpEntryName), u"settings-phone");

  std::filesystem::remove(HostPath(u"c:\\system\\korvex\\INetAutoConfig.bdb"));
  std::filesystem::remove(HostPath(std::u16string(kSettingsFolder) + u"INetAutoConfig.db"));
  // Removing the files changes neither the network nor the version, so only a forced run looks the
  // records up again.
  EXPECT_EQ(Config().Run(true), INetAutoConfig::kBothWritten);
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kGprsEntryName), u"~GPRS!program.apn");
  EXPECT_EQ(PhoneNumber(ConnEntryWriter::kDialUpEntryName), u"program-phone");
}

// The database has matching records, so finding no entry here is due to the unknown network and
// not to a failed lookup.
TEST_F(INetAutoConfigTest, LayerErrorsLeaveTheNetworkUnknown) {
  ProgramDatabase(BothTables());
  RilScript script;
  script.mode = RilScript::Mode::kError;
  SetRilScript(script);
  EXPECT_EQ(Config().Run(false), INetAutoConfig::kNothing);
  ce::RASENTRY entry{};
  entry.dwSize = sizeof entry;
  ce::DWORD size = sizeof entry;
  // Asks RAS directly because BookEntry expects the entry to exist and would report the wanted
  // outcome as a failure.
  EXPECT_EQ(ce::RasGetEntryProperties(nullptr, ConnEntryWriter::kGprsEntryName, &entry, &size, nullptr, nullptr),
            ce::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

}  // namespace
