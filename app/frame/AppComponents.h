// The long-lived components of the navigation program as the application core drives them:
// create, start and destroy, each given the core, plus what the core and the message loop ask of
// particular components. The components themselves come from a factory, so that each can be
// replaced by its real implementation (or a test's recording one) on its own.
#pragma once

class AppCore;
class PhoneModem;
class PositionRecord;
class PriorityStateTable;
class SoundManager;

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
  virtual SoundManager* GetSoundManager() = 0;
  // The status table of six slots that the connection settings report into.
  virtual PriorityStateTable* GetStatusTable() = 0;
  // Empties the icon registry of the library host (at shutdown, before the components go).
  virtual void ClearIconRegistry() = 0;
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

class DialerModule : public IAppComponent {
 public:
  // Whether a call can be made.
  virtual bool IsDialerAvailable() = 0;
};

// Makes the components, each with the global allocation operator; null when one cannot be made.
class AppComponentFactory {
 public:
  virtual ~AppComponentFactory() = default;
  virtual NavigationComponent* CreateNavigation() = 0;
  virtual HmiComponent* CreateHmi() = 0;
  virtual IAppComponent* CreatePosition() = 0;
  virtual IAppComponent* CreateGps() = 0;
  virtual DialerModule* CreateDialer() = 0;
  virtual IAppComponent* CreateTmc() = 0;
  virtual IAppComponent* CreateVoiceInput() = 0;
  virtual IAppComponent* CreatePosEquipmentManager() = 0;
  virtual PhoneModem* CreateRilModem() = 0;
  virtual PhoneModem* CreateAtModem() = 0;
};
