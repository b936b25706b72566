// The owner of the navigation program's long-lived components. It makes them, brings them up and
// takes them down in fixed orders, writes the program's version into the settings, makes the
// phone modem, plays the start sound and keeps the three service registries.
//
// Start in two steps: Create (inside the program's initialisation) only makes the components and
// arms a one-shot 1 ms timer; the components' Create and Start run from that timer on the first
// pass of the message loop, and a failure there ends the program with exit code 0. Everything
// here runs on the user-interface thread.
#pragma once

#include "app/frame/AppComponents.h"
#include "app/frame/ConnectionComponent.h"
#include "app/ServiceRegistry.h"
#include "foundation/Timer.h"

class ExitHandler;
class NavApp;
class Modem;
class PositionRecord;

class AppCore : public Timer {
 public:
  // The program's version as written at every start.
  static constexpr const char* kVersion = "2.0";
  static constexpr const char* kBuild = "4332";

  // The factory stays the caller's and must outlive the core.
  explicit AppCore(AppComponentFactory& factory);
  // Deletes the components that exist, in the deletion order.
  ~AppCore() override;

  // Makes the components, the exit handler and the main-thread invoker's window, and arms the
  // start timer; true.
  bool Create();
  // The start timer: DoStart, and on failure the end of the program with exit code 0.
  void OnTimer() override;
  bool DoStart();
  // Takes the components down (whether or not the start succeeded).
  void Shutdown();

  // A copy of the active destination taken under the destination controller's lock; false
  // when there is none.
  bool GetActiveDestination(PositionRecord& destination);
  // The phone dialer's call interface when a dialer module has one and the setting "Dialer" of
  // "CommonSettings" is 1; null otherwise.
  PhoneDialer* IsDialerAvailable();

  bool IsStarted() const { return started_; }
  void SetApplication(NavApp* application) { application_ = application; }
  NavApp* GetApplication() const { return application_; }
  NavigationComponent* GetNavigation() const { return navigation_; }
  PositionComponent* GetPosition() const { return position_; }
  TmcComponent* GetTmc() const { return tmc_; }
  HmiComponent* GetHmi() const { return hmi_; }
  Modem* GetModem() const { return modem_; }
  ConnectionComponent& GetConnection() { return connection_; }
  ServiceRegistry& GetDeviceRegistry() { return deviceRegistry_; }
  ServiceRegistry& GetStreamRegistry() { return streamRegistry_; }
  ServiceRegistry& GetEquipmentRegistry() { return equipmentRegistry_; }

 private:
  AppComponentFactory& factory_;
  bool started_ = false;
  NavigationComponent* navigation_ = nullptr;
  HmiComponent* hmi_ = nullptr;
  PositionComponent* position_ = nullptr;
  ServiceRegistry deviceRegistry_{"CommonSettings", "PosDevice"};
  ServiceRegistry streamRegistry_{"CommonSettings", "PosDeviceStream"};
  IAppComponent* gps_ = nullptr;
  NavApp* application_ = nullptr;
  Modem* modem_ = nullptr;
  ConnectionComponent connection_;
  ServiceRegistry equipmentRegistry_{"PosEquipmentConfig", "PosEquipment"};
  IAppComponent* equipmentManager_ = nullptr;
  DialerModule* dialer_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  IAppComponent* voiceInput_ = nullptr;
  ExitHandler* exitHandler_ = nullptr;
  bool timerArmed_ = false;
};
