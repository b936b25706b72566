// The program's connection settings: which dial-up and which GPRS connection entry to use, whether
// GPRS is used and kept up, whether the SIM's own connection serves, whether the entries are
// configured automatically; and the connection itself, brought up and down by a worker thread
// through the set-up state machine, the bearer dialers and the modem's data call.
//
// Threads: the settings change and connections are requested on the user-interface thread,
// which also pumps the dialer windows (their events arrive in OnValue); the worker runs Step.
// Lock order: the settings lock, then the set-up's lock, then the listener lock; listeners are
// called with none of them held but the set-up's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/connection/ConnectionSetup.h"
#include "devices/connection/DataCall.h"
#include "devices/connection/SerialLineSettings.h"
#include "foundation/CommSettings.h"
#include "foundation/CriticalSection.h"
#include "foundation/Runnable.h"
#include "foundation/String.h"

class BearerDialer;
class CellularDialer;
class INetAutoConfig;
class RasDialer;
class SettingsStore;
class Thread;

class DeviceCommSettings : public CommSettings, public Runnable, public ConnectionSetupOwner {
 public:
  static constexpr ce::DWORD kWakeMs = 789;
  static constexpr ce::DWORD kHangUpDelayMs = 60000;
  static constexpr ce::DWORD kDialTimeoutMs = 53000;
  static constexpr const char16_t* kAutoConfDialUp = u"VLM AutoConf C";
  static constexpr const char16_t* kAutoConfGprs = u"VLM AutoConf G";
  static constexpr const char16_t* kCommKey = u"Software\\KORVEX_ZAM\\Comm";
  static constexpr const char16_t* kConnMgrKey =
      u"SOFTWARE\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
  static constexpr const char16_t* kRasBookKey = u"Comm\\RasBook";
  static constexpr const char16_t* kSection = u"IConnect";
  // The device configuration of a connection entry on the AT-modem platforms (1, 4, 7).
  static constexpr std::uint32_t kDevCfgBytes = 252;
  static constexpr std::uint32_t kShortDevCfgBytes = 128;  // platform 1 without the connection manager
  static constexpr std::uint32_t kDevCfgBaudRate = 4;
  static constexpr std::uint32_t kDevCfgByteSize = 8;
  static constexpr std::uint32_t kDevCfgParity = 9;
  static constexpr std::uint32_t kDevCfgStopBits = 10;
  static constexpr std::uint32_t kDevCfgFlowFlags = 12;
  static constexpr std::uint32_t kDevCfgInitText = 16;
  static constexpr std::uint32_t kHardwareFlow = 0x10;
  static constexpr std::uint32_t kSoftwareFlow = 0x20;

  DeviceCommSettings(SettingsStore& store, const String& settingsFolder);
  ~DeviceCommSettings() override;

  // The program's factory: the settings on the application services' store; null without them.
  static CommSettings* Create();

  // Wiring and start.
  void SetModem(Modem* modem) override { dataCall_.SetModem(modem); }
  void SetStatusTable(PriorityStateTable* table) override { navigation_ = table; }
  bool Initialise() override;
  void Release() override;
  void SetConnectionText1(const String&) override {}
  void SetConnectionText2(const String& text) override;
  void SetConnectionText3(const String&) override {}

  void AddModemStatusListener(ModemStatusListener* listener) override;
  void RemoveModemStatusListener(ModemStatusListener* listener) override;
  void AddConnectionStateListener(ValueListener* listener) override;
  void RemoveConnectionStateListener(ValueListener* listener) override;

  // Connections: 0 requested or adopted, 1 nothing to connect, 2 auto-configuration failed.
  int Connect() override;
  // 1 handled, 0 nothing configured.
  int Disconnect(int reason, int retry);
  void Disconnect(int reason, int retry, int) override { Disconnect(reason, retry); }
  // 1, or 0 when nothing is configured.
  int CheckConnection();
  bool EnsureConnected() override { return CheckConnection() != 0; }
  bool IsConnected() override;
  void RequestSerialNumber() override { dataCall_.QuerySerialNumber(nullptr); }
  void SetSerialNumberListener(SerialNumberListener* listener) override { dataCall_.SetSerialNumberListener(listener); }

  String GetConnectionName() override;
  void SetConnectionName(const String& name) override;
  String GetGprsConnectionName() override;
  void SetGprsConnectionName(const String& name, const String& initText) override;
  int GetSimConnection() override { return simConnection_; }
  void SetSimConnection(int value) override;
  bool GetGprsAlwaysOn() override { return gprsAlwaysOn_ != 0; }
  void SetGprsAlwaysOn(bool on) override;
  bool GetUseConnMgr() override { return useConnMgr_ != 0; }
  void SetUseConnMgr(bool on) override;
  bool GetUseAutoConfig() override { return useAutoConfig_ != 0; }
  void SetUseAutoConfig(bool on) override;
  bool GetUseGprs() override { return useGprs_ != 0; }
  void SetUseGprs(bool on) override;
  bool IsDialUpOnly() override { return setup_.IsDialUpOnly(); }
  bool ListConnections(std::vector<String>* dialUp, std::vector<String>* gprs, int* dialUpIndex,
                       int* gprsIndex) override;

  // Storage.
  void Load();
  void Save();
  // The modem init text of an entry and whether it is a GPRS entry, as the platform keeps them.
  static String ReadModemInitString(const String& entryName, bool noConnMgr, bool* isGprs);
  static bool ReadRasLineSettings(const String& entryName, bool noConnMgr, SerialLineSettings& line);

  // The worker's step, and the dialer events.
  void Step(Thread* thread) override;
  void OnValue(int state, int error) override;
  void NotifyModemStatus(int code) override;

  // Views for the connection screen's tests and the program's checks.
  ConnectionSetup& GetSetup() { return setup_; }
  DataCall& GetDataCall() { return dataCall_; }
  const SerialLineSettings& GetLineSettings() const { return lineSettings_; }
  bool GetUseCsd() const { return useCsd_ != 0; }
  bool IsKeepConnected() const { return keepConnected_ != 0; }
  bool IsOutsideConnection() const { return outsideConnection_ != 0; }
  bool IsConnMgrPresent() const { return connMgrPresent_ != 0; }
  bool IsWorkerRunning() const;
  BearerDialer* GetActiveDialer() const { return activeDialer_; }
  RasDialer* GetRasDialer() const { return rasDialer_.get(); }
  const String& GetGprsInitString() const { return gprsInitString_; }

 private:
  // OnValue without waking the worker.
  void HandleDialerEvent(int state, int error);
  void NotifyConnectionState(int state, int error);
  // A change that needs the connection set up again: idle is state 7, or also 6.
  template <typename Apply>
  void Restart(bool sixIsIdle, bool requestHangUp, Apply apply);
  void ChooseActiveDialer();
  void StartWorker();
  bool NoEntries();

  SettingsStore& store_;
  PriorityStateTable* navigation_ = nullptr;  // kept for the navigation component; not used here
  CriticalSection lock_;
  std::atomic<int> simConnection_{0};
  String connectionName_;
  String gprsConnectionName_;
  String gprsInitString_;
  String simConnectionText_;
  // Flags and ticks that the user-interface thread, the worker and the dialer events all write.
  std::atomic<int> connectRequested_{0};
  std::atomic<int> hangUpRequested_{0};
  std::atomic<ce::DWORD> portOpenedTick_{0};
  std::atomic<int> hangUpNow_{0};
  std::atomic<int> prepareRequested_{0};
  std::atomic<int> outsideConnection_{0};
  std::atomic<int> keepConnected_{0};
  std::atomic<ce::DWORD> lastActivityTick_{0};
  std::atomic<int> retryCount_{0};
  std::atomic<int> useConnMgr_{0};
  std::atomic<int> gprsActive_{1};
  std::atomic<std::uint8_t> gprsAlwaysOn_{0};
  std::atomic<std::uint8_t> connMgrPresent_{0};
  std::atomic<std::uint8_t> workerEnabled_{0};
  std::atomic<std::uint8_t> useAutoConfig_{1};
  std::atomic<std::uint8_t> useGprs_{1};
  std::atomic<std::uint8_t> useCsd_{1};
  std::atomic<int> lastRasState_{8193};  // the worker's last polled state of an adopted connection
  DataCall dataCall_;
  ConnectionSetup setup_;
  std::atomic<BearerDialer*> activeDialer_{nullptr};
  std::unique_ptr<CellularDialer> cellularDialer_;
  std::unique_ptr<RasDialer> rasDialer_;
  std::unique_ptr<Thread> worker_;
  bool listening_ = false;
  CriticalSection listenersLock_;
  std::vector<ModemStatusListener*> modemStatusListeners_;
  std::vector<ValueListener*> connectionStateListeners_;
  SerialLineSettings lineSettings_;
  std::unique_ptr<INetAutoConfig> autoConfig_;
};
