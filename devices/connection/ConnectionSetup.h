// One connection attempt as a state machine: prepare the modem, dial through a bearer dialer,
// connected, hang up. Events come from the connection worker, the user-interface thread and the
// dialer window's thread; the set-up's lock serialises them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "devices/connection/SerialLineSettings.h"
#include "foundation/CriticalSection.h"
#include "foundation/String.h"
#include "skin/ValueListener.h"

class BearerDialer;
class DataCall;
class SerialPort;

// The object the set-up works for: it hears of a dial that cannot start (as a dialer event) and
// tells its modem status listeners.
class ConnectionSetupOwner : public ValueListener {
 public:
  virtual void NotifyModemStatus(int code) = 0;
};

class ConnectionSetup {
 public:
  enum State : int { kPrepared = 2, kDialling = 3, kConnected = 4, kHangingUp = 5, kUnused = 6, kIdle = 7 };
  enum Event : int { kPrepare = 2, kDial = 3, kConnectedEvent = 4, kHangUp = 5, kAbort = 6, kReset = 7 };
  static constexpr int kMaxAttempts = 4;
  static constexpr int kHangUpPauseMs = 50;
  static constexpr int kModemHungUp = 11;

  ConnectionSetup();
  virtual ~ConnectionSetup();
  ConnectionSetup(const ConnectionSetup&) = delete;
  ConnectionSetup& operator=(const ConnectionSetup&) = delete;

  bool Start(const String& entryName, const String& gprsEntryName, const String& gprsInitString,
             const SerialLineSettings& line, ConnectionSetupOwner* owner, BearerDialer* dialer, DataCall* dataCall);
  bool HandleEvent(int event);
  void SetConnected();
  // An adopted connection ended outside the program: idle again, with nothing to hang up.
  void SetIdle() { state_ = kIdle; }
  bool CountAttempt();
  int GetRasState();

  int GetState() const { return state_; }
  int GetAttempts() const { return attempts_; }
  void SetAttempts(int attempts) { attempts_ = attempts; }
  bool IsDialUpOnly() const { return dialUpOnly_ != 0; }
  void SetDialUpOnly(bool on) { dialUpOnly_ = on ? 1 : 0; }
  bool UsesGprsDial() const { return useGprsDial_ != 0; }
  void SetUseGprsDial(bool on) { useGprsDial_ = on ? 1 : 0; }
  SerialPort* GetPort() const { return port_.get(); }
  // Finds the modem port of a device name among the device's modems; false when none matches.
  static bool FindModemPort(const String& deviceName, String& prefix, int& number);

 private:
  // Under the lock.
  int PrepareModem();
  bool StartDial();
  bool HangUpCall();
  void OpenModemPort();
  void DropPort();

  String entryName_;
  String deviceName_;
  std::atomic<int> state_{kIdle};
  std::atomic<int> attempts_{0};
  std::uint32_t dialStartTick_ = 0;
  std::atomic<std::uint8_t> useGprsDial_{0};
  String gprsEntryName_;
  String gprsInitString_;
  std::uint8_t ready_ = 0;
  String userName_;
  std::atomic<std::uint8_t> dialUpOnly_{0};
  CriticalSection lock_;
  ConnectionSetupOwner* owner_ = nullptr;
  DataCall* dataCall_ = nullptr;
  std::unique_ptr<SerialPort> port_;
  BearerDialer* dialer_ = nullptr;
  SerialLineSettings line_;
};
