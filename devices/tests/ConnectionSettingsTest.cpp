// The connection settings' values and their storage, the entry lists, the setters' restart
// rules, the set-up state machine and the dialers' event mapping, on the simulated device's
// registry and remote access service.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/connection/BearerDialer.h"
#include "devices/connection/CellularDialer.h"
#include "devices/connection/ConnectionSetup.h"
#include "devices/connection/DataCall.h"
#include "devices/connection/DeviceCommSettings.h"
#include "devices/connection/RasDialer.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/PhoneModem.h"
#include "foundation/SettingsStore.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/RasConnections.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "support/ConnectionFixtures.h"
#include "platform/Windows.h"
#include "skin/ValueListener.h"


namespace {

// Feeds stored values into the simulated registry, settings store and phone book, lets
// DeviceCommSettings load them, and reads back what its setters and Save leave in the Comm key.
// The set-up state machine is driven event by event with a scripted dialer and modem, while a
// recording owner collects its reports. The real dialers are tested last, through their window
// messages and the simulated remote access service. Results depend on the platform number, so a
// test chooses it before it loads or lists, and the fixtures reset the configuration and the
// platform caches afterwards.
constexpr const char16_t* kSettingsTestFolder = u"\\Storage\\Settings\\Navigation\\";

// Creates the key or opens the one that exists, so it can be called repeatedly for the same path.
// It returns void because the ASSERT macros need that; a failure leaves this helper but not the
// calling test.
void SettingsSetText(ce::HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& text) {
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ce::ERROR_SUCCESS);
  // The size is in bytes and includes the closing null: "Web" takes (3 + 1) * 2 = 8.
  ASSERT_EQ(ce::RegSetValueEx(key, name, 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(text.c_str()),
                              static_cast<ce::DWORD>((text.size() + 1) * 2)),
            ce::ERROR_SUCCESS);
  ce::RegCloseKey(key);
}

void SettingsSetNumber(ce::HKEY root, const std::u16string& path, const char16_t* name, ce::DWORD value) {
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ce::ERROR_SUCCESS);
  ASSERT_EQ(ce::RegSetValueEx(key, name, 0, ce::REG_DWORD, reinterpret_cast<const ce::BYTE*>(&value), sizeof value),
            ce::ERROR_SUCCESS);
  ce::RegCloseKey(key);
}

// The text of a Comm value, or "<none>".
std::string CommValue(const char16_t* name) {
  ce::HKEY key = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, DeviceCommSettings::kCommKey, 0, 0, &key) != ce::ERROR_SUCCESS) {
    return "<no key>";
  }
  char16_t text[512] = {};
  // Of the 1024 zeroed bytes two are held back, so the text stays terminated even if the stored
  // value has no closing null.
  ce::DWORD size = sizeof text - 2;
  const bool found = ce::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<ce::BYTE*>(text), &size) ==
                     ce::ERROR_SUCCESS;
  ce::RegCloseKey(key);
  return found ? String(kEncodingNarrow, String(text)).GetNarrow() : "<none>";
}

// The std::string copies the characters while the temporary String still exists.
std::string SettingsNarrow(const String& text) { return String(kEncodingNarrow, text).GetNarrow(); }

class ConnectionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::ResetRasConnections();
    UseConnectionPlatform(1);
    // The folder is made first, as the store is then given it as its place.
    std::filesystem::create_directories(ce::MapDevicePath(kSettingsTestFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kSettingsTestFolder), nullptr);
  }
  void TearDown() override {
    // Goes before the store it was built from.
    settings_.reset();
    store_.reset();
    ce::ResetRasConnections();
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }
  // Loads from storage into a new object, so a test writes its values first. The previous object
  // is destroyed here, and references from an earlier call must not be used afterwards.
  DeviceCommSettings& Fresh() {
    settings_ = std::make_unique<DeviceCommSettings>(*store_, String(kSettingsTestFolder));
    settings_->Load();
    return *settings_;
  }
  void Comm(const char16_t* name, const std::u16string& text) {
    SettingsSetText(ce::HKEY_CURRENT_USER, DeviceCommSettings::kCommKey, name, text);
  }
  // Writes through the settings store, whereas Comm above writes straight into the registry; the
  // settings load from both places.
  void IConnectNumber(const char16_t* name, std::uint32_t value) {
    store_->WriteDword(String(u"IConnect"), String(name), value);
  }

  ce::TestDeviceRoot root_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<DeviceCommSettings> settings_;
};

TEST_F(ConnectionSettingsTest, LoadAndSaveByStoredValuesAndPlatform) {
  struct Case {
    const char* name;
    int platform;
    bool ako;
    std::uint32_t useAutoConfig;
    const char* connection;  // after Load
    const char* gprs;
    bool autoConfig;
    bool connMgr;
  };
  const Case cases[] = {
      // The AKO name wins; the connection manager is off and the GPRS name comes from IConnect.
      {"ako", 1, true, 0, "Ako Entry", "Stored GPRS", false, false},
      {"plain", 1, false, 0, "User Dial", "Stored GPRS", false, true},
      // Auto-configuration on its platform replaces the dial-up entry (the GPRS one comes from
      // IConnect, where a save with auto-configuration on keeps "VLM AutoConf G").
      {"auto on 3", 3, false, 1, "VLM AutoConf C", "Stored GPRS", true, true},
      // Elsewhere auto-configuration stays off and the user's entry stays.
      {"auto on 1", 1, false, 1, "User Dial", "Stored GPRS", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseConnectionPlatform(c.platform);
    ce::HKEY root = nullptr;
    ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software", 0, 0, &root);
    // Removes the previous case's values. The AKO name of the first case would otherwise win in
    // "plain" too.
    ce::RegDeleteKey(ce::HKEY_CURRENT_USER, DeviceCommSettings::kCommKey);
    if (root) ce::RegCloseKey(root);
    Comm(u"ConnectionName", u"User Dial");
    Comm(u"GPRSConnectionName", u"Comm GPRS");
    // Stored as 1 in each case, so the "ako" row's false comes from the AKO name and not from this
    // value.
    SettingsSetNumber(ce::HKEY_CURRENT_USER, DeviceCommSettings::kCommKey, u"UseConnMgr", 1);
    if (c.ako) Comm(u"AKOConnectionName", u"Ako Entry");
    // Differs from the "Comm GPRS" written above, which shows that the IConnect name is the one
    // taken.
    store_->WriteString(String(u"IConnect"), String(u"GPRSConnection"), String(u"Stored GPRS"));
    IConnectNumber(u"UseAutoConfig", c.useAutoConfig);

    DeviceCommSettings& settings = Fresh();
    EXPECT_EQ(SettingsNarrow(settings.GetConnectionName()), c.connection);
    EXPECT_EQ(SettingsNarrow(settings.GetGprsConnectionName()), c.gprs);
    EXPECT_EQ(settings.GetUseAutoConfig(), c.autoConfig);
    EXPECT_EQ(settings.GetUseConnMgr(), c.connMgr);
    EXPECT_TRUE(settings.GetUseGprs());

    // What was loaded survives a save and a new load.
    settings.Save();
    // This destroys the object behind settings; only again is valid from here on.
    DeviceCommSettings& again = Fresh();
    EXPECT_EQ(SettingsNarrow(again.GetConnectionName()), c.connection);
    // In the "ako" case this value was "User Dial" before the save and is "Ako Entry" after it.
    EXPECT_EQ(CommValue(u"ConnectionName"), c.connection);
  }
}

TEST_F(ConnectionSettingsTest, EmptyGprsNameRemovesItsValuesAndNoGprsClearsIt) {
  ConnectionBookEntry(u"Web GPRS", "+CGDCONT=1,\"IP\",\"web\"", u"", u"", 19200, 0);
  Comm(u"GPRSConnectionName", u"Web GPRS");
  store_->WriteString(String(u"IConnect"), String(u"GPRSConnection"), String(u"Web GPRS"));
  DeviceCommSettings& settings = Fresh();
  // The test has stored no init text in the registry, so this one comes from the phone book entry.
  EXPECT_EQ(SettingsNarrow(settings.GetGprsInitString()), "+CGDCONT=1,\"IP\",\"web\"");
  settings.Save();
  EXPECT_EQ(CommValue(u"GPRSConnectionName"), "Web GPRS");
  EXPECT_EQ(CommValue(u"GPRSInitString"), "+CGDCONT=1,\"IP\",\"web\"");

  // With an empty name the init text passed along is dropped as well, and both values go at once,
  // without a Save.
  settings.SetGprsConnectionName(String(), String(u"ignored"));
  EXPECT_EQ(CommValue(u"GPRSConnectionName"), "<none>");
  EXPECT_EQ(CommValue(u"GPRSInitString"), "<none>");

  // A stored 0 turns GPRS off at the next load, which also leaves the entry name empty and the
  // settings dial-up only.
  IConnectNumber(u"UseGPRS", 0);
  DeviceCommSettings& without = Fresh();
  EXPECT_FALSE(without.GetUseGprs());
  EXPECT_TRUE(without.IsDialUpOnly());
  EXPECT_EQ(SettingsNarrow(without.GetGprsConnectionName()), "");
}

TEST_F(ConnectionSettingsTest, DevCfgGivesLineSettingsAndInitTextByPlatform) {
  // The 57600 and 0x20 differ from the defaults, so a line that was read (57600, software flow
  // control) can be told from one left alone (19200, none).
  ConnectionBookEntry(u"Fast", "at+cgdcont=1", u"", u"", 57600, 0x20);
  struct Case {
    int platform;
    bool read;
    bool gprs;
  };
  for (const Case& c : {Case{1, true, true}, Case{4, true, true}, Case{7, true, true}, Case{5, false, false}}) {
    SCOPED_TRACE(c.platform);
    UseConnectionPlatform(c.platform);
    // New for each platform: on platform 5 nothing is read and the defaults must still be there.
    SerialLineSettings line;
    EXPECT_EQ(DeviceCommSettings::ReadRasLineSettings(String(u"Fast"), false, line), c.read);
    EXPECT_EQ(line.baudRate, c.read ? 57600u : 19200u);
    EXPECT_EQ(line.flowControl, c.read ? SerialLineSettings::kSoftware : SerialLineSettings::kNone);
    // Starts as the opposite of the expected answer, so the check passes only if the call writes
    // it.
    bool gprs = !c.gprs;
    const String init = DeviceCommSettings::ReadModemInitString(String(u"Fast"), false, &gprs);
    EXPECT_EQ(gprs, c.gprs);
    // The command is recognised as GPRS in lower case and with "at" in front, just as the
    // upper-case "+CGDCONT" is elsewhere.
    EXPECT_EQ(SettingsNarrow(init), c.read ? "at+cgdcont=1" : "");
  }
}

TEST_F(ConnectionSettingsTest, ListConnectionsSortsEntriesAndSkipsHiddenOnes) {
  ConnectionBookEntry(u"Web GPRS", "+CGDCONT=1", u"", u"", 19200, 0);
  ConnectionBookEntry(u"Dial Up", "", u"", u"", 19200, 0);
  ConnectionBookEntry(u"Other Dial", "", u"", u"", 19200, 0);
  // The leading backquote marks an entry to be hidden; it must appear in neither list.
  ConnectionBookEntry(u"`Hidden", "", u"", u"", 19200, 0);
  Comm(u"ConnectionName", u"Other Dial");
  store_->WriteString(String(u"IConnect"), String(u"GPRSConnection"), String(u"Web GPRS"));
  DeviceCommSettings& settings = Fresh();
  std::vector<String> dialUp, gprs;
  // The indexes tell where the chosen entry stands in its sorted list: "Other Dial" follows "Dial
  // Up" and gives 1, while "Web GPRS" is alone and gives 0.
  int dialIndex = -1, gprsIndex = -1;
  ASSERT_TRUE(settings.ListConnections(&dialUp, &gprs, &dialIndex, &gprsIndex));
  ASSERT_EQ(dialUp.size(), 2u);
  EXPECT_EQ(SettingsNarrow(dialUp[0]), "Dial Up");
  EXPECT_EQ(SettingsNarrow(dialUp[1]), "Other Dial");
  // "Web GPRS" lands here because of its init text; the two dial-up entries have none.
  ASSERT_EQ(gprs.size(), 1u);
  EXPECT_EQ(dialIndex, 1);
  EXPECT_EQ(gprsIndex, 0);
  EXPECT_FALSE(settings.IsConnMgrPresent());

  // With the connection manager's list, its names are listed; on a radio-layer platform the
  // entry's number tells a GPRS entry.
  UseConnectionPlatform(3);
  const std::u16string connections = DeviceCommSettings::kConnMgrKey;
  // A connection is a subkey named after it. The second one shows that the backquote hides names
  // in this list as well.
  SettingsSetNumber(ce::HKEY_LOCAL_MACHINE, connections + u"\\Web GPRS", u"Enabled", 1);
  SettingsSetNumber(ce::HKEY_LOCAL_MACHINE, connections + u"\\`Skipped", u"Enabled", 1);
  ce::RASENTRY entry{};
  // The remote access functions need the structure's size set before the call.
  entry.dwSize = sizeof entry;
  ce::DWORD size = sizeof entry;
  // An empty entry name asks for default properties, which are then changed and stored under the
  // real name.
  ce::RasGetEntryProperties(nullptr, u"", &entry, &size, nullptr, nullptr);
  const std::u16string number = u"~GPRS!internet";
  std::copy(number.begin(), number.end(), entry.szLocalPhoneNumber);
  ASSERT_EQ(ce::RasSetEntryProperties(nullptr, u"Web GPRS", &entry, sizeof entry, nullptr, 0), ce::ERROR_SUCCESS);
  std::vector<String> managerGprs;
  // Outputs that are not wanted may be null.
  ASSERT_TRUE(settings.ListConnections(nullptr, &managerGprs, nullptr, nullptr));
  ASSERT_EQ(managerGprs.size(), 1u);
  EXPECT_EQ(SettingsNarrow(managerGprs[0]), "Web GPRS");
  // The same object answered false above, so the manager's presence is noticed without a new Load.
  EXPECT_TRUE(settings.IsConnMgrPresent());
}

TEST_F(ConnectionSettingsTest, ChoosingTheSimEntryKeepsTheOldName) {
  Comm(u"ConnectionName", u"Dial Up");
  DeviceCommSettings& settings = Fresh();
  // Sets the text that stands for the SIM's connection. Choosing exactly this text as a name below
  // switches the SIM on instead of being stored.
  settings.SetConnectionText2(String(u"SIM connection"));
  settings.SetConnectionName(String(u"SIM connection"));
  EXPECT_EQ(settings.GetSimConnection(), 1);
  EXPECT_EQ(SettingsNarrow(settings.GetConnectionName()), "Dial Up");
  EXPECT_EQ(CommValue(u"ConnectionName"), "Dial Up");
  // Another entry switches the SIM's connection off again.
  settings.SetConnectionName(String(u"Other"));
  EXPECT_EQ(settings.GetSimConnection(), 0);
  EXPECT_EQ(CommValue(u"ConnectionName"), "Other");
  settings.Release();
}

// The setters that need the connection set up again hang up a standing connection and connect
// anew; on an idle set-up they only store the change.
TEST_F(ConnectionSettingsTest, SettersRestartAStandingConnection) {
  using Setter = void (*)(DeviceCommSettings&);
  struct Case {
    const char* name;
    Setter set;
  };
  const Case cases[] = {
      {"dial-up entry", [](DeviceCommSettings& s) { s.SetConnectionName(String(u"Other Dial")); }},
      {"GPRS entry", [](DeviceCommSettings& s) { s.SetGprsConnectionName(String(u"Other GPRS"), String()); }},
      {"SIM", [](DeviceCommSettings& s) { s.SetSimConnection(0); }},
      {"GPRS off", [](DeviceCommSettings& s) { s.SetUseGprs(false); }},
  };
  Comm(u"ConnectionName", u"Dial Up");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool standing : {false, true}) {
      ce::ResetRasConnections();
      // The "GPRS off" case stores 0 in its idle pass; without this the standing pass would load
      // that.
      IConnectNumber(u"UseGPRS", 1);
      DeviceCommSettings& settings = Fresh();
      settings.Initialise();
      if (standing) {
        // The connection stands before Connect is called, so Connect can reach kConnected at once
        // instead of waiting for a dial.
        ce::AddOutsideRasConnection(u"Dial Up");
        ASSERT_EQ(settings.Connect(), 0);
        ASSERT_EQ(settings.GetSetup().GetState(), ConnectionSetup::kConnected);
      }
      c.set(settings);
      // Idle in both passes: the setter itself hangs up, while dialling again is left for later.
      EXPECT_EQ(settings.GetSetup().GetState(), ConnectionSetup::kIdle);
      EXPECT_EQ(ce::RasConnectionCount(), 0u);
      // Connected again: the worker is asked to dial.
      EXPECT_EQ(settings.IsKeepConnected(), standing);
      // Ends this pass's set-up before the next pass resets the connections and replaces the
      // object.
      settings.Release();
    }
  }
  EXPECT_EQ(CommValue(u"ConnectionName"), "Other Dial");  // stored in either case
}

// ---- the set-up state machine

class SetupTestDialer : public BearerDialer {
 public:
  bool Dial(ce::DWORD& error) override {
    // The 633 does not reach the owner: a refused dial is expected there as {8193, 0}.
    error = dialOk ? 0 : 633;
    ++dials;
    return dialOk;
  }
  bool HangUp() override {
    ++hangUps;
    return hangUpOk;
  }
  // Nothing is ever found standing, so the set-up cannot become connected by taking over a
  // connection.
  bool FindActiveConnection() override { return false; }
  // Value and result are set separately, so a test can offer a valid state together with a failed
  // query.
  bool GetState(int& state) override {
    state = rasState;
    return stateOk;
  }
  bool dialOk = true;
  bool hangUpOk = true;
  bool stateOk = true;
  int rasState = 0;
  int dials = 0;
  int hangUps = 0;
};

// Keeps the reports in the order they arrive: connection states with their error in one list,
// modem codes in the other.
class SetupTestOwner : public ConnectionSetupOwner {
 public:
  void OnValue(int state, int error) override { events.emplace_back(state, error); }
  void NotifyModemStatus(int code) override { statuses.push_back(code); }
  std::vector<std::pair<int, int>> events;
  std::vector<int> statuses;
};

class ConnectionSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseConnectionPlatform(1);
    ConnectionBookEntry(u"Dial Up", "", u"dial", u"up", 19200, 0);
    ConnectionBookEntry(u"Web GPRS", "+CGDCONT=1", u"guest", u"secret", 19200, 0);
    // The call gets its modem before Start hands the call to the set-up.
    call_.SetModem(&modem_);
  }
  void TearDown() override {
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }
  // Passes pointers to the fixture's own dialer, owner and call. The result matters: a set-up that
  // is hanging up refuses to start.
  bool Start() {
    return setup_.Start(String(u"Dial Up"), String(u"Web GPRS"), String(u"+CGDCONT=1"), SerialLineSettings{}, &owner_,
                        &dialer_, &call_);
  }
  // Runs the events in order; false when one is refused.
  bool Reach(std::initializer_list<int> events) {
    // An empty list is a success and leaves the state as it was.
    for (int event : events) {
      if (!setup_.HandleEvent(event)) return false;
    }
    return true;
  }

  ce::TestDeviceRoot root_;
  SetupTestDialer dialer_;
  ConnectionTestModem modem_{0};
  DataCall call_;
  SetupTestOwner owner_;
  // Declared last and so destroyed first, while the owner, dialer and call it points to still
  // exist.
  ConnectionSetup setup_;
};

TEST_F(ConnectionSetupTest, EventsByState) {
  struct Case {
    std::initializer_list<int> path;  // events that lead to the state
    int event;
    bool accepted;
    int state;
  };
  using S = ConnectionSetup;
  // A refused event leaves the state alone: a hang-up after prepare gives false and kPrepared.
  // Acceptance does not imply a change either, as a second dial while dialling gives true and
  // stays kDialling.
  const Case cases[] = {
      {{}, S::kPrepare, true, S::kPrepared},
      {{}, S::kHangUp, true, S::kIdle},
      {{}, S::kDial, false, S::kIdle},
      {{S::kPrepare}, S::kPrepare, true, S::kPrepared},
      {{S::kPrepare}, S::kDial, true, S::kDialling},
      {{S::kPrepare}, S::kHangUp, false, S::kPrepared},
      {{S::kPrepare, S::kDial}, S::kDial, true, S::kDialling},
      {{S::kPrepare, S::kDial}, S::kConnectedEvent, true, S::kConnected},
      {{S::kPrepare, S::kDial}, S::kAbort, true, S::kIdle},
      {{S::kPrepare, S::kDial}, S::kHangUp, true, S::kIdle},
      {{S::kPrepare, S::kDial}, S::kPrepare, false, S::kDialling},
      {{S::kPrepare, S::kDial, S::kConnectedEvent}, S::kPrepare, true, S::kConnected},
      {{S::kPrepare, S::kDial, S::kConnectedEvent}, S::kDial, true, S::kConnected},
      {{S::kPrepare, S::kDial, S::kConnectedEvent}, S::kConnectedEvent, true, S::kConnected},
      {{S::kPrepare, S::kDial, S::kConnectedEvent}, S::kHangUp, true, S::kIdle},
      {{S::kPrepare, S::kDial, S::kConnectedEvent}, S::kAbort, false, S::kConnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " after " << c.path.size() << " events");
    setup_.HandleEvent(S::kHangUp);  // back to idle
    // Needed besides the hang-up, which a prepared set-up refuses, as the sixth row shows.
    setup_.SetIdle();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Reach(c.path));
    EXPECT_EQ(setup_.HandleEvent(c.event), c.accepted);
    EXPECT_EQ(setup_.GetState(), c.state);
  }

  // A hang-up the dialer refuses leaves the set-up hanging up; a prepare or a reset goes on.
  dialer_.hangUpOk = false;
  // The last case ended connected, and the dialer now refuses to hang up, so the state is set
  // directly.
  setup_.SetIdle();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Reach({S::kPrepare, S::kDial}));
  EXPECT_FALSE(setup_.HandleEvent(S::kHangUp));
  EXPECT_EQ(setup_.GetState(), S::kHangingUp);
  EXPECT_FALSE(Start());  // not while hanging up
  EXPECT_FALSE(setup_.HandleEvent(S::kDial));
  // The dialer still refuses at this point, so a reset reaches idle without its consent.
  EXPECT_TRUE(setup_.HandleEvent(S::kReset));
  EXPECT_EQ(setup_.GetState(), S::kIdle);
}

TEST_F(ConnectionSetupTest, PrepareResultsAndDialsReachTheOwner) {
  // Not ready before Start.
  EXPECT_FALSE(setup_.HandleEvent(ConnectionSetup::kPrepare));
  // After Start an idle set-up accepts a hang-up; before it even that is refused.
  EXPECT_FALSE(setup_.HandleEvent(ConnectionSetup::kHangUp));
  ASSERT_TRUE(Start());
  EXPECT_FALSE(setup_.IsDialUpOnly());
  // Prepare resets the modem, and the answer decides the outcome: no answer and an error both fail
  // but allow another try, and only kModemOk leads on. The owner hears of each of the three tries.
  modem_.resetStatus = kModemNoAnswer;
  EXPECT_FALSE(setup_.HandleEvent(ConnectionSetup::kPrepare));
  modem_.resetStatus = kModemError;
  EXPECT_FALSE(setup_.HandleEvent(ConnectionSetup::kPrepare));
  modem_.resetStatus = kModemOk;
  EXPECT_TRUE(setup_.HandleEvent(ConnectionSetup::kPrepare));
  EXPECT_EQ(owner_.statuses, (std::vector<int>{DataCall::kNoAnswer, DataCall::kResetError, DataCall::kReady}));
  EXPECT_TRUE(setup_.UsesGprsDial());

  // A dial that cannot start is reported as a lost connection.
  dialer_.dialOk = false;
  EXPECT_FALSE(setup_.HandleEvent(ConnectionSetup::kDial));
  EXPECT_EQ(owner_.events, (std::vector<std::pair<int, int>>{{8193, 0}}));
  // The failed dial leaves the set-up prepared, so the next dial needs no new prepare.
  EXPECT_EQ(setup_.GetState(), ConnectionSetup::kPrepared);
  dialer_.dialOk = true;
  EXPECT_TRUE(setup_.HandleEvent(ConnectionSetup::kDial));
  EXPECT_TRUE(setup_.HandleEvent(ConnectionSetup::kHangUp));
  EXPECT_EQ(owner_.statuses.back(), ConnectionSetup::kModemHungUp);

  // Without a GPRS entry or init text the set-up dials up only.
  ASSERT_TRUE(setup_.Start(String(u"Dial Up"), String(), String(), SerialLineSettings{}, &owner_, &dialer_, &call_));
  EXPECT_TRUE(setup_.IsDialUpOnly());
}

TEST_F(ConnectionSetupTest, CountAttemptSwitchesToDialUpOnTheThirdGprsFailure) {
  ASSERT_TRUE(Start());
  // Set by hand because no prepare event has run in this test.
  setup_.SetUseGprsDial(true);
  setup_.SetDialUpOnly(false);
  // Attempts 1 and 2 stay with GPRS, the third switches to dial-up only, the fourth is still
  // allowed and the fifth is refused.
  const bool allowed[] = {true, true, true, true, false};
  const bool dialUpAfter[] = {false, false, true, true, true};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(setup_.CountAttempt(), allowed[i]);
    EXPECT_EQ(setup_.IsDialUpOnly(), dialUpAfter[i]);
  }
  // Dial-up failures never switch.
  setup_.SetAttempts(0);
  // The loop above left dial-up only switched on, which would hide whether these attempts switch
  // it.
  setup_.SetDialUpOnly(false);
  setup_.SetUseGprsDial(false);
  for (int i = 0; i < 5; ++i) setup_.CountAttempt();
  EXPECT_FALSE(setup_.IsDialUpOnly());
}

TEST_F(ConnectionSetupTest, RasStatesOutsideTheKnownOnesAreDisconnected) {
  ASSERT_TRUE(Start());
  struct Case {
    bool ok;
    int state;
    int expected;
  };
  // The rows sit on the edges of the known ranges: 18 passes and 19 becomes 8193, 4099 passes and
  // 4100 becomes 8193. A failed query gives 8193 whatever state it delivered, as the last row
  // shows with 8192.
  for (const Case& c : {Case{true, 0, 0}, Case{true, 18, 18}, Case{true, 19, 8193}, Case{true, 4096, 4096},
                        Case{true, 4099, 4099}, Case{true, 4100, 8193}, Case{true, 8192, 8192},
                        Case{true, 8193, 8193}, Case{true, -1, 8193}, Case{false, 8192, 8193}}) {
    SCOPED_TRACE(c.state);
    dialer_.stateOk = c.ok;
    dialer_.rasState = c.state;
    EXPECT_EQ(setup_.GetRasState(), c.expected);
  }
}

// ---- the dialers

class DialerTestListener : public ValueListener {
 public:
  void OnValue(int state, int error) override { events.emplace_back(state, error); }
  std::vector<std::pair<int, int>> events;
};

TEST_F(ConnectionSetupTest, DialerWindowMapsRasAndConnectionManagerEvents) {
  DialerTestListener listener;
  // Registered outside any dialer object, so it has to be removed again before the local listener
  // is gone.
  AddDialerListener(&listener);
  struct Case {
    ce::UINT message;
    int value;
    int expected;
  };
  // Values of 0xCCCD pass unchanged if they are known states, and 77 turns into 8193. Values of
  // 1693 are translated: 16 gives 8192, 37 gives 0, 64 gives 3, and 1 and 17 give 0x3000.
  const Case cases[] = {{0xCCCD, 1, 1},      {0xCCCD, 8192, 8192}, {0xCCCD, 77, 8193},  {0xCCCD, 4097, 4097},
                        {1693, 16, 8192},    {1693, 32, 8193},     {1693, 36, 8193},    {1693, 37, 0},
                        {1693, 38, 0},       {1693, 65, 0},        {1693, 66, 0},       {1693, 64, 3},
                        {1693, 1, 0x3000},   {1693, 17, 0x3000}};
  {
    // Lives in its own block, so the dialer is gone before the listener is removed.
    RasDialer dialer{String(), String(), String(), String(), String(), String()};
    for (const Case& c : cases) {
      listener.events.clear();
      // SendMessage returns only after the window has handled the message, so the event can be
      // checked without waiting. The 9 travels as the error and must arrive unchanged.
      EXPECT_EQ(ce::SendMessage(dialer.GetWindow(), c.message, static_cast<ce::WPARAM>(c.value), 9), 1);
      ASSERT_EQ(listener.events.size(), 1u) << c.message << " " << c.value;
      EXPECT_EQ(listener.events[0], std::make_pair(c.expected, 9)) << c.message << " " << c.value;
    }
    listener.events.clear();
    EXPECT_EQ(ce::SendMessage(dialer.GetWindow(), 0x400, 1, 2), 1);  // answered, not passed on
    EXPECT_TRUE(listener.events.empty());
  }
  RemoveDialerListener(&listener);
}

TEST_F(ConnectionSetupTest, RasDialerHangsUpBeforeRedialingAndCellularFindsNothing) {
  // Starts from no connections, so the count of 1 further down proves the hang-up. This fixture
  // does not reset them itself.
  ce::ResetRasConnections();
  RasDialer dialer{String(), String(), String(), String(), String(), String()};
  dialer.SetEntryName(String(u"Dial Up"));
  dialer.SetUserName(String(u"dial"));
  // Starts as 1, so the 0 checked after the dial must have been written by it.
  ce::DWORD error = 1;
  ASSERT_TRUE(dialer.Dial(error));
  EXPECT_EQ(error, 0u);
  const ce::HRASCONN first = dialer.GetConnection();
  ASSERT_TRUE(dialer.Dial(error));
  EXPECT_NE(dialer.GetConnection(), first);
  EXPECT_EQ(ce::RasConnectionCount(), 1u);  // the first one was hung up
  int state = -1;
  EXPECT_TRUE(dialer.GetState(state));
  EXPECT_EQ(state, 0);
  EXPECT_TRUE(dialer.HangUp());
  // After the hang-up there is no connection left to ask, so the query itself fails.
  EXPECT_FALSE(dialer.GetState(state));

  dialer.SetEntryName(String(u"Missing"));
  EXPECT_FALSE(dialer.Dial(error));
  EXPECT_EQ(error, ce::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);

  // A connection made by someone else, standing when both dialers search: the cellular one must
  // not report it, the other one must.
  ce::AddOutsideRasConnection(u"Other", ce::RASCS_Connected);
  CellularDialer cellular;
  EXPECT_TRUE(cellular.IsLoaded());
  // Loading succeeds but binding does not, and in that condition the dialer neither finds a
  // connection nor dials.
  EXPECT_FALSE(cellular.IsBound());
  EXPECT_FALSE(cellular.FindActiveConnection());
  EXPECT_FALSE(cellular.Dial(error));
  // Found although the dialer's entry is "Missing" and the connection is called "Other", so the
  // names need not match.
  EXPECT_TRUE(dialer.FindActiveConnection());
  ce::ResetRasConnections();
}

}  // namespace
