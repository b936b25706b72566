// The connection settings' worker end to end on the test clock: the AT modem on a simulated modem
// behind a pseudo-terminal (found through the device's modem list), the remote access service's
// stand-in dialling the entries and posting its events to the dialer window, which this test's
// thread pumps as the user-interface thread does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/frame/StatusMonitor.h"
#include "devices/connection/DataCall.h"
#include "devices/connection/DeviceCommSettings.h"
#include "devices/phone/AtModem.h"
#include "devices/phone/RilModem.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/ModemStatusListener.h"
#include "foundation/SerialPort.h"
#include "foundation/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/ModemSimulator.h"
#include "platform/Paths.h"
#include "platform/RasConnections.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "support/ConnectionFixtures.h"
#include "skin/PriorityStateTable.h"
#include "skin/ValueListener.h"

namespace {

using ce::ModemSimulator;

constexpr const char16_t* kWorkerFolder = u"\\Storage\\Settings\\Navigation\\";
constexpr const char* kGprsInit = "+CGDCONT=1,\"IP\",\"internet\"";
constexpr const char* kPrepareBytes = "ATZE1\rAT+CPIN?\rAT+CPAS\rAT+CREG?\rAT+CGDCONT=1,\"IP\",\"internet\"\rAT+CGATT=1\r";

// What the connection settings told their listeners.
class WorkerRecorder : public ModemStatusListener, public ValueListener, public SerialNumberListener {
 public:
  void OnModemStatus(int code) override {
    std::lock_guard<std::mutex> guard(lock_);
    modem_.push_back(code);
  }
  void OnValue(int state, int error) override {
    std::lock_guard<std::mutex> guard(lock_);
    states_.emplace_back(state, error);
  }
  void OnSerialNumber(const char* text) override {
    std::lock_guard<std::mutex> guard(lock_);
    serials_.push_back(text);
  }
  std::vector<int> Modem() const {
    std::lock_guard<std::mutex> guard(lock_);
    return modem_;
  }
  std::vector<std::pair<int, int>> States() const {
    std::lock_guard<std::mutex> guard(lock_);
    return states_;
  }
  std::vector<std::string> Serials() const {
    std::lock_guard<std::mutex> guard(lock_);
    return serials_;
  }
  bool SawState(int state) const {
    for (const auto& [s, e] : States()) {
      if (s == state) return true;
    }
    return false;
  }
  bool SawModem(int code) const {
    for (int c : Modem()) {
      if (c == code) return true;
    }
    return false;
  }

 private:
  mutable std::mutex lock_;
  std::vector<int> modem_;
  std::vector<std::pair<int, int>> states_;
  std::vector<std::string> serials_;
};

void WorkerSetKey(ce::HKEY root, const std::u16string& path, const char16_t* name, ce::DWORD type, const void* data,
                  ce::DWORD size) {
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ce::ERROR_SUCCESS);
  ASSERT_EQ(ce::RegSetValueEx(key, name, 0, type, static_cast<const ce::BYTE*>(data), size), ce::ERROR_SUCCESS);
  ce::RegCloseKey(key);
}

void WorkerSetText(ce::HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& text) {
  WorkerSetKey(root, path, name, ce::REG_SZ, text.c_str(), static_cast<ce::DWORD>((text.size() + 1) * 2));
}

}  // namespace

class ConnectionWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::ResetRasConnections();
    UseConnectionPlatform(1);
    std::filesystem::create_directories(ce::MapDevicePath(kWorkerFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kWorkerFolder), nullptr);
    WorkerSetText(ce::HKEY_LOCAL_MACHINE, u"ExtModems\\1", u"FriendlyName", u"Other Modem");
    WorkerSetText(ce::HKEY_LOCAL_MACHINE, u"ExtModems\\1", u"Port", u"COM3:");
    WorkerSetText(ce::HKEY_LOCAL_MACHINE, u"ExtModems\\2", u"FriendlyName", u"Sim Modem");
    WorkerSetText(ce::HKEY_LOCAL_MACHINE, u"ExtModems\\2", u"Port", u"COM7:");
    ConnectionBookEntry(u"Web GPRS", kGprsInit, u"guest", u"secret");
    ConnectionBookEntry(u"Dial Up", "", u"dial", u"up");
    WorkerSetText(ce::HKEY_CURRENT_USER, DeviceCommSettings::kCommKey, u"ConnectionName", u"Dial Up");
    WorkerSetText(ce::HKEY_CURRENT_USER, DeviceCommSettings::kCommKey, u"GPRSConnectionName", u"Web GPRS");
    store_->WriteString(String(u"IConnect"), String(u"GPRSConnection"), String(u"Web GPRS"));
  }
  void TearDown() override {
    if (settings_) settings_->Release();
    settings_.reset();
    driving_ = false;
    driver_.join();
    ce::ResetRasConnections();
    store_.reset();
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  // A modem that answers every check.
  void AnswerAll(const std::string& registration = "+CREG: 0,1") {
    modem_.Add({"ATZE1", ModemSimulator::Ok()});
    modem_.Add({"AT+CPIN?", ModemSimulator::Line("+CPIN: READY") + ModemSimulator::Ok()});
    modem_.Add({"AT+CPAS", ModemSimulator::Line("+CPAS: 0") + ModemSimulator::Ok()});
    if (registration == "ERROR") {
      modem_.Add({"AT+CREG?", ModemSimulator::Error()});
    } else {
      modem_.Add({"AT+CREG?", ModemSimulator::Line(registration) + ModemSimulator::Ok()});
    }
    modem_.Add({std::string("AT") + kGprsInit, ModemSimulator::Ok()});
    modem_.Add({"AT+CGATT=1", ModemSimulator::Ok()});
    modem_.Add({"ATH", ModemSimulator::Ok()});
  }

  // The settings as the program starts them: modem, initialise, then the SIM text starts the worker.
  DeviceCommSettings& Start() {
    settings_ = std::make_unique<DeviceCommSettings>(*store_, String(kWorkerFolder));
    CommSettings& settings = *settings_;
    settings.SetModem(&at_);
    settings.AddModemStatusListener(&recorder_);
    settings.AddConnectionStateListener(&recorder_);
    EXPECT_TRUE(settings.Initialise());
    EXPECT_FALSE(settings_->IsWorkerRunning());
    settings.SetConnectionText2(String(u"SIM connection"));
    EXPECT_TRUE(settings_->IsWorkerRunning());
    return *settings_;
  }

  // Pumps this thread's messages until the condition holds; false when it did not within maxTestMs
  // of test time. Meanwhile the clock driver moves the test clock.
  bool RunUntil(const std::function<bool()>& done, std::uint64_t maxTestMs) {
    const std::uint64_t end = clock_.Now() + maxTestMs;
    const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (clock_.Now() < end && std::chrono::steady_clock::now() < realEnd) {
      ce::RunUntilIdle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ce::RunUntilIdle();
    return done();
  }
  bool Connected() { return settings_->GetSetup().GetState() == ConnectionSetup::kConnected && recorder_.SawState(8192); }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  // Moves the test clock whenever a thread waits on it, for the whole test: the worker, the
  // modem, the dialling stand-in and this thread (the dialer events it pumps may hang up the
  // modem) all wait on it.
  std::atomic<bool> driving_{true};
  std::thread driver_{[this] {
    while (driving_) {
      if (clock_.TimedWaiters() > 0) clock_.Advance(10);
      std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
  }};
  ModemSimulator modem_{u"COM7:"};
  AtModem at_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<DeviceCommSettings> settings_;
  WorkerRecorder recorder_;
};

TEST_F(ConnectionWorkerTest, ConnectPreparesTheModemAndDialsTheGprsEntry) {
  ASSERT_TRUE(modem_.IsReady());
  AnswerAll();
  DeviceCommSettings& settings = Start();
  EXPECT_EQ(settings.GetLineSettings().baudRate, 115200u);
  EXPECT_EQ(settings.GetLineSettings().flowControl, SerialLineSettings::kHardware);
  EXPECT_EQ(settings.GetGprsInitString(), StringRef(kGprsInit));
  EXPECT_EQ(settings.Connect(), 0);
  ASSERT_TRUE(RunUntil([&] { return Connected(); }, 20000));

  EXPECT_EQ(modem_.Received(), kPrepareBytes);
  const std::vector<ce::RasDialRecord> dials = ce::RasDialLog();
  ASSERT_EQ(dials.size(), 1u);
  EXPECT_EQ(dials[0].entryName, u"Web GPRS");
  EXPECT_EQ(dials[0].userName, u"guest");
  EXPECT_EQ(dials[0].password, u"secret");
  EXPECT_TRUE(settings.IsConnected());
  EXPECT_TRUE(recorder_.SawState(1));  // port opened, before the connection
  EXPECT_EQ(recorder_.States().back(), std::make_pair(8192, 0));
  EXPECT_TRUE(recorder_.SawModem(0));
  EXPECT_FALSE(settings.IsDialUpOnly());

  // A plain disconnect hangs up: the dialer, then the modem ("ATH" after a new reset).
  settings.Disconnect(1, 0, 0);
  ASSERT_TRUE(RunUntil([&] { return settings.GetSetup().GetState() == ConnectionSetup::kIdle; }, 5000));
  EXPECT_EQ(ce::RasConnectionCount(), 0u);
  ASSERT_TRUE(modem_.WaitForReceived("ATZE1\rATH\r"));
  EXPECT_TRUE(recorder_.SawModem(ConnectionSetup::kModemHungUp));
  EXPECT_EQ(recorder_.States().back(), std::make_pair(8193, 0));
}

// Three failed GPRS dials in a row leave the remaining redials to the dial-up entry; the fifth
// failure in a row is reported. Each redial waits out the modem's settle time after its hang-up.
TEST_F(ConnectionWorkerTest, RepeatedGprsFailuresSwitchToDialUpAndTheFifthIsReported) {
  ASSERT_TRUE(modem_.IsReady());
  AnswerAll();
  std::vector<ce::RasDialOutcome> failures(5, ce::RasDialOutcome::Failed(679, 1000));
  ce::ScriptRasDials(failures);
  DeviceCommSettings& settings = Start();
  EXPECT_EQ(settings.Connect(), 0);
  ASSERT_TRUE(RunUntil([&] { return recorder_.SawState(8193); }, 120000));

  const std::vector<ce::RasDialRecord> dials = ce::RasDialLog();
  ASSERT_EQ(dials.size(), 5u);
  const char16_t* expected[] = {u"Web GPRS", u"Web GPRS", u"Web GPRS", u"Dial Up", u"Dial Up"};
  for (std::size_t i = 0; i < dials.size(); ++i) {
    EXPECT_EQ(dials[i].entryName, expected[i]) << "dial " << i;
    // The failure comes 1000 ms after the dial; the next dial waits for the settle time after the
    // hang-up that followed it.
    if (i > 0) {
      EXPECT_GE(dials[i].tick - dials[i - 1].tick, 1000u + AtModem::kSettleTimeMs) << "dial " << i;
    }
  }
  int reported = 0;
  for (const auto& [state, error] : recorder_.States()) {
    if (state == 8193) {
      ++reported;
      EXPECT_EQ(error, 679);
    }
  }
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(settings.IsDialUpOnly());
  EXPECT_FALSE(settings.IsKeepConnected());
}

TEST_F(ConnectionWorkerTest, SerialNumberFromTheUserInterfaceDuringAPrepareWaitsForIt) {
  ASSERT_TRUE(modem_.IsReady());
  // A slow activity answer keeps the preparation going while the request comes.
  modem_.Add({"AT+CPAS", ModemSimulator::Line("+CPAS: 0") + ModemSimulator::Ok(), ModemSimulator::Echo::kExact, 300});
  AnswerAll();
  DeviceCommSettings& settings = Start();
  settings.SetSerialNumberListener(&recorder_);
  EXPECT_EQ(settings.CheckConnection(), 1);  // asks the worker to prepare
  ASSERT_TRUE(modem_.WaitForReceived("AT+CPAS\r"));
  std::atomic<bool> requested{false};
  std::thread ui([&] {
    settings.RequestSerialNumber();
    requested = true;
  });
  const bool done = RunUntil([&] { return requested && !recorder_.Modem().empty(); }, 20000);
  ui.join();
  ASSERT_TRUE(done);
  // The preparation's commands come whole and in order; the request's reset (if it needed one)
  // follows them.
  const std::string received = modem_.Received();
  ASSERT_GE(received.size(), std::strlen(kPrepareBytes));
  EXPECT_EQ(received.substr(0, std::strlen(kPrepareBytes)), kPrepareBytes);
  const std::string rest = received.substr(std::strlen(kPrepareBytes));
  EXPECT_TRUE(rest.empty() || rest == "ATZE1\r") << rest;
  EXPECT_EQ(recorder_.Serials(), (std::vector<std::string>{"0000", "0000"}));
  EXPECT_EQ(recorder_.Modem().front(), DataCall::kReady);
  // Prepared; on a busy machine the clock's driver may already have moved the unused preparation
  // on to idle before this line runs.
  const int state = settings.GetSetup().GetState();
  EXPECT_TRUE(state == ConnectionSetup::kPrepared || state == ConnectionSetup::kIdle) << state;
}

// The checks before the dial by platform and registration answer.
struct ConnectionPrepareCase {
  int platform;
  const char* registration;
  int modemStatus;        // the preparation's result
  const char16_t* entry;  // the dialled entry, or null when nothing is dialled
  const char* bytes;
};

class ConnectionPrepareTest : public ConnectionWorkerTest,
                              public ::testing::WithParamInterface<ConnectionPrepareCase> {};

TEST_P(ConnectionPrepareTest, ChecksBeforeTheDial) {
  const ConnectionPrepareCase& c = GetParam();
  ASSERT_TRUE(modem_.IsReady());
  UseConnectionPlatform(c.platform);
  AnswerAll(c.registration);
  DeviceCommSettings& settings = Start();
  EXPECT_EQ(settings.Connect(), 0);
  if (c.entry != nullptr) {
    ASSERT_TRUE(RunUntil([&] { return Connected(); }, 20000));
    const std::vector<ce::RasDialRecord> dials = ce::RasDialLog();
    ASSERT_EQ(dials.size(), 1u);
    EXPECT_EQ(dials[0].entryName, c.entry);
  } else {
    ASSERT_TRUE(RunUntil([&] { return recorder_.SawModem(c.modemStatus); }, 20000));
    EXPECT_EQ(settings.GetSetup().GetState(), ConnectionSetup::kIdle);
    EXPECT_TRUE(ce::RasDialLog().empty());
  }
  EXPECT_EQ(recorder_.Modem().front(), c.modemStatus);
  EXPECT_EQ(modem_.Received().substr(0, std::strlen(c.bytes)), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, ConnectionPrepareTest,
    ::testing::Values(
        // No PIN query on platform 7.
        ConnectionPrepareCase{7, "+CREG: 0,5", 0, u"Web GPRS",
                              "ATZE1\rAT+CPAS\rAT+CREG?\rAT+CGDCONT=1,\"IP\",\"internet\"\rAT+CGATT=1\r"},
        // Searching for a network ends the preparation with 2.
        ConnectionPrepareCase{1, "+CREG: 0,2", 2, nullptr, "ATZE1\rAT+CPIN?\rAT+CPAS\rAT+CREG?\r"},
        // "ERROR" to the registration query: on without GPRS, so the dial-up entry is dialled.
        ConnectionPrepareCase{1, "ERROR", 0, u"Dial Up", "ATZE1\rAT+CPIN?\rAT+CPAS\rAT+CREG?\r"}));

TEST_F(ConnectionWorkerTest, DisconnectWithoutRetryKeepsAnAlwaysOnGprsConnection) {
  ASSERT_TRUE(modem_.IsReady());
  AnswerAll();
  DeviceCommSettings& settings = Start();
  settings.SetGprsAlwaysOn(true);
  EXPECT_EQ(settings.Connect(), 0);
  ASSERT_TRUE(RunUntil([&] { return Connected(); }, 20000));
  const std::size_t reports = recorder_.States().size();

  EXPECT_EQ(settings.Disconnect(1, 0), 1);
  EXPECT_FALSE(RunUntil([&] { return settings.GetSetup().GetState() != ConnectionSetup::kConnected; }, 3000));
  EXPECT_EQ(ce::RasConnectionCount(), 1u);
  EXPECT_EQ(recorder_.States().size(), reports);
  EXPECT_TRUE(settings.IsKeepConnected());
}

// A connection another program made is adopted without a dial, and its end is noticed by the
// worker's polling.
TEST_F(ConnectionWorkerTest, OutsideConnectionIsAdoptedAndFollowed) {
  ASSERT_TRUE(modem_.IsReady());
  const ce::HRASCONN outside = ce::AddOutsideRasConnection(u"Other", ce::RASCS_Connected);
  DeviceCommSettings& settings = Start();
  EXPECT_EQ(settings.Connect(), 0);
  EXPECT_TRUE(settings.IsOutsideConnection());
  EXPECT_EQ(settings.GetSetup().GetState(), ConnectionSetup::kConnected);
  EXPECT_EQ(recorder_.States(), (std::vector<std::pair<int, int>>{{8192, 0}}));
  EXPECT_EQ(recorder_.Modem(), std::vector<int>{0});

  ce::SetRasConnectionState(outside, ce::RASCS_Disconnected);
  ASSERT_TRUE(RunUntil([&] { return recorder_.SawState(8193); }, 5000));
  EXPECT_EQ(settings.GetSetup().GetState(), ConnectionSetup::kIdle);
  EXPECT_FALSE(settings.IsOutsideConnection());
  EXPECT_TRUE(ce::RasDialLog().empty());
  EXPECT_EQ(modem_.Received(), "");
}

// The status icons follow the modem statuses (slot 4) and the connection states (slot 5) of the
// settings, wired as the HMI component wires the status monitor.
TEST_F(ConnectionWorkerTest, StatusMonitorSlotsFollowTheConnection) {
  ASSERT_TRUE(modem_.IsReady());
  AnswerAll("+CREG: 0,2");
  PriorityStateTable table(6);
  StatusMonitor monitor;
  monitor.SetStatusTable(&table);
  DeviceCommSettings& settings = Start();
  CommSettings& wired = settings;
  wired.AddModemStatusListener(&monitor);
  wired.AddConnectionStateListener(&monitor);

  EXPECT_EQ(settings.Connect(), 0);
  // The recorder and the monitor hear the status one after the other: wait for both.
  ASSERT_TRUE(RunUntil([&] { return recorder_.SawModem(DataCall::kNotRegistered) && table.GetSlot(4) == 73; }, 20000))
      << "slot 4: " << table.GetSlot(4);  // 73: not registered

  settings.Disconnect(0, 0);  // stops the preparing
  ASSERT_TRUE(RunUntil(
      [&] { return settings.GetSetup().GetState() == ConnectionSetup::kIdle && table.GetSlot(5) == 50; }, 2000))
      << "slot 5: " << table.GetSlot(5);  // 50: disconnected
  wired.RemoveModemStatusListener(&monitor);
  wired.RemoveConnectionStateListener(&monitor);
}

// The modem side of a hang-up and of the settle time, on a data call of its own.
class DataCallTest : public ::testing::Test {
 protected:
  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  ModemSimulator modem_{u"COM7:"};
  SerialPort port_{7, String()};
  AtModem at_;
  DataCall call_;

  // Runs the operation on a thread of its own and moves the test clock while it waits; never
  // twice for one wake-up, so the test time that passes (returned) is what the operation waited.
  std::uint64_t RunOnWorker(const std::function<void()>& operation) {
    std::atomic<bool> done{false};
    const std::uint64_t start = clock_.Now();
    std::thread worker([&] {
      operation();
      done = true;
    });
    while (!done) {
      if (clock_.WaitForPendingWaiters(1, 10)) clock_.Advance(10);
    }
    worker.join();
    return clock_.Now() - start;
  }
};

TEST_F(DataCallTest, HangUpAfterAFailedResetEscapesBetweenGuardTimes) {
  ASSERT_TRUE(modem_.IsReady());
  modem_.Add({"ATZE1", "", ModemSimulator::Echo::kExact, 0, 0, true});
  modem_.Add({"ATH", ModemSimulator::Ok()});
  call_.SetModem(&at_);
  const std::uint64_t took = RunOnWorker([&] { call_.HangUp(&port_); });
  EXPECT_GE(took, 2 * DataCall::kEscapeGuardMs);
  const std::string received = modem_.Received();
  const std::size_t escape = received.find("+++");
  ASSERT_NE(escape, std::string::npos) << received;
  EXPECT_EQ(received.substr(0, escape), "ATZE1\rATZE1\r");
  EXPECT_EQ(received.substr(escape + 3, 4), "ATH\r");
  EXPECT_EQ(call_.GetLastHangUpTick(), static_cast<ce::DWORD>(clock_.Now()));
}

// A preparation soon after a hang-up waits for the rest of the modem's settle time.
TEST_F(DataCallTest, PrepareWaitsOutTheSettleTimeOfTheModem) {
  for (int settle : {AtModem().GetSettleTime(), RilModem().GetSettleTime()}) {
    SCOPED_TRACE(settle);
    ConnectionTestModem modem(settle);
    DataCall call;
    call.SetModem(&modem);
    call.HangUp(nullptr);
    clock_.Advance(1000);
    bool gprs = false;
    int result = -1;
    const std::uint64_t took = RunOnWorker([&] { result = call.Prepare(nullptr, "", gprs); });
    EXPECT_EQ(result, DataCall::kReady);
    EXPECT_TRUE(gprs);
    // The rest of the settle time, not a whole one: the second already gone since the hang-up counts.
    EXPECT_EQ(took, static_cast<std::uint64_t>(settle - 1000));
  }
  EXPECT_EQ(AtModem().GetSettleTime(), 4000);
  EXPECT_EQ(RilModem().GetSettleTime(), 5000);
}
