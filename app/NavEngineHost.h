// The aggregate of the host services that the program offers the navigation engine. It owns every
// adapter, configures the storage folders and fills the engine's parameter block with them.
#pragma once

#include <string>

#include "app/CriticalSectionLockable.h"
#include "app/EngineWorker.h"
#include "app/HeapMemoryPool.h"
#include "app/LockFactoryAdapter.h"
#include "app/MainThreadCallQueue.h"
#include "app/MemoryStatusAdapter.h"
#include "app/NavEnginePaths.h"
#include "app/PositionFeedAdapter.h"
#include "app/TickCountAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "engine/LanguageInfo.h"

class NavEngineParams;
class SettingsAccess;

class NavEngineHost {
 public:
  // The language code the engine gets when the device language has no match.
  static constexpr const char* kDefaultLanguageCode = "gb";

  NavEngineHost(SettingsAccess* settings, std::u16string settingsFilePath, std::u16string programFolder);
  NavEngineHost(const NavEngineHost&) = delete;
  NavEngineHost& operator=(const NavEngineHost&) = delete;

  // Binds the storage folders and collects the map region files (once, at start).
  bool Configure() { return paths_.Configure(); }
  void SetLanguageCode(const char* code) { language_.SetCode(code); }
  // Fills the services the host offers; the services stay owned by the host and must outlive the
  // engine.
  void FillParams(NavEngineParams& params);

  NavEnginePaths& GetPaths() { return paths_; }
  MainThreadCallQueue& GetCallQueue() { return calls_; }
  PositionFeedAdapter& GetPositionFeed() { return positionFeed_; }
  Lockable& GetSharedLock() { return sharedLock_; }
  Lockable& GetGuidanceLock() { return guidanceLock_; }

 private:
  PositionFeedAdapter positionFeed_;
  CriticalSectionLockable sharedLock_;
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
};
