/*
 * Answers the position equipment's requests by passing them on, holding no device state of its
 * own. The registries come straight from the core, while the settings store, texts and port list
 * are looked up in the program-wide services at each call. Device calls go through the core's
 * position component to its manager, and where a link of that chain is absent they fall back to a
 * fixed result.
 */
#include "programs/navigator/AppCoreEquipmentOwner.h"

#include "app/frame/AppCore.h"
#include "app/frame/PositionManager.h"
#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"

namespace {

SettingsStore* ProgramSettings() {
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

}  // namespace

// The settings access is built over the store found at this moment, so the services should exist
// before the owner is made.
AppCoreEquipmentOwner::AppCoreEquipmentOwner(AppCore& core) : core_(core), settings_(ProgramSettings()) {}

std::unique_ptr<PosEquipmentOwner> AppCoreEquipmentOwner::Make(AppCore& core) {
  return std::make_unique<AppCoreEquipmentOwner>(core);
}

ServiceRegistry& AppCoreEquipmentOwner::GetDeviceRegistry() { return core_.GetDeviceRegistry(); }
ServiceRegistry& AppCoreEquipmentOwner::GetStreamRegistry() { return core_.GetStreamRegistry(); }
ServiceRegistry& AppCoreEquipmentOwner::GetEquipmentRegistry() { return core_.GetEquipmentRegistry(); }
// Gives null while there is no store; otherwise the pointer is to a member and ends with the
// owner.
SettingsAccess* AppCoreEquipmentOwner::GetSettings() { return ProgramSettings() != nullptr ? &settings_ : nullptr; }

// A missing skin and a missing text both give an empty string, so callers cannot tell them apart.
std::string AppCoreEquipmentOwner::GetText(int number) {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(number) : nullptr;
  return text != nullptr ? text : "";
}

PortList* AppCoreEquipmentOwner::GetPortList() {
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetPortList() : nullptr;
}

PositionManager* AppCoreEquipmentOwner::Manager() {
  PositionComponent* position = core_.GetPosition();
  return position != nullptr ? position->GetPositionManager() : nullptr;
}

// Without a manager the result is 1, unlike StartPositions, which then returns 0.
int AppCoreEquipmentOwner::StopDevice() {
  PositionManager* manager = Manager();
  return manager != nullptr ? manager->StopDevice() : 1;
}

void AppCoreEquipmentOwner::SetDevice(PositionDevice* device, DeviceStream* stream) {
  if (PositionManager* manager = Manager()) manager->SetDevice(device, stream);
}

int AppCoreEquipmentOwner::StartPositions() {
  PositionManager* manager = Manager();
  return manager != nullptr ? manager->Start() : 0;
}
