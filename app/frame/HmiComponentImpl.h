// The screen component of the navigation program: owns the skin host with its screen manager,
// the function units and the action targets that skin buttons call, the language and unit
// settings and the HMI event handler. Create wires them to the navigation engine and registers
// the targets and screens; Start shows the destination screen (the map view is the home screen).
//
// The screens of later work (destination input, navigation menu, map view, settings) and their
// targets are stand-ins (app/frame/standins/PlaceholderScreen.h) until they exist.
#pragma once

#include <memory>
#include <vector>

#include "app/frame/AppComponents.h"
#include "app/frame/HmiEventHandler.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/OpenFileAction.h"
#include "app/frame/OpenFileArea.h"
#include "app/frame/StatusMonitor.h"
#include "app/frame/standins/PlaceholderScreen.h"
#include "app/screen/CsmScreen.h"
#include "app/screen/MainMenuArea1.h"
#include "app/screen/SkinHost.h"
#include "app/screen/SystemMessageScreen.h"

class LanguageSettings;
class NavEngineApi;
class SettingsAccess;
class UnitManager;

class HmiComponentImpl : public HmiComponent {
 public:
  HmiComponentImpl();
  ~HmiComponentImpl() override;

  // Language, the skin's resource folders and the splash.
  void PreCreate(AppCore& core) override;
  // False when the skin cannot be loaded.
  bool Create(AppCore& core) override;
  bool Start(AppCore& core) override;
  void Destroy(AppCore& core) override;
  void ReadExternalDestination() override { destination_.ReadExternalDestination(); }
  bool GetActiveDestination(PositionRecord&) override { return false; }

  SkinHost& GetSkinHost() { return host_; }
  DestinationSC& GetDestinationController() { return destination_; }
  MapViewArea& GetMapView() { return map_; }
  OpenFileArea& GetOpenFileArea() { return openFileArea_; }
  StatusMonitor& GetStatusMonitor() { return statusMonitor_; }
  // The prompter the skin chose (made once the voice output exists).
  const VoicePrompterChoice& GetVoicePrompterChoice() const { return prompter_; }

 private:
  static NavEngineApi* EngineOf(AppCore& core);
  void RegisterTargets();
  void UnregisterTargets();

  std::unique_ptr<SettingsAccess> settings_;
  SkinHost host_;
  DestinationSC destination_;
  SettingSC settingsScreen_;
  MapViewArea map_;
  NavigationMenu navigation_;
  HmiEventHandler eventHandler_;
  MainMenuArea1 mainArea_;
  std::unique_ptr<LanguageSettings> language_;
  std::unique_ptr<UnitManager> units_;
  CsmScreen csm_;
  SystemMessageScreen systemMessages_;
  OpenFileArea openFileArea_;
  OpenFileAction openFileAction_;
  StatusMonitor statusMonitor_;
  // The targets of later screens, recording their actions.
  std::vector<std::unique_ptr<RecordingActionTarget>> standInTargets_;
  VoicePrompterChoice prompter_;
  NavEngineApi* engine_ = nullptr;
  bool timerAdded_ = false;
  bool listening_ = false;
};
