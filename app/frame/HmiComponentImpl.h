// The screen component of the navigation program: owns the skin host with its screen manager,
// the function units and the action targets that skin buttons call, the language and unit
// settings, the status monitor and the HMI event handler. Create puts the navigation engine's
// position feed on the position manager, wires the screens to the engine, runs the status monitor
// on the navigation component's status table (fixes, connection settings, device status),
// registers the targets and screens and hands the navigation component the voice prompter the
// skin names; Start shows the destination screen (the map view is the home screen).
//
// The screens of the libraries above app/ (destination input, navigation menu, map view,
// settings), their controllers and action targets, the voice prompters' makers and the program's
// element classes come from the program through GetParts() (HmiParts), filled before Create.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "app/frame/AppComponents.h"
#include "app/frame/HmiEventHandler.h"
#include "app/frame/HmiParts.h"
#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/OpenFileAction.h"
#include "app/frame/OpenFileArea.h"
#include "app/frame/StatusMonitor.h"
#include "app/screen/CsmScreen.h"
#include "app/screen/MainMenuArea1.h"
#include "app/screen/SkinHost.h"
#include "app/screen/SystemMessageScreen.h"

class CommSettings;
class LanguageSettings;
class NavEngineApi;
class PositionFeedAdapter;
class PositionManager;
class PriorityStateTable;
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
  // The destination controller's, when one is registered.
  void ReadExternalDestination() override;
  // The destination unit's last valid fix; false without one.
  bool GetActiveDestination(PositionRecord& destination) override;

  SkinHost& GetSkinHost() { return host_; }
  // What the program registers (before Create).
  HmiParts& GetParts() { return parts_; }
  OpenFileArea& GetOpenFileArea() { return openFileArea_; }
  StatusMonitor& GetStatusMonitor() { return statusMonitor_; }
  // The prompter the skin chose (the navigation component holds the one made of it).
  const VoicePrompterChoice& GetVoicePrompterChoice() const { return prompter_; }

 private:
  static NavEngineApi* EngineOf(AppCore& core);
  void RegisterTargets();
  void UnregisterTargets();
  // The distinct units registered for the screen numbers, in that order.
  std::vector<IFunctionUnit*> UnitsOf(std::initializer_list<int> screens) const;

  std::unique_ptr<SettingsAccess> settings_;
  SkinHost host_;
  // Declared after the host: the program's parts go before it.
  HmiParts parts_{host_, host_.GetAppElementFactory()};
  HmiEventHandler eventHandler_;
  MainMenuArea1 mainArea_;
  std::unique_ptr<LanguageSettings> language_;
  std::unique_ptr<UnitManager> units_;
  CsmScreen csm_;
  SystemMessageScreen systemMessages_;
  OpenFileArea openFileArea_;
  OpenFileAction openFileAction_;
  StatusMonitor statusMonitor_;
  VoicePrompterChoice prompter_;
  NavEngineApi* engine_ = nullptr;
  // What Create wired and Destroy undoes: the engine's position feed and the status monitor on
  // the position manager, the monitor on the connection settings and its table as the global one.
  PositionManager* positions_ = nullptr;
  PositionFeedAdapter* feed_ = nullptr;
  CommSettings* connection_ = nullptr;
  PriorityStateTable* statusTable_ = nullptr;
  // The destination unit's listener parts as Create added them (Destroy removes these).
  DestinationUnitInit* destinationUnit_ = nullptr;
  PositionManager* destinationPositions_ = nullptr;
  PriorityStateTable* destinationTable_ = nullptr;
  AliasTableOwner* aliasTables_ = nullptr;
  bool monitorStarted_ = false;
  bool timerAdded_ = false;
  bool listening_ = false;
  bool partsStarted_ = false;
};
