// The long-lived components of the navigation program as the application core drives them:
// create, start and destroy, each given the core, plus what the core and the message loop ask of
// particular components. The components themselves come from a factory, so that each can be
// replaced by its real implementation (or a test's recording one) on its own.
#pragma once

#include <cstdint>

#include "app/frame/VoicePrompter.h"

class AppCore;
class BtuComponent;
class LevelSource;
class NavEngineHost;
class Modem;
class PositionFeedAdapter;
class PositionManager;
class PositionRecord;
class PriorityStateTable;
class SoundService;
class SoundPlayer;
class TmcInputEvents;
class TmcInputListener;
class ITmcService;

class IAppComponent {
 public:
  virtual ~IAppComponent() = default;
  // Acquires resources and wires to the other components; false ends the program's start.
  virtual bool Create(AppCore& core) = 0;
  // Releases what Create and Start acquired; copes with a component whose Create or Start did
  // not run or failed.
  virtual void Destroy(AppCore& core) = 0;
  // Begins work; false ends the program's start.
  virtual bool Start(AppCore& core) = 0;
};

// The navigation-library host with the guidance-side services.
class NavigationComponent : public IAppComponent {
 public:
  // The engine's position feed (a position listener); null without a host.
  virtual PositionFeedAdapter* GetPositionFeed() { return nullptr; }
  virtual NavEngineHost* GetEngineHost() { return nullptr; }
  // The status table of six slots that the connection settings report into.
  virtual PriorityStateTable* GetStatusTable() = 0;
  virtual SoundPlayer* GetSoundPlayer() { return nullptr; }
  virtual SoundService* GetSoundManager() = 0;
  // The speed-dependent volume's level interface; null without one.
  virtual LevelSource* GetSpeedVolumeControl() { return nullptr; }
  virtual BtuComponent* GetBtuComponent() { return nullptr; }
  // Takes the prompter over (deleted in Destroy or when replaced); a component without guidance
  // deletes it at once.
  virtual void SetVoicePrompter(VoicePrompter* prompter) { delete prompter; }
  // The two interfaces of the host's TMC input adapter; null without a host.
  virtual TmcInputListener* GetTmcInputAdapter() { return nullptr; }
  virtual TmcInputEvents* GetTmcInputEvents() { return nullptr; }
  // Empties the icon registry of the library host (at shutdown, before the components go).
  virtual void ClearIconRegistry() = 0;
};

// The position devices' side: the position manager and the track replay.
class PositionComponent : public IAppComponent {
 public:
  // Null when there is none.
  virtual PositionManager* GetPositionManager() { return nullptr; }
  // Makes the track replay the position manager's device with the track file (an 8-bit path) and
  // the interval in milliseconds; `value` is not used.
  virtual void StartTrackReplay(const char* /*trackFile*/, int /*value*/, int /*interval*/) {}
};

// The RDS-TMC receiver and the TMC service.
class TmcComponent : public IAppComponent {
 public:
  virtual ITmcService* GetTmcService() { return nullptr; }
  // True while a receiver is present and open.
  virtual bool IsReceiverOpen() { return false; }
  // 1 while the receiver has found a station, else 0.
  virtual std::uint32_t GetReceiverState() { return 0; }
  // Whether traffic messages can be received: without a service the component's own flag;
  // with one, false while no receiver is open behind it.
  virtual bool IsTrafficAvailable() { return GetTmcService() == nullptr ? trafficAvailable_ : IsReceiverOpen(); }
  void SetTrafficAvailable(bool available) { trafficAvailable_ = available; }

 private:
  bool trafficAvailable_ = false;
};

// The screen component: skin host, screens, action targets.
class HmiComponent : public IAppComponent {
 public:
  // Before the components' Create: applies the language and builds the skin host.
  virtual void PreCreate(AppCore& core) = 0;
  // The destination controller reads the external destination file.
  virtual void ReadExternalDestination() = 0;
  // The destination controller's current destination when it is active, copied under the
  // controller's lock; false when there is none.
  virtual bool GetActiveDestination(PositionRecord& destination) = 0;
};

// The phone dialer's call interface.
class PhoneDialer {
 public:
  virtual ~PhoneDialer() = default;
  // Asks the phone to call the number; 0 when the call was accepted.
  virtual int Dial(const char* number) = 0;
};

class DialerModule : public IAppComponent {
 public:
  // The dialer that can make a call now; null when there is none.
  virtual PhoneDialer* GetActiveDialer() = 0;
};

// Makes the components, each with the global allocation operator; null when one cannot be made.
class AppComponentFactory {
 public:
  virtual ~AppComponentFactory() = default;
  virtual NavigationComponent* CreateNavigation() = 0;
  virtual HmiComponent* CreateHmi() = 0;
  virtual PositionComponent* CreatePosition() = 0;
  virtual IAppComponent* CreateGps() = 0;
  virtual DialerModule* CreateDialer() = 0;
  virtual TmcComponent* CreateTmc() = 0;
  virtual IAppComponent* CreateVoiceInput() = 0;
  virtual IAppComponent* CreatePosEquipmentManager() = 0;
  virtual Modem* CreateRilModem() = 0;
  virtual Modem* CreateAtModem() = 0;
};
