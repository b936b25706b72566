// The block of service pointers through which the host hands the engine every service it needs.
// The host fills it before it creates the engine and keeps every service alive until the engine
// is destroyed; the engine copies the pointers it keeps.
#pragma once

class DecompressAdapter;
class FreeMemoryProbe;
class IconRegistry;
class LanguageInfo;
class LockFactory;
class Lockable;
class MemoryPoolAdapter;
class OnlineServiceHolder;
class PoiTypeCatalog;
class RoadIconSet;
class StorageProvider;
class TickSource;
class TtiEventCatalog;
class UiCallQueue;
class WorkerFactory;
class XmlParser;

class NavEngineParams {
 public:
  NavEngineParams() = default;
  virtual ~NavEngineParams() = default;

  // True when every required service is set: lockFactory, storage, workerFactory, engineLock,
  // guidanceLock, memoryPool and ticks.
  bool Validate() const;

  StorageProvider* storage = nullptr;              // required
  Lockable* engineLock = nullptr;                  // required; shared by the position and request parts
  OnlineServiceHolder* onlineService = nullptr;
  XmlParser* xmlParser = nullptr;                  // reads the online service's replies
  Lockable* guidanceLock = nullptr;                // required; the guidance snapshot's lock
  DecompressAdapter* decompressor = nullptr;
  FreeMemoryProbe* freeMemory = nullptr;
  LanguageInfo* language = nullptr;
  MemoryPoolAdapter* memoryPool = nullptr;         // required
  LockFactory* lockFactory = nullptr;              // required
  WorkerFactory* workerFactory = nullptr;          // required
  UiCallQueue* uiCalls = nullptr;
  RoadIconSet* roadIcons = nullptr;
  IconRegistry* icons = nullptr;
  PoiTypeCatalog* poiLayers = nullptr;             // the map view's POI types (PoiTypeCatalog.h)
  TtiEventCatalog* ttiLayers = nullptr;            // the map view's traffic event types
  TickSource* ticks = nullptr;                     // required; the engine's millisecond clock
};
