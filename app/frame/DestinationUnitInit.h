// How the screen component starts the destination input's unit and what it reads of it: the unit
// is initialised once in Create, after it was activated, with what it binds; its listener parts
// go onto the position manager and the status table for as long as the screen component runs;
// the application reads its last valid position. The destination library implements it on its
// controller; the program registers it (HmiParts::SetDestinationUnit).
#pragma once

class AliasTableOwner;
class CommSettings;
class CountryAliasTable;
class IFunctionUnit;
class ISkinHost;
class IVoiceInputService;
class NavEngineApi;
class PositionListener;
class PositionManager;
class PositionRecord;
class PriorityStateObserver;
class PriorityStateTable;
class ProvinceAliasTable;
class ServiceRegistry;
class SettingsAccess;
class SoundPlayer;
class TmcComponent;

struct DestinationUnitContext {
  NavEngineApi* engine = nullptr;
  ISkinHost* host = nullptr;
  PriorityStateTable* statusTable = nullptr;
  CommSettings* connection = nullptr;
  PositionManager* positions = nullptr;  // null without a position component
  CountryAliasTable* countries = nullptr;
  ProvinceAliasTable* provinces = nullptr;
  ServiceRegistry* equipment = nullptr;
  IFunctionUnit* mapView = nullptr;  // null until the map view can be handed over
  SettingsAccess* settings = nullptr;
  // Whether traffic reception is available; null: it is not.
  TmcComponent* tmc = nullptr;
  // The voice-input service with a recogniser; null on a device without one.
  IVoiceInputService* voiceInput = nullptr;
  // Plays the sound that tells the user the recogniser listens; null: none.
  SoundPlayer* soundPlayer = nullptr;
  // Skin text 800 exists and is not empty: a stored route is continued without asking.
  bool autoContinue = false;
};

class DestinationUnitInit {
 public:
  // The position listener and status observer parts that come in pairs.
  static constexpr int kListenerPairs = 3;

  virtual ~DestinationUnitInit() = default;
  virtual void Init(const DestinationUnitContext& context) = 0;
  // Pair 0 to kListenerPairs - 1; null for any other index.
  virtual PositionListener* GetPairedPositionListener(int pair) = 0;
  virtual PriorityStateObserver* GetPairedStatusObserver(int pair) = 0;
  // The unit's own position listener (the last valid position).
  virtual PositionListener* GetPositionListener() = 0;
  // The last valid fix (fix status 2) the unit has seen, copied under its lock; false before one.
  virtual bool GetActiveDestination(PositionRecord& position) = 0;
};

// Makes and deletes the country and province alias tables that the screens share: the country
// table first, the province table after it, and the province table is deleted first.
class AliasTableOwner {
 public:
  virtual ~AliasTableOwner() = default;
  // True when both tables exist afterwards (a second call keeps them).
  virtual bool CreateTables() = 0;
  virtual void DestroyTables() = 0;
  virtual CountryAliasTable* GetCountryTable() = 0;
  virtual ProvinceAliasTable* GetProvinceTable() = 0;
};
