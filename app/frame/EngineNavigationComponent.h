// The navigation component of the program: hosts the navigation engine (NavEngineHost) over the
// program's settings and owns what works beside it: the status table of six slots, the
// power-save manager (with the voice prompter), the switch of the outside sound output (BTU4:),
// the speed-dependent volume and the traffic expiry timer. It creates the engine with the
// components, starts it with them and ends it when the components go.
#pragma once

#include <memory>
#include <string>

#include "app/frame/AppComponents.h"
#include "app/frame/BtuComponent.h"
#include "app/frame/EngineClockTimer.h"
#include "app/frame/PowerSaveManager.h"
#include "skin/PriorityStateTable.h"

class IconRegistry;
class MapCatalogues;
class NavEngineHost;
class PoiTypeCatalog;
class PowerEnvironment;
class TtiEventCatalog;
class SettingsStoreAccess;

class EngineNavigationComponent : public NavigationComponent {
 public:
  // The power-save manager's environment: the program's when null.
  explicit EngineNavigationComponent(PowerEnvironment* environment = nullptr);
  ~EngineNavigationComponent() override;

  // The engine's catalogues, which the program hands in: the host gets them before the engine is
  // created. They stay the caller's and must outlive the component; null: none. `files` reads
  // and empties them at each start and stop and gives the road number shields.
  struct Catalogues {
    IconRegistry* icons = nullptr;
    PoiTypeCatalog* poiTypes = nullptr;
    TtiEventCatalog* ttiEventTypes = nullptr;
    MapCatalogues* files = nullptr;
  };
  void SetCatalogues(const Catalogues& catalogues) { catalogues_ = catalogues; }
  // Takes the speed-dependent volume over (the program's): Create adds it to the position manager
  // as `control`, and the settings screens get `levels`, its volume interface (the same object).
  // Set before Create.
  void SetSpeedVolumeControl(std::unique_ptr<PositionListener> control, LevelSource* levels);

  // The engine on its host; then the sound output's switch, the text-to-speech folder, the
  // power-save manager on the guidance and the speed-dependent volume on the position manager
  // (the screen component adds the engine's position feed). False when the engine cannot be had.
  bool Create(AppCore& core) override;
  // Undoes Create and Start in reverse; the engine ends last.
  void Destroy(AppCore& core) override;
  // The engine with the TMC receiver's state and the unit mode, the expiry timer and the
  // power-save manager; the engine's answer.
  bool Start(AppCore& core) override;

  PositionFeedAdapter* GetPositionFeed() override;
  NavEngineHost* GetEngineHost() override { return host_.get(); }
  PriorityStateTable* GetStatusTable() override { return &statusTable_; }
  SoundPlayer* GetSoundPlayer() override;
  SoundService* GetSoundManager() override;
  LevelSource* GetSpeedVolumeControl() override { return speedLevels_; }
  BtuComponent* GetBtuComponent() override { return &btu_; }
  void SetVoicePrompter(VoicePrompter* prompter) override;
  TmcInputListener* GetTmcInputAdapter() override;
  TmcInputEvents* GetTmcInputEvents() override;
  // Deletes every icon of the registry (the program's end).
  void ClearIconRegistry() override;

  PowerSaveManager& GetPowerSaveManager() { return powerSave_; }
  // The engine's language code: the folder code of the device's user-interface language, "gb"
  // when it has none.
  static std::string EngineLanguageCode();
  // The text-to-speech folder of a program folder.
  static std::u16string TtsFolder(const std::u16string& programFolder);

 private:
  std::unique_ptr<SettingsStoreAccess> settings_;
  std::unique_ptr<NavEngineHost> host_;
  Catalogues catalogues_;
  PriorityStateTable statusTable_{6};
  PowerSaveManager powerSave_;
  BtuComponent btu_;
  std::unique_ptr<PositionListener> speedVolume_;
  LevelSource* speedLevels_ = nullptr;
  EngineClockTimer expiryTimer_;
  VoicePrompter* prompter_ = nullptr;
  PositionManager* positions_ = nullptr;
  bool switchHandedOut_ = false;
  bool expiryAdded_ = false;
};
