#include "app/NavEngineHost.h"

#include "engine/NavEngineParams.h"

NavEngineHost::NavEngineHost(SettingsAccess* settings, std::u16string settingsFilePath, std::u16string programFolder)
    : paths_(settings, std::move(settingsFilePath), std::move(programFolder)), language_(kDefaultLanguageCode) {}

void NavEngineHost::FillParams(NavEngineParams& params) {
  params.storage = &paths_;
  params.engineLock = &sharedLock_;
  params.guidanceLock = &guidanceLock_;
  params.decompressor = &decompression_;
  params.freeMemory = &memoryStatus_;
  params.language = &language_;
  params.memoryPool = &memoryPool_;
  params.lockFactory = &lockFactory_;
  params.workerFactory = &workerFactory_;
  params.uiCalls = &calls_;
  params.ticks = &clock_;
}
