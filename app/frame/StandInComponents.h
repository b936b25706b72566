// Recording stand-ins of the application core's components (navigation, GPS, position, TMC, voice
// input, HMI, position equipment manager, dialer and the phone modems): each records its calls and
// can be told to fail, so that the core's order of creation, start and destruction and its failure
// paths can be watched without the devices and screens behind them. The application core's tests
// use them all; the navigator uses only the HMI and the dialer ones, and only when VELOMAR_STANDIN
// asks ("hmi", "dialer"), every other component of the program is its real one.
//
// The HMI stand-in shows an empty program window, which ends the program with exit code 0 when it
// is closed, and puts the navigation component's position feed on the position manager as the
// screen component does.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/frame/AppComponents.h"

// What the stand-ins are told to do. In the program it comes from VELOMAR_STANDIN, a list of
// "fail=<name>.<operation>", "reboot" (the HMI sets the reboot flag at its start), "ril=off" (the
// RIL modem cannot be used) and "hmi" (the program uses the HMI stand-in in place of its screens),
// separated by commas.
struct StandInBehaviour {
  std::vector<std::string> failures;  // "<name>.<operation>"
  bool rebootAtStart = false;
  bool rilModem = true;
  bool window = true;  // the HMI stand-in makes the program's window
  bool hmiStandIn = false;
  bool dialerStandIn = false;  // the recording dialer in place of the program's

  // False for an unknown item.
  static bool Parse(const char* text, StandInBehaviour& behaviour);
  bool Fails(const std::string& name, const std::string& operation) const;
};

class StandInComponentFactory : public AppComponentFactory {
 public:
  // logFile (a host path, may be empty): every call is appended to it as well, as
  // "<process id> <name> <operation>".
  explicit StandInComponentFactory(StandInBehaviour behaviour = {}, std::string logFile = {});

  NavigationComponent* CreateNavigation() override;
  HmiComponent* CreateHmi() override;
  PositionComponent* CreatePosition() override;
  IAppComponent* CreateGps() override;
  DialerModule* CreateDialer() override;
  TmcComponent* CreateTmc() override;
  IAppComponent* CreateVoiceInput() override;
  IAppComponent* CreatePosEquipmentManager() override;
  Modem* CreateRilModem() override;
  Modem* CreateAtModem() override;

  // "<name> <operation>" per call, in order (any thread).
  void Record(const std::string& name, const std::string& operation);
  std::vector<std::string> Calls();
  void ClearCalls();
  const StandInBehaviour& Behaviour() const { return behaviour_; }

 private:
  StandInBehaviour behaviour_;
  std::string logFile_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
};
