// The aggregate of the host services that the program offers the navigation engine. It owns every
// adapter, configures the storage folders and fills the engine's parameter block with them.
#pragma once

#include <cstdint>
#include <string>

#include "app/CriticalSectionLockable.h"
#include "app/EngineWorker.h"
#include "app/HeapMemoryPool.h"
#include "app/LockFactoryAdapter.h"
#include "app/MainThreadCallQueue.h"
#include "app/MemoryStatusAdapter.h"
#include "app/NavEnginePaths.h"
#include "app/OnlineServiceHolderAdapter.h"
#include "app/PositionFeedAdapter.h"
#include "app/RandomSourceAdapter.h"
#include "app/TickCountAdapter.h"
#include "app/TimerServiceAdapter.h"
#include "app/TmcInputAdapter.h"
#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "engine/LanguageInfo.h"

class IconRegistry;
class HostMapFileList;
class MapCatalogues;
class MapFileInfo;
class NavEngine;
class NavEngineParams;
class PoiTypeCatalog;
class RoadIconSet;
class SettingsAccess;
class TtiEventCatalog;

class NavEngineHost {
 public:
  // The language code the engine gets when the device language has no match.
  static constexpr const char* kDefaultLanguageCode = "gb";
  // The version the engine's language record carries (the online services read it).
  static constexpr std::uint8_t kVersionMajor = 2;
  static constexpr std::uint8_t kVersionMinor = 0;
  static constexpr std::uint16_t kBuild = 4332;

  NavEngineHost(SettingsAccess* settings, std::u16string settingsFilePath, std::u16string programFolder);
  NavEngineHost(const NavEngineHost&) = delete;
  NavEngineHost& operator=(const NavEngineHost&) = delete;
  ~NavEngineHost();

  // What the engine's speed warning is told at start.
  struct SpeedWarning {
    bool enabled;
    std::int32_t tolerance;  // 65535 while off
    std::int32_t unit;       // 1 km/h, 2 mph
  };
  // The warning for the stored SpeedLimit index: index 0 and 1 are off; from 2 the tolerance is
  // (index - 1) steps of 5 km/h, or of 3 mph in unit mode 1 (imperial).
  static SpeedWarning SpeedWarningFor(std::uint32_t speedLimit, int unitMode);

  // The catalogues the engine draws and finds POIs and traffic events with: the icon registry, the
  // POI types and the traffic event types. Set before Create; they stay the caller's and must
  // outlive the engine. Null: none (no POI or traffic icon is drawn).
  void SetIconRegistry(IconRegistry* icons) { icons_ = icons; }
  void SetPoiTypeCatalog(PoiTypeCatalog* types) { poiTypes_ = types; }
  void SetTtiEventCatalog(TtiEventCatalog* types) { ttiTypes_ = types; }
  TtiEventCatalog* GetTtiEventCatalog() const { return ttiTypes_; }
  // The files behind those catalogues and the road number shields, read at each Start and emptied
  // at each Stop. Set before Create; the caller's, like the catalogues. Null: no shields.
  void SetMapCatalogues(MapCatalogues* catalogues) { catalogues_ = catalogues; }
  IconRegistry* GetIconRegistry() const { return icons_; }
  MapCatalogues* GetMapCatalogues() const { return catalogues_; }

  // Configures the folders, fills the parameter block, creates and initialises the engine and
  // feeds it the positions. False when the folders or the engine cannot be had.
  bool Create();
  // Reads the map catalogues' files, configures the speed warning (unitMode: the unit manager's
  // mode), binds the traffic sources and feeds the TMC data to the engine. Returns the lowest bit of the binding's result.
  bool Start(bool tmcAvailable, int unitMode);
  // Ends the engine, then empties the road number shields, which its renderers read until it
  // ends. Neither feed reaches it any more once Stop begins to destroy it, even when fixes and TMC
  // events keep arriving on their threads.
  void Stop();
  // The engine between Create and Stop, else null.
  NavEngine* GetEngine() const { return engine_; }
  // The road number shields of the screens and the map; null without map catalogues.
  RoadIconSet* GetRoadIconSet();

  // Binds the storage folders and collects the map region files (once, at start).
  bool Configure() { return paths_.Configure(); }
  // The language the engine speaks: the folder code of the device's user-interface language
  // (kDefaultLanguageCode until set). The navigation component sets it before Create; the online
  // requests read it as they are made, so a later change reaches the next request.
  void SetLanguageCode(const char* code) { language_.SetCode(code); }
  const LanguageInfo& GetLanguage() const { return language_; }
  // Fills the services the host offers; the services stay owned by the host and must outlive the
  // engine.
  void FillParams(NavEngineParams& params);

  NavEnginePaths& GetPaths() { return paths_; }
  MainThreadCallQueue& GetCallQueue() { return calls_; }
  PositionFeedAdapter& GetPositionFeed() { return positionFeed_; }
  TmcInputAdapter& GetTmcInputAdapter() { return tmcInput_; }
  OnlineServiceHolderAdapter& GetOnlineService() { return online_; }
  RandomSourceAdapter& GetRandomSource() { return random_; }
  TimerServiceAdapter& GetTimerService() { return timerService_; }
  Lockable& GetSharedLock() { return sharedLock_; }
  Lockable& GetGuidanceLock() { return guidanceLock_; }

 private:
  // The engine's on-board map list, once its maps are open: per map file its name, its size in
  // bytes and its identification (the header's name; empty when the header cannot be read).
  void FillMapFileInfo();
  static MapFileInfo* MakeMapFileInfo(HostMapFileList& files, std::uint32_t index);

  SettingsAccess* settings_;
  NavEngine* engine_ = nullptr;
  IconRegistry* icons_ = nullptr;
  PoiTypeCatalog* poiTypes_ = nullptr;
  TtiEventCatalog* ttiTypes_ = nullptr;
  MapCatalogues* catalogues_ = nullptr;
  PositionFeedAdapter positionFeed_;
  CriticalSectionLockable sharedLock_;
  OnlineServiceHolderAdapter online_;
  NavEnginePaths paths_;
  CriticalSectionLockable guidanceLock_;
  ZlibDecompressAdapter decompression_;
  MemoryStatusAdapter memoryStatus_;
  LanguageInfo language_;
  HeapMemoryPool memoryPool_;
  LockFactoryAdapter lockFactory_;
  WorkerFactoryAdapter workerFactory_;
  MainThreadCallQueue calls_;
  TickCountAdapter clock_;
  TmcInputAdapter tmcInput_;
  RandomSourceAdapter random_;
  TimerServiceAdapter timerService_;
  XmlParserAdapter xmlParser_;
};
