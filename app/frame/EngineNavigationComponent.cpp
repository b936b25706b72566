#include "app/frame/EngineNavigationComponent.h"

#include <string>

#include "app/NavEngineHost.h"
#include "app/SettingsStoreAccess.h"
#include "app/frame/UnitManager.h"
#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"

EngineNavigationComponent::EngineNavigationComponent() = default;

EngineNavigationComponent::~EngineNavigationComponent() = default;

bool EngineNavigationComponent::Create(AppCore&) {
  if (host_ != nullptr) return host_->GetEngine() != nullptr || host_->Create();
  AppServices* services = AppServices::Get();
  SettingsStore* store = services != nullptr ? services->GetSettingsStore() : nullptr;
  std::u16string settingsFile;
  if (store != nullptr && store->GetRegistryFile().GetWide() != nullptr) settingsFile = store->GetRegistryFile().GetWide();
  String programFolder;
  programFolder.AssignModuleFolder();
  settings_ = std::make_unique<SettingsStoreAccess>(store);
  host_ = std::make_unique<NavEngineHost>(settings_.get(), settingsFile,
                                          programFolder.GetWide() != nullptr ? programFolder.GetWide() : u"\\");
  return host_->Create();
}

bool EngineNavigationComponent::Start(AppCore&) {
  if (host_ == nullptr) return false;
  // No TMC receiver is opened by the program yet.
  const UnitManager* units = UnitManager::Instance();
  return host_->Start(false, units != nullptr ? units->GetUnitMode() : 0);
}

void EngineNavigationComponent::Destroy(AppCore&) {
  if (host_ != nullptr) host_->Stop();
}

SoundManager* EngineNavigationComponent::GetSoundManager() {
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSoundManager() : nullptr;
}
